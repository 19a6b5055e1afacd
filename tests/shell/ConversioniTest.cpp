/*
 * Runs the shell's number, text, byte and date conversions over tables of inputs and compares each
 * result with a fixed expected value. The time and period conversions take their tick length from
 * the current edition, so their tests set it with ImpostoEdizione() before converting. The
 * functions do not share one rounding rule, and the half-way rows pin down which rule each one
 * follows. A failing row prints its input, because the loops would otherwise not tell which row
 * failed.
 */
#include "ShellFixture.h"
#include "shell/Conversioni.h"

#include <cmath>

using namespace shell;

using Conversioni = ShellTest;

// Half-way values go towards plus infinity on both sides of zero: 2.5 gives 3 but -2.5 gives -2.
// The rows agree with floor(x * 10^cifre + 0.5) / 10^cifre, so -1.25 with one digit goes through
// -12.5 + 0.5 = -12 to -1.2. A negative cifre rounds left of the point: 1234.5 with -1 becomes
// 123.45, then 123, then 1230.
TEST_F(Conversioni, Arrotondo_HalvesGoUpward)
{
    struct Caso
    {
        double x;
        int cifre;
        double atteso;
    } casi[] = {
        {2.5, 0, 3}, {-2.5, 0, -2}, {2.4999, 0, 2}, {-2.6, 0, -3}, {1.25, 1, 1.3},
        {-1.25, 1, -1.2}, {123.456, 2, 123.46}, {0, 3, 0}, {1234.5, -1, 1230},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(Arrotondo(c.x, c.cifre), c.atteso) << c.x << " " << c.cifre;
}

// The milliseconds are turned into microseconds and divided by the edition's tick: 30 ms is 30000
// us, or 3750 ticks of 8 us. With a tick of 6.510417 us the quotient is 4607.9998, so cutting
// instead of rounding would give 4607.
TEST_F(Conversioni, MsAndTicks_FollowTheEditionTick)
{
    struct Caso
    {
        const char *edizione;
        double ms;
        qint32 tick;
    } casi[] = {
        {"", 30, 4608}, {"V93M", 30, 3750}, {"TKR", 30, 3750}, {"TKRHVP", 30, 3750},
        {"", 0, 0}, {"V93M", 1, 125}, {"V93M", -30, -3750},
    };
    for (const Caso &c : casi) {
        ImpostoEdizione(QString::fromLatin1(c.edizione));
        EXPECT_EQ(ConvertoMsInTick(c.ms), c.tick) << c.edizione << " " << c.ms;
    }
    ImpostoEdizione(QStringLiteral("V93M"));
    EXPECT_DOUBLE_EQ(ConvertoTickInMs(3750), 30.0);
    ImpostoEdizione(QString());
    EXPECT_DOUBLE_EQ(ConvertoTickInMs(1000), 6.510417);
}

// Both neighbours of a tie are covered: 62.5 goes down to 62, while 187.5 goes up to 188.
// Replacing this rounding with Arrotondo() would turn 62.5 into 63.
TEST_F(Conversioni, MsInTick_HalvesGoToEven)
{
    ImpostoEdizione(QStringLiteral("TKR"));   // 8 us per tick: 0.5 ms is 62.5 ticks
    EXPECT_EQ(ConvertoMsInTick(0.5), 62);
    EXPECT_EQ(ConvertoMsInTick(1.5), 188);
    EXPECT_EQ(ConvertoMsInTick(-0.5), -62);
}

// A zero period must not reach the division, and a tiny one must not overflow the 32-bit result;
// both give the fixed 10000, with or without bit 3. Elsewhere bit 3 halves the result: 15000
// counts as 30000, and 120e6 / 30000 / 8 is 500.
TEST_F(Conversioni, PeriodoInGiri_RoundsAndZeroPeriodGives10000)
{
    struct Caso
    {
        const char *edizione;
        double periodo;
        int tipoImpianto;
        qint32 giri;
    } casi[] = {
        {"V93M", 15000, 0, 1000},   // 120 / 15000 * 1e6 / 8
        {"V93M", 15000, 8, 500},    // bit 3 doubles the period
        {"V93M", 15000, 7, 1000},   // other bits change nothing
        {"", 15360, 0, 1200},       // 120e6 / 15360 / 6.510417 = 1199.99...
        {"V93M", 0, 0, 10000},
        {"", 0, 8, 10000},
        {"V93M", 1e-300, 0, 10000}, // no number fits 32 bits
    };
    for (const Caso &c : casi) {
        ImpostoEdizione(QString::fromLatin1(c.edizione));
        EXPECT_EQ(ConvertoPeriodoInGiri(c.periodo, c.tipoImpianto), c.giri) << c.periodo;
    }
}

TEST_F(Conversioni, SensorScales_MatchTheirFormulas)
{
    // The scale runs from 700 to 4500, a span of 3800, so 2600 lies 1900 above the bottom and
    // gives 50 percent.
    EXPECT_DOUBLE_EQ(ConvertoTPSInPerc(700), 0);
    EXPECT_DOUBLE_EQ(ConvertoTPSInPerc(4500), 100);
    EXPECT_DOUBLE_EQ(ConvertoTPSInPerc(2600), 50);
    EXPECT_DOUBLE_EQ(ConvertoPercInTPS(50), 2600);
    EXPECT_DOUBLE_EQ(ConvertoPercInTPS(0), 700);
    EXPECT_NEAR(ConvertoGrezzoInTemperatura(565), 38.74, 0.01);
    EXPECT_NEAR(ConvertoTemperaturaInGrezzo(30), 557.02, 0.01);
    // The raw value reaches 0 at -273 and is held there, so a lower temperature does not turn
    // negative.
    EXPECT_DOUBLE_EQ(ConvertoTemperaturaInGrezzo(-273), 0);
    EXPECT_DOUBLE_EQ(ConvertoTemperaturaInGrezzo(-300), 0);
    // 1024 is the neutral factor: (512 - 1024) / 1024 is -50 percent.
    EXPECT_DOUBLE_EQ(ConvertoFattoreInPerc(512), -50);
    EXPECT_DOUBLE_EQ(ConvertoFattoreInPerc(1536), 50);
    EXPECT_DOUBLE_EQ(ConvertoPercInFattore(-50), 512);
    EXPECT_DOUBLE_EQ(ConvertoPercInFattore(ConvertoFattoreInPerc(1100)), 1100);
    // Both ends hold only with some rounding: 32767 / 32768 would give 99.997 percent, and 16384 /
    // 32767 would give 50.0015.
    EXPECT_DOUBLE_EQ(ConvertoQ15InPerc(32767), 100);
    EXPECT_DOUBLE_EQ(ConvertoQ15InPerc(16384), 50);
    EXPECT_DOUBLE_EQ(ConvertoQ15InPerc(0), 0);
}

// An ordine of 0 puts the least significant byte first, and -1 the most significant. Negative
// values come out in two's complement at the requested width, so -2 in three bytes is FF FF FE.
TEST_F(Conversioni, NumeroInByte_CutsRoundedValueInEitherOrder)
{
    struct Caso
    {
        double valore;
        int numeroByte;
        int ordine;
        // The length is given explicitly because some expected bytes are zero, and a QByteArray
        // built from the bare literal would stop at the first of them.
        QByteArray atteso;
    } casi[] = {
        {0x1234, 2, 0, QByteArray("\x34\x12", 2)},
        {0x1234, 2, -1, QByteArray("\x12\x34", 2)},
        {0x123456, 2, 0, QByteArray("\x56\x34", 2)},   // only the low bytes
        {-1, 2, 0, QByteArray("\xFF\xFF", 2)},
        {-2, 3, -1, QByteArray("\xFF\xFF\xFE", 3)},
        {-32768, 2, -1, QByteArray("\x80\x00", 2)},
        {255.5, 2, 0, QByteArray("\x00\x01", 2)},      // rounded first: 256
        {7, 1, 1, QByteArray("\x07", 1)},
        {7, 0, 0, QByteArray()},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ConvertoNumeroInByte(c.valore, c.numeroByte, c.ordine), c.atteso) << c.valore;
}

// The bytes are read as unsigned, so four FF bytes give 4294967295 and not -1. Callers that want a
// sign pass the result on to ConvertoConSegno16() or ConvertoConSegno32().
TEST_F(Conversioni, ByteInNumero_FirstByteLeastSignificant)
{
    EXPECT_DOUBLE_EQ(ConvertoByteInNumero(QByteArray()), 0);
    EXPECT_DOUBLE_EQ(ConvertoByteInNumero(QByteArray("\x34\x12", 2)), 0x1234);
    EXPECT_DOUBLE_EQ(ConvertoByteInNumero(QByteArray("\xFF\xFF\xFF\xFF", 4)), 4294967295.0);
    EXPECT_DOUBLE_EQ(ConvertoByteInNumero(ConvertoNumeroInByte(54321, 2, 0)), 54321);
}

TEST_F(Conversioni, SignedReadings_KeepTheLowestWord)
{
    struct Caso
    {
        // A function pointer lets one table cover three conversions with the same signature. From
        // half the range upwards the signed ones subtract the full range: 65535 - 65536 is -1, and
        // ConvertoSenzaSegno16() adds it back.
        double (*funzione)(double);
        double valore;
        double atteso;
    } casi[] = {
        {ConvertoConSegno16, 0, 0},
        {ConvertoConSegno16, 32767, 32767},
        {ConvertoConSegno16, 32768, -32768},
        {ConvertoConSegno16, 65535, -1},
        {ConvertoConSegno32, 2147483647.0, 2147483647.0},
        {ConvertoConSegno32, 2147483648.0, -2147483648.0},
        {ConvertoConSegno32, 4294967295.0, -1},
        {ConvertoSenzaSegno16, -1, 65535},
        {ConvertoSenzaSegno16, -32768, 32768},
        {ConvertoSenzaSegno16, 5, 5},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(c.funzione(c.valore), c.atteso) << c.valore;
    // A word 0x8000 read and written back stays 0x8000.
    EXPECT_EQ(ConvertoNumeroInByte(ConvertoConSegno16(ConvertoByteInNumero(QByteArray("\x00\x80", 2))), 2, 0),
              QByteArray("\x00\x80", 2));
}

// The result is rounded to a whole percent, 2 of 3 giving 67, and held between 0 and 100. A zero
// total gives 0 instead of dividing by zero.
TEST_F(Conversioni, CalcoloPercentuale_HeldWithinRange)
{
    struct Caso
    {
        qint32 parte, totale;
        qint16 atteso;
    } casi[] = {
        {50, 100, 50}, {1, 3, 33}, {2, 3, 67}, {150, 100, 100}, {-5, 100, 0}, {10, 0, 0}, {0, 0, 0},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(CalcoloPercentuale(c.parte, c.totale), c.atteso) << c.parte << "/" << c.totale;
}

// Comma and point both serve as the decimal mark, and reading stops at the first character that
// cannot continue the number. An exponent counts only when digits follow it, so "5e+" is 5; text
// with no leading number gives 0.
TEST_F(Conversioni, TestoInNumero_ReadsTheLeadingNumber)
{
    struct Caso
    {
        const char *testo;
        double atteso;
    } casi[] = {
        {"12.5", 12.5}, {"12,5", 12.5}, {"  -3,25 bar", -3.25}, {"1,5,7", 1.5}, {"+7", 7},
        {"1e3", 1000}, {"2E-2x", 0.02}, {"5e", 5}, {"5e+", 5}, {".5", 0.5}, {"abc", 0}, {"", 0},
        {"-", 0}, {"1 2", 1}, {"007", 7}, {"3.", 3}, {"1.2.3", 1.2},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(ConvertoTestoInNumero(QString::fromLatin1(c.testo)), c.atteso) << c.testo;
}

TEST_F(Conversioni, TestoInNumero_LeavesTheCallersTextAlone)
{
    const QString testo = QStringLiteral("1,5");
    ConvertoTestoInNumero(testo);
    EXPECT_EQ(testo, QStringLiteral("1,5"));
}

// Leading zeros go, and a single minus is accepted even after zeros or at the end, then moved to
// the front. Rejected text gives an empty string, which callers must tell apart from the "0" given
// for a lone minus.
TEST_F(Conversioni, ValidoIntero_CleansTypedWholeNumbers)
{
    struct Caso
    {
        const char *testo;
        const char *atteso;
    } casi[] = {
        {"-00123", "-123"}, {"0000-5", "-5"}, {"123", "123"}, {"", "0"}, {"-", "0"}, {"-0", "0"},
        {"000", "0"}, {"12-", "-12"}, {"--5", ""}, {"1.5", ""}, {" 5", ""}, {"5a", ""}, {"+5", ""},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ValidoIntero(QString::fromLatin1(c.testo)), QString::fromLatin1(c.atteso)) << c.testo;
}

// Halves go away from zero here, so -2.5 becomes -3, unlike in Arrotondo(). A minus takes one of
// the six places. Longer numbers lose their leading digits without any error: 999999.6 rounds to
// 1000000 and leaves "000000".
TEST_F(Conversioni, FormattoSeiCifre_MakesTheSixCharacterRecord)
{
    struct Caso
    {
        double valore;
        const char *atteso;
    } casi[] = {
        {123, "000123"}, {-123, "-00123"}, {65535, "065535"}, {0, "000000"}, {-32768, "-32768"},
        {2.5, "000003"}, {-2.5, "-00003"}, {-0.4, "000000"}, {1234567, "234567"}, {-123456, "-23456"},
        {999999.6, "000000"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(FormattoSeiCifre(c.valore), QString::fromLatin1(c.atteso)) << c.valore;
}

// Dates are day/month/year text and must be compared by year, then month, then day: as plain text
// "01/07/2024" would sort before "30/06/2024". An unusable second date is tested first, since it
// gives true whatever the first one is.
TEST_F(Conversioni, ConfrontoDate_TrueWhenNotEarlierOrSecondDateInvalid)
{
    struct Caso
    {
        const char *a;
        const char *b;
        bool atteso;
    } casi[] = {
        {"15/06/2024", "15/06/2024", true},
        {"16/06/2024", "15/06/2024", true},
        {"14/06/2024", "15/06/2024", false},
        {"01/07/2024", "30/06/2024", true},
        {"31/05/2024", "01/06/2024", false},
        {"01/01/2025", "31/12/2024", true},
        {"31/12/2023", "01/01/2024", false},
        {"01/01/2000", "01/13/2024", true},   // month 13
        {"01/01/2000", "01/00/2024", true},
        {"01/01/2000", "32/01/2024", true},
        {"01/01/2000", "00/01/2024", true},
        {"01/01/2000", "", true},
        {"", "01/01/2024", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ConfrontoDate(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.atteso) << c.a << " " << c.b;
}
