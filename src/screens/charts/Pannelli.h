#pragma once
// The four chart panels of the chart screen and what is drawn on them: each panel's inner
// geometry for its size, its grid, its scale and axes, the panels laid out for the charts in
// use, and the display timers' drawing (VistaPannelli).
#include "charts/ModoGrafici.h"
#include "charts/StatoGrafici.h"
#include "charts/VisualizzoDati.h"

#include "platform/forms/Forms.h"

#include <array>

namespace screens {

// Design positions inside a panel, in twips. The value strip's axis line (at x 675 of the
// 705-wide strip, from y 300) runs along the plot area's left edge from its top; the time
// strip's axis line (from x 495, at y 30) starts right under the plot area's left edge. The
// inner geometry gives the rest from the panel's size; the 55 and 70 twips by which the axis
// lines fall short of the plot area's width and height are border allowances.
namespace PosizioniPannello {
constexpr int BoxScalaYLeft = 0;
constexpr int BoxScalaYTop = 0;
constexpr int BoxScalaYWidth = 705;
constexpr int ScalaYX = 675;
constexpr int ScalaYY1 = 300;
constexpr int GraficoCLeft = BoxScalaYLeft + ScalaYX + 15;   // one pixel right of the line
constexpr int GraficoCTop = BoxScalaYTop + ScalaYY1;
constexpr int ScalaXX1 = 495;
constexpr int ScalaXY = 30;
constexpr int BoxScalaXLeft = GraficoCLeft - ScalaXX1;
constexpr int BoxScalaXHeight = 495;
constexpr int NomeCLeft = GraficoCLeft;
constexpr int NomeCTop = 0;
constexpr int NomeCHeight = GraficoCTop - NomeCTop;
// What the inner geometry keeps aside (terms of the panel's formulas).
constexpr int MargineDestro = 875;        // plot area: the time strip's width less this
constexpr int AllowanceX = 55;            // time axis line: the plot width less this
constexpr int AllowanceY = 70;            // value axis line: the plot height less this
constexpr int SporgenzaScalaY = 100;      // value strip below the time strip's top
} // namespace PosizioniPannello

// One chart panel: the value strip with its axis line, the plot area with its grid, the time
// strip with its axis line, and the title. Element 0 of each grid array is always there; the
// others are loaded for the divisions of the chart's channel.
class PannelloGrafico : public platform::PictureBox
{
public:
    explicit PannelloGrafico(QWidget *parent = nullptr);

    platform::PictureBox BoxScalaY;
    platform::LineShape ScalaY;
    platform::PictureBox GraficoC;
    platform::ControlArray<platform::LineShape> GrigliaH{QStringLiteral("GrigliaH")};
    platform::ControlArray<platform::LineShape> GrigliaV{QStringLiteral("GrigliaV")};
    platform::PictureBox BoxScalaX;
    platform::LineShape ScalaX;
    platform::Label NomeC;

    // The strips, plot area, axis lines and title for the panel's present size.
    void DispongoInterno();
    // The grid afresh for these divisions: the run-time lines unloaded, element 0 shown (for
    // at least 2 divisions, as no line is placed otherwise), elements 1 to divisions - 2
    // loaded and shown.
    void RicostruiscoGriglia(int divisioniV, int divisioniH);
    // The run-time grid lines unloaded.
    void TolgoGriglia();
};

// The plot area wiped with the chart's scale, its value axis, and its time axis when asked.
void PreparoPannello(PannelloGrafico &pannello, const charts::ScalaGrafico &scala, platform::PictureClip &sfondo,
                     bool asseTempo);

// What the chart screen draws for one set of charts: the value labels of the set and the
// four shared panels.
class VistaPannelli final : public charts::VistaGrafici
{
public:
    VistaPannelli(platform::ControlArray<PannelloGrafico> &pannelli, platform::PictureClip &sfondo,
                  platform::ControlArray<platform::Label> &etichette);

    void MostroDato(int i, const QString &testo) override;
    void ColoroDato(int i, platform::Colour testo, platform::Colour sfondo) override;
    void PreparoGrafico(int k, const charts::ScalaGrafico &scala, bool asseTempo) override;
    void RicaricoStorico(const charts::ModoGrafici &modo) override;
    void Linea(int k, float x1, float y1, float x2, float y2) override;
    void Punto(int k, float x, float y) override;

    // The panels after a change of the set's charts: each chart in use in its place from the
    // panel table, laid out inside, titled, scaled, with its grid (rebuilt when its channel
    // changed) and both axes, enabled and shown; each free chart's panel hidden, disabled
    // and without its run-time grid lines.
    void DispongoGrafici(const charts::ModoGrafici &modo, const std::array<charts::RettangoloGrafico, 4> &layout);

private:
    platform::ControlArray<PannelloGrafico> &pannelli_;
    platform::PictureClip &sfondo_;
    platform::ControlArray<platform::Label> &etichette_;
};

} // namespace screens
