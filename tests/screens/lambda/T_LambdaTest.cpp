// The lambda probe screen offscreen on a stand-in of the link: the opening's lists, the chart
// ranges and the selection, the edition's rules for the emulation frame and the level boxes,
// the fitted options and the diagnosis box, the level boxes' keys, the exit keys, the
// negative-answer and late-answer steps, and an installation with a third probe only.
#include "screens/sensors/AmbienteSensori.h"

#include "simulator/LiveData.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/Apprendimento.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/Trama.h"
#include "screens/DifettiDisposizione.h"
#include "screens/lambda/T_Lambda.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <ostream>

namespace tlambdatest {

using namespace screens;
using namespace provasensori;

namespace {

// The code's position in TabellaDiagnosi, found at compile time, so the tests can index the table
// without repeating a bare number.
constexpr int P1130 = diagnostics::IndiceCodice("P1130");

// Shared fixture. SetUp writes the ECU records, the test then adjusts edition, records or guided
// mode, and Apro builds the screen last, so that the opening already sees those settings. A test
// that needs a second screen deletes the first one before calling Apro again.
class SchermoLambda : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // The diagnosis table is global: without this reset, a code offered by one test would
        // still be offered in the next.
        diagnostics::stato().reset();
        // Probe 1 fitted, straight voltage probe; probe 2 not fitted; emulation available.
        for (auto [n, v] : std::initializer_list<std::pair<int, double>>{
                 {162, 1}, {163, 0x19}, {164, 0x22}, {260, 0}, {261, 100}, {262, 900}, {263, 400}, {264, 500}})
            Record(n, v);
    }
    void TearDown() override
    {
        // The screen goes first, while the environment it was built on is still up. If the test
        // has already destroyed it the pointer is null, and deleting null does nothing.
        delete schermo.data();
        AmbienteSensori::TearDown();
    }
    // Builds the screen without showing it, which is why the tests ask isVisibleTo(&v):
    // isVisible() is false for any child of a window not shown. The fixture keeps the sole
    // pointer, so a second call without a delete would lose the first screen, and the returned
    // reference dies with the screen.
    T_Lambda &Apro()
    {
        schermo = new T_Lambda;
        schermo->resize(1000, 700);
        return *schermo;
    }
    // Makes P1130 a code this ECU can offer. The software version equals the code's minimum, 23
    // against 23, so the lower bound itself is what gets exercised. The arguments choose whether
    // the user may change the code and which default it carries.
    void P1130Offerto(bool modificabile, bool predefinito)
    {
        auto &c = diagnostics::stato().TabellaDiagnosi[P1130];
        c.Previsto = true;
        c.Modificabile = modificabile;
        c.AbilitatoDefault = predefinito;
        c.VerSW_Min = 23;
        kline::stato().VersioneSoftware = 23;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }
    // Closing is read from the shell's active screen number, which the opening sets to
    // CodiceT_Lambda. The widget itself cannot tell, because it still belongs to the fixture.
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // Turns null by itself when the screen is destroyed, so a delete inside a test and the one in
    // TearDown never free the same object twice.
    QPointer<T_Lambda> schermo;
};

} // namespace

TEST_F(SchermoLambda, OpeningQueuesBothReadsUnder250_PollsTheChartRecordAndTheStatus_SetsTheChart)
{
    // Set to 1 beforehand, so that the 0 expected after the opening proves a reset and not just a
    // starting value.
    ecu::stato().DatiTempoReale[0].Stato[0] = 1;
    auto &v = Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Lambda);
    const auto &q = codaMessaggi();
    // The length is given because the payload ends in a zero byte: built from the bare literal,
    // the array would stop after two bytes.
    EXPECT_EQ(q.MessaggioLista[0], QByteArray("\x21\xBA\x00", 3));
    EXPECT_EQ(q.MessaggioLista[1], QByteArray("\x21\xBA\x01", 3));
    EXPECT_EQ(q.CodiceLista[0], 250);
    EXPECT_EQ(q.CodiceLista[1], 250);
    EXPECT_EQ(q.TimeOutLista[1], 2000);
    // -1 marks the first free place, so exactly two reads are queued.
    EXPECT_EQ(q.CodiceLista[2], -1);
    // Two reads are queued but one is started: the second waits in the list for its turn.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xBA\x00", 3));
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    const auto &l = kline::stato();
    // The cyclic list holds complete frames made by CreoTrama, unlike the queue above, which holds
    // bare payloads.
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA1", 2)));
    EXPECT_EQ(l.MessaggiCiclici[1], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[2].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 0);

    const auto &sel = ecu::stato().CanaliSelezionati;
    EXPECT_EQ(sel[12].Canale, ecu::Canale::GIRI);
    EXPECT_EQ(sel[13].Canale, ecu::Canale::Lambda1);
    EXPECT_EQ(sel[14].Canale, ecu::Canale::Lambda2);
    EXPECT_EQ(sel[14].Tipo, 0);
    EXPECT_EQ(sel[22].Canale, ecu::Canale::DCINJG);
    // -1 means no channel: the selection stops after slot 22.
    EXPECT_EQ(sel[23].Canale, -1);
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    EXPECT_EQ(catalogo[ecu::Canale::CAMPIONI].MassimoScala, 300);
    EXPECT_EQ(catalogo[ecu::Canale::Lambda1].MassimoScala, 5000);
    EXPECT_EQ(catalogo[ecu::Canale::Lambda2].MinimoScala, 0);
    // The height is negative because the scale runs from 5000 at the top down to 0 at the bottom:
    // 0 - 5000 = -5000. Larger values are therefore drawn higher up.
    EXPECT_DOUBLE_EQ(v.GraficoLambda.ScaleHeight(), -5000);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.ScaleWidth(), 300);
    EXPECT_GT(v.Cancella.Width(), 0);

    EXPECT_EQ(v.Esci.Caption(), Testo("TASTI", "ESCI"));
    EXPECT_EQ(v.Sonda(1).Caption(), Testo("T_Lambda", "SONDA.1"));
    EXPECT_EQ(v.NomeLambda.Caption(),
              u' ' + Testo("T_Lambda", "LABTARLAMBDA.1") + u' ' + Testo("T_Lambda", "BOXSONDA.0") + u' ');
    EXPECT_FALSE(v.BoxS(3).isVisibleTo(&v));
    EXPECT_FALSE(v.BoxS(7).isVisibleTo(&v));
}

// The emulation frame and the level boxes by edition and emulation availability.
struct CasoEdizione
{
    // Also becomes the suffix of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char *nome;
    const char *edizione;
    int segnaleGiri;
    bool emulazioneAbilitata;
    bool livelli;
};

// Google Test finds this overload through the namespace of CasoEdizione, so it has to stay beside
// the type. Without it a failure would print the parameter as raw bytes.
void PrintTo(const CasoEdizione &c, std::ostream *os)
{
    *os << c.nome;
}

class EdizioniLambda : public SchermoLambda, public ::testing::WithParamInterface<CasoEdizione>
{
};

TEST_P(EdizioniLambda, EmulationFrameShownButEnabledOnlyInKpwWithEmulation_LevelBoxesOnlyInKpw)
{
    const CasoEdizione &c = GetParam();
    Edizione(QString::fromLatin1(c.edizione));
    // Replaces the 1 written by SetUp, and has to come before Apro for the opening to see it.
    Record(162, c.segnaleGiri);
    auto &v = Apro();
    EXPECT_TRUE(v.BoxS(2).isVisibleTo(&v));
    EXPECT_EQ(v.BoxS(2).Enabled(), c.emulazioneAbilitata);
    EXPECT_EQ(v.BoxInfLambda.isVisibleTo(&v), c.livelli);
    // Changing the probe and coming back refreshes the controls. The frame must end in the same
    // state as at the opening, not merely enabled again.
    v.Sonda(1).Click();
    v.Sonda(0).Click();
    EXPECT_EQ(v.BoxS(2).Enabled(), c.emulazioneAbilitata);
}

// The emulation frame needs both conditions: KPW with signal 0 and the standard edition with
// signal 1 each leave it disabled. The level boxes depend on the edition alone, so they stay
// visible in the second case.
INSTANTIATE_TEST_SUITE_P(Lambda, EdizioniLambda,
                         ::testing::Values(CasoEdizione{"Kpw_EmulationAvailable", "93 KPW", 1, true, true},
                                           CasoEdizione{"Kpw_NoEmulation", "93 KPW", 0, false, true},
                                           CasoEdizione{"Standard_EmulationAvailable", "93", 1, false, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(SchermoLambda, SensorDisabledHidesTheProbeAndWritesBothProbes_EnabledShowsThemAgain)
{
    Edizione(QStringLiteral("93 KPW"));
    auto &v = Apro();
    // Drops the start made by the opening, so the counts below concern the options alone.
    coda.avvii.clear();
    v.AbilSensPrecat1(0).setValue(true);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(v.BoxS(k).isVisibleTo(&v)) << k;
    EXPECT_FALSE(v.BoxInfLambda.isVisibleTo(&v));
    EXPECT_FALSE(v.BoxLambda.isVisibleTo(&v));
    EXPECT_FALSE(v.Msg_Lambda.isVisibleTo(&v));
    // Disabling clears one bit and leaves the others: 0x19 - 0x10 = 0x09.
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x09);
    // One start under code 251 covers two queued payloads, one for each probe, even though a
    // single probe's option was changed.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].codice, 251);
    EXPECT_EQ(codaMessaggi().MessaggioLista[0], ecu::PayloadSondaLambda(p, 0, 0));
    EXPECT_EQ(codaMessaggi().MessaggioLista[1], ecu::PayloadSondaLambda(p, 1, 0));
    // The fourth byte of the write carries the enable value just changed.
    EXPECT_EQ(codaMessaggi().MessaggioLista[0][3], char(0x09));

    v.AbilSensPrecat1(1).setValue(true);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(v.BoxS(k).isVisibleTo(&v)) << k;
    EXPECT_TRUE(v.BoxInfLambda.isVisibleTo(&v));
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x19);
    // Enabling again is a write of its own, so the count goes from 1 to 2.
    EXPECT_EQ(coda.avvii.size(), 2u);
    // A probe not shown: its option does nothing.
    v.AbilSensPrecat2(1).setValue(true);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x19);
    EXPECT_EQ(coda.avvii.size(), 2u);
}

TEST_F(SchermoLambda, DiagnosisBox_ANonModifiableCodeGoesBackToItsDefault_NothingSent)
{
    Edizione(QStringLiteral("93 KPW"));
    Record(481, 8);
    // Not modifiable, with default on: the one value the box may keep is 1.
    P1130Offerto(false, true);
    auto &v = Apro();
    ASSERT_TRUE(v.AbilDiagnosi(0).isVisibleTo(&v));
    ASSERT_TRUE(v.AbilDiagnosi(0).Enabled());
    EXPECT_EQ(v.AbilDiagnosi(0).Value(), 1);
    coda.avvii.clear();
    // The screen answers this change by setting the box back to the default, so both the box and
    // the parameter still read as on.
    v.AbilDiagnosi(0).setValue(0);
    EXPECT_EQ(v.AbilDiagnosi(0).Value(), 1);
    EXPECT_TRUE(p.SondaLambda[0].Diagnosi);
    // Changed while the screen is open: the table is consulted at the moment of the click, not
    // remembered from the opening, so the same click is now accepted.
    diagnostics::stato().TabellaDiagnosi[P1130].Modificabile = true;
    v.AbilDiagnosi(0).setValue(0);
    EXPECT_FALSE(p.SondaLambda[0].Diagnosi);
    // Even the accepted change stays in the parameters in memory and starts no message, unlike the
    // sensor options, which write at once.
    EXPECT_TRUE(coda.avvii.empty());

    // Outside the KPW edition the box is shown but never enabled.
    delete schermo.data();
    Edizione(QStringLiteral("93"));
    // Puts the code back to not modifiable, undoing the change made to the table above.
    P1130Offerto(false, true);
    auto &w = Apro();
    EXPECT_TRUE(w.AbilDiagnosi(0).isVisibleTo(&w));
    EXPECT_FALSE(w.AbilDiagnosi(0).Enabled());
}

TEST_F(SchermoLambda, LevelBoxes_SpaceEmpties_EmptyKeepsTheValue_AboveAWordIsHeld)
{
    Edizione(QStringLiteral("93 KPW"));
    auto &v = Apro();
    QTest::keyClicks(&v.LambdaM(0), QStringLiteral(" "));
    EXPECT_EQ(v.LambdaM(0).Text(), QString());
    // Leaving an empty box stores nothing: the text stays blank while the parameter keeps its 100.
    v.LambdaM(0).LostFocus();
    EXPECT_EQ(v.LambdaM(0).Text(), QString());
    EXPECT_EQ(p.SondaLambda[0].LambdaMin.Valore, 100);
    // The space empties the box, the digits are taken, and the minus and the comma are dropped,
    // which leaves 999995.
    QTest::keyClicks(&v.LambdaM(1), QStringLiteral(" 99999-,5"));
    EXPECT_EQ(v.LambdaM(1).Text(), QStringLiteral("999995"));
    v.LambdaM(1).LostFocus();
    // 999995 does not fit a signed 16-bit word and is held to its maximum, 32767.
    EXPECT_EQ(p.SondaLambda[0].LambdaMax.Valore, 32767);
    // On leaving, the text is padded on the left to eight characters, three spaces and five
    // digits. Taking the focus removes the padding, so that editing starts from the bare number.
    EXPECT_EQ(v.LambdaM(1).Text(), QStringLiteral("   32767"));
    v.LambdaM(1).GotFocus();
    EXPECT_EQ(v.LambdaM(1).Text(), QStringLiteral("32767"));
    EXPECT_EQ(coda.avvii.size(), 1u);   // the start read alone
    // The edited level counts as a change although nothing has been sent yet.
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
}

TEST_F(SchermoLambda, Keys_PageUpOnlyInTheGuidedInstallation_EscAsksThere)
{
    auto &v = Apro();
    // Loaded again before each press, so the test does not depend on what KeyDown leaves in it.
    int tasto = platform::key::PageUp;
    v.KeyDown(tasto, 0);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    EXPECT_FALSE(Chiuso());
    delete schermo.data();

    shell::stato().ProceduraGuidataAttiva = true;
    // 0x30 is 0x10 + 0x20, two probes fitted, so PageUp has a second one to move to. Record 163
    // gains the same 0x20: 0x19 + 0x20 = 0x39.
    p.AbilSensori.Valore = 0x30;
    Record(163, 0x39);
    auto &g = Apro();
    tasto = platform::key::PageUp;
    // With Shift held the key is ignored and the probe stays at 0. The plain key below moves it to
    // 1.
    g.KeyDown(tasto, platform::shift::Shift);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    tasto = platform::key::PageUp;
    g.KeyDown(tasto, 0);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 1);
    // PRECAT1 left without its learning: asked first (Yes here).
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("T_Lambda", "SEGNALAZIONE.2"));
    domande.clear();
    tasto = platform::key::PageDown;
    g.KeyDown(tasto, 0);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    // The answer is prepared before the key because the question is asked inside KeyDown. No keeps
    // the screen open; Yes, further down, closes it and also ends the guided procedure.
    Rispondo(shell::Risposta::No);
    tasto = platform::key::Escape;
    g.KeyDown(tasto, 0);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_54"));
    EXPECT_FALSE(Chiuso());
    Rispondo(shell::Risposta::Si);
    tasto = platform::key::Escape;
    g.KeyDown(tasto, 0);
    EXPECT_TRUE(Chiuso());
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
}

TEST_F(SchermoLambda, NegativeAnswers_TheScreenEnabled_TheExitWriteLeftToTheLeavingsOutcome)
{
    shell::stato().ProceduraGuidataAttiva = true;
    p.AbilSensori.Valore = 0x10;
    auto &v = Apro();
    // Disabled by hand, as a screen waiting for an answer would be, so that its return to enabled
    // can be credited to the refusal.
    v.setEnabled(false);
    v.RinunciaNegativa(251);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_FALSE(Chiuso());
    // A refused exit write ends the guided installation through the outcome of the screen's
    // writes (end to end on the simulated ECU), not through the band's give-up.
    v.setEnabled(false);
    v.RinunciaNegativa(252);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_FALSE(Chiuso());
}

TEST_F(SchermoLambda, LateAnswerOutsideTheBandTouchesNothing_InsideItEmptiesTheQueue)
{
    auto &v = Apro();
    v.setEnabled(false);
    // -1 is not one of the screen's message codes: the call must neither enable the screen nor
    // touch the queued reads. Code 250, which the opening used for its reads, does both.
    v.TimeOutRichiesta(-1);
    EXPECT_FALSE(v.isEnabled());
    EXPECT_EQ(codaMessaggi().CodiceLista[0], 250);
    v.TimeOutRichiesta(250);
    EXPECT_TRUE(v.isEnabled());
    // An emptied queue shows -1 both as its first code and as its position.
    EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
    EXPECT_EQ(codaMessaggi().PosizioneLista, -1);
    EXPECT_TRUE(v.Esci.Enabled());
}

TEST_F(SchermoLambda, GuidedWithOnlyTheThirdProbe_Probe1ShownAndNothingElseChanges)
{
    shell::stato().ProceduraGuidataAttiva = true;
    // The third probe alone. This screen has selectors for the first two, so both stay disabled
    // and the current probe remains 0, even after EnableTaratura runs again.
    p.AbilSensori.Valore = 0x40;
    auto &v = Apro();
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    v.EnableTaratura();
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    EXPECT_FALSE(v.Sonda(0).Enabled());
    EXPECT_FALSE(v.Sonda(1).Enabled());
    // With neither selectable probe fitted, the data check must still pass.
    EXPECT_TRUE(v.ControlloDati());
}

namespace {

// The chart of the learning on the screen, fed live answers of a probe that stays between its
// thresholds: the verification never ends, so the trace runs on.
TEST_F(SchermoLambda, LearningChart_ScrollsByHalfAt300Samples_TheThresholdLinesStayAcross)
{
    auto &v = Apro();
    // Has to follow Apro, because the opening clears this flag.
    ecu::stato().DatiTempoReale[0].Stato[0] = 1;
    ecusim::DatiLive live;
    ecusim::CorsaLambda corsa;
    // The script takes the generated values of answer k and lays the lambda run over them. It
    // holds corsa by reference, so the run's state carries over from one answer to the next.
    live.copione = [&corsa](int k) { return ecusim::ValoriCorsaLambda(ecusim::ValoriGenerati(k), corsa, 0); };
    // One polling step: the clock moves by the 0.25 s period first, then the answer is interpreted
    // at that new time.
    const auto risposta = [&] {
        orologio.advance(0.25);
        ecu::InterpretoDatiTempoReale(*live.Rispondo(QByteArray("\x21\xA1", 2)));
    };
    // The chart's period as the answers' (the time axis counts them: sample n at n x 0.25 s).
    ecu::ImpostoTempoAcqDati([] { return 250; });
    // The period source is global. The guard clears it even when an ASSERT leaves the test early,
    // so later tests do not inherit the fixed 250 ms.
    const auto periodo = qScopeGuard([] { ecu::ImpostoTempoAcqDati({}); });
    v.IniTarLambda.Click();
    ASSERT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda1);
    EXPECT_FALSE(v.IniTarLambda.isVisibleTo(&v));
    EXPECT_TRUE(v.AvantiLambda.isVisibleTo(&v));
    risposta();
    EXPECT_EQ(v.DatiTarLambda(0).Caption(), QStringLiteral("3000"));
    v.AvantiLambda.Click();
    // These answers carry the learning as far as phase 3, where the thresholds are known and the
    // chart is rescaled.
    for (int i = 0; i < 21; ++i)
        risposta();
    // A flat 100 mV: both thresholds 100, the chart 0 .. 200 from sample 0 again.
    ASSERT_EQ(ecu::statoApprendimento().FaseApprendimento, 3);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.ScaleHeight(), -200);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.ScaleWidth(), 300);
    EXPECT_EQ(ecu::statoLive().CampioneVideata, 0);
    EXPECT_EQ(v.SogliaLH.Text().trimmed(), QStringLiteral("100"));
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(v.SogliaLambda(k).isVisibleTo(&v)) << k;
    // Samples 1 to 299 fit in the 300-wide window, so it still starts at 0 and the pen stands at
    // 299.
    for (int i = 0; i < 299; ++i)
        risposta();
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 0);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.CurrentX, 299);
    // Sample 300 reaches the right edge: the window moves on by half, the pen in the middle.
    risposta();
    // The window start moves by half the width, 300 / 2 = 150, and the pen is placed relative to
    // it: 300 - 150 = 150. The next sample lands at 301 - 150 = 151.
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 150);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.CurrentX, 150);
    EXPECT_DOUBLE_EQ(v.GraficoLambda.CurrentY, 100);
    risposta();
    EXPECT_DOUBLE_EQ(v.GraficoLambda.CurrentX, 151);
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(v.SogliaLambda(k).isVisibleTo(&v)) << k;
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda1);
    // Cancel: the saved levels back, the lines gone.
    v.AnnullaLambda.Click();
    // The learned 100 gives way to the 500 written by SetUp.
    EXPECT_EQ(v.SogliaLH.Text().trimmed(), QStringLiteral("500"));
    EXPECT_EQ(p.SondaLambda[0].LambdaMin.Valore, 100);
    EXPECT_FALSE(v.SogliaLambda(0).isVisibleTo(&v));
    EXPECT_TRUE(v.IniTarLambda.isVisibleTo(&v));
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
}

} // namespace
// Every text fits and nothing overlaps, with the diagnosis box and (KPW) the level boxes shown,
// in each language and edition of the table.
TEST_F(SchermoLambda, TextsFitAndNothingOverlapsInBothLanguagesAndEditions)
{
    const std::pair<const char *, const char *> casi[] = {{"INGLESE", "93 KPW"}, {"ITALIANO", "93 KPW"}, {"ITALIANO", "V93M"}};
    for (auto [lingua, edizione] : casi) {
        SCOPED_TRACE(std::string(lingua) + " " + edizione);
        // Null on the first pass; afterwards it removes the previous case's screen before language
        // and edition change.
        delete schermo.data();
        provaschermi::Lingua(cartella, QString::fromLatin1(lingua));
        Edizione(QString::fromLatin1(edizione));
        // The code must be offered for the diagnosis box to appear and take part in the layout
        // check.
        P1130Offerto(true, true);
        auto &v = Apro();
        v.show();
        // The defects are joined into one text and compared with an empty one, so a failure lists
        // them together.
        EXPECT_EQ(provaschermi::DifettiDisposizione(v).join(u'\n').toStdString(), "");
    }
}

}  // namespace tlambdatest
