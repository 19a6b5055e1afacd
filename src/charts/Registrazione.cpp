#include "charts/Registrazione.h"

#include "charts/FileAcquisizione.h"
#include "charts/StatoGrafici.h"

#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "link/Avvisi.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace charts {

namespace {

using ecu::Registrazione::Ferma;
using ecu::Registrazione::InCorso;
using ecu::Registrazione::InPausa;

constexpr auto Sezione = "Grafici";

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(Sezione), QString::fromLatin1(chiave));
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
        g.ErroreScritturaSegnalato = false;
        return true;
    }
    // The block's lines become the lines kept (the buffers trade places, nothing is copied).
    if (!rimaste)
        std::swap(g.RigheNonScritte, g.Blocco);
    g.Blocco.resize(0);
    g.NumeroRigheNonScritte += nuove;
    if (!g.ErroreScritturaSegnalato)
        emit kline::avvisi().segnalazione1(Testo("ERRORESCRITTURA").arg(g.FileRegistrazione));
    g.ErroreScritturaSegnalato = true;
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
    while (g.NumeroRigheNonScritte > 0) {
        const QString testo = Testo("DATINONSCRITTI")
                                  .arg(g.NumeroRigheNonScritte)
                                  .arg(g.FileRegistrazione, shell::UltimoErroreFile());
        const int risposta = shell::VisualizzoMessaggio(testo, shell::Tasti::RiprovaAnnulla,
                                                        shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        if (risposta != shell::Risposta::Riprova) {
            g.RigheNonScritte.resize(0);
            g.NumeroRigheNonScritte = 0;
            g.ErroreScritturaSegnalato = false;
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
    return Testo("LABREGISTRO.0") + u' ' + g.FileRegistrazione;
}

bool PremoInizio()
{
    ecu::StatoLive &l = ecu::statoLive();
    const StatoGrafici &g = statoGrafici();
    if (g.FileRegistrazione.trimmed().isEmpty() || l.StatoRegistrazione == InCorso) {
        shell::VisualizzoMessaggio(Testo("SEGNALAZIONE.0"), shell::Tasti::OK,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        return true;
    }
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
