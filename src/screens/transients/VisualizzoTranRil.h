#pragma once
// The display routine both transient screens share, and what it needs: the transient and
// release records shown on the frame's controls (TelaioTranRil), the two resets of the classic
// values that the online reading applies without throttle sensor, and the linear mapping of
// the film-model boxes. The routine reads records and sets controls only: it changes no
// record and sends nothing (a slider, check box or option is set disabled and enabled again,
// so its handler, which acts only while its control is enabled, does nothing).
#include "screens/transients/TelaioTranRil.h"

namespace ecu {
struct Parametri;
struct ParametroEsteso;
}

namespace screens {

// Classic family (not V93M): tabs and grid widths from the throttle bit and the RPM signal,
// the engine-speed headers, the grids and boxes with their empty markers, the enable; film
// model: the sliders (at the value held within its limits), the boxes (the value itself,
// white within the limits, red outside), the transient type, and online the open-loop grid
// with its chart lines; both: the changeover and cold-start boxes, the maximum-throttle row
// enabled with the throttle sensor, and online below software 8 the cold start locked.
// MEMORIZZA enabled, RIPRISTINA disabled, the lambda notice and the arrows hidden first. A
// failure on the way (a value a control refuses) ends it quietly where it is.
void VisualizzoDatiTranRil(TelaioTranRil &t);

// The open-loop curve over the lambda chart: point c at the centre of engine-speed section c,
// at the height of ParametriOL(c) within its limits; Multi(c) joins points c and c + 1 and is
// shown only while both lie within their limits.
void CurvaOL(TelaioTranRil &t, const ecu::Parametri &p);

// The classic values reset on the online screen (Valore only) and written into their cells
// and boxes, "#0" padded to the edit box's length: transient thresholds 1000 and flows 0 over
// the grids' present columns, SoglieTranRil 0 := -1, 2 and 3 := 1, 4 := 100; release
// thresholds -1000 and flows 0, SoglieTranRil 5, 7, 8 := 1, 9 := 100.
void AzzeroTransitori(TelaioTranRil &t);
void AzzeroRilasci(TelaioTranRil &t);

// What the box of film-model element 0..6 shows for its value, the value itself (not held
// within its limits): the film quantities in percent, the durations halved, PercWinDP in
// percent, the delay in ms, the end speed as it is; as text "#0" ("#0.0" for the delay).
double ValoreFilm(int elemento, const ecu::ParametroEsteso &r);
QString TestoFilm(int elemento, const ecu::ParametroEsteso &r);

// ((x - x0) x (y1 - y0)) / (x1 - x0) + y0, no clamping; 0 when x1 = x0 or the result is no
// finite number.
double InterpoloLineare(double x, double x0, double x1, double y0, double y1);

} // namespace screens
