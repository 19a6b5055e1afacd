/*
 * Checks the text helpers of the live data with tables of inputs and expected results: number
 * formatting, fitting to eight characters, and telling numeric texts from the rest. The helpers
 * are called directly, without ECU state. A failing row prints its input and the remaining rows
 * still run.
 */
#include "ecu/live/TestiLive.h"

#include <gtest/gtest.h>

namespace {

TEST(TestiLive, FormatsRoundHalvesAwayFromZeroWithTheFormatsDecimals)
{
    struct Caso { double valore; const char *formato; const char *atteso; };
    // The exact halves tell this rounding from rounding to even, which would turn 2.5 into 2 and
    // 0.125 into 0.12. A negative value that rounds to zero loses its sign, and "00" pads to two
    // digits.
    const Caso casi[] = {
        {1500, "#0", "1500"},      {2.5, "#0", "3"},         {-2.5, "#0", "-3"},
        {0.4, "#0", "0"},          {-0.4, "#0", "0"},        {78.5625, "#0.0", "78.6"},
        {8, "#0.00", "8.00"},      {0.125, "#0.00", "0.13"}, {-10, "#0", "-10"},
        {1.5, "#0.000", "1.500"},  {0.05, "#0.0", "0.1"},    {7, "00", "07"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::FormattoNumero(c.valore, QString::fromLatin1(c.formato)), QString::fromLatin1(c.atteso))
            << c.valore << " " << c.formato;
}

TEST(TestiLive, RightAlignedKeepsTheLastEightCharacters_LeftAlignedIsCutAndPadded)
{
    EXPECT_EQ(ecu::TestoADestra(QStringLiteral("1500")), QStringLiteral("    1500"));
    EXPECT_EQ(ecu::TestoADestra(QStringLiteral("1234567890")), QStringLiteral("34567890"));
    EXPECT_EQ(ecu::TestoASinistra(QStringLiteral("-1.5")), QStringLiteral("-1.5    "));
    EXPECT_EQ(ecu::TestoASinistra(QStringLiteral("1234567890")), QStringLiteral("12345678"));
}

TEST(TestiLive, ValuesArePaddedToEightButNeverCut_AFixedFieldMarksWhatDoesNotFit)
{
    struct Caso { const char *testo; const char *aDestra; const char *aSinistra; const char *inCampo; };
    // Eight characters is the last length that fits, sign and separator included: "-12345678" has
    // nine, so the fixed field shows asterisks while the two value forms keep it whole. An empty
    // text becomes eight blanks in all three.
    const Caso casi[] = {
        {"1500", "    1500", "1500    ", "    1500"},
        {"12345678", "12345678", "12345678", "12345678"},
        {"4294967295", "4294967295", "4294967295", "********"},
        {"123456789", "123456789", "123456789", "********"},
        {"-12345678", "-12345678", "-12345678", "********"},
        {"123456789.00", "123456789.00", "123456789.00", "********"},
        {"", "        ", "        ", "        "},
    };
    for (const Caso &c : casi) {
        const QString testo = QString::fromLatin1(c.testo);
        EXPECT_EQ(ecu::ValoreADestra(testo), QString::fromLatin1(c.aDestra)) << c.testo;
        EXPECT_EQ(ecu::ValoreASinistra(testo), QString::fromLatin1(c.aSinistra)) << c.testo;
        EXPECT_EQ(ecu::TestoInCampo(testo), QString::fromLatin1(c.inCampo)) << c.testo;
    }
    EXPECT_EQ(ecu::TestoFuoriCampo(), QStringLiteral("********"));
    EXPECT_FALSE(ecu::TestoNumerico(ecu::TestoFuoriCampo()));
}

TEST(TestiLive, NumericTextsAreASignDigitsAndOneSeparator)
{
    struct Caso { const char *testo; bool numerico; };
    // Leading blanks are accepted and the separator may be a point or a comma, but at least one
    // digit is needed and exponents are refused.
    const Caso casi[] = {
        {"    1500", true}, {"   -10.5", true}, {"3,25", true},     {"+7", true},
        {"--------", false}, {"        ", false}, {"********", false}, {"1.2.3", false},
        {"1e3", false},      {"-", false},        {"", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::TestoNumerico(QString::fromLatin1(c.testo)), c.numerico) << c.testo;
}

} // namespace
