#pragma once
// The phase and the two time marks of the self-learning that runs on the live data of the
// screen in front: the throttle sensor's or a lambda probe's thresholds. Only the screen in
// front uses them, and each learning sets them when it starts. One struct, one accessor, one
// reset; and the marks' clock, shared by the learnings.
#include <cstdint>

namespace ecu {

// A time mark that holds none.
constexpr double NessunaMarca = -1.0;

struct StatoApprendimento
{
    std::uint8_t FaseApprendimento = 0;
    double TempoFase = NessunaMarca;        // seconds since midnight: the timed wait of the phase began
    double TempoControllo = NessunaMarca;   // the engine left the required condition; -1 none

    void reset() { *this = StatoApprendimento(); }
};

StatoApprendimento &statoApprendimento();

// The seconds-since-midnight clock the marks are taken on.
double AdessoApprendimento();
// A mark started: now when it holds none, kept otherwise.
void AvvioMarca(double &marca);
// The mark has run that many seconds, by the link's test (the mark cut to 1/100 s, midnight
// wrapping).
bool MarcaTrascorsa(double marca, double secondi);

} // namespace ecu
