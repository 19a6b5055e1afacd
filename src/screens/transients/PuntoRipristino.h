#pragma once
// The restore point of the transient screens: MEMORIZZA keeps the current values of the
// family's groups (ValoreMemorizzato), RIPRISTINA makes them current again and shows them. The
// restore point lives in memory only; writing the restored values is the online screen's.
//
//   classic       the four grids, SoglieTranRil 0, 2, 3, 4 and 5, 7, 8, 9 (not 1 and 6);
//   film model    ParametriTR, and online AbilStrategiaOL, ParametriOL, DeltaOL (the offline
//                 twin has no open-loop editor);
//   both          DatiRitorno while the changeover is in use (SegnaleGiriTranRil 1); the cold
//                 start and SoglieTranRil(10) offline always, online above software 8 or in the
//                 film model (below, the ECU holds no cold start).
#include "screens/transients/TelaioTranRil.h"

#include <functional>

namespace screens {

// The two buttons' clicks: each takes the focus first, as a click gives it, so that a box
// being edited is left (stored, or kept by its check, and then the button does nothing) before
// the values are kept or restored; dopoRipristino runs after a RIPRISTINA (the online writes).
void ImpostoPuntoRipristino(TelaioTranRil &t, std::function<void()> dopoRipristino = {});

// MEMORIZZA: false, and nothing kept, when every tab of the family is disabled.
bool MemorizzoTranRil(TelaioTranRil &t);
// RIPRISTINA: the kept values into Valore (the classic grids by their present column count)
// and shown by the display routine; MEMORIZZA, RIPRISTINA and the tab in front stay as they
// were.
void RipristinoTranRil(TelaioTranRil &t);

} // namespace screens
