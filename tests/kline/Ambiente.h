#pragma once
// Test surroundings of the link: a temporary program folder with a language file, the
// edition, a fake clock, a fake port, and a bridge that carries the bytes between the fake
// port and a simulated ECU as time goes on.
#include "EcuSimulata.h"
#include "support/TempFolder.h"

#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <QColor>
#include <QList>
#include <QString>

#include <deque>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace provalink {

// What the link told the main window.
struct Registro
{
    QList<QPair<QString, QColor>> segnalazioni;
    int outAgganci = 0;
    int altroModello = 0;
    int stabiliti = 0;
    int persi = 0;
    QList<int> statiEcu;
    QString ultimaSegnalazione() const { return segnalazioni.isEmpty() ? QString() : segnalazioni.last().first; }
    QColor ultimoColore() const { return segnalazioni.isEmpty() ? QColor() : segnalazioni.last().second; }
};

class Ambiente
{
public:
    // edizione: the edition text ("93 KPW", "V93M"...).
    explicit Ambiente(const QString &edizione = QStringLiteral("93 KPW"));
    ~Ambiente();

    testsupport::TempFolder cartella;
    platform::FakeClock orologio;
    Registro registro;

    // Writes "PARAM5B.INI" with these "key=value" lines, then reads the link parameters.
    void parametri(const QStringList &righe);

private:
    QList<QMetaObject::Connection> connessioni_;
};

// Fake port <-> simulated ECU, with the ECU's delays honoured on the fake clock.
class Ponte
{
public:
    Ponte(Ambiente &ambiente, ecusim::EcuSimulata &ecu);
    Ponte(platform::FakeClock &orologio, ecusim::EcuSimulata &ecu);
    ~Ponte();

    platform::FakeSerialPort porta;
    // Moves the fake clock on by ms, carrying bytes and firing the link's timers on the way.
    void avanzo(int ms);
    // Bytes written by the tool, as the ECU read them.
    int scritti() const { return letti_; }

private:
    void scambio();
    qint64 adessoMs() const;

    platform::FakeClock &orologio_;
    ecusim::EcuSimulata &ecu_;
    int letti_ = 0;
    struct Dovuto { qint64 quandoMs; QByteArray byte; };
    std::deque<Dovuto> coda_;
};

// The installation screen's id, used by the scripted screen.
constexpr int Videata = 10;

// An ECU that answers parameter reads 0x21 LID with 0x61 LID + 4 bytes and writes 0x3B LID
// with 0x7B LID.
void ServoParametri(ecusim::EcuSimulata &ecu);

// Fills a list with payloads under one code and starts it at entry 0.
void Riempio(kline::ListaRichieste &lista, const QList<QByteArray> &payload, int codice);

// A scripted screen: its reads 0x21 0xC5, 0xB4, 0xC6 go through the start list and its writes
// through the write queue, each answer sending the next request as the answer handlers do.
struct VideataProva
{
    int abilitazioni = 0;
    int disabilitazioni = 0;
    QMetaObject::Connection connessione;

    VideataProva();
    ~VideataProva();
    static void Avvio();
};

} // namespace provalink
