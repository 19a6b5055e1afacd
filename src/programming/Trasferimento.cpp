#include "Trasferimento.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Richieste.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"


#include <algorithm>
#include <iterator>
#include <optional>

namespace programming {

namespace {

using ecu::SchermoProgrammazione;

constexpr std::uint8_t RispostaDownload = 0x74;
constexpr std::uint8_t RispostaDati = 0x76;
constexpr std::uint8_t DownloadAccettato = 0xFF;

using ecu::FileDellaCorsa;

// The status text shown when the file opens.
enum class TestoAvvio {
    Nessuno,
    Calibrazione,           // "SEGNALAZIONE_5"
    CalibrazioneSoftware,   // "SEGNALAZIONE_78" when the run sends software, else "SEGNALAZIONE_5"
    Caricatore,             // "SEGNALAZIONE_75"
};

struct RigaAvvio
{
    int codice;
    FileDellaCorsa file;
    TestoAvvio testo;
    int prossimo;           // the code of the data lines
};

constexpr RigaAvvio TabellaAvvio[] = {
    {110, FileDellaCorsa::Parametri, TestoAvvio::CalibrazioneSoftware, 120},
    {610, FileDellaCorsa::Parametri, TestoAvvio::Calibrazione, 620},
    {810, FileDellaCorsa::Parametri, TestoAvvio::CalibrazioneSoftware, 820},
    {140, FileDellaCorsa::Software, TestoAvvio::CalibrazioneSoftware, 150},
    {170, FileDellaCorsa::Software, TestoAvvio::Caricatore, 180},
    {840, FileDellaCorsa::Software, TestoAvvio::CalibrazioneSoftware, 850},
    {1046, FileDellaCorsa::Caricatore12, TestoAvvio::Nessuno, 1047},
    {1066, FileDellaCorsa::Caricatore14, TestoAvvio::Nessuno, 1067},
    {1086, FileDellaCorsa::FileULP, TestoAvvio::Nessuno, 1087},
    {1090, FileDellaCorsa::SoftwareStandard, TestoAvvio::Nessuno, 1091},
};

// What follows the end of a file.
enum class FineFile {
    Uscita,                 // RequestTransferExit
    SoftwareDellaCorsa,     // the run's software over InizioArea..FineArea, when it has one
    SoftwareStandard,       // the standard software over the whole flash
};

struct RigaProseguo
{
    int codice;
    FineFile fine;
    int codiceDownload;     // the code of the next RequestDownload
};

constexpr RigaProseguo TabellaProseguo[] = {
    {120, FineFile::SoftwareDellaCorsa, 140},
    {150, FineFile::Uscita, 0},
    {180, FineFile::Uscita, 0},
    {620, FineFile::Uscita, 0},
    {820, FineFile::SoftwareDellaCorsa, 840},
    {850, FineFile::Uscita, 0},
    {1047, FineFile::Uscita, 0},
    {1067, FineFile::Uscita, 0},
    {1087, FineFile::SoftwareStandard, 1090},
    {1091, FineFile::Uscita, 0},
};

template <typename Riga, std::size_t N>
const Riga *Cerco(const Riga (&tabella)[N], int codice)
{
    const auto it = std::find_if(std::begin(tabella), std::end(tabella), [codice](const Riga &r) { return r.codice == codice; });
    return it == std::end(tabella) ? nullptr : &*it;
}

QString TestoSezione(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

QString ConEstensione(const QString &testo)
{
    return shell::SostituiscoMarcatore(testo, QStringLiteral("Fxx"), shell::edizione().EstImmagine);
}

// The whole of a software-update file for its progress bar: the loaders alone; FILEULP.ULP
// and the standard software together, their progress running on from one to the other.
std::int32_t TotaleAggiornamento(FileDellaCorsa file)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    if (file == FileDellaCorsa::FileULP || file == FileDellaCorsa::SoftwareStandard)
        return p.DatiFileULP.lunghezza + p.DatiSoftwareStandard.lunghezza;
    return p.Dati(file).lunghezza;
}

void TestoDiStato(SchermoProgrammazione schermo, const QString &testo)
{
    ecu::MostroStato(schermo, testo);
}

void MostroAvanzamento(SchermoProgrammazione schermo)
{
    const ecu::StatoLettura &l = ecu::statoLettura();
    ecu::videataProgrammazione(schermo).MostroBarra(shell::CalcoloPercentuale(l.ContatoreAvanzamento, l.TotaleDownload));
}

QString TestoFallimento(SchermoProgrammazione schermo)
{
    return schermo == SchermoProgrammazione::ProgUPG ? TestoSezione("ProgUPG", "SEGNALAZIONE1.2")
                                                     : TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_20");
}

// The run ends on its screen with nothing sent, told testo (or, as a failure, its failure,
// worded by the screen); the answer time-out stays off.
void FineSenzaInvio(SchermoProgrammazione schermo, const QString &testo, bool fallimento = false)
{
    ecu::ChiudoFileProgrammazione();
    ecu::VideataProgrammazione &v = ecu::videataProgrammazione(schermo);
    v.NascondoBarra();
    if (fallimento && schermo == SchermoProgrammazione::ProgUPG)
        v.Fallimento(testo);
    else
        TestoDiStato(schermo, testo);
    if (schermo == SchermoProgrammazione::InizioTunnel)
        v.Segnalazione1(QString());
    v.Abilito();
    ecu::richieste().PuntatorePredefinito();
    kline::StatoLink &s = kline::stato();
    s.PossoInviare = true;
    s.CodiceRichiesta = -1;
}

int TimeOutInCorso()
{
    return kline::stato().TimeOutReq.interval();
}

void InvioDati(const QByteArray &byte, int codice)
{
    kline::InvioRichiesta(kline::RichiestaTrasferimentoDati(byte), codice, TimeOutInCorso());
}

// The next line of the open file goes out under codice: it counts in the progress, the bar
// shows it, and the request follows the pause.
void InvioRiga(SchermoProgrammazione schermo, int codice)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    ecu::FileInInvio &aperto = *p.FileProgrammazione;
    const ecu::images::RigaInvio &riga = p.Dati(aperto.file).righe.at(aperto.prossima++);
    ecu::statoLettura().ContatoreAvanzamento += riga.avanzamento;
    MostroAvanzamento(schermo);
    PausaTraRichieste();
    InvioDati(riga.byte, codice);
}

void Avvio(const RigaAvvio &riga)
{
    const SchermoProgrammazione schermo = *ecu::SchermoDi(riga.codice);
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    if (schermo == SchermoProgrammazione::ProgUPG)
        ecu::statoLettura().TotaleDownload = TotaleAggiornamento(riga.file);
    // The file as its check read it: nothing checked, nothing to send.
    if (p.Dati(riga.file).vuoto()) {
        FineSenzaInvio(schermo, TestoFallimento(schermo), true);
        return;
    }
    p.FileProgrammazione = ecu::FileInInvio{riga.file, 0, false};

    switch (riga.testo) {
    case TestoAvvio::Nessuno:
        break;
    case TestoAvvio::Calibrazione:
        TestoDiStato(schermo, ConEstensione(TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_5")));
        break;
    case TestoAvvio::CalibrazioneSoftware:
        TestoDiStato(schermo, ConEstensione(TestoSezione("SEGNALAZIONI", p.InvioSoftware ? "SEGNALAZIONE_78" : "SEGNALAZIONE_5")));
        break;
    case TestoAvvio::Caricatore:
        TestoDiStato(schermo, TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_75"));
        break;
    }
    InvioRiga(schermo, riga.prossimo);
}

void Proseguo(const RigaProseguo &riga)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    if (!p.FileAperto() || p.FileProgrammazione->chiuso)
        throw ecu::ErroreFile("TransferData answer with no download file open");
    const SchermoProgrammazione schermo = *ecu::SchermoDi(riga.codice);
    const ecu::images::FileInvio &dati = p.Dati(p.FileProgrammazione->file);
    if (p.FileProgrammazione->prossima < dati.righe.size()) {
        InvioRiga(schermo, riga.codice);
        return;
    }

    // The lines after the last one sent count as read.
    ecu::statoLettura().ContatoreAvanzamento += dati.coda;
    ecu::ChiudoFileProgrammazione();
    const ecu::StatoLettura &l = ecu::statoLettura();
    if (riga.fine == FineFile::SoftwareDellaCorsa && !p.PercorsoSoftware.trimmed().isEmpty()) {
        PausaTraRichieste();
        kline::InvioRichiesta(RichiestaDownload(std::uint32_t(l.InizioArea), FormatoEsadecimale, std::uint32_t(l.FineArea)),
                              riga.codiceDownload, TimeOutDownload);
        return;
    }
    if (riga.fine == FineFile::SoftwareStandard) {
        PausaTraRichieste();
        kline::InvioRichiesta(RichiestaDownload(InizioFlash, FormatoEsadecimale, FineFlash), riga.codiceDownload,
                              TimeOutDownload);
        return;
    }
    ecu::videataProgrammazione(schermo).NascondoBarra();
    if (schermo == SchermoProgrammazione::ProgUPG)
        ecu::videataProgrammazione(schermo).Segnalazione1(TestoSezione("ProgUPG", "SEGNALAZIONE1.13"));
    PausaTraRichieste();
    kline::InvioRichiesta(kline::RichiestaUscitaTrasferimento(), riga.codice + 1, TimeOutInCorso());
}

// A fault inside a handler closes every open file before the dispatcher's failure path;
// the download file stays marked open for the time-out path.
template <typename Passo>
void ConChiusuraSuErrore(Passo passo)
{
    try {
        passo();
    } catch (...) {
        ecu::richieste().ChiudoFileAperti();
        throw;
    }
}

} // namespace

void PausaTraRichieste()
{
    kline::stato().TimeOutReq.fermo();
    platform::Attendo(kline::PausaDopoRisposta());
}

QByteArray RichiestaDownload(std::uint32_t inizio, std::uint8_t formato, std::uint32_t fine)
{
    QByteArray r(1, char(kline::ServizioDownload));
    r.append(char((inizio >> 16) & 0xFF)).append(char((inizio >> 8) & 0xFF)).append(char(inizio & 0xFF));
    r.append(char(formato));
    r.append(char((fine >> 16) & 0xFF)).append(char((fine >> 8) & 0xFF)).append(char(fine & 0xFF));
    return r;
}

void AvvioTrasferimento(const QByteArray &risposta)
{
    if (risposta.size() < 2 || std::uint8_t(risposta[1]) != DownloadAccettato)
        return;
    const RigaAvvio *riga = Cerco(TabellaAvvio, kline::stato().CodiceRichiesta);
    if (!riga)
        return;
    // The file's line is read and made ready within the pause, which the send then completes.
    kline::stato().TimeOutReq.fermo();
    ConChiusuraSuErrore([riga] { Avvio(*riga); });
}

void ProseguoTrasferimento(const QByteArray &)
{
    const RigaProseguo *riga = Cerco(TabellaProseguo, kline::stato().CodiceRichiesta);
    if (!riga)
        return;
    kline::stato().TimeOutReq.fermo();
    ConChiusuraSuErrore([riga] { Proseguo(*riga); });
}

void RegistroTrasferimento()
{
    kline::RegistroGestoreServizio(RispostaDownload, &AvvioTrasferimento);
    kline::RegistroGestoreServizio(RispostaDati, &ProseguoTrasferimento);
    ecu::RegistroChiusuraFile([] {
        if (auto &file = ecu::statoProgrammazione().FileProgrammazione)
            file->chiuso = true;
    });
    // A late answer (also the one the failure path arms) drops the link: the download file
    // goes with it.
    static const QMetaObject::Connection rilascio =
        QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoPerso, &kline::avvisi(), &ecu::ChiudoFileProgrammazione);
    Q_UNUSED(rilascio);
}

} // namespace programming
