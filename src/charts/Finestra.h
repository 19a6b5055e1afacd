#pragma once
// The chart window of the chart screen: where it moves to when the newest sample reaches its
// right edge, and the display ranges re-fitted to the samples it then holds.
#include <cstdint>

namespace charts {

// The window start after a move by whole divisions: step = (massimo - minimo) / tacche and
// start = step x (floor(campione / step) + 1) - (massimo - minimo), both rounded halves to
// even, so the window ends at the first multiple of step above the sample. Returns false on
// success; true, with the start left as it was, when no whole step results (a step rounding
// to 0, no division) or the start leaves 32 bits.
bool CalcoloScorrimento(double campione, double minimo, double massimo, int tacche, std::int32_t &inizio);

// The observed ranges of the charted channels over the samples of the ring that lie in the
// window (walking back from the newest: an empty slot or a sample placed before the window
// ends the walk), then the display range of every catalogue channel but the sample axis 48 computed
// from its observed range whenever the two differ. Nothing while the ring is empty.
void CalcoloScalaAutomatica();
// The same for the test message: its window starts at InizioFinestra + the sample axis'
// Minimo, and the named user channels are re-fitted.
void CalcoloScalaAutomaticaProva();

} // namespace charts
