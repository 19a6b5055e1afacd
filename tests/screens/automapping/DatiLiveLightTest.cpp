// The light-mapping live arms on stub views of the two light screens, through the live-data
// interpreter: what each control shows and its colours, the switch picture's cells, the
// MAP-sensor box, the engine's step, the two small charts of ModiLight, other screens and a
// fault inside an arm.
#include "AmbienteLight.h"
#include "support/TempFolder.h"

#include "simulator/LiveData.h"

#include "ecu/automapping/DatiLight.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "platform/forms/Units.h"
#include "screens/automapping/BracciLiveLight.h"

#include <QFile>

#include <ostream>

using namespace screens;
using namespace provalight;
namespace G = ecu::GrandezzaLight;

namespace {

// The simulated ECU's worked sample (every sensor fitted, V93M ticks of 8 microseconds).
ecusim::ValoriLive Campione()
{
    return ecusim::ValoriLight();
}

// The answer of the simulated ECU to the read of that LID with that sample.
QByteArray Risposta(std::uint8_t lid, const ecusim::ValoriLive &v)
{
    ecusim::DatiLive dati;
    dati.copione = [v](int) { return v; };
    // The request is byte 0x21 followed by the LID. The result is dereferenced directly, so lid
    // must be one the simulated ECU answers.
    return *dati.Rispondo(QByteArray(1, char(0x21)) + char(lid));
}

// Fixture for tests that hand whole answers straight to the interpreter, with no link in between.
// Every test starts on edition V93M with MappaLight in front; AproModiLight puts the other stub
// view in front. A8 and A9 build an answer from a sample, the standard one unless the test passes
// its own, and the stub views record what the arms tell them to show.
class DatiLiveLight : public AmbienteLight
{
protected:
    void SetUp() override
    {
        AmbienteLight::SetUp();
        Edizione("V93M");
        shell::stato().PercorsoApp = cartella.path();
        // The expected texts are the English ones, such as "Switch on gas", so the language file
        // goes into the temporary application folder before the language is chosen.
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.file(QStringLiteral("INGLESE.L93")));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        // The live state is global. Without this reset the sample counters and the chart ring
        // would carry over from the previous test, and counts such as the 101st sample would be
        // wrong.
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
        // The arms are cleared before the light ones are registered, so that each test runs with
        // this one registration.
        ecu::AzzeroBracciDatiTempoReale();
        RegistroBracciLight();
        // The lambda holds this, so the step must not outlive the fixture; TearDown replaces it
        // with an empty one.
        ImpostoPassoAcquisizioneLight([this] { ++passi; });
        ecu::PreparoDatiLight();
        InFronte(mappa, shell::CodiceVideata::MappaLight);
    }
    void TearDown() override
    {
        // Taken away before anything else is torn down, because the registered step still points
        // at this fixture and its counter.
        ImpostoPassoAcquisizioneLight({});
        AmbienteLight::TearDown();
    }
    void Edizione(const char *testo) { shell::ImpostoEdizione(QString::fromLatin1(testo)); }
    void AproModiLight()
    {
        InFronte(modi, shell::CodiceVideata::ModiLight);
        modi.Apro();
    }
    static void Arriva(const QByteArray &risposta) { ecu::InterpretoDatiTempoReale(risposta); }
    static void A8(const ecusim::ValoriLive &v = Campione()) { Arriva(Risposta(0xA8, v)); }
    static void A9(const ecusim::ValoriLive &v = Campione()) { Arriva(Risposta(0xA9, v)); }

    testsupport::TempFolder cartella;
    // How many times the arms have called the engine's step since SetUp.
    int passi = 0;
};

QString Campo(const std::optional<CampoLight> &c)
{
    // An absent field becomes a readable text, so a failed comparison prints it instead of
    // dereferencing an empty optional.
    return c ? c->testo : QStringLiteral("(none)");
}

std::uint32_t Sfondo(const std::optional<CampoLight> &c)
{
    // 0xDEADBEEF stands for both an absent field and a field without colours; no test expects it,
    // so either case fails the comparison.
    return c && c->colore ? c->colore->sfondo : 0xDEADBEEF;
}

TEST_F(DatiLiveLight, A8OnMappaLight_TheLiveValues_StatusLineAndSendingAgain)
{
    A8();
    ASSERT_EQ(mappa.datiA8.size(), 1u);
    const DatiA8MappaLight &d = mappa.datiA8[0];
    // A nullptr marks a cell the A8 arm must leave without a value, which is different from an
    // empty text.
    const char *attesi[9] = {"2000", "12.29", "20.5", "400", "12.80", "21.3", nullptr, nullptr, "450"};
    for (int i = 0; i < 9; ++i) {
        if (attesi[i])
            EXPECT_EQ(d.DatoDC[std::size_t(i)].value_or(QStringLiteral("(none)")), QString::fromLatin1(attesi[i])) << i;
        else
            EXPECT_FALSE(d.DatoDC[std::size_t(i)].has_value()) << i << " belongs to the engine";
    }
    EXPECT_EQ(d.Datoig, QStringLiteral("12.80"));
    EXPECT_EQ(richieste.collegatoMostrato, 1);
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_TRUE(mappa.datiA9.empty());
}

TEST_F(DatiLiveLight, A9_TextsColoursBarsOnBothScreens)
{
    // Both passes expect exactly one recorded answer: the A9 of the first pass went to MappaLight
    // alone, so ModiLight starts the second with none.
    for (bool suModi : {false, true}) {
        if (suModi)
            AproModiLight();
        A9();
        const std::vector<DatiA9Light> &tutti = suModi ? modi.datiA9 : mappa.datiA9;
        ASSERT_EQ(tutti.size(), 1u) << suModi;
        const DatiA9Light &d = tutti[0];
        EXPECT_EQ(Campo(d.DatoTT2[2]), QStringLiteral("3"));
        EXPECT_EQ(Sfondo(d.DatoTT2[2]), platform::colour::Green);
        EXPECT_EQ(Campo(d.DatoTT2[4]), QStringLiteral("70"));
        EXPECT_EQ(Sfondo(d.DatoTT2[4]), platform::colour::Yellow) << "0x46";
        EXPECT_EQ(d.DatoTT2[4]->colore->testo, platform::colour::Black);
        EXPECT_EQ(Campo(d.DatoTT2[1]), QStringLiteral("Switch on gas"));
        EXPECT_EQ(Sfondo(d.DatoTT2[1]), platform::colour::Green);
        EXPECT_EQ(d.BarraTT2[1], 100.0);
        EXPECT_EQ(d.BarraTT2[0], 50.0);
        EXPECT_EQ(Campo(d.DatoTT2[0]), QStringLiteral("1100"));
        EXPECT_EQ(Sfondo(d.DatoTT2[0]), platform::colour::Green);
        EXPECT_EQ(Campo(d.DatoTT2[3]), QStringLiteral("55.5"));
        EXPECT_EQ(Sfondo(d.DatoTT2[3]), platform::colour::Green);
    }
    EXPECT_EQ(passi, 0) << "0xA9 never steps the engine";
}

struct CasoColore
{
    const char *nome;
    // A plain function pointer, so the lambdas of the cases cannot capture anything; each one only
    // alters the sample it is given.
    void (*imposto)(ecusim::ValoriLive &);
    int campo;
    std::uint32_t sfondo;
    // Empty when the arm must set a background but no text colour; the test compares the optionals
    // themselves, so an unexpected text colour fails too.
    std::optional<std::uint32_t> testo;
};

// GoogleTest finds this overload by its name and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const CasoColore &c, std::ostream *os)
{
    *os << c.nome;
}

class ColoriLight : public DatiLiveLight, public ::testing::WithParamInterface<CasoColore>
{
};

TEST_P(ColoriLight, BackAndTextColours)
{
    ecusim::ValoriLive v = Campione();
    GetParam().imposto(v);
    A9(v);
    ASSERT_EQ(mappa.datiA9.size(), 1u);
    const std::optional<CampoLight> &c = mappa.datiA9[0].DatoTT2[std::size_t(GetParam().campo)];
    // Both the field and its colours are optional, so both are checked before the dereferences
    // below.
    ASSERT_TRUE(c && c->colore);
    EXPECT_EQ(c->colore->sfondo, GetParam().sfondo);
    EXPECT_EQ(c->colore->testo, GetParam().testo);
}

// Raw gas values: 528 is -0.8 degrees, 530 1.3, 580 55.5, 584 60.1.
INSTANTIATE_TEST_SUITE_P(
    Casi, ColoriLight,
    ::testing::Values(
        CasoColore{"PressureAboveItsThreshold", [](ecusim::ValoriLive &v) { v.p1 = v.map + 501; }, 0, platform::colour::Green, {}},
        CasoColore{"PressureAtItsThreshold", [](ecusim::ValoriLive &v) { v.p1 = v.map + 500; }, 0, platform::colour::Red, {}},
        CasoColore{"GasJustAboveZeroUnderANegativeThreshold", [](ecusim::ValoriLive &v) { v.gas = 530; }, 3, platform::colour::Green, {}},
        CasoColore{"GasBelowZeroUnderANegativeThreshold", [](ecusim::ValoriLive &v) { v.gas = 528; }, 3, platform::colour::Red, {}},
        CasoColore{"GasBelowAPositiveThreshold", [](ecusim::ValoriLive &v) { v.sogliaGas = 584; }, 3, platform::colour::Red, {}},
        CasoColore{"GasAboveAPositiveThreshold", [](ecusim::ValoriLive &v) { v.sogliaGas = 530; }, 3, platform::colour::Green, {}},
        CasoColore{"Supply192", [](ecusim::ValoriLive &v) { v.statoAlimentazione = 192; }, 4, platform::colour::Green, platform::colour::Black},
        CasoColore{"Supply21", [](ecusim::ValoriLive &v) { v.statoAlimentazione = 21; }, 4, platform::colour::Red, platform::colour::Black},
        CasoColore{"Supply0x45", [](ecusim::ValoriLive &v) { v.statoAlimentazione = 0x45; }, 4, platform::colour::Yellow, platform::colour::Black},
        CasoColore{"Supply100", [](ecusim::ValoriLive &v) { v.statoAlimentazione = 100; }, 4, platform::colour::Black, platform::colour::Green},
        CasoColore{"OnPetrol", [](ecusim::ValoriLive &v) { v.statoLight = 1; }, 2, platform::colour::Red, {}},
        CasoColore{"NeitherFuel", [](ecusim::ValoriLive &v) { v.statoLight = 2; }, 2, platform::colour::Yellow, {}},
        CasoColore{"SwitchOnPetrol", [](ecusim::ValoriLive &v) { v.posizioneCommutatore = 0; }, 1, platform::colour::Red, {}},
        CasoColore{"SwitchBit0Of3", [](ecusim::ValoriLive &v) { v.posizioneCommutatore = 3; }, 1, platform::colour::Green, {}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(DatiLiveLight, A9Short_TextsThatAreNotNumbersAreNotColoured_BarsAndSwitchLampStay)
{
    // Cut after the supply state: no coolant, no thresholds.
    A9();
    // Read after a whole answer: the short one carries no thresholds and must leave this slot as
    // it was.
    const double soglia = Slot(ecu::SlotLight::PrimaSoglia + 2).Valore;
    Arriva(Risposta(0xA9, Campione()).left(5));
    ASSERT_EQ(mappa.datiA9.size(), 2u);
    const DatiA9Light &d = mappa.datiA9[1];
    EXPECT_EQ(Campo(d.DatoTT2[4]), QStringLiteral("70"));
    EXPECT_TRUE(d.DatoTT2[4]->colore.has_value());
    // The dashes stand for a value the answer did not carry. They are no number, so there is
    // nothing to compare with a threshold and no colour is given.
    EXPECT_EQ(Campo(d.DatoTT2[0]), QStringLiteral("--------"));
    EXPECT_FALSE(d.DatoTT2[0]->colore.has_value());
    EXPECT_FALSE(d.DatoTT2[3]->colore.has_value());
    // An empty bar means no new value for the screen, not a bar at zero.
    EXPECT_FALSE(d.BarraTT2[0].has_value());
    EXPECT_FALSE(d.BarraTT2[1].has_value());
    EXPECT_EQ(Slot(ecu::SlotLight::PrimaSoglia + 2).Valore, soglia);
    // Cut before the switch position.
    Arriva(Risposta(0xA9, Campione()).left(3));
    // The third answer still reaches the screen, only without a switch text; a cut answer does not
    // stop the next request either.
    EXPECT_FALSE(mappa.datiA9[2].DatoTT2[1].has_value());
    EXPECT_TRUE(richieste.possoInviare);
}

struct CasoCella
{
    int stato;
    int cella;
};

TEST_F(DatiLiveLight, SwitchPicture_MappaLightAtEveryAnswerByTheTable)
{
    // The states sit on the edges of the table's bands: 11 gives cell 1, 12 and 15 cell 0, 16 and
    // 19 cell 2, 20 and 69 cell 3, 70 cell 2 again. The repeated 70 shows that MappaLight is given
    // a cell even when nothing has changed.
    const CasoCella casi[] = {{11, 1}, {12, 0}, {15, 0}, {16, 2}, {19, 2}, {20, 3}, {69, 3}, {70, 2}, {70, 2}};
    std::vector<int> attese;
    for (const CasoCella &c : casi) {
        ecusim::ValoriLive v = Campione();
        v.statoAlimentazione = c.stato;
        A9(v);
        attese.push_back(c.cella);
    }
    EXPECT_EQ(mappa.celle, attese);
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Dato[G::StatoCommutatore].trimmed(), QStringLiteral("70"));
}

TEST_F(DatiLiveLight, SwitchPicture_ModiLightOnlyOnAChange_TheFirstAnswerAlwaysOne)
{
    AproModiLight();
    // Six answers give five cells. The second 16 adds none, but 70 after 16 does although both map
    // to cell 2: the change is judged on the state, not on the cell.
    for (int stato : {15, 16, 16, 70, 69, 11}) {
        ecusim::ValoriLive v = Campione();
        v.statoAlimentazione = stato;
        A9(v);
    }
    EXPECT_EQ(modi.celle, (std::vector<int>{0, 2, 2, 3, 1}));
}

TEST_F(DatiLiveLight, SwitchPicture_NeverOnModel93)
{
    // Changed after SetUp has registered the arms, so the edition has to be looked at when the
    // answer arrives.
    Edizione("93");
    A9();
    AproModiLight();
    A9();
    EXPECT_TRUE(mappa.celle.empty());
    EXPECT_TRUE(modi.celle.empty());
    // Proves that the answer did reach ModiLight, so the empty cell list is not simply a missing
    // A9.
    EXPECT_EQ(modi.datiA9.size(), 1u);
}

struct CasoBox
{
    const char *nome;
    bool attesa;
    int configSensori;
    int lunghezza;      // of the answer; 0 whole
    bool chiuso;
};

void PrintTo(const CasoBox &c, std::ostream *os)
{
    *os << c.nome;
}

class BoxNoMappa : public DatiLiveLight, public ::testing::WithParamInterface<CasoBox>
{
};

// The box closes only if it is waiting and the answer itself carries the sensor's bit. The values
// 0x22 and 0x20 differ in bit 0x02 alone. Of the cut answers, five bytes are enough to report it
// and four are not.
TEST_P(BoxNoMappa, ClosedOnlyWhileWaitingByAnAnswerThatReportsTheSensor)
{
    const CasoBox &c = GetParam();
    mappa.boxNoMappa = c.attesa;
    // With the slot already at 0x22, an arm that looked at the stored value instead of the answer
    // would wrongly close the box in the four-byte case.
    Slot(ecu::SlotLight::ConfigSensori).Valore = 0x22;   // the bit the installer declared
    ecusim::ValoriLive v = Campione();
    v.configSensori = c.configSensori;
    const QByteArray r = Risposta(0xA8, v);
    Arriva(c.lunghezza ? r.left(c.lunghezza) : r);
    EXPECT_EQ(mappa.Ha("ChiudoBoxNoMappa"), c.chiuso);
    EXPECT_TRUE(richieste.possoInviare);
}

INSTANTIATE_TEST_SUITE_P(Casi, BoxNoMappa,
                         ::testing::Values(CasoBox{"WaitingAndReported", true, 0x22, 0, true},
                                           CasoBox{"WaitingNotReported", true, 0x20, 0, false},
                                           CasoBox{"NotWaiting", false, 0x22, 0, false},
                                           CasoBox{"WaitingTheAnswerEndsBeforeByte164", true, 0x22, 4, false},
                                           CasoBox{"WaitingOnlyTheInstallationBytes", true, 0x22, 5, true}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(DatiLiveLight, EngineStep_OncePerA8WhileActive_NeverForA9_NorOnModiLight)
{
    A8();
    EXPECT_EQ(passi, 0);
    // The step depends on this flag: the A8 before it counted nothing, and of the three answers
    // that follow only the two A8 count.
    s.AcquisizioneLightAttiva = true;
    A8();
    A9();
    A8();
    EXPECT_EQ(passi, 2);
    // The step comes after the screen shows the answer.
    ImpostoPassoAcquisizioneLight([this] { EXPECT_EQ(mappa.datiA8.size(), 4u); ++passi; });
    // The fourth A8 on MappaLight: the step finds four entries only if the screen was given its
    // values first.
    A8();
    EXPECT_EQ(passi, 3);
    // The acquisition flag is still set here, so only the screen in front keeps the step from
    // running.
    AproModiLight();
    A8();
    EXPECT_EQ(passi, 3);
    // Without an engine the answers only show their values.
    InFronte(mappa, shell::CodiceVideata::MappaLight);
    ImpostoPassoAcquisizioneLight({});
    // The empty step must be skipped, not called. This is the fifth entry, since the A8 sent to
    // ModiLight did not count here.
    A8();
    EXPECT_EQ(mappa.datiA8.size(), 5u);
}

TEST_F(DatiLiveLight, AnotherScreenInFront_OnlyTheTimeOutAndSending)
{
    // A marker in every text, so that any decoding of the answer would show as a changed value.
    ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("x"));
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Impianto;
    A8();
    A9();
    EXPECT_TRUE(mappa.datiA8.empty());
    EXPECT_TRUE(mappa.datiA9.empty());
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Dato[1], QStringLiteral("x"));
    EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).Valore, 0);
    EXPECT_EQ(richieste.collegatoMostrato, 0);
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_TRUE(richieste.possoInviare);
}

TEST_F(DatiLiveLight, AFaultInsideAnArm_TheLiveChannelsFailurePath)
{
    // This entry provokes the fault; the answer itself is the ordinary sample.
    ecu::statoLive().SlotDatiLive[G::Lambda1] = 30;
    // The code and the sending flag are set beforehand to show that the failure path leaves them
    // alone. It rearms the time-out once at 200 instead of allowing the next request, as a
    // successful answer would.
    richieste.codice = 281;
    richieste.possoInviare = false;
    A8();
    EXPECT_EQ(richieste.codice, 281);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, 200);
    EXPECT_FALSE(richieste.possoInviare);
    EXPECT_TRUE(mappa.datiA8.empty());
}

// ---- ModiLight -------------------------------------------------------------------------

TEST_F(DatiLiveLight, A8OnModiLight_TheLiveValues_TooltipsOfBothCharts)
{
    AproModiLight();
    A8();
    ASSERT_EQ(modi.datiA8.size(), 1u);
    EXPECT_EQ(modi.datiA8[0].DatoM, (std::array<QString, 6>{"2000", "12.29", "12.80", "400", "20.5", "21.3"}));
    EXPECT_EQ(modi.datiA8[0].SuggerimentoLambda, QStringLiteral("450"));
    EXPECT_EQ(modi.suggerimentoBenzina, QStringLiteral("12.29"));

    ecusim::ValoriLive v = Campione();
    // 0x28 leaves probe 1 disabled, so the lambda tooltip gets no value at all rather than a stale
    // or zero one.
    v.abilSensori = 0x28;
    A8(v);
    EXPECT_FALSE(modi.datiA8[1].SuggerimentoLambda.has_value());
}

TEST_F(DatiLiveLight, Charts_The101stSampleMovesTheWindowTo50_AndScrollsBoth)
{
    AproModiLight();
    auto &l = ecu::statoLive();
    for (int n = 0; n < 100; ++n)
        A8();
    // Samples are numbered from 0, so a hundred of them end at 99 and still fit the scale of width
    // 100.
    EXPECT_EQ(l.CampioneVideata, 99);
    EXPECT_EQ(l.InizioFinestra, 0);
    EXPECT_EQ(modi.lambda.LarghezzaScala(), 100) << "the first sample's scale";
    A8();
    // Sample 100 is the first beyond the window 0 to 99. The window moves on by half its width,
    // which keeps the latest fifty samples in view.
    EXPECT_EQ(l.CampioneVideata, 100);
    EXPECT_EQ(l.InizioFinestra, 50);
    // The two charts share the window, so one move scrolls each of them once, and each then
    // redraws its whole trace instead of adding a line.
    for (const GraficoRegistrato *g : {&modi.lambda, &modi.benzina}) {
        EXPECT_EQ(g->Conto("scorro"), 1);
        EXPECT_EQ(g->chiamate.back(), "traccia");
    }
    // Both values in the ring: lambda as the first, the injection time in ms as the second.
    const ecu::PuntoGrafico &p = l.CampioniVideata[std::size_t(l.IndiceCampioniRecenti)];
    EXPECT_EQ(p.Valore, 450);
    // The ring keeps the unrounded time: 1536 ticks of 8 microseconds are 12.288 ms, which the
    // screen shows as 12.29.
    EXPECT_DOUBLE_EQ(p.Valore2, 12.288);
    EXPECT_EQ(p.Campione, 100);
    for (int canale : {ecu::Canale::Lambda1, ecu::Canale::TONINJB}) {
        const ecu::CanaleCatalogo &k = l.CatalogoCanali[std::size_t(canale)];
        EXPECT_EQ(k.MinimoDisegnato, k.MinimoScala);
        EXPECT_EQ(k.MassimoDisegnato, k.MassimoScala);
    }
}

TEST_F(DatiLiveLight, Charts_ASampleBeyondTheDisplayRangeRescalesAndRedraws)
{
    AproModiLight();
    A8();
    A8();
    const int scale = modi.lambda.Conto("scala");
    // The second sample has number 1, so the last call is a single line to it at the value 450.
    EXPECT_EQ(modi.lambda.chiamate.back(), "linea 1 450");
    ecusim::ValoriLive v = Campione();
    v.lambda1 = 900;
    A8(v);
    const ecu::CanaleCatalogo &k = ecu::statoLive().CatalogoCanali[ecu::Canale::Lambda1];
    // Only a lower bound: the new scale may end above the sample that forced it.
    EXPECT_GE(k.MassimoScala, 900);
    EXPECT_EQ(modi.lambda.Conto("scala"), scale + 1);
    EXPECT_EQ(modi.lambda.chiamate.back(), "traccia");
    EXPECT_EQ(modi.benzina.chiamate.back(), "linea 2 12.288") << "the other chart keeps its scale";
}

TEST_F(DatiLiveLight, Charts_LambdaNotFedWithoutProbe1_ANonNumericPetrolTimeDrawsNothing)
{
    AproModiLight();
    ecusim::ValoriLive v = Campione();
    v.abilSensori = 0x28;
    A8(v);
    A8(v);
    auto &l = ecu::statoLive();
    // Two samples, numbered 0 and 1: the count goes on for the petrol chart even though lambda is
    // not fed.
    EXPECT_EQ(l.CampioneVideata, 1);
    EXPECT_TRUE(modi.lambda.chiamate.empty());
    EXPECT_FALSE(modi.benzina.chiamate.empty());
    EXPECT_EQ(l.CampioniVideata[std::size_t(l.IndiceCampioniRecenti)].Valore, 0) << "the first value not fed";

    // An answer that ends before the petrol injection time: nothing charted at all.
    const std::size_t chiamate = modi.benzina.chiamate.size();
    // Eleven bytes end before the petrol time, whose text becomes dashes. The sample is then
    // dropped whole: its number does not advance and neither chart is called.
    Arriva(Risposta(0xA8, Campione()).left(11));
    EXPECT_EQ(l.CampioneVideata, 1);
    EXPECT_EQ(modi.benzina.chiamate.size(), chiamate);
    EXPECT_TRUE(modi.lambda.chiamate.empty());
    // The screen still shows the cut answer; only the charts pass it over.
    EXPECT_EQ(modi.datiA8.back().DatoM[1], QStringLiteral("--------"));
}

} // namespace
