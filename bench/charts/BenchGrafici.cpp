// Prepares the chart screen's four charts as a window move does (blank background and scale,
// grid, time axis, value axis) and draws a 301-sample trace in each, offscreen, then prints
// the time of one such move beside the 100 ms polling period and the 150 ms display tick:
// everything runs on the user-interface thread, so the move must fit well inside both.
#include "charts/Pannello.h"   // tests/charts

#include <QApplication>
#include <QElapsedTimer>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int Grafici = 4;
constexpr int Campioni = 301;
constexpr int Ripetizioni = 50;
constexpr double PeriodoMs = 100.0;
constexpr double TickMs = 150.0;

double Valore(int grafico, int n)
{
    return 500 + 400 * std::sin(n / (10.0 + grafico)) + 50 * std::sin(n / 3.0);
}

void Sposto(std::array<std::unique_ptr<charttests::Pannello>, Grafici> &pannelli, int finestra)
{
    for (int k = 0; k < Grafici; ++k) {
        charttests::Pannello &p = *pannelli[std::size_t(k)];
        p.Preparo(0, 1000, 0, 300, finestra * 0.1, (finestra + 300) * 0.1);
        p.GraficoC.PSet(0, Valore(k, finestra));
        for (int n = 1; n < Campioni; ++n)
            p.GraficoC.LineTo(n, Valore(k, finestra + n));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Four charts of the screen's size: a quarter each of a 1024 x 768 client area.
    std::array<std::unique_ptr<charttests::Pannello>, Grafici> pannelli;
    for (auto &p : pannelli)
        p = std::make_unique<charttests::Pannello>(6300, 3900);

    Sposto(pannelli, 0);   // warm-up: fonts and images
    QElapsedTimer t;
    t.start();
    for (int r = 1; r <= Ripetizioni; ++r)
        Sposto(pannelli, 50 * r);
    const double ms = double(t.nsecsElapsed()) / 1e6 / Ripetizioni;
    std::printf("window move of %d charts with a %d-sample trace each: %.3f ms\n", Grafici, Campioni, ms);
    std::printf("  %.4f of the %g ms polling period, %.4f of the %g ms display tick\n", ms / PeriodoMs, PeriodoMs,
                ms / TickMs, TickMs);
    return 0;
}
