#pragma once
// The link on a fake port with an ECU answering on the line, for end-to-end tests of the
// answer handlers: the link is up with one periodic request, and each step moves the fake
// clock, fires the link's timers and lets the ECU answer every request frame written.
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace ecutest {

class LineaLink
{
public:
    // The ECU side: the answer payload to a request payload, or nothing (silence).
    using Ecu = std::function<std::optional<QByteArray>(const QByteArray &richiesta)>;

    // Link up, sending allowed, the periodic list holding richiestaCiclica every intervalloMs.
    LineaLink(platform::FakeClock &orologio, const QByteArray &richiestaCiclica, int intervalloMs);
    ~LineaLink();

    // Moves the clock on by ms, fires the due timers, answers what the link wrote; returns
    // the number of request frames the ECU read.
    int Avanzo(int ms, const Ecu &ecu);
    // Steps of ms until fine() holds or the budget of steps runs out (fine()'s last answer);
    // every request the ECU reads is kept in Lette, and one for which Muta holds gets no
    // answer.
    bool AvanzoFinche(const std::function<bool()> &fine, int passi, int ms, const Ecu &ecu);

    QList<QByteArray> Lette;
    std::function<bool(const QByteArray &)> Muta;

    platform::FakeSerialPort porta;
    // What the line does to an answer frame on its way (a fault); empty: nothing.
    std::function<QByteArray(const QByteArray &trama)> guasto;

private:
    platform::FakeClock &orologio_;
    qsizetype letti_ = 0;
};

} // namespace ecutest
