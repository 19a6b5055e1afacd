// Display formats: halves away from zero, the locale's decimal separator.
#include "platform/forms/NumberFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <ostream>

using platform::formatNumber;

namespace {

struct FormatCase
{
    double value;
    const char *format;
    const char *expected;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.value << " as " << c.format;
}

class FormatNumber : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatNumber, WritesTheValueWithHalvesAwayFromZero)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.format), QStringLiteral(".")),
              QString::fromLatin1(c.expected))
        << c.value << " " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatNumber,
    ::testing::Values(
        // Halves go away from zero, not to the even neighbour.
        FormatCase{0.5, "#0", "1"}, FormatCase{1.5, "#0", "2"}, FormatCase{2.5, "#0", "3"},
        FormatCase{-2.5, "#0", "-3"}, FormatCase{-0.5, "#0", "-1"},
        FormatCase{0.25, "#0.0", "0.3"}, FormatCase{-0.25, "#0.0", "-0.3"},
        FormatCase{0.125, "#0.00", "0.13"}, FormatCase{1.0005, "#0.000", "1.001"},
        // Decimal readings that binary floating point holds just below the half.
        FormatCase{2.675, "#0.00", "2.68"}, FormatCase{1.005, "#0.00", "1.01"},
        FormatCase{0.35, "#0.0", "0.4"},
        // Below the half, carries, padding.
        FormatCase{2.449, "#0.0", "2.4"}, FormatCase{9.95, "#0.0", "10.0"},
        FormatCase{999.9996, "#0.000", "1000.000"}, FormatCase{7, "#0.00", "7.00"},
        FormatCase{0.04, "#0.0", "0.0"}, FormatCase{1234567, "#0", "1234567"},
        // A value that rounds to zero has no minus sign.
        FormatCase{-0.04, "#0.0", "0.0"}, FormatCase{-0.4, "#0", "0"},
        // Optional digits.
        FormatCase{0.5, "#.0", ".5"}, FormatCase{2.5, "0.##", "2.5"}, FormatCase{3, "0.##", "3"},
        FormatCase{3.14159, "00.00", "03.14"}));

TEST(FormatNumberLocale, UsesTheDefaultLocalesDecimalSeparator)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(formatNumber(2.25, u"#0.0"), "2,3");
    EXPECT_EQ(formatNumber(-1234.5, u"#0.00"), "-1234,50") << "no thousands separator";
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatNumber(2.25, u"#0.0"), "2.3");
    QLocale::setDefault(before);
}

TEST(FormatNumberLocale, AnUnknownFormatGivesTheGeneralForm)
{
    EXPECT_EQ(formatNumber(2.5, u"abc", QStringLiteral(",")), "2,5");
    EXPECT_EQ(formatNumber(2.5, u"", QStringLiteral(".")), "2.5");
}

} // namespace
