// Reads the whole ECU image (63 parameter blocks, 10 map blocks, 48 map rows) from the
// simulated ECU pacing its bytes at 38400 baud, with a pause of 20 ms between messages, and
// prints the time beside the least time the same bytes and the pauses need on the wire: first
// the reading screen's read on model 93, five times, with the median ratio and the timeline
// of the gaps between each answer and the request after it; then the image upload of the
// TKR, its changeover command written before the read and the read image filed into the
// archive after it; last the read as the installer starts it, from Shift+F1 on the real main
// window to the working files whole, five times, each in a process of its own
// (LetturaDaTasto.h).
#include "../EcuSuFilo.h"
#include "LetturaDaTasto.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "files/SalvataggioOnline.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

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
        bench::Fine(0);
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
        // After the link-up's own first send is set, as the screen's command comes after it.
        QTimer::singleShot(0, [&] {
            fine.cronometro.start();
            ecu::canaleBlocchi().AvvioDifferito(QByteArray("\x3B\xCE\x00", 3), ecu::CodiceLettura::UploadParametri,
                                                ecu::TimeOutBlocco, ecu::IntervalloAvvio);
        });
    });
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 60000, "the image upload");
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    ecu::ImpostoVideataLettura(ecu::Operazione::UpLoad, nullptr);
    if (esito != 0 || fine.lettura < 0 || !fine.archiviato) {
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

// One whole image read on model 93, started as the reading screen's load starts it on the
// link-up and timed from its first request to its end (the working files whole); the ratio to
// the line time, and the line's timeline in eventi.
std::optional<double> LetturaImmagine(QCoreApplication &app, const QString &cartella, bool stampo,
                                      std::vector<bench::PortaCronometrata::Evento> &eventi, double &inizioMs)
{
    shell::ImpostoEdizione(QStringLiteral("93"));
    ecusim::EcuSimulata ecu;
    bench::EcuSuFilo simulata(ecu);
    bench::PortaCronometrata porta;
    const std::optional<kline::ParametriLink> linea = bench::AproLinea(simulata, cartella, porta, 38400);
    if (!linea)
        return std::nullopt;
    const kline::ParametriLink &p = *linea;
    ecu::RegistroBracciBlocchi();
    kline::AvvioMotoreTimer();

    double fine = -1;
    bool avviata = false;
    shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (std::exchange(avviata, true))
            return;
        // As the reading screen's load does it, after the link-up's own first send is set.
        QTimer::singleShot(0, [&] {
            inizioMs = porta.Adesso();
            shell::stato().ModoLettura = 1;
            ecu::CaricoLetturaOrb(1);
        });
    });
    ecu::ImpostoAperturaScelta([&](int, int) {
        fine = porta.Adesso();
        bench::Fine(0);
    });
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 60000, "the image read");
    QObject::disconnect(connessione);
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    ecu::ImpostoAperturaScelta(nullptr);
    eventi = porta.eventi;

    const auto prima = std::find_if(eventi.begin(), eventi.end(),
                                    [&](const auto &e) { return e.scritto && e.ms >= inizioMs; });
    if (esito != 0 || fine < 0 || prima == eventi.end()) {
        std::fprintf(stderr, "the image read did not end (link up: %s)\n", avviata ? "yes" : "no");
        return std::nullopt;
    }
    const double misura = fine - prima->ms;
    const double tempoLinea = TempoLineaImmagine(p.BAUDRATE, p.MsgSuccessivi);
    if (stampo) {
        std::printf("whole image read (%d requests, %d bytes at %d baud), first request to the files: %9.2f ms\n",
                    RichiesteImmagine, ByteImmagine, p.BAUDRATE, misura);
        std::printf("line time: %9.2f ms   ratio %.3f\n", tempoLinea, misura / tempoLinea);
    }
    return misura / tempoLinea;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five reads from the key, each in a process of its own (the program's start-up runs once a
// process): their ratios to the line time and the median.
int LettureDaTasto()
{
    const int Letture = bench::Volte(5, 1);
    std::vector<double> rapporti;
    for (int n = 0; n < Letture; ++n) {
        QProcess processo;
        processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tasto")});
        processo.waitForFinished(60000);
        const QByteArray uscita = processo.readAllStandardOutput();
        if (n == 0)
            std::fwrite(uscita.constData(), 1, std::size_t(uscita.size()), stdout);
        const QByteArray chiave("key press to files, ratio ");
        const qsizetype i = uscita.lastIndexOf(chiave);
        if (processo.exitCode() != 0 || i < 0) {
            std::fprintf(stderr, "the read from the key failed\n");
            return 1;
        }
        rapporti.push_back(uscita.mid(i + chiave.size()).trimmed().toDouble());
    }
    std::printf("key press to files, ratio to the line time of %d reads:", Letture);
    for (double r : rapporti)
        std::printf(" %.3f", r);
    std::printf("   median %.3f\n", Mediana(rapporti));
    return 0;
}

} // namespace

// bench_lettura: the link's reads, then the reads from the key; bench_lettura tasto: one read
// from the key in this process.
int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "tasto")
        return LetturaDaTasto(argc, argv);
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();

    // Five reads; the median ratio, and where the time goes between the answers and the
    // requests that follow them (the pause the link parameters set is 20 ms).
    const int Letture = bench::Volte(5, 1);
    std::vector<double> rapporti, dopoRisposta, primoByte;
    for (int n = 0; n < Letture; ++n) {
        std::vector<bench::PortaCronometrata::Evento> eventi;
        double inizio = 0;
        const std::optional<double> r = LetturaImmagine(app, cartella.path(), n == 0, eventi, inizio);
        if (!r)
            return 1;
        rapporti.push_back(*r);
        const bench::Intervalli i = bench::MisuroIntervalli(eventi, inizio);
        dopoRisposta.insert(dopoRisposta.end(), i.dopoRisposta.begin(), i.dopoRisposta.end());
        primoByte.insert(primoByte.end(), i.primoByte.begin(), i.primoByte.end());
    }
    std::printf("ratio of %d reads:", Letture);
    for (double r : rapporti)
        std::printf(" %.3f", r);
    std::printf("   median %.3f\n", Mediana(rapporti));
    bench::StampoIntervalli(dopoRisposta, primoByte, kline::stato().Parametri.MsgSuccessivi);
    if (const int esito = BenchUpLoad(app, cartella.path()))
        return esito;
    return LettureDaTasto();
}
