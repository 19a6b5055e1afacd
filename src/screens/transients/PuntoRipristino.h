#pragma once
// The restore point of the online transient screen: MEMORIZZA keeps the current values of the
// family's groups (ValoreMemorizzato), RIPRISTINA makes them current again and shows them. The
// restore point lives in memory only; writing the restored values is the screen's.
//
//   classic       the four grids, SoglieTranRil 0, 2, 3, 4 and 5, 7, 8, 9 (not 1 and 6);
//   film model    ParametriTR, AbilStrategiaOL, ParametriOL, DeltaOL;
//   both          DatiRitorno while the changeover is in use (SegnaleGiriTranRil 1); the cold
//                 start and SoglieTranRil(10) above software 8 or in the film model.
#include "screens/transients/TelaioTranRil.h"

namespace screens {

// MEMORIZZA: false, and nothing kept, when every tab of the family is disabled.
bool MemorizzoTranRil(TelaioTranRil &t);
// RIPRISTINA: the kept values into Valore (the classic grids by their present column count)
// and shown by the display routine; MEMORIZZA, RIPRISTINA and the tab in front stay as they
// were.
void RipristinoTranRil(TelaioTranRil &t);

} // namespace screens
