/*
 * Advances the small live charts by one point, choosing between a cheap line segment and a full
 * redraw. PassoGraficoVideata stores the values in the shared ring and widens the channel ranges,
 * then SpostoFinestra decides whether the window must move. The first curve with a value sets the
 * width for that decision, so all curves share one window start.
 */
#include "ecu/live/PassoGraficoVideata.h"

#include "ecu/live/CampioneGrafico.h"

#include <cmath>

namespace ecu {

namespace {

// The chart on a fresh background with its range, and the points of the window.
void RidisegnoCurva(const CurvaVideata &c)
{
    StatoLive &l = statoLive();
    const CanaleCatalogo &k = l.CatalogoCanali.at(std::size_t(c.canale));
    c.vista.ImpostoScala(k.MinimoScala, k.MassimoScala);
    c.vista.DisegnoTraccia(l.CampioniVideata, l.IndiceCampioniRecenti, c.quale);
}

} // namespace

int SpostoFinestra(double larghezza)
{
    StatoLive &l = statoLive();
    int spostamenti = 0;
    // Width 100, start 0, newest point 260: the start goes 50, 100, 150, 200 and stops with the
    // point at 60, after 4 moves.
    while (l.CampioneVideata - l.InizioFinestra >= larghezza) {
        const auto inizio = std::int32_t(std::nearbyint(l.InizioFinestra + larghezza / 2.0));
        // With width 1 and start 0, 0.5 rounds to the even 0; without this exit the loop would
        // never end.
        if (inizio <= l.InizioFinestra)
            break;   // a chart too narrow to move on
        l.InizioFinestra = inizio;
        ++spostamenti;
    }
    return spostamenti;
}

void PassoGraficoVideata(std::initializer_list<CurvaVideata> curve)
{
    const CurvaVideata *guida = nullptr;
    for (const CurvaVideata &c : curve) {
        if (c.valore && !guida)
            guida = &c;
    }
    // Leaving before AvanzoPuntoVideata keeps an empty step from using up a point of the ring.
    if (!guida)
        return;

    StatoLive &l = statoLive();
    PuntoGrafico &punto = AvanzoPuntoVideata();
    for (const CurvaVideata &c : curve) {
        if (!c.valore)
            continue;
        if (!c.scalaFissa)
            AggiornoIntervalloCanale(c.canale, *c.valore);
        (c.quale == 0 ? punto.Valore : punto.Valore2) = *c.valore;
    }

    const double larghezza = guida->vista.LarghezzaScala();
    const int spostamenti = SpostoFinestra(larghezza);
    if (spostamenti > 0) {
        const double periodo = TempoAcqDati() / 1000.0;
        for (const CurvaVideata &c : curve) {
            if (!c.valore)
                continue;
            for (int n = 0; n < spostamenti; ++n)
                c.vista.ScorroGrafico();
            c.vista.DisegnoAsseTempo(l.InizioFinestra * periodo,
                                     (l.InizioFinestra + c.vista.LarghezzaScala()) * periodo);
            if (c.scalaFissa) {
                c.vista.TraccioLinea(l.CampioneVideata - l.InizioFinestra, *c.valore);
                continue;
            }
            // The limits are re-fitted first because RidisegnoCurva takes its scale from them.
            AggiornoLimitiCanale(l.CampioniVideata, l.IndiceCampioniRecenti, c.canale, c.quale);
            RidisegnoCurva(c);
        }
    } else {
        for (const CurvaVideata &c : curve) {
            if (!c.valore)
                continue;
            const CanaleCatalogo &k = l.CatalogoCanali.at(std::size_t(c.canale));
            const double x = l.CampioneVideata - l.InizioFinestra;
            if (!c.scalaFissa && (k.MinimoScala != k.MinimoDisegnato || k.MassimoScala != k.MassimoDisegnato))
                RidisegnoCurva(c);
            else if (l.CampioneVideata != 0)
                c.vista.TraccioLinea(x, *c.valore);
            else
                c.vista.DisegnoPunto(x, *c.valore);
        }
    }

    // Done after the drawing loops: if two curves share a channel, updating it earlier would hide
    // the range change from the second.
    for (const CurvaVideata &c : curve) {
        CanaleCatalogo &k = l.CatalogoCanali.at(std::size_t(c.canale));
        k.MinimoDisegnato = k.MinimoScala;
        k.MassimoDisegnato = k.MassimoScala;
    }
}

} // namespace ecu
