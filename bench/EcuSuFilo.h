#pragma once
// What the benchmarks share: the simulated ECU served on a pseudo-terminal from its own thread
// (so that the tool's busy waits do not hold it), pacing its bytes at the serial rate, and the
// least time bytes need on the wire.
#include "EcuSimulata.h"
#include "ServerPty.h"

#include "ecu/CollegamentoLink.h"
#include "link/Collegamento.h"
#include "link/Parametri5Baud.h"
#include "link/StatoLink.h"
#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <optional>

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
    std::printf("(on the pseudo-terminal only the simulated ECU paces its bytes, so a measure may fall below\n"
                " the limit by the requests' wire time)\n");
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

// The program folder's settings for the simulated line: "VARODEX93.INI" naming the port and
// "PARAM5B.INI" with the given lines of its [5_BAUD] section ("BAUDRATE=38400"...).
inline void ScrivoImpostazioniLinea(const QString &cartella, const QString &porta, const QByteArray &parametri5Baud)
{
    QFile impostazioni(QDir(cartella).filePath(QStringLiteral("VARODEX93.INI")));
    impostazioni.open(QIODevice::WriteOnly);
    impostazioni.write("[SERIALE]\r\nPORTA=" + porta.toLatin1() + "\r\n");
    QFile parametri(QDir(cartella).filePath(QStringLiteral("PARAM5B.INI")));
    parametri.open(QIODevice::WriteOnly);
    parametri.write("[5_BAUD]\r\n" + parametri5Baud);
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

class EcuSuFilo
{
public:
    explicit EcuSuFilo(ecusim::EcuSimulata &ecu)
    {
        QSemaphore pronto;
        QObject::connect(&filo_, &QThread::started, [&] {
            server_ = new ecusim::ServerPty(ecu);
            server_->cadenzaBaud = true;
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
                                                     platform::QtSerialPort &porta, int baud)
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
