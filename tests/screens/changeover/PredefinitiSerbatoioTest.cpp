// The predefined tank values with a catalogue written by the sqlite3 program (independent of
// the tool's own catalogue code): the built-in values of the fuel, each non-Null column of its
// SERBATOIO row in their place, the catalogue closed afterwards; a catalogue that does not open
// told with its file and the reason.
#include "ecu/Ambiente.h"
#include "support/CatalogoGuasto.h"
#include "support/TempFolder.h"

#include "catalog/Catalogo.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "screens/changeover/PredefinitiSerbatoio.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>

using namespace ecu;

namespace {

class PredefinitiSerbatoioTest : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI_PROVA.MDB");
        shell::stato().PercorsoApp = cartella.path();
        ImpostoLimiti(parametri(), true);
        catalog::AzzeroStatoCatalogo();
    }
    void TearDown() override
    {
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        AmbienteEcu::TearDown();
    }
    // The catalogue file made by sqlite3 from the statements; false when sqlite3 is missing.
    bool Catalogo(const QString &sql)
    {
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite3.isEmpty())
            return false;
        const QString file = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
        QDir().mkpath(QFileInfo(file).path());
        QProcess p;
        p.start(sqlite3, {file, sql});
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return true;
    }

    testsupport::TempFolder cartella;
};

const char *Tabella =
    "CREATE TABLE SERBATOIO (Carburante INTEGER, Liv_Min_Elettrico REAL, Liv_Min_Percentuale REAL,"
    " Liv_Max_Elettrico REAL, Liv_Max_Percentuale REAL, Liv_1 REAL, Liv_2 REAL, Liv_3 REAL, Liv_4 REAL,"
    " Liv_5 REAL, Tempo REAL);"
    " CREATE UNIQUE INDEX PER_CARBURANTE ON SERBATOIO (Carburante);";

} // namespace

TEST_F(PredefinitiSerbatoioTest, CatalogueRowReplacesTheBuiltInValuesColumnByColumn_NullKeepsThem)
{
    if (!Catalogo(QString::fromLatin1(Tabella)
                  + "INSERT INTO SERBATOIO VALUES (0, 500, 0, 4500, 100, 10, 30, NULL, 70, 90, 20);"))
        GTEST_SKIP() << "sqlite3 is not installed";
    const ValoriSerbatoio v = screens::ValoriPredefinitiSerbatoio(CarburanteGPL);
    EXPECT_EQ(v, (ValoriSerbatoio{500, 0, 4500, 100, 10, 30, 45, 70, 90, 20}));
    EXPECT_FALSE(QSqlDatabase::database(QString::fromLatin1(catalog::NomeDbSensori), false).isOpen());

    screens::ImpostoPredefinitiSerbatoio(CarburanteGPL);
    const auto &p = parametri();
    EXPECT_EQ(p.PuntiSerbatoio[PuntoPieno].Millivolt.Valore, 4500);
    EXPECT_EQ(p.PuntiSerbatoio[4].Percentuale.Valore, 45);
    EXPECT_EQ(p.PuntiSerbatoio[4].Millivolt.Valore, 2300);
    EXPECT_EQ(p.ParametriSerbatoio[ElementoSerbatoio::TempoRiempimento].Valore, 20);
    // The tool writes no catalogue row.
    EXPECT_EQ(screens::ValoriPredefinitiSerbatoio(CarburanteGPL), v);
}

TEST_F(PredefinitiSerbatoioTest, NoRowForTheFuel_OrAValueBeyondAWord_BuiltInValuesStand)
{
    if (!Catalogo(QString::fromLatin1(Tabella) + "INSERT INTO SERBATOIO VALUES (0, 500, 0, 4500, 100, 10, 30, 50,"
                                                 " 70, 90, 99999);"))
        GTEST_SKIP() << "sqlite3 is not installed";
    EXPECT_EQ(screens::ValoriPredefinitiSerbatoio(CarburanteMetano), PredefinitiSerbatoio(CarburanteMetano));
    EXPECT_EQ(screens::ValoriPredefinitiSerbatoio(CarburanteGPL), PredefinitiSerbatoio(CarburanteGPL));
}

// A catalogue that does not open (held by another program, damaged, not a database, the wrong
// password): the built-in values of the fuel go in, and each press of the button tells it,
// naming the catalogue's file and the reason; one that opens tells nothing.
TEST_F(PredefinitiSerbatoioTest, CatalogueThatDoesNotOpen_BuiltInValues_ToldWithTheFileAndTheReason)
{
    shell::stato().Lingua = QStringLiteral("INGLESE");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.file(QStringLiteral("INGLESE.L93"))));
    const QString file = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
    ASSERT_TRUE(provacatalogo::GuastoCatalogo(file));
    provacatalogo::AvvisiRaccolti raccolti;
    QStringList &avvisi = raccolti.testi;
    screens::ImpostoPredefinitiSerbatoio(CarburanteGPL);
    const ValoriSerbatoio predefiniti = PredefinitiSerbatoio(CarburanteGPL);
    EXPECT_EQ(parametri().ParametriSerbatoio[ElementoSerbatoio::TempoRiempimento].Valore,
              predefiniti[ColonnaSerbatoio::Tempo]);
    const auto testo = [](const char *chiave) {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QLatin1String(chiave));
    };
    const QString atteso = testo("CATALOGO_ILLEGGIBILE_SERBATOIO")
                               .arg(QDir::toNativeSeparators(file), testo("MOTIVO_DATABASE.NONDATABASE"));
    ASSERT_EQ(avvisi, QStringList{atteso});
    EXPECT_TRUE(atteso.contains(QDir::toNativeSeparators(file))) << atteso.toStdString();
    screens::ImpostoPredefinitiSerbatoio(CarburanteMetano);
    EXPECT_EQ(avvisi.size(), 2) << "each press that finds no catalogue tells it";

    // A catalogue that opens: nothing told.
    avvisi.clear();
    ASSERT_TRUE(QFile::remove(file));
    screens::ImpostoPredefinitiSerbatoio(CarburanteGPL);
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'|').toStdString();
}
