// Times the programming screen's two runs against the simulated ECU pacing its bytes at the
// baud rate given (38400 when none), with a pause of 20 ms between messages, from the security
// access to the check routine's result:
// - parameters with software over the whole flash (0xE0000 to 0xFBFF0), the tool's longest
//   operation: 0x27 0x01 under 100, identity and date, the twelve clearing writes, the erase,
//   FILEULP.ULP of a whole parameter image and a software of 911 hexadecimal lines;
// - the loader (0xE4000 to 0xE8000): 0x27 0x01 under 160, identity and date, the erase and a
//   loader of 130 hexadecimal lines.
// Each runs in a process of its own and is printed beside the least time its frames (both
// ways), the pauses and the check routine's wait need on the wire, with where the time goes
// request by request (the gaps after the answers and the answers' delays, by service).
#include "../EcuSuFilo.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using bench::Scrivo;

// A name line, then hexadecimal lines of 126 bytes from start to end: blank up to the first
// byte given, then a pattern.
QStringList FileEsadecimale(const char *identificativo, std::uint32_t inizio, std::uint32_t fine, std::uint32_t primo,
                            const QByteArray &testa = {})
{
    QStringList righe{QString::fromLatin1(QByteArray(identificativo).toHex().toUpper())};
    QByteArray flusso = testa;
    for (std::uint32_t a = inizio + std::uint32_t(testa.size()); a <= fine; ++a)
        flusso.append(a < primo ? char(0xFF) : char(a & 0x7F));
    for (int i = 0; i < flusso.size(); i += 126)
        righe << QString::fromLatin1(flusso.mid(i, 126).toHex().toUpper());
    return righe;
}

// The answer payload's length of each request the runs send.
int LunghezzaRisposta(const QByteArray &r)
{
    switch (std::uint8_t(r.at(0))) {
    case 0x27: return r.size() > 1 && r.at(1) == 0x01 ? 6 : 2;
    case 0x31:
    case 0x33: return 3;
    case 0x34:
    case 0x3B:
    case 0x11:
    case 0x3E: return 2;
    case 0x21: return 2 + 12;
    default: return 1;
    }
}

struct Corsa
{
    const char *chiave;
    const char *nome;
    int codice;
    std::uint32_t inizio, fine;
};

int Misuro(QCoreApplication &app, const Corsa &c, int baud)
{
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));
    shell::stato().VideataAttiva = shell::CodiceVideata::TaraturaA;
    QDir(cartella.path()).mkpath(QStringLiteral("SOFTWARE"));
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.reset();
    ecu::statoLettura().reset();

    if (c.codice == 100) {
        bench::ScrivoImmagine(cartella.filePath("IMG.F93"), bench::ParametriInteri());
        p.PercorsoSoftware = cartella.filePath("SOFTWARE/SW.S19");
        Scrivo(p.PercorsoSoftware, FileEsadecimale("V93AA025001", c.inizio, c.fine, 0xE4000));
        p.PercorsoParametri = cartella.filePath("SOFTWARE/FILEULP.ULP");
        if (!ecu::images::PreparoFileULP(cartella.filePath("IMG.F93"), p.PercorsoSoftware, p.PercorsoParametri,
                                         QStringLiteral("V93AA025001"))) {
            std::fprintf(stderr, "FILEULP.ULP not written\n");
            return 1;
        }
        p.InvioSoftware = true;
    } else {
        p.PercorsoSoftware = cartella.filePath("LOADER.S19");
        Scrivo(p.PercorsoSoftware, FileEsadecimale("KER-V930014", c.inizio, c.fine, c.inizio, "KER-V930014"));
    }
    // The files as the run's checks read them: what the transfer sends.
    if (!p.PercorsoParametri.isEmpty())
        p.DatiParametri = ecu::images::LeggoFileDownload(p.PercorsoParametri, ecu::images::TipoFileDownload::Parametri).file;
    p.DatiSoftware = ecu::images::LeggoFileDownload(p.PercorsoSoftware, ecu::images::TipoFileDownload::Software).file;
    ecu::StatoLettura &l = ecu::statoLettura();
    l.InizioArea = std::int32_t(c.inizio);
    l.FineArea = std::int32_t(c.fine);
    l.TotaleDownload = p.DatiParametri.lunghezza + p.DatiSoftware.lunghezza;

    ecusim::EcuSimulata ecu;
    ecu.chiaveAccesso = 0x12345678;
    bench::EcuSuFilo simulata(ecu);
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return 1;
    }
    const kline::ParametriLink par = bench::PreparoLinea(cartella.path(), simulata.percorsoSlave(), baud);
    {
        QFile impostazioni(cartella.filePath(QStringLiteral("VARODEX93.INI")));
        impostazioni.open(QIODevice::WriteOnly);
        impostazioni.write("[SERIALE]\r\nPORTA=" + simulata.percorsoSlave().toLatin1() + "\r\nCHIAVEACCESSO=12345678\r\n");
    }

    bench::PortaCronometrata porta;
    kline::CollegoPorta(&porta);
    ecu::CollegoAlLink();
    ecu::AzzeroBracci();
    ecu::RegistroBracciProgrammazione();
    ecu::images::RegistroInvioMappa();
    programming::RegistroTrasferimento();
    programming::RegistroRoutine();
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 fine = -1;
    qsizetype primaRichiesta = -1;
    double inizioMs = 0;
    // The check routine's result ends the measure, before the waits of the ECU's restart.
    kline::RegistroGestoreServizio(0x73, [&](const QByteArray &risposta) {
        if (risposta.size() > 1 && risposta.at(1) == 0x01) {
            fine = orologio.nsecsElapsed();
            kline::stato().TimeOutReq.fermo();
            bench::Fine(0);
            return;
        }
        programming::GestiscoRisultatoRoutine(risposta);
    });
    bool avviato = false;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, &app, [&] {
        if (avviato)
            return;
        avviato = true;
        QTimer::singleShot(0, &app, [&] {
            primaRichiesta = ecu.richieste.size();
            orologio.start();
            inizioMs = porta.Adesso();
            kline::stato().ContaRitentativi = 0;
            kline::InvioRichiesta(QByteArray("\x27\x01", 2), c.codice, 2000);
        });
    });
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 600000, c.nome);
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "%s: the run did not reach the check result (link up: %s, code %d)\n", c.nome,
                     avviato ? "yes" : "no", kline::stato().CodiceRichiesta);
        return 1;
    }

    // Frames of 3 header bytes and a checksum both ways; a pause before each request after an
    // answer; the simulator's 2 ms before each answer; and the check routine's wait: its result
    // is asked IntervalloControllo after its start is confirmed (the ECU computes the checksum
    // meanwhile, and its busy answers are asked again only a few times), a wait of the protocol
    // the tool keeps.
    int byte = 0, byteEcu = 0, richieste = 0;
    for (qsizetype i = primaRichiesta; i < ecu.richieste.size(); ++i) {
        const QByteArray &r = ecu.richieste[i];
        byte += int(r.size()) + 4 + LunghezzaRisposta(r) + 4;
        byteEcu += LunghezzaRisposta(r) + 4;
        ++richieste;
    }
    const double filoMs = bench::TempoFilo(byte, par.BAUDRATE) + richieste * 2.0;
    const double attese = double(richieste - 1) * par.MsgSuccessivi + programming::IntervalloControllo;
    const double misura = fine / 1e6;
    std::printf("%s: %d requests, %d bytes at %d baud: %10.2f ms\n", c.nome, richieste, byte, par.BAUDRATE, misura);
    std::printf("wire limit: %10.2f ms (bytes %.2f ms + pauses %.0f ms + the check routine's wait %d ms)   ratio %.3f\n",
                filoMs + attese, filoMs, attese - programming::IntervalloControllo, programming::IntervalloControllo,
                misura / (filoMs + attese));
    std::printf("  (without the check routine's wait the limit is %.2f ms, ratio %.3f)\n",
                filoMs + attese - programming::IntervalloControllo,
                misura / (filoMs + attese - programming::IntervalloControllo));
    const double cadenzatiMs = bench::TempoFilo(byteEcu, par.BAUDRATE) + richieste * 2.0 + attese;
    std::printf("paced limit (the ECU's %d bytes, its 2 ms and the waits): %10.2f ms   ratio %.3f\n", byteEcu, cadenzatiMs,
                misura / cadenzatiMs);
    const bool flash = c.codice == 100 ? ecu.flash().Leggo(0xE0004, 11) == QByteArray("V93AA025001")
                                       : ecu.flash().CaricatoreProgrammato() == QByteArray("KER-V930014");
    bench::StampoTempiPerServizio(porta.eventi, inizioMs, par.MsgSuccessivi, par.BAUDRATE);
    std::printf("flash after the run: %s\n", flash ? "holds what was sent" : "DIFFERENT from what was sent");
    return flash ? 0 : 1;
}

} // namespace

// bench_corsa_taratura [baud [software|loader]]: one run in a process of its own, both runs
// (each in its own process) when none is named.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QByteArray baud = argc > 1 ? QByteArray(argv[1]) : QByteArray("38400");
    const Corsa corse[] = {{"software", "parameters with software, 0xE0000 to 0xFBFF0", 100, 0xE0000, 0xFBFF0},
                           {"loader", "loader, 0xE4000 to 0xE8000", 160, 0xE4000, 0xE8000}};
    if (argc > 2) {
        for (const Corsa &c : corse)
            if (QByteArray(argv[2]) == c.chiave)
                return Misuro(app, c, baud.toInt());
        std::fprintf(stderr, "usage: %s [baud [software|loader]]\n", argv[0]);
        return 2;
    }
    int esito = 0;
    for (const Corsa &c : corse)
        esito |= QProcess::execute(QCoreApplication::applicationFilePath(),
                                   {QString::fromLatin1(baud), QString::fromLatin1(c.chiave)});
    std::printf("(on the pseudo-terminal only the simulated ECU paces its bytes, so a measure may fall below\n"
                " the limit by the requests' wire time)\n");
    return esito == 0 ? 0 : 1;
}
