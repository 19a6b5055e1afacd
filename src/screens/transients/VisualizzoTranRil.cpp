/*
 * Shows the shared transient records on the frame that the online and offline screens have in
 * common, and resets the grids and thresholds to fixed values. VisualizzoDatiTranRil chooses the
 * film-model or the classic display by edition, then fills the changeover and cold-start boxes
 * common to both. Each value is formatted from its record, and a marker value that differs from
 * record to record stands for an empty cell. The resets change the current copy and the control
 * together; sending the values is left to the caller.
 */
#include "screens/transients/VisualizzoTranRil.h"

#include "ecu/Parametri.h"
#include "ecu/live/DatiTransitori.h"
#include "ecu/live/TestiLive.h"
#include "kline/StatoLink.h"
#include "screens/FiltroCaselle.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>
#include <exception>

namespace screens {

namespace {

using ecu::ParametroEsteso;
using platform::Grid;
using A = platform::Grid::Alignment;

constexpr int SezioniGiri = 16;
// The software version from which the ECU takes the cold-start set.
constexpr int VersioneFreddo = 8;

int InteroVisualizzato(double v)
{
    // Rounds halves away from zero, so a switch stored as 0.5 counts as 1.
    return int(std::llround(v));
}

QString FormattatoVisualizzato(const ParametroEsteso &r, double v)
{
    return ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
}

QString InCasella(const QString &testo, const platform::TextBox &box)
{
    return AllineatoA(testo, box.MaxLength());
}

// A value with an empty marker: "" when v is the marker, else formatted.
QString ConVuoto(const ParametroEsteso &r, double vuoto)
{
    return r.Valore == vuoto ? QString() : FormattatoVisualizzato(r, r.Valore);
}

double MetaSezione(const ecu::Parametri &p, int c)
{
    // A column stands for the middle of its section: breakpoints 1000 and 1500 give 1250. Column c
    // also needs breakpoint c + 1, so there must be one breakpoint more than there are columns.
    return (double(p.BreakpointGiri[std::size_t(c)]) + double(p.BreakpointGiri[std::size_t(c + 1)])) / 2.0;
}

void IntestazioneGiri(Grid &g, const ecu::Parametri &p)
{
    // Writes the full number of columns, so a grid cut to one column must not be passed; Classica
    // tests Cols() first.
    for (int c = 0; c < TelaioTranRil::Colonne; ++c)
        g.setTextMatrix(0, c, ecu::FormattoNumero(MetaSezione(p, c), QStringLiteral("#0")));
}

// Column widths of the edit box as designed (an editor open or once opened over a cell has
// the cell's inner size, a pixel less than the column), values right-centre, fixed cells
// centre-centre.
void GeometriaColonna(Grid &g, int c)
{
    g.setColWidth(c, TelaioTranRil::LarghezzaCella);
    g.setColAlignment(c, A::RightCenter);
    g.setFixedAlignment(c, A::CenterCenter);
}

void ImpostoColonne(TelaioTranRil &t, int colonne)
{
    // The four grids change together, which lets Classica run over all of them with the column
    // count of one.
    for (Grid *g : {&t.Transit, &t.PortataT, &t.Rilas, &t.PortataR})
        g->setCols(colonne);
}

void SchedeClassiche(TelaioTranRil &t, bool tps, double segnale)
{
    auto &c = t.Cartelle;
    using T = TelaioTranRil;
    // Without the throttle sensor the grid tabs are closed and the changeover opens only for
    // signal 1. Cartelle itself is enabled in that case but otherwise left as it was, and the
    // grids keep their column count.
    if (!tps) {
        const bool ritorno = segnale == 1.0;
        if (ritorno)
            c.setEnabled(true);
        c.setTabEnabled(T::SchedaTransitori, false);
        c.setTabEnabled(T::SchedaRilasci, false);
        c.setTabEnabled(T::SchedaRitorno, ritorno);
    } else {
        // Signals 0 and 2 leave one column, not split by engine speed, and close the changeover
        // tab; with signal 1 the grids take all their columns and the tab opens.
        const bool unaColonna = segnale == 0.0 || segnale == 2.0;
        c.setEnabled(true);
        c.setTabEnabled(T::SchedaTransitori, true);
        c.setTabEnabled(T::SchedaRilasci, true);
        c.setTabEnabled(T::SchedaRitorno, !unaColonna);
        ImpostoColonne(t, unaColonna ? 1 : TelaioTranRil::Colonne);
    }
    c.setTabEnabled(T::SchedaFreddo, true);
}

void Classica(TelaioTranRil &t, const ecu::Parametri &p, bool tps)
{
    // Comes first because it sets the column counts that the loops below run on.
    SchedeClassiche(t, tps, p.SegnaleGiriTranRil.Valore);
    for (int c = 0; c < t.PortataT.Cols(); ++c) {
        for (Grid *g : {&t.Transit, &t.PortataT, &t.Rilas, &t.PortataR})
            GeometriaColonna(*g, c);
    }
    if (t.Transit.Cols() > 1)
        IntestazioneGiri(t.Transit, p);
    if (t.Rilas.Cols() > 1)
        IntestazioneGiri(t.Rilas, p);

    // The empty marker is -1 for these thresholds but 0 for the release thresholds further down,
    // so the two cannot share one constant.
    for (int c = 0; c < t.Transit.Cols(); ++c)
        t.Transit.setTextMatrix(1, c, ConVuoto(p.SoglieTransitori[std::size_t(c)], -1));
    for (int c = 0; c < t.PortataT.Cols(); ++c) {
        const ParametroEsteso &r = p.PortateTransitori[std::size_t(c)];
        t.PortataT.setTextMatrix(0, c, FormattatoVisualizzato(r, r.Valore));
    }
    auto soglia = [&](int i, std::optional<double> vuoto) {
        const ParametroEsteso &r = p.SoglieTranRil[std::size_t(i)];
        const QString testo = vuoto ? ConVuoto(r, *vuoto) : FormattatoVisualizzato(r, r.Valore);
        // An empty text skips the alignment, which would fill the box with blanks.
        t.Soglia(i).setText(testo.isEmpty() ? testo : InCasella(testo, t.Soglia(i)));
    };
    // Thresholds 0 and 5 are empty at 0, thresholds 4 and 9 at -1; the others have no marker and
    // show their number as it is.
    soglia(0, 0.0);
    for (int i : {1, 2, 3})
        soglia(i, std::nullopt);
    soglia(4, -1.0);
    soglia(10, std::nullopt);

    for (int c = 0; c < t.Rilas.Cols(); ++c)
        t.Rilas.setTextMatrix(1, c, ConVuoto(p.SoglieRilasci[std::size_t(c)], 0));
    for (int c = 0; c < t.PortataR.Cols(); ++c) {
        const ParametroEsteso &r = p.PortateRilasci[std::size_t(c)];
        t.PortataR.setTextMatrix(0, c, FormattatoVisualizzato(r, r.Valore));
    }
    soglia(5, 0.0);
    for (int i : {6, 7, 8})
        soglia(i, std::nullopt);
    soglia(9, -1.0);

    // Both switches show the one AbilTransitori record. They are set inside setQuietly because the
    // value comes from the record and is not an edit.
    for (int i : {0, 1})
        platform::setQuietly(t.AbilTR(i), [&] { t.AbilTR(i).setValue(InteroVisualizzato(p.AbilTransitori.Valore)); });
}

double Tenuto(const ParametroEsteso &r, double v)
{
    // std::clamp needs its low bound not above the high one, so a record whose limits are stored
    // in reverse order is put right first.
    const double basso = std::min(r.Minimo, r.Massimo), alto = std::max(r.Minimo, r.Massimo);
    return std::clamp(v, basso, alto);
}

void Film(TelaioTranRil &t, const ecu::Parametri &p)
{
    struct Riga
    {
        platform::Slider *slider;
        double divisore;        // the slider holds the value divided by this
        int casella;
    };
    // Rows follow the order of ParametriTR, but the boxes do not: element 2 is shown in box 4 and
    // element 4 in box 2. The last row has a box and no slider.
    const Riga righe[] = {{&t.X_Film_MAP_Tra, 1, 0}, {&t.Tau_Film_MAP_Tra, 2, 1}, {&t.X_Film_MAP_Ril, 1, 4},
                          {&t.Tau_Film_MAP_Ril, 2, 5}, {&t.PercWinDP, 1, 2},       {&t.DelayGasInj, 1, 3},
                          {nullptr, 1, 6}};
    for (int k = 0; k < 7; ++k) {
        const ParametroEsteso &r = p.ParametriTR[std::size_t(k)];
        const double v = r.Valore;
        const Riga &riga = righe[k];
        if (riga.slider)
            platform::setQuietly(*riga.slider, [&] {
                // The value is held within its limits before the division, so the slider stops at
                // its end. Ties go to the even number in the default rounding mode: a value of 5
                // with divisor 2 gives 2.
                riga.slider->setValue(int(std::nearbyint(Tenuto(r, v) / riga.divisore)));
            });
        platform::TextBox &box = t.DatoTR(riga.casella);
        box.setText(InCasella(TestoFilm(k, r), box));
        // The box shows the unclamped value and turns red when it lies outside the limits: with
        // limits 0 to 100, a value of 120 leaves the slider at the place for 100 and colours the
        // box.
        box.setBackColor(Tenuto(r, v) == v ? platform::colour::White : platform::colour::Red);
    }

    const int tipo = InteroVisualizzato(p.ParametriTR[7].Valore);
    platform::OptionButton &opzione = t.TipoTrans(tipo);
    // The button is disabled while its value is set, and can be used afterwards only in the KPW
    // edition.
    opzione.setEnabled(false);
    opzione.setValue(true);
    opzione.setEnabled(shell::edizione().EdizioneKPW);
}

void AnelloAperto(TelaioTranRil &t, const ecu::Parametri &p)
{
    // The vertical axis runs from 100 at the top to 0 at the bottom, which makes ScaleHeight
    // negative. CurvaOL relies on this, so the scale is set before the curve is drawn.
    t.GraficoLambda.Scale(0, 100, 1600, 0);
    platform::setQuietly(t.AbilStrOL, [&] { t.AbilStrOL.setValue(InteroVisualizzato(p.AbilStrategiaOL.Valore)); });
    IntestazioneGiri(t.ParamOL, p);
    for (int c = 0; c < t.ParamOL.Cols(); ++c) {
        GeometriaColonna(t.ParamOL, c);
        const ParametroEsteso &r = p.ParametriOL[std::size_t(c)];
        t.ParamOL.setTextMatrix(1, c, r.Valore == -1 ? QString() : FormattatoVisualizzato(r, r.Valore));
    }
    CurvaOL(t, p);
    t.DatoOL(0).setText(InCasella(FormattatoVisualizzato(p.DeltaOL, p.DeltaOL.Valore), t.DatoOL(0)));
}

void Comune(TelaioTranRil &t, const ecu::Parametri &p, bool tps)
{
    for (int i = 0; i < 12; ++i) {
        const ParametroEsteso &r = p.DatiRitorno[std::size_t(i)];
        const QString testo = ConVuoto(r, -1);
        t.DatoRComm(i).setText(testo.isEmpty() ? testo : InCasella(testo, t.DatoRComm(i)));
    }
    // Changeover value 11 and its labels can be used only with the throttle sensor.
    for (QWidget *w : std::initializer_list<QWidget *>{&t.LabComm(11), &t.DuePunti(28), &t.DatoRComm(11), &t.MisComm(4)})
        w->setEnabled(tps);
    for (int i = 0; i < 3; ++i)
        t.DatoFreddo(i).setText(
            InCasella(ecu::FormattoNumero(p.DatiFreddo.Valore[std::size_t(i)], QStringLiteral("#0.0")), t.DatoFreddo(i)));
    // Offline there is no connected ECU whose version could count, so the boxes are left alone.
    // Online, nothing here enables them again once they are disabled.
    if (!shell::stato().ModoOffline && kline::stato().VersioneSoftware < VersioneFreddo) {
        for (int i = 0; i < 3; ++i)
            t.DatoFreddo(i).setEnabled(false);
        t.Parametri.setEnabled(false);
        t.DatoSmagrimento.setEnabled(false);
    }
}

} // namespace

void CurvaOL(TelaioTranRil &t, const ecu::Parametri &p)
{
    platform::PictureBox &g = t.GraficoLambda;
    // Marks the columns that have a point. Segment c joins columns c and c + 1, so an empty column
    // 3 hides segments 2 and 3 and leaves the others in view.
    std::array<bool, TelaioTranRil::Colonne> valido{};
    for (int c = 0; c < TelaioTranRil::Colonne; ++c) {
        const ParametroEsteso &r = p.ParametriOL[std::size_t(c)];
        const double v = r.Valore;
        // An empty value or one outside its limits gives no point, so the curve breaks there and
        // does not leave the chart.
        if (v == -1 || v < r.Minimo || v > r.Massimo)
            continue;
        valido[std::size_t(c)] = true;
        const double x = ecu::CalcoloPosizioneGiri(p.BreakpointGiri, g.ScaleWidth(), SezioniGiri, c, MetaSezione(p, c));
        // The sign turns the negative ScaleHeight into a positive span: with limits 700 and 1300,
        // a value of 1000 lies halfway and gives 50 on the 0 to 100 axis.
        const double y = (v - r.Minimo) / (r.Massimo - r.Minimo) * -g.ScaleHeight();
        if (c < TelaioTranRil::SegmentiOL) {
            platform::LineShape &l = t.Multi(c);
            // Each point is the start of its own segment and the end of the one before, so each
            // call moves one end and passes the other back unchanged.
            l.setPoints(x, y, l.X2(), l.Y2());
        }
        if (c >= 1) {
            platform::LineShape &l = t.Multi(c - 1);
            l.setPoints(l.X1(), l.Y1(), x, y);
        }
    }
    // A segment is drawn only between two points of the table.
    for (int c = 0; c < TelaioTranRil::SegmentiOL; ++c)
        t.Multi(c).setVisible(valido[std::size_t(c)] && valido[std::size_t(c + 1)]);
}

void VisualizzoDatiTranRil(TelaioTranRil &t)
{
    const ecu::Parametri &p = ecu::parametri();
    const int sensori = InteroVisualizzato(p.AbilSensoriTranRil.Valore);
    // The sensors are bits of one number: 0x01 is the throttle sensor and 0x10 the lambda sensor,
    // so 17 means both and 16 lambda alone.
    const bool tps = sensori & 0x01;
    const bool lambda = sensori & 0x10;
    try {
        t.SalvaConf.setEnabled(true);
        // Left disabled for both screens; the offline Leggo enables it again after this call.
        t.Ripristina.setEnabled(false);
        t.SegnaLambda.setCaption(lambda ? QString() : shell::LeggoTesto(t.Sezione(), QStringLiteral("SEGNALAMBDA.1")));
        t.FrecciaTrans.setVisible(false);
        t.FrecciaRil.setVisible(false);
        if (shell::edizione().EdizioneV93M) {
            Film(t, p);
            if (t.ConStrategiaOL())
                AnelloAperto(t, p);
        } else {
            Classica(t, p, tps);
        }
        Comune(t, p, tps);
        // The tab shown stays where the installer left it, unless it can no longer be shown.
        t.CartellaMostrabile();
    } catch (const std::exception &) {
        // A value a control refuses ends the display where it is; the rest keeps what it showed.
    }
}

namespace {

// The value into the record's current copy and the cell or box, "#0" padded to the edit box.
QString TestoAzzerato(double v, const platform::TextBox &editor)
{
    return AllineatoA(ecu::FormattoNumero(v, QStringLiteral("#0")), editor.MaxLength()).right(editor.MaxLength());
}

void AzzeroGriglia(Grid &g, int riga, const platform::TextBox &editor, std::array<ParametroEsteso, 16> &r, double v)
{
    // Follows the columns on show: with a single column only element 0 is reset and the rest keep
    // their values. The saved and file copies are not touched, so the reset still compares as a
    // change against them.
    for (int c = 0; c < g.Cols(); ++c) {
        r[std::size_t(c)].Valore = v;
        g.setTextMatrix(riga, c, TestoAzzerato(v, editor));
    }
}

void AzzeroSoglia(TelaioTranRil &t, int i, double v)
{
    ecu::parametri().SoglieTranRil[std::size_t(i)].Valore = v;
    t.Soglia(i).setText(TestoAzzerato(v, t.Soglia(i)));
}

} // namespace

void AzzeroTransitori(TelaioTranRil &t)
{
    ecu::Parametri &p = ecu::parametri();
    // The transient thresholds go to 1000 and the release ones, in AzzeroRilasci, to -1000, with
    // every flow on show at 0. Thresholds 1 and 6 are left as they are by both resets.
    AzzeroGriglia(t.Transit, 1, t.Transitori, p.SoglieTransitori, 1000);
    AzzeroGriglia(t.PortataT, 0, t.PortataTrans, p.PortateTransitori, 0);
    AzzeroSoglia(t, 0, -1);
    AzzeroSoglia(t, 2, 1);
    AzzeroSoglia(t, 3, 1);
    AzzeroSoglia(t, 4, 100);
}

void AzzeroRilasci(TelaioTranRil &t)
{
    ecu::Parametri &p = ecu::parametri();
    AzzeroGriglia(t.Rilas, 1, t.Rilasci, p.SoglieRilasci, -1000);
    AzzeroGriglia(t.PortataR, 0, t.PortataRil, p.PortateRilasci, 0);
    for (int i : {5, 7, 8})
        AzzeroSoglia(t, i, 1);
    AzzeroSoglia(t, 9, 100);
}

double ValoreFilm(int elemento, const ecu::ParametroEsteso &r)
{
    const double v = r.Valore;
    switch (elemento) {
    // Spreads the record's limits over -90 to 90, so the middle of the range reads 0. Only the
    // text changes; the record keeps its own unit.
    case 0: case 2: return InterpoloLineare(v, r.Minimo, r.Massimo, -90, 90);
    case 1: case 3: return v / 2;
    case 4: return InterpoloLineare(v, r.Minimo, r.Massimo, 0, 75);
    // A stored 300 reads 2.4, which is why TestoFilm gives this element alone a decimal.
    case 5: return v / 125;
    default: return v;
    }
}

QString TestoFilm(int elemento, const ecu::ParametroEsteso &r)
{
    return ecu::FormattoNumero(ValoreFilm(elemento, r), elemento == 5 ? QStringLiteral("#0.0") : QStringLiteral("#0"));
}

double InterpoloLineare(double x, double x0, double x1, double y0, double y1)
{
    // Equal limits would divide by zero, so the answer is 0. An x outside x0 and x1 is not held
    // back: from 0..200 to -90..90, 150 gives 45 and 250 gives 135.
    if (x1 == x0)
        return 0;
    const double y = ((x - x0) * (y1 - y0)) / (x1 - x0) + y0;
    return std::isfinite(y) ? y : 0;
}

} // namespace screens
