#pragma once
// The phase and the two time marks of the self-learning that runs on the live data of the
// screen in front: the throttle sensor's or a lambda probe's thresholds. Only the screen in
// front uses them, and each learning sets them when it starts. One struct, one accessor, one
// reset.
#include <cstdint>

namespace ecu {

struct StatoApprendimento
{
    std::uint8_t FaseApprendimento = 0;
    double TempoFase = -1.0;        // seconds since midnight: the timed wait of the phase began
    double TempoControllo = -1.0;   // the engine left the required condition; -1 none

    void reset() { *this = StatoApprendimento(); }
};

StatoApprendimento &statoApprendimento();

} // namespace ecu
