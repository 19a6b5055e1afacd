#pragma once
// The arms of the parameter-set interpreter that read the tank (0xB6), changeover (0xC3) and
// actuator-test (0xCD) sets for their screens' start lists:
// - 0xB6 under code 310 and 0xC3 under code 400, whatever screen is in front; under another
//   code the answer is dropped as it stands and the answer time-out runs on;
// - 0xCD only with the actuator test in front and code 500; otherwise the answer time-out
//   restarts at 200 ms, which hands the exchange to the late-answer path.
// An accepted answer stops the answer time-out, is stored into the records (a length not of
// its set takes the failure path with nothing stored), and the screen in front hears of it
// through its SetLetto hook; then the next request of the start list goes out, after the
// pause between messages for 0xB6 and 0xC3 and at once for 0xCD, and at the end of the list
// the screen's display routine runs, it is enabled and sending is allowed again.
#include "ecu/Interprete.h"

namespace ecu {

void RegistroBracciCommutazione(RegistroBracci &registro);

} // namespace ecu
