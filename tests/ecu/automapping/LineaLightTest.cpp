// The light line's bytes: the 32-bit file form, the 0xD0 block both ways with the saved-copy
// rule, the 0x7C correction write, and the QD computations.
#include "ecu/Ambiente.h"

#include "ecu/ErroreValore.h"
#include "ecu/automapping/LineaLight.h"

#include <cmath>
#include <limits>
#include <ostream>
#include "support/Hex.h"

using namespace ecu;

namespace {

// The tests call the codec directly on the shared parameter records: DecodificoParametriLight
// turns a 0xD0 answer into slots of ParametriLight, and PayloadParametriLight builds the write
// from those slots. Every slot holds a current value (Valore) and a saved copy (ValoreSalvato),
// and most cases turn on which of the two a call reads or overwrites. The split and join of the
// file form, the correction write and the QD formula are checked beside them on plain numbers.
// SetUp sets the limits after the base SetUp, so the records start from the same state in every
// test.
class LineaLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        ImpostoLimiti(p, true);
    }
    ParametroCentralina &Slot(int s) { return p.ParametriLight[std::size_t(s)]; }
    // Both copies of every slot the write carries.
    void Linea(double m, double q, double ton = 350, double cilindrata = 1598, double b163 = 0x19, double b164 = 0x22)
    {
        // The cylinder count and the correction are left out because the 0xD0 write does not carry
        // them. Both copies get the same value, so a test that changes one of them afterwards can
        // tell which copy the code took. The defaults give the tail "5e01" "3e06" "1922": 350 is
        // 0x015E, 1598 is 0x063E, low byte first.
        const std::pair<int, double> valori[] = {{SlotLight::M, m},          {SlotLight::Q, q},
                                                 {SlotLight::TonMin, ton},   {SlotLight::Cilindrata, cilindrata},
                                                 {SlotLight::AbilSensori, b163}, {SlotLight::ConfigSensori, b164}};
        for (auto [s, v] : valori)
            Slot(s).Valore = Slot(s).ValoreSalvato = v;
    }
    // A reference to the shared records, not a copy, so what a test sets through Slot is what the
    // code under test sees.
    Parametri &p = parametri();
};

// ---- file form -------------------------------------------------------------------------------

struct CasoMezze
{
    const char *nome;
    double valore;
    // The expected halves as signed 16-bit numbers, with value = alta * 65536 + bassa once bassa
    // is read unsigned. For 40000 the low half is 40000 - 65536 = -25536; for -100000 the halves
    // are -2 and 31072, since -131072 + 31072 = -100000.
    double alta, bassa;
};

void PrintTo(const CasoMezze &c, std::ostream *os)
{
    *os << c.nome;
}

class MezzeLight : public ::testing::TestWithParam<CasoMezze>
{
};

TEST_P(MezzeLight, SplitsIntoSignedHalvesAndJoinsBack)
{
    const CasoMezze &c = GetParam();
    const MezzeParole m = DivisoInMezze(c.valore);
    EXPECT_EQ(m.alta, c.alta);
    EXPECT_EQ(m.bassa, c.bassa);
    // nearbyint rounds halves to even in the default rounding mode, so 2.5 must come back as 2 and
    // 3.5 as 4.
    EXPECT_EQ(UniscoQ(m.alta, m.bassa), std::nearbyint(c.valore));
    // UniscoM cannot give back a negative number: a negative high half reads as MassimoM, so the M
    // round trip holds from zero up.
    if (c.valore >= 0) {
        EXPECT_EQ(UniscoM(m.alta, m.bassa), std::nearbyint(c.valore));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MezzeLight,
    ::testing::Values(CasoMezze{"Q40000", 40000, 0, -25536}, CasoMezze{"QMinus100000", -100000, -2, 31072},
                      CasoMezze{"QMinus1", -1, -1, -1}, CasoMezze{"M70000", 70000, 1, 4464},
                      CasoMezze{"TonMin350", 350, 0, 350}, CasoMezze{"Zero", 0, 0, 0},
                      CasoMezze{"HalfToEvenDown", 2.5, 0, 2}, CasoMezze{"HalfToEvenUp", 3.5, 0, 4},
                      CasoMezze{"LargestM", MassimoM, 32767, -1}, CasoMezze{"SmallestQ", MinimoQ, -32768, 0}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(MezzeLight, MReadsItsHalvesUnsigned_AHighHalfFromTwoToThe31OnReadsAsTheLargestM)
{
    EXPECT_EQ(UniscoM(1, -1), 65536.0 + 65535.0);
    EXPECT_EQ(UniscoM(0, -25536), 40000.0);
    // A high half written unsigned reads as the same word.
    EXPECT_EQ(UniscoM(1, 65535), 131071.0);
    // Read unsigned, these high halves are 32768 or more, which puts the joined number at 2^31 or
    // above, beyond what M can hold. -1 counts as 65535 here and -32768 as 32768.
    for (double alta : {-1.0, -32768.0, 32768.0, 65535.0})
        EXPECT_EQ(UniscoM(alta, 0), MassimoM) << alta;
    // Q keeps the high half's sign.
    EXPECT_EQ(UniscoQ(-1, 0), -65536.0);
    // Both halves are reduced to 16-bit words first: the high one becomes -1 and the low one stays
    // 65535, so -65536 + 65535 = -1.
    EXPECT_EQ(UniscoQ(65535, 65535), -1.0);
}

// ---- 0xD0 read -----------------------------------------------------------------------------

QByteArray RispostaLight(const char *m, const char *fattore = "0004")
{
    // M, Q -100000, TON min 350, 1598 cm3, 4 cylinders, factor, 163 0x19, 164 0x22.
    return Hex("61d0") + Hex(m) + Hex("6079feff" "5e01" "3e06" "0400") + Hex(fattore) + Hex("1922");
}

TEST_F(LineaLight, Read_EveryFieldInItsSlot_SavedCopiesFollow)
{
    // The final false lets the saved copies follow the answer. "70110100" is 0x00011170, that is
    // 65536 + 4464 = 70000, and the default factor 0x0400 = 1024 stands for a correction of 0 %.
    DecodificoParametriLight(Risposta(RispostaLight("70110100")), p, false);
    const std::pair<int, double> attesi[] = {{SlotLight::M, 70000},         {SlotLight::Q, -100000},
                                             {SlotLight::TonMin, 350},       {SlotLight::Cilindrata, 1598},
                                             {SlotLight::Cilindri, 4},       {SlotLight::Correzione, 0},
                                             {SlotLight::AbilSensori, 0x19}, {SlotLight::ConfigSensori, 0x22}};
    for (auto [s, v] : attesi) {
        EXPECT_EQ(Slot(s).Valore, v) << s;
        EXPECT_EQ(Slot(s).ValoreSalvato, v) << s;
    }
    // Read back, it writes the same words.
    EXPECT_EQ(PayloadParametriLight(p, true), Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "1922"));
}

TEST_F(LineaLight, Read_WireTable)
{
    struct Caso
    {
        const char *m, *fattore;
        double M, correzione;
    };
    // The correction is the factor's distance from 1024 in percent: 1536 / 1024 = 1.5 gives +50,
    // and 512 / 1024 = 0.5 gives -50. M is read from the wire as a signed 32-bit number, so
    // ffffffff is stored as -1, unlike the file form, where M's halves are unsigned.
    const Caso casi[] = {
        {"00000000", "0004", 1, 0},             // M 0 is stored as 1
        {"01000000", "0004", 1, 0},
        {"ffffffff", "0006", -1, 50},           // factor 1536: +50 %
        {"00000080", "0002", -2147483648.0, -50},
        {"ffffff7f", "0004", MassimoM, 0},
    };
    for (const Caso &c : casi) {
        DecodificoParametriLight(Risposta(RispostaLight(c.m, c.fattore)), p, false);
        EXPECT_EQ(Slot(SlotLight::M).Valore, c.M) << c.m;
        EXPECT_EQ(Slot(SlotLight::Correzione).Valore, c.correzione) << c.fattore;
    }
}

TEST_F(LineaLight, Read_SavedCopiesKept_OnlyWhenAsked_TheCorrectionAndCopiesAlwaysFollow)
{
    // The saved copies start out different from what the answer holds, so a kept copy and an
    // overwritten one cannot be mistaken for each other.
    Linea(1000, 200, 100, 1400, 1, 2);
    Slot(SlotLight::Cilindri).ValoreSalvato = 6;
    Slot(SlotLight::Correzione).ValoreSalvato = 7;
    DecodificoParametriLight(Risposta(RispostaLight("70110100", "0006")), p, true);
    EXPECT_EQ(Slot(SlotLight::M).Valore, 70000);
    // M, Q, TON min, displacement and cylinder count keep their saved copies. The correction and
    // the two sensor bytes take the answer's values even when keeping is asked for.
    const std::pair<int, double> salvati[] = {{SlotLight::M, 1000},         {SlotLight::Q, 200},
                                              {SlotLight::TonMin, 100},      {SlotLight::Cilindrata, 1400},
                                              {SlotLight::Cilindri, 6},      {SlotLight::Correzione, 50},
                                              {SlotLight::AbilSensori, 0x19}, {SlotLight::ConfigSensori, 0x22}};
    for (auto [s, v] : salvati)
        EXPECT_EQ(Slot(s).ValoreSalvato, v) << s;
}

TEST_F(LineaLight, SavedCopiesKept_ByModiLightsOwnFlag_NotTheChangeoverOne)
{
    struct Caso
    {
        int videata;
        int elemento;
        bool mantengo;
    };
    // Element 9 counts while ModiLight is the active screen; the same element set under MappaLight
    // does not keep the copies, nor does element 7.
    const Caso casi[] = {{shell::CodiceVideata::ModiLight, 9, true},
                         {shell::CodiceVideata::ModiLight, 7, false},
                         {shell::CodiceVideata::ModiLight, -1, false},
                         {shell::CodiceVideata::MappaLight, 9, false}};
    for (const Caso &c : casi) {
        // The flags are shared by the cases: without the clearing, element 9 set by the first case
        // would make the second one true as well.
        shell::stato().VideataModificata.fill(false);
        shell::stato().VideataAttiva = c.videata;
        // -1 stands for no flag set; turned into an unsigned index it would fall outside the
        // array.
        if (c.elemento >= 0)
            shell::stato().VideataModificata[std::size_t(c.elemento)] = true;
        EXPECT_EQ(MantengoSalvatiLight(), c.mantengo) << c.videata << " " << c.elemento;
    }
}

TEST_F(LineaLight, Read_OfAnotherLength_ThrowsAndStoresNothing)
{
    Linea(1000, 200);
    const QByteArray giusta = RispostaLight("70110100");
    // A full answer has 20 bytes: two of header, four each for M and Q, and ten for the rest. One
    // byte less, one more and the bare header are tried.
    for (const QByteArray &r : {giusta.left(19), giusta + Hex("00"), giusta.left(2)}) {
        EXPECT_THROW(DecodificoParametriLight(Risposta(r), p, false), ErroreRisposta) << r.size();
        // The records are not set again between the cases, so a value stored before the length
        // check would show here.
        EXPECT_EQ(Slot(SlotLight::M).Valore, 1000);
        EXPECT_EQ(Slot(SlotLight::Q).ValoreSalvato, 200);
    }
}

// ---- 0xD0 write and 0x7C ---------------------------------------------------------------------

TEST_F(LineaLight, Write_WireTable_MHeldWithin0To2To31Minus1_QWithinItsRange)
{
    struct Caso
    {
        double m, q;
        const char *mByte, *qByte;
    };
    // Out-of-range numbers are held at the nearest limit, not wrapped: 2^32 would otherwise lose
    // its high bits and go out as 0. Q keeps its sign, so -2.5 rounds to -2, sent as feffffff, and
    // -1e12 is held at -2^31.
    const Caso casi[] = {
        {2.5, 0, "02000000", "00000000"},           // halves to even
        {3.5, -1, "04000000", "ffffffff"},
        {-5, -2.5, "00000000", "feffffff"},         // a negative M is never sent as such
        {4294967296.0, 1e12, "ffffff7f", "ffffff7f"},
        {70000, -1e12, "70110100", "00000080"},
    };
    for (const Caso &c : casi) {
        Linea(c.m, c.q);
        EXPECT_EQ(PayloadParametriLight(p, true).toHex(), (Hex("3bd0") + Hex(c.mByte) + Hex(c.qByte) + Hex("5e01" "3e06" "1922")).toHex())
            << c.m << " " << c.q;
    }
}

TEST_F(LineaLight, Write_TakesTheChosenCopy_TonMinAndDisplacementHalfUp_NegativeAsTwosComplement)
{
    Linea(1000, 200, 349.5, 1598.4);
    // M now differs between the copies: true sends the current 2000 (0x07D0), false the saved 1000
    // (0x03E8). In the same way TON min gives 349.5 rounded to 350 from the current value, and -2
    // as feff from the saved one.
    Slot(SlotLight::M).Valore = 2000;
    Slot(SlotLight::TonMin).ValoreSalvato = -2;
    EXPECT_EQ(PayloadParametriLight(p, true), Hex("3bd0" "d0070000" "c8000000" "5e01" "3e06" "1922"));
    EXPECT_EQ(PayloadParametriLight(p, false), Hex("3bd0" "e8030000" "c8000000" "feff" "3e06" "1922"));
}

TEST_F(LineaLight, Write_AValueThatIsNotANumberOrDoesNotFitIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso
    {
        int slot;
        double valore;
    };
    // An infinite Q is refused although a finite 1e12 is held at the limit. The 16-bit and 8-bit
    // fields are not held at all: 65536, -32769 and 256 lie one step outside what their fields can
    // carry and are refused.
    const Caso casi[] = {{SlotLight::M, nan},          {SlotLight::Q, inf},
                         {SlotLight::TonMin, 65536},   {SlotLight::TonMin, -32769},
                         {SlotLight::Cilindrata, 70000}, {SlotLight::AbilSensori, 256},
                         {SlotLight::ConfigSensori, -1}, {SlotLight::TonMin, nan}};
    for (const Caso &c : casi) {
        Linea(1000, 200);
        Slot(c.slot).Valore = c.valore;
        EXPECT_THROW(PayloadParametriLight(p, true), ErroreValore) << c.slot << " " << c.valore;
        // The bad number sits in the current value alone, so the write from the saved copies must
        // still succeed.
        EXPECT_NO_THROW(PayloadParametriLight(p, false)) << c.slot;
    }
}

TEST(CorrezioneLight, FactorRoundedHalfUpAndHeldWithin1To65535_NaNRefused)
{
    // The factor goes out as two bytes, low byte first: 1535.5 rounds up to 1536 = 0x0600, and
    // 1085.44 down to 1085 = 0x043D. The lower limit is 1, so neither 0 nor a negative factor
    // reaches the wire as zero.
    const std::pair<double, const char *> casi[] = {{1024, "0004"}, {1535.5, "0006"}, {1085.44, "3d04"},
                                                    {0, "0100"},    {-50, "0100"},     {70000, "ffff"}};
    for (auto [fattore, byte] : casi)
        EXPECT_EQ(PayloadCorrezioneLight(fattore), Hex("3b7c") + Hex(byte)) << fattore;
    EXPECT_THROW(PayloadCorrezioneLight(std::numeric_limits<double>::quiet_NaN()), ErroreValore);
    // Infinity is refused, not held at 65535, so the holding applies to finite factors.
    EXPECT_THROW(FattoreTenuto(std::numeric_limits<double>::infinity()), ErroreValore);
}

// ---- QD ------------------------------------------------------------------------------------

TEST_F(LineaLight, QD_TonTimesMOverTwoToTheExponentPlusQ)
{
    // With exponent 8 the divisor is 256: 1000 * 512 / 256 - 100 = 1900. Exponent 9 halves the
    // product term but not Q, hence 150 * 2048 / 512 + 100 = 700.
    shell::edizione().EsponenteLight = 8;
    EXPECT_EQ(CalcoloQD(1000, 512, -100), 1900);
    EXPECT_EQ(CalcoloQD(150, 2048, 100), 1300);
    shell::edizione().EsponenteLight = 9;
    EXPECT_EQ(CalcoloQD(150, 2048, 100), 700);
    Linea(1024, -10);
    // M and Q come from the slots here, and the exponent 9 set above still applies: 6 - 10 = -4.
    EXPECT_EQ(CalcoloQDCorrente(3), 3 * 1024 / 512.0 - 10);
    // A negative number gains 2^32; zero and positive numbers pass unchanged.
    EXPECT_EQ(ConvertoSenzaSegno32(-1), 4294967295.0);
    EXPECT_EQ(ConvertoSenzaSegno32(0), 0.0);
    EXPECT_EQ(ConvertoSenzaSegno32(5), 5.0);
}

} // namespace
