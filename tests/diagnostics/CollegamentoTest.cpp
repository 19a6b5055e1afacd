// The identification of an ECU builds the fault-code table through the hook set at start,
// on the fake line against the simulated ECU, with the database password the settings hold at
// that link-up.
#include "AmbienteDiagnostica.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Preparazione.h"
#include "diagnostics/Stato.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>

using namespace diagnostics;

namespace {

// One parameter of the suite. The profile name picks the simulated ECU and also ends the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct Caso
{
    const char *profilo;
    bool costruita;
};

// GoogleTest finds this function through the namespace of Caso, so the two must stay together;
// without it a failure would print the bytes of the struct.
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
    // Needed before the link-up: the test never builds the table itself, it only starts a link-up
    // and looks at what the identification did.
    PreparoDiagnostica();
    QDir().mkpath(a.cartella.file(QStringLiteral("SENSORI")));
    // QFile::copy neither creates folders nor overwrites a file, hence the mkpath before it and
    // the stop if it fails.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_SENSORI_FORNITI "/DIAGNOSTICA_93.MDB"),
                            a.cartella.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"))));
    ecusim::EcuSimulata ecu(*ecusim::Profilo(QString::fromLatin1(GetParam().profilo)));
    provalink::Ponte ponte(a, ecu);
    provadiagnostica::MessaggiRegistrati messaggi;

    kline::AvvioCollegamento();
    ponte.avanzo(1000);

    // Asked of "altro" as well: the ECU links up there too, so a table left unbuilt comes from its
    // model and not from a failed link.
    ASSERT_TRUE(kline::stato().Collegato);
    const auto &tabella = diagnostics::stato().TabellaDiagnosi;
    // Five blanks are what the reset leaves in an entry; a build puts P1105 in the first one.
    EXPECT_EQ(tabella[0].Codice, GetParam().costruita ? QStringLiteral("P1105") : QStringLiteral("     "));
    EXPECT_EQ(tabella[0].Previsto, GetParam().costruita);
    // Exactly one message for one link-up, so a table built twice fails here just as one never
    // built.
    EXPECT_EQ(messaggi.testi().filter(QStringLiteral("fault-code table built")).size(), GetParam().costruita ? 1 : 0)
        << messaggi.testi().join(u'\n').toStdString();
    // The state is shared by the whole process. A failed ASSERT leaves before this line, which is
    // why the test also resets at its start.
    diagnostics::stato().reset();
}

INSTANTIATE_TEST_SUITE_P(Profili, Collegamento,
                         testing::Values(Caso{"principale", true}, Caso{"diag01_15", true}, Caso{"altro", false}),
                         [](const testing::TestParamInfo<Caso> &info) { return std::string(info.param.profilo); });

// The settings guide: the diagnostics database's password is read again at every link-up, so
// a wrong one put right in the settings between two link-ups is taken at the second.
TEST(CollegamentoPassword, APasswordPutRightBetweenTwoLinkUps_IsTakenAtTheSecond)
{
    // The guide's promise is checked along with the behaviour, so neither can change alone;
    // simplified() folds the line breaks, so the guide may be wrapped anywhere.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(QString::fromUtf8(guida.readAll()).simplified().contains(QStringLiteral(
        "Read again each time the fault-code table is built, at every link-up with an ECU of the edition's model and at "
        "every opening of the fault memory: a change takes effect at the next link-up or opening.")));
    provalink::Ambiente a(QStringLiteral("93"));
    diagnostics::stato().reset();
    PreparoDiagnostica();
    QDir().mkpath(a.cartella.file(QStringLiteral("SENSORI")));
    const QString database = a.cartella.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_SENSORI_FORNITI "/DIAGNOSTICA_93.MDB"), database));
    // The delivered texts, so that the reason a database is not read is told in full.
    QFile testi(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"));
    ASSERT_TRUE(testi.open(QIODevice::ReadOnly));
    a.cartella.write(QStringLiteral("INGLESE.L93"), testi.readAll());
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte(a, ecu);
    provadiagnostica::MessaggiRegistrati messaggi;
    // Serves twice: as the key written in the settings and as the word the reason for an unread
    // database must contain.
    const QString chiave = QStringLiteral("PASSWORDDIAGNOSTICA");
    struct Passo
    {
        const char *password;
        bool letto;
    };
    // Failure, success, failure: the second step shows that a failure does not stick, the third
    // that an earlier success is not reused.
    for (const Passo p : {Passo{"ZZZZZZ", false}, Passo{"", true}, Passo{"ZZZZZZ", false}}) {
        SCOPED_TRACE(p.password);
        // Only the setting changes between the steps, with no reset and no new preparation, so a
        // different outcome can come only from reading it again at the link-up.
        ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), chiave, QString::fromLatin1(p.password)));
        kline::AvvioCollegamento();
        ponte.avanzo(1000);
        ASSERT_TRUE(kline::stato().Collegato);
        const auto &s = diagnostics::stato();
        EXPECT_EQ(s.FileDatabaseNonLetto, p.letto ? QString() : database) << messaggi.testi().join(u'\n').toStdString();
        EXPECT_EQ(s.MotivoDatabaseNonLetto.contains(chiave), !p.letto) << s.MotivoDatabaseNonLetto.toStdString();
        // The minimum stays at -1 when no code row has been read, so zero or more proves that rows
        // arrived.
        EXPECT_EQ(s.VersioneMinDiagnosi >= 0, p.letto) << "the database's codes read";
        // Ends this link so that the next step makes a link-up of its own.
        kline::ChiudoCollegamento();
    }
    diagnostics::stato().reset();
}
