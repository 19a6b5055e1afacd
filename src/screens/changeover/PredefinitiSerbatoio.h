#pragma once
// The predefined tank values of a fuel (the Predefiniti buttons of both tank screens): the
// built-in values of the fuel, then each column of the fuel's row of the catalogue table
// SERBATOIO (index PER_CARBURANTE) that is not Null. The catalogue is closed afterwards, also
// when it did not open. A catalogue that does not open, has no row for the fuel or holds a
// value that does not fit a 16-bit word leaves the built-in values.
#include "ecu/changeover/SetSerbatoio.h"

namespace screens {

// The values for the fuel (0 LPG, 1 CNG).
ecu::ValoriSerbatoio ValoriPredefinitiSerbatoio(int carburante);

// The values into the current copies of the tank set, the levels' voltages recomputed. A
// catalogue that does not open is told, with its file and the reason.
void ImpostoPredefinitiSerbatoio(int carburante);

} // namespace screens
