#pragma once
// The small live charts of the calibration screens: one step per live point, for one chart
// or two charts sharing the ring of points. The step works on what a chart can do
// (VistaGraficoVideata), so the answer handlers that feed the charts need no widgets; the
// chart library implements the view on a plot area.
#include "ecu/live/DatiLive.h"

#include <array>
#include <initializer_list>
#include <optional>

namespace ecu {

class VistaGraficoVideata
{
public:
    virtual ~VistaGraficoVideata() = default;
    // The width of the chart's X scale in samples; the scale starts at 0.
    virtual double LarghezzaScala() const = 0;
    // The drawing moved left by half the chart's width through the scroll clip, the pen with
    // it.
    virtual void ScorroGrafico() = 0;
    // The time axis under the chart, from basso to alto seconds; nothing without one.
    virtual void DisegnoAsseTempo(double basso, double alto) = 0;
    // The blank background and the Y scale basso..alto, values growing upward.
    virtual void ImpostoScala(double basso, double alto) = 0;
    // The points of the ring that lie in the window, value 0 = Valore, 1 = Valore2.
    virtual void DisegnoTraccia(const std::array<PuntoGrafico, NumeroPuntiVideata> &punti, int recente, int quale) = 0;
    // A line from the pen to (x, y); a single point at (x, y).
    virtual void TraccioLinea(double x, double y) = 0;
    virtual void DisegnoPunto(double x, double y) = 0;
};

// One chart of a step: its view, the catalogue channel that holds its ranges, which value of
// a point it shows, and the value of this point (none: the chart has none this time, its
// point keeps the value it held).
struct CurvaVideata
{
    VistaGraficoVideata &vista;
    int canale;
    int quale;                        // 0: Valore, 1: Valore2
    std::optional<double> valore;
    // The chart keeps the display range its screen set: the channel's ranges are left alone
    // and the chart is never redrawn from the ring; a window move keeps the drawing, scrolled,
    // and the point joins it with a line.
    bool scalaFissa = false;
};

// The window of the small charts moved on by half the chart's width (larghezza) as many times
// as the newest point needs to lie inside it again; how many times. A point placed by its
// measured time may have passed more than half a width.
int SpostoFinestra(double larghezza);

// One live point: the next point of the ring takes the values and widens their channels'
// ranges. When the point reaches the right edge of the (first valued) chart, the window
// moves on by half its scale width (more than once after a gap) and each valued chart
// scrolls as often, redraws its time axis,
// re-fits its range to the window and is redrawn from the ring; a chart whose display range
// changed since it was last drawn is redrawn the same way; any other gets a line from the
// previous point (a single point for point 0). Then every chart's range counts as drawn.
// Without any value nothing happens.
void PassoGraficoVideata(std::initializer_list<CurvaVideata> curve);

} // namespace ecu
