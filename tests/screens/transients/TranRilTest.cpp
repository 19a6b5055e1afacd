// The online transient screen offscreen, without a link: the display routine on both families
// (tabs and grid widths, empty markers, the film-model sliders and boxes, the open-loop lines,
// the cold-start lock), the resets, the linear mapping, and the live records 0xA3 and 0xAB
// through the live-data interpreter (state texts, derivatives, cylinders, arrows, the strip
// chart and the open-loop dots, a short answer), the small switches of the screen.
#include "screens/sensors/AmbienteSensori.h"

#include "simulator/LiveData.h"

#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/Avvisi.h"
#include "screens/DifettiDisposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/transients/TranRil.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/GestioneVideate.h"
#include "support/TestiVuoti.h"

#include <QCoreApplication>

#include <QFile>

#include <algorithm>
#include <memory>
#include <tuple>

namespace tranriltest {

using namespace screens;
using namespace provasensori;

namespace {

// White and red are the back colours expected of an edit box within and outside its limits; green
// and red those of a cylinder lamp.
constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);
constexpr platform::Colour Verde = platform::Rgb(0, 255, 0);

// Holds at most one open screen in schermo. A test sets the ECU state and software version it
// needs, opens the screen with Apro, writes parameter values, and then calls VisualizzoDatiTranRil
// or Live to have them shown; values written after Apro do not reach the boxes by themselves.
class TranRilTest : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        // The base environment goes first, then the transient state and live-data hooks are
        // cleared so that nothing left by an earlier test shows up. The screen is registered
        // before Apro can build it.
        AmbienteSensori::SetUp();
        ecu::statoTransitori().reset();
        ecu::AzzeroBracciDatiTempoReale();
        RegistroTranRil();
        // Version 9 is the default for each test; the cases about older ECUs lower it themselves
        // before opening the screen.
        kline::stato().VersioneSoftware = 9;
    }
    void TearDown() override
    {
        // The screen is destroyed before the registry, the link hooks and the live-data hooks are
        // cleared, and the base environment is taken down last, in the reverse of the set-up
        // order.
        schermo.reset();
        shell::AzzeroRegistroVideate();
        kline::agganci().reset();
        ecu::AzzeroBracciDatiTempoReale();
        AmbienteSensori::TearDown();
    }
    TranRil &Apro(const char *edizione = "93")
    {
        // The edition has to be set before the screen is built, because tabs, hidden rows and the
        // polling list are already checked right after opening.
        Edizione(QString::fromLatin1(edizione));
        // The assignment builds the new screen before it destroys the one held, so tests that open
        // several in a loop reset schermo at the end of each pass.
        schermo = std::make_unique<TranRil>();
        schermo->resize(1000, 700);
        // Seventeen breakpoints, 800 to 4000 in steps of 200, bound sixteen columns. The arrow and
        // dot tests take their expected places from these numbers, so changing them here changes
        // those tests too.
        for (int i = 0; i < 17; ++i)
            p.BreakpointGiri[std::size_t(i)] = 800 + 200 * i;
        return *schermo;
    }
    // One 0xA3 answer of the sample through the live-data interpreter.
    void Live(const ecusim::ValoriLive &v, int byte = -1)
    {
        // The simulator builds the answer, with a script that gives the same values whatever its
        // argument. A byte count of zero or more keeps just that many leading bytes, which
        // imitates an answer cut short; the default of -1 passes the whole of it.
        ecusim::DatiLive live;
        live.copione = [v](int) { return v; };
        QByteArray r = *live.Rispondo(QByteArray("\x21\xA3", 2));
        ecu::InterpretoDatiTempoReale(byte < 0 ? r : r.left(byte));
    }
    // Trimmed so that a comparison does not depend on the padding of the caption.
    QString Dato(int i) const { return schermo->DatoA5(i).Caption().trimmed(); }

    std::unique_ptr<TranRil> schermo;
};

} // namespace

TEST_F(TranRilTest, Opening_FamilyTabsCaptionsAndLists)
{
    // The column ab tells whether the second live record is polled: edition 93 needs version 9 for
    // it, while TKR and V93M already have it at version 8.
    const struct { const char *edizione; int versione; bool classiche; bool ab; int scheda; } casi[] = {
        // The first tab shown and enabled: classic, with no throttle sensor nor a return signal,
        // the cold start; film model, the changeover to petrol.
        {"93", 8, true, false, 3}, {"93", 9, true, true, 3}, {"TKR", 8, true, true, 3}, {"V93M", 8, false, true, 2},
    };
    for (const auto &c : casi) {
        // Set ahead of Apro, since the choice of the records to poll is read straight after the
        // opening.
        kline::stato().VersioneSoftware = c.versione;
        TranRil &t = Apro(c.edizione);
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::TranRil);
        for (int i : {0, 1})
            EXPECT_EQ(t.Cartelle.TabVisible(i), c.classiche) << c.edizione;
        for (int i : {4, 5})
            EXPECT_EQ(t.Cartelle.TabVisible(i), !c.classiche) << c.edizione;
        EXPECT_EQ(t.Cartelle.Tab(), c.scheda);
        EXPECT_EQ(t.PollaDatiTransitori2(), c.ab) << c.edizione << c.versione;
        const auto &s = kline::stato();
        // Slot 1 of the cyclic messages is filled just when the second record is polled; slot 2
        // stays empty in either case.
        EXPECT_EQ(s.MessaggiCiclici[1].isEmpty(), !c.ab);
        EXPECT_TRUE(s.MessaggiCiclici[2].isEmpty());
        EXPECT_EQ(s.IntervalloCiclico, 250);
        EXPECT_EQ(s.SequenzaMessaggi.PosizioneLista, 0);
        EXPECT_EQ(s.SequenzaMessaggi.CodiceLista[0], 300);
        EXPECT_EQ(s.InvioMessaggio.interval(), 100);
        EXPECT_EQ(t.Cartelle.TabCaption(3), Testo("TranRil", "CARTELLE.3"));
        EXPECT_EQ(t.SalvaConf.Caption(), Testo("TASTI", "MEMORIZZA"));
        EXPECT_EQ(t.MisTr(0).Caption(), QStringLiteral("%"));
        EXPECT_TRUE(t.SalvaConf.Enabled());
        EXPECT_FALSE(t.Ripristina.Enabled());
        // Without the KPW edition the extra rows are hidden.
        EXPECT_FALSE(t.TipoTrans(0).Visible());
        EXPECT_FALSE(t.DatoRComm(9).Visible());
        EXPECT_FALSE(t.DatoRComm(9).Enabled());
        // Numbers in row 1 are aligned right, while the header in row 0 is centred.
        EXPECT_EQ(t.Transit.cellAlignment(1, 3), platform::Grid::Alignment::RightCenter);
        EXPECT_EQ(t.Transit.cellAlignment(0, 3), platform::Grid::Alignment::CenterCenter);
        // The columns are as wide as the Transitori control; the arrow test uses that control's
        // width as its column step.
        EXPECT_EQ(t.Transit.ColWidth(5), t.Transitori.Width());
        schermo.reset();
    }
    Apro("93 KPW");
    EXPECT_TRUE(schermo->TipoTrans(1).Visible());
    EXPECT_TRUE(schermo->DatoRComm(9).Enabled());
    EXPECT_TRUE(schermo->MisComm(5).Visible());
}

// Every unit of the changeover rows has words in the delivered files: one an untranslated copy
// leaves blank names its key, as every other text of the screen does, and the one with words
// shows them.
TEST_F(TranRilTest, AUnitLabelWithoutWords_NamesItsKey)
{
    // Starts from a copy of the English texts with the words blanked, then gives words back to a
    // single unit. That one must show them, while its neighbour falls back to section and key, so
    // both outcomes are seen on one screen.
    std::optional<QByteArray> vuoti = testsupport::TestiVuoti(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    ASSERT_TRUE(vuoti);
    cartella.write(QStringLiteral("PROVA.L93"), vuoti->replace("MISCOMM.1=\r\n", "MISCOMM.1=rpm\r\n"));
    // The language is chosen before the opening, as the captions are read from the screen just
    // after it.
    shell::stato().Lingua = QStringLiteral("PROVA");
    TranRil &t = Apro("93 KPW");
    ASSERT_TRUE(t.MisComm.contains(0) && t.MisComm.contains(1));
    EXPECT_EQ(t.MisComm(0).Caption(), QStringLiteral("[TranRil] MISCOMM.0"));
    EXPECT_EQ(t.MisComm(1).Caption(), QStringLiteral("rpm"));
    EXPECT_EQ(t.LabComm(0).Caption(), QStringLiteral("[TranRil] LABCOMM.0"));
}

TEST_F(TranRilTest, Classic_TabsAndGridWidthsByThrottleSensorAndRpmSignal)
{
    // The tab shown (2 before) stays while it is enabled; disabled, the tab control moves on to
    // the next tab enabled.
    const struct { int sensori; double segnale; bool t0; bool t2; int colonne; int scheda; } casi[] = {
        {0x00, 1, false, true, 16, 2}, {0x00, 2, false, false, 16, 3}, {0x01, 2, true, false, 1, 3},
        {0x01, 0, true, false, 1, 3},  {0x01, 1, true, true, 16, 2},
    };
    TranRil &t = Apro();
    for (const auto &c : casi) {
        // An earlier case may have left a single column, so the grids start again from 16. An
        // expected 16 therefore proves that the display did not narrow them, not that it widened
        // them. They shrink to 1 when the throttle sensor bit is set and the signal is other than
        // 1.
        for (platform::Grid *g : {&t.Transit, &t.PortataT, &t.Rilas, &t.PortataR})
            g->setCols(16);
        p.AbilSensoriTranRil.Valore = c.sensori;
        p.SegnaleGiriTranRil.Valore = c.segnale;
        // Tab 2 is chosen anew because the case before may have moved the control to tab 3. The
        // display comes afterwards, so the move away from a tab it disables is its own work.
        t.Cartelle.setTab(2);
        VisualizzoDatiTranRil(t);
        EXPECT_EQ(t.Cartelle.TabEnabled(0), c.t0) << c.sensori << " " << c.segnale;
        EXPECT_EQ(t.Cartelle.TabEnabled(1), c.t0);
        EXPECT_EQ(t.Cartelle.TabEnabled(2), c.t2) << c.sensori << " " << c.segnale;
        EXPECT_TRUE(t.Cartelle.TabEnabled(3));
        EXPECT_EQ(t.Cartelle.Tab(), c.scheda) << c.sensori << " " << c.segnale;
        EXPECT_EQ(t.Transit.Cols(), c.colonne);
        EXPECT_EQ(t.PortataR.Cols(), c.colonne);
        // The maximum-throttle row of the falling-speed strategy follows the sensor.
        EXPECT_EQ(t.DatoRComm(11).isEnabledTo(&t.BoxSmag), bool(c.sensori & 1));
    }
}

TEST_F(TranRilTest, Classic_ValuesWithTheirEmptyMarkersAndHeaders)
{
    TranRil &t = Apro();
    p.AbilSensoriTranRil.Valore = 0x11;
    p.SegnaleGiriTranRil.Valore = 1;
    // Column 4 is headed by the midpoint of its two breakpoints: (800 + 1000) / 2 = 900.
    p.BreakpointGiri[4] = 800;
    p.BreakpointGiri[5] = 1000;
    // The value that leaves a cell blank differs by table: -1 for the transient thresholds, 0 for
    // the release thresholds. In the flow table 0 is a real value and is shown.
    p.SoglieTransitori[2].Valore = -1;
    p.SoglieTransitori[3].Valore = 250;
    p.SoglieRilasci[2].Valore = 0;
    p.SoglieRilasci[3].Valore = -70;
    p.PortateTransitori[2].Valore = 0;
    // The blank marker also differs between single thresholds: 0 for numbers 0 and 5, -1 for
    // number 4. Number 0 therefore shows -1 as a value, which a shared marker would hide.
    const struct { double s0; double s4; double s5; const char *t0; const char *t4; const char *t5; } soglie[] = {
        {0, -1, 0, "", "", ""}, {-1, 5, 30, "-1", "5", "30"},
    };
    for (const auto &c : soglie) {
        p.SoglieTranRil[0].Valore = c.s0;
        p.SoglieTranRil[4].Valore = c.s4;
        p.SoglieTranRil[5].Valore = c.s5;
        VisualizzoDatiTranRil(t);
        EXPECT_EQ(t.Soglia(0).Text().trimmed(), QLatin1String(c.t0));
        EXPECT_EQ(t.Soglia(4).Text().trimmed(), QLatin1String(c.t4));
        EXPECT_EQ(t.Soglia(5).Text().trimmed(), QLatin1String(c.t5));
    }
    // The text is padded to eight characters, which the trimmed comparisons above cannot see.
    EXPECT_EQ(t.Soglia(5).Text().size(), 8);
    EXPECT_EQ(t.Transit.TextMatrix(0, 4), QStringLiteral("900"));
    EXPECT_EQ(t.Transit.TextMatrix(1, 2), QString());
    EXPECT_EQ(t.Transit.TextMatrix(1, 3), QStringLiteral("250"));
    EXPECT_EQ(t.Rilas.TextMatrix(1, 2), QString());
    EXPECT_EQ(t.Rilas.TextMatrix(1, 3), QStringLiteral("-70"));
    EXPECT_EQ(t.PortataT.TextMatrix(0, 2), QStringLiteral("0"));
}

TEST_F(TranRilTest, FilmModel_SlidersHeldBoxesShowTheValue_SetWithoutTheirHandlers)
{
    TranRil &t = Apro("V93M");
    // Records, each time a Change handler runs, whether its slider was enabled. The display must
    // move a slider while it is disabled and enable it again afterwards, so that a handler can
    // tell such a move from the user's.
    std::vector<bool> abilitato;
    for (platform::Slider *s : {&t.X_Film_MAP_Tra, &t.Tau_Film_MAP_Tra, &t.PercWinDP, &t.DelayGasInj})
        s->Change = [s, &abilitato] { abilitato.push_back(s->Enabled()); };
    // Slider and box scale differently per element. Element 0 gives the box -value / 10, so 900
    // reads -90; element 1 is halved, 30 giving 15; element 4 is multiplied by 6.25, 12 giving 75;
    // element 5 is divided by 125, 625 giving 5.0. Out of range, the slider stops at its end while
    // the box keeps the true figure in red: 60 halves to 30, with the slider held at 25.
    const struct { int elemento; double valore; platform::Slider *slider; int posizione; int casella; const char *testo; bool rosso; } casi[] = {
        {0, 900, &t.X_Film_MAP_Tra, 900, 0, "-90", false},
        {0, -950, &t.X_Film_MAP_Tra, -900, 0, "95", true},
        {2, 450, &t.X_Film_MAP_Ril, 450, 4, "45", false},
        {1, 30, &t.Tau_Film_MAP_Tra, 15, 1, "15", false},
        {1, 60, &t.Tau_Film_MAP_Tra, 25, 1, "30", true},
        {4, 12, &t.PercWinDP, 12, 2, "75", false},
        {4, 4, &t.PercWinDP, 4, 2, "25", false},
        {5, 100, &t.DelayGasInj, 100, 3, "0.8", false},
        {5, 625, &t.DelayGasInj, 625, 3, "5.0", false},
    };
    for (const auto &c : casi) {
        p.ParametriTR[std::size_t(c.elemento)].Valore = c.valore;
        VisualizzoDatiTranRil(t);
        EXPECT_EQ(c.slider->Value(), c.posizione) << c.elemento << " " << c.valore;
        EXPECT_EQ(t.DatoTR(c.casella).Text().trimmed(), QLatin1String(c.testo)) << c.elemento << " " << c.valore;
        EXPECT_EQ(t.DatoTR(c.casella).BackColor(), c.rosso ? Rosso : Bianco) << c.elemento << " " << c.valore;
        EXPECT_TRUE(c.slider->Enabled());
    }
    // The transient slider's Min end (900) is its left end.
    EXPECT_EQ(t.X_Film_MAP_Tra.Min(), 900);
    EXPECT_EQ(t.X_Film_MAP_Tra.Max(), -900);
    for (bool a : abilitato)
        EXPECT_FALSE(a);
    // Without this check the loop above would pass even if no handler had run.
    EXPECT_FALSE(abilitato.empty());

    // The transient type outside KPW: chosen and disabled.
    p.ParametriTR[7].Valore = 1;
    VisualizzoDatiTranRil(t);
    EXPECT_TRUE(t.TipoTrans(1).Value());
    EXPECT_FALSE(t.TipoTrans(1).Enabled());
}

TEST_F(TranRilTest, OpenLoop_SegmentsBetweenValidPoints)
{
    TranRil &t = Apro("V93M");
    for (int c = 0; c < 16; ++c)
        p.ParametriOL[std::size_t(c)].Valore = 100;
    VisualizzoDatiTranRil(t);
    // Sixteen points make fifteen segments. A column is 100 units wide with its point in the
    // middle, so segment c runs from 100c + 50 to 100c + 150, and the last one ends at 1550.
    for (int c = 0; c < 15; ++c) {
        EXPECT_TRUE(t.Multi(c).Visible()) << c;
        EXPECT_NEAR(t.Multi(c).X1(), 100 * c + 50, 0.5) << c;
        EXPECT_NEAR(t.Multi(c).X2(), 100 * c + 150, 0.5) << c;
    }
    EXPECT_NEAR(t.Multi(14).X2(), 1550, 0.5);
    const ecu::ParametroEsteso &r = p.ParametriOL[0];
    // Height is the value's place between the parameter's minimum and maximum, as a percentage.
    EXPECT_NEAR(t.Multi(0).Y1(), (100 - r.Minimo) / (r.Massimo - r.Minimo) * 100, 0.5);

    // Both values make point 3 invalid, but just -1 blanks its cell; a value above the maximum is
    // still printed, which the null text stands for. Segments 2 and 3 both touch that point and
    // vanish, while segment 4 starts at the next point and stays.
    const struct { double valore; const char *testo; } casi[] = {{-1, ""}, {r.Massimo + 1, nullptr}};
    for (const auto &c : casi) {
        p.ParametriOL[3].Valore = c.valore;
        VisualizzoDatiTranRil(t);
        const QString atteso = c.testo ? QLatin1String(c.testo) : QString::number(int(c.valore));
        EXPECT_EQ(t.ParamOL.TextMatrix(1, 3), atteso);
        EXPECT_FALSE(t.Multi(3).Visible());
        EXPECT_FALSE(t.Multi(2).Visible());
        EXPECT_TRUE(t.Multi(4).Visible());
    }
}

TEST_F(TranRilTest, ColdStart_LockedOnlineBelowVersion8)
{
    // The lock needs both conditions, a version below 8 and being online: version 7 offline is
    // free to edit. The values are displayed even when the boxes are locked.
    const struct { int versione; bool offline; bool bloccato; } casi[] = {{7, false, true}, {8, false, false}, {7, true, false}};
    for (const auto &c : casi) {
        kline::stato().VersioneSoftware = c.versione;
        shell::stato().ModoOffline = c.offline;
        TranRil &t = Apro();
        p.DatiFreddo.Valore = {-10, 20, 60};
        VisualizzoDatiTranRil(t);
        // Offline mode is put back once the display has run, before the next case opens its
        // screen.
        shell::stato().ModoOffline = false;
        EXPECT_EQ(t.DatoFreddo(0).Text().trimmed(), QStringLiteral("-10.0"));
        EXPECT_EQ(t.DatoFreddo(2).Text().trimmed(), QStringLiteral("60.0"));
        EXPECT_EQ(t.Parametri.Enabled(), !c.bloccato) << c.versione;
        EXPECT_EQ(t.DatoFreddo(1).Enabled(), !c.bloccato) << c.versione;
        EXPECT_EQ(t.DatoSmagrimento.Enabled(), !c.bloccato) << c.versione;
        schermo.reset();
    }
}

TEST_F(TranRilTest, Resets_OverThePresentColumns_ValueOnly)
{
    TranRil &t = Apro();
    // Sensor fitted and signal 2 leave one column, so the resets may touch index 0 only. Index 1
    // keeps its 77, and the saved value 40 survives because a reset changes just the current
    // value.
    p.AbilSensoriTranRil.Valore = 0x01;
    p.SegnaleGiriTranRil.Valore = 2;
    p.SoglieTransitori[1].Valore = 77;
    p.SoglieTransitori[0].ValoreSalvato = 40;
    VisualizzoDatiTranRil(t);
    ASSERT_EQ(t.Transit.Cols(), 1);
    t.AzzeroTransitori();
    t.AzzeroRilasci();
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 1000);
    EXPECT_EQ(p.SoglieTransitori[0].ValoreSalvato, 40);
    EXPECT_EQ(p.SoglieTransitori[1].Valore, 77);
    EXPECT_EQ(t.Transit.TextMatrix(1, 0), QStringLiteral("  1000"));
    EXPECT_EQ(p.SoglieRilasci[0].Valore, -1000);
    EXPECT_EQ(t.PortataR.TextMatrix(0, 0).trimmed(), QStringLiteral("0"));
    // The single thresholds expected after both resets, compared as stored numbers and as the box
    // text padded to eight characters.
    const struct { int i; double v; } soglie[] = {{0, -1}, {2, 1}, {3, 1}, {4, 100}, {5, 1}, {7, 1}, {8, 1}, {9, 100}};
    for (const auto &s : soglie) {
        EXPECT_EQ(p.SoglieTranRil[std::size_t(s.i)].Valore, s.v) << s.i;
        EXPECT_EQ(t.Soglia(s.i).Text(), AllineatoA(QString::number(int(s.v)), 8)) << s.i;
    }
}

TEST(InterpoloLineare, NoClampingAndNoDivisionByZero)
{
    EXPECT_DOUBLE_EQ(InterpoloLineare(5, 0, 10, 0, 100), 50);
    // An input beyond the range is extrapolated, 20 on 0 to 10 giving 200, so a caller that needs
    // limits must apply them itself. The range may also run downwards, and one of zero width gives
    // 0 rather than the lower output.
    EXPECT_DOUBLE_EQ(InterpoloLineare(20, 0, 10, 0, 100), 200);
    EXPECT_DOUBLE_EQ(InterpoloLineare(900, 900, -900, -90, 90), -90);
    EXPECT_DOUBLE_EQ(InterpoloLineare(3, 2, 2, 1, 7), 0);
}

TEST_F(TranRilTest, Live_StatesDerivativesAndCylinders)
{
    TranRil &t = Apro();
    p.AbilSensoriTranRil.Valore = 0x11;
    // Flag values 1 and 6 and descent state 2 have no text of their own and fall back to the 99
    // entry. The derivative is a signed 16-bit number: 0xFFFF is -1, while 40000 is -25536 and is
    // shown held at -1000.
    const struct { int flag; int discesa; int alimentazione; int pos; int cilindri; int maschera;
                   const char *trans; const char *strategia; const char *minimo; const char *rilascio; const char *dpos; } casi[] = {
        {0, 5, 17, 0xFFFF, 4, 0x05, "STATOT.0", "STATO.5", "STATO.4", "STATO.0", "-1"},
        {3, 2, 73, 40000, 4, 0x05, "STATOT.3", "STATO.99", "STATO.0", "STATO.4", "-1000"},
        {1, 0, 0, 500, 4, 0x05, "STATOT.99", "STATO.0", "STATO.0", "STATO.0", "500"},
        {6, 4, 70, 0, 4, 0x05, "STATOT.99", "STATO.4", "STATO.4", "STATO.0", "0"},
    };
    for (const auto &c : casi) {
        ecusim::ValoriLive v;
        v.flagTransitori = c.flag;
        v.statoDiscesa = c.discesa;
        v.statoAlimentazione = c.alimentazione;
        v.derivataPositiva = c.pos;
        v.cilindri = c.cilindri;
        v.mascheraCilindri = c.maschera;
        // The simulated throttle signal rises 38 per percent from 700, so 2220 must read 40.
        v.tps = 700 + 38 * 40;
        Live(v);
        EXPECT_EQ(Dato(2), Testo("STATOTRANS", c.trans)) << c.flag;
        EXPECT_EQ(Dato(7), Dato(2));
        EXPECT_EQ(Dato(6), Testo("STRATEGIA", c.strategia)) << c.discesa;
        EXPECT_EQ(Dato(8), Testo("STRATEGIA", c.minimo)) << c.alimentazione;
        EXPECT_EQ(Dato(9), Testo("STRATEGIA", c.rilascio)) << c.alimentazione;
        EXPECT_EQ(Dato(0), QLatin1String(c.dpos)) << c.pos;
        EXPECT_EQ(Dato(10), QStringLiteral("40"));
        EXPECT_EQ(Dato(11), QStringLiteral("40"));
    }
    // Four cylinders light the first four of eight lamps. Mask 0x05 has bits 0 and 2 set, so those
    // two are green and the other two red.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t.Cilindro(i).Visible(), i < 4) << i;
        EXPECT_EQ(t.LabCil(i).Visible(), i < 4) << i;
    }
    EXPECT_EQ(t.Cilindro(0).BackColor(), Verde);
    EXPECT_EQ(t.Cilindro(1).BackColor(), Rosso);
    EXPECT_EQ(t.Cilindro(2).BackColor(), Verde);
    EXPECT_EQ(t.Cilindro(3).BackColor(), Rosso);
    ecusim::ValoriLive nove;
    // More cylinders than there are lamps hides all eight instead of showing the first eight.
    nove.cilindri = 9;
    Live(nove);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(t.Cilindro(i).Visible()) << i;

    // A short answer: the missing items read "--------", the lamps stay.
    ecusim::ValoriLive quattro;
    // The full answer brings the lamps up first, so the one cut to 20 bytes can show that it
    // leaves them alone.
    Live(quattro);
    Live(quattro, 20);
    EXPECT_EQ(Dato(2), QStringLiteral("--------"));
    EXPECT_EQ(Dato(8), QStringLiteral("--------"));
    EXPECT_EQ(Dato(10), QStringLiteral("50"));
    EXPECT_TRUE(t.Cilindro(3).Visible());
}

TEST_F(TranRilTest, Live_FilmModelShowsTheEstimatedFlowCorrection)
{
    Apro("V93M");
    ecusim::ValoriLive v;
    v.derivataPositiva = 512;
    Live(v);
    // In the film model this field goes to label 14 with another scale, 512 reading 50, and label
    // 0, where the classic screen shows it, stays empty.
    EXPECT_EQ(Dato(14), QStringLiteral("50"));
    EXPECT_EQ(Dato(0), QString());
}

TEST_F(TranRilTest, Live_ArrowsOverTheColumnOfTheEngineSpeed)
{
    TranRil &t = Apro();
    p.SegnaleGiriTranRil.Valore = 1;
    const double cella = t.Transitori.Width();
    // Places are measured from the left of the grid. 1300 is halfway between breakpoints 2 (1200)
    // and 3 (1400), hence two whole columns and a half; 4100 lies past the last breakpoint, 4000,
    // and hides the arrows.
    const struct { int giri; bool mostrate; double x; } casi[] = {
        {1200, true, 1 * cella + t.Transit.ColWidth(0)},   // on breakpoint 2: the end of section 1
        {800, true, 0},                                    // the first breakpoint
        {1300, true, 2 * cella + t.Transit.ColWidth(0) * 0.5},
        {4100, false, 0},                                  // above the last
    };
    for (const auto &c : casi) {
        ecusim::ValoriLive v;
        v.giri = c.giri;
        Live(v);
        EXPECT_EQ(t.FrecciaTrans.Visible(), c.mostrate) << c.giri;
        EXPECT_EQ(t.FrecciaRil.Visible(), c.mostrate) << c.giri;
        EXPECT_FALSE(t.FrecciaOL.Visible());
        if (c.mostrate) {
            // The centre of the arrow is compared, not its left edge.
            EXPECT_NEAR(t.FrecciaTrans.Left() + t.FrecciaTrans.Width() / 2.0, t.Transit.Left() + c.x, 20) << c.giri;
        }
        EXPECT_EQ(Dato(12), QString::number(c.giri));
        EXPECT_EQ(Dato(13), QString::number(c.giri));
    }
    // Without the RPM signal the arrows keep where they are.
    p.SegnaleGiriTranRil.Valore = 2;
    ecusim::ValoriLive v;
    v.giri = 1300;
    Live(v);
    EXPECT_FALSE(t.FrecciaTrans.Visible());
}

TEST_F(TranRilTest, Live_StripChartRebuildsAtAnEndOfItsRange_ElseOneSegment)
{
    TranRil &t = Apro();
    p.AbilSensoriTranRil.Valore = 0x10;
    // A reference, so the range read further down is the current one; alto below is a copy that
    // keeps the earlier top for comparison.
    auto &lambda = ecu::statoLive().CatalogoCanali[ecu::Canale::Lambda1];
    auto campione = [&](int mv) {
        ecusim::ValoriLive v;
        v.lambda1 = mv;
        Live(v);
    };
    campione(450);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, 0);
    const double alto = lambda.MassimoScala;
    EXPECT_DOUBLE_EQ(t.Grafico.ScaleTop(), alto);   // rebuilt on the new range
    // Just above the bottom of the range, so the sample fits and the chart is extended rather than
    // rebuilt.
    campione(lambda.MinimoScala + 1);
    // Inside the range: one segment to the new point, the scale as it was.
    EXPECT_EQ(ecu::statoLive().CampioneVideata, 1);
    EXPECT_DOUBLE_EQ(t.Grafico.ScaleTop(), alto);
    EXPECT_DOUBLE_EQ(t.Grafico.CurrentX, 1);
    // 100 above the old top forces the range to grow, and the chart must take over the new top.
    campione(int(alto) + 100);
    EXPECT_GT(lambda.MassimoScala, alto);
    EXPECT_DOUBLE_EQ(t.Grafico.ScaleTop(), lambda.MassimoScala);
    EXPECT_EQ(t.Grafico.toolTip().trimmed(), QString::number(int(alto) + 100));
    EXPECT_EQ(t.SegnaLambda.toolTip(), t.Grafico.toolTip());
}

TEST_F(TranRilTest, Live_ProbeNotFitted_ChartsUntouched)
{
    TranRil &t = Apro("V93M");
    p.SegnaleGiriTranRil.Valore = 1;
    p.AbilSensoriTranRil.Valore = 0x00;
    VisualizzoDatiTranRil(t);
    EXPECT_EQ(t.SegnaLambda.Caption(), Testo("TranRil", "SEGNALAMBDA.1"));
    // A copy of the picture, to prove that an answer without a fitted probe draws nothing. The
    // arrow still follows the engine speed, since it depends on the signal and not on the probe.
    const QImage prima = t.GraficoLambda.Image();
    ecusim::ValoriLive v;
    v.giri = 1300;
    Live(v);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, -1);
    EXPECT_EQ(t.GraficoLambda.Image(), prima);
    EXPECT_TRUE(t.FrecciaOL.Visible());

    // Fitted: one dot per answer at the speed's place, scaled by the probe option.
    p.AbilSensoriTranRil.Valore = 0x10;
    v.lambda1 = 600;
    Live(v);
    EXPECT_NE(t.GraficoLambda.Image(), prima);
    // 1600 is sixteen columns of 100 units, and 2 is the index of the breakpoint just below 1300,
    // which is 1200. With the first probe option a reading of 600 lands at height 50.
    const double x = ecu::CalcoloPosizioneGiri(p.BreakpointGiri, 1600, 16, 2, 1300);
    EXPECT_NE(t.GraficoLambda.Point(x, 50), t.GraficoLambda.BackColor());
    // Either probe option clears the dots, the chosen one too.
    t.Sonda15(0).Click();
    EXPECT_EQ(t.GraficoLambda.Point(x, 50), t.GraficoLambda.BackColor());
    t.Sonda15(1).setValue(true);
    Live(v);
    // On the other option the full scale is 5200, so the same 600 lands at about 11.5.
    EXPECT_NE(t.GraficoLambda.Point(x, 600.0 * 100 / 5200), t.GraficoLambda.BackColor());
}

TEST_F(TranRilTest, SecondRecord_ColdStartAndInjectionTimes)
{
    TranRil &t = Apro();
    // After the two leading bytes come 16-bit words, low byte first: 0x0400 = 1024 reads as 0.0
    // and 0x0258 = 600 as 78.6. The last two words, 1000 and 1100, feed the injection times.
    ecu::InterpretoDatiTempoReale(QByteArray("\x61\xAB\x00\x04\x58\x02\xE8\x03\x4C\x04", 10));
    EXPECT_EQ(t.DatoSmagr.Text(), QStringLiteral("0.0"));
    EXPECT_EQ(t.TempH2O.Text(), QStringLiteral("78.6"));
    EXPECT_FALSE(t.DatoM(0).Caption().isEmpty());
    // Cut after the first word, so the temperature and the times are missing and must show dashes
    // instead of their earlier values.
    ecu::InterpretoDatiTempoReale(QByteArray("\x61\xAB\x00\x04", 4));
    EXPECT_EQ(t.TempH2O.Text(), QStringLiteral("--------"));
    EXPECT_EQ(t.DatoM(1).Caption(), QStringLiteral("--------"));
}

TEST_F(TranRilTest, AdvancedPanel_ShownAndHidden)
{
    TranRil &t = Apro("V93M");
    EXPECT_FALSE(t.TransAltro.Visible());
    // The button and the panel take turns: opening the panel hides the button, and cancelling
    // brings it back. The panel is disabled as well as hidden.
    t.AvanzateTra.Click();
    EXPECT_TRUE(t.TransAltro.Visible());
    EXPECT_TRUE(t.TransAltro.Enabled());
    EXPECT_FALSE(t.AvanzateTra.Visible());
    t.AnnullaAltro.Click();
    EXPECT_FALSE(t.TransAltro.Visible());
    EXPECT_FALSE(t.TransAltro.Enabled());
    EXPECT_TRUE(t.AvanzateTra.Visible());
}

TEST_F(TranRilTest, Layout_ButtonsAndChartAtTheBottom)
{
    TranRil &t = Apro();
    t.show();
    // The layout is measured after the pending show and resize events have run; read earlier, the
    // sizes could still be the old ones.
    QCoreApplication::processEvents();
    const int w = t.ScaleWidth(), h = t.ScaleHeight();
    EXPECT_NEAR(t.Esci.Left() + t.Esci.Width() / 2, w / 2, 20);
    // The exit button starts 1.2 of its own heights above the bottom edge, which leaves a gap of a
    // fifth of its height beneath it. The chart must end level with the button.
    EXPECT_NEAR(t.Esci.Top(), h - 1.2 * t.Esci.Height(), 20);
    EXPECT_NEAR(t.Grafico.Top() + t.Grafico.Height(), t.Esci.Top() + t.Esci.Height(), 20);
    EXPECT_NEAR(t.Grafico.Left() + t.Grafico.Width(), t.BoxTR.Left() + t.Cartelle.Width(), 20);
    EXPECT_EQ(t.Ripristina.Top(), t.Esci.Top());
    EXPECT_LT(t.SalvaConf.Top(), t.Ripristina.Top());
    EXPECT_GT(t.DatoM(0).Left(), t.Labtr(28).Left());
    EXPECT_GT(t.Labtr(29).Left(), t.MisComm(9).Left());
}

// Runs the layout check on the same fixture, once for each pair of language and edition.
class DisposizioneTranRil : public TranRilTest, public ::testing::WithParamInterface<std::tuple<const char *, const char *>>
{
};

TEST_P(DisposizioneTranRil, TextsFitAndNothingOverlapsOnEachTab)
{
    const auto [lingua, edizione] = GetParam();
    const QString nome = QString::fromLatin1(lingua);
    // The language file is copied into the test's own folder before the opening, as the screen is
    // built with the texts of the language chosen there.
    QFile::copy(QStringLiteral(CARTELLA_DATI "/") + nome + QStringLiteral(".L93"), cartella.file(nome + QStringLiteral(".L93")));
    shell::stato().Lingua = nome;
    TranRil &t = Apro(edizione);
    t.show();
    QCoreApplication::processEvents();
    // The live labels with their longest texts.
    ecusim::ValoriLive v;
    v.giri = 6000;
    v.flagTransitori = 3;
    v.statoDiscesa = 5;
    Live(v);
    // The defects are joined into one text and compared with an empty one, so a failure prints the
    // whole list.
    EXPECT_EQ(provaschermi::DifettiDisposizione(t).join(u'\n').toStdString(), "") << "screen";
    // Opens the advanced panel so that its controls are laid out and checked with the tabs.
    t.MostroAvanzate();
    for (int i = 0; i < TelaioTranRil::NumeroCartelle; ++i) {
        if (!t.Cartelle.TabVisible(i))
            continue;
        t.Cartelle.setTab(i);
        // A page just brought to the front gets its final layout when the events are processed, so
        // it is checked after that.
        QCoreApplication::processEvents();
        EXPECT_EQ(provaschermi::DifettiDisposizione(t.Cartelle.Page(i)).join(u'\n').toStdString(), "") << "tab " << i;
    }
}

// Two languages by two editions make four runs, the editions being one classic and one film model,
// so both sets of tabs are covered.
INSTANTIATE_TEST_SUITE_P(TranRil, DisposizioneTranRil,
                         ::testing::Combine(::testing::Values("INGLESE", "ITALIANO"), ::testing::Values("93 KPW", "V93M KPW")),
                         [](const auto &i) {
                             std::string n = std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param);
                             // Test names may hold just letters, digits and underscores, so the
                             // blank in the edition is replaced: "INGLESE_93 KPW" becomes
                             // "INGLESE_93_KPW".
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

}  // namespace tranriltest
