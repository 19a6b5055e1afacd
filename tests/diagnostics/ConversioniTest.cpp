// The diagnostic unit conversions and the image encoding of the additional parameters.
#include "AmbienteDiagnostica.h"

#include "diagnostics/Conversioni.h"
#include "diagnostics/ParametriAggiuntivi.h"

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace diagnostics;

using Conversioni = provadiagnostica::Ambiente;

TEST_F(Conversioni, Results)
{
    // 5000 mV correspond to 8192 points, so 1000 mV give 1000 * 8192 / 5000 = 1638.4, with the
    // fraction kept. The steps of 200 are a factor of 5, and the proportion is 20 * 200 / 1000 =
    // 4.
    const struct
    {
        const char *caso;
        double ottenuto, atteso;
    } casi[] = {
        {"5000 mV", ConvertoMvInPunti(5000), 8192},
        {"1000 mV", ConvertoMvInPunti(1000), 1638.4},
        {"8192 points", ConvertoPuntiInMv(8192), 5000},
        {"20 to steps of 200", ConvertoInPassi200(20), 100},
        {"100 steps back", ConvertoDaPassi200(100), 20},
        {"proportion", CalcoloProporzione(20, 200, 1000), 4},
    };
    for (const auto &c : casi)
        EXPECT_DOUBLE_EQ(c.ottenuto, c.atteso) << c.caso;
}

TEST_F(Conversioni, ArithmeticFailures_ZeroForTwoAndAnErrorForTheOthers)
{
    // The largest double overflows once it is scaled up, and NaN passes through any arithmetic:
    // two ways to a result that is not finite.
    const double enorme = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(ConvertoMvInPunti(enorme), 0);
    EXPECT_EQ(ConvertoPuntiInMv(nan), 0);
    // 1 * 2 / 0 would be infinite and 0 * 2 / 0 not a number; both must throw.
    EXPECT_THROW(CalcoloProporzione(1, 2, 0), std::domain_error);
    EXPECT_THROW(CalcoloProporzione(0, 2, 0), std::domain_error);
    EXPECT_THROW(ConvertoInPassi200(enorme), std::domain_error);
    EXPECT_THROW(ConvertoDaPassi200(nan), std::domain_error);
}

TEST_F(Conversioni, AdditionalParameters_EncodedByIndexAndModel)
{
    // Index 5 is not linear in a round factor, so it is checked to two decimals and then by the
    // way back.
    EXPECT_NEAR(AggiuntivoInEcu(5, 30), 557.02, 0.005);
    EXPECT_NEAR(AggiuntivoDaEcu(5, AggiuntivoInEcu(5, 30)), 30, 1e-9);
    // Indexes 25 and 28 follow the factor of 5, while 1 and 34 pass unchanged.
    EXPECT_EQ(AggiuntivoInEcu(25, 20), 100);
    EXPECT_EQ(AggiuntivoDaEcu(28, 100), 20);
    EXPECT_EQ(AggiuntivoInEcu(1, 750), 750);
    EXPECT_EQ(AggiuntivoDaEcu(34, 2000), 2000);
    // 30 ms is 4607.9998 ticks of 6.510417 us (model 93), 3750 of 8 us (the others).
    EXPECT_EQ(AggiuntivoInEcu(32, 30), 4608);
    EXPECT_EQ(AggiuntivoInEcu(31, 30), 4608);
    // The edition changes in mid-test and the same index must follow it: 30000 us / 8 us = 3750.
    edizione(QStringLiteral("TKR"));
    EXPECT_EQ(AggiuntivoInEcu(32, 30), 3750);
    EXPECT_EQ(AggiuntivoDaEcu(31, 3750), 30);
}
