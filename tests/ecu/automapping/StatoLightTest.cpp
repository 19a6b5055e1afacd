// The moves of the light auto-mapping run as one table, the opening of MappaLight by the set,
// the screen's load and the archive's clearing of the slider positions.
#include "ecu/Ambiente.h"

#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"

#include <functional>
#include <ostream>

using namespace ecu;

namespace {

// The moves act on one shared run state, so the tests write its phase, previous phase and
// acquiring flag by hand, call a single move and read the state back. The state is reset before
// and after every test, because a phase left over would change where the next move leads. Beside
// the table of moves, the tests check what the end of a phase returns to its caller, how the
// opening of the map is decided from two parameter slots, and what the preparation of a run clears
// or leaves alone.
class StatoRunLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoLight().reset();
    }
    void TearDown() override
    {
        statoLight().reset();
        AmbienteEcu::TearDown();
    }
};

struct CasoMossa
{
    const char *nome;
    // Takes no arguments and returns nothing, so moves with different return types fit in one
    // table.
    std::function<void()> mossa;
    int fase, precedente;
    bool attiva;
    int faseDopo, precedenteDopo;
    bool attivaDopo;
};

void PrintTo(const CasoMossa &c, std::ostream *os)
{
    *os << c.nome;
}

// WithParamInterface adds the parameter to a fixture that already is a test; TestWithParam would
// bring in a second testing::Test base.
class MosseLight : public StatoRunLight, public ::testing::WithParamInterface<CasoMossa>
{
};

TEST_P(MosseLight, MovesTheRunState)
{
    const CasoMossa &c = GetParam();
    StatoLight &s = statoLight();
    s.FaseLight = c.fase;
    s.FaseLightPrecedente = c.precedente;
    s.AcquisizioneLightAttiva = c.attiva;
    c.mossa();
    EXPECT_EQ(s.FaseLight, c.faseDopo);
    EXPECT_EQ(s.FaseLightPrecedente, c.precedenteDopo);
    EXPECT_EQ(s.AcquisizioneLightAttiva, c.attivaDopo);
}

const auto Conferma270 = [] { ConfermoCorrezioneLight(); };
// The returned PassoFase is dropped here; PhaseEnd_TextAndSwitchInstructionByState checks it.
const auto Fine271 = [] { ConcludoFaseLight(); };
const auto Conferma274 = [] { ConfermoAvvioLight(); };
const auto TimeOut = [] { SospendoPerTimeOut(); };
const auto Negativa = [] { SospendoPerRispostaNegativa(); };

// The confirmation steps back from 5 to 4 and from 103 to 102, but forward from 99 to 100. Phase
// 131 is the suspended state: neither a confirmation nor a phase end leaves it, and its previous
// phase stays as recorded. A suspension stores the phase it interrupts, so 101 replaces an older
// 6. A second suspension in 131 must not store 131 itself, or the phase that was interrupted would
// be lost. A time-out with no acquisition running changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Tabella, MosseLight,
    ::testing::Values(CasoMossa{"Confirm270In5", Conferma270, 5, 0, true, 4, 0, true},
                      CasoMossa{"Confirm270In103", Conferma270, 103, 0, true, 102, 0, true},
                      CasoMossa{"Confirm270In99", Conferma270, 99, 0, true, 100, 0, true},
                      CasoMossa{"End271In90", Fine271, 90, 0, true, 100, 0, true},
                      CasoMossa{"End271In104", Fine271, 104, 0, true, 110, 0, true},
                      CasoMossa{"End271In114", Fine271, 114, 0, true, 120, 0, true},
                      CasoMossa{"End271In124", Fine271, 124, 0, true, 130, 0, true},
                      CasoMossa{"End271In102", Fine271, 102, 0, true, 130, 0, true},
                      CasoMossa{"Confirm270In131Stays", Conferma270, 131, 103, true, 131, 103, true},
                      CasoMossa{"End271In131Stays", Fine271, 131, 104, true, 131, 104, true},
                      CasoMossa{"Confirm274", Conferma274, 0, 0, false, 1, 0, true},
                      CasoMossa{"TimeOutIn6", TimeOut, 6, 0, true, 131, 6, true},
                      CasoMossa{"TimeOutIn131KeepsP", TimeOut, 131, 6, true, 131, 6, true},
                      CasoMossa{"TimeOutNotAcquiring", TimeOut, 0, 5, false, 0, 0, false},
                      CasoMossa{"NegativeRecordsP", Negativa, 101, 6, true, 131, 101, true},
                      CasoMossa{"NegativeIn131KeepsP", Negativa, 131, 6, true, 131, 6, true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(StatoRunLight, PhaseEnd_TextAndSwitchInstructionByState)
{
    struct Caso
    {
        int fase;
        const char *chiave;
        bool gas;
    };
    // Of these phases, 90 alone asks for the switch to gas. 124 moves on without a message, so a
    // null key is a regular result that the caller has to expect.
    const Caso casi[] = {{90, "SEGNALAZIONE.3", true}, {104, "SEGNALAZIONE.4", false},
                         {114, "SEGNALAZIONE.5", false}, {124, nullptr, false}, {1, nullptr, false}};
    for (const Caso &c : casi) {
        statoLight().FaseLight = c.fase;
        const PassoFase passo = ConcludoFaseLight();
        // The phase is already stored in the shared state when the call returns; the copy in the
        // result must agree with it.
        EXPECT_EQ(passo.fase, statoLight().FaseLight);
        EXPECT_STREQ(passo.segnalazione ? passo.segnalazione : "", c.chiave ? c.chiave : "") << c.fase;
        EXPECT_EQ(passo.commutoAGas, c.gas) << c.fase;
    }
}

TEST_F(StatoRunLight, Opening_RefusalWinsOverTheMapSensor_ThenTheSensorBit)
{
    struct Caso
    {
        double rifiuto, config;
        AperturaMappaLight apertura;
    };
    // The refusal is the exact value 1: 0x1234 and 2 do not refuse. After that bit 0x02 of the
    // sensor configuration decides: 0x22 has it, while 0x20 and 0xFD, which has every other bit of
    // the byte set, do not. With refusal 1 and configuration 0x00 both obstacles are present, and
    // the refusal is the one reported.
    const Caso casi[] = {{1, 0x22, AperturaMappaLight::Rifiutata},
                         {1, 0x00, AperturaMappaLight::Rifiutata},
                         {0, 0x02, AperturaMappaLight::Pronta},
                         {0x1234, 0x22, AperturaMappaLight::Pronta},
                         {0, 0x20, AperturaMappaLight::SenzaMAP},
                         {2, 0xFD, AperturaMappaLight::SenzaMAP}};
    auto &l = parametri().ParametriLight;
    for (const Caso &c : casi) {
        l[SlotLight::Rifiuto].Valore = c.rifiuto;
        l[SlotLight::ConfigSensori].Valore = c.config;
        EXPECT_EQ(StatoAperturaMappaLight(parametri()), c.apertura) << c.rifiuto << " " << c.config;
    }
    AvvioRunLight();
    EXPECT_TRUE(statoLight().AcquisizioneLightAttiva);
    EXPECT_EQ(statoLight().FaseLight, 1);
    EXPECT_TRUE(statoLight().PrimoAvvioLight);
}

TEST_F(StatoRunLight, ScreenLoad_NoRunNothingRecorded_SettingsAtTheirOpeningValues_PointsCleared)
{
    shell::edizione().CostanteLight = 0.5;
    StatoLight &s = statoLight();
    // The fields are first given values unlike their opening ones, so that a field the preparation
    // forgets shows up below.
    s.FaseLight = 131;
    s.FaseLightPrecedente = 6;
    s.AcquisizioneLightAttiva = true;
    s.ErroreMassimoLight = 12;
    s.DeltaPortataIniziale = 2048;
    s.MAPZeroLight = 10;
    s.AcquisizioniBenzina.Acquisito[1] = true;
    s.AcquisizioniGas.Portata[0] = 5000;
    s.CorrezioniLight = {10, -20};
    s.TOnMinCutOffLight = 210;
    // KCarburante is taken from the edition's CostanteLight at this call, so the edition has to be
    // set before it.
    PreparoRunLight();
    EXPECT_FALSE(s.TOnMinCutOffLight) << "a new run derives its own";
    EXPECT_EQ(s.FaseLight, 0);
    EXPECT_EQ(s.FaseLightPrecedente, 0);
    EXPECT_FALSE(s.AcquisizioneLightAttiva);
    EXPECT_TRUE(s.PrimoAvvioLight);
    EXPECT_EQ(s.ErroreMassimoLight, 5);
    EXPECT_EQ(s.DeltaPortataIniziale, 1024);
    EXPECT_EQ(s.KCarburante, 0.5);
    EXPECT_EQ(s.MAPZeroLight, 90);
    EXPECT_FALSE(s.AcquisizioniBenzina.Acquisito[1]);
    EXPECT_EQ(s.AcquisizioniGas.Portata[0], 0);
    // The slider positions live for the whole program run; the archive clears them.
    EXPECT_EQ(s.CorrezioniLight[1], -20);
    AzzeroCorrezioniLight();
    EXPECT_EQ(s.CorrezioniLight[0], 0);
    EXPECT_EQ(s.CorrezioniLight[1], 0);
}

} // namespace
