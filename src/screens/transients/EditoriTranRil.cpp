#include "screens/transients/EditoriTranRil.h"

#include "ecu/Parametri.h"
#include "ecu/live/TestiLive.h"
#include "ecu/transients/SetTransitori.h"
#include "screens/AvvisoLimiti.h"
#include "screens/FiltroCaselle.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <optional>

namespace screens {

namespace {

using ecu::ParametroEsteso;
using T = TelaioTranRil;

constexpr int LunghezzaSoglia = 8;

QString Formattato(const ParametroEsteso &r, double v)
{
    return ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
}

bool Entro(const ParametroEsteso &r, double v)
{
    return v >= ecu::Minore(r) && v <= ecu::Maggiore(r);
}

// The film-model element each DatoTR box shows, and the slider coupled with it (none for the
// end speed).
constexpr int ElementoCasella[7] = {0, 1, 4, 5, 2, 3, 6};

platform::Slider *SliderCasella(TelaioTranRil &t, int k)
{
    platform::Slider *slider[6] = {&t.X_Film_MAP_Tra, &t.Tau_Film_MAP_Tra, &t.PercWinDP,
                                   &t.DelayGasInj,    &t.X_Film_MAP_Ril,   &t.Tau_Film_MAP_Ril};
    return k >= 0 && k < 6 ? slider[k] : nullptr;
}

const ParametroEsteso &Film(int k)
{
    return ecu::parametri().ParametriTR[std::size_t(ElementoCasella[k])];
}

// The range a DatoTR box's value is held within.
std::pair<double, double> IntervalloCasella(int k)
{
    switch (k) {
    case 0: case 4: return {-90, 90};
    case 1: case 5: return {1, 25};
    case 2: return {0, 75};
    case 3: return {0, 5};
    default: return {ecu::Minore(Film(6)), ecu::Maggiore(Film(6))};
    }
}

QString FormatoCasella(int k)
{
    return k == 3 ? QStringLiteral("#0.0") : QStringLiteral("#0");
}

} // namespace

double ElementoDaSlider(int k, int posizione)
{
    switch (k) {
    case 0: case 4: return shell::Arrotondo(posizione, 0);
    case 1: case 5: return 2.0 * posizione;
    default: return posizione;
    }
}

QString TestoDaSlider(int k, int posizione)
{
    const ParametroEsteso &r = Film(k);
    double mostrato = posizione;
    switch (k) {
    case 0: case 4: mostrato = InterpoloLineare(ElementoDaSlider(k, posizione), r.Minimo, r.Massimo, -90, 90); break;
    case 2: mostrato = InterpoloLineare(posizione, 0, 12, 0, 75); break;
    case 3: mostrato = posizione / 125.0; break;
    default: break;
    }
    return ecu::FormattoNumero(mostrato, FormatoCasella(k));
}

int SliderDaTesto(int k, double v)
{
    const ParametroEsteso &r = Film(k);
    switch (k) {
    case 0: case 4:
        return int(std::clamp(shell::Arrotondo(InterpoloLineare(v, -90, 90, r.Minimo, r.Massimo), 0), -900.0, 900.0));
    case 2:
        return int(std::clamp(shell::Arrotondo(InterpoloLineare(v, 0, 75, r.Minimo, r.Massimo), 0), 0.0, 12.0));
    case 3:
        // Halves to even, as the platform rounds a position.
        return int(std::nearbyint(std::clamp(125.0 * v, ecu::Minore(r), ecu::Maggiore(r))));
    default:
        return int(v);
    }
}

EditoriTranRil::EditoriTranRil(TelaioTranRil &t, QWidget &riposo, Servizi servizi)
    : t_(t), riposo_(riposo), servizi_(std::move(servizi))
{
    ImpostoGriglie();
    ImpostoSoglie();
    ImpostoFilm();
}

bool EditoriTranRil::Collegato() const
{
    return !servizi_.Collegato || servizi_.Collegato();
}

void EditoriTranRil::MandoSeControllato()
{
    // Without a writer (offline) an edit is only stored: the set's save checks it.
    if (servizi_.MandoTransitoriRilasci && ControlloDatiGriglie())
        servizi_.MandoTransitoriRilasci();
}

// ---- grids -----------------------------------------------------------------------------------

void EditoriTranRil::ImpostoGriglie()
{
    auto &p = ecu::parametri();
    const struct { platform::Grid *griglia; platform::TextBox *editor; std::array<ParametroEsteso, 16> *valori;
                   SegnoMeno meno; } griglie[] = {
        {&t_.Transit, &t_.Transitori, &p.SoglieTransitori, SegnoMeno::Mai},
        {&t_.PortataT, &t_.PortataTrans, &p.PortateTransitori, SegnoMeno::CasellaVuota},
        {&t_.Rilas, &t_.Rilasci, &p.SoglieRilasci, SegnoMeno::CasellaVuota},
        {&t_.PortataR, &t_.PortataRil, &p.PortateRilasci, SegnoMeno::CasellaVuota}};
    for (std::size_t i = 0; i < std::size(griglie); ++i) {
        const auto &g = griglie[i];
        EditoreCella::Regole regole;
        regole.meno = g.meno;
        auto *valori = g.valori;
        regole.Elemento = [valori](int c) -> ParametroEsteso & { return valori->at(std::size_t(c)); };
        regole.Chiuso = [this](bool cambiato) {
            if (cambiato)
                MandoSeControllato();
        };
        regole.Ignoro = [this] { return servizi_.Ripristino && servizi_.Ripristino(); };
        editori_[i] = std::make_unique<EditoreCella>(*g.griglia, *g.editor, riposo_, std::move(regole));
    }
}

bool EditoriTranRil::ControlloDatiGriglie()
{
    const auto &p = ecu::parametri();
    if (!(int(std::llround(p.AbilSensoriTranRil.Valore)) & 1))
        return true;
    // The focus the check moves makes a box store its value and ask for the check again:
    // that inner check sends nothing (the value goes with the next write) and shows nothing.
    if (controllo_)
        return false;
    const QScopedValueRollback<bool> inCorso(controllo_, true);

    // A bad cell: told with its grid's caption and the engine speed of its column, then its
    // editor opened on it.
    struct Griglia
    {
        platform::Grid *griglia;
        int riga;
        int cartella;
        int didascalia;             // Labtr index of the grid's caption
        platform::Grid *intestazione;   // the grid whose header row names the columns
        const std::array<ParametroEsteso, 16> *valori;
    };
    auto cellaErrata = [this](const Griglia &g, int colonna, EditoreCella &editore) {
        platform::beep();
        t_.Cartelle.setTab(g.cartella);
        const ParametroEsteso &r = g.valori->at(std::size_t(colonna));
        t_.DicoRifiuto(TestoFuoriLimitiCampo(
            t_.CampoInCartella(g.cartella, t_.CampoInColonna(t_.Labtr(g.didascalia).Caption(), *g.intestazione, colonna)),
            g.griglia->TextMatrix(g.riga, colonna), Formattato(r, r.Minimo), Formattato(r, r.Massimo)));
        g.griglia->setRow(g.riga);
        g.griglia->setCol(colonna);
        // The focus opens the cell's editor; a grid holding it already opens it at once.
        if (g.griglia->hasFocus())
            editore.Apro();
        else
            g.griglia->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // A row of values: the first bad cell, and the smallest and largest value.
    struct Esito
    {
        std::optional<int> errata;
        double minimo = 0, massimo = 0;
    };
    auto scorro = [](const Griglia &g, bool tutteLeColonne) {
        Esito e;
        for (int c = 0; c < g.griglia->Cols(); ++c) {
            const QString testo = g.griglia->TextMatrix(g.riga, c);
            const double v = shell::ConvertoTestoInNumero(testo);
            const bool limiti = c == 0 || tutteLeColonne;
            if (!TestoNumerico(testo) || (limiti && !Entro(g.valori->at(std::size_t(c)), v))) {
                e.errata = c;
                return e;
            }
            e.minimo = c == 0 ? v : std::min(e.minimo, v);
            e.massimo = c == 0 ? v : std::max(e.massimo, v);
        }
        return e;
    };
    const bool ritorno = p.SegnaleGiriTranRil.Valore == 1.0;
    const Griglia transit{&t_.Transit, 1, T::SchedaTransitori, 0, &t_.Transit, &p.SoglieTransitori};
    const Griglia portataT{&t_.PortataT, 0, T::SchedaTransitori, 1, &t_.Transit, &p.PortateTransitori};
    const Griglia rilas{&t_.Rilas, 1, T::SchedaRilasci, 8, &t_.Rilas, &p.SoglieRilasci};
    const Griglia portataR{&t_.PortataR, 0, T::SchedaRilasci, 9, &t_.Rilas, &p.PortateRilasci};

    const Esito transitori = scorro(transit, true);
    if (transitori.errata)
        return cellaErrata(transit, *transitori.errata, *editori_[0]);
    if (const Esito e = scorro(portataT, ritorno); e.errata)
        return cellaErrata(portataT, *e.errata, *editori_[1]);
    const Esito rilasci = scorro(rilas, true);
    if (rilasci.errata)
        return cellaErrata(rilas, *rilasci.errata, *editori_[2]);
    if (const Esito e = scorro(portataR, ritorno); e.errata)
        return cellaErrata(portataR, *e.errata, *editori_[3]);

    // The scalar boxes: the caption of each (Labtr) and its tab.
    const struct { int m; int didascalia; int cartella; } soglie[] = {
        {0, 2, T::SchedaTransitori}, {2, 4, T::SchedaTransitori}, {3, 5, T::SchedaTransitori},
        {5, 10, T::SchedaRilasci},   {7, 12, T::SchedaRilasci},   {8, 13, T::SchedaRilasci},
        {10, 25, T::SchedaTransitori}};
    const double tmin = transitori.minimo, rmax = rilasci.massimo;
    for (const auto &s : soglie) {
        const int m = s.m;
        platform::TextBox &box = t_.Soglia(m);
        // Where the throttle maximum is not written its box is read-only: nothing to check.
        if (m == 10 && !box.Enabled())
            continue;
        const ParametroEsteso &r = p.SoglieTranRil[std::size_t(m)];
        const double v = shell::ConvertoTestoInNumero(box.Text());
        const double basso = m == 0 ? rmax : r.Minimo;
        const double alto = m == 5 ? tmin : r.Massimo;
        // The throttle maximum takes 1..100 % on the online screen; the offline editor asks
        // only for a number there.
        const bool limiti = m != 10 || t_.Online();
        if (TestoNumerico(box.Text()) && (!limiti || (v >= basso && v <= alto)))
            continue;
        platform::beep();
        t_.Cartelle.setTab(s.cartella);
        box.setBackColor(platform::colour::Red);
        QString unita;
        if (t_.MisTr.contains(0) && m == 10)
            unita = QStringLiteral(" ") + t_.MisTr(0).Caption().trimmed();
        const QString campo = t_.CampoInCartella(s.cartella, t_.Labtr(s.didascalia).Caption());
        t_.DicoRifiuto(limiti ? TestoFuoriLimitiCampo(campo, box.Text(), Formattato(r, basso), Formattato(r, alto) + unita)
                              : shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("NUMERO_CAMPO"), {campo}));
        box.setFocus(Qt::OtherFocusReason);
        // Offered selected: the keys typed next replace it.
        box.selectAllText();
        sogliaRifiutata_ = m;
        testoRifiutato_ = box.Text().trimmed();
        return false;
    }
    return true;
}

// ---- scalar thresholds and enable ---------------------------------------------------------------

void EditoriTranRil::ImpostoSoglie()
{
    t_.Soglia.forEach([this](int m, platform::TextBox &box) {
        box.GotFocus = [this, &box] {
            testoIniziale_ = box.Text();
            box.setText(box.Text().trimmed());
        };
        box.KeyPress = [this, &box, m](int &tasto) {
            // A key typed makes a new entry of a box refused: its leaving checks it again.
            if (sogliaRifiutata_ == m)
                sogliaRifiutata_.reset();
            FiltroCasellaNumerica(box, tasto, m == 0 ? SegnoMeno::CasellaVuota : SegnoMeno::Mai, false);
        };
        // Online a text that is no number cannot be sent: the box takes its text back.
        if (servizi_.MandoTransitoriRilasci)
            box.Validate = [this, &box](bool &annulla) {
                if (!TestoNumerico(box.Text()))
                    box.setText(testoIniziale_);
                annulla = !TestoNumerico(box.Text());
            };
        box.LostFocus = [this, m] { SogliaLasciata(m); };
    });
    t_.AbilTR.forEach([this](int i, platform::CheckBox &box) {
        box.setEnterMovesFocus(true);
        box.Click = [this, i] { AbilitazioneCliccata(i); };
    });
}

void EditoriTranRil::SogliaLasciata(int m)
{
    platform::TextBox &box = t_.Soglia(m);
    if (!TestoNumerico(box.Text()))
        return;
    // The value refused and told, neither typed over nor set since: the focus leaves it red,
    // waiting in Valore, without telling it again.
    if (sogliaRifiutata_ == m && box.Text().trimmed() == testoRifiutato_)
        return;
    box.setBackColor(platform::colour::White);
    box.setText(AllineatoA(ecu::FormattoNumero(shell::ConvertoTestoInNumero(box.Text()), QStringLiteral("#0")),
                           LunghezzaSoglia));
    ParametroEsteso &r = ecu::parametri().SoglieTranRil[std::size_t(m)];
    // The value the ECU holds typed back as the box shows it goes back as the word read (2601
    // shows 50 % and stands for 50.03): nothing changed.
    const bool comeLetto = box.Text().trimmed() == ecu::FormattoNumero(r.ValoreFile, QStringLiteral("#0"));
    r.Valore = comeLetto ? r.ValoreFile : shell::ConvertoTestoInNumero(box.Text());
    // Compared with what the ECU last confirmed, as every other editor of the screen is.
    if (r.Valore != r.ValoreFile)
        MandoSeControllato();
}

void EditoriTranRil::AbilitazioneCliccata(int i)
{
    platform::CheckBox &box = t_.AbilTR(i);
    if (!box.Enabled())
        return;
    platform::CheckBox &altra = t_.AbilTR(1 - i);
    platform::setQuietly(altra, [&] { altra.setValue(box.Value()); });
    ecu::parametri().AbilTransitori.Valore = box.Value();
    MandoSeControllato();
}

// ---- film model --------------------------------------------------------------------------------

void EditoriTranRil::ImpostoFilm()
{
    t_.DatoTR.forEach([this](int k, platform::TextBox &box) {
        box.GotFocus = [this, &box] {
            testoIniziale_ = QString::number(shell::ConvertoTestoInNumero(box.Text()));
            box.setText(box.Text().trimmed());
        };
        box.KeyPress = [&box](int &tasto) { FiltroCasellaNumerica(box, tasto, SegnoMeno::UnoSolo, true); };
        box.LostFocus = [this, k] { DatoLasciato(k); };
        if (platform::Slider *s = SliderCasella(t_, k))
            s->Change = [this, k] { SliderMosso(k); };
    });
    t_.TipoTrans.connect(&platform::OptionButton::Click, [this](int i) {
        if (!Collegato() || !t_.TipoTrans(i).Enabled())
            return;
        ecu::parametri().ParametriTR[7].Valore = i;
        if (servizi_.MandoParametriTR)
            servizi_.MandoParametriTR();
    });
}

void EditoriTranRil::DatoLasciato(int k)
{
    platform::TextBox &box = t_.DatoTR(k);
    const auto [basso, alto] = IntervalloCasella(k);
    double v = shell::ConvertoTestoInNumero(box.Text());
    if (k == 6) {
        const ParametroEsteso &r = Film(6);
        if (v < basso)
            box.setText(Formattato(r, r.Minimo));
        else if (v > alto)
            box.setText(Formattato(r, r.Massimo));
    } else if (v < basso || v > alto) {
        box.setText(ecu::FormattoNumero(v < basso ? basso : alto, QStringLiteral("#0")));
    }
    box.setText(ecu::FormattoNumero(shell::ConvertoTestoInNumero(box.Text()), FormatoCasella(k)));
    box.setBackColor(platform::colour::White);
    v = shell::ConvertoTestoInNumero(box.Text());
    if (v == shell::ConvertoTestoInNumero(testoIniziale_))
        return;
    if (k == 6) {
        ecu::parametri().ParametriTR[6].Valore = v;
        if (servizi_.MandoParametriTR)
            servizi_.MandoParametriTR();
        return;
    }
    // The slider raises its Change when the position moves, which stores and sends; a
    // position it already holds raises nothing and the box keeps the figure typed.
    SliderCasella(t_, k)->setValue(SliderDaTesto(k, v));
}

void EditoriTranRil::SliderMosso(int k)
{
    platform::Slider &s = *SliderCasella(t_, k);
    if (!Collegato() || !s.Enabled())
        return;
    ecu::parametri().ParametriTR[std::size_t(ElementoCasella[k])].Valore = ElementoDaSlider(k, s.Value());
    platform::TextBox &box = t_.DatoTR(k);
    box.setText(AllineatoA(TestoDaSlider(k, s.Value()), box.MaxLength()));
    box.setBackColor(platform::colour::White);
    if (servizi_.MandoParametriTR)
        servizi_.MandoParametriTR();
}

bool EditoriTranRil::ControlloDatiTransitori()
{
    const auto &p = ecu::parametri();
    struct Voce
    {
        int elemento;
        bool avanzate;      // the control lies in the further-settings frame
        QWidget *fuoco;
        int casella;        // the DatoTR box showing it, -1 for the transient type
    };
    const Voce voci[] = {{0, false, &t_.X_Film_MAP_Tra, 0}, {2, false, &t_.X_Film_MAP_Ril, 4},
                         {1, true, &t_.Tau_Film_MAP_Tra, 1}, {3, true, &t_.Tau_Film_MAP_Ril, 5},
                         {4, true, &t_.PercWinDP, 2},        {5, true, &t_.DelayGasInj, 3},
                         {7, true, &t_.TipoTrans(0), -1},    {6, true, &t_.DatoTR(6), 6}};
    for (const Voce &v : voci) {
        if (v.elemento == 7 && !shell::edizione().EdizioneKPW)
            continue;
        const ParametroEsteso &r = p.ParametriTR[std::size_t(v.elemento)];
        if (Entro(r, r.Valore))
            continue;
        t_.Cartelle.setTab(T::SchedaFilm);
        if (v.avanzate)
            t_.MostroAvanzate();
        else
            t_.NascondoAvanzate();
        t_.DicoRifiuto(RifiutoFilm(v.casella, r));
        v.fuoco->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

QString EditoriTranRil::RifiutoFilm(int k, const ParametroEsteso &r) const
{
    // The value as its box shows it, against the range the box holds; the type has no box.
    if (k < 0) {
        const QString nome = shell::LeggoTesto(QStringLiteral("TranRil"), QStringLiteral("TIPOTRANS.NOME"));
        return TestoFuoriLimitiCampo(t_.CampoInCartella(T::SchedaFilm, nome), Formattato(r, r.Valore),
                                     Formattato(r, ecu::Minore(r)), Formattato(r, ecu::Maggiore(r)));
    }
    const QString nome = k == 6 ? t_.Labtr(31).Caption() : t_.LabtrM(k).Caption();
    const auto [basso, alto] = IntervalloCasella(k);
    const QString formato = k == 6 ? (r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato) : FormatoCasella(k);
    // A value just outside the range told with the decimals that show it outside.
    const double mostrato = k == 6 ? r.Valore : ValoreFilm(ElementoCasella[k], r);
    QString valore;
    for (const QString &f : {formato, QStringLiteral("#0.0"), QStringLiteral("#0.00")}) {
        valore = ecu::FormattoNumero(mostrato, f);
        const double letto = shell::ConvertoTestoInNumero(valore);
        if (letto < basso || letto > alto)
            break;
    }
    return TestoFuoriLimitiCampo(t_.CampoInCartella(T::SchedaFilm, nome), valore, ecu::FormattoNumero(basso, formato),
                                 ecu::FormattoNumero(alto, formato));
}

} // namespace screens
