// The predefined tank values with a catalogue written by the sqlite3 program (independent of
// the tool's own catalogue code): the built-in values of the fuel, each non-Null column of its
// SERBATOIO row in their place, the catalogue closed afterwards.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "catalog/Catalogo.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "screens/changeover/PredefinitiSerbatoio.h"
#include "shell/Stato.h"

#include <QDir>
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
