// Seeks, walks and selections on the fixture catalogue, and reading values from its rows.
#include <gtest/gtest.h>

#include "Supporto.h"
#include "support/TempFolder.h"
#include "catalog/Catalogo.h"
#include "catalog/Ricerca.h"

using namespace catalog;
using namespace testcatalog;

namespace {

const QString NomeCatalogo = QStringLiteral("SENSORI93.MDB");

// Gives each test its own catalogue in its own folder, filled with the fixture rows and open on
// the shared sensor connection.
class Ricerca : public ::testing::Test
{
protected:
    // The order matters: the first open creates the catalogue with its tables, which the fixture
    // INSERTs need. It is closed while Eseguo writes through a connection of its own, then opened
    // again for the searches under test.
    void SetUp() override
    {
        ASSERT_TRUE(AproDBSensori(cartella.path(), NomeCatalogo, QString()));
        ChiudoDBSensori();
        ASSERT_TRUE(Eseguo(PercorsoCatalogo(cartella.path(), NomeCatalogo), RigheFixture()));
        ASSERT_TRUE(AproDBSensori(cartella.path(), NomeCatalogo, QString()));
    }
    void TearDown() override { ChiudoDBSensori(); }

    // Destroyed with the fixture object, which happens after TearDown, so the catalogue is already
    // closed when the folder goes.
    testsupport::TempFolder cartella;
};

// Keeps the order of the rows, so comparing the result checks the order as well as the content. A
// null becomes "<null>", which tells it apart from an empty text.
QStringList testi(const std::vector<Riga> &righe, const QString &colonna)
{
    QStringList t;
    for (const Riga &r : righe)
        t << r.testo(colonna).value_or(QStringLiteral("<null>"));
    return t;
}

} // namespace

struct CasoSeek
{
    const char *tabella;
    const char *indice;
    QVariantList chiave;
    const char *colonna;
    const char *atteso;     // nullptr: no row
};

TEST_F(Ricerca, SeekForEquality_FindsTheFirstRowInIndexOrder)
{
    // Expected values follow from RigheFixture. For P1 with {0, true} both SECONDO and TERZO
    // match, and SECONDO was inserted first. For INIETTORI_LPG, ZULU shares 0 and 12 but has 600
    // as its third value, so only the full key {0, 12, 500} singles out the other row. Unknown
    // names and too many key values give no row rather than an error.
    const CasoSeek casi[] = {
        {"CILINDRI", "PER_CODICE", {"QN231001"}, "Descrizione", "QUATTRO"},
        {"cilindri", "per_codice", {"qn232001"}, "Descrizione", "SEI"},          // case-blind names and keys
        {"CILINDRI", "PER_CODICE", {"QN239999"}, "Descrizione", nullptr},
        {"P1", "LPGA", {0, true}, "NOME", "SECONDO"},                            // equal keys: stored order
        {"P1", "LPGA", {0, false}, "NOME", "PRIMO"},
        {"P1", "LPGT", {0, true}, "NOME", nullptr},
        {"SERBATOIO", "PER_CARBURANTE", {1}, "Liv_Min_Elettrico", "400"},
        {"LIMITI_MAP", "PER_TIPO", {0}, "MAP_17", "1000"},
        {"GIRI", "PER_INSTALLAZIONE", {0}, "Valore_Segnale", "GENERICO"},
        {"GIRI", "PER_IMPULSI", {1, 4}, "Impulsi_Min", "118"},
        {"BOBINA", "PER_IMPIANTO", {1}, "ImpulsiRPM", "4"},
        {"INIETTORI_LPG", "PER_PARAMETRI", {0, 12, 500}, "NOME", "L'ACCIAIO 3 OHM"}, // the one with these coefficients
        {"CILINDRI", "NON_ESISTE", {"QN231001"}, "Descrizione", nullptr},         // unknown index
        {"ALTRA", "PER_CODICE", {"QN231001"}, "Descrizione", nullptr},            // unknown table
        {"BOBINA", "PER_IMPIANTO", {1, 2}, "ImpulsiRPM", nullptr},                // more values than keys
    };
    for (const CasoSeek &c : casi) {
        const std::optional<Riga> r = CercoUguale(c.tabella, c.indice, c.chiave);
        SCOPED_TRACE(std::string(c.tabella) + "." + c.indice);
        if (c.atteso == nullptr) {
            EXPECT_FALSE(r.has_value());
        } else {
            ASSERT_TRUE(r.has_value());
            // Numeric columns are compared as text too, so 400 in the table is expected as "400".
            EXPECT_EQ(r->testo(c.colonna), QString::fromUtf8(c.atteso));
        }
    }
}

TEST_F(Ricerca, SeekGreaterOrEqual_WalksOnInIndexOrderFromTheFirstKeyNotBelow)
{
    // The GIRI keys in index order are (0, 2), (1, 1) and (1, 4), whose signals are GENERICO, 1
    // and 4. Starting from (1, 0), which is not stored, the walk begins at (1, 1) and runs to the
    // end.
    EXPECT_EQ(testi(CercoDaMaggioreUguale("GIRI", "PER_IMPULSI", {1, 0}), "Valore_Segnale"),
              (QStringList{"1", "4"}));
    EXPECT_EQ(testi(CercoDaMaggioreUguale("GIRI", "PER_IMPULSI", {1, 2}), "Valore_Segnale"), QStringList{"4"});
    // A key shorter than the index is accepted: {0} stands before all three rows, and the walk
    // does not stop when the first value changes from 0 to 1.
    EXPECT_EQ(testi(CercoDaMaggioreUguale("GIRI", "PER_IMPULSI", {0}), "Valore_Segnale"),
              (QStringList{"GENERICO", "1", "4"}));
    // A start above the last key, (1, 4), gives an empty list.
    EXPECT_TRUE(CercoDaMaggioreUguale("GIRI", "PER_IMPULSI", {2, 0}).empty());
}

TEST_F(Ricerca, WalkOfAnIndex_GivesEveryRowInKeyOrder)
{
    // Key order differs from both stored and alphabetical order here: ZETA has 0, EMME 16 and ALFA
    // 48, while they were inserted as ZETA, ALFA, EMME.
    EXPECT_EQ(testi(ScorroIndice("COMMUTATORI", "PER_TIPO"), "NOME"), (QStringList{"ZETA", "EMME", "ALFA"}));
    EXPECT_EQ(testi(ScorroIndice("GIRI", "PER_IMPULSI"), "Valore_Segnale"), (QStringList{"GENERICO", "1", "4"}));
    // Text keys order without regard to case.
    EXPECT_EQ(testi(ScorroIndice("INIETTORI_LPG", "PER_NOME"), "NOME"),
              (QStringList{"alfa", "L'ACCIAIO 3 OHM", "ZULU", "LIQUIDO"}));
}

TEST_F(Ricerca, FirstRow_IsTheFirstStoredAndATableMissingFromTheFileGivesNone)
{
    // Two rows are stored, PROVA 1 and PROVA 2, and the one inserted first must come back. Its
    // date is stored as the text 2025-03-04 and read as a QDate.
    const std::optional<Riga> info = PrimaRiga("INFORMAZIONI");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->testo("Ver_Dati"), QStringLiteral("PROVA 1"));
    EXPECT_EQ(info->data("DATA_AGG"), QDate(2025, 3, 4));
    // The fixture script puts nothing in these two tables. The answer is an empty optional or an
    // empty list, which callers can treat like a search without matches.
    EXPECT_FALSE(PrimaRiga("TEMPERATURA_GAS"));
    EXPECT_TRUE(SelezionoRighe("TEMPERATURA_ACQUA", {{"LPG_Aspirato", true}}).empty());
}

TEST_F(Ricerca, Selection_BindsEveryValueSoThatAnApostropheMatchesLiterally)
{
    using T = Condizione::Tipo;
    struct Caso
    {
        std::vector<Condizione> condizioni;
        QStringList attesi;
    };
    // Conditions are joined with AND, and plain equality ignores case. The text with OR in it is
    // compared as one whole name and matches nothing. UgualeTesto also ignores the spaces around
    // the value. Without an order column the rows come in stored order, as the last case shows
    // with ZULU first and alfa last.
    const Caso casi[] = {
        {{{"Gaseus_Liquid", 0}, {"NOME", "L'ACCIAIO 3 OHM"}}, {"L'ACCIAIO 3 OHM"}},
        {{{"Gaseus_Liquid", 0}, {"Nome", "l'acciaio 3 ohm"}}, {"L'ACCIAIO 3 OHM"}},
        {{{"NOME", "X' OR '1'='1"}}, {}},
        {{{"NOME", "  l'acciaio 3 ohm ", T::UgualeTesto}}, {"L'ACCIAIO 3 OHM"}},
        {{{"Gaseus_Liquid", 0}, {"AlphaInjG", 12}}, {"ZULU", "L'ACCIAIO 3 OHM"}},
        {{{"Gaseus_Liquid", 0}, {"AlphaInjG", 12}, {"QInjG", 500}}, {"L'ACCIAIO 3 OHM"}},
        {{{"Gaseus_Liquid", 1, T::Diverso}}, {"ZULU", "L'ACCIAIO 3 OHM", "alfa"}},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(testi(SelezionoRighe("INIETTORI_LPG", c.condizioni), "NOME"), c.attesi);
    // With NOME as order column the sort ignores case, so alfa comes first; a byte-wise sort would
    // put it after ZULU.
    EXPECT_EQ(testi(SelezionoRighe("INIETTORI_LPG", {{"Gaseus_Liquid", 0}}, "NOME"), "NOME"),
              (QStringList{"alfa", "L'ACCIAIO 3 OHM", "ZULU"}));
    // Column names cannot be bound like values, so a text that is not a plain column name must
    // give no rows. The same holds for the order argument below, where even "NOME DESC" is
    // refused.
    EXPECT_TRUE(SelezionoRighe("INIETTORI_LPG", {{"NOME; DROP TABLE P1", 0}}).empty());
    EXPECT_TRUE(SelezionoRighe("INIETTORI_LPG", {}, "NOME DESC").empty());
}

TEST_F(Ricerca, BooleanConditions_TestTheFlagAsTrueOrFalse)
{
    EXPECT_EQ(testi(SelezionoRighe("MAP", {{"LPG_Aspirato", true}}), "NOME"),
              (QStringList{"STANDARD", "MAP UNO", "MAP DUE"}));
    EXPECT_EQ(testi(SelezionoRighe("MAP", {{"LPG_Turbo", true}}), "NOME"), QStringList{"STANDARD"});
    EXPECT_EQ(testi(SelezionoRighe("MAP", {{"LPG_Turbo", false}}), "NOME"), (QStringList{"MAP UNO", "MAP DUE"}));
    // STANDARD has 1 in all three coefficients; MAP UNO and MAP DUE differ in each of them and in
    // the flag.
    EXPECT_EQ(testi(SelezionoRighe("MAP", {{"OffsetC", 1}, {"Amplificazione", 1}, {"OffsetF", 1}, {"LPG_Turbo", true}}), "NOME"),
              QStringList{"STANDARD"});
}

TEST_F(Ricerca, RowValues_ReadNullsAndNonNumbersAsNothing)
{
    // The key is in lower case while the stored name is TERZO. This row has 3 in its three
    // coefficients and a null P1Saturazione.
    const std::optional<Riga> p1 = CercoUguale("P1", "PER_NOME", {"terzo"});
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->numero("OffsetC"), 3.0);
    EXPECT_FALSE(p1->numero("P1Saturazione"));
    // One null makes the whole list nothing, even though the other three values are present, so a
    // caller never receives a shorter list with shifted positions.
    EXPECT_FALSE(p1->numeri({"OffsetC", "Amplificazione", "OffsetF", "P1Saturazione"}));
    EXPECT_EQ(p1->numeri({"OffsetC", "Amplificazione"}), (std::vector<double>{3.0, 3.0}));
    EXPECT_EQ(p1->booleano("LPG_Aspirato"), true);
    // The fixture script gives Differenziale no value, and it still reads as false, not as
    // nothing.
    EXPECT_EQ(p1->booleano("Differenziale"), false);
    // A column the row does not have counts as empty instead of failing.
    EXPECT_TRUE(p1->vuoto("ColonnaCheNonCe"));
    EXPECT_FALSE(p1->numero("NOME"));

    const std::optional<Riga> senza = CercoUguale("CILINDRI", "PER_CODICE", {"QN231009"});
    ASSERT_TRUE(senza);
    EXPECT_FALSE(senza->numero("N_Cilindri"));
    EXPECT_FALSE(senza->testo("Tipo"));
    const std::optional<Riga> oem = CercoUguale("CILINDRI", "PER_CODICE", {"QN232001"});
    ASSERT_TRUE(oem);
    // The row stores "oem" in lower case, so the upper case comes from TestoNormalizzato.
    EXPECT_EQ(TestoNormalizzato(*oem->testo("Tipo")), QStringLiteral("OEM"));
    EXPECT_FALSE(PrimaRiga("INFORMAZIONI", "NessunaConnessione"));
}
