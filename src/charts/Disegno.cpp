/*
 * Draws the fixed parts of a chart and scrolls its plot area, working only on the widgets passed
 * in. The background is captured once, then stretched over the area whenever a scale is set; grid
 * lines read that scale, so they have to be placed after it. Axes are drawn in separate strips
 * from the ends of their axis line, not from the plot area's scale, so the caller has to pass both
 * the same range.
 */
#include "charts/Disegno.h"

#include "platform/forms/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace charts {

namespace {

using platform::LineShape;
using platform::PictureBox;

// The axis labels are small: the font of the strips is the one named here.
constexpr auto FamigliaFontAssi = "DejaVu Serif";
constexpr int PuntiFontAssi = 6;

// Every element the grid needs, before any of them moves: a missing one throws.
void ControlloLinee(const platform::ControlArray<LineShape> &linee, int numero)
{
    for (int k = 0; k < numero; ++k)
        linee(k);
}

void PongoLinea(LineShape &linea, platform::Colour colore, double x1, double y1, double x2, double y2)
{
    linea.setBorderColor(colore);
    linea.setPoints(x1, y1, x2, y2);
    linea.setVisible(true);
}

// The strip cleared, its text and the axis line in the axis colour.
void PreparoStriscia(PictureBox &striscia, LineShape &asse, platform::Colour colore)
{
    striscia.Cls();
    striscia.setForeColor(colore);
    asse.setBorderColor(colore);
}

void Stampo(PictureBox &striscia, double x, double y, const QString &testo)
{
    striscia.CurrentX = x;
    striscia.CurrentY = y;
    striscia.Print(testo);
}

} // namespace

QFont FontAssi()
{
    QFont font(QString::fromLatin1(FamigliaFontAssi));
    font.setPointSize(PuntiFontAssi);
    font.setWeight(QFont::Normal);
    return font;
}

void PreparoSfondoGrafico(PictureBox &area, platform::PictureClip &sfondo)
{
    // The mode is saved because the clip rectangle needs the size in pixels, and the area must get
    // its own units back afterwards.
    const PictureBox::ScaleModes modo = area.ScaleMode();
    area.ScalePixels();
    sfondo.setPicture(area.Image());
    sfondo.ClipX = 0;
    sfondo.ClipY = 0;
    sfondo.ClipWidth = int(std::nearbyint(area.ScaleWidth()));
    sfondo.ClipHeight = int(std::nearbyint(area.ScaleHeight()));
    area.setScaleMode(modo);
}

void ImpostoScalaGrafico(PictureBox &area, double basso, double alto, double sinistra, double destra, int orientamento,
                         platform::PictureClip &sfondo)
{
    // Written as negated comparisons so that a NaN limit is rejected too, along with empty and
    // reversed ranges.
    if (!(basso < alto) || !(sinistra < destra))
        return;
    sfondo.StretchX = area.width();
    sfondo.StretchY = area.height();
    const QImage vuoto = sfondo.Clip();
    area.ScalePixels();
    area.setPicture(vuoto);
    // The second argument is the value at the top edge and the fourth the one at the bottom. For 0
    // to 100, orientation 1 puts 100 at the top; any other value puts 0 there.
    if (orientamento == 1)
        area.Scale(sinistra, alto, destra, basso);
    else
        area.Scale(sinistra, basso, destra, alto);
}

void PosizionoLineeOrizzontali(PictureBox &area, int tacche, platform::ControlArray<LineShape> &linee,
                               platform::Colour colore)
{
    if (tacche < 2)
        return;
    ControlloLinee(linee, tacche - 1);
    // The step keeps the sign of ScaleHeight, so both orientations work. With a top of 100, a
    // height of -100 and 4 divisions the step is -25 and the lines fall at 75, 50 and 25.
    const double passo = area.ScaleHeight() / tacche;
    for (int k = 0; k <= tacche - 2; ++k) {
        const double y = area.ScaleTop() + (k + 1) * passo;
        PongoLinea(linee(k), colore, area.ScaleLeft(), y, area.ScaleLeft() + area.ScaleWidth(), y);
    }
}

void PosizionoLineaOrizzontale(PictureBox &area, LineShape &linea, double y, platform::Colour colore)
{
    PongoLinea(linea, colore, area.ScaleLeft(), y, area.ScaleLeft() + area.ScaleWidth(), y);
}

void PosizionoLineeVerticali(PictureBox &area, int tacche, double minimo, double massimo,
                             platform::ControlArray<LineShape> &linee, platform::Colour colore)
{
    if (tacche < 2)
        return;
    ControlloLinee(linee, tacche - 1);
    // The range comes from the arguments, not from the area, so it has to match the X scale in
    // force. From 0 to 10 with 5 divisions, the lines stand at 2, 4, 6 and 8.
    const double passo = (massimo - minimo) / tacche;
    for (int k = 0; k <= tacche - 2; ++k) {
        const double x = minimo + (k + 1) * passo;
        PongoLinea(linee(k), colore, x, area.ScaleTop(), x, area.ScaleTop() + area.ScaleHeight());
    }
}

void DisegnoAsseVerticale(PictureBox &striscia, LineShape &asse, double basso, double alto, platform::Colour colore,
                          int direzione, int tacche, int tick, const QString &formato)
{
    if (tacche < 1)
        return;
    PreparoStriscia(striscia, asse, colore);
    // Taking the smaller Y as the top makes the result independent of the direction in which the
    // line was drawn.
    const double cima = std::nearbyint(std::min(asse.Y1(), asse.Y2()));
    const double fondo = std::nearbyint(std::max(asse.Y1(), asse.Y2()));
    const double x = std::nearbyint(asse.X1());
    float precedente = 0;
    for (int i = 0; i <= tacche; ++i) {
        const float y = float(cima + i * (fondo - cima) / tacche);
        striscia.Line(asse.X1(), y, asse.X1() - LunghezzaTacca, y, colore);
        // Ticks run from top to bottom, so direction 1 counts down from alto. For 0 to 100 in 4
        // divisions, the second tick reads 75 with direction 1 and 25 otherwise.
        const double valore = direzione == 1 ? alto - i * (alto - basso) / tacche : basso + i * (alto - basso) / tacche;
        const QString testo = platform::formatNumber(valore, formato);
        Stampo(striscia, x - DistanzaEtichetta - striscia.TextWidth(testo), y - striscia.TextHeight(testo) / 2, testo);
        // Short ticks fill the gap back to the previous division, so the first tick has none.
        // Between 0 and 250 with tick 5 they fall at 50, 100, 150 and 200; a tick below 2 gives
        // none.
        for (int j = 1; i >= 1 && j < tick; ++j) {
            const float yy = precedente + j * (y - precedente) / tick;
            striscia.Line(asse.X1(), yy, asse.X1() - LunghezzaTaccaCorta, yy, colore);
        }
        precedente = y;
    }
}

QStringList EtichetteAsse(double basso, double alto, int tacche, const QString &formato)
{
    QStringList etichette;
    // The test on tacche keeps the division by zero from being reached and leaves the list empty.
    // Otherwise there is one label more than there are divisions: 0 to 10 in 5 gives six.
    for (int i = 0; i <= tacche && tacche >= 1; ++i)
        etichette << platform::formatNumber(basso + i * (alto - basso) / tacche, formato);
    return etichette;
}

void DisegnoAsseOrizzontale(PictureBox &striscia, LineShape &asse, double basso, double alto, platform::Colour colore,
                            int tacche, int tick, const QString &formato)
{
    // Besides avoiding a division by zero, this guarantees that the label list has an entry for
    // each index the loop reads.
    if (tacche < 1)
        return;
    const double sinistra = std::min(asse.X1(), asse.X2());
    const double destra = std::max(asse.X1(), asse.X2());
    PreparoStriscia(striscia, asse, colore);
    const QStringList etichette = EtichetteAsse(basso, alto, tacche, formato);
    float precedente = 0;
    for (int i = 0; i <= tacche; ++i) {
        const float x = float(sinistra + i * (destra - sinistra) / tacche);
        striscia.Line(x, asse.Y1(), x, asse.Y1() + LunghezzaTacca, colore);
        const QString &testo = etichette.at(i);
        Stampo(striscia, x - striscia.TextWidth(testo) / 2, asse.Y1() + DistanzaEtichetta, testo);
        // Same filling as on the vertical axis: the gap behind the current tick, starting from the
        // second one.
        for (int j = 1; i >= 1 && j < tick; ++j) {
            const float xx = precedente + j * (x - precedente) / tick;
            striscia.Line(xx, asse.Y1(), xx, asse.Y1() + LunghezzaTaccaCorta, colore);
        }
        precedente = x;
    }
}

void ScorroImmagine(PictureBox &area, platform::PictureClip &scorrimento)
{
    // The user scale is read before ScalePixels replaces it. The height keeps its sign, so
    // restoring it also restores the orientation.
    const double cima = area.ScaleTop();
    const double altezza = area.ScaleHeight();
    const double sinistra = area.ScaleLeft();
    const double larghezza = std::nearbyint(area.ScaleWidth());
    try {
        area.ScalePixels();
        scorrimento.setPicture(area.Image());
        // The clip starts at the middle and runs to the right edge. An image 301 pixels wide gives
        // 150.5, rounded to the even 150, which leaves a clip of 151.
        scorrimento.ClipX = int(std::nearbyint(area.ScaleWidth() / 2));
        scorrimento.ClipY = 0;
        scorrimento.StretchX = scorrimento.Width() - scorrimento.ClipX;
        scorrimento.StretchY = int(std::nearbyint(area.ScaleHeight()));
        // Clip and stretch sizes are equal, so the half is moved without being resized.
        scorrimento.ClipWidth = scorrimento.StretchX;
        scorrimento.ClipHeight = scorrimento.StretchY;
        area.setPicture(scorrimento.Clip());
        // Comes last, since the steps above work in pixels; later points need the user scale
        // again.
        area.Scale(sinistra, cima, sinistra + larghezza, cima + altezza);
    } catch (const std::exception &) {
        // What was done stays; the chart goes on with the next point.
    }
}

} // namespace charts
