#pragma once
// What the sources of the lambda-probe and deformation screens share beside their own
// declarations: the maps' side, the probe's fault codes, bits and write key, the probe in
// front, and the values and sizes they have in common.
#include "diagnostics/CodiciPredefiniti.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/DatiLive.h"
#include "kline/Servizi.h"
#include "platform/forms/Units.h"
#include "shell/Testi.h"

#include <QByteArray>
#include <QString>

#include <cmath>

namespace screens {

// The side of a deformation map (cells a row and rows).
constexpr int LatoMappa = ecu::LatoMappaDeformazione;
// The deformation's bit of a probe's word.
constexpr int BitDeformazione = 0x04;
// The fault codes of the two probes (P1130, P1150) in the fault table.
constexpr int CodiciSonda[ecu::NumeroSonde] = {diagnostics::IndiceCodice("P1130"), diagnostics::IndiceCodice("P1150")};

constexpr int TimeOutLettura = 2000;         // ms, a screen's start reads
// The probe signal on the charts, 0 to 5000 mV.
constexpr double MassimoSegnaleSonda = 5000;
// A level travels as a signed 16-bit word.
constexpr double MassimoLivello = 32767;
// A deformation cell's limits: a 16-bit word, signed or not.
constexpr double MinimoParola = -32768;
constexpr double MassimoParola = 65535;

constexpr int AltezzaRiga = 300;             // twips, a line of the probe screens
// A probe's button when another probe is chosen.
constexpr platform::Colour GrigioSonda = platform::Rgb(192, 192, 192);

// A word held as a number, as the whole number its bits are tested in.
inline int ParolaIntera(double v)
{
    return int(std::llround(v));
}

using shell::TestoSegnalazioni;

// The probe the screens show (0 or 1), kept with the live data.
inline int &SondaCorrente()
{
    return ecu::statoLive().SondaCorrente;
}

// The write queue's key of a probe's set 0x3B 0xBA p.
inline QByteArray ChiaveSonda(int sonda)
{
    return kline::RichiestaScrittura(ecu::LidSondaLambda, std::uint8_t(sonda));
}

} // namespace screens
