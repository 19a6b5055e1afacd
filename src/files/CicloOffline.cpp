#include "files/CicloOffline.h"

#include "files/NomiArchivio.h"
#include "files/SalvaOff.h"
#include "files/StatoFile.h"

#include "programming/ImmagineS19.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

namespace files {

namespace {

bool KPW()
{
    return shell::edizione().EdizioneKPW;
}

bool SetAperto()
{
    return !stato().FileOffline.trimmed().isEmpty();
}

// A member of the archive: an absolute path whose folder lies under the user archive or, in
// the KPW edition, under the edition's maps folder (the dialog's roots).
bool NelleRadici(const QString &percorso)
{
    const QString nativo = shell::PercorsoNativo(percorso.trimmed());
    if (nativo.isEmpty() || QFileInfo(nativo).isRelative())
        return false;
    const QString cartella = QFileInfo(nativo).absolutePath();
    if (CartellaNellaRadice(shell::PercorsoProgramma(QString::fromLatin1(CartellaArchivio)), cartella))
        return true;
    return KPW() && CartellaNellaRadice(shell::PercorsoProgramma(shell::edizione().CartellaMappe), cartella);
}

} // namespace

QString EditorOffline::EstensioneApri() const
{
    return shell::edizione().EstImmagine;
}

QString EditorOffline::EstensioneSalva() const
{
    return shell::edizione().EstImmagine;
}

int EditorOffline::Chiedo(Domanda domanda)
{
    const bool file = domanda == Domanda::CambiamentiFile;
    const QString sezione = QStringLiteral("SEGNALAZIONI");
    return shell::VisualizzoMessaggio(shell::LeggoTesto(sezione, file ? QStringLiteral("SEGNALAZIONE_57") : QStringLiteral("SEGNALAZIONE_55")),
                                      shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda,
                                      shell::LeggoTesto(sezione, file ? QStringLiteral("TITOLO_1") : QStringLiteral("TITOLO_2")), 0);
}

void CicloOffline::LascioSet()
{
    StatoFile &s = stato();
    if (KPW() || s.ParametriDerivati.isEmpty())
        return;
    if (SetAperto() && StessoPercorso(FileTaratura::DaPercorso(s.FileOffline).Parametri(), s.ParametriDerivati))
        QFile::remove(s.ParametriDerivati);
    s.ParametriDerivati.clear();
}

CicloOffline::EsitoFile CicloOffline::File()
{
    if (SetAperto() && KPW() && editor_.Cambiamenti()) {
        const int r = editor_.Chiedo(Domanda::CambiamentiFile);
        if (r == shell::Risposta::Si) {
            if (!Salva())
                return EsitoFile::Tenuto;
        } else if (r != shell::Risposta::No) {
            return EsitoFile::Tenuto;
        }
    }
    LascioSet();
    const QString scelto = ChiedoFileApri(editor_.EstensioneApri());
    if (scelto.isEmpty()) {
        editor_.NessunSet();
        return EsitoFile::Annullato;
    }
    editor_.Leggo(scelto);
    return EsitoFile::Aperto;
}

bool CicloOffline::Salva()
{
    StatoFile &s = stato();
    if (!KPW() || !SetAperto())
        return false;
    if (!editor_.ControlloDati()) {
        editor_.ControlloFallito();
        return false;
    }
    const QString vecchio = s.FileOffline;
    const QString mostrato = editor_.PercorsoMostrato();
    const std::function<void()> ripristino = editor_.ConservoCopie();
    auto fallito = [&](bool avviso) {
        s.FileOffline = vecchio;
        editor_.MostroPercorso(mostrato);
        ripristino();
        if (avviso)
            editor_.SalvataggioFallito();
        return false;
    };

    shell::AzzeroErroreFile();
    const QString nuovo = ChiedoFileSalva(editor_.EstensioneSalva()).trimmed();
    if (nuovo.isEmpty())
        return fallito(false);
    // Nothing is made, copied or written outside the archive.
    if (!NelleRadici(vecchio) || !NelleRadici(nuovo))
        return fallito(true);
    if (!shell::CreoPercorso(QFileInfo(nuovo).absolutePath() + u'/'))
        return fallito(true);
    const FileTaratura da = FileTaratura::DaPercorso(vecchio), a = FileTaratura::DaPercorso(nuovo);
    const MembriScritti membri = editor_.Membri();
    if (!StessoPercorso(vecchio, nuovo)) {
        // What the writer writes into must come from the old set; a missing member would
        // leave the new set with another set's file or none.
        if ((membri.parametri && !QFileInfo(da.Parametri()).isFile()) || (membri.mappe && !QFileInfo(da.Mappe()).isFile()))
            return fallito(true);
        QString errore;
        if (!CopioSet(da, a, &errore)) {
            shell::RegistroErroreFile(errore);
            return fallito(true);
        }
    }
    editor_.MostroPercorso(nuovo);
    if (!editor_.Scrivo(a))
        return fallito(true);
    if (membri.parametri && programming::ConvertoImmagineInS19(a.Parametri(), Base(a.Immagine())) != programming::EsitoImmagine::Scritta)
        return fallito(true);
    s.FileOffline = nuovo;
    return true;
}

bool CicloOffline::Esci()
{
    if (SetAperto() && KPW() && editor_.Cambiamenti()) {
        const int r = editor_.Chiedo(Domanda::CambiamentiEsci);
        if (r == shell::Risposta::Si) {
            if (!Salva())
                return false;
        } else if (r != shell::Risposta::No) {
            return false;
        }
    }
    LascioSet();
    return true;
}

} // namespace files
