#pragma once
// What the programming screens share: their layout measures (twips), the timings of their
// security access, the code of a run given up and the parts of a software identifier.
#include "programming/NomiFile.h"

#include <QString>

namespace screens {

constexpr int LarghezzaTasto = 1500;
constexpr int AltezzaTasto = 450;
constexpr int AltezzaRiga = 330;

constexpr int TimeOutAccesso = 2000;     // ms
constexpr int IntervalloAccesso = 100;   // ms
constexpr int IntervalloInvio = 100;     // ms
constexpr int CodiceRinuncia = 9999;

constexpr int LunghezzaFamiglia = 5;
constexpr int LunghezzaVersione = 3;

} // namespace screens
