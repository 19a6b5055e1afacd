// The throttle calibration set on the wire: the electrical minimum and maximum derived from
// it, the 10-byte layout both ways, the refusal of a value that does not fit, and the arm of
// the screen's start read.
#include "ecu/Ambiente.h"

#include "ecu/sensors/TaraturaTPS.h"

#include <cmath>
#include <ostream>

using namespace ecu;

namespace {

using ecutest::LetturaDi;

// The screen in front as the arm sees it: the hooks it calls, in order.
class VideataTPSFinta final : public VideataParametri
{
public:
    std::vector<std::string> eventi;

    void VisualizzoDati() override { eventi.push_back("VisualizzoDati"); }
    void Abilito() override { eventi.push_back("Abilito"); }
    void EnableTaratura() override { eventi.push_back("EnableTaratura"); }
};

class TaraturaTPS : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        // The derived minimum and maximum live in a state shared between tests, so values left by
        // an earlier one are cleared before the arm can fill them.
        statoTPS().reset();
        ImpostoVideataInFronte(&schermo);
        RegistroBracciTPS(BracciLettura());
    }
    // Sets the working and the saved copy alike, so a test that then alters one Valore makes copy
    // 0 differ from copy 1.
    void Valori(double offset, double ampl, double costante, double abil, double config)
    {
        // The pairs hold addresses, so the loop writes to the set itself and not to copies of its
        // fields.
        for (auto [r, v] : {std::pair{&p.OffsetTPS, offset}, {&p.AmplTPS, ampl}, {&p.CostanteTPS, costante},
                            {&p.AbilSensoriTPS, abil}, {&p.ConfigSensoriTPS, config}})
            r->Valore = r->ValoreSalvato = v;
    }
    Parametri &p = parametri();
    VideataTPSFinta schermo;
};

// 0x3B 0xCC of offset 800, gain 4864, constant 5600, sensor byte 0x19, configuration 0x22.
const QByteArray ScritturaAureaTPS("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x19\x22", 10);

struct CasoMinMax
{
    const char *nome;
    double offset, ampl;
    double minimo, massimo;
};

void PrintTo(const CasoMinMax &c, std::ostream *os)
{
    *os << c.nome;
}

class MinMax : public ::testing::TestWithParam<CasoMinMax>
{
};

} // namespace

// In these cases the minimum is the offset divided by 8, so 1600 gives 200. A gain of 4864 puts
// the maximum 800 above it, at 1000, and -4864 puts it 800 below, so an inverted sensor ends with
// a maximum smaller than its minimum. Gain 0 has no span to compute and must not cause a division.
TEST_P(MinMax, DerivedFromOffsetAndGain)
{
    const CasoMinMax &c = GetParam();
    const MinMaxTPS m = CalcoloMinMaxTPS(c.offset, c.ampl);
    EXPECT_DOUBLE_EQ(m.minimo, c.minimo);
    EXPECT_DOUBLE_EQ(m.massimo, c.massimo);
}

INSTANTIATE_TEST_SUITE_P(Casi, MinMax,
                         ::testing::Values(CasoMinMax{"Rising200To1000", 1600, 4864, 200, 1000},
                                           CasoMinMax{"InvertedSensor900To100", 7200, -4864, 900, 100},
                                           CasoMinMax{"GainZeroLeavesTheMaximumAtTheMinimum", 800, 0, 100, 100}),
                         [](const ::testing::TestParamInfo<CasoMinMax> &i) { return std::string(i.param.nome); });

TEST_F(TaraturaTPS, WriteLayout_ByteExact_EachCopy_OtherCopyNumberSendsTheLidAlone)
{
    Valori(800, 4864, 5600, 0x19, 0x22);
    EXPECT_EQ(PayloadTPS(p, 0).toHex(' '), ScritturaAureaTPS.toHex(' '));
    // Only the working copy changes, so copy 1 must still give the golden bytes. A copy number
    // other than 0 and 1 yields the header alone.
    p.AmplTPS.Valore = 1;
    EXPECT_EQ(PayloadTPS(p, 1), ScritturaAureaTPS);
    EXPECT_EQ(PayloadTPS(p, 2), QByteArray("\x3B\xCC", 2));
    // A negative gain goes as its two's complement, -32768 as 0x8000.
    p.AmplTPS.Valore = -4864;
    p.OffsetTPS.Valore = -32768;
    // Skips the two header bytes and compares offset and gain, each low byte first: -32768 is
    // 0x8000, sent as 00 80, and -4864 is 0xED00, sent as 00 ED.
    EXPECT_EQ(PayloadTPS(p, 0).mid(2, 4), QByteArray("\x00\x80\x00\xED", 4));
}

TEST_F(TaraturaTPS, ReadLayout_IntoBothCopies_SignedWords_WritesTheSameBytesBack)
{
    DecodificoTPS(Risposta(LetturaDi(ScritturaAureaTPS)), p);
    EXPECT_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_EQ(p.AmplTPS.ValoreSalvato, 4864);
    EXPECT_EQ(p.CostanteTPS.Valore, 5600);
    EXPECT_EQ(p.AbilSensoriTPS.Valore, 0x19);
    EXPECT_EQ(p.ConfigSensoriTPS.ValoreSalvato, 0x22);
    // Writing back what was read gives the same ten bytes, so both directions agree on field
    // order, width and byte order.
    EXPECT_EQ(PayloadTPS(p, 0), ScritturaAureaTPS);

    QByteArray r = LetturaDi(ScritturaAureaTPS);
    // The gain takes positions 4 and 5, low byte first. Read as a signed word 0x8000 is -32768; an
    // unsigned reading would give 32768, which the write then refuses.
    r[4] = char(0x00);
    r[5] = char(0x80);   // raw gain 0x8000
    DecodificoTPS(Risposta(r), p);
    EXPECT_EQ(p.AmplTPS.Valore, -32768);
}

TEST_F(TaraturaTPS, ValueThatDoesNotFitItsFieldIsRefused_NothingBuilt)
{
    struct Fuori
    {
        // A pointer to member names the field, so each row can spoil a different one in the same
        // loop.
        ParametroCentralina Parametri::*campo;
        double valore;
    };
    // The three words are signed, so 40000 is refused although it would fit 16 unsigned bits; the
    // two single bytes take 0 to 255.
    for (const Fuori f : {Fuori{&Parametri::OffsetTPS, 32768}, Fuori{&Parametri::AmplTPS, -32769},
                          Fuori{&Parametri::CostanteTPS, 40000}, Fuori{&Parametri::AbilSensoriTPS, 256},
                          Fuori{&Parametri::ConfigSensoriTPS, -1}}) {
        // Restores both copies on each turn, so the value under test is the only one out of range.
        Valori(800, 4864, 5600, 0x19, 0x22);
        (p.*f.campo).Valore = f.valore;
        EXPECT_FALSE(TPSInCampo(p, 0)) << f.valore;
        EXPECT_THROW(PayloadTPS(p, 0), ErroreValore) << f.valore;
        EXPECT_NO_THROW(PayloadTPS(p, 1)) << f.valore;   // the saved copy still fits
    }
}

TEST_F(TaraturaTPS, ArmOnItsScreenWithCode290_StoresDerivesShowsAndEndsTheQueue)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_TPS;
    richieste.codice = CodiceLetturaTPS;
    const double prima = orologio.secondsSinceMidnight();
    InterpretoLetturaParametri(LetturaDi(ScritturaAureaTPS));
    EXPECT_EQ(p.AmplTPS.Valore, 4864);
    // Derived from the answer just stored: 800 / 8 = 100, and the gain of 4864 adds 800, giving
    // 900.
    EXPECT_DOUBLE_EQ(statoTPS().MinElTPS, 100);
    EXPECT_DOUBLE_EQ(statoTPS().MaxElTPS, 900);
    EXPECT_GT(orologio.secondsSinceMidnight(), prima);   // the pause before the next request
    // Both at -1 mean that the queue is finished and no answer is awaited, and the time-out is not
    // rearmed.
    EXPECT_EQ(richieste.posizioneCoda, -1);
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_EQ(richieste.riarmi, 0);
    EXPECT_EQ(schermo.eventi, (std::vector<std::string>{"VisualizzoDati", "Abilito"}));   // not guided
}

TEST_F(TaraturaTPS, ArmGuided_EnableTaraturaOnlyWithTheSensorFitted)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_TPS;
    shell::stato().ProceduraGuidataAttiva = true;
    // Bit 0 of the sensor byte tells whether the sensor is fitted: 0x19 has it set, while 0x18
    // differs in that bit alone.
    for (int abil : {0x19, 0x18}) {
        QByteArray r = LetturaDi(ScritturaAureaTPS);
        r[8] = char(abil);
        schermo.eventi.clear();
        // The previous turn ended the queue and left code and position at -1, so both are set
        // again or the second answer would be refused.
        richieste.codice = CodiceLetturaTPS;
        richieste.posizioneCoda = 0;
        InterpretoLetturaParametri(r);
        EXPECT_EQ(schermo.eventi.back() == "EnableTaratura", (abil & 1) != 0) << abil;
    }
}

TEST_F(TaraturaTPS, AnswerWhileAnotherScreenIsInFront_StoredAndDerived_TimeOutRearmedAt200ms)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_MAP;
    richieste.codice = CodiceLetturaTPS;
    InterpretoLetturaParametri(LetturaDi(ScritturaAureaTPS));
    // Storing and deriving come before the check of the screen in front, so the data is up to date
    // even though no hook is called.
    EXPECT_EQ(p.OffsetTPS.ValoreSalvato, 800);
    EXPECT_DOUBLE_EQ(statoTPS().MaxElTPS, 900);
    EXPECT_EQ(richieste.riarmi, 1);
    EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
    // The request code stays in place, so the read still counts as pending when the short time-out
    // runs out.
    EXPECT_EQ(richieste.codice, CodiceLetturaTPS);
    EXPECT_TRUE(schermo.eventi.empty());
}

TEST_F(TaraturaTPS, AnswerOfAnotherLength_TakesTheFailurePath_StoringNothing)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_TPS;
    const QByteArray r = LetturaDi(ScritturaAureaTPS);
    // Nine and eleven bytes: only an answer of exactly ten is decoded, and an extra byte is not
    // ignored.
    for (const QByteArray &risposta : {r.left(9), r + QByteArray(1, '\0')}) {
        richieste.codice = CodiceLetturaTPS;
        InterpretoLetturaParametri(risposta);
        EXPECT_EQ(p.OffsetTPS.Valore, 0);
        EXPECT_EQ(p.AbilSensoriTPS.Valore, 0);
        EXPECT_EQ(richieste.intervalloTimeOut, TimeOutFallimento);
        EXPECT_EQ(richieste.codice, CodiceLetturaTPS);
        EXPECT_TRUE(schermo.eventi.empty());
    }
    // One rearming for each refused answer, counted over both turns.
    EXPECT_EQ(richieste.riarmi, 2);
}

TEST_F(TaraturaTPS, GainZeroFromTheEcu_ReadGoesOnWithTheMaximumAtTheMinimum)
{
    shell::stato().VideataAttiva = shell::CodiceVideata::T_TPS;
    richieste.codice = CodiceLetturaTPS;
    QByteArray r = LetturaDi(ScritturaAureaTPS);
    // Clears both bytes of the gain and leaves the offset at 800, so the minimum is still 100 and
    // the maximum stays there with it.
    r[4] = r[5] = char(0);
    InterpretoLetturaParametri(r);
    EXPECT_EQ(statoTPS().MinElTPS, 100);
    EXPECT_EQ(statoTPS().MaxElTPS, 100);
    // A gain of zero is not a failed read: the time-out is not rearmed and the code goes to -1 as
    // after any good answer.
    EXPECT_EQ(richieste.riarmi, 0);
    EXPECT_EQ(richieste.codice, -1);
}
