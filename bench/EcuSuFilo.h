#pragma once
// What the benchmarks share: the simulated ECU served on a pseudo-terminal from its own thread
// (so that the tool's busy waits do not hold it), pacing its bytes at the serial rate (not in
// the short mode, bench::Breve()), and the least time bytes need on the wire.
#include "Corsa.h"
#include "EcuSimulata.h"
#include "ServerPty.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace bench {

// Milliseconds that so many bytes take on the wire at a baud rate (10 bits a byte).
inline double TempoFilo(int byte, int baud)
{
    return byte * 10.0 * 1000.0 / baud;
}

// The measure beside the wire limit: the bytes' wire time plus the pauses, and the ratio.
inline void StampoLimiteFilo(double misuraMs, double filoMs, double attese)
{
    std::printf("wire limit: %9.2f ms (bytes %.2f ms + pauses %.0f ms)   ratio %.3f\n", filoMs + attese, filoMs,
                attese, misuraMs / (filoMs + attese));
}

// An S-record of the type at the address with its data, count and checksum made here.
inline QString Record(std::uint32_t indirizzo, const QByteArray &dati, char tipo = '2')
{
    QByteArray corpo(1, char(dati.size() + 4));
    corpo.append(char(indirizzo >> 16)).append(char(indirizzo >> 8)).append(char(indirizzo));
    corpo += dati;
    unsigned somma = 0;
    for (char b : corpo)
        somma += std::uint8_t(b);
    corpo.append(char(0xFF - (somma & 0xFF)));
    return QStringLiteral("S") + QChar(tipo) + QString::fromLatin1(corpo.toHex().toUpper());
}

// Lines written with CR LF.
inline void Scrivo(const QString &percorso, const QStringList &righe)
{
    QFile file(percorso);
    file.open(QIODevice::WriteOnly);
    for (const QString &riga : righe)
        file.write(riga.toLatin1() + "\r\n");
}

// The bytes of a whole parameter image (3123 words of a pattern), and the image written as
// S-records of 42 words from 0xE0000 between a header and an end record.
inline QByteArray ParametriInteri()
{
    QByteArray parametri;
    for (int i = 0; i < 2 * 3123; ++i)
        parametri.append(char((i * 13 + 5) & 0xFF));
    return parametri;
}
inline void ScrivoImmagine(const QString &percorso, const QByteArray &parametri)
{
    QStringList immagine{Record(0, QByteArray("IMAGE"), '0')};
    for (int i = 0; i < parametri.size(); i += 84)
        immagine << Record(0xE0000 + std::uint32_t(i), parametri.mid(i, 84));
    immagine << QStringLiteral("S804000000FB");
    Scrivo(percorso, immagine);
}

// The pause between messages of the short mode's line, in ms.
constexpr int PausaBreve = 5;

// The program folder's settings for the simulated line: "VARODEX93.INI" naming the port and
// "PARAM5B.INI" with the given lines of its [5_BAUD] section ("BAUDRATE=38400"...). In the
// short mode the pause between messages (MsgSuccessivi) is PausaBreve.
inline void ScrivoImpostazioniLinea(const QString &cartella, const QString &porta, const QByteArray &parametri5Baud)
{
    QFile impostazioni(QDir(cartella).filePath(QStringLiteral("VARODEX93.INI")));
    impostazioni.open(QIODevice::WriteOnly);
    impostazioni.write("[SERIALE]\r\nPORTA=" + porta.toLatin1() + "\r\n");
    QByteArray righe;
    for (const QByteArray &riga : parametri5Baud.split('\n')) {
        if (riga.isEmpty())
            continue;
        const bool pausa = riga.startsWith("MsgSuccessivi=");
        righe += Breve() && pausa ? "MsgSuccessivi=" + QByteArray::number(PausaBreve) + "\r\n" : riga + '\n';
    }
    QFile parametri(QDir(cartella).filePath(QStringLiteral("PARAM5B.INI")));
    parametri.open(QIODevice::WriteOnly);
    parametri.write("[5_BAUD]\r\n" + righe);
}

// The link's settings for the simulated line at a baud rate, with a pause of 20 ms between
// messages, read into the link's state as the tool reads them; the parameters in use.
inline kline::ParametriLink PreparoLinea(const QString &cartella, const QString &porta, int baud)
{
    ScrivoImpostazioniLinea(cartella, porta,
                            "BAUDRATE=" + QByteArray::number(baud)
                                + "\r\nMsgSuccessivi=20\r\nDistanza_TP=3000\r\nTempo_TP=2500\r\n");
    kline::AzzeroStatoLink();
    kline::LeggoParametri5Baud();
    return kline::stato().Parametri;
}

// The real port with a millisecond stamp on each write and on each arrival of bytes: the
// timeline of a run, to set the gaps between an answer and the next request beside the
// pauses the link parameters ask for.
class PortaCronometrata final : public platform::SerialPort
{
public:
    struct Evento
    {
        double ms;          // since the port was made
        bool scritto;       // written by the tool, or received
        QByteArray byte;
    };

    PortaCronometrata()
    {
        orologio_.start();
        QObject::connect(&porta_, &platform::SerialPort::bytesReceived, this, [this](const QByteArray &b) {
            eventi.push_back({Adesso(), false, b});
            emit bytesReceived(b);
        });
    }
    bool open(const QString &device, int baudRate) override { return porta_.open(device, baudRate); }
    void close() override { porta_.close(); }
    bool isOpen() const override { return porta_.isOpen(); }
    bool setBaudRate(int baudRate) override { return porta_.setBaudRate(baudRate); }
    int baudRate() const override { return porta_.baudRate(); }
    bool setBreak(bool on) override { return porta_.setBreak(on); }
    bool write(const QByteArray &bytes) override
    {
        eventi.push_back({Adesso(), true, bytes});
        return porta_.write(bytes);
    }
    void clearInput() override { porta_.clearInput(); }
    QString errorText() const override { return porta_.errorText(); }

    double Adesso() const { return double(orologio_.nsecsElapsed()) / 1e6; }

    std::vector<Evento> eventi;

private:
    platform::QtSerialPort porta_;
    QElapsedTimer orologio_;
};

// The timeline cut at each request: the gap from the last bytes of an answer to the request
// after it, and from a request to the first bytes of its answer less the request's own bytes
// on the wire (at 38400 baud).
struct Intervalli
{
    std::vector<double> dopoRisposta;   // ms
    std::vector<double> primoByte;      // ms
};

inline Intervalli MisuroIntervalli(const std::vector<PortaCronometrata::Evento> &eventi, double dalMs)
{
    Intervalli r;
    double ultimaRicezione = -1, ultimaRichiesta = -1, filoRichiesta = 0;
    bool primo = false;
    for (const auto &e : eventi) {
        if (e.ms < dalMs)
            continue;
        if (!e.scritto) {
            if (primo && ultimaRichiesta >= 0)
                r.primoByte.push_back(e.ms - ultimaRichiesta - filoRichiesta);
            primo = false;
            ultimaRicezione = e.ms;
            continue;
        }
        if (ultimaRicezione >= 0 && ultimaRicezione > ultimaRichiesta)
            r.dopoRisposta.push_back(e.ms - ultimaRicezione);
        ultimaRichiesta = e.ms;
        filoRichiesta = TempoFilo(int(e.byte.size()), 38400);
        primo = true;
    }
    return r;
}

// The gaps' median and their total over what the pause and the simulator's 2 ms delay ask.
inline void StampoIntervalli(std::vector<double> dopoRisposta, std::vector<double> primoByte, int pausaMs)
{
    const auto mediana = [](std::vector<double> &v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const auto oltre = [](const std::vector<double> &v, double soglia, double tetto) {
        double somma = 0;
        for (double x : v)
            if (x > soglia && x < tetto)
                somma += x - soglia;
        return somma;
    };
    // Gaps of 90 ms and more are the 100 ms starts of the areas, not pauses.
    std::printf("answer -> next request: median %.3f ms (the pause %d ms), over the pause %.1f ms in all over %zu gaps\n",
                mediana(dopoRisposta), pausaMs, oltre(dopoRisposta, pausaMs, 90.0), dopoRisposta.size());
    std::printf("request's bytes on the wire -> first bytes of its answer: median %.3f ms (the simulator waits 2 ms,"
                " then one byte %.3f ms), over that %.1f ms in all\n",
                mediana(primoByte), TempoFilo(1, 38400), oltre(primoByte, 2.0 + TempoFilo(1, 38400), 1e9));
}

// Where a run's time goes, by the service of each request (the first payload byte of a frame
// of 3 header bytes): before it, the gap from the last bytes of the answer before it, beside
// the pause the link parameters ask for; after it, from the request written to the last bytes
// of its answer, beside what the line needs for them (the request's bytes, the simulator's
// 2 ms, the answer's bytes).
inline void StampoTempiPerServizio(const std::vector<PortaCronometrata::Evento> &eventi, double dalMs, int pausaMs,
                                   int baud)
{
    struct Somme
    {
        int richieste = 0;
        double gap = 0, oltrePausa = 0, gapMassimo = 0, risposta = 0, oltreRisposta = 0;
    };
    std::map<int, Somme> servizi;
    double ultimaRicezione = -1, ultimaRichiesta = -1, filoRichiesta = 0;
    int servizioInVolo = -1, byteRisposta = 0;
    // The answer to the request in flight, once its last bytes are in.
    const auto chiudoRisposta = [&] {
        if (servizioInVolo < 0 || byteRisposta == 0)
            return;
        const double r = ultimaRicezione - ultimaRichiesta;
        Somme &s = servizi[servizioInVolo];
        s.risposta += r;
        s.oltreRisposta += std::max(0.0, r - filoRichiesta - 2.0 - TempoFilo(byteRisposta, baud));
    };
    for (const auto &e : eventi) {
        if (e.ms < dalMs)
            continue;
        if (!e.scritto) {
            ultimaRicezione = e.ms;
            byteRisposta += int(e.byte.size());
            continue;
        }
        chiudoRisposta();
        const int servizio = e.byte.size() > 3 ? std::uint8_t(e.byte.at(3)) : -1;
        Somme &s = servizi[servizio];
        ++s.richieste;
        if (ultimaRicezione >= 0 && ultimaRicezione > ultimaRichiesta) {
            const double gap = e.ms - ultimaRicezione;
            s.gap += gap;
            s.oltrePausa += std::max(0.0, gap - pausaMs);
            s.gapMassimo = std::max(s.gapMassimo, gap);
        }
        ultimaRichiesta = e.ms;
        filoRichiesta = TempoFilo(int(e.byte.size()), baud);
        servizioInVolo = servizio;
        byteRisposta = 0;
    }
    chiudoRisposta();
    std::printf("where the time goes, by request (gap: from the answer before to the request, beside the pause of\n"
                " %d ms; answer: from the request written to its answer's last bytes, beside their bytes and 2 ms):\n",
                pausaMs);
    std::printf("  service  requests    gap in all   over the pause   longest gap   answer in all   over the line\n");
    double oltre = 0;
    for (const auto &[servizio, s] : servizi) {
        std::printf("  0x%02X     %8d   %9.1f ms   %11.1f ms   %8.1f ms   %10.1f ms   %10.1f ms\n", servizio & 0xFF,
                    s.richieste, s.gap, s.oltrePausa, s.gapMassimo, s.risposta, s.oltreRisposta);
        oltre += s.oltrePausa + s.oltreRisposta;
    }
    std::printf("  over the pauses and the line in all: %.1f ms\n", oltre);
}

class EcuSuFilo
{
public:
    explicit EcuSuFilo(ecusim::EcuSimulata &ecu)
    {
        QSemaphore pronto;
        QObject::connect(&filo_, &QThread::started, [&] {
            server_ = new ecusim::ServerPty(ecu);
            // The short mode's answers go out whole, 2 ms after their requests.
            server_->cadenzaBaud = !Breve();
            server_->apro();
            pronto.release();
        });
        filo_.start();
        pronto.acquire();
    }
    ~EcuSuFilo()
    {
        ecusim::ServerPty *server = server_;
        QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
        filo_.quit();
        filo_.wait();
    }
    EcuSuFilo(const EcuSuFilo &) = delete;
    EcuSuFilo &operator=(const EcuSuFilo &) = delete;

    // The pseudo-terminal the tool opens; empty when none could be made (see errore()).
    QString percorsoSlave() const { return server_->percorsoSlave(); }
    QString errore() const { return server_->errore(); }

private:
    QThread filo_;
    ecusim::ServerPty *server_ = nullptr;
};

// The tool's link on the simulated line at a baud rate: the settings written and read, the
// port given to the link, the ECU model's handlers on it. Nothing, and the reason printed,
// when the simulator has no pseudo-terminal.
inline std::optional<kline::ParametriLink> AproLinea(const EcuSuFilo &simulata, const QString &cartella,
                                                     platform::SerialPort &porta, int baud)
{
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return std::nullopt;
    }
    const kline::ParametriLink p = PreparoLinea(cartella, simulata.percorsoSlave(), baud);
    kline::CollegoPorta(&porta);
    ecu::CollegoAlLink();
    return p;
}

} // namespace bench
