/*
 * Fits straight lines through acquired points by least squares. A single pass gathers five sums
 * over the points marked Acquisito, and slope and intercept both follow from those sums. The
 * results go straight into the light state or into the Valore of the M and Q slots. A value that
 * is not finite throws before it is stored there by the line fit.
 */
#include "ecu/automapping/CalcoliLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/LineaLight.h"
#include "shell/Stato.h"

#include <cmath>
#include <string>

namespace ecu {

namespace {

// The sums of the least-squares fit of y over x across the complete points.
struct Somme
{
    // Example: points (1, 3) and (3, 7) give n = 2, x = 4, y = 10, xy = 24, xx = 10, so D = 16 -
    // 20 = -4, slope (40 - 48) / -4 = 2 and intercept (96 - 100) / -4 = 1.
    double n = 0, x = 0, y = 0, xy = 0, xx = 0;

    // Callers compare this with 0 before they ask for slope or intercept, since both divide by it.
    double D() const { return x * x - n * xx; }
    double Pendenza() const { return (x * y - n * xy) / D(); }
    double Intercetta() const { return (xy * x - y * xx) / D(); }
};

template <class X, class Y>
Somme SommeDi(const AcquisizioneLight &set, X x, Y y)
{
    Somme s;
    for (std::size_t k = 0; k < set.Acquisito.size(); ++k) {
        if (!set.Acquisito[k])
            continue;
        const double xk = x(k), yk = y(k);
        s.n += 1;
        s.x += xk;
        s.y += yk;
        s.xy += xk * yk;
        s.xx += xk * xk;
    }
    return s;
}

} // namespace

double FinitoLight(double v, const char *cosa)
{
    if (!std::isfinite(v))
        throw ErroreCalcoloLight(std::string("light auto-mapping: ") + cosa + " is not a finite number");
    return v;
}

double CalcoloPortataPunto(int k)
{
    const double cilindri = ParametroLight(SlotLight::Cilindri).Valore;
    if (cilindri == 0)
        return 0;
    const StatoLight &s = statoLight();
    return (s.AcquisizioniBenzina.MAP[std::size_t(k)] - s.MAPZeroLight) * s.KCarburante
           * ParametroLight(SlotLight::Cilindrata).Valore / cilindri;
}

void CalcoloPendenzaLight()
{
    StatoLight &s = statoLight();
    const AcquisizioneLight &b = s.AcquisizioniBenzina;
    const Somme somme = SommeDi(b, [&](std::size_t k) { return b.MAP[k]; }, [&](std::size_t k) { return b.TON[k]; });
    s.PendenzaLight = somme.D() != 0 ? somme.Pendenza() : 1.0;
}

void CalcoloRettaLight(const AcquisizioneLight &set, double cilindrata, bool benzina)
{
    ParametroCentralina &m = ParametroLight(SlotLight::M);
    ParametroCentralina &q = ParametroLight(SlotLight::Q);
    if (benzina && shell::edizione().EdizioneV93M) {
        const double cilindri = ParametroLight(SlotLight::Cilindri).Valore;
        if (cilindri == 0)
            throw ErroreCalcoloLight("light auto-mapping: no cylinders for the displacement line");
        // The points are not read in this branch. A displacement of 1600 with 4 cylinders gives c
        // = 400, so M = 8000 and Q = -1600.
        const double c = FinitoLight(cilindrata / cilindri, "displacement per cylinder");
        m.Valore = 20 * c;
        q.Valore = -4 * c;
        return;
    }
    const Somme somme = SommeDi(set, [&](std::size_t k) { return set.TON[k]; }, [&](std::size_t k) { return set.Portata[k]; });
    const double scala = std::pow(2.0, shell::edizione().EsponenteLight);
    const bool calcolabile = somme.D() != 0;
    // Only the slope carries the power of two; Q is stored unscaled. With EsponenteLight 3 and a
    // slope of 1.5, M is 12.
    m.Valore = FinitoLight(scala * (calcolabile ? somme.Pendenza() : 1.0), "M");
    q.Valore = FinitoLight(calcolabile ? somme.Intercetta() : 0.0, "Q");
}

} // namespace ecu
