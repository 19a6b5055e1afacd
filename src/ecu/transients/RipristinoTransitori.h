#pragma once
// The restore point of the transient screens (ValoreMemorizzato of the family's groups): which
// values it holds, kept from Valore and made current again. It lives in memory only.
//
//   classic       the four vectors (their first colonne elements), SoglieTranRil 0, 2, 3, 4
//                 and 5, 7, 8, 9 (not 1 and 6);
//   film model    ParametriTR, and with the open-loop strategy AbilStrategiaOL, ParametriOL,
//                 DeltaOL;
//   both          DatiRitorno while the changeover is in use (SegnaleGiriTranRil 1); the cold
//                 start and SoglieTranRil(10) without the open-loop strategy always, with it
//                 above software 8 or in the film model (below, the ECU holds no cold start).
#include "ecu/Parametri.h"

namespace ecu {

// The restore point's extent: the open-loop strategy in use (the online screen's) and the
// classic vectors' element count.
struct EstensioneRipristino
{
    bool conStrategiaOL = false;
    int colonne = 16;
};

// Every value of the restore point: ValoreMemorizzato := Valore.
void MemorizzoRipristinoTranRil(Parametri &p, const EstensioneRipristino &estensione);
// Every value of the restore point: Valore := ValoreMemorizzato.
void RipristinoValoriTranRil(Parametri &p, const EstensioneRipristino &estensione);

} // namespace ecu
