#pragma once
// The auto-mapping's routines on points and lines: the flow of a petrol point in the
// displacement mode, the slope of the petrol injection time over the manifold pressure, and
// the fit of the light line to a point set. They work on the light state (statoLight()) and on
// the light set's slots of parametri(); only complete points (Acquisito) take part.
#include "ecu/automapping/StatoLight.h"

#include <stdexcept>

namespace ecu {

// A computation of the run that has no finite result (a division by zero, as in the V93M fit
// with no cylinders): the engine stops the run with the slope error and writes nothing.
class ErroreCalcoloLight : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// v itself; throws ErroreCalcoloLight when it is not a finite number.
double FinitoLight(double v, const char *cosa);

// The flow of petrol point k in the displacement mode: (MAP[k] - MAPZeroLight) x KCarburante x
// displacement (slot 1) / cylinders (slot 0), unrounded; 0 with no cylinders.
double CalcoloPortataPunto(int k);

// PendenzaLight := the least-squares slope of TON over MAP across the complete petrol points;
// 1 when it cannot be computed (no point, one point, or points of equal pressure).
void CalcoloPendenzaLight();

// M and Q (Valore of slots 2 and 3) fitted to the complete points of a set.
// With benzina in the V93M edition: c = cilindrata / cylinders, M = 20 c, Q = -4 c (throws
// ErroreCalcoloLight with no cylinders). Otherwise the least-squares line of Portata over TON:
// M = 2^EsponenteLight x slope, Q the intercept; M = 2^EsponenteLight and Q = 0 when it cannot
// be computed. The callers hold and show the values.
void CalcoloRettaLight(const AcquisizioneLight &set, double cilindrata, bool benzina);

} // namespace ecu
