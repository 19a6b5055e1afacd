// The frame's tab procedure (each tab laid out once per opening, the "Errore %" triple of the
// tab in front), Enter on the tab strip and the advanced panel (open, close, the drag).
#include "screens/adaptivity/TelaioArricchim.h"

#include "screens/adaptivity/ArricchimComune.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

#include <QEvent>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace screens {

namespace {

constexpr int ColonnaAsse = 675;    // every axis and map column, twips
constexpr int Intervallo = 45;      // between the speed axis and the map
constexpr int MargineTitolo = 120;
constexpr int FondoScheda = 90;
constexpr int PassoBanda = 480;
constexpr int AltezzaRiga = 290;
constexpr int LarghezzaDidascalia = 2100;
constexpr int LarghezzaDato = 1100;
// The deviation is shown as the number it is, up to 15 significant digits with its sign.
constexpr int LarghezzaErrore = 2 * LarghezzaDato;
constexpr int LarghezzaUnita = 600;
constexpr int LarghezzaDuePunti = 150;
constexpr int LarghezzaPannello = 4800;

// The screen shown: its first resize came while it was still hidden, so the tab in front is
// laid out now.
class FiltroMostra final : public QObject
{
public:
    explicit FiltroMostra(std::function<void()> mostrata) : mostrata_(std::move(mostrata)) {}

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        // Show is the moment the form becomes visible, which ProceduraScheda requires before it
        // lays anything out.
        if (evento->type() == QEvent::Show)
            mostrata_();
        // False lets the event go on to the form, so this filter only listens.
        return false;
    }

private:
    std::function<void()> mostrata_;
};

} // namespace

// Gives the tab's place among the visible ones, counted from 0. With the petrol tab hidden the
// others move one place left: enrichment goes from 1 to 0, the remaining tab from 2 to 1.
int TelaioArricchim::PostoScheda(int scheda) const
{
    if (scheda == SchedaBenzina)
        return 0;
    const bool benzina = TabMappe.TabVisible(SchedaBenzina);
    return scheda == SchedaArricchimento ? (benzina ? 1 : 0) : (benzina ? 2 : 1);
}

// Runs on a click on the strip and on the form's Show event, both wired in CreoPannello. The error
// triple is refreshed at every run, while the layout below is skipped once the tab's bit is set in
// SchedeImpaginate.
void TelaioArricchim::ProceduraScheda()
{
    TestoCellaStato.clear();
    const int t = TabMappe.Tab();
    // t indexes the three tables below and is a shift count, so a strip without a valid current
    // tab must stop here.
    if (t < 0 || t >= NumeroMappe)
        return;
    MostroErrore(t);
    // A tab is laid out with the width the shown screen gives it, never with a size the
    // screen has before it is shown.
    if ((SchedeImpaginate & (1 << t)) || !form_.isVisible())
        return;
    platform::Grid *mappe[] = {&MappaBenz, &MappaArr, &MappaStato};
    platform::Grid *giri[] = {&VettGiriC, &VettGiriP, &VettGiriS};
    platform::Grid *carico[] = {&VettMAPC, &VettMapP, &VettMAPS};
    platform::Grid &G = *giri[t], &L = *carico[t], &M = *mappe[t];
    const int W = TabMappe.Width();
    // The title is fitted into the tab's third of the strip with a margin on both sides. With W =
    // 9000 and place 1 it starts at 120 + 3000 = 3120 and is 3000 - 240 = 2760 wide; max keeps a
    // very narrow strip from giving a negative width.
    LabEvi(t).Move(MargineTitolo + PostoScheda(t) * W / 3, LabEvi(t).Top(), std::max(0, W / 3 - 2 * MargineTitolo),
                   LabEvi(t).Height());
    G.setColWidth(0, ColonnaAsse);
    G.setWidth(ColonnaAsse);
    // Speed axis, gap and load axis are centred as one group. With one speed column, five load
    // columns and W = 9000 the group is 6 * 675 + 45 = 4095 wide, so the left edge is 4500 - 2047
    // = 2453.
    G.setLeft(W / 2 - ((L.Cols() + G.Cols()) * ColonnaAsse + Intervallo) / 2);
    G.setVisible(true);
    // The load axis hangs on the speed axis and the map on the load axis, so G must have its final
    // left edge and column width first.
    L.setLeft(G.Left() + G.ColWidth(0) + Intervallo);
    M.setLeft(L.Left());
    for (int c = 0; c < L.Cols(); ++c)
        L.setColWidth(c, ColonnaAsse);
    for (int c = 0; c < M.Cols(); ++c)
        M.setColWidth(c, ColonnaAsse);
    L.setWidth(L.Cols() * ColonnaAsse);
    L.setVisible(true);
    if (t == SchedaStato) {
        M.setWidth(L.Width());
        M.setVisible(true);
    }
    // The pages sit below the strip's tabs: the strip's height counts them.
    TabMappe.setHeight(AltezzaLinguetteTelaio + G.Top() + G.Height() + FondoScheda);
    // The bit is set last: a call that returned above, for instance with the form still hidden,
    // leaves the tab to be laid out by a later one.
    SchedeImpaginate |= 1 << t;
}

// ---- the live-value band -------------------------------------------------------------------

void TelaioArricchim::CreoBanda(const Banda &banda, std::initializer_list<RigaPannello> pannello,
                                std::initializer_list<int> didascalieNascoste, std::initializer_list<int> datiNascosti)
{
    // The index table is kept because DisponoBanda and MostroErrore find their labels through it
    // later.
    banda_ = banda;
    auto dato = [this](int d, QWidget *padre) -> platform::Label & {
        platform::Label &l = DatoArr.Load(d, padre);
        l.Move(0, 0, LarghezzaDato, AltezzaRiga);
        l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l.setBackColor(platform::colour::White);
        l.setFrameShape(QFrame::Panel);
        return l;
    };
    for (const RigaBanda *r : {&banda.Giri, &banda.Map, &banda.TempoBenzina, &banda.Riferimento, &banda.TempoGas,
                               &banda.Farfalla, &banda.Errore, &banda.ErroreMappe}) {
        Labdc.Load(r->didascalia, &form_).Move(0, 0, LarghezzaDidascalia, AltezzaRiga);
        DuePunti.Load(r->duePunti, &form_).setCaption(QStringLiteral(": "));
        DuePunti(r->duePunti).Move(0, 0, LarghezzaDuePunti, AltezzaRiga);
        dato(r->dato, &form_);
    }
    // The loop above gave these two the common data width, so the wider one has to be set after
    // it.
    for (const RigaBanda *r : {&banda.Errore, &banda.ErroreMappe})
        DatoArr(r->dato).setWidth(LarghezzaErrore);
    for (int d : didascalieNascoste)
        Labdc.Load(d, &form_).setVisible(false);
    for (int d : datiNascosti)
        dato(d, &form_).setVisible(false);
    // The height follows the number of rows: six rows give 480 + 6 * 290 + 600 = 2820. The rows
    // then end at 360 + 1740 = 2100 and the button takes 2220 to 2595, inside the box.
    BoxAvanzate.Move(0, 0, LarghezzaPannello, int(480 + pannello.size() * AltezzaRiga + 600));
    int y = 360, i = 0;
    for (const RigaPannello &r : pannello) {
        Labdc.Load(r.didascalia, &BoxAvanzate).Move(120, y, LarghezzaDidascalia, AltezzaRiga);
        dato(r.dato, &BoxAvanzate).Move(120 + LarghezzaDidascalia + 60, y);
        // Units go to the first five rows alone; a sixth row has a caption and a value without
        // one.
        if (i < 5)
            LabUm.Load(i, &BoxAvanzate).Move(120 + LarghezzaDidascalia + LarghezzaDato + 120, y, LarghezzaUnita, AltezzaRiga);
        ++i;
        y += AltezzaRiga;
    }
    TastoOK1.Move((LarghezzaPannello - 1215) / 2, y + 120, 1215, 375);
    // Until this is set MostroErrore returns at once, since the labels it switches would not be
    // loaded.
    bandaCreata_ = true;
}

// Places the band in three rows from alto downwards, PassoBanda apart. The outer triples are
// placed first, because the middle ones are computed from their positions.
void TelaioArricchim::DisponoBanda(int alto, int limite, int destra)
{
    const Banda &b = banda_;
    // V is the caption width left when three colons, three values and 150 of slack are taken from
    // limite. With colons 150 wide that is 450 + 3300 + 150 = 3900, so a limite of 9900 gives V =
    // 2000.
    const int V = int(std::lround(
        (limite - std::lround(3.0 * DuePunti(b.Errore.duePunti).Width() + 3.0 * LarghezzaDato + 150))
        / 3.0));
    if (V < 0)
        throw std::range_error("band narrower than its labels");
    auto bordo = [](const auto &l) { return l.Left() + l.Width(); };
    auto seguo = [&](const RigaBanda &r, int sinistra, int y) {
        Labdc(r.didascalia).Move(sinistra, y, V);
        DuePunti(r.duePunti).Move(bordo(Labdc(r.didascalia)), y);
        DatoArr(r.dato).Move(bordo(DuePunti(r.duePunti)), y);
    };
    // Built from right to left: the value ends at destra, then the colon and the caption are each
    // set against the piece just placed.
    auto allineoADestra = [&](const RigaBanda &r, int y) {
        DatoArr(r.dato).Move(destra - DatoArr(r.dato).Width(), y);
        DuePunti(r.duePunti).Move(DatoArr(r.dato).Left() - DuePunti(r.duePunti).Width(), y);
        Labdc(r.didascalia).Move(DuePunti(r.duePunti).Left() - V, y, V);
    };
    const int alti[] = {alto, alto + PassoBanda, alto + 2 * PassoBanda};
    seguo(b.Giri, 50, alti[0]);
    seguo(b.Map, 50, alti[1]);
    allineoADestra(b.TempoGas, alti[0]);
    allineoADestra(b.Farfalla, alti[1]);
    // The middle caption starts halfway between the left edges of the outer captions, so both
    // outer triples of the row must already be in place.
    seguo(b.TempoBenzina, (Labdc(b.TempoGas.didascalia).Left() + Labdc(b.Giri.didascalia).Left()) / 2, alti[0]);
    seguo(b.Riferimento, (Labdc(b.Farfalla.didascalia).Left() + Labdc(b.Map.didascalia).Left()) / 2, alti[1]);
    // The error row borrows its columns from the Riferimento triple above it. ErroreMappe is then
    // laid exactly over Errore, which works because MostroErrore shows one of the two at a time.
    Labdc(b.Errore.didascalia).Move(Labdc(b.Riferimento.didascalia).Left(), alti[2], V);
    DuePunti(b.Errore.duePunti).Move(bordo(Labdc(b.Riferimento.didascalia)), alti[2]);
    DatoArr(b.Errore.dato).Move(bordo(DuePunti(b.Riferimento.duePunti)), alti[2]);
    Labdc(b.ErroreMappe.didascalia).Move(Labdc(b.Errore.didascalia).Left(), alti[2], Labdc(b.Errore.didascalia).Width());
    DuePunti(b.ErroreMappe.duePunti).Move(DuePunti(b.Errore.duePunti).Left(), alti[2]);
    DatoArr(b.ErroreMappe.dato).Move(DatoArr(b.Errore.dato).Left(), alti[2]);
}

void TelaioArricchim::MostroErrore(int scheda)
{
    if (!bandaCreata_)
        return;
    const bool benzina = scheda == SchedaBenzina;
    for (const RigaBanda *r : {&banda_.Errore, &banda_.ErroreMappe}) {
        // On the petrol tab this is true for Errore and false for ErroreMappe; on the other tabs
        // it is the reverse.
        const bool mostro = (r == &banda_.Errore) == benzina;
        Labdc(r->didascalia).setVisible(mostro);
        DuePunti(r->duePunti).setVisible(mostro);
        DatoArr(r->dato).setVisible(mostro);
    }
}

// ---- the advanced panel ----------------------------------------------------------------------

void TelaioArricchim::AproAvanzate()
{
    // The position is computed anew at each opening, so a panel dragged elsewhere comes back
    // beside its button.
    BoxAvanzate.Move(Avanzate.Left() + Avanzate.Width() + 50, Avanzate.Top());
    BoxAvanzate.setCaption(shell::TolgoAmpersand(Avanzate.Caption()));
    Avanzate.setEnabled(false);
    statoArricchim().AnnullamentoInCorso = false;
    if (Online())
        AnnullaUltima.setEnabled(false);
    // With the strip disabled the cell editors count as suspended and their handlers return
    // without applying anything. ChiudoAvanzate has to enable again what is disabled here.
    TabMappe.setEnabled(false);
    AbilTab.setEnabled(false);
    BoxAvanzate.setEnabled(true);
    BoxAvanzate.setVisible(true);
    BoxAvanzate.raise();
    TastoOK1.setFocus(Qt::OtherFocusReason);
}

void TelaioArricchim::ChiudoAvanzate()
{
    Avanzate.setEnabled(true);
    // The undo button comes back online only, and not on the status tab.
    if (Online())
        AnnullaUltima.setEnabled(TabMappe.Tab() != SchedaStato);
    TabMappe.setEnabled(true);
    AbilTab.setEnabled(true);
    BoxAvanzate.setEnabled(false);
    BoxAvanzate.setVisible(false);
}

// Starts a drag with button 1. ScartoPannelloX at -1 means that no drag is running, so a second
// press during one is ignored.
void TelaioArricchim::PremoPannello(int bottone, double x, double y)
{
    if (bottone != 1 || ScartoPannelloX != -1)
        return;
    // The offset from pointer to panel corner is stored. With Left 1000 and x 1200 it is -200, and
    // a release at x 1500 puts the panel at 1300.
    ScartoPannelloX = int(std::lround(BoxAvanzate.Left() - x));
    ScartoPannelloY = int(std::lround(BoxAvanzate.Top() - y));
    BoxAvanzate.setCursor(Qt::BusyCursor);
}

// The panel is moved here, on release, and the offsets return to -1 so that the next press can
// start a drag.
void TelaioArricchim::RilascioPannello(int bottone, double x, double y)
{
    if (bottone != 1 || ScartoPannelloX == -1)
        return;
    BoxAvanzate.Move(int(std::lround(x)) + ScartoPannelloX, int(std::lround(y)) + ScartoPannelloY);
    BoxAvanzate.setCursor(Qt::ArrowCursor);
    ScartoPannelloX = ScartoPannelloY = -1;
}

void TelaioArricchim::CreoPannello()
{
    TabMappe.Click = [this](int) { ProceduraScheda(); };
    // installEventFilter does not take ownership, so filtroMostra_ must keep the filter alive
    // while the form may still send events.
    filtroMostra_ = std::make_unique<FiltroMostra>([this] { ProceduraScheda(); });
    form_.installEventFilter(filtroMostra_.get());
    TabMappe.setEnterMovesFocus(true);
    Avanzate.Click = [this] { AproAvanzate(); };
    TastoOK1.setParent(&BoxAvanzate);
    TastoOK1.setObjectName(QStringLiteral("TastoOK1"));
    TastoOK1.Click = [this] { ChiudoAvanzate(); };
    BoxAvanzate.setEnabled(false);
}

} // namespace screens
