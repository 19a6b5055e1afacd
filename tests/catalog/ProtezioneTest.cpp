// Catalogue files protected by their password: created encrypted, completed, repaired and
// opened with it, refused without it, and a plain file of an earlier version protected once.
// Each open with a password derives the key on purpose slowly, so these cases open little.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Motore.h"
#include "catalog/Schema.h"

using namespace catalog;
using namespace testcatalog;

namespace protezione_test {

const QString Nome = QStringLiteral("SENSORI93.MDB");
const QString Password = QStringLiteral("Kq7Vz");

class Protezione : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ChiudoDBSensori();
        ChiudoDBCilindri();
    }
    QString file() const { return PercorsoCatalogo(cartella.path(), Nome); }
    QString sensori() const { return cartella.path() + QStringLiteral("/SENSORI"); }
    QString fratello(const char *estensione) const { return sensori() + QStringLiteral("/SENSORI93.") + QLatin1String(estensione); }
    // The catalogue created with the password and the fixture rows.
    void creoCifrato()
    {
        ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
        ChiudoDBSensori();
        ASSERT_TRUE(Eseguo(file(), RigheFixture(), Password));
    }

    testsupport::TempFolder cartella;
};

TEST_F(Protezione, CreatedWithThePassword_IsEncryptedWholeAndIsCompletedAndOpenedWithIt)
{
    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
    ChiudoDBSensori();
    // Not a plain SQLite file: neither its header nor any table name shows in its bytes.
    EXPECT_FALSE(FileSQLite(file()));
    const QByteArray contenuto = Contenuto(file());
    EXPECT_FALSE(contenuto.startsWith("SQLite format 3"));
    EXPECT_FALSE(contenuto.contains("CILINDRI"));

    ASSERT_TRUE(Eseguo(file(), QStringLiteral("DROP TABLE BOBINA; INSERT INTO CILINDRI (Codice_Prodotto) VALUES ('QN1')"),
                       Password));
    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
    ChiudoDBSensori();
    ASSERT_TRUE(AproDBCilindri(cartella.path(), Nome, Password));
    ChiudoDBCilindri();
    EXPECT_EQ(Tabelle(file(), Password).size(), 15);
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT Codice_Prodotto FROM CILINDRI"), Password)[0][0].toString(),
              QStringLiteral("QN1"));
    EXPECT_EQ(QDir(sensori()).entryList(QDir::Files), QStringList{Nome});
}

TEST_F(Protezione, WrongOrNoPassword_IsRefusedWithoutTouchingTheFile)
{
    creoCifrato();
    const QByteArray prima = Contenuto(file());
    const struct
    {
        const char *caso;
        QString password;
        EsitoApertura esito;
    } casi[] = {
        {"wrong password", QStringLiteral("Kq7Vy"), EsitoApertura::PasswordRifiutata},
        {"no password", QString(), EsitoApertura::NonDatabase},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        EXPECT_FALSE(AproDBSensori(cartella.path(), Nome, c.password));
        EXPECT_FALSE(DbSensori().isValid());
        EXPECT_EQ(UltimoEsito(), c.esito);
        EXPECT_FALSE(UltimoErrore().contains(Password));
        EXPECT_FALSE(RiparoFileDatabase(file(), c.password));
        EXPECT_EQ(Contenuto(file()), prima);
        EXPECT_EQ(QDir(sensori()).entryList(QDir::Files), QStringList{Nome});
    }
}

// Another program holding the catalogue: each open gives up after the catalogue's short wait,
// not the engine's seconds, says the file is held, and leaves its bytes alone; once the file
// is let go it opens again.
TEST_F(Protezione, CatalogueHeldByAnotherProgram_FailsWithinItsShortWaitAsHeld)
{
    creoCifrato();
    const QByteArray prima = Contenuto(file());
    const QString altro = QStringLiteral("altro_programma");
    {
        QSqlDatabase db = AproConnessione(altro, file(), false, Password);
        ASSERT_TRUE(db.isOpen());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    using Apertura = bool (*)(const QString &, const QString &, const QString &);
    for (Apertura apertura : {Apertura(&AproDBSensori), Apertura(&AproDBCilindri)}) {
        QElapsedTimer tempo;
        tempo.start();
        EXPECT_FALSE(apertura(cartella.path(), Nome, Password));
        EXPECT_LT(tempo.elapsed(), 10 * AttesaCatalogo);
        EXPECT_EQ(UltimoEsito(), EsitoApertura::Occupato);
        EXPECT_TRUE(UltimoErrore().contains(file()));
        EXPECT_FALSE(DbSensori().isValid());
    }
    ChiudoDatabase(altro);
    EXPECT_EQ(Contenuto(file()), prima);
    EXPECT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
}

TEST_F(Protezione, DamagedEncryptedCatalogue_IsRepairedAndCompactedWithItsPasswordAndStaysEncrypted)
{
    creoCifrato();
    DanneggioPagina(file(), PaginaRadice(file(), QStringLiteral("CILINDRI__PER_CODICE"), Password), 0, Password);
    const QByteArray danneggiato = Contenuto(file());

    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
    ChiudoDBSensori();
    EXPECT_EQ(Contenuto(fratello("BAK")), danneggiato);
    EXPECT_FALSE(QFile::exists(fratello("REP")));
    // The compaction of a good file keeps the rows and the protection.
    ASSERT_TRUE(RiparoDatabase(sensori() + QStringLiteral("/SENSORI93"), Password));
    EXPECT_FALSE(FileSQLite(file()));
    const auto r = Interrogo(file(), QStringLiteral("SELECT (SELECT count(*) FROM CILINDRI), (SELECT count(*) FROM "
                                                    "sqlite_master WHERE type = 'index' AND sql IS NOT NULL)"),
                             Password);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 3);
    EXPECT_EQ(r[0][1].toInt(), 32);
    EXPECT_EQ(Interrogo(file(), QStringLiteral("PRAGMA integrity_check"), Password)[0][0].toString(), QStringLiteral("ok"));
}

TEST_F(Protezione, PlainFileOfAnEarlierVersion_IsEncryptedOnceKeepingThePlainFile)
{
    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, QString()));
    ChiudoDBSensori();
    ASSERT_TRUE(Eseguo(file(), RigheFixture()));
    const QByteArray chiaro = Contenuto(file());
    ASSERT_TRUE(FileSQLite(file()));

    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, Password));
    ChiudoDBSensori();
    EXPECT_FALSE(FileSQLite(file()));
    EXPECT_EQ(Contenuto(fratello("OLD")), chiaro);
    EXPECT_FALSE(QFile::exists(fratello("REP")));
    EXPECT_EQ(Interrogo(file(), QStringLiteral("SELECT count(*) FROM COMMUTATORI"), Password)[0][0].toInt(), 3);
}

// Qt's SQLite plugin and the system SQLite library have the engine's symbol names: neither
// may be in the process beside it.
TEST_F(Protezione, OneEngine_TheSystemSQLiteLibraryIsNeverLoaded)
{
    ASSERT_TRUE(AproDBSensori(cartella.path(), Nome, QString()));
    QFile mappe(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(mappe.open(QIODevice::ReadOnly));
    const QByteArray caricate = mappe.readAll();
    EXPECT_TRUE(caricate.contains("libsqlcipher"));
    EXPECT_FALSE(caricate.contains("libsqlite3"));
    EXPECT_FALSE(caricate.contains("libqsqlite"));
}

// The delivered catalogues open with the default password of the settings and with no other.
TEST(CatalogoFornitoCifrato, DeliveredFilesAreEncryptedAndReadOnlyWithTheSettingsPassword)
{
    const QString cartella = QStringLiteral(CARTELLA_SENSORI_FORNITI);
    const QStringList file = QDir(cartella).entryList({QStringLiteral("SENSORI*.MDB")}, QDir::Files);
    ASSERT_EQ(file.size(), 6);
    const QString password = PasswordPredefinita(QString::fromLatin1(ChiavePassword));
    ASSERT_FALSE(password.isEmpty());
    for (const QString &f : file) {
        SCOPED_TRACE(f.toStdString());
        const QString percorso = cartella + u'/' + f;
        EXPECT_FALSE(FileSQLite(percorso));
        EXPECT_TRUE(Interrogo(percorso, QStringLiteral("SELECT count(*) FROM sqlite_master")).empty());
        const auto righe = Interrogo(percorso, QStringLiteral("SELECT count(*) FROM CILINDRI"), password);
        ASSERT_EQ(righe.size(), 1u);
        EXPECT_GT(righe[0][0].toInt(), 0);
    }
}

} // namespace protezione_test
