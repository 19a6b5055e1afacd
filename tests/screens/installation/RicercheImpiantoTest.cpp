// The installation lookups on a small catalogue made by the tests.
#include "AmbienteImpianto.h"

#include "screens/installation/RicercheImpianto.h"

using namespace screens;
using namespace provaimpianto;

namespace {
class Ricerche : public AmbienteImpianto
{
};
} // namespace

TEST_F(Ricerche, SelectionKeysFromTheInstallationType)
{
    struct Caso { int tipo; const char *tabella; int iniettori; int p1; };
    const Caso casi[] = {{0x00, "INIETTORI_LPG", 0, 0}, {0x04, "INIETTORI_LPG", 1, 1}, {0x14, "INIETTORI_LPG", 0, 2},
                         {0x03, "INIETTORI_CNG", 0, 0}, {0x10, "INIETTORI_LPG", 0, 2}};
    for (const Caso &c : casi) {
        EXPECT_EQ(TabellaIniettori(c.tipo), QString::fromLatin1(c.tabella)) << c.tipo;
        EXPECT_EQ(ChiaveIniettori(c.tipo), c.iniettori) << c.tipo;
        EXPECT_EQ(ChiaveSensoreP1(c.tipo), c.p1) << c.tipo;
    }
}

TEST_F(Ricerche, Lists_Switches_Injectors_Cylinders)
{
    const Elenco commutatori = CaricoCommutatori();
    EXPECT_EQ(commutatori.voci, QStringList({"LED", "CICALINO"}));
    EXPECT_EQ(commutatori.dati, QList<int>({16, 32}));

    EXPECT_EQ(CaricoIniettori(0), QStringList({"ALFA", "TROPPO", "ZETA"}));
    EXPECT_EQ(CaricoIniettori(0x04), QStringList({"LIQUIDO"}));
    EXPECT_EQ(CaricoIniettori(0x03), QStringList({"METANO"}));

    struct Caso { const char *codice; QStringList voci; };
    const Caso casi[] = {{"QN231004", {"3", "4"}}, {"QN231007", {"3", "4", "5", "6"}},
                         {"QN231008", {"3", "4", "5", "6", "8"}}, {"QN231002", {"3", "4"}}, {"QN239999", {}}};
    for (const Caso &c : casi)
        EXPECT_EQ(CaricoCilindri(QString::fromLatin1(c.codice)), c.voci) << c.codice;
}

TEST_F(Ricerche, FindingTheInjectorOfTheSetInTheList)
{
    const QStringList lista = {"  alfa ", "ZETA"};
    EXPECT_EQ(CercoIniettore(0, 8192, 500, lista), 1);
    EXPECT_EQ(CercoIniettore(0, 8192.4, 500.6, lista), 0);     // whole numbers
    EXPECT_EQ(CercoIniettore(0, 8192, 500, {"ALFA"}), -1);     // the row's name is not listed
    EXPECT_EQ(CercoIniettore(0, 1, 1, lista), -1);
}

TEST_F(Ricerche, InjectorCoefficients_ByNameIgnoringCaseAndBlanks)
{
    p.ParametriIniettore[20].Valore = 0.7;
    PrendoParametriIniettore(0, QStringLiteral(" alfa "));
    EXPECT_EQ(p.ParametriIniettore[0].Valore, 8192);
    EXPECT_EQ(p.ParametriIniettore[1].Valore, 501);
    EXPECT_EQ(p.ParametriIniettore[12].Valore, 2500);
    EXPECT_EQ(p.ParametriIniettore[15].Valore, 2.5);
    EXPECT_EQ(p.ParametriIniettore[20].Valore, 0.7);           // not taken from the catalogue
    EXPECT_EQ(p.ParametriIniettore[21].Valore, 100);
    EXPECT_EQ(p.ParametriIniettore[0].ValoreSalvato, 0);       // Valore only

    PrendoParametriIniettore(0, QStringLiteral("TROPPO"));       // AlphaInjG 40000 does not fit
    EXPECT_EQ(p.ParametriIniettore[0].Valore, 8192);
    PrendoParametriIniettore(0, QStringLiteral("NESSUNO"));
    EXPECT_EQ(p.ParametriIniettore[1].Valore, 501);
}

TEST_F(Ricerche, SensorCoefficients)
{
    PrendoCoefficientiMAP(0x00, 0);                // no MAP sensor
    EXPECT_EQ(p.OffsetCMAP.Valore, 0);
    PrendoCoefficientiMAP(0x22, 0);                // calibrated by the user
    EXPECT_EQ(p.OffsetCMAP.Valore, 0);
    PrendoCoefficientiMAP(0x02, 0);                // LPG aspirated: the first non-standard row
    EXPECT_EQ(p.OffsetCMAP.Valore, 10);
    EXPECT_EQ(p.AmplMAP.Valore, 20);
    EXPECT_EQ(p.OffsetFMAP.Valore, 30);
    PrendoCoefficientiMAP(0x02, 0x03);             // CNG turbo
    EXPECT_EQ(p.OffsetCMAP.Valore, 11);

    p.AbilSensori.Valore = 0x81;
    PrendoCoefficientiP1(0);
    EXPECT_EQ(p.OffsetCP1.Valore, 1);
    EXPECT_EQ(p.SaturazioneP1.Valore, 4000);
    EXPECT_EQ(p.AbilSensori.Valore, 0x01);         // not differential
    PrendoCoefficientiP1(0x03);
    EXPECT_EQ(p.AmplP1.Valore, 6);
    EXPECT_EQ(p.AbilSensori.Valore, 0x81);
    PrendoCoefficientiP1(0x14);                    // direct injection: key 2
    EXPECT_EQ(p.OffsetFP1.Valore, 10);
    PrendoCoefficientiP1(0x01);                    // LPG turbo: no row
    EXPECT_EQ(p.OffsetFP1.Valore, 10);
}

// The MAP rows taken are those with a coefficient other than 1: a row whose other coefficients
// are 1 and one empty is passed over as a standard row is, and the next row is taken; a row
// taken with an empty coefficient changes nothing.
TEST_F(Ricerche, MapCoefficients_ARowWithAnEmptyCoefficientAndTheOthers1IsPassedOver)
{
    catalog::ChiudoDBSensori();
    catalog::AzzeroStatoCatalogo();
    const QString db = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
    QString errore;
    ASSERT_TRUE(catalog::CreoCatalogoFornito(
        db,
        RigheCatalogo()
            + QStringLiteral(
                "INSERT INTO MAP (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo, GNV_Aspirato, GNV_Turbo)"
                " VALUES ('SENZA OFFSET', NULL, 1, 1, 0, 1, 0, 0), ('TUTTO VUOTO', NULL, NULL, NULL, 0, 1, 0, 0),"
                " ('MAP TURBO LPG', 12, 22, 32, 0, 1, 0, 0), ('VUOTA DIVERSA', NULL, 5, 1, 0, 0, 1, 0),"
                " ('MAP ASP GNV', 13, 23, 33, 0, 0, 1, 0);\n"),
        &errore, catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword))))
        << errore.toStdString();
    const struct
    {
        int tipo;
        double offsetC, ampl, offsetF;
    } casi[] = {
        {0x01, 12, 22, 32},   // LPG turbo: past the rows with empty values to the first whole one
        {0x02, -1, -2, -3},   // CNG aspirated: its first row differs, and has an empty value
        {0x00, 10, 20, 30},   // LPG aspirated as before
    };
    for (const auto &c : casi) {
        p.OffsetCMAP.Valore = -1;
        p.AmplMAP.Valore = -2;
        p.OffsetFMAP.Valore = -3;
        PrendoCoefficientiMAP(0x02, c.tipo);
        EXPECT_EQ(p.OffsetCMAP.Valore, c.offsetC) << c.tipo;
        EXPECT_EQ(p.AmplMAP.Valore, c.ampl) << c.tipo;
        EXPECT_EQ(p.OffsetFMAP.Valore, c.offsetF) << c.tipo;
    }
}

TEST_F(Ricerche, DefaultBreakpoints)
{
    PrendoLimitiDefault(0x01);
    EXPECT_EQ(p.LimitiMAP[0].Valore, 2000);        // the turbo row
    EXPECT_EQ(p.LimitiMAP[16].Valore, 3600);
    EXPECT_EQ(p.LimitiGiri[0].Valore, 0);          // outside the guided installation
    EXPECT_EQ(p.LimitiTPS[1].Valore, 0);

    shell::stato().ProceduraGuidataAttiva = true;
    PrendoLimitiDefault(0x00);
    EXPECT_EQ(p.LimitiMAP[0].Valore, 1000);
    EXPECT_EQ(p.LimitiGiri[1].Valore, 1100);
    EXPECT_DOUBLE_EQ(p.LimitiTPS[1].Valore, 200.0 * 100 / 3800);   // not rounded here
    EXPECT_EQ(p.LimitiGiri[1].ValoreSalvato, 0);
}

TEST_F(Ricerche, RpmSignalTypes_FourListsNamedByTheSignalKind)
{
    shell::stato().Lingua = QStringLiteral("PROVA");
    cartella.write(QStringLiteral("PROVA.L93"),
                   "[SEGNALEGIRI]\r\nTIPOSEGNALE.0=teeth\r\nTIPOSEGNALE.1= Hall sensor \r\nTIPOSEGNALE.2= coil \r\n");
    const SegnaliGiri l = CaricoSegnaliGiri(0);
    EXPECT_EQ(l.nomi.voci, QStringList({"Hall sensor HALL", "60-2 teeth", "coil"}));
    EXPECT_EQ(l.nomi.dati, QList<int>({1, 2, 4}));
    EXPECT_EQ(l.minimi.voci, QStringList({"-1", "1", "2"}));
    EXPECT_EQ(l.massimi.voci, QStringList({"5", "3", "6"}));
    EXPECT_EQ(l.massimi.dati, QList<int>({1, 2, 4}));
    EXPECT_EQ(l.valori.voci, QStringList({"HALL", " 60-2 ", "X"}));
    EXPECT_EQ(l.valori.dati, QList<int>({1, 0, 7}));
    EXPECT_EQ(CaricoSegnaliGiri(0x08).nomi.voci, QStringList({"SEMI teeth"}));
}
