#include "charts/Registrazione.h"

#include "charts/FileAcquisizione.h"
#include "charts/StatoGrafici.h"

#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <utility>

namespace charts {

namespace {

using ecu::Registrazione::Ferma;
using ecu::Registrazione::InCorso;
using ecu::Registrazione::InPausa;

constexpr auto SezioneRegistrazione = "Grafici";

QString TestoRegistrazione(const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(SezioneRegistrazione), QString::fromLatin1(chiave));
}

QString TestoRegistrazione(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QString::fromLatin1(SezioneRegistrazione), QString::fromLatin1(chiave), valori);
}

std::function<void()> &MostraFile()
{
    static std::function<void()> mostra;
    return mostra;
}

void MostroFile()
{
    if (MostraFile())
        MostraFile()();
}

bool StessoPercorso(const QString &a, const QString &b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The first sample line of the new recording is in its file: the old one goes.
void ScrittaPrimaRiga()
{
    StatoGrafici &g = statoGrafici();
    if (g.FileDaParte.isEmpty() || !StessoPercorso(g.PercorsoRegistrazione, g.FileSostituito))
        return;
    if (!QFile::remove(g.FileDaParte))
        qWarning("charts: the replaced recording %s stays aside", qPrintable(g.FileDaParte));
    g.FileDaParte.clear();
    g.FileSostituito.clear();
}

// Writes the lines kept in memory, then those of the block, in one write; the titles of the
// mode go first into a file that does not exist. The block is emptied either way: its lines
// are written or kept in memory.
bool ScrivoBlocco(ColonneAcquisizione (*colonne)())
{
    StatoGrafici &g = statoGrafici();
    const bool rimaste = g.NumeroRigheNonScritte > 0;
    const int nuove = int(g.Blocco.count('\n'));
    if (rimaste) {
        g.RigheNonScritte.append(g.Blocco);
        g.Blocco.resize(0);
    }
    const QByteArray &righe = rimaste ? g.RigheNonScritte : g.Blocco;
    if (righe.isEmpty())
        return true;
    const QByteArray titoli = QFileInfo::exists(g.PercorsoRegistrazione) ? QByteArray() : TitoliAcquisizione(colonne());
    shell::AzzeroErroreFile();
    if (!g.PercorsoRegistrazione.isEmpty() && AccodoAFileAcquisizione(g.PercorsoRegistrazione, titoli, righe)) {
        g.RigheNonScritte.resize(0);
        g.Blocco.resize(0);
        g.NumeroRigheNonScritte = 0;
        ScrittaPrimaRiga();
        if (std::exchange(g.ErroreScritturaSegnalato, false))
            MostroFile();
        return true;
    }
    // The block's lines become the lines kept (the buffers trade places, nothing is copied).
    if (!rimaste)
        std::swap(g.RigheNonScritte, g.Blocco);
    g.Blocco.resize(0);
    g.NumeroRigheNonScritte += nuove;
    // The file box shows the error until a flush succeeds.
    if (!std::exchange(g.ErroreScritturaSegnalato, true))
        MostroFile();
    return false;
}

void Scrivo(int (*numeroColonne)(), ColonneAcquisizione (*colonne)())
{
    ecu::StatoLive &l = ecu::statoLive();
    StatoGrafici &g = statoGrafici();
    if (l.StatoRegistrazione != InCorso || (l.IndiceRegistrazione < 0 && g.NumeroRigheNonScritte == 0))
        return;
    const int n = numeroColonne();
    const QChar separatore = shell::stato().SeparatoreDecimale;
    g.Blocco.resize(0);
    for (int i = 0; i <= l.IndiceRegistrazione; ++i)
        AccodoRigaAcquisizione(g.Blocco, l.BufferRegistrazione.at(std::size_t(i)), n, separatore);
    l.IndiceRegistrazione = -1;
    ScrivoBlocco(colonne);
}

} // namespace

void ImpostoScrittoriRegistrazione()
{
    ecu::ImpostoScrittoriAcquisizione({ScrivoAcquisizione, ScrivoAcquisizioneProva});
}

void ScrivoAcquisizione()
{
    Scrivo(NumeroColonneCanali, ColonneCanali);
}

void ScrivoAcquisizioneProva()
{
    Scrivo(NumeroColonneProva, ColonneProva);
}

bool ModoProvaRegistrazione()
{
    return shell::edizione().EdizioneKPW && ecu::statoLive().MessaggioNuovo;
}

void ScrivoAcquisizioneDelModo()
{
    if (ModoProvaRegistrazione())
        ecu::ScrivoAcquisizioneProva();
    else
        ecu::ScrivoAcquisizione();
}

int RigheNonScritte()
{
    return statoGrafici().NumeroRigheNonScritte;
}

void ChiedoRigheNonScritte()
{
    StatoGrafici &g = statoGrafici();
    // Sampling into the recording ends before the question: what comes while it waits is
    // not the recording's, and the count it shows stays.
    AzzeroRegistrazione();
    while (g.NumeroRigheNonScritte > 0) {
        const QString testo = TestoRegistrazione(
            "DATINONSCRITTI",
            {QString::number(g.NumeroRigheNonScritte), shell::PercorsoMostrato(g.FileRegistrazione), shell::UltimoErroreFile()});
        const int risposta = shell::VisualizzoMessaggio(testo, shell::Tasti::RiprovaAnnulla,
                                                        shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        if (risposta != shell::Risposta::Riprova) {
            g.RigheNonScritte.resize(0);
            g.NumeroRigheNonScritte = 0;
            g.ErroreScritturaSegnalato = false;
            MostroFile();
            return;
        }
        g.Blocco.resize(0);
        ScrivoBlocco(ModoProvaRegistrazione() ? ColonneProva : ColonneCanali);
    }
}

void AzzeroRegistrazione()
{
    ecu::StatoLive &l = ecu::statoLive();
    l.IndiceRegistrazione = -1;
    l.StatoRegistrazione = Ferma;
}

QString LeggoFileRegistrazione()
{
    StatoGrafici &g = statoGrafici();
    const QString prima = g.PercorsoRegistrazione;
    g.FileRegistrazione.clear();
    g.PercorsoRegistrazione.clear();
    const QString valore = shell::LeggoProfilo(shell::FileImpostazioni(), QStringLiteral("MEMORIZZAZIONE"),
                                               QStringLiteral("FileMemor"), QString());
    const QString percorso = PercorsoAcquisizioneAmmesso(valore);
    if (!percorso.isEmpty()) {
        const QFileInfo info(percorso);
        QFile prova(percorso);
        const bool apribile = info.exists() ? info.isFile() && prova.open(QIODevice::ReadOnly) : info.dir().exists();
        if (apribile) {
            g.FileRegistrazione = valore.trimmed();
            g.PercorsoRegistrazione = percorso;
        }
    }
    if (!g.FileSostituito.isEmpty() && !StessoPercorso(g.PercorsoRegistrazione, g.FileSostituito))
        ConcludoDaParte();
    // Lines kept for the file left behind are not written into another one.
    if (!StessoPercorso(g.PercorsoRegistrazione, prima) && g.NumeroRigheNonScritte > 0) {
        g.RigheNonScritte.resize(0);
        g.NumeroRigheNonScritte = 0;
        g.ErroreScritturaSegnalato = false;
    }
    return TestoFileRegistrazione();
}

void AggiornoFileRegistrazione()
{
    LeggoFileRegistrazione();
    // The chart screen's file box, while the screen is open.
    MostroFile();
}

QString TestoFileRegistrazione()
{
    const StatoGrafici &g = statoGrafici();
    if (g.ErroreScritturaSegnalato)
        return TestoRegistrazione("ERRORESCRITTURA", {shell::PercorsoMostrato(g.FileRegistrazione)});
    return TestoRegistrazione("LABREGISTRO.0") + u' ' + shell::PercorsoMostrato(g.FileRegistrazione);
}

void ImpostoMostraFile(std::function<void()> mostra)
{
    MostraFile() = std::move(mostra);
}

void DimenticoFileRegistrazione()
{
    StatoGrafici &g = statoGrafici();
    // A setting that names no file already is left as it is: the settings file is not
    // written for nothing.
    const platform::ProfileFile impostazioni = shell::FileImpostazioni();
    const QString sezione = QStringLiteral("MEMORIZZAZIONE");
    const QString chiave = QStringLiteral("FileMemor");
    if (!shell::LeggoProfilo(impostazioni, sezione, chiave).trimmed().isEmpty()
        && !impostazioni.writeString(sezione, chiave, QString()))
        qWarning("charts: [MEMORIZZAZIONE] FileMemor cannot be emptied");
    g.FileRegistrazione.clear();
    g.PercorsoRegistrazione.clear();
    ConcludoDaParte();
    g.RigheNonScritte.resize(0);
    g.NumeroRigheNonScritte = 0;
    g.ErroreScritturaSegnalato = false;
    MostroFile();
}

void TengoDaParte(const QString &file, const QString &daParte, std::function<void()> rimettoScheda)
{
    ConcludoDaParte();
    StatoGrafici &g = statoGrafici();
    g.FileSostituito = file;
    g.FileDaParte = daParte;
    g.SchedaSostituita = std::move(rimettoScheda);
}

void ConcludoDaParte()
{
    StatoGrafici &g = statoGrafici();
    const QString file = std::exchange(g.FileSostituito, QString());
    const QString daParte = std::exchange(g.FileDaParte, QString());
    const std::function<void()> rimettoScheda = std::exchange(g.SchedaSostituita, {});
    if (daParte.isEmpty())
        return;
    // The new recording wrote nothing: the old one is the sheet's recording again, under
    // the sheet it was recorded with.
    if (!QFileInfo::exists(file)) {
        if (!QFile::rename(daParte, file))
            qWarning("charts: the replaced recording stays aside as %s", qPrintable(daParte));
        else if (rimettoScheda)
            rimettoScheda();
        return;
    }
    if (!QFile::remove(daParte))
        qWarning("charts: the replaced recording %s stays aside", qPrintable(daParte));
}

std::optional<ConfrontoColonne> MotivoAltreColonne()
{
    const StatoGrafici &g = statoGrafici();
    QFile file(g.PercorsoRegistrazione);
    if (g.PercorsoRegistrazione.isEmpty() || !file.exists() || file.size() == 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The two title lines fit well within this much of the file.
    constexpr qint64 InizioLetto = 1 << 16;
    const ConfrontoColonne c = ConfrontoTitoli(file.read(InizioLetto), ModoProvaRegistrazione(), FileLingue());
    if (c.esito == ConfrontoColonne::Esito::Stesse)
        return std::nullopt;
    return c;
}

QString TestoAltreColonne(const ConfrontoColonne &c)
{
    using Esito = ConfrontoColonne::Esito;
    switch (c.esito) {
    case Esito::Stesse:
        return {};
    case Esito::AltroMessaggio:
        return TestoRegistrazione(ModoProvaRegistrazione() ? "REGISTRATACANALI" : "REGISTRATAPROVA");
    case Esito::Diverse:
        break;
    }
    if (c.colonna == 0)
        return TestoRegistrazione("COLONNEDIVERSE", {QString::number(c.colonneFile), QString::number(c.colonneQui)});
    return TestoRegistrazione(c.unita ? "UNITADIVERSA" : "COLONNADIVERSA", {QString::number(c.colonna), c.nelFile, c.qui});
}

namespace {

// A recording whose last line was cut short is continued on a line of its own: the cut line
// is ended first and the installer told so. False, with the state as it was, when the file
// cannot take the line end.
bool RigaTagliataChiusa()
{
    const StatoGrafici &g = statoGrafici();
    const QString titolo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1"));
    shell::AzzeroErroreFile();
    switch (ChiudoUltimaRiga(g.PercorsoRegistrazione)) {
    case FineUltimaRiga::Intera:
        return true;
    case FineUltimaRiga::Chiusa:
        shell::VisualizzoMessaggio(shell::CompongoTesto(QString::fromLatin1(SezioneRegistrazione), QStringLiteral("RIGATAGLIATA"),
                                                        {shell::PercorsoMostrato(g.FileRegistrazione)}),
                                   shell::Tasti::OK | shell::Tasti::IconaInformazione, titolo);
        return true;
    case FineUltimaRiga::NonChiusa:
        break;
    }
    shell::VisualizzoMessaggio(shell::MotivoUltimoNonScritto(g.PercorsoRegistrazione), shell::Tasti::OK,
                               titolo);
    return false;
}

} // namespace

bool PremoInizio()
{
    ecu::StatoLive &l = ecu::statoLive();
    const StatoGrafici &g = statoGrafici();
    if (g.FileRegistrazione.trimmed().isEmpty() || l.StatoRegistrazione == InCorso) {
        shell::VisualizzoMessaggio(TestoRegistrazione("SEGNALAZIONE.0"), shell::Tasti::OK,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        return true;
    }
    // A file that holds other columns is never continued with these; it stays the sheet's
    // recording, to be continued with the columns it was recorded with.
    if (const std::optional<ConfrontoColonne> altre = MotivoAltreColonne()) {
        shell::VisualizzoMessaggio(
            TestoRegistrazione("ALTRECOLONNE", {shell::PercorsoMostrato(g.FileRegistrazione), TestoAltreColonne(*altre)}), shell::Tasti::OK,
            shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        return true;
    }
    if (!RigaTagliataChiusa())
        return true;
    l.StatoRegistrazione = InCorso;
    if (!shell::edizione().EdizioneKPW)
        ecu::ScrivoAcquisizione();
    else if (g.NoDatiPreStart)
        l.IndiceRegistrazione = -1;
    else
        ScrivoAcquisizioneDelModo();
    return true;
}

bool PremoPausa()
{
    ecu::StatoLive &l = ecu::statoLive();
    if (l.StatoRegistrazione != InCorso)
        return false;
    ScrivoAcquisizioneDelModo();
    l.IndiceRegistrazione = -1;
    l.StatoRegistrazione = InPausa;
    return true;
}

bool PremoFine()
{
    ecu::StatoLive &l = ecu::statoLive();
    if (l.StatoRegistrazione == Ferma)
        return false;
    if (l.StatoRegistrazione == InCorso)
        ScrivoAcquisizioneDelModo();
    ChiedoRigheNonScritte();
    AzzeroRegistrazione();
    return true;
}

} // namespace charts
