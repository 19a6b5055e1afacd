/*
 * Lays out, scales and draws the chart panels and writes the value labels beside them.
 * DispongoGrafici takes each chart from its table position to a finished panel: size first, then
 * scale and axes, then grid. After that, Linea and Punto add to the plot areas in the scale
 * PreparoPannello last set, and RicaricoStorico hands the same plot areas to the history redraw.
 * VistaPannelli holds only references to the panels, background and labels, so their owner must
 * outlive it.
 */
#include "screens/charts/Pannelli.h"

#include "charts/AssegnoGrafici.h"
#include "charts/Disegno.h"
#include "charts/Storico.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace screens {

namespace {

namespace P = PosizioniPannello;

constexpr int LarghezzaIniziale = 9000;
constexpr int AltezzaIniziale = 3600;

void LineaGriglia(platform::LineShape &linea, bool visibile)
{
    linea.setBorderStyle(platform::LineShape::LineStyle::Dot);
    linea.setVisible(visibile);
}

// Element 0 must survive: Ricostruisco addresses it straight after this call.
void Scarico(platform::ControlArray<platform::LineShape> &linee)
{
    for (int k : linee.indexes())
        if (k > 0)
            linee.Unload(k);
}

// N divisions need N - 1 inner lines. For 5, element 0 is shown and 1 to 3 are loaded, which makes
// 4; for 1 or 0, element 0 is hidden and the loop does not run.
void Ricostruisco(platform::ControlArray<platform::LineShape> &linee, platform::PictureBox &area, int divisioni)
{
    Scarico(linee);
    linee(0).setVisible(divisioni >= 2);
    for (int k = 1; k <= divisioni - 2; ++k)
        LineaGriglia(linee.Load(k, &area), true);
}

} // namespace

// Members are built in the header's declaration order, so each strip must stay declared before the
// axis line that receives its address.
PannelloGrafico::PannelloGrafico(QWidget *parent)
    : platform::PictureBox(parent), BoxScalaY(this), ScalaY(&BoxScalaY), GraficoC(this), BoxScalaX(this),
      ScalaX(&BoxScalaX), NomeC(this)
{
    for (platform::PictureBox *striscia : {&BoxScalaY, &BoxScalaX})
        striscia->setFont(charts::FontAssi());
    ScalaY.setBorderColor(platform::colour::Blue);
    ScalaX.setBorderColor(platform::colour::Blue);
    GraficoC.setBackColor(platform::colour::Black);
    GraficoC.setForeColor(platform::colour::Yellow);
    LineaGriglia(GrigliaH.Load(0, &GraficoC), false);
    LineaGriglia(GrigliaV.Load(0, &GraficoC), false);
    NomeC.setAlignment(Qt::AlignCenter);
    // The value strip lies under the time strip, which lies under the plot area.
    BoxScalaY.Move(P::BoxScalaYLeft, P::BoxScalaYTop, P::BoxScalaYWidth);
    GraficoC.Move(P::GraficoCLeft, P::GraficoCTop);
    // The top of 0 here is provisional, as are the widths of -1: DispongoInterno sets the real
    // values from the panel's size.
    BoxScalaX.Move(P::BoxScalaXLeft, 0, -1, P::BoxScalaXHeight);
    NomeC.Move(P::NomeCLeft, P::NomeCTop, -1, P::NomeCHeight);
    BoxScalaX.raise();
    // The plot area starts at 690 and the value strip ends at 705, so it covers the strip's last
    // 15 twips but not the axis line at 675.
    GraficoC.raise();
    NomeC.raise();
    // Both lines start with no length; DispongoInterno moves only X2 and Y2, so the fixed ends
    // must be set here.
    ScalaY.setPoints(P::ScalaYX, P::ScalaYY1, P::ScalaYX, P::ScalaYY1);
    ScalaX.setPoints(P::ScalaXX1, P::ScalaXY, P::ScalaXX1, P::ScalaXY);
    Move(0, 0, LarghezzaIniziale, AltezzaIniziale);
    DispongoInterno();
    GraficoC.Cls();
    GraficoC.Scale(0, 100, 300, 0);
}

// The order matters, as each step reads sizes set above it: time strip, then plot area, then axis
// lines. At 9000 by 3600 the strip's top is 3105 and its width 8805, giving a plot area of 7930 by
// 2805 and axis ends at X2 8370 and Y2 3035.
void PannelloGrafico::DispongoInterno()
{
    BoxScalaX.setTop(Height() - BoxScalaX.Height());
    BoxScalaX.setWidth(Width() - BoxScalaX.Left());
    BoxScalaY.setHeight(BoxScalaX.Top() - BoxScalaY.Top() + P::SporgenzaScalaY);
    GraficoC.setHeight(BoxScalaX.Top() - GraficoC.Top());
    GraficoC.setWidth(BoxScalaX.Width() - P::MargineDestro);
    ScalaX.setX2(ScalaX.X1() + GraficoC.Width() - P::AllowanceX);
    ScalaY.setY2(ScalaY.Y1() + GraficoC.Height() - P::AllowanceY);
    NomeC.setWidth(GraficoC.Width());
}

void PannelloGrafico::RicostruiscoGriglia(int divisioniV, int divisioniH)
{
    Ricostruisco(GrigliaV, GraficoC, divisioniV);
    Ricostruisco(GrigliaH, GraficoC, divisioniH);
}

void PannelloGrafico::TolgoGriglia()
{
    Scarico(GrigliaV);
    Scarico(GrigliaH);
}

void PreparoPannello(PannelloGrafico &p, const charts::ScalaGrafico &s, platform::PictureClip &sfondo, bool asseTempo)
{
    // Without asseTempo the time strip is left untouched.
    if (asseTempo)
        charts::DisegnoAsseOrizzontale(p.BoxScalaX, p.ScalaX, s.secondiInizio, s.secondiFine, p.ScalaX.BorderColor(),
                               s.taccheX, s.tickX, QString::fromLatin1(charts::FormatoAsseTempo));
    charts::ImpostoScalaGrafico(p.GraficoC, s.basso, s.alto, s.sinistra, s.destra, 1, sfondo);
    charts::DisegnoAsseVerticale(p.BoxScalaY, p.ScalaY, s.basso, s.alto, p.ScalaY.BorderColor(), 1, s.tacche, s.tick,
                         s.formato);
}

VistaPannelli::VistaPannelli(platform::ControlArray<PannelloGrafico> &pannelli, platform::PictureClip &sfondo,
                             platform::ControlArray<platform::Label> &etichette)
    : pannelli_(pannelli), sfondo_(sfondo), etichette_(etichette)
{
}

void VistaPannelli::MostroDato(int i, const QString &testo)
{
    if (!etichette_.contains(i))
        return;
    platform::Label &l = etichette_(i);
    // The font is fitted again only when the text changes.
    if (l.Caption() == testo)
        return;
    l.setCaption(testo);
    // A text wider than its label (a state's words) is written smaller rather than cut.
    const char *const base = "puntiBase";
    // The size is stored once, before any shrinking, so each fit starts from the full size and a
    // short text after a long one grows back.
    if (!l.property(base).isValid())
        l.setProperty(base, l.font().pointSizeF());
    QFont f = l.font();
    f.setPointSizeF(l.property(base).toDouble());
    const int spazio = l.contentsRect().width() - 2;
    // The test precedes the half-point step, so 5.0 is not an exact floor: a base of 8.25 can end
    // at 4.75, and a text still too wide is then left so.
    while (f.pointSizeF() > 5.0 && QFontMetrics(f).horizontalAdvance(testo) > spazio)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != l.font())
        l.setFont(f);
}

void VistaPannelli::ColoroDato(int i, platform::Colour testo, platform::Colour sfondo)
{
    if (!etichette_.contains(i))
        return;
    platform::Label &l = etichette_(i);
    // Only a change repaints.
    if (l.ForeColor() != testo)
        l.setForeColor(testo);
    if (l.BackColor() != sfondo)
        l.setBackColor(sfondo);
}

void VistaPannelli::PreparoGrafico(int k, const charts::ScalaGrafico &scala, bool asseTempo)
{
    PreparoPannello(pannelli_(k), scala, sfondo_, asseTempo);
}

// Chart k draws on panel k; charts with a negative channel are free and are left out.
void VistaPannelli::RicaricoStorico(const charts::ModoGrafici &modo)
{
    std::vector<charts::GraficoStorico<platform::PictureBox>> inUso;
    const auto &grafici = modo.Grafici();
    for (std::size_t k = 0; k < grafici.size(); ++k)
        if (grafici[k].Canale >= 0)
            inUso.push_back({grafici[k].Slot, &pannelli_(int(k)).GraficoC});
    charts::RicaricoStorico<platform::PictureBox>(modo.Storico(), inUso, modo.AsseMinimo());
}

void VistaPannelli::Linea(int k, float x1, float y1, float x2, float y2)
{
    pannelli_(k).GraficoC.Line(x1, y1, x2, y2);
}

void VistaPannelli::Punto(int k, float x, float y)
{
    pannelli_(k).GraficoC.PSet(x, y);
}

void VistaPannelli::DispongoGrafici(const charts::ModoGrafici &modo, const std::array<charts::RettangoloGrafico, 4> &layout)
{
    const auto &grafici = modo.Grafici();
    const auto posti = charts::DisposizioneGrafici(grafici, layout);
    for (int k = 0; k < charts::NumeroGrafici; ++k) {
        PannelloGrafico &p = pannelli_(k);
        const ecu::CanaleGrafico &g = grafici[std::size_t(k)];
        const auto &posto = posti[std::size_t(k)];
        if (!posto) {
            p.setEnabled(false);
            p.setVisible(false);
            p.TolgoGriglia();
            continue;
        }
        p.Move(posto->Left, posto->Top, posto->Width, posto->Height);
        p.DispongoInterno();
        p.NomeC.setCaption(modo.Didascalia(g.Canale));
        const charts::ScalaGrafico scala = modo.Scala(g.Canale);
        PreparoPannello(p, scala, sfondo_, true);
        // A grid that no longer fits its divisions (a test-message channel read again with
        // others) is rebuilt as well.
        const auto adatta = [](const platform::ControlArray<platform::LineShape> &linee, int divisioni) {
            // Element 0 is always counted, hence the minimum of 1; 5 divisions need a count of 4.
            return linee.Count() == std::max(1, divisioni - 1);
        };
        if (g.CanalePrecedente != g.Canale || !adatta(p.GrigliaV, scala.taccheX) || !adatta(p.GrigliaH, scala.tacche))
            p.RicostruiscoGriglia(scala.taccheX, scala.tacche);
        // Lines are placed even when the grid was kept, since the panel's size or scale may have
        // changed.
        charts::PosizionoLineeVerticali(p.GraficoC, scala.taccheX, scala.sinistra, scala.destra, p.GrigliaV,
                                platform::colour::White);
        charts::PosizionoLineeOrizzontali(p.GraficoC, scala.tacche, p.GrigliaH, platform::colour::White);
        p.setEnabled(true);
        p.setVisible(true);
    }
}

} // namespace screens
