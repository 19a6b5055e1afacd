#pragma once
// What the sources of the sensor screens share beside their own declarations: the fault codes
// of the throttle and RPM-signal checks, a number as the screens show it, the shared texts,
// and the sizes and values the pressure and throttle screens have in common.
#include "diagnostics/CodiciPredefiniti.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Testi.h"

#include <QString>

namespace screens {

// The fault codes of the throttle sensor and of the RPM signal in the fault table.
constexpr int CodiceP1120 = diagnostics::IndiceCodice("P1120");
constexpr int CodiceP1335 = diagnostics::IndiceCodice("P1335");

constexpr int TimeOutLettura = 2000;   // ms, a screen's start reads

// The throttle sensor's converter counts: an idle reading above this marks it inverted; the
// throttle value the calibration gives the idle reading.
constexpr double SogliaInversione = 700;
constexpr double CostanteCalibrata = 5600;

// Geometry (twips): a row of the pressure and throttle frames; the pressure screens' frames;
// the throttle screen's frame, its calibration panel and the chart in it.
constexpr int AltezzaRiga = 330;
constexpr int LarghezzaBoxPressione = 8600;
constexpr int AltezzaBoxPressione = 1950;
constexpr int TopPannello = 2100;
constexpr int LarghezzaAsseY = 705;
constexpr int AltezzaAsseX = 495;
constexpr int TopGrafico = 600;
constexpr int LarghezzaGrafico = 6700;
constexpr int AltezzaGrafico = 2800;
constexpr int AltezzaPannello = TopGrafico + AltezzaGrafico + AltezzaAsseX + 600;
constexpr int AltezzaBoxTPS = TopPannello + AltezzaPannello + 100;

// A value as a whole number, "#0".
inline QString Intero(double v)
{
    return platform::formatNumber(v, u"#0");
}

using shell::TestoSegnalazioni;

} // namespace screens
