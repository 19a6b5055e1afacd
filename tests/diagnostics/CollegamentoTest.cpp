// The identification of an ECU builds the fault-code table through the hook set at start,
// on the fake line against the simulated ECU.
#include "AmbienteDiagnostica.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Preparazione.h"
#include "diagnostics/Stato.h"
#include "link/Collegamento.h"
#include "link/StatoLink.h"

#include <QDir>
#include <QFile>

using namespace diagnostics;

namespace {

struct Caso
{
    const char *profilo;
    bool costruita;
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.profilo;
}

} // namespace

class Collegamento : public testing::TestWithParam<Caso>
{
};

TEST_P(Collegamento, IdentifiedEcuOfTheEditionsModelBuildsTheTable)
{
    provalink::Ambiente a(QStringLiteral("93"));
    diagnostics::stato().reset();
    PreparoDiagnostica();
    QDir().mkpath(a.cartella.file(QStringLiteral("SENSORI")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_SENSORI_FORNITI "/DIAGNOSTICA_93.MDB"),
                            a.cartella.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"))));
    ecusim::EcuSimulata ecu(*ecusim::Profilo(QString::fromLatin1(GetParam().profilo)));
    provalink::Ponte ponte(a, ecu);
    provadiagnostica::MessaggiRegistrati messaggi;

    kline::AvvioCollegamento();
    ponte.avanzo(1000);

    ASSERT_TRUE(kline::stato().Collegato);
    const auto &tabella = diagnostics::stato().TabellaDiagnosi;
    EXPECT_EQ(tabella[0].Codice, GetParam().costruita ? QStringLiteral("P1105") : QStringLiteral("     "));
    EXPECT_EQ(tabella[0].Previsto, GetParam().costruita);
    EXPECT_EQ(messaggi.testi().filter(QStringLiteral("fault-code table built")).size(), GetParam().costruita ? 1 : 0)
        << messaggi.testi().join(u'\n').toStdString();
    diagnostics::stato().reset();
}

INSTANTIATE_TEST_SUITE_P(Profili, Collegamento,
                         testing::Values(Caso{"principale", true}, Caso{"diag01_15", true}, Caso{"altro", false}),
                         [](const testing::TestParamInfo<Caso> &info) { return std::string(info.param.profilo); });
