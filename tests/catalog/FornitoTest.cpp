// The catalogue delivered beside the program, built from its script of rows.
#include <gtest/gtest.h>

#include <QFile>

#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"
#include "catalog/Ricerca.h"
#include "catalog/Schema.h"

using namespace catalog;
using namespace testcatalog;

TEST(ScriptSql, SplitsAtSemicolonsOutsideQuotesAndDropsComments)
{
    // A semicolon inside the comment or inside either kind of quotes does not split. The empty
    // statements from ";;" are dropped, and the last one counts without a closing semicolon, so
    // three remain.
    EXPECT_EQ(IstruzioniScript(QStringLiteral("-- a comment; still\nSELECT 'a;b'; SELECT \"x;\" -- c;\n;;SELECT 3")),
              (QStringList{"SELECT 'a;b'", "SELECT \"x;\"", "SELECT 3"}));
}

TEST(ScriptSql, FailingStatement_KeepsNothingOfTheScript)
{
    testsupport::TempFolder cartella;
    const QString file = cartella.file(QStringLiteral("prova.db"));
    ASSERT_TRUE(Eseguo(file, QStringLiteral("CREATE TABLE T (A INTEGER)")));
    // The first INSERT is valid and the second names a table that does not exist. The count of 0
    // below shows that the first row was undone too.
    EXPECT_FALSE(Eseguo(file, QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO NESSUNA VALUES (2)")));
    EXPECT_EQ(Interrogo(file, QStringLiteral("SELECT count(*) FROM T"))[0][0].toInt(), 0);
}

TEST(CatalogoFornito, DeliveredRows_GiveACompleteCatalogueWithRowsInEveryTable)
{
    QFile script(QStringLiteral(CATALOGO_FORNITO_SQL));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    testsupport::TempFolder cartella;
    const QString file = PercorsoCatalogo(cartella.path(), QStringLiteral("SENSORI93.MDB"));
    QString errore;
    ASSERT_TRUE(CreoCatalogoFornito(file, QString::fromUtf8(script.readAll()), &errore)) << qPrintable(errore);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".nuovo")));

    // Taken before the catalogue is opened and compared after it is closed: opening a delivered
    // file must find nothing to complete or repair, so not one byte may change.
    const QByteArray prima = Contenuto(file);
    ASSERT_TRUE(AproDBSensori(cartella.path(), QStringLiteral("SENSORI93.MDB"), QString()));
    // Both schemas are walked through their addresses, without copying them. A single table
    // without a row fails the test under its own name.
    for (const Schema *s : {&SchemaCatalogo(), &TabelleSoloFornite()})
        for (const Tabella &t : *s)
            EXPECT_TRUE(PrimaRiga(t.nome)) << qPrintable(t.nome);
    const std::optional<Riga> cilindri = CercoUguale("CILINDRI", "PER_CODICE", {"QN231002"});
    ASSERT_TRUE(cilindri);
    EXPECT_EQ(cilindri->numero("N_Cilindri"), 8.0);
    ChiudoDBSensori();
    EXPECT_EQ(Contenuto(file), prima);
}

TEST(CatalogoFornito, BadScript_LeavesNoFile)
{
    testsupport::TempFolder cartella;
    const QString file = cartella.file(QStringLiteral("SENSORI93.MDB"));
    // The script fails on a column the table lacks. Neither the catalogue nor its ".nuovo"
    // companion may remain.
    EXPECT_FALSE(CreoCatalogoFornito(file, QStringLiteral("INSERT INTO CILINDRI (Nessuna) VALUES (1)")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".nuovo")));
}
