/*
 * Checks two calculations behind the charts: where the window of samples starts, and how the
 * scales are fitted to the samples inside it. The first is a pure function run over a table of
 * cases. The second reads the ring of recent samples, walking back from the newest, and writes the
 * observed range and then the scale of the channels, once for the chart record and once for the
 * test message.
 */
#include "AmbienteGrafici.h"

#include "charts/Finestra.h"
#include "ecu/live/TestiLive.h"

#include <QString>

#include <ostream>

namespace charttests {
namespace {

using ecu::statoLive;
using namespace ecu::Canale;

// When fallito is true, inizio holds 7, the value the test puts in beforehand.
struct CasoScorrimento
{
    double campione, minimo, massimo;
    int tacche;
    bool fallito;
    int inizio;
};

// GoogleTest finds this by the type's namespace and prints it for a failing case in place of the
// raw bytes.
void PrintTo(const CasoScorrimento &c, std::ostream *os)
{
    *os << "sample " << c.campione << " window " << c.minimo << ".." << c.massimo << " divisions " << c.tacche;
}

class Scorrimento : public ::testing::TestWithParam<CasoScorrimento>
{
};

// With 0..300 in 6 divisions the step is 50. Sample 349 ends the window at 350, so it starts at
// 350 - 300 = 50; sample 350 is not below that division, so the end moves to 400 and the start to
// 100.
TEST_P(Scorrimento, TheWindowEndsAtTheFirstWholeDivisionAboveTheSample)
{
    const CasoScorrimento &c = GetParam();
    std::int32_t inizio = 7;
    // The function returns true on failure and then leaves the start untouched.
    EXPECT_EQ(charts::CalcoloScorrimento(c.campione, c.minimo, c.massimo, c.tacche, inizio), c.fallito);
    EXPECT_EQ(inizio, c.inizio);
}

INSTANTIATE_TEST_SUITE_P(Casi, Scorrimento,
                         ::testing::Values(CasoScorrimento{300, 0, 300, 6, false, 50},
                                           CasoScorrimento{349, 0, 300, 6, false, 50},
                                           CasoScorrimento{350, 0, 300, 6, false, 100},
                                           CasoScorrimento{650, 100, 400, 6, false, 400},
                                           CasoScorrimento{300, 0, 2, 6, true, 7},     // step rounds to 0
                                           CasoScorrimento{300, 0, 300, 0, true, 7},   // no division
                                           CasoScorrimento{4e9, 0, 300, 6, true, 7})); // start beyond 32 bits

class RiadattoScala : public AmbienteGrafici
{
protected:
    void SetUp() override
    {
        AmbienteGrafici::SetUp();
        auto &selezione = ecu::stato().CanaliSelezionati;
        selezione[0] = ecu::CanaleSelezionato{P1, 1, 1};
        selezione[1] = ecu::CanaleSelezionato{MAP, 1, 1};
        Canale(CAMPIONI).MinimoScala = 0;
        Canale(CAMPIONI).MassimoScala = 300;
        statoLive().InizioFinestra = 100;
    }
    // Ring slot i holds sample n with the texts of P1 and MAP.
    static void Slot(int i, int n, const char *p1, const char *map = "--------")
    {
        // An index outside the ring throws instead of writing past it.
        ecu::CampioneLive &c = statoLive().CampioniRecenti.at(std::size_t(i));
        c.Campione = n;
        c.Tempo = (n - 1) * 0.1;   // an even poll at 100 ms
        c.Dato[0] = QString::fromLatin1(p1);
        c.Dato[1] = QString::fromLatin1(map);
    }
};

TEST_F(RiadattoScala, WalkFromTheNewestInSlot1WrapsTo620AndStopsBeforeTheWindow)
{
    // The walk visits slots 1, 0, 620 and 619. P1 gives 10, 50, nothing for the dashes and -20,
    // hence -20..50; MAP has only 2000, as dashes do not count as zero.
    Slot(1, 105, "      10", "    2000");
    Slot(0, 104, "      50");
    Slot(620, 103, "--------");
    Slot(619, 102, "     -20");
    Slot(618, 99, "    1000");   // before the window: the walk ends here
    Slot(617, 98, "    2000");
    statoLive().IndiceCampioniRecenti = 1;
    Canale(CAMPIONI).MinimoDati = 5;
    Canale(TPS).MinimoScala = 40;   // never sampled: observed 0..0

    charts::CalcoloScalaAutomatica();

    EXPECT_EQ(Canale(P1).MinimoDati, -20);
    EXPECT_EQ(Canale(P1).MassimoDati, 50);
    EXPECT_EQ(Canale(MAP).MinimoDati, 2000);
    EXPECT_EQ(Canale(MAP).MassimoDati, 2000);
    double basso = 0, alto = 0;
    ecu::CalcoloScalaGrafico(-20, 50, 2, 10, basso, alto);
    EXPECT_EQ(Canale(P1).MinimoScala, basso);
    EXPECT_EQ(Canale(P1).MassimoScala, alto);
    // A range of a single value is widened around it: 0..0 becomes -4..6, just as 30 and 20 give
    // scales starting at 26 and 16 in the tests below.
    EXPECT_EQ(Canale(TPS).MinimoScala, -4);
    EXPECT_EQ(Canale(TPS).MassimoScala, 6);
    EXPECT_EQ(Canale(CAMPIONI).MinimoScala, 0);   // the sample axis is never re-scaled
    EXPECT_EQ(Canale(CAMPIONI).MassimoScala, 300);
}

TEST_F(RiadattoScala, AnEmptySlotEndsTheWalk_AnEmptyRingChangesNothing)
{
    Canale(P1).MinimoScala = 7;
    charts::CalcoloScalaAutomatica();
    EXPECT_EQ(Canale(P1).MinimoScala, 7);   // ring empty: not even re-scaled

    Slot(2, 150, "      30");
    Slot(1, -5, "    9999");   // negative: skipped
    Slot(0, 0, "   -9999");    // empty: ends the walk
    // Sample 140 lies inside the window, so its -9999 would show in the minimum if the walk went
    // past the empty slot.
    Slot(620, 140, "   -9999");
    statoLive().IndiceCampioniRecenti = 2;
    charts::CalcoloScalaAutomatica();
    EXPECT_EQ(Canale(P1).MinimoDati, 30);
    EXPECT_EQ(Canale(P1).MassimoDati, 30);
    EXPECT_EQ(Canale(P1).MinimoScala, 26);
}

TEST_F(RiadattoScala, TestMessageTwinUsesItsAxisAndItsNamedChannels)
{
    auto &canali = statoLive().CanaliProva;
    canali[0].Nome = QStringLiteral("Pressione");
    canali[1].Nome = QStringLiteral("   ");
    canali[1].MinimoVisualizzato = 3;
    // The axis minimum is added to the window start set in SetUp: 100 + 50 = 150, so sample 160
    // counts and 149 with its 900 does not.
    statoLive().AsseCampioniProva.Minimo = 50;   // the window starts at sample 150
    Slot(1, 160, "      20", "      99");
    Slot(0, 149, "     900", "      99");
    statoLive().IndiceCampioniRecenti = 1;

    charts::CalcoloScalaAutomaticaProva();

    EXPECT_EQ(canali[0].MinimoDati, 20);
    EXPECT_EQ(canali[0].MassimoDati, 20);
    EXPECT_EQ(canali[0].MinimoVisualizzato, 16);
    EXPECT_EQ(canali[0].MassimoVisualizzato, 26);
    // The 99 in this channel's slot is ignored because a name of blanks counts as none.
    EXPECT_EQ(canali[1].MinimoDati, 0);            // no name: not a channel
    EXPECT_EQ(canali[1].MinimoVisualizzato, 3);
    EXPECT_EQ(Canale(P1).MinimoScala, 0);          // the catalogue is not touched
}

} // namespace
} // namespace charttests
