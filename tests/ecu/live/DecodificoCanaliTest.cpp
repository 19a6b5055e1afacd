/*
 * Turns raw answer bytes into live texts through a table of cases and checks every text by slot. A
 * case sets an edition and a channel selection, fills the texts with "old", wraps its bytes in a
 * 0xA1 answer and compares the slots it lists, so a slot left alone can be told from one written
 * as dashes. The decoder walks the bytes in selection order, so the order of the channels in a
 * case matters as much as its data. Two further tests call the duty cycle and throttle conversions
 * directly.
 */
#include "AmbienteLive.h"
#include "GeneratoreLive.h"

#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"

#include <map>
#include <ostream>

namespace ecutest {
namespace {

using namespace ecu::Canale;

// The order of selezione is also the order of the values in dati. A slot absent from attesi is not
// compared at all; "old" as an expected text means the decoder must leave that slot untouched.
struct CasoDecodifica
{
    const char *nome;
    const char *edizione;
    std::vector<int> selezione;
    QByteArray dati;                       // after 0x61 0xA1
    std::map<int, const char *> attesi;    // slot -> text
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside CasoDecodifica;
// without it a failure would print the raw bytes of the struct instead of the case name.
void PrintTo(const CasoDecodifica &c, std::ostream *os)
{
    *os << c.nome;
}

QByteArray W(int v) { return Parola16(v); }
QByteArray B(int v) { return QByteArray(1, char(v)); }

const char *const Mancante = "--------";

// Derived channels take no bytes and use only what was decoded before them: P1 1500 less MAP 400
// gives DELTAP 1100, but dashes when DELTAP comes first. In ShortAnswerMidThirdChannel the lone
// byte 0x0B is too short for GIRI, yet DELTAP still gets its 1100 because both inputs were
// complete.
std::vector<CasoDecodifica> Casi()
{
    // Times count 0.008 ms a unit, so 1000 gives 8.00 and 750 against 625 gives 6.00 against 5.0,
    // a deviation of 20 %. A sensor word hides a channel whose bit is clear, wherever the word
    // stands: 0x00EF lacks bit 4 and blanks Lambda1 decoded before it. Four-byte words use the
    // bytes that are there, so FF FF FF reads 16777215 with no sign bit reached.
    return {
        {"PressureDifference", "93", {P1, MAP, DELTAP}, W(1500) + W(400),
         {{0, "    1500"}, {1, "     400"}, {2, "    1100"}}},
        {"PressureDifferenceBeforeItsInputs", "93", {DELTAP, P1, MAP}, W(1500) + W(400),
         {{0, Mancante}, {1, "    1500"}, {2, "     400"}}},
        {"PressureDifferenceAfterAMissingP1", "93", {MAP, P1, DELTAP}, W(400) + B(0x10),
         {{0, "     400"}, {1, Mancante}, {2, Mancante}}},
        {"SignedWords", "93", {P1, MAP}, W(0xFFF6) + W(0x8000), {{0, "     -10"}, {1, "  -32768"}}},
        {"LambdaHiddenByALaterSensorWord", "93", {Lambda1, ABILSENS}, W(800) + W(0x00EF),
         {{0, Mancante}, {1, "     239"}}},
        {"WaterTemperatureHiddenByBitEight", "93", {TEMPERATURAH2O, ABILSENS}, W(600) + W(0x00FF),
         {{0, Mancante}, {1, "     255"}}},
        {"WaterTemperatureShownWithBitEight", "93", {TEMPERATURAH2O, ABILSENS}, W(600) + W(0x0100),
         {{0, "    78.6"}}},
        {"ThrottleHiddenByAnEarlierSensorWord", "93", {ABILSENS, TPS, Lambda2}, W(0x0020) + W(4500) + W(900),
         {{1, Mancante}, {2, "     900"}}},
        {"ThrottleShownWhenItsBitIsSet", "93", {ABILSENS, TPS}, W(0x0001) + W(4500), {{1, "     100"}}},
        {"PetrolPressuresHiddenByBitThree", "93", {ABILSENS, PRESSBENZSTIMATA, PRESSBENZINA}, W(0x00F7) + W(3000) + W(3000),
         {{1, Mancante}, {2, Mancante}}},
        {"PetrolPressureTenthsOfBarOnTKR", "TKR", {PRESSBENZINA, PRESSBENZSTIMATA}, W(350) + W(355),
         {{0, "    35.0"}, {1, "    35.5"}}},
        {"PetrolPressureMbarOnModel93", "93", {PRESSBENZINA}, W(3500), {{0, "    3500"}}},
        {"FlowDividedOnTKR", "TKR", {QD}, W(320), {{0, "   10.00"}}},
        {"FlowDividedOnTKRHVP", "TKRHVP", {QD}, W(320), {{0, "   10.00"}}},
        {"FlowDividedOnV93M", "V93M", {QD}, W(320), {{0, "   10.00"}}},
        {"FlowPlainOnModel93", "93", {QD}, W(320), {{0, "     320"}}},
        {"InjectionTimeAndDutyCycle", "TKR", {TIPO_IMP, TONINJB, GIRI, DCINJB}, B(0) + W(1000) + W(3000),
         {{0, "       0"}, {1, "    8.00"}, {2, "    3000"}, {3, "    20.0"}}},
        {"DutyCycleWithFullGroupInstallation", "TKR", {TIPO_IMP, TONINJG, GIRI, DCINJG}, B(8) + W(1000) + W(3000),
         {{3, "    40.0"}}},
        {"DutyCycleWithoutInstallationType", "TKR", {TONINJB, GIRI, DCINJB}, W(1000) + W(3000), {{2, Mancante}}},
        {"InjectionTimeDeviation", "TKR", {TONINJB, TONREF, ScartoTempoIniezione}, W(750) + W(625),
         {{0, "    6.00"}, {1, "     5.0"}, {2, "    20.0"}}},
        {"InjectionTimeDeviationWithZeroReference", "TKR", {TONINJB, TONREF, ScartoTempoIniezione}, W(750) + W(0),
         {{2, "     0.0"}}},
        {"ShortAnswerMidThirdChannel", "93", {P1, MAP, GIRI, TPS, LIVELLOGAS, DELTAP}, W(1500) + W(400) + B(0x0B),
         {{0, "    1500"}, {1, "     400"}, {2, Mancante}, {3, Mancante}, {4, Mancante}, {5, "    1100"}}},
        {"OneByteChannels", "93", {STATOCOM, FLAGTRANS, STATOALIM}, B(17) + B(255) + B(70),
         {{0, "      17"}, {1, "     255"}, {2, "      70"}}},
        {"GasTemperatureAndSupply", "93", {TEMPGAS, ALIMSENS, DELTAPTOT}, W(600) + W(1024) + W(1536),
         {{0, "    78.6"}, {1, "    5000"}, {2, "      50"}}},
        {"FourByteWords", "93", {Parola32ConSegno, Parola32}, QByteArray(4, char(0xFF)) + W(0x1234) + W(0x0001),
         {{0, "      -1"}, {1, "   70196"}}},
        {"FourByteWordCutShortIsItsBytesPresent", "93", {Parola32, P1}, W(0x1234), {{0, "    4660"}, {1, Mancante}}},
        {"SignedFourByteWordCutShort", "93", {Parola32ConSegno}, W(0xFFFF) + B(0xFF), {{0, "16777215"}}},
        // Longer than 8 characters: whole, the sign kept.
        {"FourByteWordsKeptWhole", "93", {Parola32, Parola32, Parola32ConSegno},
         QByteArray(4, char(0xFF)) + W(0xCD15) + W(0x075B) + W(0x9EB2) + W(0xFF43),
         {{0, "4294967295"}, {1, "123456789"}, {2, "-12345678"}}},
        {"FourByteWordsPastTheEnd", "93", {P1, Parola32, Parola32ConSegno}, W(1500),
         {{0, "    1500"}, {1, Mancante}, {2, Mancante}}},
        {"DecodingStopsAtAChannelOutsideTheCatalogue", "93", {P1, 80, MAP}, W(1500) + W(400),
         {{0, "    1500"}, {1, "old"}, {2, "old"}}},
    };
}

class DecodificaCanali : public AmbienteLive, public ::testing::WithParamInterface<CasoDecodifica> {};

TEST_P(DecodificaCanali, WritesTheTextsOfTheSelection)
{
    const CasoDecodifica &c = GetParam();
    // Edition and selection must be set before decoding, since the same channel reads differently
    // by edition: QD 320 is 10.00 on TKR and 320 on 93.
    Edizione(c.edizione);
    Seleziono(c.selezione);
    ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
    ecu::DecodificoCanali(Risposta(0xA1, c.dati));
    for (const auto &[slot, atteso] : c.attesi)
        EXPECT_EQ(Testo(slot), QString::fromLatin1(atteso)) << "slot " << slot;
    // Slots past the selection keep their texts.
    EXPECT_EQ(Testo(int(c.selezione.size())), QStringLiteral("old"));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Casi, DecodificaCanali, ::testing::ValuesIn(Casi()),
                         [](const auto &info) { return std::string(info.param.nome); });

// The expected values follow time × speed / 1200, so 8 × 3000 / 1200 = 20; with bit 3 of the
// option set the divisor is 600 and the result 40.
TEST_F(AmbienteLive, DutyCycle_HalvesTheDivisorWithBitThreeOfTheOption)
{
    EXPECT_DOUBLE_EQ(ecu::CalcoloPortataGrezza(0, 8, 3000), 20.0);
    EXPECT_DOUBLE_EQ(ecu::CalcoloPortataGrezza(8, 8, 3000), 40.0);
    EXPECT_DOUBLE_EQ(ecu::CalcoloPortataGrezza(7.5, 8, 3000), 40.0);   // rounds to 8
    EXPECT_DOUBLE_EQ(ecu::CalcoloPortataGrezza(8.5, 8, 3000), 40.0);   // halves to even: 8
    // The product of the two values does not fit a double, and the call must throw rather than
    // return infinity.
    EXPECT_THROW(ecu::CalcoloPortataGrezza(0, 1e308, 1e308), std::overflow_error);
}

// The expected numbers agree with (value × 8 - offset) × gain / 1024 + constant, all divided by 8:
// for 100 the offset 800 cancels out and 5600 / 8 leaves 700.
TEST_F(AmbienteLive, ThrottleConversion_UsesTheCalibration)
{
    EXPECT_EQ(ecu::ConvertoElettricoInTPS(100, 800, 1024, 5600), 700);
    EXPECT_EQ(ecu::ConvertoElettricoInTPS(101, 800, 1000, 0), 0);      // 7.8 -> 7, 7 / 8 -> 0
    EXPECT_EQ(ecu::ConvertoElettricoInTPS(99, 800, 1024, 0), -1);      // floor, not towards zero
    // The one-argument form takes its calibration from the parameters, so the same three numbers
    // must give the same 700 as the explicit call.
    ecu::parametri().OffsetTPS.Valore = 800;
    ecu::parametri().AmplTPS.Valore = 1024;
    ecu::parametri().CostanteTPS.Valore = 5600;
    EXPECT_EQ(ecu::ConvertoElettricoInTPS(100), 700);
}

} // namespace
} // namespace ecutest
