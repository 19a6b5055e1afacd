// The run controls of the on-road auto-mapping, headless: START's point table at its bounds,
// the map question and the displacement check, STOP, RIPETI, the option buttons, the second
// START and the changeover byte, with the live texts set by the test.
#include "AmbienteLight.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/FileLight.h"
#include "support/TempFolder.h"
#include "shell/Stato.h"

#include <QFile>
#include "ecu/live/DatiLive.h"
#include "screens/automapping/ComandiLight.h"
#include "shell/MsgBox1.h"

#include <gtest/gtest.h>

using namespace screens;
using namespace provalight;
namespace G = ecu::GrandezzaLight;
using E = EsitoStartLight;

namespace {

// Puts a connected, armed run at the first petrol point before each test, then lets the test move
// the run's phase, live texts and stored averages by hand and call one command at a time. The
// commands read and write the same shared run state that the tests check afterwards, so a
// command's effect is judged by the phase it leaves, the fields it clears and the result it
// returns. Values left by one step stay for the next within a test, which is why loops set the
// phase and flags again on each pass.
class ComandiLight : public AmbienteLight
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines after it lay this fixture's
        // starting state over whatever it prepares.
        AmbienteLight::SetUp();
        // The live texts are reached through a shared accessor, so without this reset a reading
        // set by one test could decide the next one.
        ecu::statoLive().reset();
        ecu::PreparoDatiLight();
        kline::stato().Collegato = true;
        s.AcquisizioneLightAttiva = true;
        s.FaseLight = ecu::FaseRun::AttesaMinimo;
        // With this flag true the first START puts the map question. Tests about something else
        // clear it, so that no question comes into play.
        s.PrimoAvvioLight = true;
        Riferimenti();
    }
    // The earlier points' averages the windows refer to.
    void Riferimenti()
    {
        // The windows in the point table follow from these numbers: 1100 is 1000 + 100 for the
        // second petrol point, 680 and 1000 are 0.85 and 1.25 times 800 for phase 100, and 1500 is
        // 1.25 times 1200 for phase 110. Changing a value here moves the bounds that the table
        // expects.
        s.AcquisizioniBenzina.MAP = {1000, 1200, 800};
        s.AcquisizioniBenzina.Giri = {800, 850, 3000};
        // Only the middle gas average is needed: phase 120 accepts a MAP up to 900, which is this
        // 1000 less 100.
        s.AcquisizioniGas.MAP = {0, 1000, 0};
    }
    // Readings are given as text, as the commands find them, so a test can also pass dashes for a
    // value that cannot be read as a number.
    void Live(const char *stato, const char *giri, const char *map)
    {
        ecu::TestoLight(G::StatoCarburante) = QString::fromLatin1(stato);
        ecu::TestoLight(G::Giri) = QString::fromLatin1(giri);
        ecu::TestoLight(G::MAP) = QString::fromLatin1(map);
    }
    // Runs START with this fixture's answers. The default displacement is a valid one, so a test
    // that does not care about the field is not refused for it.
    RisultatoStartLight Start(const char *cilindrata = "1400")
    {
        IngressoStartLight in;
        in.guidata = guidata;
        in.cilindrata = QString::fromLatin1(cilindrata);
        // The callback captures the fixture, not a copy of the answer, so a test can change the
        // answer between two STARTs. The counter shows whether the question was put at all.
        in.sceltaMappa = [this] {
            ++domande;
            return risposta;
        };
        return AvvioPuntoLight(in, p);
    }
    bool guidata = false;
    // Answer 6 keeps the current map and 7 chooses the displacement map, which START records in
    // MappaCilindrata.
    int risposta = 6;
    int domande = 0;
};

struct CasoPunto
{
    int fase;
    const char *stato, *giri, *map;
    const char *rifiuto;    // nullptr: accepted
    // On a refusal this equals the starting phase, since a refused START must leave the run
    // waiting at the same point.
    int faseDopo;
};

TEST_F(ComandiLight, Start_PointTable_BoundsStateSpeedAndMap)
{
    // Rows sit on both sides of each limit. Phase 1 takes 1499 but neither 1500 nor 0; phase 8
    // takes 2501 but neither 2500 nor 4000, and accepts a MAP of 0; phase 100 includes both its
    // ends, 2000 and 4000. An unreadable speed gives the state message, SEGNALAZIONE.9, while an
    // unreadable MAP gives the MAP message, SEGNALAZIONE.12.
    const CasoPunto casi[] = {
        {1, "1", "1499", "300", nullptr, 3},
        {1, "1", "1500", "300", "SEGNALAZIONE.11", 1},
        {1, "1", "0", "300", "SEGNALAZIONE.11", 1},
        {1, "3", "800", "300", "SEGNALAZIONE.9", 1},
        {1, "--------", "800", "300", "SEGNALAZIONE.9", 1},
        {1, "1", "--------", "300", "SEGNALAZIONE.9", 1},
        {5, "1", "800", "1101", nullptr, 6},
        {5, "1", "800", "1100", "SEGNALAZIONE.12", 5},
        {5, "1", "800", "--------", "SEGNALAZIONE.12", 5},
        {8, "1", "2501", "0", nullptr, 9},
        {8, "1", "2500", "0", "SEGNALAZIONE.11", 8},
        {8, "1", "4000", "0", "SEGNALAZIONE.11", 8},
        {100, "3", "2000", "680", nullptr, 102},
        {100, "3", "4000", "1000", nullptr, 102},
        {100, "3", "1999", "800", "SEGNALAZIONE.11", 100},
        {100, "3", "4001", "800", "SEGNALAZIONE.11", 100},
        {100, "3", "3000", "679", "SEGNALAZIONE.12", 100},
        {100, "3", "3000", "1001", "SEGNALAZIONE.12", 100},
        {100, "1", "3000", "800", "SEGNALAZIONE.9", 100},
        {110, "3", "800", "1020", nullptr, 112},
        {110, "3", "800", "1500", nullptr, 112},
        {110, "3", "800", "1501", "SEGNALAZIONE.12", 110},
        {110, "3", "1500", "1200", "SEGNALAZIONE.11", 110},
        {120, "3", "800", "900", nullptr, 122},
        {120, "3", "800", "901", "SEGNALAZIONE.12", 120},
    };
    for (const CasoPunto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.fase << " " << c.stato << " " << c.giri << " "
                                        << c.map);
        // An accepted START clears the averages of its point and the later ones, so the references
        // must be restored for each row. Otherwise the rows after the first accepted one would be
        // measured against zeros.
        Riferimenti();
        s.FaseLight = c.fase;
        // Without the displacement map and with the first-start flag cleared, neither the question
        // nor the displacement check can end START before the point check under test.
        s.MappaCilindrata = false;
        s.PrimoAvvioLight = false;
        Live(c.stato, c.giri, c.map);
        const auto r = Start();
        EXPECT_EQ(r.esito, c.rifiuto ? E::Rifiutato : E::Accettato);
        if (c.rifiuto) {
            EXPECT_STREQ(r.segnalazione, c.rifiuto);
        }
        EXPECT_EQ(s.FaseLight, c.faseDopo);
    }
}

// START while a write of the run waits for the ECU's confirmation: refused with its reason,
// the state and the error-direction count left as they were.
TEST_F(ComandiLight, Start_WhileAWriteIsOutstanding_IsRefusedWithItsReason)
{
    for (int fase : {90, 101, 103, 104, 111, 113, 114, 121, 123, 124}) {
        SCOPED_TRACE(fase);
        s.FaseLight = fase;
        s.PrimoAvvioLight = false;
        // A nonzero count makes an early exit visible: a START that got as far as its resets would
        // set it to 0.
        s.InversioniLight = 2;
        Live("3", "800", "900");
        const auto r = Start();
        EXPECT_EQ(r.esito, E::ScritturaInCorso);
        EXPECT_STREQ(r.segnalazione, "SCRITTURAINCORSO");
        EXPECT_EQ(s.FaseLight, fase);
        EXPECT_EQ(s.InversioniLight, 2);
    }
    // The points' own START states are not waiting states.
    for (int fase : {1, 5, 8, 100, 110, 120})
        EXPECT_FALSE(AttesaScritturaLight(fase)) << fase;
}

// Petrol points are taken in index order 0, 1, 2 and gas points in the order 2, 1, 0. "Later"
// therefore means higher indices for petrol and lower ones for gas.
TEST_F(ComandiLight, Start_Accepted_ClearsThePointAndLaterOnes)
{
    s.AcquisizioniBenzina.Acquisito = {true, true, true};
    s.AcquisizioniBenzina.Portata = {5, 6, 7};
    s.AcquisizioniGas.Acquisito = {true, true, true};
    s.AcquisizioniGas.Portata = {1, 2, 3};
    s.PendenzaLight = 2.5;
    s.FaseLight = 5;
    s.PrimoAvvioLight = false;
    // A MAP of 1500 passes because the idle average is 1000 and this point needs more than 1100.
    Live("1", "800", "1500");
    const auto r = Start();
    ASSERT_EQ(r.esito, E::Accettato);
    // Starting petrol point 1 clears petrol from index 1 upwards and gas from index 2 down to 0,
    // so petrol point 0 keeps both its flag and its average.
    EXPECT_EQ(r.primoBenzina, 1);
    EXPECT_EQ(r.ultimoGas, 2);
    EXPECT_EQ(s.AcquisizioniBenzina.Acquisito, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(s.AcquisizioniBenzina.MAP[0], 1000);
    EXPECT_EQ(s.AcquisizioniBenzina.MAP[1], 0);
    // Clearing a petrol point drops its flag and averages but leaves its flow, whereas the gas
    // flows go to zero.
    EXPECT_EQ(s.AcquisizioniBenzina.Portata, (std::array<double, 3>{5, 6, 7}));
    EXPECT_EQ(s.AcquisizioniGas.Portata, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(s.PendenzaLight, 0);

    // The gas idle point: its own reset of the correction loop.
    s.FaseLight = 120;
    // Phase 120 is checked against this average, and the START above has just cleared the gas
    // points. With 1000 back in place, the MAP of 850 lies below the limit of 900.
    s.AcquisizioniGas.MAP[1] = 1000;
    s.AcquisizioniGas.Acquisito = {true, true, true};
    s.FattoreCorrezioneLight = 900;
    s.TempoFase = 12.5;
    s.ErroreStabileLight = 3;
    s.InversioniLight = 4;
    Live("3", "800", "850");
    ASSERT_EQ(Start().esito, E::Accettato);
    // Gas index 0 is the last point of the run, so only its flag falls and the two gas points
    // taken before it stay.
    EXPECT_EQ(s.AcquisizioniGas.Acquisito, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(s.FattoreCorrezioneLight, 1024);
    EXPECT_EQ(s.TempoFase, -1);
    EXPECT_EQ(s.ErroreStabileLight, 0);
    EXPECT_EQ(s.InversioniLight, 0);
    EXPECT_EQ(s.DirezionePrecedenteLight, -1);
}

TEST_F(ComandiLight, Start_MapQuestion_OncePerArmingNeverGuided)
{
    // A speed of 1600 is over the idle limit, so the run stays in phase 1 and START can be
    // repeated without moving on.
    Live("1", "1600", "300");           // the point check fails
    risposta = 7;
    EXPECT_EQ(Start().esito, E::Rifiutato);
    EXPECT_EQ(domande, 1);
    // The answer is kept although the point was then refused. The question comes before the point
    // check and is used up by being answered, so the second START does not ask.
    EXPECT_TRUE(s.MappaCilindrata);
    EXPECT_EQ(Start().esito, E::Rifiutato);
    EXPECT_EQ(domande, 1);

    int faseScelta = 0;
    // Arming the run again brings the question back and returns the chosen phase to the first
    // point.
    RiavvioRunLight(faseScelta);
    EXPECT_EQ(faseScelta, 1);
    risposta = 6;
    Start("");
    EXPECT_EQ(domande, 2);
    EXPECT_FALSE(s.MappaCilindrata);

    // The guided installation skips the question and takes the displacement map by itself. The
    // empty field then ends START before the first-start flag is cleared, so the next START still
    // counts as the first.
    guidata = true;
    s.PrimoAvvioLight = true;
    EXPECT_EQ(Start("").esito, E::CilindrataErrata);
    EXPECT_EQ(domande, 2);
    EXPECT_TRUE(s.MappaCilindrata);
    EXPECT_TRUE(s.PrimoAvvioLight);
}

TEST_F(ComandiLight, Start_Displacement_CheckedOnlyForTheDisplacementMap)
{
    Live("1", "800", "300");
    // A value no accepted displacement can have, so any write to the slot would show.
    p.ParametriLight[ecu::SlotLight::Cilindrata].Valore = -1;
    risposta = 6;                       // current map: the field is neither read nor stored
    EXPECT_EQ(Start("abc").esito, E::Accettato);
    EXPECT_EQ(p.ParametriLight[ecu::SlotLight::Cilindrata].Valore, -1);

    // The valid range is 1 to 65535. The cases cover an empty field, zero, a negative number, text
    // and the first value above the range.
    for (const char *errata : {"", "0", "-5", "abc", "65536"}) {
        SCOPED_TRACE(errata);
        s.FaseLight = 1;
        s.MappaCilindrata = true;
        s.InversioniLight = 3;
        EXPECT_EQ(Start(errata).esito, E::CilindrataErrata);
        EXPECT_EQ(s.FaseLight, 1);
        EXPECT_EQ(s.InversioniLight, 3);  // START ended before its resets
    }
    for (const char *buona : {"1", "  1398", "65535"}) {
        SCOPED_TRACE(buona);
        // The phase must go back to 1 because each accepted START moves it to 3. The displacement
        // map is still chosen from the loop above, so the field is read here, and leading spaces
        // are tolerated: "  1398" is stored as 1398.
        s.FaseLight = 1;
        EXPECT_EQ(Start(buona).esito, E::Accettato);
        EXPECT_EQ(p.ParametriLight[ecu::SlotLight::Cilindrata].Valore,
                  QString::fromLatin1(buona).trimmed().toDouble());
    }
}

TEST_F(ComandiLight, Start_NotConnectedInactiveOrOtherState)
{
    Live("1", "800", "300");
    kline::stato().Collegato = false;
    EXPECT_EQ(Start().esito, E::Ignorato);
    kline::stato().Collegato = true;
    s.AcquisizioneLightAttiva = false;
    EXPECT_EQ(Start().esito, E::Ignorato);
    // Both refusals come before the map question, even though the first-start flag is still set.
    EXPECT_EQ(domande, 0);
    s.AcquisizioneLightAttiva = true;
    s.FaseLight = 3;                    // sampling already
    s.InversioniLight = 2;
    EXPECT_EQ(Start().esito, E::NessunPunto);
    EXPECT_EQ(s.FaseLight, 3);
    // Here the count is cleared although no point starts: the resets run before the phase is
    // matched to a point. This differs from a pending write, which leaves the count alone.
    EXPECT_EQ(s.InversioniLight, 0);
}

// STOP during a point's steps drops that point and returns to its START phase. In phase 110, where
// the point has not begun, and in 130, there is nothing to drop and the phase stays.
TEST_F(ComandiLight, Stop_DropsThePointOrOnlyWithdrawsTheOptions)
{
    struct Caso
    {
        int fase;
        std::optional<PuntoRunLight> scartato;
        int faseDopo;
        const char *segnalazione;
        bool ripeti;
    };
    const Caso casi[] = {
        {3, PuntoRunLight{false, 0}, 1, "SEGNALAZIONE.0", false},
        {6, PuntoRunLight{false, 1}, 5, "SEGNALAZIONE.1", true},
        {10, PuntoRunLight{false, 2}, 8, "SEGNALAZIONE.2", true},
        {102, PuntoRunLight{true, 2}, 100, "SEGNALAZIONE.3", true},
        {110, std::nullopt, 110, "SEGNALAZIONE.4", true},
        {112, PuntoRunLight{true, 1}, 110, "SEGNALAZIONE.4", true},
        {122, PuntoRunLight{true, 0}, 120, "SEGNALAZIONE.5", true},
        {130, std::nullopt, 130, nullptr, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.fase);
        s.AcquisizioniBenzina.Acquisito = {true, true, true};
        s.AcquisizioniGas.Acquisito = {true, true, true};
        s.FaseLight = c.fase;
        int faseScelta = 0;
        const auto r = FermoPuntoLight(false, faseScelta);
        EXPECT_TRUE(r.eseguito);
        EXPECT_EQ(r.scartato, c.scartato);
        EXPECT_EQ(s.FaseLight, c.faseDopo);
        // The chosen phase is checked only where a point was dropped; STOP must then set it to the
        // phase it returned to.
        if (c.scartato) {
            EXPECT_EQ(faseScelta, c.faseDopo);
            const auto &a = c.scartato->gas ? s.AcquisizioniGas : s.AcquisizioniBenzina;
            EXPECT_FALSE(a.Acquisito[std::size_t(c.scartato->indice)]);
        }
        if (c.segnalazione) {
            EXPECT_STREQ(r.segnalazione, c.segnalazione);
        } else {
            EXPECT_EQ(r.segnalazione, nullptr);
        }
        EXPECT_EQ(r.ripeti, c.ripeti);
    }

    // With the options on offer: back to the chosen point, nothing dropped.
    s.AcquisizioniBenzina.Acquisito = {true, true, true};
    // The run is at 5 but the chosen phase is 8: with the options on offer STOP follows the chosen
    // phase, and the message is the one for phase 8.
    s.FaseLight = 5;
    int faseScelta = 8;
    const auto r = FermoPuntoLight(true, faseScelta);
    EXPECT_FALSE(r.scartato);
    EXPECT_EQ(s.FaseLight, 8);
    EXPECT_EQ(s.AcquisizioniBenzina.Acquisito, (std::array<bool, 3>{true, true, true}));
    EXPECT_STREQ(r.segnalazione, "SEGNALAZIONE.2");

    kline::stato().Collegato = false;
    EXPECT_FALSE(FermoPuntoLight(false, faseScelta).eseguito);
}

TEST_F(ComandiLight, Ripeti_StepsBackAndPreselectsTheLastAcquiredPoint)
{
    struct Caso
    {
        int fase, faseDopo;
        std::array<bool, 3> benzina, gas;
        std::optional<PuntoRunLight> preselezionato;
    };
    // RIPETI walks the START phases 1, 5, 8, 100, 110, 120, 130 backwards by one. In the gas row
    // from 120, index 1 is preselected because gas is taken from index 2 down. With nothing
    // acquired the step from 8 to 5 still happens but no point is preselected, and the sampling
    // phase 3 does not move.
    const Caso casi[] = {
        {5, 1, {true, false, false}, {}, PuntoRunLight{false, 0}},
        {100, 8, {true, true, true}, {}, PuntoRunLight{false, 2}},
        {120, 110, {true, true, true}, {false, true, true}, PuntoRunLight{true, 1}},
        {130, 120, {true, true, true}, {true, true, true}, PuntoRunLight{true, 0}},
        {8, 5, {}, {}, std::nullopt},
        {3, 3, {}, {}, std::nullopt},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.fase);
        s.FaseLight = c.fase;
        s.AcquisizioniBenzina.Acquisito = c.benzina;
        s.AcquisizioniGas.Acquisito = c.gas;
        const auto r = RipetoPuntoLight();
        EXPECT_TRUE(r.eseguito);
        EXPECT_EQ(s.FaseLight, c.faseDopo);
        EXPECT_EQ(r.preselezionato, c.preselezionato);
    }
}

TEST_F(ComandiLight, OptionButtons_FirstStepInstructionAndSwitch)
{
    struct Caso
    {
        PuntoRunLight punto;
        int fase, commutatore;
        const char *segnalazione;
    };
    // The switch value is 0 for petrol points and 1 for gas points. Gas indices run against the
    // phases, so index 2 belongs to 100 and index 0 to 120.
    const Caso casi[] = {
        {{false, 0}, 1, 0, "SEGNALAZIONE.0"},   {{false, 1}, 5, 0, "SEGNALAZIONE.1"},
        {{false, 2}, 8, 0, "SEGNALAZIONE.2"},   {{true, 2}, 100, 1, "SEGNALAZIONE.3"},
        {{true, 1}, 110, 1, "SEGNALAZIONE.4"},  {{true, 0}, 120, 1, "SEGNALAZIONE.5"},
    };
    for (const Caso &c : casi) {
        int faseScelta = 0;
        const auto r = ScelgoPuntoLight(c.punto, faseScelta);
        EXPECT_EQ(s.FaseLight, c.fase);
        // The chosen phase must match the run's phase, since a later STOP with the options on
        // offer goes back to it.
        EXPECT_EQ(faseScelta, c.fase);
        EXPECT_EQ(r.commutatore, c.commutatore);
        EXPECT_STREQ(r.segnalazione, c.segnalazione);
    }
}

TEST_F(ComandiLight, ClearingPoints_RangesKeepPetrolFlows)
{
    s.AcquisizioniBenzina.Acquisito = {true, true, true};
    s.AcquisizioniGas.Acquisito = {true, true, true};
    s.PendenzaLight = 1.5;
    s.CampioniErroreLight = 7;
    // Petrol from index 3 and gas up to index -1 are both empty ranges. No point is touched and
    // the slope stays, but the error sample count is still cleared.
    AzzeroAcquisizioniLight(3, -1);
    EXPECT_EQ(s.AcquisizioniBenzina.Acquisito, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(s.AcquisizioniGas.Acquisito, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(s.PendenzaLight, 1.5);
    EXPECT_EQ(s.CampioniErroreLight, 0);
    s.AcquisizioniBenzina.Portata = {4, 5, 6};
    AzzeroAcquisizioniLight(0, 2);
    EXPECT_EQ(s.AcquisizioniBenzina.Acquisito, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(s.AcquisizioniBenzina.Portata, (std::array<double, 3>{4, 5, 6}));
    EXPECT_EQ(s.AcquisizioniBenzina.MAP, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(s.AcquisizioniGas.Acquisito, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(s.PendenzaLight, 0);
}

TEST_F(ComandiLight, ChangeoverByte_NotOfThePositionBitZero)
{
    // Only bit 0 counts: "2" has it clear and gives 1, "3" has it set and gives 0. Unreadable or
    // empty text gives 1, the same as "0".
    const std::pair<const char *, int> casi[] = {
        {"1", 0}, {"0", 1}, {"2", 1}, {"3", 0}, {"--------", 1}, {"", 1}};
    for (const auto &[testo, atteso] : casi) {
        SCOPED_TRACE(testo);
        ecu::TestoLight(G::PosizioneCommutatore) = QString::fromLatin1(testo);
        EXPECT_EQ(ByteCommutatoreLight(), atteso);
    }
}

TEST_F(ComandiLight, Load_NoRunPointsClearedDisplacementUnknown)
{
    // Each field starts from a value other than the one expected after loading, so a field that
    // the preparation left alone would fail its check.
    s.FaseLight = 120;
    s.FaseLightPrecedente = 113;
    s.PrimoAvvioLight = false;
    s.ErroreMassimoLight = 12;
    s.DeltaPortataIniziale = 2000;
    s.AcquisizioniBenzina.Acquisito = {true, true, true};
    s.TOnMinCutOffLight = 700;
    p.AbilArricchimento[0].Valore = 1;
    p.AbilArricchimento[1].Valore = 1;
    p.ParametriLight[ecu::SlotLight::Cilindrata].Valore = 1400;
    ecu::TestoLight(G::StatoCommutatore, 1) = QStringLiteral("2");
    PreparoMappaLight(p);
    EXPECT_FALSE(s.AcquisizioneLightAttiva);
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(s.FaseLightPrecedente, 0);
    EXPECT_TRUE(s.PrimoAvvioLight);
    EXPECT_EQ(s.ErroreMassimoLight, 5);
    EXPECT_EQ(s.DeltaPortataIniziale, 1024);
    EXPECT_EQ(s.MAPZeroLight, 90);
    EXPECT_EQ(s.AcquisizioniBenzina.Acquisito, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(s.TOnMinCutOffLight);
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 0);
    // Only the first enrichment flag is switched off; the second must keep its value.
    EXPECT_EQ(p.AbilArricchimento[1].Valore, 1);
    EXPECT_EQ(p.ParametriLight[ecu::SlotLight::Cilindrata].Valore, -1);
    EXPECT_EQ(ecu::TestoLight(G::StatoCommutatore, 1), QStringLiteral("-1"));
}

TEST_F(ComandiLight, AdvancedBox_InitialFlowChangeBothWays)
{
    // The factor is 1024 × (1 + percent / 100): 10 gives 1126.4, -100 gives 0 and 400 gives 5120.
    const std::pair<int, double> casi[] = {{0, 1024}, {-100, 0}, {400, 5120}, {10, 1126.4}, {-35, 665.6}};
    for (const auto &[percento, fattore] : casi) {
        EXPECT_DOUBLE_EQ(DeltaPortataDaPercento(percento), fattore) << percento;
        EXPECT_EQ(PercentoDaDeltaPortata(fattore), percento) << percento;
    }
    // The way back rounds to a whole percent: 1030 / 1024 is about 0.59 % above 1, which becomes
    // 1.
    EXPECT_EQ(PercentoDaDeltaPortata(1030), 1);
}

TEST_F(ComandiLight, ExitSave_Record373Written_EditorElementAndSlidersClearedEvenWhenItFails)
{
    testsupport::TempFolder cartella;
    shell::stato().PercorsoApp = cartella.path();
    provaimpianto::CreoFileLavoro(cartella);
    for (const auto &[slot, v] : {std::pair{ecu::SlotLight::M, 1000.0}, {ecu::SlotLight::Q, 0.0},
                                 {ecu::SlotLight::TonMin, 100.0}})
        p.ParametriLight[std::size_t(slot)].Valore = v;
    // Both working files; the map file missing (the parameter file alone is written); neither
    // (nothing to write: the save fails, and still clears).
    struct Caso { const char *nome; const char *tolgo; bool esito; };
    // The folder is made once for all three cases, so removals add up. The last case has neither
    // file only because the second one already removed MAPPA.TMP, and the order of the rows
    // matters.
    const Caso casi[] = {{"both files", nullptr, true}, {"no map file", "MAPPA.TMP", true}, {"neither", "ORBMAPPA.TMP", false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.tolgo)
            QFile::remove(cartella.file(QString::fromLatin1(c.tolgo)));
        // These values are set again on each pass because the save clears the corrections and the
        // first flag, even when it fails.
        s.TOnMinCutOffLight = 768;
        s.CorrezioniLight = {5, -3};
        shell::stato().VideataModificata[9] = true;
        shell::stato().VideataModificata[10] = true;
        const std::optional<ecu::AcquisizioniSoloNelFile> salvate = SalvoRunLight();
        EXPECT_EQ(salvate.has_value(), c.esito);
        if (salvate) {
            EXPECT_EQ(*salvate, (ecu::AcquisizioniSoloNelFile{false, true})) << "record 373, no petrol point taken";
        }
        EXPECT_FALSE(shell::stato().VideataModificata[9]);
        // Only element 9 belongs to this save. Element 10 must survive, or changes made on another
        // screen would no longer be marked.
        EXPECT_TRUE(shell::stato().VideataModificata[10]);
        EXPECT_EQ(s.CorrezioniLight, (std::array<int, 2>{0, 0}));
        // In the failing case the parameter file is gone, so there is no record to read.
        if (c.esito) {
            EXPECT_EQ(ecu::FileRecord(cartella.file(QStringLiteral("ORBMAPPA.TMP")), ecu::FileRecord::Apertura::Lettura)
                          .Testo(373),
                      QByteArray("000768"));
        }
    }
}

// The exit's save says which of the run's acquisitions it put into the parameter file, where
// only a write-back takes them to the ECU: the petrol points once one is taken, the minimum
// injection time once the run derived one; nothing without the parameter file (the map file
// alone written), nothing at all when the save fails.
TEST_F(ComandiLight, ExitSave_SaysWhichAcquisitionsWentIntoTheParameterFileAlone)
{
    struct Caso
    {
        const char *nome;
        std::array<bool, 3> presi;                      // petrol points taken
        std::optional<double> tmin;
        const char *tolgo;                              // working file removed first
        std::optional<ecu::AcquisizioniSoloNelFile> attese;
    };
    using A = ecu::AcquisizioniSoloNelFile;
    // An empty A means the save worked but put nothing of the run into the parameter file; nullopt
    // means the save itself failed. One petrol point is enough to set the first flag. A minimum of
    // 70000 fails the whole save, so the petrol points are not reported either.
    const Caso casi[] = {
        {"three points and the minimum", {true, true, true}, 480.0, nullptr, A{true, true}},
        {"three points, no minimum", {true, true, true}, std::nullopt, nullptr, A{true, false}},
        {"one point taken", {true, false, false}, std::nullopt, nullptr, A{true, false}},
        {"no point, the minimum", {false, false, false}, 480.0, nullptr, A{false, true}},
        {"nothing of the run", {false, false, false}, std::nullopt, nullptr, A{}},
        {"the map file alone", {true, true, true}, 480.0, "ORBMAPPA.TMP", A{}},
        {"the parameter file alone", {true, true, true}, 480.0, "MAPPA.TMP", A{true, true}},
        {"a minimum that does not fit", {true, true, true}, 70000.0, nullptr, std::nullopt},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own folder here, so a file removed for one row is present again for
        // the next.
        testsupport::TempFolder cartella;
        shell::stato().PercorsoApp = cartella.path();
        provaimpianto::CreoFileLavoro(cartella);
        if (c.tolgo)
            QFile::remove(cartella.file(QString::fromLatin1(c.tolgo)));
        for (const auto &[slot, v] : {std::pair{ecu::SlotLight::M, 1000.0}, {ecu::SlotLight::Q, 0.0},
                                     {ecu::SlotLight::TonMin, 100.0}})
            p.ParametriLight[std::size_t(slot)].Valore = v;
        s.AcquisizioniBenzina.Acquisito = c.presi;
        s.TOnMinCutOffLight = c.tmin;
        EXPECT_EQ(SalvoRunLight(), c.attese);
    }
}

// What the leaving that kept the run leaves for the installer's write-back: what its save put
// into the working files alone, only when the leaving closed the screen itself outside the
// guided installation.
TEST_F(ComandiLight, Leaving_WhatWaitsForTheWriteBack_OnlyWhenClosedWithoutTheConfirmationOutsideTheGuidedInstallation)
{
    const ecu::AcquisizioniSoloNelFile tutte{true, true}, punti{true, false}, nessuna{};
    struct Caso
    {
        const char *nome;
        std::optional<ecu::AcquisizioniSoloNelFile> salvate;
        bool chiusaSenzaConferma;
        bool guidata;
        ecu::AcquisizioniSoloNelFile attese;
    };
    // The saved value passes through only when the save worked, the screen closed without the
    // confirmation and the installation is not guided. Each of the three is broken in turn, and
    // each time nothing is left waiting.
    const Caso casi[] = {
        {"the line not taken", tutte, true, false, tutte},
        {"the line not taken, the points alone", punti, true, false, punti},
        {"the line confirmed: the save screen follows", tutte, false, false, nessuna},
        {"the save failed", std::nullopt, true, false, nessuna},
        {"the guided installation ended", tutte, true, true, nessuna},
        {"nothing of the run in the files", nessuna, true, false, nessuna},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(AcquisizioniInAttesa(c.salvate, c.chiusaSenzaConferma, c.guidata), c.attese) << c.nome;
}

// The map question closed without a choice (Esc) cancels the START: the state waits at idle
// as before, nothing reset, and the next START asks again.
TEST_F(ComandiLight, Start_TheMapQuestionClosed_TheStartIsCancelledAndAsksAgain)
{
    Live("1", "800", "300");
    risposta = shell::Risposta::Chiuso;
    // A marker for the resets: a cancelled START must leave it, and the accepted one must empty
    // it.
    s.ErroreCorrezioneLight = 6.0;
    const RisultatoStartLight r = Start();
    EXPECT_EQ(r.esito, EsitoStartLight::Ignorato);
    EXPECT_FALSE(r.primoPunto);
    EXPECT_EQ(s.FaseLight, ecu::FaseRun::AttesaMinimo);
    // The flag stays set because the question got no answer. An answered question is used up even
    // if the point is then refused.
    EXPECT_TRUE(s.PrimoAvvioLight);
    EXPECT_EQ(domande, 1);
    // The screen keeps the last correction's error shown, and the run its value, until the
    // first point empties both.
    EXPECT_EQ(s.ErroreCorrezioneLight, 6.0);
    risposta = shell::Risposta::Si;
    const RisultatoStartLight primo = Start();
    EXPECT_EQ(primo.esito, EsitoStartLight::Accettato);
    EXPECT_EQ(domande, 2);
    EXPECT_FALSE(s.PrimoAvvioLight);
    EXPECT_TRUE(primo.primoPunto);
    EXPECT_FALSE(s.ErroreCorrezioneLight);
}

} // namespace
