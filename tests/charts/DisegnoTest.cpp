/*
 * Checks the chart drawing routines by the pixels and scales they leave on picture boxes of known
 * size. The plot tests share a black area whose blank picture is taken first, because setting a
 * scale later paints that picture back over the drawing. The grid tests add line controls to the
 * same area, which are placed after the scale is set and stand over the drawing instead of in it.
 * The axis tests use two strips of their own, measured in twips, and count ticks along one pixel
 * row or column.
 */
#include "Pixel.h"

#include "charts/Disegno.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace charttests {
namespace {

using namespace platform;

constexpr Colour Giallo = Rgb(255, 255, 0);
constexpr Colour Blu = Rgb(0, 0, 255);
// The three bytes are equal, so the value is the same grey in whichever order the channels are
// stored.
constexpr Colour Grigio = 0xC0C0C0;

// A black plot area of 300 x 100 pixels on 0..300 samples and 0..100, its blank clip taken.
class AreaGrafico : public ::testing::Test
{
protected:
    PictureBox area;
    PictureClip cancella;
    PictureClip scorrimento;

    void SetUp() override
    {
        area.resize(300, 100);
        area.setBackColor(colour::Black);
        area.setForeColor(Giallo);
        area.Cls();
        // Left, top, right, bottom: 100 is at the top, so a value v falls on pixel row 100 - v and
        // one sample is one pixel wide.
        area.Scale(0, 100, 300, 0);
        // Taken last, when the area is cleared and holds nothing but its background.
        charts::PreparoSfondoGrafico(area, cancella);
    }
};

TEST_F(AreaGrafico, TheBlankClipCoversTheAreaStretchedAfterAResize)
{
    // A mark at the right edge of the blank picture shows where the stretch puts it.
    area.ScalePixels();
    // Drawn in pixels, so the mark covers columns 290 to 300 exactly; going back to the user mode
    // afterwards brings the earlier scale back.
    area.Box(290, 0, 300, 100, colour::Green, true);
    area.setScaleMode(PictureBox::ScaleModes::User);
    charts::PreparoSfondoGrafico(area, cancella);
    EXPECT_EQ(area.ScaleMode(), PictureBox::ScaleModes::User);
    EXPECT_EQ(area.ScaleWidth(), 300);
    EXPECT_EQ(QRect(cancella.ClipX, cancella.ClipY, cancella.ClipWidth, cancella.ClipHeight), QRect(0, 0, 300, 100));

    area.resize(600, 150);
    area.PSet(10, 50);
    // The blank picture is stretched from 300 x 100 to 600 x 150, which moves the mark to columns
    // 580 to 600. The checks leave out columns 578 to 581, where the stretch may blend the two
    // colours. The yellow point must be gone.
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    const QImage img = area.Image();
    ASSERT_EQ(img.size(), QSize(600, 150));
    EXPECT_EQ(InRettangolo(img, QRect(0, 0, 578, 150), colour::Black), 578 * 150);
    EXPECT_EQ(InRettangolo(img, QRect(582, 0, 18, 150), colour::Green), 18 * 150);
    EXPECT_EQ(InRettangolo(img, img.rect(), Giallo), 0);
}

struct CasoOrientamento
{
    int orientamento;
    double cima, altezza;
    // Pixel row of the value 25: 75 with the maximum at the top, 25 with the minimum there.
    int rigaDi25;
};

// GoogleTest finds this by its name and prints it for a failing parameter instead of the raw
// bytes.
void PrintTo(const CasoOrientamento &c, std::ostream *os)
{
    *os << "orientation " << c.orientamento;
}

class Orientamento : public AreaGrafico, public ::testing::WithParamInterface<CasoOrientamento>
{
};

TEST_P(Orientamento, APointLandsWhereTheScaleSays)
{
    const CasoOrientamento &c = GetParam();
    area.CurrentX = 12;
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, c.orientamento, cancella);
    EXPECT_EQ(area.ScaleLeft(), 0);
    EXPECT_EQ(area.ScaleWidth(), 300);
    EXPECT_EQ(area.ScaleTop(), c.cima);
    EXPECT_EQ(area.ScaleHeight(), c.altezza);
    EXPECT_EQ(area.CurrentX, 12) << "the drawing position stays";
    EXPECT_EQ(area.ForeColor(), Giallo);

    // 50 is the middle of the range and lands on the same row either way; the second point, at 25,
    // tells the orientations apart.
    area.PSet(150, 50);
    area.PSet(30, 25);
    const QImage img = area.Image();
    EXPECT_GT(InRettangolo(img, QRect(149, 49, 3, 3), Giallo), 0) << "the centre";
    EXPECT_GT(InRettangolo(img, QRect(29, c.rigaDi25 - 1, 3, 3), Giallo), 0);
}

INSTANTIATE_TEST_SUITE_P(Casi, Orientamento,
                         ::testing::Values(CasoOrientamento{1, 100, -100, 75}, CasoOrientamento{0, 0, 100, 25}));

TEST_F(AreaGrafico, AnEmptyRangeLeavesTheAreaUntouched)
{
    // A witness: had one of the three calls repainted the background, this point would be gone.
    // They cover equal ends, reversed ends and an empty sample range.
    area.PSet(150, 50);
    charts::ImpostoScalaGrafico(area, 50, 50, 0, 300, 1, cancella);
    charts::ImpostoScalaGrafico(area, 60, 40, 0, 300, 1, cancella);
    charts::ImpostoScalaGrafico(area, 0, 100, 300, 300, 1, cancella);
    EXPECT_EQ(area.Point(150, 50), Giallo);
    EXPECT_EQ(area.ScaleTop(), 100);
    EXPECT_EQ(area.ScaleHeight(), -100);
}

TEST_F(AreaGrafico, AfterAScrollTheShiftedHalfIsBackground)
{
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    // The scroll moves the picture left by half its width, 150 samples, so this point reappears at
    // 75 while the green one leaves the area.
    area.PSet(225, 50);
    area.PSet(75, 20, colour::Green);
    charts::ScorroImmagine(area, scorrimento);

    EXPECT_EQ(area.ScaleMode(), PictureBox::ScaleModes::User);
    EXPECT_EQ(area.ScaleLeft(), 0);
    EXPECT_EQ(area.ScaleWidth(), 300);
    EXPECT_EQ(area.ScaleTop(), 100);
    EXPECT_EQ(area.ScaleHeight(), -100);
    EXPECT_EQ(area.Point(75, 50), Giallo);
    EXPECT_EQ(area.Point(225, 50), colour::Black);
    EXPECT_EQ(InRettangolo(area.Image(), QRect(0, 0, 150, 100), colour::Green), 0) << "the left half went out";

    area.Cls();
    EXPECT_EQ(area.Point(75, 50), Giallo) << "clearing keeps the shifted half";
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    EXPECT_EQ(area.Point(75, 50), colour::Black) << "a new scale wipes it";

    // An area of no size cannot give its right half: the scroll ends where it failed.
    PictureBox vuota;
    vuota.resize(0, 0);
    vuota.Scale(0, 100, 300, 0);
    EXPECT_NO_THROW(charts::ScorroImmagine(vuota, scorrimento));
    // The mode is left at pixels because the scroll switches to them before it fails and does not
    // get as far as the user scale.
    EXPECT_EQ(vuota.ScaleMode(), PictureBox::ScaleModes::Pixels);
}

// Grid lines loaded at run time on the area, dotted and hidden until placed.
class Griglia : public AreaGrafico
{
protected:
    ControlArray<LineShape> linee{QStringLiteral("Griglia")};

    void Carico(int numero)
    {
        for (int k = 0; k < numero; ++k) {
            LineShape &l = linee.Load(k, &area);
            l.setBorderStyle(LineShape::LineStyle::Dot);
            // Hidden lines are how the tests tell lines that were placed from those just loaded.
            l.setVisible(false);
        }
    }
    // Positions in scale units, x for vertical lines and y for horizontal ones, in the array's
    // order; the tests sort them before comparing.
    std::vector<double> Visibili(bool verticali) const
    {
        std::vector<double> at;
        linee.forEach([&](int, const LineShape &l) {
            if (l.Visible())
                at.push_back(verticali ? l.X1() : l.Y1());
        });
        return at;
    }
};

TEST_F(Griglia, HorizontalLinesAtTheInnerDivisionsOverTheDrawing)
{
    Carico(9);
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    charts::PosizionoLineeOrizzontali(area, 10, linee, colour::White);
    std::vector<double> at = Visibili(false);
    std::sort(at.begin(), at.end());
    ASSERT_EQ(at.size(), 9u);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(at[std::size_t(k)], 10 * (k + 1), 1e-9);
    EXPECT_EQ(linee(0).X1(), 0);
    EXPECT_EQ(linee(0).X2(), 300);

    // They stand over the drawing and survive a new background.
    area.Line(0, 90, 300, 90);
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    // The grab renders the child controls too, and the grid lines are such controls, not part of
    // the area's own picture. Value 90 is on row 10.
    const QImage img = area.grab().toImage();
    EXPECT_GT(InRiga(img, 10, colour::White), 50) << "value 90, dotted";
    EXPECT_LT(InRiga(img, 10, colour::White), 300) << "dotted, not solid";
    EXPECT_EQ(InRiga(img, 15, colour::White), 0);
    EXPECT_EQ(InRettangolo(img, img.rect(), Giallo), 0);
}

struct CasoVerticali
{
    double minimo, massimo;
    int tacche;
    // Expected positions are absolute sample numbers: a window of 100 to 400 in six divisions has
    // its first line at 150, not at 50.
    std::vector<double> linee;
};

void PrintTo(const CasoVerticali &c, std::ostream *os)
{
    *os << "window " << c.minimo << ".." << c.massimo << " divisions " << c.tacche;
}

class GrigliaVerticale : public Griglia, public ::testing::WithParamInterface<CasoVerticali>
{
};

TEST_P(GrigliaVerticale, VerticalLinesUnderTheTicksOfTheTimeAxis)
{
    const CasoVerticali &c = GetParam();
    Carico(5);
    charts::ImpostoScalaGrafico(area, 0, 100, c.minimo, c.massimo, 1, cancella);
    charts::PosizionoLineeVerticali(area, c.tacche, c.minimo, c.massimo, linee, colour::White);
    std::vector<double> at = Visibili(true);
    std::sort(at.begin(), at.end());
    ASSERT_EQ(at.size(), c.linee.size());
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(at[k], c.linee[k], 1e-9);
    const QImage img = area.grab().toImage();
    if (!c.linee.empty()) {
        // Pixel column 50 suits both windows, since their first line is 50 samples from the left
        // edge.
        EXPECT_GT(InRettangolo(img, QRect(49, 0, 3, 100), colour::White), 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, GrigliaVerticale,
                         ::testing::Values(CasoVerticali{0, 300, 6, {50, 100, 150, 200, 250}},
                                           CasoVerticali{100, 400, 6, {150, 200, 250, 300, 350}},
                                           CasoVerticali{0, 300, 1, {}}));

TEST_F(Griglia, MoreLinesThanLoadedThrowsAndPlacesNone)
{
    // Ten divisions need nine lines and six need five. The shortage must be noticed before the
    // first line is shown, so that no partial grid remains.
    Carico(3);
    charts::ImpostoScalaGrafico(area, 0, 100, 0, 300, 1, cancella);
    EXPECT_THROW(charts::PosizionoLineeOrizzontali(area, 10, linee, colour::White), std::out_of_range);
    EXPECT_THROW(charts::PosizionoLineeVerticali(area, 6, 0, 300, linee, colour::White), std::out_of_range);
    EXPECT_TRUE(Visibili(false).empty());
}

// Axis strips in twips, as on the chart screen: the value strip 705 wide with its line at
// x 675, the time strip with its line at y 30.
class Assi : public ::testing::Test
{
protected:
    PictureBox strisciaY;
    PictureBox strisciaX;
    LineShape asseY{&strisciaY};
    LineShape asseX{&strisciaX};

    void SetUp() override
    {
        for (PictureBox *s : {&strisciaY, &strisciaX}) {
            s->setBackColor(Grigio);
            s->setFont(charts::FontAssi());
        }
        strisciaY.Move(0, 0, 705, 6600);
        strisciaX.Move(0, 0, 9900, 495);
        // 6000 twips long: ten divisions of 600, each with ten steps of 60, which is 4 pixels at
        // 96 dpi and enough to count neighbouring ticks apart.
        asseY.setPoints(675, 300, 675, 6300);
        asseX.setPoints(495, 30, 9495, 30);
    }
    QImage AsseVerticale()
    {
        charts::DisegnoAsseVerticale(strisciaY, asseY, 0, 100, Blu, 1, 10, 10, QStringLiteral("#0"));
        return strisciaY.Image();
    }
    QImage AsseOrizzontale()
    {
        charts::DisegnoAsseOrizzontale(strisciaX, asseX, 5, 35, Blu, 10, 10, QStringLiteral("#0"));
        return strisciaX.Image();
    }
};

TEST_F(Assi, TenDivisionsOfTenGiveElevenTicksAndNineShortOnesBetween)
{
    const QImage y = AsseVerticale();
    EXPECT_EQ(asseY.BorderColor(), Blu);
    EXPECT_EQ(strisciaY.ForeColor(), Blu);
    // Column 600 is 75 twips from the line at 675, a distance the short ticks do not reach. Column
    // 660 is 15 away and crosses both kinds: 11 long and 10 times 9 short, 101 in all.
    EXPECT_EQ(Tratti(y, twipsToPixels(600), true, Blu), 11) << "only the division ticks reach 75 twips";
    EXPECT_EQ(Tratti(y, twipsToPixels(660), true, Blu), 11 + 10 * 9);
    EXPECT_GT(DiversiDa(y, QRect(0, 0, twipsToPixels(525), y.height()), Grigio), 100) << "labels left of the ticks";
    // The long ticks end at 575 and the labels at 525, so the band from 540 to 570 must be plain
    // background.
    EXPECT_EQ(DiversiDa(y, QRect(twipsToPixels(540), 0, twipsToPixels(30), y.height()), Grigio), 0)
        << "150 twips between labels and line, ticks 100 long";

    const QImage x = AsseOrizzontale();
    // The same count on the time strip, below its line at y 30: the long ticks end at 130 and the
    // labels start at 180.
    EXPECT_EQ(Tratti(x, twipsToPixels(30 + 75), false, Blu), 11);
    EXPECT_EQ(Tratti(x, twipsToPixels(30 + 25), false, Blu), 11 + 10 * 9);
    EXPECT_GT(DiversiDa(x, QRect(0, twipsToPixels(180), x.width(), x.height() - twipsToPixels(180)), Grigio), 100)
        << "labels under";
    EXPECT_EQ(DiversiDa(x, QRect(0, twipsToPixels(140), x.width(), 3), Grigio), 0) << "none between ticks and labels";
}

TEST_F(Assi, ReversedLineEndsGiveTheSameAxis_DirectionZeroLowAtTheTop_OneDivisionGivesTwoTicks)
{
    const QImage y = AsseVerticale();
    const QImage x = AsseOrizzontale();
    // The same lines with their ends exchanged; the drawing must depend on where the line lies,
    // not on which end was given first.
    asseY.setPoints(675, 6300, 675, 300);
    asseX.setPoints(9495, 30, 495, 30);
    EXPECT_EQ(AsseVerticale(), y);
    EXPECT_EQ(AsseOrizzontale(), x);

    // Direction 0 puts the low end at the top: as direction 1 with the ends exchanged.
    charts::DisegnoAsseVerticale(strisciaY, asseY, 0, 100, Blu, 0, 10, 10, QStringLiteral("#0"));
    const QImage basso = strisciaY.Image();
    charts::DisegnoAsseVerticale(strisciaY, asseY, 100, 0, Blu, 1, 10, 10, QStringLiteral("#0"));
    EXPECT_EQ(strisciaY.Image(), basso);
    // Without this, the equality above would also hold for a routine that ignored the direction.
    EXPECT_NE(basso, y);

    charts::DisegnoAsseVerticale(strisciaY, asseY, 0, 100, Blu, 1, 1, 10, QStringLiteral("#0"));
    // One division still has a long tick at both ends, with the nine short ones between them.
    EXPECT_EQ(Tratti(strisciaY.Image(), twipsToPixels(600), true, Blu), 2);
    EXPECT_EQ(Tratti(strisciaY.Image(), twipsToPixels(660), true, Blu), 2 + 9);
}

} // namespace
} // namespace charttests
