// Table, index and key choices from the installation byte, the cylinder-code seek, and the
// open routines that take the program folder and the edition from the shell.
#include <gtest/gtest.h>


#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Chiavi.h"
#include "catalog/Database.h"
#include "shell/File.h"
#include "shell/Stato.h"

using namespace catalog;
using namespace testcatalog;

TEST(ChiaviImpianto, InstallationByteChoosesTablesIndexesAndKeys)
{
    struct Caso
    {
        double tipo;
        const char *iniettori;
        int chiave;
        const char *indiceP1;
        const char *colonna;
        int codice;
        const char *giri;
        int preset;
    };
    const Caso casi[] = {
        {0x00, "INIETTORI_LPG", 0, "LPGA", "LPG_Aspirato", 0, "GIRI", 0},
        {0x01, "INIETTORI_LPG", 0, "LPGT", "LPG_Turbo", 0, "GIRI", 0},
        {0x03, "INIETTORI_CNG", 0, "GNVT", "GNV_Turbo", 0, "GIRI", 0},
        {0x02, "INIETTORI_CNG", 0, "GNVA", "GNV_Aspirato", 0, "GIRI", 0},
        {0x06, "INIETTORI_CNG", 1, "GNVA", "GNV_Aspirato", 1, "GIRI", 0},
        {0x16, "INIETTORI_CNG", 0, "GNVA", "GNV_Aspirato", 2, "GIRI", 0},
        {0x10, "INIETTORI_LPG", 0, "LPGA", "LPG_Aspirato", 2, "GIRI", 0},
        {0x04, "INIETTORI_LPG", 1, "LPGA", "LPG_Aspirato", 1, "GIRI", 0},
        {0x08, "INIETTORI_LPG", 0, "LPGA", "LPG_Aspirato", 0, "GIRI_SEMI", 1},
        {8.6, "INIETTORI_LPG", 0, "LPGT", "LPG_Turbo", 0, "GIRI_SEMI", 1},   // taken as 9
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(TabellaIniettori(c.tipo), QString::fromLatin1(c.iniettori));
        EXPECT_EQ(ChiaveIniettori(c.tipo), c.chiave);
        EXPECT_EQ(IndiceCarburante(c.tipo), QString::fromLatin1(c.indiceP1));
        EXPECT_EQ(ColonnaCarburante(c.tipo), QString::fromLatin1(c.colonna));
        EXPECT_EQ(CodiceIniezione(c.tipo), c.codice);
        EXPECT_EQ(TabellaSegnaliGiri(c.tipo), QString::fromLatin1(c.giri));
        EXPECT_EQ(ChiavePresetGiri(c.tipo), c.preset);
    }
}

TEST(ChiaviImpianto, SignalSourceChoosesThePresetTable)
{
    EXPECT_EQ(TabellaPresetGiri(0), QStringLiteral("GIRI_NONCOLLEGATI"));
    EXPECT_EQ(TabellaPresetGiri(2), QStringLiteral("BOBINA"));
    EXPECT_TRUE(TabellaPresetGiri(1).isEmpty());
    EXPECT_TRUE(TabellaPresetGiri(3).isEmpty());
}

namespace {

class ConShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        statoPrima = shell::stato();
        edizionePrima = shell::edizione();
        shell::stato().PercorsoApp = cartella.path();
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI93_KPW.MDB");
        AzzeroStatoCatalogo();
    }
    void TearDown() override
    {
        ChiudoDBSensori();
        ChiudoDBCilindri();
        AzzeroStatoCatalogo();
        shell::stato() = statoPrima;
        shell::edizione() = edizionePrima;
    }
    QString file() const { return PercorsoCatalogo(cartella.path(), QStringLiteral("SENSORI93_KPW.MDB")); }

    testsupport::TempFolder cartella;
    shell::StatoShell statoPrima;
    shell::Edizione edizionePrima;
};

} // namespace

TEST_F(ConShell, OpenRoutinesUseTheProgramFolderAndTheEditionFile)
{
    ASSERT_TRUE(AproDBCilindri());
    EXPECT_TRUE(DbCilindri().isOpen());
    ChiudoDBCilindri();
    ASSERT_TRUE(AproDBSensori());
    EXPECT_TRUE(DbSensori().isOpen());
    EXPECT_EQ(Tabelle(file()).size(), 15);
}

TEST_F(ConShell, PasswordSettingNeverAppearsInTheFailureText)
{
    const QString segreto = QStringLiteral("Zq9xW");
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QString::fromLatin1(ChiavePassword), segreto));
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    DanneggioPagina(file(), 1, 100);
    EXPECT_FALSE(AproDBSensori());
    EXPECT_FALSE(UltimoErrore().isEmpty());
    EXPECT_FALSE(UltimoErrore().contains(segreto));
}

TEST_F(ConShell, CylinderCode_IsSoughtByItsFirstEightCharactersWithoutRegardToCase)
{
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    ASSERT_TRUE(Eseguo(file(), RigheFixture()));
    ASSERT_TRUE(AproDBCilindri());
    const QString cilindri = QString::fromLatin1(NomeDbCilindri);

    const std::optional<DatiCilindri> quattro = CercoCilindri(QStringLiteral("qn231001XYZ123"), cilindri);
    ASSERT_TRUE(quattro);
    EXPECT_EQ(quattro->N_Cilindri, 4.0);
    EXPECT_EQ(quattro->Modificabile, true);
    EXPECT_FALSE(quattro->oem());

    const std::optional<DatiCilindri> oem = CercoCilindri(QStringLiteral("QN232001"), cilindri);
    ASSERT_TRUE(oem);
    EXPECT_TRUE(oem->oem());
    EXPECT_EQ(oem->Modificabile, false);

    const std::optional<DatiCilindri> senza = CercoCilindri(QStringLiteral("QN231009"), cilindri);
    ASSERT_TRUE(senza);
    EXPECT_FALSE(senza->N_Cilindri);
    EXPECT_FALSE(senza->oem());

    EXPECT_FALSE(CercoCilindri(QStringLiteral("QN2310"), cilindri));
    ChiudoDBCilindri();
    EXPECT_FALSE(CercoCilindri(QStringLiteral("QN231001"), cilindri));
}
