// The tank-level set: the two conversions, the full tank's percent, the edits of a point, the
// 0xB6 layouts, the parameter-file records, the predefined values, the display routine and
// the check before a write or a save.
#include "AmbienteCommutazione.h"

#include <ostream>

using namespace ecu;
using namespace provacommutazione;
namespace S = ecu::ElementoSerbatoio;

namespace {

// Tests set up points through ValoriGPL or Punti and then call the conversions, the payload or the
// checks. CalcoloElettricoDaPerc and CalcoloPercDaElettrico take no set as argument, so the points
// must be in place before they are called.
class SetSerbatoioTest : public AmbienteCommutazione
{
protected:
    // Current and saved copies of the built-in LPG values, the copies 163 = 0x19, 164 = 0x22.
    void ValoriGPL()
    {
        ApplicoValoriSerbatoio(p, PredefinitiSerbatoio(CarburanteGPL));
        p.ParametriSerbatoio[S::CopiaAbilSensori].Valore = 0x19;
        p.ParametriSerbatoio[S::CopiaConfigSensori].Valore = 0x22;
        // Comes last so that the saved copies also hold the two sensor bytes set just above; a
        // payload built from the saved copy needs them.
        SalvatoComeCorrente(p);
    }
    // Starts from the LPG values and replaces the two end voltages, the full tank's percent and
    // the five levels. Applying them also works out the voltage of each level.
    void Punti(double m0, double m1, std::array<double, 5> livelli, double f = 80)
    {
        ValoriSerbatoio v = PredefinitiSerbatoio(CarburanteGPL);
        v[ColonnaSerbatoio::MillivoltVuoto] = m0;
        v[ColonnaSerbatoio::MillivoltPieno] = m1;
        v[ColonnaSerbatoio::PercentualePieno] = f;
        // Relies on the five level columns standing one after the other from Livello1.
        for (int i = 0; i < 5; ++i)
            v[std::size_t(ColonnaSerbatoio::Livello1 + i)] = livelli[std::size_t(i)];
        ApplicoValoriSerbatoio(p, v);
    }
    // Gathers the current voltages of all seven points, the two ends first and then the levels, so
    // that a test can compare them in one go.
    std::array<int, 7> Millivolt() const
    {
        std::array<int, 7> mv{};
        for (int i = 0; i < 7; ++i)
            mv[std::size_t(i)] = int(p.PuntiSerbatoio[std::size_t(i)].Millivolt.Valore);
        return mv;
    }
    // The boxes as the screens show them: mV of 0 and 1, percent of the levels.
    IngressiLivelli Ingressi() const
    {
        // The mode, sensor and time fields keep their defaults; a test that needs them fills them
        // in afterwards.
        IngressiLivelli in;
        for (int i = 0; i < 7; ++i) {
            const auto &pt = p.PuntiSerbatoio[std::size_t(i)];
            in.testi[std::size_t(i)] = QString::number(i < 2 ? pt.Millivolt.Valore : pt.Percentuale.Valore);
        }
        return in;
    }
};

} // namespace

// Levels lie on the straight line through the two ends: millivolts = empty + (full - empty) *
// percent / full percent, rounded. For 7 % this is 45 + 945 * 7 / 80 = 127.7, so 128. A level
// above the full percent goes past the full voltage: 85 % gives 1049 with the full point at 990.
TEST_F(SetSerbatoioTest, Conversions_LpgLevels_PercentOfAVoltage_Failures)
{
    Punti(45, 990, {7, 26, 45, 63, 85});
    EXPECT_EQ(Millivolt(), (std::array<int, 7>{45, 990, 128, 352, 577, 789, 1049}));
    EXPECT_EQ(CalcoloPercDaElettrico(990), 80);
    EXPECT_EQ(CalcoloPercDaElettrico(45), 0);
    EXPECT_EQ(CalcoloPercDaElettrico(30), 0);   // below the empty point of a rising sensor
    // A falling sensor.
    Punti(990, 45, {7, 26, 45, 63, 85});
    // The same line going down: 990 - 945 * 45 / 80 = 458.4.
    EXPECT_EQ(CalcoloElettricoDaPerc(45), 458);
    EXPECT_EQ(CalcoloPercDaElettrico(458), 45);
    // Equal voltages: every level at the empty voltage, every voltage 0 %.
    Punti(500, 500, {7, 26, 45, 63, 85});
    EXPECT_EQ(CalcoloElettricoDaPerc(63), 500);
    EXPECT_EQ(CalcoloPercDaElettrico(700), 0);
    // Equal percents, and a voltage beyond a signed word.
    Punti(500, 4500, {7, 26, 45, 63, 85}, 0);
    // With the full tank at 0 % the line would need a division by zero, and -1 is the answer for a
    // conversion that cannot be done.
    EXPECT_EQ(CalcoloElettricoDaPerc(10), -1);
    Punti(500, 4500, {7, 26, 45, 63, 85}, 100);
    EXPECT_EQ(CalcoloElettricoDaPerc(10), 900);
    // 500 + 4000 * 800 / 100 = 32500 still fits a signed word; 900 % would give 36500 and returns
    // -1.
    EXPECT_EQ(CalcoloElettricoDaPerc(800), 32500);
    EXPECT_EQ(CalcoloElettricoDaPerc(900), -1);
}

// Inputs and result of one call: the installation word, the offline mode, the TKR edition and the
// percent that counts as a full tank.
struct CasoPieno
{
    const char *nome;
    int parola;
    bool offline;
    bool tkr;
    double pieno;
};

void PrintTo(const CasoPieno &c, std::ostream *os)
{
    *os << c.nome;
}

// Needs no environment, since the function under test gets everything it depends on as arguments.
class PercentualePienoTest : public ::testing::TestWithParam<CasoPieno>
{
};

TEST_P(PercentualePienoTest, FullTankPercentFromTheInstallationWordModeAndEdition)
{
    const CasoPieno &c = GetParam();
    EXPECT_EQ(PercentualePieno(c.parola, c.offline, c.tkr), c.pieno);
}

// Word 1 by itself means 100 %, but 5 and 17, which have a further bit set, mean 80 %. The TKR
// edition turns word 1 into 80 % only when online; offline it stays at 100 %.
INSTANTIATE_TEST_SUITE_P(Parole, PercentualePienoTest,
                         ::testing::Values(CasoPieno{"Turbo", 1, false, false, 100},
                                           CasoPieno{"TurboLiquid", 5, false, false, 80},
                                           CasoPieno{"CngAspirated", 2, false, false, 80},
                                           CasoPieno{"TurboOnTkr", 1, false, true, 80},
                                           CasoPieno{"OfflineDirect", 17, true, false, 80},
                                           CasoPieno{"OfflineTurbo", 1, true, false, 100},
                                           CasoPieno{"OfflineTurboTkrEdition", 1, true, true, 100},
                                           CasoPieno{"RoundedFirst", 0, false, false, 80}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(SetSerbatoioTest, EditingAPoint_LevelInMillivoltKeepsItsPercentUntilAnotherVoltageIsTyped)
{
    Punti(45, 990, {7, 26, 45, 63, 85});
    ImpostoPunto(p, 4, 577, UnitaLivelli::Millivolt);
    EXPECT_EQ(p.PuntiSerbatoio[4].Percentuale.Valore, 45);
    // Another voltage is kept as typed and the percent follows it: (600 - 45) * 80 / 945 = 46.98,
    // so 47.
    ImpostoPunto(p, 4, 600, UnitaLivelli::Millivolt);
    EXPECT_EQ(p.PuntiSerbatoio[4].Millivolt.Valore, 600);
    EXPECT_EQ(p.PuntiSerbatoio[4].Percentuale.Valore, 47);
    // The other way round the percent is kept and the voltage follows: 45 + 945 * 50 / 80 = 635.6,
    // so 636.
    ImpostoPunto(p, 4, 50, UnitaLivelli::Percentuale);
    EXPECT_EQ(p.PuntiSerbatoio[4].Millivolt.Valore, 636);
    // The full voltage moves every level's voltage and keeps the percents.
    ImpostoPunto(p, PuntoPieno, 1000, UnitaLivelli::Millivolt);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 1000);
    // 45 + 955 * 7 / 80 = 128.6. The percents stay fixed and the voltages are worked out again on
    // the new line.
    EXPECT_EQ(Millivolt()[2], 129);
    EXPECT_EQ(p.PuntiSerbatoio[6].Percentuale.Valore, 85);
}

TEST_F(SetSerbatoioTest, ReadAnswer_PointsBothCopies_PercentsFromTheInstallationWord_Levels)
{
    // Installation word 0x01 makes the full tank 100 %, so the same voltages in the answer give
    // other level voltages than with word 0x00 further down.
    DecodificoSerbatoio(Risposta(RispostaSerbatoio(0x01)), p, false, false);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Percentuale.Valore, 100);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Percentuale.Valore, 0);
    EXPECT_EQ(p.PuntiSerbatoio[2].Millivolt.Valore, 111);   // 45 + 945 x 7 / 100
    DecodificoSerbatoio(Risposta(RispostaSerbatoio(0x00)), p, false, false);
    EXPECT_EQ(Millivolt(), (std::array<int, 7>{45, 990, 128, 352, 577, 789, 1049}));
    // A read sets the saved copy too, including the level voltages, which are calculated and not
    // part of the answer as such.
    for (const auto &pt : p.PuntiSerbatoio) {
        EXPECT_EQ(pt.Millivolt.ValoreSalvato, pt.Millivolt.Valore);
        EXPECT_EQ(pt.Percentuale.ValoreSalvato, pt.Percentuale.Valore);
    }
    EXPECT_EQ(p.ParametriSerbatoio[S::CopiaAbilSensori].ValoreSalvato, 0x19);
    EXPECT_EQ(p.ParametriSerbatoio[S::CopiaConfigSensori].Valore, 0x22);
    // Signed words; 0x8000 is the lowest word.
    QByteArray r = RispostaSerbatoio();
    // Bytes 2 and 3 are the first word after the header, the empty tank's voltage.
    r.replace(2, 2, Parole({0x8001}));
    DecodificoSerbatoio(Risposta(r), p, false, false);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Millivolt.Valore, -32767);
    r.replace(2, 2, Parole({0x8000}));
    DecodificoSerbatoio(Risposta(r), p, false, false);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Millivolt.Valore, -32768);
    // Any other length: nothing stored.
    for (int n : {20, 22}) {
        QByteArray a = RispostaSerbatoio(0x01).left(n);
        while (a.size() < n)
            a += char(0);
        EXPECT_THROW(DecodificoSerbatoio(Risposta(a), p, false, false), ErroreRisposta) << n;
    }
    // The refused answers carry 45 mV for the empty tank, so the lowest word left by the last good
    // read proves that nothing was stored.
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Millivolt.Valore, -32768);
}

TEST_F(SetSerbatoioTest, WriteOfTheBuiltInLpgValues_ByteExact_WithoutTheCopyOf161)
{
    ValoriGPL();
    p.ParametriSerbatoio[S::CopiaTipoImpianto].Valore = 0x07;
    // Low byte first: 2d00 is 45 mV, de03 is 990 mV, then come the five levels in percent and the
    // filling time of 0. The two sensor copies take a single byte each. The 0x07 set just above
    // appears nowhere, as the installation type is not written.
    const QByteArray atteso = QByteArray::fromHex("3bb6" "2d00" "de03" "0700" "1a00" "2d00" "3f00" "5500" "0000" "19" "22");
    EXPECT_EQ(PayloadSerbatoio(p, 0).toHex(' '), atteso.toHex(' '));
    // Only the current copy is edited, so the saved copy must still give the same bytes and the
    // current one must not.
    p.PuntiSerbatoio[3].Percentuale.Valore = 30;
    EXPECT_EQ(PayloadSerbatoio(p, 1), atteso);
    EXPECT_NE(PayloadSerbatoio(p, 0), atteso);
    for (auto [punto, valore] : {std::pair{PuntoPieno, 40000.0}, std::pair{5, -32769.0}}) {
        // The two ends are sent as voltages and the levels as percents, so the value out of range
        // has to go into the field that is really sent.
        auto &campo = punto < 2 ? p.PuntiSerbatoio[std::size_t(punto)].Millivolt
                                : p.PuntiSerbatoio[std::size_t(punto)].Percentuale;
        const double prima = campo.Valore;
        campo.Valore = valore;
        EXPECT_THROW(PayloadSerbatoio(p, 0), ErroreValore) << punto;
        // Put back so that each exception has a single cause.
        campo.Valore = prima;
    }
    // The sensor copies have one byte, so 256 is already too much.
    p.ParametriSerbatoio[S::CopiaConfigSensori].Valore = 256;
    EXPECT_THROW(PayloadSerbatoio(p, 0), ErroreValore);
}

TEST_F(SetSerbatoioTest, File_ReadSaveReopen_CopiesInTheLowByte_MissingFileNeitherReadNorCreated)
{
    // Records 367 and 368 hold the end voltages, 362 to 366 the level percents and 360 the filling
    // time. Record 163 has a high byte, 0x12, that is not part of the sensor copy: reading gives
    // 0x19 and saving must put the 0x12 back.
    const std::pair<int, int> records[] = {{367, 45}, {368, 990}, {362, 7}, {363, 26}, {364, 45}, {365, 63},
                                           {366, 85}, {360, 0}, {163, 0x1219}, {164, 0x22}, {161, 0x01}};
    for (auto [n, v] : records)
        ScrivoRecord(n, v);
    // Record 361 lies between the set's records but is not one of them; text that is no number
    // shows that it is neither read nor rewritten.
    ScrivoTesto(361, "XYZ123");
    ASSERT_TRUE(LeggoParametriSerbatoio(File()));
    EXPECT_EQ(p.ParametriSerbatoio[S::CopiaAbilSensori].Valore, 0x19);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Percentuale.Valore, 100);
    // Record 161 holds 0x01, so the full tank is 100 % and the level voltage is worked out on that
    // base; voltages of the levels are not in the file.
    EXPECT_EQ(p.PuntiSerbatoio[2].Millivolt.Valore, 111);
    EXPECT_EQ(p.PuntiSerbatoio[2].Millivolt.ValoreSalvato, 111);

    const QByteArray prima = cartella.read("ORBMAPPA.TMP");
    ASSERT_TRUE(SalvoParametriSerbatoio(File()));
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP"), prima);   // nothing changed, nothing moves
    EXPECT_TRUE(shell::stato().ParametriModificati);

    ImpostoPunto(p, 4, 50, UnitaLivelli::Percentuale);
    ImpostoPunto(p, PuntoVuoto, 60, UnitaLivelli::Millivolt);
    p.ParametriSerbatoio[S::CopiaAbilSensori].Valore = 0x1B;
    p.ParametriSerbatoio[S::TempoRiempimento].Valore = 5000;
    shell::stato().ModoOffline = true;
    // Cleared first, because the online save above had set it. An offline save must then leave it
    // off.
    shell::stato().ParametriModificati = false;
    ASSERT_TRUE(SalvoParametriSerbatoio(File()));
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_EQ(Record(364), "000050");
    EXPECT_EQ(Record(367), "000060");
    EXPECT_EQ(Record(163), "004635");   // 0x121B: the high byte kept
    EXPECT_EQ(Record(360), "005000");
    EXPECT_EQ(Record(361), "XYZ123");
    // The saved copy takes over the current values only once the file has been written.
    EXPECT_EQ(p.PuntiSerbatoio[4].Percentuale.ValoreSalvato, 50);
    // Kept by value, since the reset wipes the points that the reopened file is compared with.
    const auto punti = p.PuntiSerbatoio;
    p.reset();
    ImpostoLimiti(p, true);
    ASSERT_TRUE(LeggoParametriSerbatoio(File()));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p.PuntiSerbatoio[std::size_t(i)].Millivolt.Valore, punti[std::size_t(i)].Millivolt.Valore) << i;
        EXPECT_EQ(p.PuntiSerbatoio[std::size_t(i)].Percentuale.Valore, punti[std::size_t(i)].Percentuale.Valore) << i;
    }
    EXPECT_EQ(p.ParametriSerbatoio[S::TempoRiempimento].Valore, 5000);

    EXPECT_FALSE(LeggoParametriSerbatoio(cartella.file("NESSUNO.M93")));
    EXPECT_FALSE(cartella.exists("NESSUNO.M93"));
    EXPECT_FALSE(SalvoParametriSerbatoio(cartella.file("NESSUNO.M93")));
    EXPECT_FALSE(cartella.exists("NESSUNO.M93"));
    // A value that does not fit writes nothing and saves nothing.
    p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore = 40000;
    const QByteArray ultimo = cartella.read("ORBMAPPA.TMP");
    EXPECT_FALSE(SalvoParametriSerbatoio(File()));
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP"), ultimo);
    // The saved copy must not take over a value that never reached the file.
    EXPECT_NE(p.PuntiSerbatoio[PuntoPieno].Millivolt.ValoreSalvato, 40000);
}

TEST_F(SetSerbatoioTest, PredefinedValues_BuiltInByFuel_LevelsRecomputed)
{
    ApplicoValoriSerbatoio(p, PredefinitiSerbatoio(CarburanteMetano));
    EXPECT_EQ(p.PuntiSerbatoio[PuntoVuoto].Millivolt.Valore, 70);
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Percentuale.Valore, 100);
    EXPECT_EQ(p.PuntiSerbatoio[6].Percentuale.Valore, 100);
    // The last level is at 100 % and so is the full point, which puts the level at the full
    // voltage itself.
    EXPECT_EQ(p.PuntiSerbatoio[6].Millivolt.Valore, 1050);
    EXPECT_EQ(p.ParametriSerbatoio[S::TempoRiempimento].Valore, 5000);
    EXPECT_TRUE(ValoriSerbatoioInParola(PredefinitiSerbatoio(CarburanteGPL)));
    ValoriSerbatoio troppo = PredefinitiSerbatoio(CarburanteGPL);
    // The check covers the filling time as well as the points: a million does not fit a signed
    // word.
    troppo[ColonnaSerbatoio::Tempo] = 1e6;
    EXPECT_FALSE(ValoriSerbatoioInParola(troppo));
}

TEST_F(SetSerbatoioTest, Display_PointsSensorChoiceKpwFrameAndTheOnePredefinedButton)
{
    // Records what the display routine hands over. The starting values, -1 and an empty optional,
    // are none of the expected results, so a call that was never made cannot pass for a right
    // answer.
    struct Vista final : VistaSerbatoio
    {
        std::array<QString, 7> livelli;
        int sensore = -1;
        QString tempo;
        std::optional<bool> sensoreETempo;
        int predefiniti = -1;
        void MostroLivello(int i, const QString &t) override { livelli[std::size_t(i)] = t; }
        void ImpostoSensore(int s, const QString &t) override
        {
            sensore = s;
            tempo = t;
        }
        void MostroSensoreETempo(bool v) override { sensoreETempo = v; }
        void MostroPredefiniti(int c) override { predefiniti = c; }
    } vista;
    // Type 0x02 has to offer the methane values, and the sensor byte 0x1B has to select sensor 1.
    DecodificoSerbatoio(Risposta(RispostaSerbatoio(0x02, 0x1B)), p, false, false);
    VisualizzoParametriSerbatoio(vista);
    // The two ends are shown in millivolts and the levels in percent.
    EXPECT_EQ(vista.livelli, (std::array<QString, 7>{"45", "990", "7", "26", "45", "63", "85"}));
    EXPECT_EQ(vista.sensore, 1);
    EXPECT_EQ(vista.tempo, "0");
    EXPECT_EQ(vista.sensoreETempo, false);
    EXPECT_EQ(vista.predefiniti, CarburanteMetano);
    struct Caso
    {
        const char *edizione;
        int tipo;
        int carburante;
        bool kpw;
    };
    // The fuel depends on the type and on the edition: 0x02 offers LPG on the TKR, though it
    // offered methane above. The sensor and time frame depends on the edition alone and appears on
    // the KPW ones.
    for (const Caso &c : {Caso{"93", 0x00, CarburanteGPL, false}, Caso{"93 KPW", 0x06, CarburanteGPL, true},
                          Caso{"TKR", 0x02, CarburanteGPL, false}, Caso{"V93M KPW", 0x03, CarburanteMetano, true}}) {
        // The routine asks for the active edition when it runs, so the edition is set before each
        // display.
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        p.ParametriSerbatoio[S::CopiaTipoImpianto].Valore = c.tipo;
        VisualizzoParametriSerbatoio(vista);
        EXPECT_EQ(vista.predefiniti, c.carburante) << c.edizione << " " << c.tipo;
        EXPECT_EQ(vista.sensoreETempo, c.kpw) << c.edizione;
    }
}

// A set of points and what the check must say about it; an empty livello means that the points are
// accepted.
struct CasoLivelli
{
    const char *nome;
    double m0, m1;
    std::array<double, 5> livelli;
    std::optional<int> livello;
    // Compared only when a level is expected to fail, so the default has no meaning for the
    // accepted cases.
    EsitoLivelli::Motivo motivo = EsitoLivelli::Motivo::Numero;   // of a failure
};

void PrintTo(const CasoLivelli &c, std::ostream *os)
{
    *os << c.nome;
}

class ControlloLivelliTest : public SetSerbatoioTest, public ::testing::WithParamInterface<CasoLivelli>
{
};

TEST_P(ControlloLivelliTest, LevelsAndVoltages)
{
    const CasoLivelli &c = GetParam();
    // Has to come before Ingressi, which takes the texts from the points.
    Punti(c.m0, c.m1, c.livelli);
    const EsitoLivelli e = ControlloLivelli(Ingressi(), p.PuntiSerbatoio);
    EXPECT_EQ(e.livello, c.livello);
    if (c.livello) {
        EXPECT_EQ(e.motivo, c.motivo);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloLivelliTest,
    ::testing::Values(CasoLivelli{"Lpg", 45, 990, {7, 26, 45, 63, 85}, std::nullopt},
                      CasoLivelli{"LastLevel80", 45, 990, {7, 26, 45, 63, 80}, 6, EsitoLivelli::Motivo::Ultimo},
                      CasoLivelli{"LastLevel81", 45, 990, {7, 26, 45, 63, 81}, std::nullopt},
                      CasoLivelli{"LastLevel100", 45, 990, {7, 26, 45, 63, 100}, std::nullopt},
                      CasoLivelli{"LastLevel101", 45, 990, {7, 26, 45, 63, 101}, 6, EsitoLivelli::Motivo::Ultimo},
                      CasoLivelli{"Apart19mV", 500, 519, {7, 26, 45, 63, 85}, 0, EsitoLivelli::Motivo::Distanza},
                      CasoLivelli{"Apart20mV", 500, 520, {7, 26, 45, 63, 85}, std::nullopt},
                      CasoLivelli{"FallingSensor", 990, 45, {7, 26, 45, 63, 85}, std::nullopt},
                      CasoLivelli{"RisingEqualLevels", 45, 990, {7, 26, 26, 63, 85}, 3, EsitoLivelli::Motivo::Ordine},
                      CasoLivelli{"FallingEqualLevels", 990, 45, {7, 26, 26, 63, 85}, 4, EsitoLivelli::Motivo::Ordine},
                      CasoLivelli{"RoundedVoltagesEqual", 45, 990, {7, 26, 45, 45.04, 85}, 4, EsitoLivelli::Motivo::Ordine},
                      // Full equal to empty: the levels have no direction to be in order; the ends are told.
                      CasoLivelli{"EqualEnds_ToldAsTooClose", 500, 500, {7, 26, 45, 63, 85}, 0, EsitoLivelli::Motivo::Distanza},
                      CasoLivelli{"EndsTooCloseAndLevelsOutOfOrder_ToldAsTooClose", 500, 510, {7, 26, 26, 63, 85}, 0,
                                  EsitoLivelli::Motivo::Distanza}),
    [](const auto &info) { return std::string(info.param.nome); });

// Goes through the parts of the check that depend on the texts, the mode and the sensor choice,
// using points that are in order so that only these can fail.
TEST_F(SetSerbatoioTest, Checks_BoxesNumericAndInAWord_SensorAndTimeByModeAndSensor)
{
    Punti(45, 990, {7, 26, 45, 63, 85});
    IngressiLivelli in = Ingressi();
    EXPECT_TRUE(ControlloLivelli(in, p.PuntiSerbatoio).Valido());
    in.testi[3] = "";
    EXPECT_EQ(ControlloLivelli(in, p.PuntiSerbatoio).livello, 3);
    // A number, but beyond a signed word.
    in.testi[3] = "40000";
    EXPECT_EQ(ControlloLivelli(in, p.PuntiSerbatoio).livello, 3);
    in = Ingressi();

    // The two expected flags are independent of the level result, which must stay empty in each
    // case since the texts are good again.
    struct Caso
    {
        const char *nome;
        bool offline, boxSens, kpw;
        std::array<bool, 2> scelta;
        const char *tempo;
        bool sensore, tempoSegnato;
    };
    // Online the time counts only with the second sensor chosen, from 0 to 10000 with the upper
    // end included; with the first one 10001 passes. Offline it is checked with the first sensor
    // too, and the disabled box does not stop the check. With no sensor chosen the choice is
    // marked and the time is left alone. Without the frame even the text x is ignored.
    const Caso casi[] = {
        {"OnlineNoFrame", false, false, false, {false, false}, "x", false, false},
        {"OnlineElectronic10000", false, true, true, {false, true}, "10000", false, false},
        {"OnlineElectronic10001", false, true, true, {false, true}, "10001", false, true},
        {"OnlineElectronicNegative", false, true, true, {false, true}, "-1", false, true},
        {"OnlineResistive10001", false, true, true, {true, false}, "10001", false, false},
        {"OnlineNoChoice", false, true, true, {false, false}, "10001", true, false},
        {"OfflineResistive10001", true, false, true, {true, false}, "10001", false, true},
        {"OfflineResistive0", true, false, true, {true, false}, "0", false, false},
        {"OfflineNoChoice", true, false, true, {false, false}, "10001", true, false},
    };
    for (const Caso &c : casi) {
        in.offline = c.offline;
        in.boxSensAbilitato = c.boxSens;
        in.kpw = c.kpw;
        in.sceltaSens = c.scelta;
        in.tempo = QString::fromLatin1(c.tempo);
        const EsitoLivelli e = ControlloLivelli(in, p.PuntiSerbatoio);
        EXPECT_EQ(e.sensore, c.sensore) << c.nome;
        EXPECT_EQ(e.tempo, c.tempoSegnato) << c.nome;
        EXPECT_FALSE(e.livello) << c.nome;
    }
    // A bad level and a bad time are both marked.
    in.testi[6] = "101";
    // The points must match the changed text, as the check receives both; in keeps the texts it
    // took earlier.
    Punti(45, 990, {7, 26, 45, 63, 101});
    in.offline = true;
    in.sceltaSens = {true, false};
    in.tempo = "10001";
    const EsitoLivelli e = ControlloLivelli(in, p.PuntiSerbatoio);
    EXPECT_EQ(e.livello, 6);
    EXPECT_TRUE(e.tempo);
    EXPECT_FALSE(e.Valido());
}
