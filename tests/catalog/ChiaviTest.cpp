// Table, index and key choices from the installation byte, the cylinder-code seek, and the
// open routines that take the program folder and the edition from the shell, and the ECU
// features the identification takes from the cylinder row.
#include <gtest/gtest.h>


#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Chiavi.h"
#include "catalog/Database.h"
#include "catalog/Funzioni.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFile>

using namespace catalog;
using namespace testcatalog;

// Checks how the installation byte picks tables, indexes and keys, and how a hardware code becomes
// the ECU's features. The first tests and the table of features call plain functions. The others
// use a fixture that points the shell's global state at a temporary folder, so that the open
// routines without arguments find their file there. The last test follows the whole path: hardware
// code, cylinder row, features, link state. The catalogue keeps its password between openings, so
// its state is reset around each fixture test.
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

// Only sources 0 and 2 have a preset table. For the others the name is empty, which a caller must
// check before building a query from it.
TEST(ChiaviImpianto, SignalSourceChoosesThePresetTable)
{
    EXPECT_EQ(TabellaPresetGiri(0), QStringLiteral("GIRI_NONCOLLEGATI"));
    EXPECT_EQ(TabellaPresetGiri(2), QStringLiteral("BOBINA"));
    EXPECT_TRUE(TabellaPresetGiri(1).isEmpty());
    EXPECT_TRUE(TabellaPresetGiri(3).isEmpty());
}

namespace {

// Keeps copies of the shell's state and edition, which are global, and puts them back at the end,
// so that later tests in the same program find them as they were.
class ConShell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        statoPrima = shell::stato();
        edizionePrima = shell::edizione();
        shell::stato().PercorsoApp = cartella.path();
        shell::edizione().DatabaseSensori = QStringLiteral("SENSORI93_KPW.MDB");
        // Drops what an earlier test left in the catalogue's state, above all the password, which
        // is otherwise read once a run.
        AzzeroStatoCatalogo();
    }
    void TearDown() override
    {
        // The connections are closed while the temporary folder still exists; it goes with the
        // fixture object, after this method.
        ChiudoDBSensori();
        ChiudoDBCilindri();
        AzzeroStatoCatalogo();
        shell::stato() = statoPrima;
        shell::edizione() = edizionePrima;
    }
    QString file() const { return PercorsoCatalogo(cartella.path(), QStringLiteral("SENSORI93_KPW.MDB")); }
    // The routines open the file with the catalogue password of the settings.
    static QString password() { return PasswordImpostazioni(QString::fromLatin1(ChiavePassword)); }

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
    // The first opening left CILINDRI alone in the file, so the full count also shows that both
    // routines use the same file.
    EXPECT_EQ(Tabelle(file(), password()).size(), 15);
}

TEST_F(ConShell, PasswordSettingNeverAppearsInTheFailureText)
{
    const QString segreto = QStringLiteral("Zq9xW");
    // The password is set before the first opening, which reads it and creates the file with it.
    // Set later, it would not be used in this run.
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), QString::fromLatin1(ChiavePassword), segreto));
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    // Spoils the schema page after the 100 bytes of the header, so the opening fails for a reason
    // other than the password.
    DanneggioPagina(file(), 1, 100, segreto);
    EXPECT_FALSE(AproDBSensori());
    // An empty text would pass the next check without proving anything.
    EXPECT_FALSE(UltimoErrore().isEmpty());
    EXPECT_FALSE(UltimoErrore().contains(segreto));
}

// The settings guide: the catalogue's password is read once a run, the first time a catalogue
// opens; a change in the settings takes effect at the next start, as the guide says.
TEST_F(ConShell, ThePasswordIsReadOnceARun_AChangeTakesEffectAtTheNextStart)
{
    // The build gives the guide's path. The sentence is looked for word for word, so a change in
    // the guide's wording or in the behaviour has to be made in both places.
    QFile guida(QStringLiteral(GUIDA_IMPOSTAZIONI));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(QString::fromUtf8(guida.readAll())
                    .contains(QStringLiteral("Read once, the first time the program opens a catalogue after it starts, and kept "
                                             "until it ends: a change takes effect at the next start.")));
    // This opening reads the password and creates the file with it.
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    const QString chiave = QString::fromLatin1(ChiavePassword);
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), chiave, QStringLiteral("ALTRA")));
    EXPECT_TRUE(AproDBSensori()) << "the password of this run kept";
    ChiudoDBSensori();
    // The next start reads the settings' password: a wrong one is refused, the right one opens.
    AzzeroStatoCatalogo();
    // ALTRA is read now, and the file was not created with it.
    EXPECT_FALSE(AproDBSensori());
    ASSERT_TRUE(shell::FileImpostazioni().writeString(QStringLiteral("IMPOSTAZIONI"), chiave, QString()));
    AzzeroStatoCatalogo();
    EXPECT_TRUE(AproDBSensori());
}

TEST_F(ConShell, CylinderCode_IsSoughtByItsFirstEightCharactersWithoutRegardToCase)
{
    // Opened and closed once only to create the tables that the rows go into.
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    ASSERT_TRUE(Eseguo(file(), RigheFixture(), password()));
    ASSERT_TRUE(AproDBCilindri());
    const QString cilindri = QString::fromLatin1(NomeDbCilindri);

    // The first eight of "qn231001XYZ123" are "qn231001", which finds the row QN231001 in spite of
    // the case and the tail.
    const std::optional<DatiCilindri> quattro = CercoCilindri(QStringLiteral("qn231001XYZ123"), cilindri);
    ASSERT_TRUE(quattro);
    EXPECT_EQ(quattro->N_Cilindri, 4.0);
    EXPECT_EQ(quattro->Modificabile, true);
    EXPECT_FALSE(quattro->oem());

    const std::optional<DatiCilindri> oem = CercoCilindri(QStringLiteral("QN232001"), cilindri);
    ASSERT_TRUE(oem);
    EXPECT_TRUE(oem->oem());
    EXPECT_EQ(oem->Modificabile, false);

    // A row with a Null number of cylinders is still a row found: the result has a value and only
    // its field is empty. Callers must tell this from no row at all.
    const std::optional<DatiCilindri> senza = CercoCilindri(QStringLiteral("QN231009"), cilindri);
    ASSERT_TRUE(senza);
    EXPECT_FALSE(senza->N_Cilindri);
    EXPECT_FALSE(senza->oem());

    // Six characters are not completed to a longer code: the search wants an equal key and not a
    // beginning.
    EXPECT_FALSE(CercoCilindri(QStringLiteral("QN2310"), cilindri));
    ChiudoDBCilindri();
    EXPECT_FALSE(CercoCilindri(QStringLiteral("QN231001"), cilindri));
}

TEST(FunzioniCentralina, FoundRowEditionAndTypeGiveTheFeatures)
{
    struct Caso
    {
        const char *nome;
        bool riga;
        std::optional<bool> modificabile;
        std::optional<QString> tipo;
        bool kpw;
        FunzioniCentralina atteso;
    };
    // The two features are independent. The type is 2 only for "OEM", compared without blanks and
    // case, so "OEM2" gives 1. The KPW edition makes a unit modifiable whatever the row says, but
    // only if there is a row: "no row, KPW" still gives {1, false}.
    const Caso casi[] = {
        {"modifiable", true, true, QStringLiteral("STD"), false, {1, true}},
        {"not modifiable", true, false, QStringLiteral("STD"), false, {1, false}},
        {"not modifiable, KPW", true, false, QStringLiteral("STD"), true, {1, true}},
        {"Null modifiable", true, std::nullopt, QStringLiteral("STD"), false, {1, false}},
        {"Null modifiable, KPW", true, std::nullopt, std::nullopt, true, {1, true}},
        {"OEM", true, false, QStringLiteral("OEM"), false, {2, false}},
        {"oem with blanks", true, true, QStringLiteral("  oem "), false, {2, true}},
        {"another type", true, true, QStringLiteral("OEM2"), false, {1, true}},
        {"Null type", true, true, std::nullopt, false, {1, true}},
        {"no row", false, true, QStringLiteral("OEM"), false, {1, false}},
        {"no row, KPW", false, true, QStringLiteral("OEM"), true, {1, false}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Stays empty for the "no row" cases, whose type and modifiable values are there to show
        // that they have no effect.
        std::optional<DatiCilindri> riga;
        if (c.riga)
            riga = DatiCilindri{QStringLiteral("QN231001"), 4.0, c.tipo, c.modificabile, QString()};
        EXPECT_EQ(FunzioniDaCilindri(riga, c.kpw), c.atteso);
    }
}

TEST_F(ConShell, IdentificationFeatures_ComeFromTheCatalogueRowOfTheHardwareCode)
{
    ASSERT_TRUE(AproDBSensori());
    ChiudoDBSensori();
    ASSERT_TRUE(Eseguo(file(), RigheFixture(), password()));

    // The codes here have 14 characters and the row is found by the first eight. QN239999 has no
    // row, so not even the KPW edition makes it modifiable.
    EXPECT_EQ(CercoFunzioni(QStringLiteral("QN2310010000AB"), false), (FunzioniCentralina{1, true}));
    EXPECT_EQ(CercoFunzioni(QStringLiteral("QN2320010000AB"), false), (FunzioniCentralina{2, false}));
    EXPECT_EQ(CercoFunzioni(QStringLiteral("QN2320010000AB"), true), (FunzioniCentralina{2, true}));
    EXPECT_EQ(CercoFunzioni(QStringLiteral("QN2399990000AB"), true), (FunzioniCentralina{1, false}));
    // The lookup opens the cylinder handle by itself and must close it again.
    EXPECT_FALSE(DbCilindri().isOpen());

    // The hook the identification calls writes the link's state, over what an ECU met
    // before left there.
    kline::AzzeroStatoLink();
    // Installs the hook that the identification calls; the next line makes sure it is set, since
    // calling an empty std::function would throw.
    PreparoCatalogo();
    ASSERT_TRUE(kline::agganci().AbilitoFunzioni);
    auto &s = kline::stato();
    s.IdentificazioneECU.CodiceHardware = QStringLiteral("QN2320010000AB");
    kline::agganci().AbilitoFunzioni();
    EXPECT_EQ(s.TipoProdottoECU, 2);
    EXPECT_FALSE(s.CentralinaModificabile);
    s.IdentificazioneECU.CodiceHardware = QStringLiteral("QN2310010000AB");
    kline::agganci().AbilitoFunzioni();
    EXPECT_EQ(s.TipoProdottoECU, 1);
    EXPECT_TRUE(s.CentralinaModificabile);
    // The code before left the unit modifiable. Finding no row must write the defaults over that,
    // not leave the values of the last ECU.
    s.IdentificazioneECU.CodiceHardware = QStringLiteral("QN2399990000AB");
    kline::agganci().AbilitoFunzioni();
    EXPECT_EQ(s.TipoProdottoECU, 1);
    EXPECT_FALSE(s.CentralinaModificabile);

    // A catalogue that cannot be opened: the defaults, with no row read.
    s.IdentificazioneECU.CodiceHardware = QStringLiteral("QN2310010000AB");
    // A name with a folder part is refused, so the opening fails. The code is one whose row would
    // give a modifiable unit and the edition is KPW, so false shows that neither was used.
    shell::edizione().DatabaseSensori = QStringLiteral("..\\SENSORI93_KPW.MDB");
    shell::edizione().EdizioneKPW = true;
    kline::agganci().AbilitoFunzioni();
    EXPECT_EQ(s.TipoProdottoECU, 1);
    EXPECT_FALSE(s.CentralinaModificabile);
    // The hooks and the link's state are global and the fixture does not restore them, so the test
    // clears them itself.
    kline::agganci().reset();
    kline::AzzeroStatoLink();
}
