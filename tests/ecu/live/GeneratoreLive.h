#pragma once
// Live answers for the tests, built by the simulated ECU's live records.
#include "simulator/LiveData.h"

#include <QByteArray>

namespace ecutest {

// A 16-bit value least significant byte first.
inline QByteArray Parola16(int v)
{
    QByteArray d;
    d.append(char(v & 0xFF));
    d.append(char((v >> 8) & 0xFF));
    return d;
}

// The whole 0x61 0xA1 payload of the chart screen's channel list for one sample.
inline QByteArray RispostaGrafici(const ecusim::ValoriLive &v = {}, bool pressioneStimata = false)
{
    ecusim::DatiLive dati;
    dati.copione = [v](int) { return v; };
    dati.conPressioneStimata = pressioneStimata;
    return *dati.Rispondo(QByteArray("\x21\xA1", 2));
}

} // namespace ecutest
