#pragma once
// Test surroundings of the link: a temporary program folder with a language file, the
// edition, a fake clock, a fake port, and a bridge that carries the bytes between the fake
// port and a simulated ECU as time goes on.
#include "EcuSimulata.h"
#include "support/TempFolder.h"

#include "link/Avvisi.h"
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
    ~Ponte();

    platform::FakeSerialPort porta;
    // Moves the fake clock on by ms, carrying bytes and firing the link's timers on the way.
    void avanzo(int ms);
    // Bytes written by the tool, as the ECU read them.
    int scritti() const { return letti_; }

private:
    void scambio();
    qint64 adessoMs() const;

    Ambiente &ambiente_;
    ecusim::EcuSimulata &ecu_;
    int letti_ = 0;
    struct Dovuto { qint64 quandoMs; QByteArray byte; };
    std::deque<Dovuto> coda_;
};

} // namespace provalink
