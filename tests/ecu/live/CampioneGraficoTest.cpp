/*
 * Checks how incoming live values become stored samples and chart axis ranges. The first tests
 * call CalcoloScalaGrafico directly. The next ones write texts into DatiTempoReale[0] and close
 * them with AggiungoCampione, which stores a sample in the ring CampioniRecenti and updates the
 * channel's data and display ranges. The last ones work on the ring CampioniVideata, whose points
 * the caller fills in. All of it runs on shared state, so the selection and the texts must be in
 * place before a sample is closed.
 */
#include "AmbienteLive.h"

#include "ecu/live/TestiLive.h"

#include <QFile>

#include <cmath>
#include <ostream>

namespace ecutest {
namespace {

using ecu::statoLive;
using namespace ecu::Canale;

// The first four values are the input and the last three the expected result. The function returns
// only the two ends, so passo is checked through their distance.
struct CasoScala
{
    double minimo, massimo;
    int percentuale, tacche;
    double passo, basso, alto;
};

void PrintTo(const CasoScala &c, std::ostream *os)
{
    *os << c.minimo << ".." << c.massimo << " margin " << c.percentuale << " divisions " << c.tacche;
}

class ScalaGrafico : public ::testing::TestWithParam<CasoScala>
{
};

TEST_P(ScalaGrafico, WholeStepsAroundTheDataRange_MiddleJustAboveTheData)
{
    const CasoScala &c = GetParam();
    double basso = 0, alto = 0;
    ecu::CalcoloScalaGrafico(c.minimo, c.massimo, c.percentuale, c.tacche, basso, alto);
    EXPECT_EQ(basso, c.basso);
    EXPECT_EQ(alto, c.alto);
    EXPECT_EQ(alto - basso, c.tacche * c.passo);
    EXPECT_EQ(alto, std::floor(alto));
    // Distance from the middle of the data to the middle of the axis. Putting the upper end on the
    // next whole number above the centred position shifts the axis up by more than 0 and at most
    // 1.
    const double sopra = (alto + basso) / 2 - (c.minimo + c.massimo) / 2;
    EXPECT_GT(sopra, 0);
    EXPECT_LE(sopra, 1);
}

// The expected steps fit the span plus the margin on both sides, divided by the divisions, plus 1,
// rounded half to even. For 0..100 that is 104 / 10 + 1 = 11.4, so 11 and an axis 110 long.
// Centred on 50 it would end at 105, and the next whole number gives -4..106. A single value such
// as 20..20 still gets step 1.
INSTANTIATE_TEST_SUITE_P(Casi, ScalaGrafico,
                         ::testing::Values(CasoScala{0, 100, 2, 10, 11, -4, 106},
                                           CasoScala{20, 20, 2, 10, 1, 16, 26},
                                           CasoScala{0, 0, 2, 10, 1, -4, 6},
                                           CasoScala{0, 300, 1, 6, 52, -5, 307},
                                           CasoScala{-50, -10, 2, 10, 5, -54, -4},     // negative range
                                           CasoScala{0.2, 0.7, 2, 10, 1, -4, 6},       // fractional range
                                           CasoScala{0, 15, 0, 10, 2, -2, 18},         // 2.5 rounds to 2
                                           CasoScala{-10.5, 10.5, 0, 2, 12, -11, 13}));  // 11.5 rounds to 12

TEST(ScalaGraficoSenzaPasso, NoDivisionNegativeMarginOrHugeSpanKeepTheDisplayRange)
{
    struct Caso { const char *nome; double minimo, massimo; int percentuale, tacche; };
    // Inputs that give no usable step. A margin of -60 percent on both sides turns a span of 100
    // into -20, and -20 / 10 + 1 is -1.
    const Caso casi[] = {
        {"no division", 0, 10, 2, 0},
        {"negative divisions", 0, 10, 2, -3},
        {"margin -60: step -1", 0, 100, -60, 10},
        {"span beyond 32 bits", -1e12, 1e12, 2, 10},
        {"not a number", 0, std::nan(""), 2, 10},
    };
    for (const Caso &c : casi) {
        // Arbitrary starting ends that no calculation here would produce, so finding them again
        // proves that the outputs were left alone.
        double basso = -7, alto = 93;
        EXPECT_NO_THROW(ecu::CalcoloScalaGrafico(c.minimo, c.massimo, c.percentuale, c.tacche, basso, alto)) << c.nome;
        EXPECT_EQ(basso, -7) << c.nome;
        EXPECT_EQ(alto, 93) << c.nome;
    }
}

class ChiusuraCampione : public AmbienteLive
{
protected:
    ecu::CanaleCatalogo &Voce(int id) { return statoLive().CatalogoCanali.at(std::size_t(id)); }
    void Testi(std::initializer_list<const char *> testi)
    {
        // Fills the slots from 0 upwards. Slots beyond the list keep the text they had.
        int s = 0;
        for (const char *t : testi)
            ecu::stato().DatiTempoReale[0].Dato.at(std::size_t(s++)) = QString::fromLatin1(t);
    }
};

// Slot 1 receives a number although no channel is assigned to it, so the stars must come from the
// missing channel and not from the text.
TEST_F(ChiusuraCampione, SlotWithoutChannelShowsStarsAndNonNumbersShowDashes)
{
    Seleziono({P1, -1, MAP, STATOCOM, STATOALIM, STATOAUTOMAPPA});
    Testi({"    1500", "    9999", "        ", "--------", "    abcd", "      12"});
    ecu::AggiungoCampione();
    EXPECT_EQ(Testo(0), QStringLiteral("    1500"));
    EXPECT_EQ(Testo(1), ecu::TestoSenzaCanale());   // the first -1 is not the end here
    EXPECT_EQ(Testo(2), ecu::TestoMancante());
    EXPECT_EQ(Testo(3), QStringLiteral("--------"));  // state channels keep their text
    EXPECT_EQ(Testo(4), QStringLiteral("    abcd"));
    EXPECT_EQ(Testo(5), QStringLiteral("      12"));
    EXPECT_EQ(Testo(29), ecu::TestoSenzaCanale());
    // The ring holds blanks for the slot without a channel.
    const ecu::CampioneLive &anello = statoLive().CampioniRecenti[0];
    // The ring index counts from 0 and the sample number from 1, so sample n is stored in slot (n
    // - 1) modulo 621.
    EXPECT_EQ(statoLive().IndiceCampioniRecenti, 0);
    EXPECT_EQ(anello.Dato[1], ecu::TestoVuoto());
    EXPECT_EQ(anello.Dato[0], QStringLiteral("    1500"));
    EXPECT_EQ(anello.Campione, 1);
}

// The first sample sets both data ends to 20, and the display range 16..26 is computed from that
// single value. Later samples leave the display range alone until one reaches an end.
TEST_F(ChiusuraCampione, FirstSampleSetsTheRanges_LaterOnesWidenThemAtTheEnds)
{
    Seleziono({P1});
    Testi({"      20"});
    ecu::AggiungoCampione();
    EXPECT_EQ(Voce(P1).MinimoDati, 20);
    EXPECT_EQ(Voce(P1).MassimoDati, 20);
    EXPECT_EQ(Voce(P1).MinimoScala, 16);
    EXPECT_EQ(Voce(P1).MassimoScala, 26);

    Testi({"      24"});   // inside the display range: only the data range moves
    ecu::AggiungoCampione();
    EXPECT_EQ(Voce(P1).MassimoDati, 24);
    EXPECT_EQ(Voce(P1).MassimoScala, 26);

    Testi({"      26"});   // reaches the upper end: computed again from 20..26
    ecu::AggiungoCampione();
    EXPECT_EQ(Voce(P1).MassimoDati, 26);
    EXPECT_EQ(Voce(P1).MinimoScala, 14);
    EXPECT_EQ(Voce(P1).MassimoScala, 34);
}

TEST_F(ChiusuraCampione, SampleTimesAreMeasuredOnTheClockFromTheFirst_TheRingWrapsAfterSlot620)
{
    Seleziono({P1});
    // A fixed acquisition time that must not influence the sample times: counting it per sample
    // would miss the 5 s gap checked below.
    ecu::ImpostoTempoAcqDati([] { return 100; });
    // The first sample at 0, then as the answers came: 100 ms, 5 s of silence, 102 ms.
    const double passi[] = {0.0, 0.1, 5.0, 0.102};
    const double tempi[] = {0.0, 0.1, 5.1, 5.202};
    for (int i = 1; i <= 622; ++i) {
        // The clock has to move before the sample is closed, because the sample takes its time at
        // that moment.
        orologio.advance(i <= 4 ? passi[i - 1] : 0.1);
        Testi({"       5"});
        ecu::AggiungoCampione();
        if (i <= 4) {
            EXPECT_NEAR(statoLive().TempoCampione, tempi[i - 1], 1e-9) << i;
            EXPECT_DOUBLE_EQ(statoLive().CampioniRecenti[std::size_t(i - 1)].Tempo, statoLive().TempoCampione);
        }
    }
    EXPECT_EQ(statoLive().NumeroCampione, 622);
    EXPECT_EQ(statoLive().IndiceCampioniRecenti, 0);
    // Sample 622 has overwritten sample 1 in slot 0.
    EXPECT_EQ(statoLive().CampioniRecenti[0].Campione, 622);
}

} // namespace
} // namespace ecutest

namespace ecutest {
namespace {

class LimitiVideata : public AmbienteLive
{
protected:
    // Points numbered from 0 in slots 0.., the values given.
    void Punti(std::initializer_list<double> valori)
    {
        int n = 0;
        for (double v : valori) {
            // The second value is the first one negated, so a test can tell which of the two was
            // read.
            statoLive().CampioniVideata.at(std::size_t(n)) = ecu::PuntoGrafico{v, -v, n};
            ++n;
        }
    }
    ecu::CanaleCatalogo &Lambda() { return statoLive().CatalogoCanali[ecu::Canale::Lambda1]; }
};

TEST_F(LimitiVideata, PointsAdvanceTheRingAndWidenTheirChannel)
{
    statoLive().InizioFinestra = 5;
    statoLive().CampioniVideata[7].Campione = 7;
    ecu::AzzeroPuntiVideata();   // as a calibration screen opens its chart
    EXPECT_EQ(statoLive().InizioFinestra, 0);
    EXPECT_EQ(statoLive().CampioniVideata[7].Campione, -1);
    // The call returns the new point by reference. The caller stores the value in it and then
    // reports the same value to AggiornoIntervalloCanale, since advancing alone does not touch the
    // channel's ranges.
    ecu::PuntoGrafico &primo = ecu::AvanzoPuntoVideata();
    primo.Valore = 20;
    ecu::AggiornoIntervalloCanale(ecu::Canale::Lambda1, 20);
    EXPECT_EQ(primo.Campione, 0);
    EXPECT_EQ(statoLive().IndiceCampioniRecenti, 0);
    EXPECT_EQ(Lambda().MinimoScala, 16);
    EXPECT_EQ(Lambda().MassimoScala, 26);
    for (int i = 1; i <= 111; ++i)
        ecu::AvanzoPuntoVideata();
    EXPECT_EQ(statoLive().CampioneVideata, 111);
    // This ring has 111 slots but shares its index variable with the longer ring of recent
    // samples, so point 111 lands in slot 111 - 111 = 0.
    EXPECT_EQ(statoLive().IndiceCampioniRecenti, 0);   // slot 0 after slot 110
    ecu::AggiornoIntervalloCanale(ecu::Canale::Lambda1, 22);   // inside: only the data range
    EXPECT_EQ(Lambda().MassimoDati, 22);
    EXPECT_EQ(Lambda().MassimoScala, 26);
}

// The walk goes back from slot 4 to the start of the window at point 2, so it sees 120, 50 and
// 200. The values 999 and 10 lie before the window and must not count.
TEST_F(LimitiVideata, DataRangeOverTheWindow_DisplayRangeOnlyWidens)
{
    Punti({999, 10, 200, 50, 120});
    statoLive().InizioFinestra = 2;
    Lambda().MinimoScala = 0;
    Lambda().MassimoScala = 1000;
    ecu::AggiornoLimitiCanale(statoLive().CampioniVideata, 4, ecu::Canale::Lambda1, 0);
    EXPECT_EQ(Lambda().MinimoDati, 50);
    EXPECT_EQ(Lambda().MassimoDati, 200);
    EXPECT_EQ(Lambda().MinimoScala, 0);      // already contains the data
    EXPECT_EQ(Lambda().MassimoScala, 1000);

    // The last argument selects the second values, -200, -50 and -120. They fall below the display
    // range 0..1000, so this time it has to change.
    ecu::AggiornoLimitiCanale(statoLive().CampioniVideata, 4, ecu::Canale::Lambda1, 1);   // second values
    EXPECT_EQ(Lambda().MinimoDati, -200);
    EXPECT_EQ(Lambda().MassimoDati, -50);
    EXPECT_LT(Lambda().MinimoScala, -200);
    EXPECT_GT(Lambda().MassimoScala, -50);
}

// From slot 0 the walk visits slots 110, 109, 108 and 107. The empty point holds the value 0 and
// point 0 holds -70, so counting either would pull the minimum below the expected 5.
TEST_F(LimitiVideata, WalkSkipsEmptyPointsWrapsAroundAndStopsAtPointZero)
{
    auto &punti = statoLive().CampioniVideata;
    punti[0] = ecu::PuntoGrafico{30, 0, 111};
    punti[110] = ecu::PuntoGrafico{40, 0, 110};
    punti[109] = ecu::PuntoGrafico{0, 0, -1};       // empty
    punti[108] = ecu::PuntoGrafico{5, 0, 108};
    punti[107] = ecu::PuntoGrafico{-70, 0, 0};      // point 0: not counted
    statoLive().InizioFinestra = 100;
    ecu::AggiornoLimitiCanale(punti, 0, ecu::Canale::Lambda1, 0);
    EXPECT_EQ(Lambda().MinimoDati, 5);
    EXPECT_EQ(Lambda().MassimoDati, 40);
    ecu::AggiornoLimitiCanale(punti, -1, ecu::Canale::Lambda1, 0);   // no point: nothing
    EXPECT_EQ(Lambda().MinimoDati, 5);
}

} // namespace
} // namespace ecutest
