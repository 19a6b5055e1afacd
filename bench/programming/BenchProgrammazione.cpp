// Times the save screen's run from its first clearing write to the answer of the erase that
// follows the maps: the twelve clearing writes of the map memory and the whole map image
// queue (parts A and B, 107 writes), against the simulated ECU pacing its bytes at the baud
// rate given (38400 when none), with a pause of 20 ms between messages. Prints the time beside
// the least time the same frames and pauses need on the wire.
#include "../EcuSuFilo.h"
#include "../SetDiProva.h"
#include "ecu/images/MappaImmagine.h"

#include "ImpiantoSimulato.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? QByteArray(argv[1]).toInt() : 38400;
    QTemporaryDir cartella;
    bench::ProgrammaSalvataggio(cartella.path());

    // A map image of varied values.
    const QString mappa = cartella.filePath(QStringLiteral("SET.A93"));
    bench::ScrivoMappaDiProva(mappa);

    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    ecu.aggiungoServizio(0x3B, 0xB4, [&impianto](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
    bench::EcuSuFilo simulata(ecu);
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return 1;
    }
    const kline::ParametriLink p = bench::PreparoLinea(cartella.path(), simulata.percorsoSlave(), baud);

    platform::QtSerialPort porta;
    kline::CollegoPorta(&porta);
    ecu::CollegoAlLink();
    ecu::RegistroBracciProgrammazione();
    ecu::images::RegistroInvioMappa();
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 fine = -1;
    bench::FineAllaRisposta(0x71, orologio, fine);
    QList<QByteArray> coda;
    bool avviato = false;
    bench::AlPrimoCollegamento(avviato, [&] {
        if (!ecu::images::PreparoInvioMappa(mappa, 650, true, true, 0, false)) {
            std::fprintf(stderr, "the map image was not taken\n");
            bench::Fine(1);
            return;
        }
        const kline::ListaRichieste &c = kline::stato().CodaMessaggi;
        for (int i = 0; c.CodiceLista[std::size_t(i)] != -1; ++i)
            coda << c.MessaggioLista[std::size_t(i)];
        ecu::StatoProgrammazione &s = ecu::statoProgrammazione();
        s.MappeDaScrivere = true;
        s.PercorsoParametri = QStringLiteral("SET.F93");
        s.IndirizzoAzzeramento = ecu::PrimoAzzeramento;
        ecu::statoLettura().InizioArea = 0xE0000;
        ecu::statoLettura().FineArea = 0xE3FF0;
        orologio.start();
        kline::InvioRichiesta(ecu::RichiestaAzzeramento(ecu::PrimoAzzeramento), 660, ecu::TimeOutCancellazione);
    });
    const int esito = bench::CorroFinoAllaFine(app, 300000, "the clearing writes and the map writes");

    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the run did not reach the erase (link up: %s, code %d)\n", avviato ? "yes" : "no",
                     kline::stato().CodiceRichiesta);
        return 1;
    }

    // Frames of 3 header bytes and a checksum, both ways: each write answered 0x7B LID, the
    // erase start answered 0x71 0x02 0x00.
    const int scritture = 12 + int(coda.size());
    int byte = 12 * (13 + 4);
    for (const QByteArray &voce : coda)
        byte += int(voce.size()) + 4;
    byte += scritture * (2 + 4) + (8 + 4) + (3 + 4);
    const int byteEcu = scritture * (2 + 4) + (3 + 4);
    const int risposte = scritture + 1;
    // A pause before each request but the first; the simulator's 2 ms before each answer.
    const double attese = double(risposte - 1) * p.MsgSuccessivi;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + risposte * 2.0;
    const double misura = fine / 1e6;
    std::printf("12 clearing writes and %d map writes (parts A and B), then the erase start, %d bytes at %d baud: %10.2f ms\n",
                int(coda.size()), byte, p.BAUDRATE, misura);
    std::printf("wire limit: %10.2f ms (bytes %.2f ms + pauses %.0f ms)   ratio %.3f\n", filoMs + attese, filoMs, attese,
                misura / (filoMs + attese));
    const double cadenzatiMs = bench::TempoFilo(byteEcu, p.BAUDRATE) + risposte * 2.0 + attese;
    std::printf("paced limit (the ECU's %d bytes, its 2 ms and the pauses): %10.2f ms   ratio %.3f\n", byteEcu, cadenzatiMs,
                misura / cadenzatiMs);
    const bool ordine = ecu.richieste.size() >= risposte
                        && ecu.richieste.back() == ecu::RichiestaCancellazione(0xE0000, 0xE3FF0);
    std::printf("last request: %s\n", ordine ? "the erase of the run's range" : "NOT the erase");
    std::printf("(on the pseudo-terminal only the simulated ECU paces its bytes, so a measure may fall below\n"
                " the limit by the requests' wire time)\n");
    return ordine ? 0 : 1;
}
