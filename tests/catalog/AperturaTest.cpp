// Creating, completing, repairing and refusing catalogue files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Fornito.h"
#include "catalog/Ricerca.h"
#include "catalog/Schema.h"

using namespace catalog;
using namespace testcatalog;

namespace {

// Opens catalogue files in a temporary folder in different states (missing, complete, partial,
// read-only, foreign, damaged) and checks what the opening makes of each. A test prepares the
// file, opens it through the catalogue's routines, closes it, and then looks into it with the
// support helpers, which take the file's path and not the open handle. Closing before a comparison
// of bytes matters, as the file must be at rest by then. The expected tables and indexes are
// listed by hand, so an error in the program's own schema is not compared with itself.
const QString NomeFile = QStringLiteral("SENSORI93.MDB");

// The name is the short one of the list; in the file the index is called table__name, as in
// CILINDRI__PER_CODICE. The order of the keys counts in the comparison.
struct IndiceAtteso
{
    const char *nome;
    QStringList chiavi;
    bool unico;
};

// Only the number of columns is compared, not their names or types; CreatedTables below tries
// types and limits with real rows.
struct TabellaAttesa
{
    const char *nome;
    int colonne;
    std::vector<IndiceAtteso> indici;
};

// The catalogue as it must come out of a creation, written out here on its own.
const std::vector<TabellaAttesa> &CatalogoAtteso()
{
    // Built at the first call and kept, so the returned reference stays valid. The fuel indexes of
    // P1 start with Gaseus_Liquid while those of MAP hold the fuel column alone: the two lists are
    // not interchangeable.
    static const std::vector<TabellaAttesa> atteso{
        {"INFORMAZIONI", 2, {}},
        {"SERBATOIO", 11, {{"PER_CARBURANTE", {"Carburante"}, true}}},
        {"LIMITI_GIRI", 18, {{"PER_TIPO", {"Tipo"}, true}}},
        {"LIMITI_MAP", 18, {{"PER_TIPO", {"Tipo"}, true}}},
        {"LIMITI_TPS", 18, {{"PER_TIPO", {"Tipo"}, true}}},
        {"P1", 32, {{"PER_NOME", {"NOME"}, true},
                    {"PER_PARAMETRI", {"OffsetC", "Amplificazione", "OffsetF"}, false},
                    {"LPGA", {"Gaseus_Liquid", "LPG_Aspirato"}, false},
                    {"LPGT", {"Gaseus_Liquid", "LPG_Turbo"}, false},
                    {"GNVA", {"Gaseus_Liquid", "GNV_Aspirato"}, false},
                    {"GNVT", {"Gaseus_Liquid", "GNV_Turbo"}, false}}},
        {"MAP", 29, {{"PER_NOME", {"NOME"}, true},
                     {"PER_PARAMETRI", {"OffsetC", "Amplificazione", "OffsetF"}, false},
                     {"LPGA", {"LPG_Aspirato"}, false},
                     {"LPGT", {"LPG_Turbo"}, false},
                     {"GNVA", {"GNV_Aspirato"}, false},
                     {"GNVT", {"GNV_Turbo"}, false}}},
        {"CILINDRI", 5, {{"PER_CODICE", {"Codice_Prodotto"}, true}}},
        {"COMMUTATORI", 2, {{"PER_TIPO", {"Tipo_Commutatore"}, true}}},
        {"INIETTORI_LPG", 24, {{"PER_NOME", {"Gaseus_Liquid", "NOME"}, true},
                               {"PER_PARAMETRI", {"Gaseus_Liquid", "AlphaInjG", "QInjG"}, true},
                               {"PER_IMPIANTO", {"Gaseus_Liquid"}, false}}},
        {"INIETTORI_CNG", 24, {{"PER_NOME", {"Gaseus_Liquid", "NOME"}, true},
                               {"PER_PARAMETRI", {"Gaseus_Liquid", "AlphaInjG", "QInjG"}, true},
                               {"PER_IMPIANTO", {"Gaseus_Liquid"}, false}}},
        {"GIRI", 16, {{"PER_NOME", {"Tipo_Segnale", "Valore_Segnale"}, false},
                      {"PER_INSTALLAZIONE", {"TipoInstallazione"}, false},
                      {"PER_IMPULSI", {"TipoInstallazione", "ImpulsiRPM"}, true}}},
        {"GIRI_SEMI", 16, {{"PER_NOME", {"Tipo_Segnale", "Valore_Segnale"}, false},
                           {"PER_INSTALLAZIONE", {"TipoInstallazione"}, false},
                           {"PER_IMPULSI", {"TipoInstallazione", "ImpulsiRPM"}, true}}},
        {"BOBINA", 12, {{"PER_IMPIANTO", {"Varodex_Semi"}, true}}},
        {"GIRI_NONCOLLEGATI", 12, {{"PER_IMPIANTO", {"Varodex_Semi"}, true}}},
    };
    return atteso;
}

class Apertura : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too. The handles are named connections that outlive the fixture
    // object, so one left open would reach the next test.
    void TearDown() override
    {
        ChiudoDBSensori();
        ChiudoDBCilindri();
    }
    QString file() const { return PercorsoCatalogo(cartella.path(), NomeFile); }
    QString sensori() const { return cartella.path() + QStringLiteral("/SENSORI"); }
    bool apro() const { return AproDBSensori(cartella.path(), NomeFile, QString()); }
    // The opening creates the empty tables; the handle is closed before the rows are written by a
    // separate access to the file. The rows include three each in CILINDRI and COMMUTATORI, the
    // counts the repair tests look for.
    void creoConRighe()
    {
        ASSERT_TRUE(apro());
        ChiudoDBSensori();
        ASSERT_TRUE(Eseguo(file(), RigheFixture()));
    }

    // GoogleTest builds a new fixture object for each test, so no catalogue file passes from one
    // test to the next.
    testsupport::TempFolder cartella;
};

} // namespace

TEST_F(Apertura, EmptyFolder_CreatesFolderFileAndEveryTableWithItsIndexes)
{
    // Without this check the test could not tell a folder created by the opening from one already
    // there.
    ASSERT_FALSE(QDir(sensori()).exists());
    ASSERT_TRUE(apro());
    EXPECT_TRUE(DbSensori().isOpen());
    EXPECT_TRUE(QFileInfo::exists(sensori() + QStringLiteral("/SENSORI93.MDB")));

    QStringList tabelle, indici;
    for (const TabellaAttesa &t : CatalogoAtteso()) {
        tabelle << QString::fromLatin1(t.nome);
        EXPECT_EQ(Colonne(file(), t.nome).size(), t.colonne) << t.nome;
        EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM %1").arg(t.nome))[0][0].toInt(), 0);
        for (const IndiceAtteso &i : t.indici) {
            // For table CILINDRI and index PER_CODICE this gives CILINDRI__PER_CODICE. The prefix
            // is needed because SQLite keeps index names unique in the whole database, and
            // PER_NOME occurs in several tables.
            const QString salvato = QStringLiteral("%1__%2").arg(t.nome, i.nome);
            indici << salvato.toUpper();
            EXPECT_EQ(ChiaviIndice(file(), salvato), i.chiavi) << qPrintable(salvato);
            EXPECT_EQ(IndiceUnico(file(), t.nome, salvato), i.unico) << qPrintable(salvato);
        }
    }
    tabelle.sort();
    indici.sort();
    // Whole lists are compared, so an extra table fails the test as well as a missing one.
    EXPECT_EQ(Tabelle(file()), tabelle);
    EXPECT_EQ(Indici(file()), indici);
    // Guards the hand-written list itself: six each for P1 and MAP, three each for the two
    // injector and the two GIRI signal tables, one each for eight others, 12 + 12 + 8 = 32.
    EXPECT_EQ(indici.size(), 32);
}

TEST_F(Apertura, CompleteCatalogue_OpensAgainWithoutChangingTheFile)
{
    creoConRighe();
    // Taken after the creation has been closed, so any difference found later comes from the
    // second opening alone.
    const QByteArray prima = Contenuto(file());
    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    EXPECT_EQ(Contenuto(file()), prima);
}

TEST_F(Apertura, ReadOnlyCompleteCatalogue_OpensWithoutWritingOrChangingItsPermissions)
{
    creoConRighe();
    // A root user is not stopped by these permissions, so the test does not count on a write
    // failing: it compares the bytes and checks that the owner's write permission was not given
    // back.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QByteArray prima = Contenuto(file());
    ASSERT_TRUE(apro());
    // Proves that the opened handle can be used, not only that the opening returned true.
    EXPECT_TRUE(CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"), {QStringLiteral("QN231001")}));
    ChiudoDBSensori();
    EXPECT_EQ(Contenuto(file()), prima);
    EXPECT_FALSE(QFile::permissions(file()) & QFileDevice::WriteOwner);
}

TEST_F(Apertura, ReadOnlyRequest_NeverWritesAWritableFileAndTakesNoSchemaList)
{
    creoConRighe();
    const QByteArray prima = Contenuto(file());
    const Schema nessuna;
    // The last value asks for read only. The file keeps its write permission here, so it is the
    // request and not the file system that must stop the DELETE.
    RichiestaApertura r{QStringLiteral("sola_lettura"), file(), QString(), &nessuna, RiparoFileDatabase, true};
    ASSERT_TRUE(AproDatabase(r));
    QSqlQuery q(Connessione(r.connessione));
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM CILINDRI")));
    EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM CILINDRI")));
    ChiudoDatabase(r.connessione);
    EXPECT_EQ(Contenuto(file()), prima);

    // A list of tables means something to create or complete, which a read-only request may not
    // do, so the two together are refused even on a good file.
    r.schema = &SchemaCilindri();
    EXPECT_FALSE(AproDatabase(r));
    r.schema = &nessuna;
    // A missing file is not created for a reader, and neither is its folder.
    r.percorsoFile = cartella.path() + QStringLiteral("/ALTRA/NUOVO.MDB");
    EXPECT_FALSE(AproDatabase(r));
    EXPECT_FALSE(QFileInfo::exists(cartella.path() + QStringLiteral("/ALTRA")));
}

TEST_F(Apertura, ReadOnlyIncompleteCatalogue_IsMadeWritableForItsOwnerAndCompleted)
{
    QDir().mkpath(sensori());
    // With one table of the fifteen the opening has something to write, unlike the complete
    // catalogue above, whose permissions stay as they were. The folder comes first because SQLite
    // does not create folders.
    ASSERT_TRUE(Eseguo(file(), QStringLiteral("CREATE TABLE INFORMAZIONI (Ver_Dati TEXT, Data_Agg TEXT)")));
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    ASSERT_TRUE(apro());
    EXPECT_TRUE(QFile::permissions(file()) & QFileDevice::WriteOwner);
    // Write permission returns to the owner alone; the file must not end up writable to everyone.
    EXPECT_FALSE(QFile::permissions(file()) & QFileDevice::WriteOther);
    EXPECT_EQ(Tabelle(file()).size(), 15);
}

TEST_F(Apertura, PartialCatalogue_GainsMissingTablesAndIndexesButNoColumns)
{
    QDir().mkpath(sensori());
    // GIRI without its PER_NOME index and with a row; CILINDRI with fewer columns and an
    // index of the list's name over other columns; a table the list does not hold.
    ASSERT_TRUE(Eseguo(file(), QStringLiteral(
        "CREATE TABLE GIRI (TipoInstallazione INTEGER, ImpulsiRPM INTEGER, Impulsi_Min INTEGER,"
        " Impulsi_Max INTEGER, Tipo_Segnale INTEGER, Valore_Segnale TEXT);"
        "CREATE UNIQUE INDEX GIRI__PER_IMPULSI ON GIRI (TipoInstallazione, ImpulsiRPM);"
        "INSERT INTO GIRI VALUES (1, 4, 118, 122, 0, '4');"
        "CREATE TABLE CILINDRI (Codice_Prodotto TEXT, N_Cilindri REAL, Descrizione TEXT);"
        "CREATE INDEX CILINDRI__PER_CODICE ON CILINDRI (Descrizione);"
        "CREATE TABLE TEMPERATURA_GAS (NOME TEXT, N1 REAL);"
        "INSERT INTO TEMPERATURA_GAS VALUES ('NTC', 300);")));

    ASSERT_TRUE(apro());
    ChiudoDBSensori();

    // The fifteen of the list and TEMPERATURA_GAS, which is left alone with its row.
    EXPECT_EQ(Tabelle(file()).size(), 16);
    // The list has 16 columns for GIRI, but a table already there is not widened: it stays at the
    // six it had.
    EXPECT_EQ(Colonne(file(), QStringLiteral("GIRI")).size(), 6);
    // The missing index can be added because the old table has both of its key columns;
    // IndexKeyColumnMissingFromAnOldTable shows the other case.
    EXPECT_EQ(ChiaviIndice(file(), QStringLiteral("GIRI__PER_NOME")), (QStringList{"Tipo_Segnale", "Valore_Segnale"}));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT ImpulsiRPM FROM GIRI"))[0][0].toInt(), 4);
    EXPECT_EQ(Colonne(file(), QStringLiteral("CILINDRI")), (QStringList{"Codice_Prodotto", "N_Cilindri", "Descrizione"}));
    // An index is recognised by its name alone: the one over Descrizione stays and is not rebuilt
    // over Codice_Prodotto.
    EXPECT_EQ(ChiaviIndice(file(), QStringLiteral("CILINDRI__PER_CODICE")), QStringList{"Descrizione"});
    EXPECT_EQ(Colonne(file(), QStringLiteral("TEMPERATURA_GAS")), (QStringList{"NOME", "N1"}));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM TEMPERATURA_GAS"))[0][0].toInt(), 1);
    // Two of the 32 were there before, GIRI__PER_IMPULSI and CILINDRI__PER_CODICE; the opening
    // added the other thirty.
    EXPECT_EQ(Indici(file()).size(), 32);
}

TEST_F(Apertura, TableWithItsOwnPrimaryKey_KeepsItAndGainsTheOtherIndexes)
{
    QDir().mkpath(sensori());
    // The table has the key columns of the remaining P1 indexes, so only the primary key makes a
    // difference here.
    ASSERT_TRUE(Eseguo(file(), QStringLiteral(
        "CREATE TABLE P1 (NOME TEXT PRIMARY KEY, OffsetC REAL, Amplificazione REAL, OffsetF REAL,"
        " LPG_Aspirato INTEGER, LPG_Turbo INTEGER, GNV_Aspirato INTEGER, GNV_Turbo INTEGER,"
        " Gaseus_Liquid INTEGER)")));
    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    const QStringList indici = Indici(file());
    // SQLite already keeps an index for a text primary key, so PER_NOME is not created a second
    // time. MAP__PER_NOME in the loop below shows that the exception is made for this table and
    // not for the index name.
    EXPECT_FALSE(indici.contains(QStringLiteral("P1__PER_NOME")));
    for (const char *nome : {"P1__PER_PARAMETRI", "P1__LPGA", "P1__LPGT", "P1__GNVA", "P1__GNVT", "MAP__PER_NOME"})
        EXPECT_TRUE(indici.contains(QString::fromLatin1(nome))) << nome;
}

TEST_F(Apertura, IndexKeyColumnMissingFromAnOldTable_FailsAndLeavesLaterTablesOut)
{
    QDir().mkpath(sensori());
    // The table lacks Tipo_Commutatore, the key of its PER_TIPO index, and columns are not added
    // to old tables, so the index cannot be made.
    ASSERT_TRUE(Eseguo(file(), QStringLiteral("CREATE TABLE COMMUTATORI (NOME TEXT)")));
    EXPECT_FALSE(apro());
    EXPECT_FALSE(DbSensori().isValid());
    EXPECT_EQ(UltimoEsito(), EsitoApertura::Errore);
    EXPECT_TRUE(UltimoErrore().contains(QStringLiteral("COMMUTATORI.PER_TIPO")));
    // The tables are worked through in the order of the list and a failure does not undo what came
    // before: CILINDRI, just ahead of COMMUTATORI, is in the file, while INIETTORI_LPG, just
    // after, is not.
    const QStringList tabelle = Tabelle(file());
    EXPECT_TRUE(tabelle.contains(QStringLiteral("CILINDRI")));
    EXPECT_FALSE(tabelle.contains(QStringLiteral("INIETTORI_LPG")));
}

TEST_F(Apertura, FileThatIsNotADatabase_IsReportedUnreadableAndLeftInPlace)
{
    QDir().mkpath(sensori());
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // 4 + 14 + 2 = 20. The file does not begin with SQLite's header text, so it counts as no
    // database and not as a damaged one.
    const QByteArray estraneo = QByteArray("\x00\x01\x00\x00Other database\x00\x00", 20) + QByteArray(4096, 'x');
    {
        // The block closes the file, and so writes it out, before the opening reads it.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(estraneo);
    }
    EXPECT_FALSE(apro());
    EXPECT_EQ(UltimoEsito(), EsitoApertura::NonDatabase);
    EXPECT_EQ(Contenuto(file()), estraneo);
    // No backup and no repair copy may appear beside a file that was never a catalogue.
    EXPECT_EQ(QDir(sensori()).entryList(QDir::Files), QStringList{NomeFile});
}

TEST_F(Apertura, DamagedIndex_IsRepairedOnceKeepingRowsAndABackup)
{
    creoConRighe();
    // Only the index's root page is spoilt. The rows lie in the table's own pages, so all three of
    // CILINDRI can still be copied.
    DanneggioPagina(file(), PaginaRadice(file(), QStringLiteral("CILINDRI__PER_CODICE")));
    // Taken after the damage: the backup must hold the file as the repair found it.
    const QByteArray danneggiato = Contenuto(file());

    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    EXPECT_EQ(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM CILINDRI"))[0][0].toInt(), 3);
    EXPECT_EQ(Indici(file()).size(), 32);
    EXPECT_EQ(Contenuto(sensori() + QStringLiteral("/SENSORI93.BAK")), danneggiato);
    // The .REP file is the copy the repair works on, and must not outlast it.
    EXPECT_FALSE(QFile::exists(sensori() + QStringLiteral("/SENSORI93.REP")));
}

TEST_F(Apertura, DamagedTable_IsRepairedWithTheRowsThatCanStillBeRead)
{
    creoConRighe();
    // This time the table's root page is spoilt. Its three short rows fit in that one page, so
    // none can be read back, and the repaired table is there but empty.
    DanneggioPagina(file(), PaginaRadice(file(), QStringLiteral("COMMUTATORI")));

    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    EXPECT_EQ(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM COMMUTATORI"))[0][0].toInt(), 0);
    // The damage to one table must not cost the others their rows.
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM CILINDRI"))[0][0].toInt(), 3);
    EXPECT_EQ(Tabelle(file()).size(), 15);
    EXPECT_EQ(Indici(file()).size(), 32);
    EXPECT_TRUE(QFile::exists(sensori() + QStringLiteral("/SENSORI93.BAK")));
}

TEST_F(Apertura, DamageThatARepairDoesNotMend_IsRefusedAfterOneRepair)
{
    creoConRighe();
    DanneggioPagina(file(), PaginaRadice(file(), QStringLiteral("CILINDRI__PER_CODICE")));
    int riparazioni = 0;
    // The request is filled in by hand because apro() has no place for another repair function.
    RichiestaApertura r;
    r.connessione = QString::fromLatin1(NomeDbSensori);
    r.percorsoFile = file();
    r.schema = &SchemaCatalogo();
    r.ripara = [&](const QString &, const QString &) { ++riparazioni; return true; };   // reports success, mends nothing
    EXPECT_FALSE(AproDatabase(r));
    // The opening must look at the file again after the repair and not believe its result. A loop
    // that repaired as long as the repair reported success would never end here.
    EXPECT_EQ(riparazioni, 1);
    EXPECT_EQ(UltimoEsito(), EsitoApertura::Danneggiato);
    EXPECT_TRUE(QFile::exists(file()));
}

TEST_F(Apertura, DamagedBeyondRepair_FailsAndLeavesTheFileAsItWas)
{
    creoConRighe();
    // SQLite's file header is the first 100 bytes of page 1. With it intact the file is still
    // taken for a database, but the list of tables after it is lost, so no rows can be found.
    DanneggioPagina(file(), 1, 100);    // the schema page, header kept
    const QByteArray danneggiato = Contenuto(file());
    EXPECT_FALSE(apro());
    // A repair that fails must not put its poor copy in the file's place, nor leave that copy
    // behind.
    EXPECT_EQ(Contenuto(file()), danneggiato);
    EXPECT_FALSE(QFile::exists(sensori() + QStringLiteral("/SENSORI93.REP")));
}

TEST_F(Apertura, RepairOfAGoodFile_ReplacesAStaleCopyAndLeavesNone)
{
    creoConRighe();
    // An earlier repair that was cut short may have left its copy. It is not even a database here,
    // so using it or stopping at it would show.
    QFile stantia(sensori() + QStringLiteral("/SENSORI93.REP"));
    ASSERT_TRUE(stantia.open(QIODevice::WriteOnly));
    stantia.write("left from an interrupted repair");
    stantia.close();
    // The path goes without its extension, to which the repair adds .MDB and .REP.
    EXPECT_TRUE(RiparoDatabase(sensori() + QStringLiteral("/SENSORI93")));
    EXPECT_FALSE(QFile::exists(sensori() + QStringLiteral("/SENSORI93.REP")));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM COMMUTATORI"))[0][0].toInt(), 3);
}

TEST_F(Apertura, CylinderHandleOnMissingFile_CreatesCilindriOnlyAndTheCatalogueAddsTheRest)
{
    // The cylinder handle has its own short list, so on a missing file it makes one table and its
    // index. The catalogue's opening then finds a partial file and completes it.
    ASSERT_TRUE(AproDBCilindri(cartella.path(), NomeFile, QString()));
    EXPECT_TRUE(DbCilindri().isOpen());
    ChiudoDBCilindri();
    EXPECT_EQ(Tabelle(file()), QStringList{"CILINDRI"});
    EXPECT_EQ(Indici(file()), QStringList{"CILINDRI__PER_CODICE"});
    ASSERT_TRUE(apro());
    EXPECT_EQ(Tabelle(file()).size(), 15);
}

TEST_F(Apertura, BothHandlesOpenTogetherAndCloseIndependently)
{
    creoConRighe();
    ASSERT_TRUE(apro());
    ASSERT_TRUE(AproDBCilindri(cartella.path(), NomeFile, QString()));
    ChiudoDBSensori();
    EXPECT_FALSE(DbSensori().isValid());
    // The search names the cylinder connection. Both handles are on the same file, and closing one
    // must not take the connection from under the other.
    EXPECT_TRUE(CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"), {QStringLiteral("QN231001")},
                            QString::fromLatin1(NomeDbCilindri)));
}

TEST_F(Apertura, ClosingWithNothingOpenOrTwice_DoesNothing)
{
    ChiudoDBSensori();
    ChiudoDBCilindri();
    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    ChiudoDBSensori();
    EXPECT_FALSE(DbSensori().isValid());
    // A search on a closed handle finds nothing; it must not open the file again by itself.
    EXPECT_FALSE(CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"), {QStringLiteral("QN231001")}));
}

// Joined to the SENSORI folder, "../ALTRO.MDB" would lead to ALTRO.MDB in the folder above, which
// is where the second check looks.
TEST_F(Apertura, FileNameWithAFolderPart_IsRefused)
{
    EXPECT_FALSE(AproDBSensori(cartella.path(), QStringLiteral("../ALTRO.MDB"), QString()));
    EXPECT_FALSE(QFile::exists(cartella.path() + QStringLiteral("/ALTRO.MDB")));
}

TEST_F(Apertura, OtherDatabaseWithItsOwnList_IsCreatedWithItsTypesAndLimits)
{
    using T = TipoCampo;
    // A list unrelated to the catalogue, to show that the opening takes names, types and limits
    // from the request. PER_FILE must refuse both a repeated and a Null key.
    const Schema archivio{{"DATI", "DATI",
                           {{"MARCA", T::Testo, 50}, {"MODELLO", T::Testo, 50}, {"NOTE", T::Memo},
                            {"KM", T::Lungo}, {"FILE", T::Testo, 10}},
                           {{"PER_MARCAMOD", {"MARCA", "MODELLO"}}, {"PER_FILE", {"FILE"}, true, true}}}};
    const QString percorso = cartella.path() + QStringLiteral("/ARCHIVI/ARCHDATI.MDB");
    RichiestaApertura r{QStringLiteral("archivio"), percorso, QString(), &archivio, RiparoFileDatabase};
    ASSERT_TRUE(AproDatabase(r));
    ChiudoDatabase(QStringLiteral("archivio"));
    EXPECT_EQ(Indici(percorso), (QStringList{"DATI__PER_FILE", "DATI__PER_MARCAMOD"}));

    struct Caso
    {
        QString riga;
        bool accettata;
    };
    // The cases run in order on one file: 'a1' is refused because 'A1' went in with the first. The
    // note of 2000 characters passes since a Memo field has no length here, 51 characters are one
    // too many for MARCA, and 3000000000 is over the 2147483647 of a 32-bit number.
    const Caso casi[] = {
        {QStringLiteral("('FIAT', 'PUNTO', '%1', 100000, 'A1')").arg(QString(2000, u'x')), true},
        {QStringLiteral("('%1', 'PUNTO', '', 0, 'A2')").arg(QString(51, u'x')), false},
        {QStringLiteral("('FIAT', 'PUNTO', '', 3000000000, 'A3')"), false},
        {QStringLiteral("('FIAT', 'PUNTO', '', 0, NULL)"), false},
        {QStringLiteral("('FIAT', 'PUNTO', '', 0, 'a1')"), false},     // keys compare without case
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Eseguo(percorso, QStringLiteral("INSERT INTO DATI VALUES ") + c.riga), c.accettata) << qPrintable(c.riga.left(40));

    // A database delivered and only read opens with an empty list and is not touched.
    const Schema vuoto;
    const QByteArray prima = Contenuto(percorso);
    r.schema = &vuoto;
    EXPECT_TRUE(AproDatabase(r));
    ChiudoDatabase(QStringLiteral("archivio"));
    EXPECT_EQ(Contenuto(percorso), prima);
}

TEST_F(Apertura, CreatedTables_AcceptAndRefuseRowsAsTheirTypesAndKeysSay)
{
    ASSERT_TRUE(apro());
    ChiudoDBSensori();
    struct Caso
    {
        const char *sql;
        bool accettata;
    };
    // Rows accepted stay for the later cases, so the order matters: 'a' in MAP meets 'A', and
    // 'qn231001' meets 'QN231001'. An INSERT of two rows that fails on the second leaves neither.
    // The limits tried are 255 for a byte (256 refused), -32768 to 32767 for a short number (40000
    // refused) and eight characters for the code.
    const Caso casi[] = {
        {"INSERT INTO GIRI (TipoInstallazione, ImpulsiRPM) VALUES (1, 4), (1, 4)", false},
        {"INSERT INTO GIRI (TipoInstallazione, ImpulsiRPM) VALUES (1, NULL)", false},
        {"INSERT INTO GIRI (TipoInstallazione, ImpulsiRPM) VALUES (0, 2), (1, 2)", true},
        {"INSERT INTO BOBINA (Varodex_Semi) VALUES (0), (0)", false},
        {"INSERT INTO BOBINA (Varodex_Semi) VALUES (NULL)", false},
        {"INSERT INTO GIRI_NONCOLLEGATI (Varodex_Semi, ImpulsiRPM) VALUES (0, 256)", false},
        {"INSERT INTO LIMITI_GIRI (Tipo, Giri_1) VALUES (0, 40000)", false},
        {"INSERT INTO LIMITI_GIRI (Tipo, Giri_1) VALUES (0, -32768)", true},
        {"INSERT INTO MAP (NOME, LPG_Aspirato) VALUES ('A', 1), ('B', 1)", true},
        {"INSERT INTO MAP (NOME, LPG_Aspirato) VALUES ('C', 2)", false},
        {"INSERT INTO MAP (NOME) VALUES ('a')", false},
        {"INSERT INTO INIETTORI_LPG (NOME, Gaseus_Liquid) VALUES ('X', 0), ('X', 1)", true},
        {"INSERT INTO INIETTORI_LPG (NOME, Gaseus_Liquid) VALUES ('x', 0)", false},
        {"INSERT INTO CILINDRI (Codice_Prodotto) VALUES ('QN2310011')", false},
        {"INSERT INTO CILINDRI (Codice_Prodotto) VALUES ('QN231001')", true},
        {"INSERT INTO CILINDRI (Codice_Prodotto) VALUES ('qn231001')", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Eseguo(file(), QString::fromLatin1(c.sql)), c.accettata) << c.sql;
    // The only row in the table was given its code alone, and reads as not modifiable.
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT Modificabile FROM CILINDRI"))[0][0].toInt(), 0);
}
