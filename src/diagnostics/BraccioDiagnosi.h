#pragma once
// The diagnostics screen's share of the installation set answer 0x61 0xC5. The installation
// arm stores the set whatever the screen and declines it on the diagnostics screen; this arm,
// registered after it, then takes it there: at the screen's start read (code 700) it works out
// the foreseen codes of the installation (LeggoSensoriDiagnosi), pauses and sends the next
// request of the start list, or ends the list (request code -1, list inactive, screen
// enabled, default pointer, sending allowed). At any other code with that screen in front it
// only allows sending again. On every other screen it declines.
#include "ecu/Interprete.h"

namespace diagnostics {

void RegistroBraccioImpiantoDiagnosi(ecu::RegistroBracci &registro);

} // namespace diagnostics
