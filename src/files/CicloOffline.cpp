#include "files/CicloOffline.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/NomiArchivio.h"
#include "files/OperazioniArchivio.h"
#include "files/SceltaOffline.h"
#include "files/SetArchivio.h"
#include "files/StatoFile.h"
#include "platform/WholeFile.h"

#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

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

// A hidden folder beside a, of a name no entry holds, where a save makes the new set under
// a's names (hidden files would read as missing to the writers).
QString CartellaInArrivo(const FileTaratura &a)
{
    return NomeNascosto(shell::PercorsoNativo(a.Immagine()), QStringLiteral(".salvo"));
}

// The folder of a's members.
QString CartellaDi(const FileTaratura &a)
{
    return QFileInfo(shell::PercorsoNativo(a.Immagine())).absolutePath();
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

std::optional<DannoSet> EditorOffline::ControlloValori(const FileTaratura &) const
{
    return std::nullopt;
}

std::optional<DannoSet> CicloOffline::ControlloApertura(const QString &scelto) const
{
    const FileTaratura set = FileTaratura::Aperto(scelto);
    const MembriLetti letti = editor_.Letti();
    auto controllo = [](Lettura lettura, const QString &percorso, auto controllo) -> std::optional<DannoSet> {
        if (lettura == Lettura::No || (lettura == Lettura::SeEsiste && !QFileInfo::exists(shell::PercorsoNativo(percorso))))
            return std::nullopt;
        return controllo(percorso);
    };
    // An image picked is what the parameters were made from: it is taken only whole, as the
    // programming runs take it, before anything made from it is read.
    if (letti.parametri != Lettura::No && MembroImmagine(scelto))
        if (auto danno = ControlloImmagineIntera(scelto))
            return danno;
    const auto parametri = [](const QString &percorso) { return ControlloParametri(percorso, OrigineParametri::Immagine); };
    if (auto danno = controllo(letti.parametri, set.Parametri(), parametri)) {
        // The working copy is the open's own: the installer is told of the file picked.
        if (!set.copiaParametri.isEmpty() && danno->file == set.copiaParametri)
            danno->file = scelto;
        return danno;
    }
    if (auto danno = controllo(letti.mappe, set.Mappe(), ControlloMappe)) {
        if (!set.copiaMappe.isEmpty() && danno->file == set.copiaMappe)
            danno->file = set.MembroMappe();
        return danno;
    }
    return editor_.ControlloValori(set);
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
    StatoFile &s = stato();
    const QString precedente = SetAperto() ? s.FileOffline : QString();
    // The open set's working copy is kept aside: opening the same set again remakes it, and a
    // refusal must leave the editor on what it read.
    const QString copiaPrecedente = precedente.isEmpty() ? QString() : CopiaParametri(FileTaratura::DaPercorso(precedente));
    const QString riserva = copiaPrecedente.isEmpty() ? QString() : QFileInfo(copiaPrecedente).absolutePath() + QStringLiteral(".PREC");
    bool conRiserva = false;
    if (!riserva.isEmpty() && QFile::exists(copiaPrecedente)) {
        QFile::remove(riserva);
        conRiserva = bool(platform::copyWholeFile(copiaPrecedente, riserva));
    }
    struct TolgoRiserva
    {
        const QString &riserva;
        ~TolgoRiserva()
        {
            if (!riserva.isEmpty())
                QFile::remove(riserva);
        }
    } tolgoRiserva{riserva};
    std::optional<MembroNonAperto> nonAperto;
    const QString aperto = ChiedoFileApri(editor_.EstensioneApri(), 0, 0, &nonAperto);
    if (aperto.isEmpty() && !nonAperto) {
        if (!precedente.isEmpty())
            TolgoCopiaParametri(FileTaratura::DaPercorso(precedente));
        editor_.NessunSet();
        return EsitoFile::Annullato;
    }
    // A member picked that does not open (an image whose records make no parameter file) is
    // refused as one that fails the check of what it opens.
    const QString scelto = nonAperto ? nonAperto->percorso : aperto;
    if (const std::optional<DannoSet> danno = nonAperto ? std::optional(nonAperto->danno) : ControlloApertura(scelto)) {
        // Nothing was read: what the editor shows is the set open before, under its name.
        if (!StessoSet(scelto, precedente) || !conRiserva) {
            TolgoCopiaParametri(FileTaratura::DaPercorso(scelto));
        } else {
            QFile::remove(copiaPrecedente);
            QFile::rename(riserva, copiaPrecedente);
        }
        s.FileOffline = precedente;
        shell::VisualizzoMessaggio(editor_.TestoRifiuto() + u'\n' + TestoDanno(*danno), shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
        if (precedente.isEmpty())
            editor_.NessunSet();
        return EsitoFile::Rifiutato;
    }
    editor_.Leggo(scelto);
    if (!precedente.isEmpty() && !StessoSet(scelto, precedente))
        TolgoCopiaParametri(FileTaratura::DaPercorso(precedente));
    return EsitoFile::Aperto;
}

bool CicloOffline::ScrivoSet(const FileTaratura &da, const FileTaratura &a)
{
    const MembriScritti membri = editor_.Membri();
    // What the writer writes into must come from the open set: a missing member would leave
    // the set with another set's file or none.
    if ((membri.parametri && !QFileInfo(da.Parametri()).isFile()) || (membri.mappe && !QFileInfo(da.Mappe()).isFile()))
        return false;
    // The new set is made whole beside a, in a hidden folder (the open set's members, its
    // parameter member the file the editor read, the writer's values, the image rebuilt);
    // only then does it take the place of the set at a, every member of that set with it.
    // The set's folders are made here, once the checks have spoken, and go again with a save
    // that does not end.
    shell::CartelleNuove cartelle;
    QString errore;
    if (!cartelle.Creo(CartellaDi(a) + u'/', &errore))
        return false;
    const QString cartellaNuovo = CartellaInArrivo(a);
    if (!CreoCartellaArchivio(cartellaNuovo, &errore)) {
        shell::RegistroErroreFile(errore);
        return false;
    }
    const FileTaratura nuovo{cartellaNuovo + u'/' + QFileInfo(a.Immagine()).fileName()};
    const auto tolgoCartella = [&nuovo, &cartellaNuovo] {
        for (const QString &membro : {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()})
            QFile::remove(membro);
        QDir().rmdir(cartellaNuovo);
    };
    const auto scarto = [&tolgoCartella] {
        tolgoCartella();
        return false;
    };
    if (!CopioSet(da, nuovo, &errore)) {
        shell::RegistroErroreFile(errore);
        return scarto();
    }
    // A writer that fails names its file in the hidden folder: the installer is told the
    // same file in the place chosen.
    const auto sottoNomeScelto = [&cartellaNuovo, &a] {
        std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
        if (!causa)
            return;
        const QFileInfo file(shell::PercorsoNativo(causa->percorso));
        if (!StessoPercorso(file.absolutePath(), cartellaNuovo))
            return;
        causa->percorso = QDir(CartellaDi(a)).filePath(file.fileName());
        shell::RegistroErroreFile(*causa);
    };
    if (!editor_.Scrivo(nuovo)
        || (membri.parametri && ecu::images::ConvertoImmagineInS19(nuovo.Parametri(), Base(nuovo.Immagine())) != ecu::images::EsitoImmagine::Scritta)) {
        sottoNomeScelto();
        return scarto();
    }
    std::vector<MembroNuovo> nuovi;
    const QString fatti[] = {nuovo.Immagine(), nuovo.MembroParametri(), nuovo.Mappe()};
    const QString bersagli[] = {a.Immagine(), a.MembroParametri(), a.Mappe()};
    for (int i = 0; i < 3; ++i)
        if (QFileInfo::exists(fatti[i]))
            nuovi.push_back({fatti[i], bersagli[i]});
    const QDir cartella(CartellaDi(a));
    QStringList vecchi;
    for (const QString &vecchio : SetPresente(Base(a.Immagine())))
        vecchi << cartella.filePath(vecchio);
    QString rifiutato;
    if (!SostituiscoSet(nuovi, vecchi, &errore, &rifiutato)) {
        // The member the disk refused, named with the disk's reason.
        if (rifiutato.isEmpty())
            shell::RegistroErroreFile(errore);
        else
            shell::RegistroErroreFile(shell::CausaFile::FileNonScritto(cartella.filePath(rifiutato), errore));
        return scarto();
    }
    tolgoCartella();
    cartelle.Tengo();
    // The set written holds what its image holds: it is read as it is from now on.
    TolgoCopiaParametri(da);
    TolgoCopiaParametri(a);
    return true;
}

bool CicloOffline::ScrivoNelSet()
{
    if (!KPW() || !SetAperto())
        return false;
    const QString aperto = stato().FileOffline;
    return ScrivoSet(FileTaratura::Aperto(aperto), FileTaratura::DaPercorso(aperto));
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
    QString nuovo;
    for (;;) {
        nuovo = ChiedoFileSalva(editor_.EstensioneSalva()).trimmed();
        if (nuovo.isEmpty())
            return fallito(false);
        // Nothing is made, copied or written outside the archive.
        if (!NelleRadici(vecchio) || !NelleRadici(nuovo))
            return fallito(true);
        const std::optional<SetNonScrivibile> rifiuto = MotivoNonScrivibile(FileTaratura::DaPercorso(nuovo));
        if (!rifiuto)
            break;
        // A medium that takes nothing (write-protected, read-only): the installer is told why
        // and may name another place; nothing has been written.
        s.FileOffline = vecchio;
        const QString domanda
            = shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SCRITTURA_RIFIUTATA"),
                                   {shell::PercorsoMostrato(QFileInfo(shell::PercorsoNativo(nuovo)).absolutePath()), rifiuto->motivo});
        if (shell::VisualizzoMessaggio(domanda, shell::Tasti::SiNo | shell::Tasti::IconaDomanda,
                                       shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0)
            != shell::Risposta::Si)
            return fallito(false);
    }
    // The set as the editor read it: its working copy stands for its parameter member.
    const FileTaratura da = FileTaratura::Aperto(vecchio);
    const FileTaratura a = FileTaratura::DaPercorso(nuovo);
    editor_.MostroPercorso(nuovo);
    if (!ScrivoSet(da, a))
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
    if (SetAperto())
        TolgoCopiaParametri(FileTaratura::DaPercorso(stato().FileOffline));
    return true;
}

} // namespace files
