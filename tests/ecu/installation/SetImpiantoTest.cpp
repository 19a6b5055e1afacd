// The installation set in its two working files, without a screen: the fault-code enables
// read by the rule the caller gives (offline always), the enables a save would clear, and the
// limits of a record.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/Prove.h"
#include "ecu/installation/SetImpianto.h"
#include "shell/Stato.h"

namespace {

using namespace ecu;

// Gives each test two files filled with zero records and no rule for readable codes, so a test
// writes just the records it is about.
class SetImpiantoTest : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
        diagnosiImpianto().reset();
        ecu::prove::ImpostoCodiceLeggibile({});
        QByteArray parametri, mappe;
        // One record a line: six digits and a CR LF. The count comes from FileParametri so that
        // the high record numbers used below exist.
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            parametri += "000000\r\n";
        for (int i = 0; i < FileMappe::NumeroRighe; ++i)
            mappe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
        cartella.write(QStringLiteral("MAPPA.TMP"), mappe);
    }
    void TearDown() override
    {
        // The rule is shared state that outlives the fixture and takes precedence over the
        // caller's, so leaving it set would change the outcome of later tests.
        ecu::prove::ImpostoCodiceLeggibile({});
        AmbienteEcu::TearDown();
    }
    // Within this class the name means the path of the parameter file and hides the type
    // ecu::Parametri.
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }
    void ScrivoRecord(int n, double valore) const { FileRecord(Parametri()).ScrivoValore(n, valore); }

    testsupport::TempFolder cartella;
};

struct CasoRegola
{
    const char *nome;
    bool offline;
    const char *leggibile;   // the one code the ECU's rule allows, nullptr for no rule
    int tps, giri, sonda1;
};

// The file holds the same three enables in every row, so the differences come from the mode and
// the rule alone. The flags are not reset between rows: the P1335 row also shows that a read puts
// back to 0 the throttle flag the P1120 row had set.
TEST_F(SetImpiantoTest, FileRead_FaultCodeEnablesByTheGivenRule_OfflineAlways)
{
    const CasoRegola casi[] = {
        {"online, no rule", false, nullptr, 0, 0, 0},
        {"online, P1120 only", false, "P1120", 1, 0, 0},
        {"online, P1335 only", false, "P1335", 0, 1, 0},
        {"online, P1130 only", false, "P1130", 0, 0, 1},
        {"offline, no rule", true, nullptr, 1, 1, 1},
    };
    ScrivoRecord(481, 0x0C);   // bits 2 (P1120) and 3 (P1130)
    ScrivoRecord(483, 0x04);   // bit 2 (P1335)
    for (const CasoRegola &c : casi) {
        shell::stato().ModoOffline = c.offline;
        // Left empty when the row names no code. Online, an empty rule reads every one of these
        // enables as 0; offline they are read as the file has them.
        CodiceLeggibile regola;
        if (c.leggibile)
            regola = [codice = QString::fromLatin1(c.leggibile)](const QString &k) { return k == codice; };
        ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe(), regola)) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPS, c.tps) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiTPSSalvata, c.tps) << c.nome;
        EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, c.giri) << c.nome;
        EXPECT_EQ(parametri().SondaLambda[0].Diagnosi, c.sonda1) << c.nome;
    }
}

TEST_F(SetImpiantoTest, FileRead_TheTestsRuleTakesThePlaceOfTheGivenOne)
{
    ScrivoRecord(483, 0x04);
    ecu::prove::ImpostoCodiceLeggibile([](const QString &codice) { return codice == QLatin1String("P1335"); });
    // The rule passed here refuses every code, so the 1 below can only come from the one set
    // through ecu::prove.
    ASSERT_TRUE(PrendoDatiFileImpianto(Parametri(), Mappe(), [](const QString &) { return false; }));
    EXPECT_EQ(diagnosiImpianto().DiagnosiGiri, 1);
}

struct CasoAbilitate
{
    const char *nome;
    int record;
    double valore;
    bool abilitate;
};

TEST_F(SetImpiantoTest, EnablesInFile_AnyOf481To483NotZero)
{
    const CasoAbilitate casi[] = {
        {"all 0", 481, 0, false},
        {"481", 481, 4, true},
        {"482", 482, 1, true},
        {"483", 483, 0x40, true},
        {"484 is not an enable word", 484, 1, false},
    };
    for (const CasoAbilitate &c : casi) {
        // Clears what the previous row wrote, 484 included; otherwise an enable left in the file
        // would make the next row true.
        for (int n = 481; n <= 484; ++n)
            ScrivoRecord(n, 0);
        ScrivoRecord(c.record, c.valore);
        EXPECT_EQ(DiagnosiAbilitateInFile(Parametri()), c.abilitate) << c.nome;
    }
    // A file that does not exist counts as having no enables.
    EXPECT_FALSE(DiagnosiAbilitateInFile(cartella.file(QStringLiteral("NESSUNO.TMP"))));
}

struct CasoIntervallo
{
    const char *nome;
    int numByte;
    bool senzaSegno;
    double minimo, massimo;   // the record's limits
    double da, a;
};

// The result is the overlap of what the word can hold and the record's limits: -10 to 300 on one
// byte becomes 0 to 255. Limits of 0 and 0 mean none are given, or the first three rows would
// shrink to 0 to 0. A single byte is taken as unsigned even with senzaSegno false.
TEST_F(SetImpiantoTest, RecordRange_TheWordNarrowedByTheRecordsLimits)
{
    const CasoIntervallo casi[] = {
        {"one byte", 1, false, 0, 0, 0, 255},
        {"signed word", 2, false, 0, 0, -32768, 32767},
        {"unsigned word", 2, true, 0, 0, 0, 65535},
        {"limits inside", 2, false, 500, 8000, 500, 8000},
        {"limits beyond the byte", 1, false, -10, 300, 0, 255},
    };
    for (const CasoIntervallo &c : casi) {
        ParametroCentralina r;
        r.NumByte = std::int16_t(c.numByte);
        r.Minimo = c.minimo;
        r.Massimo = c.massimo;
        const Intervallo i = IntervalloRecord(r, c.senzaSegno);
        EXPECT_EQ(i.minimo, c.da) << c.nome;
        EXPECT_EQ(i.massimo, c.a) << c.nome;
    }
}

} // namespace
