/*
 * Evaluates the unit formulas in double and passes each result through one of two checks, which
 * either replaces a non-finite result with 0 or throws.
 */
#include "diagnostics/Conversioni.h"

#include <cmath>
#include <stdexcept>

namespace diagnostics {

namespace {

double ZeroSeNonFinito(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

double Verificato(double x, const char *operazione)
{
    // Catches NaN as well as both infinities.
    if (!std::isfinite(x))
        throw std::domain_error(operazione);
    return x;
}

} // namespace

double ConvertoMvInPunti(double millivolt)
{
    return ZeroSeNonFinito(millivolt * 8192.0 / 5000.0);
}

double ConvertoPuntiInMv(double punti)
{
    return ZeroSeNonFinito(punti * 5000.0 / 8192.0);
}

double ConvertoInPassi200(double x)
{
    // The product comes first: 1e306 overflows there and throws, although 5e306 would fit.
    return Verificato(x * 1000.0 / 200.0, "ConvertoInPassi200: result out of range");
}

double ConvertoDaPassi200(double x)
{
    return Verificato(x * 200.0 / 1000.0, "ConvertoDaPassi200: result out of range");
}

double CalcoloProporzione(double a, double b, double c)
{
    // Tested separately so that a zero divisor gets its own message.
    if (c == 0.0)
        throw std::domain_error("CalcoloProporzione: division by zero");
    return Verificato(a * b / c, "CalcoloProporzione: result out of range");
}

} // namespace diagnostics
