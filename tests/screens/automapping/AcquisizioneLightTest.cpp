// The acquisition engine of the on-road auto-mapping, headless: a stub MappaLight view in
// front, the live sample's texts set by the test, the fake clock, the write queue observed.
// Petrol points, the fits, the gas correction loop, the completion of the gas points, the
// resumption and the guards.
#include "AmbienteLight.h"

#include "ecu/automapping/CalcoliLight.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/live/DatiLive.h"
#include "platform/forms/Units.h"
#include "screens/automapping/AcquisizioneLight.h"
#include "shell/Conversioni.h"

#include <cmath>

using namespace screens;
using namespace provalight;
namespace G = ecu::GrandezzaLight;
namespace S = ecu::SlotLight;
using F = FramePunti;
using P = PulsanteLight;

namespace {

// The lamp colour of a point with no samples yet. A restart brings a lamp back to it, and a
// completed point's lamp has passed through it before yellow and green.
constexpr std::uint32_t Bianco = 0xFFFFFF;

// Drives the acquisition step by step: a test puts the state number in FaseLight, feeds frames
// through Frame, then reads the shared state, the stub view and the queue of started writes. The
// states can be entered directly, so a test that starts halfway has to fill in by hand the sums,
// counts and averages that the earlier states would have left.
class MotoreLight : public AmbienteLight
{
protected:
    void SetUp() override
    {
        AmbienteLight::SetUp();
        ecu::statoLive().reset();
        ecu::PreparoDatiLight();
        InFronte(mappa, shell::CodiceVideata::MappaLight);
        Linea(1000, 0, 100);
        s.AcquisizioneLightAttiva = true;
    }
    // Loads the line QD = M * TON / 256 + Q together with the engine data. With 1600 and 4 the
    // displacement of one cylinder is 400, the number behind the expected flows further down.
    void Linea(double m, double q, double ton)
    {
        const std::pair<int, double> valori[] = {{S::M, m}, {S::Q, q}, {S::TonMin, ton}, {S::Cilindrata, 1600},
                                                 {S::Cilindri, 4}, {S::AbilSensori, 0x19}, {S::ConfigSensori, 0x22}};
        // Current and saved value start equal. A test that later changes only Valore therefore
        // leaves the saved one as it was here.
        for (auto [slot, v] : valori)
            Slot(slot).Valore = Slot(slot).ValoreSalvato = v;
    }
    // One 0xA8 frame with these texts, then the engine's step.
    void Frame(const QString &stato, const QString &giri, const QString &map, const QString &ton)
    {
        // The engine reads the live sample as text, which is why this overload exists: a test can
        // pass dashes or an empty string, which the numeric overload can't express.
        ecu::TestoLight(G::StatoCarburante) = stato;
        ecu::TestoLight(G::Giri) = giri;
        ecu::TestoLight(G::MAP) = map;
        ecu::TestoLight(G::TempoBenzina) = ton;
        AcquisiscoMappaLight();
    }
    void Frame(int stato, double giri, double map, double ton)
    {
        // QString::number keeps six significant digits by default. A value such as 1050.04 just
        // fits; one digit more would be rounded before the engine saw it.
        Frame(QString::number(stato), QString::number(giri), QString::number(map), QString::number(ton));
    }
    // A gas window: one frame opening it, the clock 2.5 s on, one frame closing it.
    void Finestra(double giri, double map, double ton)
    {
        // In a sampling state both frames of the window also count as samples of the point, so a
        // test about counts must allow for two of them or set the count between the frames.
        Frame(3, giri, map, ton);
        orologio.advance(2.5);
        Frame(3, giri, map, ton);
    }
    // Payload of the latest write started, empty when there was none. The list grows until a test
    // clears it, so a loop that wants the write of its own case has to clear coda.avvii first.
    QByteArray UltimaScrittura() const { return coda.avvii.empty() ? QByteArray() : coda.avvii.back().payload; }
    // References into the shared state, not copies: assigning a fresh AcquisizioneLight to g, as a
    // later test does, wipes the gas points the engine itself works on.
    ecu::AcquisizioneLight &b = s.AcquisizioniBenzina;
    ecu::AcquisizioneLight &g = s.AcquisizioniGas;
};

// ---- petrol points ---------------------------------------------------------------------

TEST_F(MotoreLight, PetrolSample_EngineSpeedWindowsAreExclusive_ARejectionRestartsThePoint)
{
    // The bounds are excluded on both sides: states 3 and 6 take speeds above 0 and below 1500,
    // state 9 takes those above 2500 and below 4000. So 1499 counts and 1500 restarts the point.
    struct Caso
    {
        int fase;
        double giri;
        bool valido;
    };
    const Caso casi[] = {{3, 0, false},    {3, 1, true},      {3, 1499, true},  {3, 1500, false},
                         {6, 1500, false}, {9, 2500, false},  {9, 2501, true},  {9, 3999, true},
                         {9, 4000, false}};
    for (const Caso &c : casi) {
        // States 3, 6 and 9 sample petrol points 0, 1 and 2.
        const int k = c.fase / 3 - 1;
        s.FaseLight = c.fase;
        // Five samples are already in, with MAP holding their sum and not an average. An accepted
        // frame makes the count 6, while a rejected one clears count and sum together.
        b.Campioni[std::size_t(k)] = 5;
        b.MAP[std::size_t(k)] = 5 * 400;
        // Point 1 is also checked against the idle pressure. With an idle average of 300 the limit
        // is 315, so the 400 of the frame passes and only the engine speed can cause the
        // rejection.
        b.MAP[0] = k == 1 ? 300 : b.MAP[0];
        // A text left from before shows that an accepted sample empties the warning line, and
        // doesn't merely leave it alone.
        mappa.segnalazione1 = QStringLiteral("x");
        Frame(1, c.giri, 400, 900);
        EXPECT_EQ(b.Campioni[std::size_t(k)], c.valido ? 6 : 0) << c.fase << " " << c.giri;
        EXPECT_EQ(mappa.segnalazione1, c.valido ? QString() : QStringLiteral("SEGNALAZIONE.11")) << c.giri;
        if (!c.valido) {
            EXPECT_EQ(b.MAP[std::size_t(k)], 0);
            EXPECT_EQ(mappa.PuntoDi(F::Benzina, k).colore, Bianco);
            EXPECT_EQ(mappa.PuntoDi(F::Benzina, k).conteggio, QStringLiteral("0"));
        }
    }
}

TEST_F(MotoreLight, PetrolPoint1_ThePressureMustExceed105PercentOfTheIdleAverage)
{
    s.FaseLight = 6;
    // Here MAP[0] is the finished average of point 0, so the limit is 400 * 1.05 = 420. Exactly
    // 420 is rejected, 420.1 is the first sample counted.
    b.MAP[0] = 400;
    Frame(1, 900, 420, 900);
    EXPECT_EQ(b.Campioni[1], 0);
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.12"));
    Frame(QStringLiteral("1"), QStringLiteral("900"), QStringLiteral("420.1"), QStringLiteral("900"));
    EXPECT_EQ(b.Campioni[1], 1);
    EXPECT_EQ(mappa.segnalazione1, QString());
}

TEST_F(MotoreLight, PetrolSample_NotOnPetrolOrNotANumber_RestartsSilently)
{
    // Each row spoils one thing in an otherwise good idle sample: the fuel state is 3 instead of
    // 1, the state is unreadable, the pressure is unreadable, the petrol time is empty.
    const std::array<QStringList, 4> casi = {QStringList{"3", "800", "300", "900"}, {"--------", "800", "300", "900"},
                                             {"1", "800", "--------", "900"}, {"1", "800", "300", ""}};
    for (const QStringList &t : casi) {
        s.FaseLight = 3;
        b.Campioni[0] = 12;
        // The old warning must survive, because this kind of restart clears the count without
        // writing to the warning line or leaving state 3.
        mappa.segnalazione1 = QStringLiteral("SEGNALAZIONE.11");
        Frame(t[0], t[1], t[2], t[3]);
        EXPECT_EQ(b.Campioni[0], 0) << t.join(' ').toStdString();
        EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.11"));
        EXPECT_EQ(s.FaseLight, 3);
    }
}

TEST_F(MotoreLight, PetrolPoint0_The50thSampleCompletesInTheSameFrame_LampsWhiteYellowGreen)
{
    s.FaseLight = 3;
    for (int i = 0; i < 50; ++i) {
        // Speeds cycle through 790, 800, 810 and times through 760, 768, 776, so the averages
        // differ from every single sample and a result taken from the last frame alone would show.
        Frame(1, 790 + i % 3 * 10, 300, 760 + i % 3 * 8);
        if (i == 29) {
            EXPECT_EQ(mappa.PuntoDi(F::Benzina, 0).colore, platform::colour::Yellow) << "count 30";
        }
        if (i < 49) {
            EXPECT_EQ(s.FaseLight, 3) << i;
        }
    }
    // The 50th frame both counts its sample and closes the point, so the state is already 5 when
    // the frame returns; no further frame is needed.
    EXPECT_EQ(s.FaseLight, 5);
    EXPECT_EQ(mappa.PuntoDi(F::Benzina, 0).colori, (std::vector<std::uint32_t>{Bianco, platform::colour::Yellow, platform::colour::Green}));
    EXPECT_EQ(mappa.PuntoDi(F::Benzina, 0).conteggio, QStringLiteral("50"));
    EXPECT_TRUE(b.Acquisito[0]);
    // Of the 50 samples 17 have 760, 17 have 768 and 16 have 776: 38392 / 50 = 767.84. The speeds
    // give 39990 / 50 = 799.8 in the same way. Completion replaces the sums by these averages in
    // the same arrays.
    EXPECT_NEAR(b.TON[0], 767.84, 1e-9);
    EXPECT_NEAR(b.Giri[0], 799.8, 1e-9);
    EXPECT_EQ(b.MAP[0], 300);
    // The average petrol time at idle becomes the TonMin of the map as well, replacing the 100 set
    // by the fixture.
    EXPECT_EQ(Slot(S::TonMin).Valore, b.TON[0]);
    EXPECT_EQ(mappa.segnalazione, QStringLiteral("SEGNALAZIONE.1"));
    EXPECT_TRUE(mappa.Ha("PulsantiA"));
    EXPECT_EQ(b.Portata[0], 0) << "not in the displacement mode";
}

// ---- fits ------------------------------------------------------------------------------

TEST_F(MotoreLight, Fits_DisplacementFlow_OnePointOrEqualTimes_AndTheV93MLine)
{
    s.KCarburante = 0.5;
    s.MAPZeroLight = 90;
    b.MAP[0] = 390;
    // (390 - 90) * 0.5 * 1600 / 4 = 60000. With 0 cylinders the result is 0, so the division is
    // never carried out on that value.
    EXPECT_EQ(ecu::CalcoloPortataPunto(0), 60000);
    Slot(S::Cilindri).Valore = 0;
    EXPECT_EQ(ecu::CalcoloPortataPunto(0), 0);

    ecu::AcquisizioneLight set;
    set.Acquisito = {true, false, false};
    set.TON = {500, 0, 0};
    set.Portata = {3000, 0, 0};
    ecu::CalcoloRettaLight(set, 1600, false);
    // One point can't fix a line, so the fit falls back to M = 256 and Q = 0, a slope of 1 in the
    // map's units, and ignores the point's own ratio of 3000 / 500 = 6.
    EXPECT_EQ(Slot(S::M).Valore, 256);
    EXPECT_EQ(Slot(S::Q).Valore, 0);
    set.Acquisito = {true, true, false};
    // Two points at the same time would mean dividing by a time difference of 0; the fit uses the
    // same fallback as for a single point.
    set.TON = {500, 500, 0};
    ecu::CalcoloRettaLight(set, 1600, false);
    EXPECT_EQ(Slot(S::M).Valore, 256);
    EXPECT_EQ(Slot(S::Q).Valore, 0);
    set.Acquisito = {true, true, true};
    set.TON = {100, 200, 300};
    set.Portata = {0, 1000, 2000};
    ecu::CalcoloRettaLight(set, 1600, false);
    // The flow rises by 1000 for every 100 of time, a slope of 10, stored as 10 * 256 = 2560.
    // Extended back to time 0 the line meets -1000.
    EXPECT_NEAR(Slot(S::M).Valore, 2560, 1e-9);
    EXPECT_NEAR(Slot(S::Q).Valore, -1000, 1e-9);

    s.AcquisizioniBenzina.Acquisito = {true, false, false};
    ecu::CalcoloPendenzaLight();
    // With a single petrol point there is no pressure difference to derive a slope from, and 1 is
    // used.
    EXPECT_EQ(s.PendenzaLight, 1);

    // V93M in the displacement mode: the line of the displacement whatever the points.
    shell::ImpostoEdizione(QStringLiteral("V93M"));
    // Cilindri was set to 0 above to test the flow; the displacement line needs it back at 4,
    // since without cylinders this edition ends in the slope error.
    Slot(S::Cilindri).Valore = 4;
    s.MappaCilindrata = true;
    s.FaseLight = 7;
    // Count and pressure as state 7 finds them after 50 samples: the sum 50 * 500, from which
    // completion makes the average 500.
    b.Campioni[1] = 50;
    b.MAP[1] = 50 * 500;
    Frame(1, 900, 500, 900);
    EXPECT_EQ(Slot(S::M).Valore, 8000);
    EXPECT_EQ(Slot(S::Q).Valore, -1600);
    // Shown in the records' own format, as at the screen's opening: no change of format mid-run.
    EXPECT_EQ(mappa.datiG[4], QStringLiteral("8000"));
    EXPECT_EQ(mappa.datiG[8], QStringLiteral("-1600"));
    EXPECT_EQ(mappa.segnalazione, QStringLiteral("SEGNALAZIONE.2"));
    EXPECT_EQ(s.FaseLight, 8);
    // The flow is computed from the average and not from the sum of 25000: 410 * 0.5 * 400 =
    // 82000.
    EXPECT_EQ(b.Portata[1], (500 - 90) * 0.5 * 1600 / 4);
}

TEST_F(MotoreLight, PetrolPoint2_ASlopeOfExactly0_GoesOnToTheInitialGasWrite)
{
    s.FaseLight = 10;
    s.DeltaPortataIniziale = 1024;
    // All three petrol times are 800 while the pressure goes from 300 to 700, so the slope is
    // exactly 0. That is accepted; only a negative slope stops the run at this step.
    b.Acquisito = {true, true, false};
    b.MAP = {300, 400, 50 * 700};
    b.TON = {800, 800, 50 * 800};
    b.Giri = {800, 900, 50 * 3000};
    b.Campioni = {50, 50, 50};
    Frame(1, 3000, 700, 800);
    EXPECT_EQ(s.PendenzaLight, 0);
    // 500 is midway between the lowest average, 300, and the highest, 700; the mean of all three
    // would be about 467.
    EXPECT_EQ(s.MAPMedioLight, 500);
    EXPECT_EQ(mappa.datiG[0], QStringLiteral("0.000"));
    EXPECT_EQ(s.FaseLight, 90);
    ASSERT_EQ(coda.avvii.size(), 1u);
    // The factor follows the two command bytes with its low byte first: 1024 is 0x0400 and goes
    // out as 00 04. State 90 then waits for this write to be confirmed.
    EXPECT_EQ(coda.avvii[0].payload, Hex("3b7c0004"));
    EXPECT_EQ(coda.avvii[0].codice, 271);
    // 0x64 is 100, the TonMin given by the fixture, low byte first like the factor.
    EXPECT_EQ(codaMessaggi().MessaggioLista[1].mid(10, 2), Hex("6400")) << "the line as read, TON min as set";
}

// ---- guards ----------------------------------------------------------------------------

TEST_F(MotoreLight, SlopeErrors_TheLineAsBefore_NothingQueued_TheRunStopped)
{
    // Three ways to the same stop. Whatever the cause, the line in the slots must remain the one
    // from before the fit, since the map would otherwise carry on with values the run has refused.
    struct Caso
    {
        const char *nome;
        const char *edizione;
        double cilindri;
        int fase;
    };
    const Caso casi[] = {{"NegativeMAfterPoint1", "93", 4, 7}, {"V93MWithNoCylinders", "V93M", 0, 7},
                         {"NegativeSlopeAfterPoint2", "93", 4, 10}};
    for (const Caso &c : casi) {
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        shell::stato().ProceduraGuidataAttiva = true;
        // Values the fit would not produce, set anew for each case, so that the checks on M and Q
        // below can tell a line left alone from one written over.
        Linea(1000, -50, 100);
        Slot(S::Cilindri).Valore = c.cilindri;
        coda.avvii.clear();
        s.MappaCilindrata = true;
        s.KCarburante = 0.5;
        s.FaseLight = c.fase;
        // A recorded state other than 0, to show that the stop clears it too: a later resumption
        // finds no run to go back to.
        s.FaseLightPrecedente = 6;
        // Flows falling as the times rise: a negative fitted M; pressures rising as the times
        // fall: a negative petrol slope.
        const bool punto1 = c.fase == 7;
        b.Acquisito = {true, !punto1, false};
        b.Campioni = {50, 50, 50};
        // For point 1 the time rises from 700 to 800, while the flow goes from 200000 down to (400
        // - MAPZeroLight) * 0.5 * 400, which is 80000 for a zero of 0. For point 2 the times fall
        // 900, 800, 700 as the pressures rise 300, 400, 500.
        b.MAP = {300, punto1 ? 50 * 400.0 : 400.0, 50 * 500};
        b.TON = {punto1 ? 700.0 : 900.0, punto1 ? 50 * 800.0 : 800.0, 50 * 700};
        b.Portata = {200000, 0, 0};
        Frame(1, c.fase == 7 ? 900 : 3000, 500, 700);
        EXPECT_EQ(Slot(S::M).Valore, 1000) << c.nome;
        EXPECT_EQ(Slot(S::Q).Valore, -50) << c.nome;
        EXPECT_TRUE(coda.avvii.empty()) << c.nome;
        EXPECT_EQ(s.FaseLight, 0) << c.nome;
        EXPECT_EQ(s.FaseLightPrecedente, 0) << c.nome;
        // The acquisition stays switched on although the state is 0: the run is over, but the
        // screen still offers Restart.
        EXPECT_TRUE(s.AcquisizioneLightAttiva) << c.nome;
        EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.14")) << c.nome;
        EXPECT_EQ(mappa.segnalazione, QString()) << c.nome;
        EXPECT_EQ(mappa.indicazioni, std::vector<int>{0});
        // Emptied so that the next case again expects exactly one entry.
        mappa.indicazioni.clear();
        EXPECT_EQ(mappa.pulsanti[P::TastoStart].visibile, false);
        EXPECT_EQ(mappa.pulsanti[P::Restart].visibile, true);
        EXPECT_EQ(mappa.pulsanti[P::Restart].abilitato, true);
        EXPECT_EQ(mappa.pulsanti[P::Precedente].visibile, false);
        EXPECT_EQ(mappa.pulsanti[P::TastoStop].abilitato, false);
        EXPECT_EQ(mappa.pulsanti[P::IndietroTar].abilitato, true);
    }
}

TEST_F(MotoreLight, InitialChangeOfMinus100_TheFirstFactorOnTheWireIs1)
{
    s.FaseLight = 131;
    s.FaseLightPrecedente = 100;
    // The change of -100 % makes the initial factor 0. The engine raises it to 1 before writing,
    // and keeps the raised value in FattoreCorrezioneLight too, so later steps, which multiply the
    // factor, have something to work on.
    s.DeltaPortataIniziale = (1 + -100 / 100.0) * 1024;
    Frame(3, 3000, 700, 800);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, Hex("3b7c0100"));
    EXPECT_EQ(s.FattoreCorrezioneLight, 1);
    EXPECT_EQ(s.FaseLight, 90);
}

// ---- the gas correction loop -------------------------------------------------------------

class GasLight : public MotoreLight
{
protected:
    // Starts with the petrol points finished, waiting in state 120 for the gas idle point. A
    // sample at 300 and 800 rpm is compared with petrol point 0 at the same pressure, so its error
    // is simply its time against 1000: 1060 gives +6 %.
    void SetUp() override
    {
        MotoreLight::SetUp();
        s.FaseLight = 120;
        s.PendenzaLight = 1;
        s.MAPMedioLight = 450;
        b.Acquisito = {true, true, true};
        b.MAP = {300, 600, 400};
        b.Giri = {800, 900, 3000};
        b.TON = {1000, 2000, 4000};
        g.MAP[1] = 600;
    }
};

TEST_F(GasLight, Correction_ErrorWindowOf25Seconds_FactorShownAndWrittenAlone)
{
    struct Caso
    {
        double ton;             // against a reference of 1000 ticks
        double fattore;
        const char *errore;
        std::uint32_t colore;
        const char *correzione;
    };
    // The step equals the error, held between -10 % and +10 %, and is cut to a third when the
    // error is within the maximum. So 6 % gives 1024 * 1.06 = 1085.44, 2 % gives a step of 0.67 %,
    // and 50 % is held at 10 %, giving 1126.4.
    const Caso casi[] = {{1060, 1085.44, "6.00", platform::colour::Red, "6.00"},
                         {1020, 1024 * (1 + 0.02 / 3), "2.00", platform::colour::Green, "0.67"},
                         {1500, 1126.4, "50.00", platform::colour::Red, "10.00"},
                         {500, 921.6, "-50.00", platform::colour::Red, "-10.00"}};
    for (const Caso &c : casi) {
        s.FaseLight = 120;
        // -1 means no window is open; the next gas frame with readable values opens one and stores
        // its time here.
        s.TempoFase = -1;
        s.FattoreCorrezioneLight = 1024;
        coda.avvii.clear();
        Frame(3, 800, 300, c.ton);
        EXPECT_TRUE(coda.avvii.empty()) << "the window is open";
        // The window is still open at 2.49 s and closes at 2.5 s, the bound included.
        orologio.advance(2.49);
        Frame(3, 800, 300, c.ton);
        EXPECT_TRUE(coda.avvii.empty());
        orologio.advance(0.01);
        Frame(3, 800, 300, c.ton);
        ASSERT_EQ(coda.avvii.size(), 1u) << c.ton;
        EXPECT_NEAR(s.FattoreCorrezioneLight, c.fattore, 1e-9) << c.ton;
        EXPECT_EQ(coda.avvii[0].codice, 270);
        EXPECT_EQ(coda.avvii[0].payload, ecu::PayloadCorrezioneLight(c.fattore));
        // -1 ends the list after the first message: a correction in the loop goes out alone, while
        // the initial and neutral writes, under code 271, are followed by a second message.
        EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
        EXPECT_EQ(mappa.errore, QString::fromLatin1(c.errore));
        EXPECT_EQ(mappa.coloreErrore, c.colore);
        EXPECT_EQ(mappa.correzione, QString::fromLatin1(c.correzione));
        EXPECT_EQ(s.FaseLight, 121);
        EXPECT_EQ(s.TempoFase, -1);
    }
    // The factor keeps its fraction in the state, but only the whole part is sent: 1085 is 0x043D,
    // written 3d 04.
    EXPECT_EQ(ecu::PayloadCorrezioneLight(1085.44), Hex("3b7c3d04"));
    // A write waiting for its confirmation: nothing.
    Frame(3, 800, 300, 1060);
    // In state 121 a frame doesn't even open a window, so no second correction can be computed
    // from samples taken before the first one is in force.
    EXPECT_EQ(s.TempoFase, -1);
}

TEST_F(GasLight, WaitingStates_ThePointComparedWith_ByPressureThenEngineSpeed)
{
    struct Caso
    {
        double giri, map;
        const char *errore;
    };
    // MAP 450 and above: point 1 (2000 ticks); below, above 1500 rpm point 2 (4000), else 0.
    const Caso casi[] = {{800, 450, "-6.25"}, {1501, 449, "-55.61"}, {1500, 449, "72.55"}};
    for (const Caso &c : casi) {
        s.FaseLight = 110;
        s.TempoFase = -1;
        // A slope other than 0 and a pressure away from the reference show how the two are
        // reconciled: the time is first brought to the reference pressure. At 450 against point 1
        // it is 1800 - 0.5 * (450 - 600) = 1875, and 1875 / 2000 is -6.25 %. At 449 and 1500 rpm
        // it is 1725.5 against 1000, or +72.55 %.
        s.PendenzaLight = 0.5;
        Finestra(c.giri, c.map, 1800);
        EXPECT_EQ(mappa.errore, QString::fromLatin1(c.errore)) << c.giri << " " << c.map;
        EXPECT_EQ(g.Campioni, (std::array<double, 3>{})) << "nothing kept while waiting";
    }
}

TEST_F(GasLight, ASlopeOf0_WindowsOpenAndCloseButNothingIsWritten)
{
    s.PendenzaLight = 0;
    // The error would be 20 %, well above the maximum, yet a slope of 0 suppresses the write. The
    // window still closes, and the state doesn't move on to wait for a confirmation.
    Finestra(800, 300, 1200);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(s.TempoFase, -1);
    EXPECT_EQ(s.FaseLight, 120);
}

TEST_F(GasLight, SideChanges_FromTheFifthEveryStepOnAValidSampleIsDividedBy3_NeverWhileWaiting)
{
    // Valid samples of the gas idle point, errors of +6 % and -6 % in turn.
    std::vector<double> passi;
    for (int i = 0; i < 7; ++i) {
        s.FaseLight = 122;
        const double prima = s.FattoreCorrezioneLight;
        // 1060 and 940 keep the error at 6 % on alternate sides. That is above the maximum, so a
        // step is not already cut to a third for being small, and any reduction comes from the
        // side changes.
        Finestra(800, 300, i % 2 ? 940 : 1060);
        ASSERT_EQ(s.FaseLight, 123) << i;
        // Plays the part of the control unit's answer. Without it the engine would remain in state
        // 123 and ignore the frames.
        ecu::ConfermoCorrezioneLight();
        passi.push_back(s.FattoreCorrezioneLight / prima - 1);
    }
    // Seven errors change side six times, the fifth change falling on i = 5. The counter stops at
    // 5, and from that step on 6 % becomes 2 %.
    EXPECT_EQ(s.InversioniLight, 5);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(std::abs(passi[std::size_t(i)]), i < 5 ? 0.06 : 0.02, 1e-12) << i;
    // While waiting for START the same error moves the factor by its full step.
    s.FaseLight = 120;
    const double prima = s.FattoreCorrezioneLight;
    Finestra(800, 300, 1060);
    EXPECT_NEAR(s.FattoreCorrezioneLight / prima - 1, 0.06, 1e-12);
    EXPECT_EQ(s.InversioniLight, 5);
}

TEST_F(GasLight, SamplingStates_TheirWindowsBoundsIncluded)
{
    struct Caso
    {
        int fase;
        double giri, map;
        const char *avviso;
    };
    // The limits follow the petrol reference: for 500 the pressure may go from 85 % to 135 %, or
    // 425 to 675, and for the 600 of point 1 from 510 to 810. Unlike on petrol the bounds are
    // included, so 1500 rpm is a valid speed for points 1 and 0.
    b.Giri[2] = 3000;
    b.MAP[2] = 500;
    const Caso casi[] = {{102, 2000, 425, ""},  {102, 4000, 675, ""},   {102, 1999, 500, "SEGNALAZIONE.11"},
                         {102, 4001, 500, "SEGNALAZIONE.11"}, {102, 3000, 424, "SEGNALAZIONE.12"},
                         {102, 3000, 676, "SEGNALAZIONE.12"}, {112, 1500, 510, ""}, {112, 0, 600, "SEGNALAZIONE.11"},
                         {112, 1501, 600, "SEGNALAZIONE.11"}, {112, 800, 811, "SEGNALAZIONE.12"},
                         {122, 800, 570, ""}, {122, 800, 570.5, "SEGNALAZIONE.12"}, {122, 1501, 300, "SEGNALAZIONE.11"}};
    for (const Caso &c : casi) {
        // The gas points are taken in reverse order: state 102 samples point 2, 112 point 1 and
        // 122 point 0.
        const auto h = std::size_t(2 - (c.fase - 102) / 10);
        s.FaseLight = c.fase;
        // With no window open each frame can only open one, so no correction is queued and the
        // count shows the verdict on the sample alone.
        s.TempoFase = -1;
        g.Campioni[h] = 3;
        // The gas idle pressure may reach 95 % of the gas pressure of point 1, here 570 of 600. It
        // has to be put back because the cases in state 112 used the same element as their running
        // sum.
        g.MAP[1] = c.fase == 122 ? 600 : g.MAP[1];
        Frame(QStringLiteral("3"), QString::number(c.giri), QString::number(c.map), QStringLiteral("1000"));
        EXPECT_EQ(mappa.segnalazione1, QString::fromLatin1(c.avviso)) << c.fase << " " << c.giri << " " << c.map;
        EXPECT_EQ(g.Campioni[h], *c.avviso ? 0 : 4) << c.fase << " " << c.giri << " " << c.map;
    }
}

TEST_F(GasLight, Accumulation_OnlyWhileTheLastCorrectionsErrorIsWithinTheMaximum)
{
    s.FaseLight = 122;
    // A sample is kept according to the error of the last correction, not to its own: at 6.0 the
    // point restarts although this frame matches the reference exactly.
    s.ErroreCorrezioneLight = 6.0;
    g.Campioni[0] = 7;
    Frame(3, 800, 300, 1000);
    EXPECT_EQ(g.Campioni[0], 0);
    EXPECT_EQ(s.ErroreStabileLight, 0);
    // The size of the error counts and not its sign, and the limit itself is allowed.
    s.ErroreCorrezioneLight = -5.0;
    Frame(3, 800, 300, 1000);
    EXPECT_EQ(g.Campioni[0], 1);
    EXPECT_EQ(g.Portata[0], ecu::CalcoloQDCorrente(1000));
    EXPECT_EQ(mappa.PuntoDi(F::Gas, 0).conteggio, QStringLiteral("1"));
    // Not on gas, or a text that is not a number: nothing at all.
    const double somma = s.SommaErroriLight;
    Frame(1, 800, 300, 1000);
    Frame(QStringLiteral("3"), QStringLiteral("--------"), QStringLiteral("300"), QStringLiteral("1000"));
    EXPECT_EQ(g.Campioni[0], 1);
    EXPECT_EQ(s.SommaErroriLight, somma);
    // The two are the valid frames above, including the one whose point was restarted: the error
    // average goes on even while samples of the point are being refused.
    EXPECT_EQ(s.CampioniErroreLight, 2);
}

TEST_F(GasLight, Accumulation_DecidedOnTheErrorAsItsTwoDecimalsShowIt_TheColourOnTheErrorComputed)
{
    struct Caso
    {
        double ton;             // against a reference of 1000 ticks, a maximum of 5 %
        std::uint32_t colore;
        double campioni;        // of the point after the window's correction, from 7
    };
    // Both errors show as "5.00", within the maximum: both keep their samples, though the one
    // above it is shown red.
    const Caso casi[] = {{1050.04, platform::colour::Red, 8}, {1049.96, platform::colour::Green, 8}, {1050.6, platform::colour::Red, 0}};
    // 1050.04 is an error of 5.004 % and 1049.96 one of 4.996 %. Rounded to 5.00 both pass the
    // decision on the samples, but the colour compares the unrounded value, hence one red and one
    // green. 1050.6 gives 5.06 and restarts the point.
    for (const Caso &c : casi) {
        s.FaseLight = 122;
        s.TempoFase = -1;
        s.ErroreMassimoLight = 5;
        s.ErroreCorrezioneLight = 0.0;
        Frame(3, 800, 300, c.ton);
        // Set after the opening frame, which has counted its own sample. From 7, the closing frame
        // alone then decides between 8 and 0, and it does so with the error it has just computed.
        g.Campioni[0] = 7;
        orologio.advance(2.5);
        Frame(3, 800, 300, c.ton);
        EXPECT_EQ(mappa.errore, c.ton < 1050.5 ? QStringLiteral("5.00") : QStringLiteral("5.06")) << c.ton;
        EXPECT_EQ(mappa.coloreErrore, c.colore) << c.ton;
        EXPECT_EQ(g.Campioni[0], c.campioni) << c.ton;
        ecu::ConfermoCorrezioneLight();
    }
}

TEST_F(GasLight, TheFrameThatQueuesACorrection_NeitherCompletesNorRestarts)
{
    s.FaseLight = 122;
    Frame(3, 800, 300, 1000);
    g.Campioni[0] = 49;
    orologio.advance(3);
    Frame(3, 800, 300, 1000);
    EXPECT_EQ(s.FaseLight, 123);
    // The 50th sample is counted, but the state has already moved to 123, so the completion waits.
    // It comes with the first frame after the confirmation.
    EXPECT_EQ(g.Campioni[0], 50);
    EXPECT_FALSE(g.Acquisito[0]);
    ecu::ConfermoCorrezioneLight();
    Frame(3, 800, 300, 1000);
    EXPECT_TRUE(g.Acquisito[0]);
    EXPECT_EQ(s.FaseLight, 124);
    // An invalid sample in the frame of a correction keeps the count.
    s.FaseLight = 112;
    g.Campioni[1] = 20;
    // Stands for a window opened 3 s ago, so the next frame closes it at once without a separate
    // opening frame.
    s.TempoFase = orologio.secondsSinceMidnight() - 3;
    Frame(3, 0, 600, 2000);
    EXPECT_EQ(s.FaseLight, 113);
    // A speed of 0 is outside the window of point 1 and would normally clear the count; the
    // correction in the same frame comes first and the 20 samples remain.
    EXPECT_EQ(g.Campioni[1], 20);
}

// ---- completion of the gas points --------------------------------------------------------

class CompletamentoGasLight : public GasLight
{
protected:
    // Gas point h with 49 samples at pressure map and engine speed giri, the 50th valid
    // sample at petrol time ton; the petrol reference at the same pressure.
    void Completo(int h, double map, double giri, double ton)
    {
        const auto i = std::size_t(h);
        // The inverse of the state numbering: point 2 is sampled in 102, point 1 in 112, point 0
        // in 122.
        s.FaseLight = 102 + 10 * (2 - h);
        s.TempoFase = -1;
        b.MAP[i] = map;
        b.Giri[i] = giri;
        b.TON[i] = ton;
        g.Campioni[i] = 49;
        g.MAP[i] = 49 * map;
        g.Giri[i] = 49 * giri;
        // Each flow is computed on the line in force, so the average of the 50 lies exactly on
        // that line at time ton. With the reference at the same time and pressure, the sample has
        // no error of its own.
        g.Portata[i] = 49 * ecu::CalcoloQDCorrente(ton);
        Frame(3, giri, map, ton);
        // A failed ASSERT leaves only this helper and not the calling test, whose later checks
        // still run.
        ASSERT_TRUE(g.Acquisito[i]);
    }
    // The petrol time at which the current line gives no flow.
    double ZeroLinea() const { return -p.ParametriLight[S::Q].Valore * 256 / p.ParametriLight[S::M].Valore; }
};

TEST_F(CompletamentoGasLight, AcceleratedPoint_TheLineGoesThroughAZeroFlowPointThatIsThenRemoved)
{
    struct Caso
    {
        double q, ton, tick, zero;
    };
    // The zero-flow time of the old line is held between 500 / tick and half the time of the
    // point. With M = 2560 and Q = -2000 it is 200: kept for a time of 1000, lowered to 150 for
    // 300. With Q = -100 it would be 10, and is raised to 500 / 8 = 62.5.
    const Caso casi[] = {{-2000, 1000, 6.510417, 200}, {-2000, 300, 6.510417, 150}, {-100, 1000, 8, 62.5}};
    for (const Caso &c : casi) {
        shell::edizione().TickCentralina = c.tick;
        Linea(2560, c.q, 100);
        g = ecu::AcquisizioneLight();
        coda.avvii.clear();
        Completo(2, 400, 3000, c.ton);
        EXPECT_NEAR(ZeroLinea(), c.zero, 1e-9) << c.ton;
        // The auxiliary zero-flow point is put in the place of point 1. It must be gone before
        // point 1 is sampled, or it would enter its sums and the next fit.
        EXPECT_EQ(g.Campioni[1], 0);
        EXPECT_FALSE(g.Acquisito[1]);
        EXPECT_EQ(s.FaseLight, 104);
        ASSERT_EQ(coda.avvii.size(), 1u);
        EXPECT_EQ(coda.avvii[0].payload, Hex("3b7c0004"));
        // A new line already takes in the correction reached so far, so the factor starts again
        // from the neutral 1024 and that value is written.
        EXPECT_EQ(s.FattoreCorrezioneLight, 1024);
        EXPECT_FALSE(s.TOnMinCutOffLight);
    }
}

TEST_F(CompletamentoGasLight, IdlePoint_TminAnEighthOfTheWayToTheSmallestFlow_HeldAt4ms_TonMinFromTheGasPoint)
{
    struct Caso
    {
        const char *edizione;
        double q;
        std::array<double, 3> ton;      // points 0, 1, 2 on the line QD = 10 TON + q
        std::optional<double> tmin;
        const char *record;             // as record 373 will hold it
    };
    // For Q = -2000 the flow is zero at 200, and an eighth of the way to 280 gives 200 + 80 / 8 =
    // 210. For Q = -6000 it is 600 + 50 / 8 = 606.25, which V93M limits to 500. With Q = 100 the
    // line reaches zero flow only at a negative time, and no value is set.
    const Caso casi[] = {{"93", -2000, {280, 500, 1000}, 210, "000210"},
                         {"93", -6000, {650, 800, 1000}, 606.25, "000606"},
                         {"V93M", -6000, {650, 800, 1000}, 500, "000500"},
                         {"TKR", -2000, {280, 500, 1000}, std::nullopt, ""},
                         {"93", 100, {280, 500, 1000}, std::nullopt, ""}};
    for (const Caso &c : casi) {
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        shell::edizione().EsponenteLight = 8;
        s.TOnMinCutOffLight.reset();
        Linea(2560, c.q, 100);
        g = ecu::AcquisizioneLight();
        for (int h : {1, 2}) {
            const auto i = std::size_t(h);
            g.Acquisito[i] = true;
            g.TON[i] = c.ton[i];
            // Points 1 and 2 are placed on the line itself, and Completo does the same with point
            // 0, so the fit over three points must give back the M and Q it started from.
            g.Portata[i] = ecu::CalcoloQDCorrente(c.ton[i]);
        }
        // Puts the limit for the idle pressure at 570, so the 300 used for point 0 is a valid
        // sample.
        g.MAP[1] = 600;
        Completo(0, 300, 800, c.ton[0]);
        EXPECT_NEAR(Slot(S::M).Valore, 2560, 1e-6) << c.edizione << " " << c.q;
        EXPECT_NEAR(Slot(S::Q).Valore, c.q, 1e-6);
        EXPECT_EQ(Slot(S::TonMin).Valore, c.ton[0]) << "the expected petrol time at the gas idle pressure";
        ASSERT_EQ(s.TOnMinCutOffLight.has_value(), c.tmin.has_value()) << c.edizione << " " << c.q;
        if (c.tmin) {
            EXPECT_NEAR(*s.TOnMinCutOffLight, *c.tmin, 1e-9);
            // The record holds whole ticks in six digits: 606.25 becomes 000606.
            EXPECT_EQ(shell::FormattoSeiCifre(*s.TOnMinCutOffLight), QString::fromLatin1(c.record));
        }
        EXPECT_EQ(s.FaseLight, 124);
        EXPECT_EQ(mappa.pulsanti[P::EsciTar].abilitato, false);
    }
}

TEST_F(CompletamentoGasLight, ANegativeMAfterTheGasPointWithLoads_SlopeError_LineAsBefore)
{
    Linea(2560, -2000, 100);
    g.Acquisito[2] = true;
    g.TON[2] = 1000;
    g.Portata[2] = 100;     // far below this point's flow: a falling line
    s.FaseLight = 112;
    b.MAP[1] = 600;
    b.Giri[1] = 900;
    b.TON[1] = 500;
    g.Campioni[1] = 49;
    g.MAP[1] = 49 * 600;
    g.Giri[1] = 49 * 900;
    // The line in force gives 10 * 500 - 2000 = 3000 at this time, so the average is 3000 at 500,
    // against 100 at 1000: a slope of -5.8.
    g.Portata[1] = 49 * 3000;
    Frame(3, 900, 600, 500);
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(Slot(S::M).Valore, 2560);
    EXPECT_EQ(Slot(S::Q).Valore, -2000);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.14"));
}

TEST_F(GasLight, APetrolReferenceTimeOf0_SlopeError_NothingQueued)
{
    // The reference time is the divisor of the error. At 0 there is no error to compute, and the
    // run stops as for a wrong slope instead of writing a factor.
    b.TON[0] = 0;
    Finestra(800, 300, 100);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.14"));
}

// ---- end of run and resumption ------------------------------------------------------------

TEST_F(MotoreLight, Resumption_ByTheStateRecorded)
{
    struct Caso
    {
        int precedente;
        int fase;
        const char *avviso;
        bool ripeti;
        const char *scrittura;      // the correction write queued, or none
    };
    // An interrupted point goes back to the state that waits for its START: 6 to 5, 9 to 8, 113 to
    // 104, 122 to 114. States that were only waiting, such as 1, 5 and 100, resume without a
    // warning. From 90 and 130 the engine stays in 131.
    const Caso casi[] = {{1, 1, "", false, nullptr},         {3, 1, "SEGNALAZIONE.7", false, nullptr},
                         {6, 5, "SEGNALAZIONE.7", true, nullptr}, {5, 5, "", true, nullptr},
                         {9, 8, "SEGNALAZIONE.7", true, nullptr}, {90, 131, "SEGNALAZIONE.7", true, nullptr},
                         {103, 90, "SEGNALAZIONE.7", true, "3b7c0008"}, {100, 90, "", true, "3b7c0008"},
                         {113, 104, "SEGNALAZIONE.7", true, "3b7c0004"}, {122, 114, "SEGNALAZIONE.7", true, "3b7c0004"},
                         {130, 131, "SEGNALAZIONE.7", true, nullptr}};
    // Different from the neutral 1024 so that the two writes can be told apart: 00 08 is the
    // initial factor, sent again when point 2 on gas is repeated, 00 04 the neutral one used for
    // the later points.
    s.DeltaPortataIniziale = 2048;
    for (const Caso &c : casi) {
        s.FaseLight = 131;
        s.FaseLightPrecedente = c.precedente;
        coda.avvii.clear();
        // Each case must show the buttons its own frame sets, not those left by the case before.
        mappa.pulsanti.clear();
        Frame(3, 800, 300, 900);
        EXPECT_EQ(s.FaseLight, c.fase) << c.precedente;
        EXPECT_EQ(mappa.segnalazione1, QString::fromLatin1(c.avviso)) << c.precedente;
        EXPECT_EQ(mappa.pulsanti[P::Precedente].visibile, c.ripeti) << c.precedente;
        EXPECT_EQ(mappa.pulsanti[P::Precedente].abilitato, c.ripeti) << c.precedente;
        EXPECT_EQ(mappa.pulsanti[P::TastoStart].visibile, true);
        EXPECT_EQ(mappa.pulsanti[P::TastoStart].abilitato, true);
        EXPECT_EQ(mappa.pulsanti[P::TastoStop].abilitato, false);
        EXPECT_EQ(mappa.pulsanti[P::Restart].visibile, false);
        EXPECT_EQ(mappa.indicazioni, std::vector<int>{0});
        mappa.indicazioni.clear();
        EXPECT_EQ(UltimaScrittura(), c.scrittura ? Hex(c.scrittura) : QByteArray()) << c.precedente;
    }
}

TEST_F(MotoreLight, ResumptionAfterARefusal_TheLineNamesTheRefusal_AfterALostAnswerTheLostConnection)
{
    struct Caso
    {
        int fase;
        bool rifiuto;
        const char *avviso;
    };
    const Caso casi[] = {{103, true, "CORREZIONERIFIUTATA"}, {113, true, "CORREZIONERIFIUTATA"},
                         {100, true, "CORREZIONERIFIUTATA"}, {103, false, "SEGNALAZIONE.7"},
                         {100, false, ""},                  {113, false, "SEGNALAZIONE.7"}};
    for (const Caso &c : casi) {
        s.AcquisizioneLightAttiva = true;
        s.FaseLight = c.fase;
        // Both ways of suspending record the state and park the run in 131. What differs is the
        // reason shown at the next frame, where a refusal takes precedence even for state 100,
        // which otherwise resumes with no text.
        if (c.rifiuto)
            ecu::SospendoPerRispostaNegativa();
        else
            ecu::SospendoPerTimeOut();
        ASSERT_EQ(s.FaseLight, 131);
        Frame(3, 800, 300, 900);
        EXPECT_EQ(mappa.segnalazione1, QString::fromLatin1(c.avviso)) << c.fase << " " << c.rifiuto;
    }
}

TEST_F(MotoreLight, ResumptionWithNoRunRecorded_NeutralWriteAndTheEndAtOnce_ThenTheEndAgainAfterItsConfirmation)
{
    shell::stato().ProceduraGuidataAttiva = true;
    s.FaseLight = 131;
    // 0 means there is no run to go back to. The control unit is still given the neutral factor,
    // so that no correction stays in force.
    s.FaseLightPrecedente = 0;
    Frame(1, 800, 300, 900);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, Hex("3b7c0004"));
    EXPECT_EQ(codaMessaggi().CodiceLista[1], 271);
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.13"));
    EXPECT_TRUE(mappa.completamento) << "told as a result, not as an error";
    EXPECT_EQ(mappa.pulsanti[P::IndietroTar].abilitato, true);
    EXPECT_EQ(mappa.pulsanti[P::AvantiTar].abilitato, true);
    EXPECT_EQ(mappa.pulsanti[P::EsciTar].abilitato, false);
    // The confirmation of the neutral write leads to state 130, from which the next frame goes
    // through the end of the run again. With the guided procedure off it shows the other closing
    // text and offers Restart.
    EXPECT_EQ(ecu::ConcludoFaseLight().fase, 130);
    shell::stato().ProceduraGuidataAttiva = false;
    mappa.segnalazione1.clear();
    Frame(1, 800, 300, 900);
    EXPECT_EQ(mappa.segnalazione1, QStringLiteral("SEGNALAZIONE.6"));
    EXPECT_TRUE(mappa.completamento);
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(mappa.pulsanti[P::Restart].visibile, true);
    EXPECT_EQ(mappa.pulsanti[P::TastoStart].visibile, false);
}

TEST_F(MotoreLight, ARefusedCorrectionAfterAnOlderTimeOutOnPetrol_ResumesOnGas)
{
    s.FaseLight = 6;
    ecu::SospendoPerTimeOut();
    s.FaseLight = 101;      // the run went on after the link came back
    // The refusal must replace the 6 recorded by the time-out. With the old value the run would
    // resume in state 5, on petrol and without a write, though it had already reached the gas
    // points.
    ecu::SospendoPerRispostaNegativa();
    Frame(3, 3000, 400, 900);
    EXPECT_EQ(s.FaseLight, 90);
    EXPECT_EQ(UltimaScrittura(), Hex("3b7c0004"));
}

TEST_F(MotoreLight, NoStepOutsideTheRunsStates)
{
    // These states wait for something other than a sample, such as a START or the confirmation of
    // a write. The frames carry the fuel state that suits each one, so it is the state, not the
    // fuel, that keeps the engine still.
    for (int fase : {0, 1, 2, 5, 8, 50, 90, 101, 104, 113, 124}) {
        s.FaseLight = fase;
        Frame(fase >= 100 ? 3 : 1, 800, 300, 900);
        EXPECT_EQ(s.FaseLight, fase);
        EXPECT_TRUE(coda.avvii.empty());
        EXPECT_EQ(s.TempoFase, -1) << fase;
    }
}

} // namespace
