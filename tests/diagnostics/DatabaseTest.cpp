// Reading the diagnostics database into the fault-code table: fixture files made by the
// tests through the schema list, each with the rows of its case.
#include "AmbienteDiagnostica.h"
#include "Supporto.h"

#include "catalog/Database.h"
#include "diagnostics/AvvisoDatabase.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/DatabaseDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace databasetest {

using namespace diagnostics;
using provadiagnostica::RigaAggiuntivo;
using provadiagnostica::RigaCodice;

namespace {

// Gives a reference into the shared table, so a test sees what the latest build stored. An index
// outside the table makes at() throw instead of reading elsewhere.
CodiceDiagnosi &Codice(const char *testo)
{
    return stato().TabellaDiagnosi.at(std::size_t(IndiceCodice(testo)));
}

// The parameter's number is the index itself, with no shift; the tests use 1 to 34.
const ParametroAggiuntivo &Parametro(int n)
{
    return stato().ParametriAggiuntivi.at(std::size_t(n));
}

using Lista = std::array<std::int16_t, 5>;
using Colonne4 = std::array<double, 4>;

// The order value, minimum, maximum is that of the columns in the rows, so the braces in the tests
// can be read against the INSERT.
struct Valore
{
    double valore, minimo, massimo;
};

// Compares exactly and goes on after a mismatch, so one run shows all the fields that differ; the
// line reported is the one in here, not the caller's.
void Verifico(const CaratteristicaDiagnosi &c, const Valore &v, bool usato)
{
    EXPECT_EQ(c.Valore, v.valore);
    EXPECT_EQ(c.Minimo, v.minimo);
    EXPECT_EQ(c.Massimo, v.massimo);
    EXPECT_EQ(c.Usato, usato);
}

} // namespace

using Database = provadiagnostica::Ambiente;

// One complete code row and one parameter row, with the values the table must then hold
// written out here; the rest of the table keeps its built-in values.
TEST_F(Database, CompleteRows_GiveTheTableWrittenOutHere)
{
    // The INSERT names no columns, so the values must follow the order of the schema; a column
    // added or moved there means changing these lists. The versions are quoted because they are
    // stored as text.
    database({QStringLiteral("INSERT INTO CODICI_DIAGNOSTICA VALUES ('P1115', 1, 1, 0, 1, '23', '21', 1, 0, 1, "
                             "25, 5, 200, 12, 4, 150, 30, 6, 210, 14, 7, 160, 120, 4700, -40, -45, 40, 48, 30, 49, "
                             "250, 5, 33, 0, 0, 0);"),
              QStringLiteral("INSERT INTO PARAMETRI_AGGIUNTIVI VALUES (33, 1, 0, 1, 150, 10, 900, 160, 11, 910, "
                             "170, 12, 920, 180, 13, 930);")});
    ASSERT_TRUE(InitCodiciDiagnostica());

    const CodiceDiagnosi &c = Codice("P1115");
    EXPECT_EQ(c.VerSW_Min, 23);
    EXPECT_EQ(c.VerSWDInj_Min, 21);
    EXPECT_TRUE(c.Previsto);
    EXPECT_TRUE(c.PrevistoImpianto);
    EXPECT_TRUE(c.Modificabile);         // Modificabile_INST: the edition is not KPW
    EXPECT_TRUE(c.AbilitatoDefault);     // Enabled_INST
    EXPECT_TRUE(c.Buzzer.Predefinita);
    EXPECT_FALSE(c.Switch_Gasoline.Predefinita);
    EXPECT_TRUE(c.Spia_Check.Predefinita);
    using namespace Caratteristica;
    // Each group of three in the row fills one characteristic: 25, 5, 200 become the value,
    // minimum and maximum of N1.
    Verifico(c.Caratteristiche[N1], {25, 5, 200}, true);
    Verifico(c.Caratteristiche[Q1], {12, 4, 150}, true);
    Verifico(c.Caratteristiche[N2], {30, 6, 210}, true);
    Verifico(c.Caratteristiche[Q2], {14, 7, 160}, true);
    Verifico(c.Caratteristiche[MinConvmV], {120, 0, 10000}, true);   // limits stay built-in
    Verifico(c.Caratteristiche[MaxConvmV], {4700, 0, 10000}, true);
    Verifico(c.Caratteristiche[MinFis], {-40, -45, 40}, true);
    Verifico(c.Caratteristiche[MaxFis], {48, 30, 49}, true);
    EXPECT_EQ(c.T_Sampling, 250);
    // The row holds 5, 33, 0, 0, 0: a zero means no parameter and is stored as -1.
    EXPECT_EQ(c.P_Agg, (Lista{5, 33, -1, -1, -1}));
    // The code's text and its parameter number stay those of the built-in table after the row has
    // been taken.
    EXPECT_EQ(c.Codice, QStringLiteral("P1115"));
    EXPECT_EQ(c.Caratteristiche[N1].NumeroParametro, 514);

    EXPECT_TRUE(Parametro(33).Usato);    // Used and INST_Enabled
    EXPECT_TRUE(Parametro(33).Associato);
    // The row goes fuel by fuel (150, 10, 900, then 160, 11, 910 and so on) while the table goes
    // by kind: the first of each group makes Predefinito, the second Minimo, the third Massimo.
    EXPECT_EQ(Parametro(33).Predefinito, (Colonne4{150, 160, 170, 180}));
    EXPECT_EQ(Parametro(33).Minimo, (Colonne4{10, 11, 12, 13}));
    EXPECT_EQ(Parametro(33).Massimo, (Colonne4{900, 910, 920, 930}));
    EXPECT_EQ(Parametro(33).NumeroParametro, 929);
    // Parameter 5 has no row, yet it is associated because the row of P1115 names it: the mark
    // comes from the codes, the values from the parameter's own row.
    EXPECT_TRUE(Parametro(5).Associato);
    EXPECT_EQ(Parametro(5).Predefinito, (Colonne4{30, 30, 30, 30}));   // no row: built-in

    // With a single code row, the lowest versions are simply that row's.
    EXPECT_EQ(stato().VersioneMinDiagnosi, 23);
    EXPECT_EQ(stato().VersioneMinDiagnosiDInj, 21);
    // A code without a row is not foreseen, but keeps its built-in list of parameters.
    EXPECT_FALSE(Codice("P1105").Previsto);
    EXPECT_EQ(Codice("P1105").P_Agg, (Lista{1, 19, 20, -1, -1}));
}

TEST_F(Database, RowWithANull_IsPassedOverAndTheReadingGoesOn)
{
    // The Null sits in a limit, in a version and in the last parameter column. P1150 comes after
    // all three, so it is read only if the reading goes on.
    database({RigaCodice(QStringLiteral("P1105"), {{"N1_Min", "NULL"}}),
              RigaCodice(QStringLiteral("P1120"), {{"VerSW_Min", "NULL"}}),
              RigaCodice(QStringLiteral("P1130"), {{"P_Agg5", "NULL"}}),
              RigaCodice(QStringLiteral("P1150")),
              RigaAggiuntivo(1, {{"LPG_Min", "NULL"}}),
              RigaAggiuntivo(19)});
    EXPECT_TRUE(InitCodiciDiagnostica());
    for (const char *saltato : {"P1105", "P1120", "P1130"}) {
        SCOPED_TRACE(saltato);
        EXPECT_FALSE(Codice(saltato).Previsto);
        // 22, 0 and 20 are built-in values. Even P1130, whose Null is in its last column, keeps
        // them: the row is tested whole before anything of it is stored.
        EXPECT_EQ(Codice(saltato).VerSW_Min, 22);
        EXPECT_EQ(Codice(saltato).VerSWDInj_Min, 0);
        EXPECT_EQ(Codice(saltato).Caratteristiche[Caratteristica::N1].Valore, 20);
    }
    EXPECT_TRUE(Codice("P1150").Previsto);
    EXPECT_EQ(Codice("P1150").Caratteristiche[Caratteristica::N1].Valore, 30);
    // The parameter row with a Null keeps every built-in value of all four fuel columns.
    EXPECT_TRUE(Parametro(1).Usato);
    EXPECT_EQ(Parametro(1).Predefinito, (Colonne4{750, 750, 750, 750}));
    EXPECT_EQ(Parametro(1).Minimo, (Colonne4{0, 0, 0, 0}));
    EXPECT_EQ(Parametro(1).Massimo, (Colonne4{1000, 1000, 1000, 1000}));
    // The row after the damaged one is taken, so in this table too a Null costs only its own row.
    EXPECT_EQ(Parametro(19).Predefinito, (Colonne4{11, 22, 33, 44}));
}

// N1 and VerSWDInj_Min are read, not tested: a Null there is a damaged row, not one to pass
// over. The reading stops at it and fails (the calibration cannot be read), keeping what it
// stored before, and the reason names the code, the table and the column; a Null in any
// tested column still passes the row over.
TEST_F(Database, NullInN1OrVerSWDInjMin_EndsTheReading_TheReasonNamesTheCodeAndTheColumn)
{
    // The expected reason is looked up in the program's texts and then compared with its English
    // wording, so the English file must be in place first.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), programma.file(QStringLiteral("INGLESE.L93"))));
    const struct
    {
        const char *colonna;
        int verSW;          // P1120's VerSW_Min afterwards: stored before VerSWDInj_Min
    } casi[] = {{"N1", 23}, {"VerSWDInj_Min", 23}, {"N1_Min", 22}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.colonna);
        // Without this, the reason and the values left by the previous case would still be there
        // for the next one.
        stato().reset();
        // The damaged row stands between two good ones: P1105 shows what was stored before it,
        // P1130 whether the reading went past it.
        database({RigaCodice(QStringLiteral("P1105")),
                  RigaCodice(QStringLiteral("P1120"), {{QString::fromLatin1(c.colonna), "NULL"}}),
                  RigaCodice(QStringLiteral("P1130"))});
        // Only the Null in N1_Min passes the row over; P1120 then keeps the built-in 22, whereas
        // in the other two cases it already holds the row's 23.
        const bool passata = QLatin1String(c.colonna) == QLatin1String("N1_Min");
        EXPECT_EQ(InitCodiciDiagnostica(), passata);
        EXPECT_TRUE(Codice("P1105").Previsto) << "read before the damaged row";
        EXPECT_EQ(Codice("P1120").VerSW_Min, c.verSW);
        EXPECT_EQ(Codice("P1130").Previsto, passata) << "the reading stopped at the damaged row";
        if (passata) {
            EXPECT_TRUE(stato().MotivoDatabaseNonLetto.isEmpty());
            continue;
        }
        EXPECT_EQ(stato().FileDatabaseNonLetto, fileDatabase());
        // The text takes the code, the table and the column, in that order.
        EXPECT_EQ(stato().MotivoDatabaseNonLetto,
                  shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_DATABASE.VUOTO"))
                      .arg(QStringLiteral("P1120"), QStringLiteral("CODICI_DIAGNOSTICA"), QLatin1String(c.colonna)));
        // The comparison above takes its wording from the same file as the program; this one fixes
        // the wording itself.
        EXPECT_TRUE(stato().MotivoDatabaseNonLetto.startsWith(
            QStringLiteral("the row P1120 of the table CODICI_DIAGNOSTICA")))
            << stato().MotivoDatabaseNonLetto.toStdString();
    }
}

// The environment is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class DatabaseEdizione : public provadiagnostica::Ambiente, public testing::WithParamInterface<const char *>
{
};

// The KPW edition reads the KPW columns and makes every foreseen code modifiable; the others
// read the installer columns.
TEST_P(DatabaseEdizione, EditionColumns_KpwAgainstInstaller)
{
    const bool kpw = QString::fromLatin1(GetParam()).contains(QLatin1String("KPW"));
    edizione(QString::fromLatin1(GetParam()));
    // The rows mirror each other so that each flag changes with the edition. P1201 is foreseen but
    // has Modificabile_INST at 0: modifiable for KPW, not for the installer. P1202 is not foreseen
    // but has Modificabile_INST at 1, and gives the opposite.
    database({RigaCodice(QStringLiteral("P1201"), {{"Previsto", "1"}, {"Modificabile_INST", "0"},
                                                   {"Enabled_KPW", "1"}, {"Enabled_INST", "0"}}),
              RigaCodice(QStringLiteral("P1202"), {{"Previsto", "0"}, {"Modificabile_INST", "1"},
                                                   {"Enabled_KPW", "0"}, {"Enabled_INST", "1"}}),
              RigaAggiuntivo(14, {{"Used", "1"}, {"KPW_Enabled", "1"}, {"INST_Enabled", "0"}}),
              RigaAggiuntivo(15, {{"Used", "1"}, {"KPW_Enabled", "0"}, {"INST_Enabled", "1"}}),
              RigaAggiuntivo(2, {{"Used", "0"}, {"KPW_Enabled", "1"}, {"INST_Enabled", "1"}})});
    ASSERT_TRUE(InitCodiciDiagnostica());
    EXPECT_EQ(Codice("P1201").Modificabile, kpw);
    EXPECT_EQ(Codice("P1201").AbilitatoDefault, kpw);
    EXPECT_EQ(Codice("P1202").Modificabile, !kpw);
    EXPECT_EQ(Codice("P1202").AbilitatoDefault, !kpw);
    EXPECT_FALSE(Codice("P1202").PrevistoImpianto);
    // A parameter is in use when Used and the edition's own column are both set.
    EXPECT_EQ(Parametro(14).Usato, kpw);
    EXPECT_EQ(Parametro(15).Usato, !kpw);
    // Both edition columns are set here, but Used is 0, and that is enough to leave the parameter
    // out in every edition.
    EXPECT_FALSE(Parametro(2).Usato);
}

INSTANTIATE_TEST_SUITE_P(Edizioni, DatabaseEdizione, testing::Values("93 KPW", "93", "V93M KPW", "TKR"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // A test name cannot hold a blank, so "93 KPW" becomes "93_KPW".
                             return QString::fromLatin1(info.param).replace(u' ', u'_').toStdString();
                         });

TEST_F(Database, AdditionalParameterColumns_OnlyOneToThirtyFourCountAndMarkTheirParameter)
{
    database({RigaCodice(QStringLiteral("P1190"),
                         {{"P_Agg1", "19"}, {"P_Agg2", "0"}, {"P_Agg3", "35"}, {"P_Agg4", "20"}, {"P_Agg5", "-1"}})});
    ASSERT_TRUE(InitCodiciDiagnostica());
    // Refused numbers become -1 in their own place and nothing moves up: 20 stays fourth.
    EXPECT_EQ(Codice("P1190").P_Agg, (Lista{19, -1, -1, 20, -1}));
    for (int n = 1; n <= 34; ++n)
        EXPECT_EQ(Parametro(n).Associato, n == 19 || n == 20) << "parameter " << n;
    // P1105's built-in list names 1, 19 and 20, but without a row of its own it marks nothing.
    EXPECT_EQ(Codice("P1105").P_Agg, (Lista{1, 19, 20, -1, -1}));
}

TEST_F(Database, Versions_ReadAsTextHalvesToEvenAndTheLowestOfTheCompleteRows)
{
    // The number at the start of the text counts: a comma works as a decimal point, a leading
    // blank is skipped and "26 beta" gives 26. Halves go to the even neighbour: 22.5 to 22, 23.5
    // to 24 and 28.5 to 28, while 22,6 goes to 23.
    database({RigaCodice(QStringLiteral("P1105"), {{"VerSW_Min", "'22,6'"}, {"VerSWDInj_Min", "'30'"}}),
              RigaCodice(QStringLiteral("P1115"), {{"VerSW_Min", "'22.5'"}, {"VerSWDInj_Min", "'27'"}}),
              RigaCodice(QStringLiteral("P1120"), {{"VerSW_Min", "'23.5'"}, {"VerSWDInj_Min", "28.5"}}),
              RigaCodice(QStringLiteral("P1130"), {{"VerSW_Min", "25"}, {"VerSWDInj_Min", "'26 beta'"}}),
              RigaCodice(QStringLiteral("P1131"), {{"VerSW_Min", "'30'"}, {"VerSWDInj_Min", "' 29'"}}),
              RigaCodice(QStringLiteral("P1150"), {{"VerSW_Min", "'20'"}, {"VerSWDInj_Min", "'10'"},
                                                   {"Q1", "NULL"}})});
    ASSERT_TRUE(InitCodiciDiagnostica());
    const struct
    {
        const char *codice;
        int verSW, verDInj;
    } attesi[] = {{"P1105", 23, 30}, {"P1115", 22, 27}, {"P1120", 24, 28}, {"P1130", 25, 26}, {"P1131", 30, 29}};
    for (const auto &a : attesi) {
        EXPECT_EQ(Codice(a.codice).VerSW_Min, a.verSW) << a.codice;
        EXPECT_EQ(Codice(a.codice).VerSWDInj_Min, a.verDInj) << a.codice;
    }
    // The incomplete row of P1150 lowers neither minimum.
    EXPECT_EQ(stato().VersioneMinDiagnosi, 22);
    // The two minima are kept apart and may come from different rows: 22 from P1115, 26 from
    // P1130. The 20 and 10 of P1150 would have been lower than both, had its row been complete.
    EXPECT_EQ(stato().VersioneMinDiagnosiDInj, 26);
}

TEST_F(Database, MissingRow_LeavesThatCodeBuiltInAndTheOthersTakeTheirRows)
{
    // One row for each built-in code except P1605, all with a sampling period of 321, so that a
    // value taken from a row can be told from a built-in one.
    QStringList righe;
    for (const CodicePredefinito &c : CodiciPredefiniti)
        if (c.codice != "P1605")
            righe << RigaCodice(QString::fromLatin1(c.codice.data(), qsizetype(c.codice.size())), {{"T_Sampling", "321"}});
    database(righe);
    ASSERT_TRUE(InitCodiciDiagnostica());
    // Walks the whole table, so a row stored under the wrong code would show as well as one that
    // was lost.
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi) {
        const bool manca = c.Codice == QStringLiteral("P1605");
        EXPECT_EQ(c.Previsto, !manca) << c.Codice.toStdString();
        EXPECT_EQ(c.T_Sampling, manca ? 0.0 : 321.0) << c.Codice.toStdString();
    }
    EXPECT_EQ(Codice("P1605").Caratteristiche[Caratteristica::N1].Minimo, 0);
    EXPECT_EQ(Codice("P1605").Caratteristiche[Caratteristica::N1].Massimo, 255);
}

TEST_F(Database, SamplingPeriodOfTheLaterCodes_StaysThroughABuildWithoutTheirRow)
{
    // The two builds run with no reset between them, and the test rests on that: what P1460 keeps
    // afterwards can only come from the first build.
    database({RigaCodice(QStringLiteral("P1460"), {{"T_Sampling", "1000"}, {"VerSWDInj_Min", "'24'"}}),
              RigaCodice(QStringLiteral("P1335"), {{"T_Sampling", "1000"}})});
    ASSERT_TRUE(InitCodiciDiagnostica());
    // The file now has its tables but no rows, which counts as a successful reading.
    database({});
    EXPECT_TRUE(InitCodiciDiagnostica());
    EXPECT_EQ(Codice("P1460").T_Sampling, 1000);
    EXPECT_EQ(Codice("P1460").VerSWDInj_Min, 24);
    // P1335 goes back to its built-in 200, unlike P1460, which keeps the 1000 of the earlier
    // build: a build does not restore the sampling period of every code.
    EXPECT_EQ(Codice("P1335").T_Sampling, 200);
    // The minimum is worked out anew by each build, and -1 means that no row contributed.
    EXPECT_EQ(stato().VersioneMinDiagnosi, -1);
    // With an empty database nothing is foreseen and P1650 keeps its built-in MaxFis.
    EXPECT_FALSE(Codice("P1460").Previsto);
    EXPECT_EQ(Codice("P1650").Caratteristiche[Caratteristica::MaxFis].Valore, 20);
    EXPECT_EQ(Codice("P1650").Caratteristiche[Caratteristica::MaxFis].Massimo, 100);
}

TEST_F(Database, ValueThatIsNotANumber_EndsTheReadingKeepingWhatWasStored)
{
    database({RigaAggiuntivo(1, {{"Val_Default_LPG", "500"}}),
              RigaCodice(QStringLiteral("P1105")),
              RigaCodice(QStringLiteral("P1115"), {{"Q2", "'many'"}}),
              RigaCodice(QStringLiteral("P1120"))});
    EXPECT_FALSE(InitCodiciDiagnostica());
    // The parameter row stays stored although the reading fails later, in the codes.
    EXPECT_EQ(Parametro(1).Predefinito[0], 500);
    EXPECT_TRUE(Codice("P1105").Previsto);
    // The failing row keeps what came before the failing column.
    EXPECT_TRUE(Codice("P1115").Previsto);
    // Within the failing row the columns are stored one by one: N2 is already the row's 31, while
    // Q2 and the sampling period, which come after, are still the built-in 11 and 200.
    EXPECT_EQ(Codice("P1115").Caratteristiche[Caratteristica::N2].Valore, 31);
    EXPECT_EQ(Codice("P1115").Caratteristiche[Caratteristica::Q2].Valore, 11);
    EXPECT_EQ(Codice("P1115").T_Sampling, 200);
    EXPECT_FALSE(Codice("P1120").Previsto);
    // The minimum is set from the rows completed before the failure, even though the call returned
    // false.
    EXPECT_EQ(stato().VersioneMinDiagnosi, 23);
}

TEST_F(Database, WholeNumberBeyondSixteenBits_EndsTheReading)
{
    // The largest signed 16-bit number is 32767, so 40000 must fail instead of wrapping round to a
    // negative version.
    database({RigaCodice(QStringLiteral("P1105"), {{"VerSW_Min", "'40000'"}})});
    EXPECT_FALSE(InitCodiciDiagnostica());
}

TEST_F(Database, MissingFileTableOrColumn_GivesFalseAndCreatesNothing)
{
    EXPECT_FALSE(InitCodiciDiagnostica());
    // SQLite by default creates a file that is not there when asked to open it; the reading must
    // not leave an empty database behind.
    EXPECT_FALSE(QFileInfo::exists(fileDatabase()));

    ASSERT_TRUE(testcatalog::Eseguo(fileDatabase(), QStringLiteral("CREATE TABLE CODICI_DIAGNOSTICA (PCode TEXT)"), password()));
    EXPECT_FALSE(InitCodiciDiagnostica());
    // The list of tables is unchanged, so the missing one was not added while reading.
    EXPECT_EQ(testcatalog::Tabelle(fileDatabase(), password()), QStringList{QStringLiteral("CODICI_DIAGNOSTICA")});

    // The table again without its column T_Sampling.
    database({RigaCodice(QStringLiteral("P1105"))});
    // The names come from the schema list, so the copy follows later changes of the schema and
    // lacks just the one column.
    QStringList altre;
    for (const catalog::Campo &c : SchemaDiagnostica()[0].campi)
        if (c.nome != QStringLiteral("T_Sampling"))
            altre << c.nome;
    // Copies the remaining columns to a new table, drops the old one and gives the copy its name:
    // the row of P1105 is still there, and only the column is missing.
    ASSERT_TRUE(testcatalog::Eseguo(fileDatabase(),
                                    QStringLiteral("CREATE TABLE SENZA AS SELECT %1 FROM CODICI_DIAGNOSTICA; "
                                                   "DROP TABLE CODICI_DIAGNOSTICA; "
                                                   "ALTER TABLE SENZA RENAME TO CODICI_DIAGNOSTICA")
                                        .arg(altre.join(u',')),
                                    password()));
    EXPECT_FALSE(InitCodiciDiagnostica());
    // The missing column is met before anything of the row is stored, so not even P1105 becomes
    // foreseen.
    EXPECT_FALSE(Codice("P1105").Previsto);
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi)
        EXPECT_FALSE(c.Previsto);
}

TEST_F(Database, IdentificationWithoutDiagnostics_CompleteTableButFalse)
{
    database({RigaCodice(QStringLiteral("P1105"))});
    // The result joins two conditions, the database read and the ECU identified with diagnostics.
    // Here only the second fails, and the table must still be filled in full.
    kline::stato().IdentificazioneECU.FlagIdentita = false;
    EXPECT_FALSE(InitCodiciDiagnostica());
    EXPECT_TRUE(Codice("P1105").Previsto);
    EXPECT_EQ(stato().VersioneMinDiagnosi, 23);
}

TEST_F(Database, FileIsReadOnlyAndNeverChanged)
{
    database({RigaCodice(QStringLiteral("P1105"))});
    // Comparing all the bytes catches any write, even one that leaves the rows as they were.
    const QByteArray prima = testcatalog::Contenuto(fileDatabase());
    const auto permessi = QFile::permissions(fileDatabase());
    ASSERT_TRUE(InitCodiciDiagnostica());
    EXPECT_EQ(testcatalog::Contenuto(fileDatabase()), prima);
    EXPECT_EQ(QFile::permissions(fileDatabase()), permessi);

    QFile::setPermissions(fileDatabase(), QFileDevice::ReadOwner);
    // Read back instead of compared with the constant, since the system may report other flags
    // beside the one that was set.
    const auto soloLettura = QFile::permissions(fileDatabase());
    EXPECT_TRUE(InitCodiciDiagnostica());
    EXPECT_EQ(QFile::permissions(fileDatabase()), soloLettura);
    EXPECT_FALSE(soloLettura & QFileDevice::WriteOwner);
    // The folder must hold the database alone: no journal and no copy left by the reading.
    EXPECT_EQ(QDir(programma.path() + QStringLiteral("/SENSORI")).entryList(QDir::Files),
              QStringList{QStringLiteral("DIAGNOSTICA_93.MDB")});
}

TEST_F(Database, FileThatIsNotADatabase_IsUnreadableAndLeftAlone)
{
    // Repeated so that the file is well beyond the 100 bytes of an SQLite header and cannot be
    // refused merely for being short.
    const QByteArray estraneo = QByteArray("not a database, only text\r\n").repeated(200);
    programma.write(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"), estraneo);
    EXPECT_FALSE(InitCodiciDiagnostica());
    // The outcome must tell a foreign file from a damaged database, as only the latter is
    // repaired; the folder below must therefore show no copy.
    EXPECT_EQ(catalog::UltimoEsito(), catalog::EsitoApertura::NonDatabase);
    EXPECT_EQ(testcatalog::Contenuto(fileDatabase()), estraneo);
    EXPECT_EQ(QDir(programma.path() + QStringLiteral("/SENSORI")).entryList(QDir::Files),
              QStringList{QStringLiteral("DIAGNOSTICA_93.MDB")});
}

TEST_F(Database, DamagedFile_IsRepairedOnceAndRead)
{
    QStringList righe;
    for (int n = 1; n <= 34; ++n)
        righe << RigaAggiuntivo(n);
    righe << RigaCodice(QStringLiteral("P1105"));
    database(righe);
    const QByteArray integro = testcatalog::Contenuto(fileDatabase());
    // Only the root page of CODICI_DIAGNOSTICA__PER_PCODE is spoilt, and the rows are expected
    // back in full after the repair.
    testcatalog::DanneggioPagina(
        fileDatabase(), testcatalog::PaginaRadice(fileDatabase(), QStringLiteral("CODICI_DIAGNOSTICA__PER_PCODE"), password()),
        0, password());
    // Makes sure the damage reached the file; otherwise the test would pass on a sound database
    // without any repair.
    ASSERT_NE(testcatalog::Contenuto(fileDatabase()), integro);

    EXPECT_TRUE(InitCodiciDiagnostica());
    EXPECT_TRUE(Codice("P1105").Previsto);
    // Index 1 is the second fuel column, 22 in the rows made here; the last parameter is looked at
    // to show that the rows were recovered to the end.
    EXPECT_EQ(Parametro(34).Predefinito[1], 22);
    EXPECT_TRUE(QFileInfo::exists(programma.path() + QStringLiteral("/SENSORI/DIAGNOSTICA_93.BAK")));
    // The rebuilt file opens with the same password and passes SQLite's own check, so the repair
    // has not to be made again.
    EXPECT_EQ(testcatalog::Interrogo(fileDatabase(), QStringLiteral("PRAGMA integrity_check"), password())[0][0].toString(),
              QStringLiteral("ok"));
    EXPECT_FALSE(catalog::FileSQLite(fileDatabase()));
}

// A damaged file set aside and rebuilt is kept for the diagnostics screen to tell, with the
// copy of the damaged file and the codes the rebuilt one still gives, 0 among them; told once.
TEST_F(Database, DamagedFileRebuilt_IsKeptWithItsCopyAndTheCodesRead_ToldOnce)
{
    // letti is the number of codes the rebuilt file is expected to give, here one for each code
    // row written.
    struct Caso
    {
        const char *nome;
        QStringList codici;
        int letti;
    };
    const Caso casi[] = {
        {"one code row", {QStringLiteral("P1105")}, 1},
        {"no code row left", {}, 0},
    };
    programma.copyDelivered(QStringLiteral("INGLESE.L93"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        stato().reset();
        // The database and the copy left by the previous case are removed, so the copy found
        // afterwards can only be this case's.
        QFile::remove(fileDatabase());
        QFile::remove(catalog::CopiaDanneggiata(fileDatabase()));
        QStringList righe;
        for (int n = 1; n <= 34; ++n)
            righe << RigaAggiuntivo(n);
        for (const QString &codice : c.codici)
            righe << RigaCodice(codice);
        database(righe);
        testcatalog::DanneggioPagina(
            fileDatabase(), testcatalog::PaginaRadice(fileDatabase(), QStringLiteral("CODICI_DIAGNOSTICA__PER_PCODE"), password()),
            0, password());

        EXPECT_TRUE(InitCodiciDiagnostica());
        const QString copia = programma.path() + QStringLiteral("/SENSORI/DIAGNOSTICA_93.BAK");
        // A count of 0 is still a repair to be told, and differs from no repair at all, which is
        // what the last check of the loop looks for.
        const RiparazioneDatabase atteso{fileDatabase(), copia, c.letti};
        EXPECT_EQ(stato().DatabaseRiparato, atteso);
        // A later build finds a sound file and leaves what is to be told alone.
        EXPECT_TRUE(InitCodiciDiagnostica());
        // The second build repairs nothing, yet must not wipe the note: it stays until it has been
        // told.
        EXPECT_EQ(stato().DatabaseRiparato, atteso);

        QStringList detti;
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                                  [&detti](const QString &t) { detti << t; });
        // The first call tells the repair and clears the note, so the second must stay silent; one
        // message is expected from the two.
        SegnaloDatabaseRiparato();
        SegnaloDatabaseRiparato();
        // The lambda holds a reference to detti, which ends with this pass of the loop, so the
        // connection must go first, and before the ASSERT that could leave the function.
        QObject::disconnect(connessione);
        ASSERT_EQ(detti.size(), 1);
        // The sentence is written out in full, with both paths in the form shown to the user and
        // the count last.
        EXPECT_EQ(detti[0], QStringLiteral("The diagnostics database %1 was damaged: it has been kept as %2 and rebuilt "
                                           "from what could still be read, which gives %3 of the 48 fault codes; the others "
                                           "follow the program's built-in table.")
                                .arg(shell::PercorsoMostrato(fileDatabase()), shell::PercorsoMostrato(copia))
                                .arg(c.letti));
        EXPECT_FALSE(stato().DatabaseRiparato);
    }
}

TEST_F(Database, Password_GoesToTheDriverOnlyAndNeverIntoAMessage)
{
    const QString segreto = QStringLiteral("ZQXJKW");
    // Set before the database is made, since the statement run further down opens that file with
    // this same password.
    shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("PASSWORDDIAGNOSTICA"), segreto);
    provadiagnostica::MessaggiRegistrati messaggi;
    // Three failures follow, each with its own error: a value that is not a number, a missing
    // table and a file that is no database.
    database({RigaCodice(QStringLiteral("P1105"), {{"Q1", "'x'"}})});
    InitCodiciDiagnostica();
    ASSERT_TRUE(testcatalog::Eseguo(fileDatabase(), QStringLiteral("DROP TABLE PARAMETRI_AGGIUNTIVI"), segreto));
    InitCodiciDiagnostica();
    programma.write(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"), QByteArray(4096, 'x'));
    InitCodiciDiagnostica();
    QStringList testi = messaggi.testi();
    // The last error is collected here, before the openings below can replace it, and once more at
    // the end.
    testi << catalog::UltimoErrore();

    // The connection holds the setting's password, and the default one without the setting.
    database({});
    // Here the connection itself is asked, to prove that the password does reach the driver. It is
    // closed again before the file is made anew.
    ASSERT_TRUE(AproDBDiagnostica());
    EXPECT_EQ(catalog::Connessione(QString::fromLatin1(NomeDbDiagnostica)).password(), segreto);
    ChiudoDBDiagnostica();
    shell::FileImpostazioni().removeKey(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("PASSWORDDIAGNOSTICA"));
    // The file is made again after the setting has gone, so that it opens with the default
    // password.
    database({});
    ASSERT_TRUE(AproDBDiagnostica());
    EXPECT_EQ(catalog::Connessione(QString::fromLatin1(NomeDbDiagnostica)).password(), QStringLiteral("PRUWOK"));
    ChiudoDBDiagnostica();
    testi << catalog::UltimoErrore();
    // Two entries are the last errors, so at least two messages must have been recorded; without
    // this the loop could pass with hardly anything to look at.
    EXPECT_GE(testi.size(), 4);
    // Upper and lower case are ignored, so a message that changed the case of the password would
    // be caught too.
    for (const QString &t : testi)
        EXPECT_FALSE(t.contains(segreto, Qt::CaseInsensitive)) << t.toStdString();
}

}  // namespace databasetest
