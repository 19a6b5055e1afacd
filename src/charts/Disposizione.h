#pragma once
// The layout arithmetic of the chart screens: values in twips rounded to whole twips, and
// statements of a layout that are skipped when they cannot be done.
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>

namespace charts {

// A layout value rounded to a whole twip, halves to even; a value a control cannot take
// fails its statement.
inline std::int16_t Twip(double valore)
{
    const double t = std::nearbyint(valore);
    if (!(t >= std::numeric_limits<std::int16_t>::min() && t <= std::numeric_limits<std::int16_t>::max()))
        throw std::out_of_range("layout value beyond 16 bits");
    return std::int16_t(t);
}

// One statement of a layout: a failure skips it and the next ones still run.
template <class F>
void Passo(F passo)
{
    try {
        passo();
    } catch (const std::exception &) {
    }
}

} // namespace charts
