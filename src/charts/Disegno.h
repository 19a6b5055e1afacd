#pragma once
// The drawing operations every chart is built with: the blank background and coordinate
// system of a plot area, its grid lines, the value and time axes in the strips beside and
// under it, and the half-width scroll of a small chart. They keep nothing between calls:
// everything they use is passed in and everything they make stays in the widgets.
//
// A plot area is a PictureBox whose background picture is the blank clip stretched over it;
// grid and axis lines are LineShape controls, so they stand over the drawing and survive
// every clearing and redraw. Axis strips are PictureBoxes in twips in the axis font.
#include "platform/forms/ControlArray.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace charts {

// Axis geometry, in the strip's twips.
constexpr int LunghezzaTacca = 100;        // a division tick
constexpr int LunghezzaTaccaCorta = 50;    // a subdivision tick
constexpr int DistanzaEtichetta = 150;     // from the axis line to its labels

// The font of the axis labels, named here only.
QFont FontAssi();

// The blank background of a chart screen, taken once at its load: the clip takes the plot
// area's present image, its clip rectangle the whole image in pixels; the area goes back to
// its user scale.
void PreparoSfondoGrafico(platform::PictureBox &area, platform::PictureClip &sfondo);

// The blank clip stretched over the plot area as its background (which wipes the drawing),
// then the user scale: X from sinistra to destra; orientation 1 puts alto at the top and
// values grow upward, orientation 0 puts basso at the top. An empty range (basso not below
// alto, or sinistra not below destra) leaves the area untouched. The fore colour, the
// drawing position and the drawing width stay as they were.
void ImpostoScalaGrafico(platform::PictureBox &area, double basso, double alto, double sinistra, double destra,
                         int orientamento, platform::PictureClip &sfondo);

// Horizontal grid lines at the tacche - 1 inner divisions of the area's present Y scale,
// across its whole width: elements 0 to tacche - 2 of the array get the colour, their place
// and are shown; the others are not touched. A missing element throws std::out_of_range
// before any line moves; fewer than 2 divisions place nothing.
void PosizionoLineeOrizzontali(platform::PictureBox &area, int tacche, platform::ControlArray<platform::LineShape> &linee,
                               platform::Colour colore);
// One line across the plot area's whole width at height y of its present scale, in the
// colour and shown: a limit or threshold standing over a small chart.
void PosizionoLineaOrizzontale(platform::PictureBox &area, platform::LineShape &linea, double y,
                               platform::Colour colore);
// Vertical grid lines at the inner divisions of minimo..massimo (the X range of the area's
// scale), across its whole height; as above.
void PosizionoLineeVerticali(platform::PictureBox &area, int tacche, double minimo, double massimo,
                             platform::ControlArray<platform::LineShape> &linee, platform::Colour colore);

// The value axis in the strip left of a plot area, along the vertical axis line: the strip
// is cleared, the line and the strip's text take the colour, then tacche + 1 ticks with their
// labels (alto at the top for direction 1, basso for 0) ending DistanzaEtichetta left of the
// line and centred on their ticks, and tick - 1 short ticks between two of them. The axis is
// the same whichever end of the line is the first. Fewer than 1 division draws nothing.
void DisegnoAsseVerticale(platform::PictureBox &striscia, platform::LineShape &asse, double basso, double alto,
                          platform::Colour colore, int direzione, int tacche, int tick, const QString &formato);
// The time axis is labelled in whole seconds.
inline constexpr auto FormatoAsseTempo = "#0";
// The labels of an axis of tacche divisions from basso to alto, first tick to last, each value
// in formato; none for fewer than 1 division.
QStringList EtichetteAsse(double basso, double alto, int tacche, const QString &formato);
// The time axis in the strip under a plot area, along the horizontal axis line: basso at the
// left tick, alto at the right one, each label (EtichetteAsse) centred DistanzaEtichetta under
// its tick.
void DisegnoAsseOrizzontale(platform::PictureBox &striscia, platform::LineShape &asse, double basso, double alto,
                            platform::Colour colore, int tacche, int tick, const QString &formato);

// The plot area's drawing moved left by half its width through the scroll clip: the right
// half of the image becomes the left half of the background, the right half is back colour,
// the user scale stays (its width taken as a whole number). A failure ends it quietly.
void ScorroImmagine(platform::PictureBox &area, platform::PictureClip &scorrimento);

} // namespace charts
