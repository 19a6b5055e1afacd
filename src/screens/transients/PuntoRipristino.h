#pragma once
// The restore point of the transient screens: MEMORIZZA keeps the current values of the
// family's groups (ValoreMemorizzato), RIPRISTINA makes them current again and shows them. The
// restore point lives in memory only; writing the restored values is the online screen's.
//
// The values it holds are ecu/transients/RipristinoTransitori.h's, the open-loop strategy's
// online only (the offline twin has no open-loop editor).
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
