// The acquisitions archive file: creating and completing it, the exclusive hold, repairs and
// refusals, and the key rules of its rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "AltroProcesso.h"
#include "acquisitions/ArchivioDati.h"
#include "catalog/Database.h"
#include "catalog/Supporto.h"
#include "support/TempFolder.h"

using namespace acquisitions;
using namespace testcatalog;

namespace {

// The schema as an independent reader of the file expects it.
constexpr auto SchemaAtteso = R"(
CREATE TABLE DATI (MARCA TEXT, MODELLO TEXT, ANNO TEXT, SIGLA_MOTORE TEXT, TIPO_CENTR TEXT,
  RIDUTTORE TEXT, MISCELATORE TEXT, NOTE TEXT, FILE TEXT);
CREATE INDEX DATI__PER_MARCAMOD ON DATI (upper(rtrim(MARCA)), upper(rtrim(MODELLO)));
CREATE UNIQUE INDEX DATI__PER_FILE ON DATI (upper(rtrim(MARCA)), upper(rtrim(MODELLO)), upper(rtrim(FILE)));
)";

// Each test works in its own temporary folder, but the open archive belongs to the module, not to
// the fixture: the functions that write, search and walk take no handle. At most one archive is
// therefore in play at a time, and it must be closed between tests.
class Archivio : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so no test leaves the archive held for the next. Many tests
    // have already closed it by then, so closing twice has to do no harm. The fixture's folder is
    // destroyed only after this.
    void TearDown() override { ChiudoArchivioAcquisizioni(); }

    // The ARCHIVI subfolder is spelled out here but not in apro(), which passes only the root
    // folder and the name: the open adds it by itself.
    QString file() const { return cartella.file(QStringLiteral("ARCHIVI/ARCHDATI.MDB")); }
    bool apro() { return AproArchivioAcquisizioni(cartella.path(), QStringLiteral("ARCHDATI.MDB")); }
    // Fills only the three key columns. FILE is written with its namespace because the C library's
    // FILE type would make the bare name ambiguous.
    static SchedaArchivio Scheda(const char *marca, const char *modello, const char *id)
    {
        SchedaArchivio s;
        s.testi[MARCA] = QString::fromLatin1(marca);
        s.testi[MODELLO] = QString::fromLatin1(modello);
        s.testi[acquisitions::FILE] = QString::fromLatin1(id);
        return s;
    }
    // Columns as (name, type, notnull, default, pk) and indexes as (name, unique, columns).
    static QStringList Forma(const QString &f)
    {
        QStringList forma;
        // A missing default comes back as an empty string, so a plain column reads "MARCA TEXT 0
        // 0", with two spaces where the default would stand.
        for (const QVariantList &r : Interrogo(f, QStringLiteral("PRAGMA table_info(DATI)")))
            forma << QStringLiteral("%1 %2 %3 %4 %5").arg(r[1].toString(), r[2].toString(), r[3].toString(),
                                                         r[4].toString(), r[5].toString());
        for (const QVariantList &r : Interrogo(f, QStringLiteral("PRAGMA index_list(DATI)"))) {
            QStringList parti{r[1].toString(), r[2].toString()};
            // index_xinfo also lists the rowid that SQLite appends to an index; its key flag,
            // column 5, is 0 and it is skipped. A key part that is an expression has no name and
            // the column number -2, so it reads "/BINARY/-2": the count, collation and uniqueness
            // are compared here, not the text of the expression.
            for (const QVariantList &c : Interrogo(f, QStringLiteral("PRAGMA index_xinfo(%1)").arg(r[1].toString())))
                if (c[5].toInt() == 1)
                    parti << c[2].toString() + u'/' + c[4].toString() + u'/' + c[1].toString();
            forma << parti.join(u' ');
        }
        // SQLite lists indexes in an order that depends on how they were created; sorting lets two
        // files compare equal whatever that order was.
        forma.sort();
        return forma;
    }

    testsupport::TempFolder cartella;
};

TEST_F(Archivio, FirstOpen_MakesTheFolderTheFileTheTableAndBothIndexes)
{
    ASSERT_TRUE(apro());
    EXPECT_TRUE(ArchivioAperto());
    // The archive is held exclusively while open, so it must be closed before the helpers read the
    // file through its path.
    ChiudoArchivioAcquisizioni();
    ASSERT_TRUE(QFileInfo(file()).isFile());
    EXPECT_EQ(Colonne(file(), QStringLiteral("DATI")),
              (QStringList{"MARCA", "MODELLO", "ANNO", "SIGLA_MOTORE", "TIPO_CENTR", "RIDUTTORE", "MISCELATORE", "NOTE", "FILE"}));
    const QString riferimento = cartella.file(QStringLiteral("riferimento.db"));
    ASSERT_TRUE(Eseguo(riferimento, QString::fromLatin1(SchemaAtteso)));
    // The same keys and uniqueness; the tool's columns add only their width checks.
    QStringList indici = Forma(file()).filter(QStringLiteral("__PER_"));
    EXPECT_EQ(indici, Forma(riferimento).filter(QStringLiteral("__PER_")));
    EXPECT_EQ(indici.size(), 2);
    for (const QString &c : Forma(file()).filter(QStringLiteral("TEXT")))
        EXPECT_TRUE(c.endsWith(QStringLiteral(" 0  0"))) << qPrintable(c) << ": not required, no default, no primary key";
    // The seek of a sheet runs on PER_FILE.
    const auto piano = Interrogo(file(), QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid FROM DATI WHERE upper(rtrim(MARCA)) = "
                                                        "upper(rtrim('a')) AND upper(rtrim(MODELLO)) = upper(rtrim('b')) AND "
                                                        "upper(rtrim(FILE)) = upper(rtrim('c'))"));
    ASSERT_FALSE(piano.empty());
    EXPECT_TRUE(piano[0].last().toString().contains(QStringLiteral("DATI__PER_FILE"))) << qPrintable(piano[0].last().toString());
}

TEST_F(Archivio, CompleteFile_OpensWithoutAWriteAndKeepsItsRows)
{
    ASSERT_TRUE(apro());
    SchedaArchivio s = Scheda("FIAT", "PANDA", "AB12CD");
    ASSERT_TRUE(ScrivoScheda(s).ok);
    ChiudoArchivioAcquisizioni();
    // Bytes are compared, not rows: a committed SQLite write also changes the counter in the file
    // header, so even a write that left the rows as they were would show.
    const QByteArray prima = Contenuto(file());
    ASSERT_TRUE(apro());
    ChiudoArchivioAcquisizioni();
    EXPECT_EQ(Contenuto(file()), prima);
}

TEST_F(Archivio, MissingTableOrIndex_IsAdded)
{
    // Each script leaves a valid database that lacks something. The row in "no index" has only a
    // brand, so the indexes must also be built over NULL models and identifiers.
    const struct
    {
        const char *nome;
        const char *script;
    } casi[] = {
        {"no table", "CREATE TABLE ALTRO (X TEXT)"},
        {"no index", "CREATE TABLE DATI (MARCA TEXT, MODELLO TEXT, ANNO TEXT, SIGLA_MOTORE TEXT, TIPO_CENTR TEXT, "
                     "RIDUTTORE TEXT, MISCELATORE TEXT, NOTE TEXT, FILE TEXT); INSERT INTO DATI (MARCA) VALUES ('X')"},
        {"PER_FILE missing", "CREATE TABLE DATI (MARCA TEXT, MODELLO TEXT, ANNO TEXT, SIGLA_MOTORE TEXT, TIPO_CENTR TEXT, "
                             "RIDUTTORE TEXT, MISCELATORE TEXT, NOTE TEXT, FILE TEXT); "
                             "CREATE INDEX DATI__PER_MARCAMOD ON DATI (upper(rtrim(MARCA)), upper(rtrim(MODELLO)))"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // The cases share one path; removing the whole folder keeps a file of the previous case
        // from being completed again in place of the new one.
        QDir(cartella.file(QStringLiteral("ARCHIVI"))).removeRecursively();
        QDir().mkpath(cartella.file(QStringLiteral("ARCHIVI")));
        ASSERT_TRUE(Eseguo(file(), QString::fromLatin1(c.script)));
        ASSERT_TRUE(apro());
        ChiudoArchivioAcquisizioni();
        EXPECT_EQ(Indici(file()).filter(QStringLiteral("DATI__")), (QStringList{"DATI__PER_FILE", "DATI__PER_MARCAMOD"}));
        EXPECT_EQ(Colonne(file(), QStringLiteral("DATI")).size(), 9);
    }
}

TEST_F(Archivio, ReadOnlyFile_IsMadeWritableAndOpens)
{
    ASSERT_TRUE(apro());
    ChiudoArchivioAcquisizioni();
    // Takes the write permission away from the owner as well, so the open itself has to give it
    // back. The write at the end shows that the connection is writable too, not just the file.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(apro());
    EXPECT_TRUE(QFile::permissions(file()) & QFileDevice::WriteOwner);
    SchedaArchivio s = Scheda("FIAT", "PANDA", "AB12CD");
    EXPECT_TRUE(ScrivoScheda(s).ok);
}

TEST_F(Archivio, HeldExclusively_AnotherProcessCannotReadItAndAnOpenWhileHeldElsewhereFailsAtOnce)
{
    const QString sqlite = provearchivio::AltroProcesso::Programma();
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is needed as the other process";
    ASSERT_TRUE(apro());
    QProcess lettore;
    // A SELECT asks only for a shared lock, which SQLite would still grant beside a pending
    // writer. Its refusal shows that the hold is exclusive even with no write under way.
    lettore.start(sqlite, {file(), QStringLiteral("SELECT count(*) FROM DATI;")});
    ASSERT_TRUE(lettore.waitForFinished(10000));
    EXPECT_NE(lettore.exitCode(), 0) << "read while the tool holds the archive";
    EXPECT_TRUE(lettore.readAllStandardError().contains("locked"));
    ChiudoArchivioAcquisizioni();

    // The other process holds it: the open gives false without waiting.
    provearchivio::AltroProcesso altro;
    ASSERT_TRUE(altro.Tengo(file()));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(apro());
    // The limit catches a busy timeout: an open that kept retrying on the lock would still return
    // false, only later.
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(ArchivioAperto());
    ASSERT_TRUE(altro.Lascio());
    // Also shows that the refused open left nothing behind that would block the next one.
    EXPECT_TRUE(apro()) << "free again";
}

// The archive has no password and no encryption: any SQLite reader opens it.
TEST_F(Archivio, StaysPlain_ThePlainSqliteProgramReadsIt)
{
    const QString sqlite = provearchivio::AltroProcesso::Programma();
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is needed as the plain reader";
    ASSERT_TRUE(apro());
    SchedaArchivio s = Scheda("FIAT", "PANDA", "AB12CD");
    ASSERT_TRUE(ScrivoScheda(s).ok);
    ChiudoArchivioAcquisizioni();
    // The length is given because the signature includes its closing zero byte: 15 characters plus
    // the zero make 16, and without the length the array would stop at 15.
    EXPECT_TRUE(Contenuto(file()).startsWith(QByteArray("SQLite format 3\0", 16)));
    QProcess lettore;
    lettore.start(sqlite, {file(), QStringLiteral("SELECT FILE FROM DATI;")});
    ASSERT_TRUE(lettore.waitForFinished(10000));
    EXPECT_EQ(lettore.exitCode(), 0) << lettore.readAllStandardError().toStdString();
    EXPECT_EQ(lettore.readAllStandardOutput().trimmed(), QByteArray("AB12CD"));
}

TEST_F(Archivio, DamagedFile_IsRepairedOnceAndKeepsItsRows)
{
    ASSERT_TRUE(apro());
    for (const char *id : {"A1", "B2", "C3"}) {
        SchedaArchivio s = Scheda("FIAT", "PANDA", id);
        ASSERT_TRUE(ScrivoScheda(s).ok);
    }
    ChiudoArchivioAcquisizioni();
    // Only the root page of an index is hit, so the table still holds all three rows and the index
    // can be rebuilt from them.
    DanneggioPagina(file(), PaginaRadice(file(), QStringLiteral("DATI__PER_FILE")));
    // Taken after the damage and before the open, since the .BAK must hold exactly these bytes.
    const QByteArray danneggiato = Contenuto(file());
    ASSERT_TRUE(apro());
    ChiudoArchivioAcquisizioni();
    EXPECT_EQ(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM DATI"))[0][0].toInt(), 3);
    EXPECT_EQ(Contenuto(cartella.file(QStringLiteral("ARCHIVI/ARCHDATI.BAK"))), danneggiato) << "the damaged file kept";
}

// Three bytes changed in an index page: the b-trees stay sound (a quick check passes), but
// the index no longer matches its table, so the walk by brand and model would show the wrong
// sheets. The open finds it, repairs the file once (the damaged one kept) and every sheet shows.
TEST_F(Archivio, DamagedIndex_IsFoundAndRepaired_EverySheetShows)
{
    ASSERT_TRUE(apro());
    for (int i = 0; i < 8; ++i) {
        // Gives ID0 to ID3 for FIAT and ID4 to ID7 for OPEL. The temporary array lives until the
        // end of the statement, and Scheda() has copied the text by then.
        SchedaArchivio s = Scheda(i < 4 ? "FIAT" : "OPEL", "PUNTO", QByteArray("ID").append(char('0' + i)).constData());
        ASSERT_TRUE(ScrivoScheda(s).ok);
    }
    ChiudoArchivioAcquisizioni();
    const int dimensione = Interrogo(file(), QStringLiteral("PRAGMA page_size"))[0][0].toInt();
    // SQLite numbers pages from 1, so page 4 with 4096-byte pages starts at 3 * 4096 = 12288.
    const qint64 pagina = qint64(PaginaRadice(file(), QStringLiteral("DATI__PER_MARCAMOD")) - 1) * dimensione;
    QByteArray testo = Contenuto(file());
    const qsizetype voce = testo.indexOf("OPEL", pagina);
    // indexOf gives -1 when nothing is found and may also run on into a later page. Either would
    // damage something other than this index, so the hit must lie inside the page.
    ASSERT_TRUE(voce > pagina && voce < pagina + dimensione);
    // Turns one "OPEL" into "OPAL". The length stays the same, so the sizes recorded in the page
    // remain right and only the key value is wrong.
    testo.replace(voce + 1, 3, "PAL");
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
    f.close();
    // These two checks prove the premise: quick_check does not compare indexes with their table,
    // integrity_check does. If the first failed too, the test would cover plain page damage
    // instead.
    ASSERT_EQ(Interrogo(file(), QStringLiteral("PRAGMA quick_check"))[0][0].toString(), QStringLiteral("ok"));
    ASSERT_NE(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));

    ASSERT_TRUE(apro());
    const EsitoAperturaArchivio &e = UltimaAperturaArchivio();
    EXPECT_EQ(e.stato, EsitoAperturaArchivio::Stato::Riparato);
    EXPECT_EQ(e.schedePrima, 8) << "counted in the table, not in the damaged index";
    EXPECT_EQ(e.schedeRecuperate, 8);
    QStringList viste;
    // Empty brand and model start the walk at the first sheet. It goes through the PER_MARCAMOD
    // order, so a leftover wrong key would show as a missing or misplaced sheet.
    EXPECT_TRUE(PercorroSchede(QString(), QString(), [&](const SchedaArchivio &s) {
        viste << s.testi[MARCA] + u'/' + s.testi[acquisitions::FILE];
        return true;
    }).ok);
    EXPECT_EQ(viste, (QStringList{"FIAT/ID0", "FIAT/ID1", "FIAT/ID2", "FIAT/ID3", "OPEL/ID4", "OPEL/ID5", "OPEL/ID6", "OPEL/ID7"}));
    ChiudoArchivioAcquisizioni();
    EXPECT_EQ(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"))[0][0].toString(), QStringLiteral("ok"));
    EXPECT_EQ(Contenuto(cartella.file(QStringLiteral("ARCHIVI/ARCHDATI.BAK"))), testo) << "the damaged file kept";
    // Whole now, the next open is a plain one.
    ASSERT_TRUE(apro());
    EXPECT_EQ(UltimaAperturaArchivio().stato, EsitoAperturaArchivio::Stato::Aperto);
}

TEST_F(Archivio, NotAnSQLiteFile_IsReportedUnreadableAndLeftUntouched)
{
    QDir().mkpath(cartella.file(QStringLiteral("ARCHIVI")));
    QByteArray jet(4096, '\0');
    // The 15 characters replace 15 zero bytes from offset 4, so the size stays 4096 and the start
    // looks like a Jet database rather than an SQLite one.
    jet.replace(4, 15, "Standard Jet DB");
    cartella.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB"), jet);
    EXPECT_FALSE(apro());
    EXPECT_EQ(catalog::UltimoEsito(), catalog::EsitoApertura::NonDatabase);
    EXPECT_EQ(Contenuto(file()), jet);
    // A single file in the folder means that no .BAK and no journal was made: a foreign file is
    // refused, not repaired.
    EXPECT_EQ(QDir(cartella.file(QStringLiteral("ARCHIVI"))).entryList(QDir::Files), QStringList{"ARCHDATI.MDB"});
}

TEST_F(Archivio, Keys_CompareWithoutCaseAndTrailingSpacesAndValuesAreBound)
{
    ASSERT_TRUE(apro());
    SchedaArchivio prima = Scheda("FIAT", "PANDA", "AB12CD");
    ASSERT_TRUE(ScrivoScheda(prima).ok);
    // Both variants reduce to the stored key under upper(rtrim()): "fiat" and "FIAT      " each
    // become "FIAT", so the unique index refuses them.
    for (const auto &doppia : {Scheda("fiat", "Panda", "ab12cd"), Scheda("FIAT      ", "PANDA  ", "AB12CD ")}) {
        SchedaArchivio s = doppia;
        EXPECT_FALSE(ScrivoScheda(s).ok) << qPrintable(s.testi[MARCA]);
    }
    SchedaArchivio altra = Scheda("FIAT", "PANDA", "CD34EF");
    EXPECT_TRUE(ScrivoScheda(altra).ok) << "same brand and model, another identifier";
    const auto trovata = CercoScheda(QStringLiteral("fiat "), QStringLiteral("panda"), QStringLiteral("Ab12Cd"));
    ASSERT_TRUE(trovata);
    // The row number in prima was set by the write, so this ties the sheet found to the very one
    // stored.
    EXPECT_EQ(trovata->riga, prima.riga);
    // Quotes and SQL in a value are only text.
    SchedaArchivio strana = Scheda("O'BRIEN", "X'); DROP TABLE DATI; --", "Q1");
    ASSERT_TRUE(ScrivoScheda(strana).ok);
    ASSERT_TRUE(CercoScheda(QStringLiteral("o'brien"), QStringLiteral("X'); DROP TABLE DATI; --"), QStringLiteral("q1")));
    // The walk: brand then model in upper-case order, equal pairs as stored.
    SchedaArchivio ford = Scheda("FORD", "PUMA", "Z9");
    // Lower case on purpose: compared as raw bytes "alfa" would come after "O'BRIEN", while in
    // upper case it comes before "F" and the walk below leaves it out.
    SchedaArchivio alfa = Scheda("alfa", "MITO", "A0");
    ASSERT_TRUE(ScrivoScheda(ford).ok && ScrivoScheda(alfa).ok);
    QStringList ordine;
    PercorroSchede(QStringLiteral("F"), QString(), [&](const SchedaArchivio &s) {
        ordine << s.testi[MARCA] + u'/' + s.testi[acquisitions::FILE];
        return true;
    });
    // "F" is a starting point, not a filter, so O'BRIEN is still reached. The two FIAT sheets
    // share brand and model and come in the order they were written; the refused duplicates left
    // no row.
    EXPECT_EQ(ordine, (QStringList{"FIAT/AB12CD", "FIAT/CD34EF", "FORD/Z9", "O'BRIEN/Q1"}));
}

} // namespace
