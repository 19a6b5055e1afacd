// Reads the whole ECU image (63 parameter blocks, 10 map blocks, 48 map rows) from the
// simulated ECU pacing its bytes at 38400 baud, with a pause of 20 ms between messages, and
// prints the time beside the least time the same bytes and the pauses need on the wire: first
// the reading screen's read on model 93, then the image upload of the TKR, its changeover
// command written before the read and the read image filed into the archive after it.
#include "../EcuSuFilo.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/lettura/LetturaBlocchi.h"
#include "ecu/programmazione/BracciProgrammazione.h"
#include "files/SalvataggioOnline.h"
#include "link/Collegamento.h"
#include "link/Parametri5Baud.h"
#include "link/StatoLink.h"
#include "platform/SerialPort.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {

// The upload's end: the filing timed, then the event loop left.
class FineUpLoad final : public ecu::VideataLettura
{
public:
    explicit FineUpLoad(QString base) : base_(std::move(base)) {}
    void FineMappe(int) override
    {
        lettura = cronometro.nsecsElapsed();
        QElapsedTimer archivio;
        archivio.start();
        archiviato = files::ArchivioImmagineLetta(base_).esito == files::EsitoSalvataggioOnline::Salvato;
        filing = archivio.nsecsElapsed();
        QCoreApplication::quit();
    }
    QElapsedTimer cronometro;
    qint64 lettura = -1, filing = -1;
    bool archiviato = false;

private:
    QString base_;
};

// The TKR upload: 0x3B 0xCE 0x00 under 900 from the send timer, the read at its confirmation.
int BenchUpLoad(QCoreApplication &app, const QString &cartella)
{
    shell::ImpostoEdizione(QStringLiteral("TKR"));
    ecusim::EcuSimulata ecu(*ecusim::Profilo(QStringLiteral("tkr")));
    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella, porta, 38400);
    if (!linea)
        return 1;
    const kline::ParametriLink &p = *linea;
    ecu::RegistroBracciBlocchi();
    ecu::RegistroBracciProgrammazione();
    kline::AvvioMotoreTimer();
    const QString base = cartella + QStringLiteral("/USER_MAPS/LPG/B/M/E/LETTA");
    QDir().mkpath(cartella + QStringLiteral("/USER_MAPS/LPG/B/M/E"));
    FineUpLoad fine(base);
    ecu::ImpostoVideataLettura(ecu::Operazione::UpLoad, &fine);
    bool avviata = false;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (std::exchange(avviata, true))
            return;
        fine.cronometro.start();
        ecu::canaleBlocchi().AvvioDifferito(QByteArray("\x3B\xCE\x00", 3), ecu::CodiceLettura::UploadParametri,
                                            ecu::TimeOutBlocco, ecu::IntervalloAvvio);
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    kline::AvvioCollegamento();
    app.exec();
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    ecu::ImpostoVideataLettura(ecu::Operazione::UpLoad, nullptr);
    if (fine.lettura < 0 || !fine.archiviato) {
        std::fprintf(stderr, "the image upload did not end filed (link up: %s)\n", avviata ? "yes" : "no");
        return 1;
    }
    // The read's bytes and waits as below, plus the command (7 bytes) and its confirmation (6)
    // and the pause after it.
    const int byte = 7 + 6 + 62 * (10 + 106) + (10 + 52) + 10 * (9 + 22) + 48 * (7 + 39);
    const int richieste = 1 + 63 + 10 + 48;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + richieste * 2.0;
    const double attese = 100.0 + (1 + 62 + 10 + 48) * p.MsgSuccessivi;
    const double misura = fine.lettura / 1e6;
    std::printf("image upload, TKR (command + %d requests, %d bytes at %d baud): %9.2f ms\n", richieste - 1, byte,
                p.BAUDRATE, misura);
    bench::StampoLimiteFilo(misura, filoMs, attese);
    std::printf("filing of the read image (map copy, S-record conversion):  %9.2f ms\n", fine.filing / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));

    ecusim::EcuSimulata ecu;
    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella.path(), porta, 38400);
    if (!linea)
        return 1;
    const kline::ParametriLink &p = *linea;
    ecu::RegistroBracciBlocchi();
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 inizio = -1, fine = -1;
    shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (inizio >= 0)
            return;
        orologio.start();
        inizio = 0;
        shell::stato().ModoLettura = 1;
        ecu::CaricoLetturaOrb(1);
    });
    ecu::ImpostoAperturaScelta([&](int, int) {
        fine = orologio.nsecsElapsed();
        app.quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    kline::AvvioCollegamento();
    app.exec();
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);

    if (fine < 0) {
        std::fprintf(stderr, "the image read did not end (link up: %s)\n", inizio >= 0 ? "yes" : "no");
        return 1;
    }

    // Bytes on the line, both directions, frames of 3 header bytes and a checksum:
    // 62 requests of 6 bytes answered by 102, one answered by 48; 10 of 5 answered by 18;
    // 48 of 3 answered by 35. Waits: two first requests 100 ms after the load, a pause after
    // each answer but the last parameter block and the map blocks of the last area, and the
    // simulator's 2 ms before each answer.
    const int byte = 62 * (10 + 106) + (10 + 52) + 10 * (9 + 22) + 48 * (7 + 39);
    const int richieste = 63 + 10 + 48;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + richieste * 2.0;
    const double attese = 2 * 100.0 + (62 + 10 + 48) * p.MsgSuccessivi;
    const double misura = fine / 1e6;
    std::printf("whole image read (%d requests, %d bytes at %d baud): %9.2f ms\n", richieste, byte, p.BAUDRATE, misura);
    bench::StampoLimiteFilo(misura, filoMs, attese);
    return BenchUpLoad(app, cartella.path());
}
