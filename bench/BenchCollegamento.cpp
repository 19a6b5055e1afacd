// Measures the link against the simulated ECU pacing its bytes at the baud rate: the time from
// the start of linking to the first keep-alive answer, and the keep-alive round trip, each
// printed beside the least time the same bytes and the mandated waits need on the wire.
#include "EcuSuFilo.h"

#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/SerialPort.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The real port, remembering when the last write went out.
class PortaCronometrata final : public platform::SerialPort
{
public:
    explicit PortaCronometrata(const QElapsedTimer &orologio) : orologio_(orologio)
    {
        connect(&porta_, &platform::SerialPort::bytesReceived, this, &platform::SerialPort::bytesReceived);
    }
    bool open(const QString &d, int b) override { return porta_.open(d, b); }
    void close() override { porta_.close(); }
    bool isOpen() const override { return porta_.isOpen(); }
    bool setBaudRate(int b) override { return porta_.setBaudRate(b); }
    int baudRate() const override { return porta_.baudRate(); }
    bool setBreak(bool on) override { return porta_.setBreak(on); }
    bool write(const QByteArray &b) override
    {
        ultimaScrittura = orologio_.nsecsElapsed();
        return porta_.write(b);
    }
    void clearInput() override { porta_.clearInput(); }
    QString errorText() const override { return porta_.errorText(); }

    qint64 ultimaScrittura = 0;

private:
    const QElapsedTimer &orologio_;
    platform::QtSerialPort porta_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));

    ecusim::EcuSimulata ecu;
    bench::EcuSuFilo simulata(ecu);
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return 1;
    }

    const int campioni = 50;
    bench::ScrivoImpostazioniLinea(cartella.path(), simulata.percorsoSlave(),
                                   "BAUDRATE=38400\r\nDistanza_TP=100\r\nTempo_TP=80\r\n");
    kline::AzzeroStatoLink();
    kline::LeggoParametri5Baud();
    const kline::ParametriLink p = kline::stato().Parametri;

    QElapsedTimer orologio;
    orologio.start();
    PortaCronometrata porta(orologio);
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();

    qint64 primaRisposta = -1;
    std::vector<double> giri;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::statoEcu, [&](int) {
        const qint64 adesso = orologio.nsecsElapsed();
        if (primaRisposta < 0)
            primaRisposta = adesso;
        else
            giri.push_back((adesso - porta.ultimaScrittura) / 1e6);
        if (int(giri.size()) >= campioni)
            bench::Fine(0);
    });

    const qint64 inizio = orologio.nsecsElapsed();
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 20000, "the keep-alive samples");
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);

    if (esito != 0 || primaRisposta < 0 || giri.empty()) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }

    // The bytes of the link-up: StartCommunication and its answer at 19200 baud, session start,
    // identification and baud switch with their answers at 19200, then one keep-alive at the
    // working rate; the simulator answers each request 2 ms after it.
    const int identificazione = ecusim::PayloadIdentificazione(ecu.profilo()).size() + 4;
    const int byte19200 = (5 + 7) + (6 + 6) + (6 + identificazione) + (7 + 6);
    const double filoAvvio = bench::TempoFilo(byte19200, 19200) + bench::TempoFilo(5 + 6, p.BAUDRATE) + 5 * 2.0;
    const double attese = 50 + p.W5 + 2 * p.TiniL + 3 * p.MsgSuccessivi + 50;
    const double avvio = (primaRisposta - inizio) / 1e6;

    std::sort(giri.begin(), giri.end());
    const double limiteGiro = bench::TempoFilo(5 + 6, p.BAUDRATE) + 2.0;
    std::printf("link-up to first keep-alive answer: %8.2f ms   wire limit %7.2f ms "
                "(bytes %.2f ms + mandated waits %.0f ms)\n",
                avvio, filoAvvio + attese, filoAvvio, attese);
    std::printf("keep-alive round trip (%zu samples):  min %.2f  median %.2f  max %.2f ms   "
                "wire limit %.2f ms (11 bytes at %d baud + 2 ms answer delay)\n",
                giri.size(), giri.front(), giri[giri.size() / 2], giri.back(), limiteGiro, p.BAUDRATE);
    std::printf("(the limits count both directions as a K-line carries them; on the pseudo-terminal only the\n"
                " simulated ECU paces its bytes, the tool's requests arrive at once, so a measure may fall\n"
                " below them by the requests' wire time)\n");
    return 0;
}
