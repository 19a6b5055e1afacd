// The display timers without the widgets: the value labels' texts and colours, the
// hexadecimal display of the test message, the window move with its reload from the history,
// the redraw after a scale change and the plot step, on a view that writes everything down.
#include "AmbienteGrafici.h"
#include "VistaFinta.h"

#include "charts/Storico.h"
#include "charts/StatoGrafici.h"
#include "ecu/live/TestiLive.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <cmath>
#include <optional>

namespace charttests {
namespace {

using charts::TestiStato;
using ecu::statoLive;
namespace Canale = ecu::Canale;
using platform::colour::Black;
using platform::colour::Green;
using platform::colour::Red;
using platform::colour::Yellow;

// Texts that tell by themselves which entry was used. States 0 and 2 to 5 have their own; state 1
// has none, and the cases below expect the "other" text T99 for it, as for 6 or 2.5.
TestiStato Testi()
{
    TestiStato t;
    for (int v : {0, 2, 3, 4, 5})
        t.transitorio[std::size_t(v)] = QStringLiteral("T") + QString::number(v);
    t.transitorioAltro = QStringLiteral("T99");
    t.commutatore[0] = QStringLiteral("petrol");
    t.commutatore[1] = QStringLiteral("gas");
    return t;
}

// Fixture for the display ticks: a temporary folder for the history, the default channel selection
// and a view that notes the calls. The tests drive it through Campione, which does the work of the
// sampling and of the timer in turn.
class Visualizzo : public AmbienteGrafici
{
protected:
    void SetUp() override
    {
        AmbienteGrafici::SetUp();
        shell::stato().reset();
        shell::stato().PercorsoApp = cartella.path();
        // The selection is made after the reset, because the tests look up their slots in it.
        charts::ImpostoSelezionePredefinita();
    }
    void TearDown() override
    {
        shell::stato().reset();
        AmbienteGrafici::TearDown();
    }

    // Puts a text straight into the current sample, without aligning it or registering a sample;
    // enough for the tests that call the label functions directly.
    static void Testo(int slot, const char *testo) { ecu::stato().DatiTempoReale[0].Dato[std::size_t(slot)] = QString::fromLatin1(testo); }
    // Returns -1 for a channel that is not selected. Some callers use the result as an index
    // without a check, so they rely on the default selection holding the channel.
    static int SlotDi(int canale)
    {
        const auto &s = ecu::stato().CanaliSelezionati;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (s[k].Canale == canale)
                return int(k);
        return -1;
    }
    // Looks the slot up without creating an entry, so an empty result means that the label was
    // never given colours, which differs from being given the normal green on black.
    static std::optional<std::pair<platform::Colour, platform::Colour>> Colori(const VistaFinta &v, int slot)
    {
        const auto c = v.colori.find(slot);
        if (c == v.colori.end())
            return std::nullopt;
        return c->second;
    }

    // One sample through the intake a period after the last (or after the given seconds):
    // the texts of the charted slots; then a tick unless asked not to.
    void Campione(const std::map<int, QString> &testi, double dopo = 0.1, bool tick = true)
    {
        // The clock moves before the sample is registered, because the sample's time is measured
        // from it.
        orologio.advance(dopo);
        // Slots that are not named keep the text of the sample before.
        for (const auto &[slot, testo] : testi)
            ecu::stato().DatiTempoReale[0].Dato[std::size_t(slot)] = ecu::TestoADestra(testo);
        ecu::RegistroCampione(ecu::SorgenteCanali());
        // Without the tick the sample stays pending, so the next tick has more than one to draw.
        if (tick)
            charts::TickVisDati(testi_, vista);
    }
    // Charts 0 and 1 show P1 (slot 4) and MAP (slot 5), on a reset history.
    void DueGrafici()
    {
        // The reset makes the next sample number 1, drawn at x = 1, on which the expected
        // coordinates rest.
        charts::AzzeroStorico(ecu::StoricoCanali);
        auto &g = ecu::stato().CanaliGrafici;
        g[0] = {Canale::P1, Canale::P1, 4};
        g[1] = {Canale::MAP, Canale::MAP, 5};
    }

    testsupport::TempFolder cartella;
    TestiStato testi_ = Testi();
    VistaFinta vista;
};

TEST_F(Visualizzo, Labels_StatusTextsAndColoursOfTheStateTemperatureLevelAndFeedChannels)
{
    const int trans = SlotDi(Canale::FLAGTRANS);
    const int com = SlotDi(Canale::STATOCOM);
    const int livello = SlotDi(Canale::LIVELLOGAS);
    const int gas = SlotDi(Canale::TEMPGAS);
    const int alim = SlotDi(Canale::STATOALIM);
    const int dcB = SlotDi(Canale::DCINJB);
    const int tonB = SlotDi(Canale::TONINJB);
    // The labels are gone through in slot order and the level takes its colour from a switch state
    // already met, so the cases need this order.
    ASSERT_LT(com, livello) << "the default selection has the switch before the level";
    using Coppia = std::pair<platform::Colour, platform::Colour>;
    // The limits lie between neighbouring cases: a gas temperature below 0 turns yellow and 0 does
    // not, a duty cycle of 99 turns yellow and 98.9 does not. The injection time takes the colour
    // of its duty cycle, whatever its own value. Switch 2 shows the petrol text and a red level, 3
    // the gas text and a green one.
    const struct
    {
        const char *nome;
        std::map<int, const char *> testi;
        std::map<int, QString> attesi;
        // An empty value demands that the slot got no colours in this pass; slots not listed are
        // not checked.
        std::map<int, std::optional<Coppia>> colori;
    } casi[] = {
        {"FLAGTRANS 0", {{trans, "       0"}}, {{trans, "T0"}}, {}},
        {"FLAGTRANS 2", {{trans, "2"}}, {{trans, "T2"}}, {}},
        {"FLAGTRANS 5", {{trans, "5"}}, {{trans, "T5"}}, {}},
        {"FLAGTRANS 1", {{trans, "1"}}, {{trans, "T99"}}, {}},
        {"FLAGTRANS 6", {{trans, "6"}}, {{trans, "T99"}}, {}},
        {"FLAGTRANS 2.5", {{trans, "2.5"}}, {{trans, "T99"}}, {}},
        {"FLAGTRANS missing", {{trans, "--------"}}, {{trans, "--------"}}, {}},
        {"switch 3 then level", {{com, "3"}, {livello, "50"}}, {{com, "gas"}, {livello, "50"}},
         {{livello, Coppia{Green, Black}}}},
        {"switch 2 then level", {{com, "2"}, {livello, "50"}}, {{com, "petrol"}}, {{livello, Coppia{Black, Red}}}},
        {"switch missing", {{com, "--------"}}, {{com, "--------"}}, {{livello, std::nullopt}}},
        {"gas temperature -0.5", {{gas, "-0.5"}}, {{gas, "-0.5"}}, {{gas, Coppia{Black, Yellow}}}},
        {"gas temperature 0", {{gas, "0"}}, {{gas, "0"}}, {{gas, Coppia{Green, Black}}}},
        {"duty cycle 99", {{dcB, "99"}, {tonB, "12.5"}}, {{dcB, "99"}, {tonB, "12.5"}},
         {{dcB, Coppia{Black, Yellow}}, {tonB, Coppia{Black, Yellow}}}},
        {"duty cycle 98.9", {{dcB, "98.9"}}, {}, {{dcB, Coppia{Green, Black}}, {tonB, Coppia{Green, Black}}}},
        {"feed 200", {{alim, "200"}}, {{alim, "200"}}, {{alim, Coppia{Black, Green}}}},
        {"feed 21", {{alim, "21"}}, {}, {{alim, Coppia{Black, Red}}}},
        {"feed 64", {{alim, "64"}}, {}, {{alim, Coppia{Black, Yellow}}}},
        {"feed 100", {{alim, "100"}}, {}, {{alim, Coppia{Green, Black}}}},
        {"feed missing", {{alim, "--------"}}, {{alim, "--------"}}, {{alim, std::nullopt}}},
        {"empty slot", {{24, "********"}}, {{24, "********"}}, {{24, std::nullopt}}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Clears the colours noted for the case before, which would otherwise pass for colours
        // given in this one.
        vista.Azzero();
        // Each case starts from "0" in the slots, so its texts are the only difference from the
        // others.
        for (int i = 0; i < ecu::NumeroSlotLive; ++i)
            Testo(i, "0");
        for (const auto &[slot, testo] : c.testi)
            Testo(slot, testo);
        charts::EtichetteCanali(testi_, vista);
        // The labels number 25 in each case, so slot 24 in the last case is the final one.
        EXPECT_EQ(vista.testi.size(), 25u);
        for (const auto &[slot, testo] : c.attesi)
            EXPECT_EQ(vista.testi[slot], testo) << slot;
        for (const auto &[slot, colori] : c.colori)
            EXPECT_EQ(Colori(vista, slot), colori) << slot;
    }
}

TEST_F(Visualizzo, Labels_TheSwitchStateColoursOnlyALevelShownAfterIt)
{
    auto &s = ecu::stato().CanaliSelezionati;
    // The default order has the switch in slot 2 and the level in slot 9. Once swapped, the level
    // is labelled before the switch has been read, and the state 3 comes too late to colour it.
    std::swap(s[2], s[9]);   // the level in slot 2, the switch in slot 9
    Testo(2, "50");
    Testo(9, "3");
    charts::EtichetteCanali(testi_, vista);
    EXPECT_EQ(vista.testi[9], QStringLiteral("gas"));
    EXPECT_FALSE(Colori(vista, 2)) << "the level keeps its colours";
}

TEST_F(Visualizzo, Labels_AnInjectionTimeWithoutItsDutyCycleNeverChangesColour)
{
    auto &s = ecu::stato().CanaliSelezionati;
    // A channel of -1 leaves the slot empty, so there is no duty cycle from which the injection
    // time could take a colour.
    s[std::size_t(SlotDi(Canale::DCINJB))].Canale = -1;
    Testo(SlotDi(Canale::TONINJB), "30");
    charts::EtichetteCanali(testi_, vista);
    EXPECT_FALSE(Colori(vista, SlotDi(Canale::TONINJB)));
}

TEST_F(Visualizzo, Hexadecimal_RoundedTwoDigitsAtATimeWithTheTwosComplementAndTheEnds)
{
    const struct
    {
        const char *testo;
        const char *atteso;
    } casi[] = {
        {"20", "14H"},          {"255", "FFH"},         {"4095", "0FFFH"},     {"10", "0AH"},
        {"256", "0100H"},       {"-1", "FFFFFFFFH"},    {"2147483648", "80000000H"},
        {"4294967295", "FFFFFFFFH"}, {"4294967296", "--------"}, {"-2147483648", "80000000H"},
        {"-2147483649", "--------"}, {"--------", "00H"},  {"2.5", "02H"},       {"3.5", "04H"},
        {"  0", "00H"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(charts::FormattoEsadecimale(QString::fromLatin1(c.testo)), QString::fromLatin1(c.atteso)) << c.testo;
}

TEST_F(Visualizzo, TestMessageLabels_TextOrHexadecimalWithoutColours)
{
    auto &canali = statoLive().CanaliProva;
    // A TipoVis of 1 selects the hexadecimal form for this channel; the next one keeps its text,
    // with the leading blanks removed.
    canali[0].TipoVis = 1;
    Testo(0, "     255");
    Testo(1, "   12.50");
    charts::EtichetteProva(vista);
    EXPECT_EQ(vista.testi[0], QStringLiteral("FFH"));
    EXPECT_EQ(vista.testi[1], QStringLiteral("12.50"));
    EXPECT_TRUE(vista.colori.empty());
}

// The formatter alone would turn the missing text into 00H, a value that looks real. The labels
// therefore have to show the dashes for a hexadecimal channel as well.
TEST_F(Visualizzo, TestMessageLabels_AbsentWhileTheEcuIsSilent_TheHexadecimalOnesToo)
{
    auto &canali = statoLive().CanaliProva;
    canali[0].TipoVis = 1;
    canali[0].Nome = canali[1].Nome = QStringLiteral("X");
    Testo(0, "     255");
    Testo(1, "   12.50");
    ecu::SegnoSilenzio(ecu::SorgenteProva());
    // Silence counts as new data, so that the next tick replaces the old values on the screen.
    EXPECT_TRUE(statoLive().NuoviDatiProva);
    charts::EtichetteProva(vista);
    EXPECT_EQ(vista.testi[0], ecu::TestoMancante());
    EXPECT_EQ(vista.testi[1], ecu::TestoMancante());
}

TEST_F(Visualizzo, Tick_WithoutANewSampleDoesNothing)
{
    DueGrafici();
    // With the flag down the tick returns before the labels, not just before the plot.
    statoLive().NuoviDatiGrafici = false;
    charts::TickVisDati(testi_, vista);
    EXPECT_TRUE(vista.testi.empty());
    EXPECT_TRUE(vista.tratti.empty());
}

// The lines of a chart depend on that chart's own values: the gap in chart 1 at sample 2 makes its
// sample 3 a point, while chart 0 goes on with lines.
TEST_F(Visualizzo, Plot_APointFirstThenLinesAndAGapStartsAgainWithAPoint)
{
    DueGrafici();
    Campione({{4, "1500"}, {5, "400"}});
    Campione({{4, "1510"}, {5, "--------"}});
    Campione({{4, "1505"}, {5, "410"}});
    EXPECT_EQ(vista.tratti, (std::vector<std::string>{"0 punto 1,1500", "1 punto 1,400", "0 linea 1,1500-2,1510",
                                                      "0 linea 2,1510-3,1505", "1 punto 3,410"}));
    // The tick takes the flag down, so a second tick does not draw the same sample again.
    EXPECT_FALSE(statoLive().NuoviDatiGrafici);
    // After drawing, the current sample has been copied to entry 1, where the next one finds its
    // predecessor.
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Campione, 3);
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Dato[4], ecu::stato().DatiTempoReale[0].Dato[4]);
}

// With the newest sample alone, the line would run flat from 1500 to 1500 and the 1900 between
// them would be lost. The tick therefore goes through the pending samples in order, and for each
// through the charts.
TEST_F(Visualizzo, Plot_EverySampleSinceTheLastTickIsDrawn_OldestFirst)
{
    DueGrafici();
    Campione({{4, "1500"}, {5, "400"}});
    // Two samples before the next tick: a peak between them is drawn, not cut short.
    Campione({{4, "1900"}, {5, "410"}}, 0.1, false);
    Campione({{4, "1500"}, {5, "400"}});
    EXPECT_EQ(vista.tratti, (std::vector<std::string>{"0 punto 1,1500", "1 punto 1,400", "0 linea 1,1500-2,1900",
                                                      "1 linea 1,400-2,410", "0 linea 2,1900-3,1500", "1 linea 2,410-3,400"}));
    vista.Azzero();
    charts::TickVisDati(testi_, vista);
    EXPECT_TRUE(vista.tratti.empty()) << "nothing new, nothing drawn";
}

// The x comes from the measured time and not from the count: 5.1 s at 100 ms are 51 places, so the
// third sample goes from x 2 to 53, although its number is 3.
TEST_F(Visualizzo, Plot_SamplesLieWhereTheirMeasuredTimesPutThem)
{
    DueGrafici();
    Campione({{4, "1500"}, {5, "400"}});
    Campione({{4, "1510"}, {5, "410"}});
    // The ECU silent for 5 s: the next sample 51 periods on.
    Campione({{4, "1520"}, {5, "420"}}, 5.1);
    EXPECT_EQ(vista.tratti.back(), "1 linea 2,410-53,420");
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Campione, 3) << "the numbers go on one by one";
    // Time is counted from the first sample, which is at 0: 0.1 + 5.1 = 5.2 s, not the 5.3 s that
    // the clock has moved.
    EXPECT_NEAR(ecu::stato().DatiTempoReale[0].Tempo, 5.2, 1e-9);
}

// Sample 300 reaches the edge of the 300-wide window, which then starts at 50, one of its 6
// divisions further on. That tick prepares the charts again with their time axes and draws the
// history back on them.
TEST_F(Visualizzo, WindowMove_Sample300MovesTo50WithSecondsAxesAndEveryChartFromTheHistory)
{
    DueGrafici();
    for (int n = 1; n < 300; ++n)
        Campione({{4, QString::number(1500 + n % 10)}, {5, QString::number(400 + n % 7)}});
    EXPECT_EQ(statoLive().InizioFinestra, 0);
    // Forgets the first 299 samples, so the counts below belong to the tick that moves the window.
    vista.Azzero();
    Campione({{4, "1500"}, {5, "400"}});
    EXPECT_EQ(statoLive().InizioFinestra, 50);
    ASSERT_EQ(vista.preparati.size(), 2u);
    for (const auto &p : vista.preparati) {
        EXPECT_TRUE(p.asseTempo);
        // Start 50 x 0.1 s = 5 s, end (50 + 300) x 0.1 s = 35 s.
        EXPECT_DOUBLE_EQ(p.scala.secondiInizio, 5.0);
        EXPECT_DOUBLE_EQ(p.scala.secondiFine, 35.0);
        EXPECT_EQ(p.scala.taccheX, 6);
    }
    EXPECT_EQ(vista.ricariche, 1);
    for (int k : {0, 1}) {
        const auto &c = vista.storico[std::size_t(k)].chiamate;
        // From sample 300 back to 49, whose line enters the window.
        ASSERT_EQ(c.size(), 252u) << k;
        EXPECT_EQ(c.front(), k == 0 ? "punto 250,1500" : "punto 250,400");
        EXPECT_EQ(c.back().substr(0, 8), "linea 0,") << c.back();
        // The last line ends at x = 49 - 50 = -1, left of the window; the first dash in the search
        // text is the separator.
        EXPECT_NE(c.back().find("--1,"), std::string::npos) << c.back();
    }
    // After the move the step draws its own line in the new coordinates: sample 299 at x 249 with
    // 400 + 5 = 405, then sample 300 at 250.
    EXPECT_EQ(vista.tratti.back(), "1 linea 249," + std::to_string(400 + 299 % 7) + "-250,400");
    // Nothing more until the window's edge comes again.
    vista.Azzero();
    Campione({{4, "1501"}, {5, "401"}});
    EXPECT_EQ(vista.ricariche, 0);
    EXPECT_TRUE(vista.preparati.empty());
}

// The reload serves the charts together, so a change in one scale has both traces drawn again,
// though only the chart with the new scale has its background prepared.
TEST_F(Visualizzo, ScaleChange_AValueOutsideTheScaleRedrawsEveryChartInTheSameTick)
{
    DueGrafici();
    for (int n = 1; n <= 20; ++n)
        Campione({{4, "1500"}, {5, "400"}});
    // Kept before the outlier, since the scale is widened in the same tick that shows it.
    const double alto = Canale(Canale::P1).MassimoScala;
    vista.Azzero();
    Campione({{4, "9000"}, {5, "400"}});
    EXPECT_GT(Canale(Canale::P1).MassimoScala, alto);
    ASSERT_EQ(vista.preparati.size(), 1u) << "only the chart whose scale changed";
    EXPECT_EQ(vista.preparati[0].grafico, 0);
    // The window has not moved, so the time axis stays as it is.
    EXPECT_FALSE(vista.preparati[0].asseTempo);
    EXPECT_DOUBLE_EQ(vista.preparati[0].scala.alto, Canale(Canale::P1).MassimoScala);
    EXPECT_EQ(vista.ricariche, 1);
    // One point and 20 lines for 21 samples: the newest one is already part of the reload.
    EXPECT_EQ(vista.storico[0].chiamate.size(), 21u);
    EXPECT_EQ(vista.storico[1].chiamate.size(), 21u) << "the other chart is drawn again too";
    EXPECT_EQ(vista.storico[0].chiamate.front(), "punto 21,9000");
    // The scale drawn is noted as the current one; if the two differed, the change would still
    // look pending.
    EXPECT_EQ(Canale(Canale::P1).MassimoDisegnato, Canale(Canale::P1).MassimoScala);
}

// The window width and its step come from the axis set here: at sample 100 the window moves on by
// one division, 100 / 4 = 25. Sample 99 is then at x 74 and sample 100 at 75.
TEST_F(Visualizzo, TestMessage_TheWindowFollowsItsSampleAxis)
{
    charts::AzzeroStorico(ecu::StoricoProva);
    auto &a = statoLive().AsseCampioniProva;
    a.Minimo = 0;
    a.Massimo = 100;
    a.Tacche = 4;
    auto &canali = statoLive().CanaliProva;
    canali[0].Nome = QStringLiteral("Pressione");
    ecu::stato().CanaliGraficiProva[0] = {0, 0, 0};
    for (int n = 1; n <= 100; ++n) {
        // Clears the notes just before the last sample, so that the single reload counted below is
        // the one caused by the move.
        if (n == 100)
            vista.Azzero();
        ecu::stato().DatiTempoReale[0].Dato[0] = ecu::TestoASinistra(QString::number(n));
        orologio.advance(0.1);
        ecu::RegistroCampione(ecu::SorgenteProva());
        charts::TickVisDatiProva(vista);
    }
    EXPECT_EQ(statoLive().InizioFinestra, 25);
    EXPECT_EQ(vista.ricariche, 1);
    // The minimum last drawn has caught up with the one displayed, so no scale change is left
    // waiting.
    EXPECT_EQ(canali[0].MinimoPrecedente, canali[0].MinimoVisualizzato);
    EXPECT_EQ(vista.tratti.back(), "0 linea 74,99-75,100");
}

} // namespace
} // namespace charttests
