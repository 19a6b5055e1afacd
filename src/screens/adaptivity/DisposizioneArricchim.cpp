// The frame's tab procedure (each tab laid out once per opening, the "Errore %" triple of the
// tab in front), Enter on the tab strip and the advanced panel (open, close, the drag).
#include "screens/adaptivity/TelaioArricchim.h"

#include "shell/Stato.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

namespace {

constexpr int ColonnaAsse = 675;    // every axis and map column, twips
constexpr int Intervallo = 45;      // between the speed axis and the map
constexpr int MargineTitolo = 120;
constexpr int FondoScheda = 90;

bool Online()
{
    return !shell::stato().ModoOffline;
}

} // namespace

int TelaioArricchim::PostoScheda(int scheda) const
{
    if (scheda == SchedaBenzina)
        return 0;
    const bool benzina = TabMappe.TabVisible(SchedaBenzina);
    return scheda == SchedaArricchimento ? (benzina ? 1 : 0) : (benzina ? 2 : 1);
}

void TelaioArricchim::ProceduraScheda()
{
    TestoCellaStato.clear();
    const int t = TabMappe.Tab();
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
    LabEvi(t).Move(MargineTitolo + PostoScheda(t) * W / 3, LabEvi(t).Top(), std::max(0, W / 3 - 2 * MargineTitolo),
                   LabEvi(t).Height());
    G.setColWidth(0, ColonnaAsse);
    G.setWidth(ColonnaAsse);
    G.setLeft(W / 2 - ((L.Cols() + G.Cols()) * ColonnaAsse + Intervallo) / 2);
    G.setVisible(true);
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
    SchedeImpaginate |= 1 << t;
}

// ---- the advanced panel ----------------------------------------------------------------------

void TelaioArricchim::AproAvanzate()
{
    BoxAvanzate.Move(Avanzate.Left() + Avanzate.Width() + 50, Avanzate.Top());
    BoxAvanzate.setCaption(shell::TolgoAmpersand(Avanzate.Caption()));
    Avanzate.setEnabled(false);
    statoArricchim().AnnullamentoInCorso = false;
    if (Online())
        AnnullaUltima.setEnabled(false);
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
    if (Online())
        AnnullaUltima.setEnabled(TabMappe.Tab() != SchedaStato);
    TabMappe.setEnabled(true);
    AbilTab.setEnabled(true);
    BoxAvanzate.setEnabled(false);
    BoxAvanzate.setVisible(false);
}

void TelaioArricchim::PremoPannello(int bottone, double x, double y)
{
    if (bottone != 1 || ScartoPannelloX != -1)
        return;
    ScartoPannelloX = int(std::lround(BoxAvanzate.Left() - x));
    ScartoPannelloY = int(std::lround(BoxAvanzate.Top() - y));
    BoxAvanzate.setCursor(Qt::BusyCursor);
}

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
    TabMappe.setEnterMovesFocus(true);
    Avanzate.Click = [this] { AproAvanzate(); };
    TastoOK1.setParent(&BoxAvanzate);
    TastoOK1.setObjectName(QStringLiteral("TastoOK1"));
    TastoOK1.Click = [this] { ChiudoAvanzate(); };
    BoxAvanzate.setEnabled(false);
}

} // namespace screens
