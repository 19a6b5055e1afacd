/*
 * Checks how a trace is drawn from the ring of points behind the small charts: a walk back from
 * the newest slot, a point first and then lines, until an empty slot or a point before the window.
 * The first three tests fill the ring by hand and read the calls noted by a fake area. The last
 * sends samples through the plot step on real widgets and counts coloured pixels.
 */
#include "AmbienteGrafici.h"
#include "AreaFinta.h"
#include "Pixel.h"

#include "charts/Disegno.h"
#include "charts/GraficoVideata.h"
#include "charts/Traccia.h"

#include <QString>

#include <string>
#include <vector>

namespace charttests {
namespace {

using ecu::statoLive;

class Traccia : public AmbienteGrafici
{
protected:
    std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> punti{};   // every point empty (-1)

    // The second value is the first one negated, so the sign in a recorded call shows which of the
    // two was drawn.
    void Punto(int slot, int numero, double valore) { punti.at(std::size_t(slot)) = {valore, -valore, numero}; }
};

TEST_F(Traccia, FromTheNewestBackAPointThenLines_TheEmptySlotEndsTheWalk)
{
    for (int n = 0; n <= 5; ++n)
        Punto(n, n, 10 * n);
    AreaFinta area;
    charts::DisegnoTraccia(punti, 5, area, 0);
    EXPECT_EQ(area.chiamate, (std::vector<std::string>{"punto 5,50", "linea 5,50-4,40", "linea 4,40-3,30",
                                                       "linea 3,30-2,20", "linea 2,20-1,10", "linea 1,10-0,0"}));
    // The pen is left on the newest point, although the walk ends on the oldest, so the next line
    // can continue from there.
    EXPECT_EQ(area.CurrentX, 5);
    EXPECT_EQ(area.CurrentY, 50);
}

TEST_F(Traccia, TheWalkWrapsAndStopsBeforeTheWindow_SecondValues)
{
    // Slot 0 is followed by slot 110, the last of the ring. With the window at 150, numbers 201,
    // 200 and 199 give x 51, 50 and 49; 149 ends the walk and gets no line.
    Punto(1, 201, 7);
    Punto(0, 200, 6);
    Punto(110, 199, 5);
    Punto(109, 149, 4);   // before the window
    statoLive().InizioFinestra = 150;
    AreaFinta area;
    charts::DisegnoTraccia(punti, 1, area, 1);
    EXPECT_EQ(area.chiamate, (std::vector<std::string>{"punto 51,-7", "linea 51,-7-50,-6", "linea 50,-6-49,-5"}));
    EXPECT_EQ(area.CurrentX, 51);

    // A newest index of -1 means no point yet.
    AreaFinta vuota;
    charts::DisegnoTraccia(punti, -1, vuota, 0);
    EXPECT_TRUE(vuota.chiamate.empty());
}

// A plot area that fails at its third line.
struct AreaCheSiRompe : AreaFinta
{
    void Line(double x1, double y1, double x2, double y2)
    {
        // Three calls noted are the point and two lines, so the third line throws before it is
        // noted.
        if (chiamate.size() == 3)
            throw std::out_of_range("coordinate out of range");
        AreaFinta::Line(x1, y1, x2, y2);
    }
};

TEST_F(Traccia, AFailureEndsTheDrawingQuietly)
{
    for (int n = 0; n <= 5; ++n)
        Punto(n, n, n);
    AreaCheSiRompe area;
    EXPECT_NO_THROW(charts::DisegnoTraccia(punti, 5, area, 0));
    EXPECT_EQ(area.chiamate.size(), 3u);
}

// The small chart on real widgets: points, a window move that scrolls, redraws the time
// axis and continues from the middle.
TEST_F(Traccia, SmallChartOnItsWidgets)
{
    platform::PictureBox area;
    platform::PictureClip cancella, scorrimento;
    platform::PictureBox strisciaX;
    platform::LineShape asseX(&strisciaX);
    area.resize(200, 80);
    area.setBackColor(platform::colour::Black);
    area.setForeColor(platform::Rgb(255, 255, 0));
    area.Cls();
    strisciaX.Move(0, 0, 3500, 495);
    strisciaX.setFont(charts::FontAssi());
    asseX.setPoints(250, 30, 3250, 30);
    asseX.setBorderColor(platform::Rgb(0, 0, 255));
    charts::PreparoSfondoGrafico(area, cancella);
    charts::GraficoVideata grafico(area, cancella, scorrimento, 100);
    grafico.ImpostoAsseTempo({&strisciaX, &asseX, 6, 10, QString()});
    ecu::AzzeroPuntiVideata();
    ecu::ImpostoTempoAcqDati([] { return 100; });
    grafico.ImpostoScala(0, 100);
    EXPECT_EQ(grafico.LarghezzaScala(), 100);

    // Numbers 0 to 100: the last one reaches the end of the 100-wide window, which moves to 50 and
    // leaves the pen at 100 - 50 = 50.
    for (int n = 0; n <= 100; ++n)
        ecu::PassoGraficoVideata({{grafico, ecu::Canale::Lambda1, 0, 50.0}});

    EXPECT_EQ(statoLive().InizioFinestra, 50);
    EXPECT_EQ(area.CurrentX, 50);
    const QImage img = area.Image();
    const int y = area.pixelAt(0, 50).y();
    EXPECT_GT(InRiga(img, y, platform::Rgb(255, 255, 0)), 90) << "the trace redrawn up to the middle";
    // The area is 200 pixels for 100 samples, so the pen stands near pixel 100; counting starts at
    // 102 to leave room for the line's edge.
    EXPECT_EQ(InRettangolo(img, QRect(102, 0, 98, 80), platform::Rgb(255, 255, 0)), 0) << "the right half empty";
    EXPECT_GT(InRettangolo(strisciaX.Image(), strisciaX.Image().rect(), platform::Rgb(0, 0, 255)), 0);
}

} // namespace
} // namespace charttests
