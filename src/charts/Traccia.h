#pragma once
// The points of a small chart drawn again from its ring, as the chart is redrawn after a
// window move or a change of its scale.
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"

#include <array>
#include <exception>

namespace charts {

// From the newest point back, while the points lie in the window (from InizioFinestra; an
// empty point, numbered -1, lies before it): a single point for the newest, then a line to
// each older one, at x = point number - InizioFinestra, in the area's fore colour; value 0
// draws Valore, 1 Valore2. The drawing position is left at the newest point, for the next
// line to join it. The first failure ends the drawing quietly; what was drawn stays. Any area
// with PSet(x, y), Line(x1, y1, x2, y2) and CurrentX, CurrentY will do (a PictureBox).
template <class Area>
void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &punti, int recente, Area &area,
                    int quale)
{
    const std::int32_t inizio = ecu::statoLive().InizioFinestra;
    const auto valore = [quale](const ecu::PuntoGrafico &p) { return quale == 0 ? p.Valore : p.Valore2; };
    try {
        bool primo = true;
        double xp = 0;
        double yp = 0;
        ecu::PercorroAnello(ecu::NumeroPuntiVideata, recente, [&](int i) {
            const ecu::PuntoGrafico &p = punti.at(std::size_t(i));
            if (p.Campione < inizio)
                return false;
            const double x = double(p.Campione) - inizio;
            const double y = valore(p);
            if (primo)
                area.PSet(x, y);
            else
                area.Line(xp, yp, x, y);
            primo = false;
            xp = x;
            yp = y;
            return true;
        });
        if (recente >= 0) {
            const ecu::PuntoGrafico &ultimo = punti.at(std::size_t(recente));
            area.CurrentX = double(ultimo.Campione) - inizio;
            area.CurrentY = valore(ultimo);
        }
    } catch (const std::exception &) {
        // The chart keeps what was drawn.
    }
}

} // namespace charts
