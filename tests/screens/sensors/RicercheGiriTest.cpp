// The RPM-signal lookups on a small catalogue made by the tests, and on the delivered one.
#include "AmbienteSensori.h"

#include "catalog/Catalogo.h"
#include "catalog/Database.h"
#include "catalog/Fornito.h"
#include "ecu/sensors/ParametriGiri.h"
#include "screens/sensors/RicercheGiri.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <ostream>

using namespace screens;
using namespace provasensori;
namespace C = ecu::CampoGiri;

namespace {

// Columns: TipoInstallazione, ImpulsiRPM, Impulsi_Min, Impulsi_Max, Tipo_Segnale, Valore_Segnale,
// then TOut_Safety, PercWinTON, GiriMaxAttendibilita, PercSafetyTOn, PercWinDP, TOnMinCutOff,
// Riservato1..4 (and, for the two other tables, Varodex_Semi and ImpulsiRPM first). The
// time-out tells the rows apart.
const char *const Righe = R"(
INSERT INTO GIRI VALUES
  (0, 2, NULL, NULL, 2, 'GEN', 600, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 1, 27, 31, 0, '1', 510, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (1, 2, 29, 31, 0, '2', 520, 16, 7200, 12, 9, 1500, 1, 2, 3, 4),
  (1, 3, 28, 32, 0, '3', 530, 64, 7000, 25, 4, 1500, 0, 0, 0, 0),
  (2, 1, 30, 30, 0, 'X', 540, 64, 7000, 25, 4, 1500, 0, 0, 0, 0);
INSERT INTO GIRI_SEMI VALUES
  (1, 4, 58, 62, 0, '4', 550, 32, 7000, 50, 2, 1234, 0, 0, 0, 0);
INSERT INTO GIRI_NONCOLLEGATI VALUES
  (0, 0, 1000, 128, 6000, 100, 7, 2000, 0, 0, 0, 0),
  (1, 0, 1100, 128, 6000, 100, 7, 2000, 0, 0, 0, 0);
INSERT INTO BOBINA VALUES
  (0, 2, 700, 64, 6500, 100, 4, 1500, 0, 0, 0, 0),
  (1, 4, 710, 64, 6500, 25, 4, 1500, 0, 0, 0, NULL);
)";

// What the automatic calibration measured: the signal type's position and its pulse window.
void Misurato(double tipo, double minimo, double massimo)
{
    // The measurement is process-wide state that CercoParametriGiri reads. SetUp resets it, so a
    // case that does not call this function runs with no signal type measured.
    auto &s = ecu::statoGiri();
    s.TipoSegnaleGiriMisurato = tipo;
    s.ImpulsiMinMisurati = minimo;
    s.ImpulsiMaxMisurati = massimo;
}

// Builds an encrypted catalogue from Righe at the path where the lookups look for it, and fills
// the RPM parameters with -7. A value that is still -7 after a lookup was not written.
class RicercaGiri : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // The measured window and the catalogue state of the test before are dropped before the
        // new catalogue is created.
        ecu::statoGiri().reset();
        catalog::AzzeroStatoCatalogo();
        QString errore;
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no lookup runs on a
        // catalogue that was not made.
        ASSERT_TRUE(catalog::CreoCatalogoFornito(Catalogo(), QString::fromLatin1(Righe), &errore, catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword))))
            << errore.toStdString();
        // Values every lookup either replaces or leaves: a sentinel in all three copies.
        for (auto &r : g)
            r.Valore = r.ValoreSalvato = r.ValoreFile = -7;
    }
    void TearDown() override
    {
        // The database is closed before the base fixture is torn down, so that no connection stays
        // open on this test's catalogue.
        catalog::ChiudoDBSensori();
        catalog::AzzeroStatoCatalogo();
        AmbienteSensori::TearDown();
    }
    QString Catalogo() const { return catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori); }
    // Only Valore of the seven applied fields may change.
    void SoloValoriApplicati() const
    {
        for (int campo = 0; campo < ecu::NumeroCampiGiri; ++campo) {
            const auto &r = g[std::size_t(campo)];
            EXPECT_EQ(r.ValoreSalvato, -7) << campo;
            EXPECT_EQ(r.ValoreFile, -7) << campo;
            // The test relies on the seven applied fields having consecutive indexes, from
            // ImpulsiRPM to PercSafetyTOn. A field added between them would escape this check.
            if (campo < C::ImpulsiRPM || campo > C::PercSafetyTOn) {
                EXPECT_EQ(r.Valore, -7) << campo;
            }
        }
    }

    // A reference to the live parameters, not a copy: what a lookup writes is seen here at once.
    std::array<ecu::ParametroEsteso, 15> &g = p.ParametriGiri;
};

struct CasoRicerca
{
    const char *nome;
    // Kept as a function because the table is built before SetUp has run. The lookup must wait
    // until the catalogue exists.
    std::function<RigaGiriApplicata()> ricerca;
    double timeOut;     // TOut_Safety of the row applied; -7 when none is
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of the raw
// bytes of the structure.
void PrintTo(const CasoRicerca &c, std::ostream *os)
{
    *os << c.nome;
}

class RicercheGiri : public RicercaGiri, public ::testing::WithParamInterface<CasoRicerca>
{
};

TEST_P(RicercheGiri, AppliesTheRowOfTheCaseOrNothing)
{
    const RigaGiriApplicata esito = GetParam().ricerca();
    // The one number in the case gives both expectations: -7 means that nothing was applied, and
    // another value is the time-out of the expected row.
    EXPECT_EQ(esito.applicata, GetParam().timeOut != -7);
    EXPECT_EQ(g[C::TOut_Safety].Valore, GetParam().timeOut);
    SoloValoriApplicati();
}

// The list lookup takes the installation word, the list position and the pulses. Position 0 takes
// the type 0 row whatever the pulses (0, 0, 3 gives 600), while the others go by pulses (0, 3, 3
// gives 530). Bit 3 of the word, 0x08, moves the search to GIRI_SEMI and the source lookup to key
// 1. 0x0B has the bit along with others and must do the same.
INSTANTIATE_TEST_SUITE_P(
    Casi, RicercheGiri,
    ::testing::Values(
        CasoRicerca{"MeasuredWindowTakesTheFirstRowLyingInside",
                    [] {
                        // For type 1 the row 27 to 31 starts below 28 and is out. The rows 29 to
                        // 31 and 28 to 32 both lie inside, and the first of them gives 520.
                        Misurato(1, 28, 32);
                        return CercoParametriGiri(0);
                    },
                    520},
        CasoRicerca{"MeasuredWindowHoldingNoRow",
                    [] {
                        // The row whose window is exactly 30 to 30 belongs to type 2. The type 1
                        // rows are all wider than the measured window, so nothing matches.
                        Misurato(1, 30, 30);
                        return CercoParametriGiri(0);
                    },
                    -7},
        CasoRicerca{"NoTypeMeasuredTakesTheType0Row", [] { return CercoParametriGiri(0); }, 600},
        CasoRicerca{"NoTypeMeasuredWithoutAType0Row", [] { return CercoParametriGiri(0x08); }, -7},
        CasoRicerca{"MeasuredWithTheVarodexOptionReadsGiriSemi",
                    [] {
                        // The window 58 to 62 of the row in GIRI_SEMI lies inside 50 to 70. No
                        // type 1 row of GIRI does, so 550 also proves which table was read.
                        Misurato(1, 50, 70);
                        return CercoParametriGiri(0x08);
                    },
                    550},
        CasoRicerca{"ListFirstEntryTakesTheType0Row", [] { return PrendoRigaSegnale(0, 0, 3); }, 600},
        CasoRicerca{"ListEntryByItsPulses", [] { return PrendoRigaSegnale(0, 3, 3); }, 530},
        CasoRicerca{"ListEntryWithoutRow", [] { return PrendoRigaSegnale(0, 1, 9); }, -7},
        CasoRicerca{"ListFirstEntryWithoutAType0Row", [] { return PrendoRigaSegnale(0x08, 0, 4); }, -7},
        CasoRicerca{"SourceNone", [] { return PrendoRigaSorgente(0, 0); }, 1000},
        CasoRicerca{"SourceNoneWithTheVarodexOptionTakesKey1", [] { return PrendoRigaSorgente(0x0B, 0); }, 1100},
        CasoRicerca{"SourceIgnitionCoil", [] { return PrendoRigaSorgente(0, 2); }, 700},
        CasoRicerca{"RowWithANullColumnAppliesNothing", [] { return PrendoRigaSorgente(0x08, 2); }, -7},
        CasoRicerca{"SourceRpmSignalAppliesNoRow", [] { return PrendoRigaSorgente(0, 1); }, -7}),
    [](const ::testing::TestParamInfo<CasoRicerca> &i) { return std::string(i.param.nome); });

TEST_F(RicercaGiri, AppliedRowInUserUnits_WithTheItemsItsValuesSelect)
{
    // Selects the row with time-out 520, whose odd values (16, 12 and 9) exercise the conversions
    // and the values that no list item matches.
    Misurato(1, 28, 32);
    const RigaGiriApplicata esito = CercoParametriGiri(0);
    ASSERT_TRUE(esito.applicata);
    EXPECT_EQ(g[C::ImpulsiRPM].Valore, 2);
    // The column counts in 128ths, so 16 / 1.28 gives 12.5 percent.
    EXPECT_EQ(g[C::PercWinTON].Valore, 12.5);
    EXPECT_EQ(esito.voci.PercWinTON, 2);        // "12.5"
    EXPECT_EQ(g[C::GiriMaxAttendibilita].Valore, 7200);
    EXPECT_EQ(g[C::PercSafetyTOn].Valore, -7);  // 12 is no item ("12.5" is not 12)
    EXPECT_EQ(esito.voci.PercSafTON, -1);
    // One step is 12.5 percent and the highest step is 7, hence 7 x 12.5 = 87.5.
    EXPECT_EQ(g[C::PercWinDP].Valore, 87.5);    // step 9 taken as 7
    EXPECT_EQ(esito.voci.PercWinDP, 7);
    // The column holds thousandths of the unit shown: 1500 becomes 1.5, and 1234 further down
    // becomes 1.234.
    EXPECT_EQ(g[C::TOnMinCutOff].Valore, 1.5);
    EXPECT_EQ(g[C::Riservato1].Valore, -7);     // read only for the Null test

    const RigaGiriApplicata bobina = PrendoRigaSorgente(0, 2);
    ASSERT_TRUE(bobina.applicata);
    // The first lookup left this field at -7, so the 100 can come from the coil row alone.
    EXPECT_EQ(g[C::PercSafetyTOn].Valore, 100);
    EXPECT_EQ(bobina.voci.PercSafTON, 0);
    // Reads the GIRI_SEMI row: 32 / 1.28 = 25 is item 3 of its list, and step 2 is 2 x 12.5 = 25
    // percent, item 2 of another list.
    const RigaGiriApplicata semi = PrendoRigaSegnale(0x08, 1, 4);
    EXPECT_EQ(g[C::TOnMinCutOff].Valore, 1.234);
    EXPECT_EQ(g[C::PercWinTON].Valore, 25);
    EXPECT_EQ(semi.voci.PercWinTON, 3);
    EXPECT_EQ(semi.voci.PercSafTON, 1);         // "50"
    EXPECT_EQ(semi.voci.PercWinDP, 2);          // "25"
}

// A row found with a parameter missing is found and not applied; no row is not found.
TEST_F(RicercaGiri, Found_TellsARowWithAMissingParameterFromNoRow)
{
    // The coil row for key 1 has NULL in its last column, Riservato4. That column is not applied,
    // yet a NULL in it is enough to hold back the whole row.
    const struct
    {
        const char *nome;
        std::function<RigaGiriApplicata()> ricerca;
        bool trovata, applicata;
    } casi[] = {
        {"row with a Null column", [] { return PrendoRigaSorgente(0x08, 2); }, true, false},
        {"list entry with its row", [] { return PrendoRigaSegnale(0, 3, 3); }, true, true},
        {"list entry without a row", [] { return PrendoRigaSegnale(0, 1, 9); }, false, false},
        {"no type 0 row", [] { return CercoParametriGiri(0x08); }, false, false},
    };
    for (const auto &c : casi) {
        const RigaGiriApplicata esito = c.ricerca();
        EXPECT_EQ(esito.trovata, c.trovata) << c.nome;
        EXPECT_EQ(esito.applicata, c.applicata) << c.nome;
    }
}

TEST_F(RicercaGiri, NoCatalogue_EveryLookupAppliesNothing)
{
    // SetUp left a good catalogue in place. It is closed before its file is removed, since an open
    // file cannot be removed on every platform.
    catalog::ChiudoDBSensori();
    QFile::remove(Catalogo());
    QFile f(Catalogo());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, not a database at all, not a database at all");
    f.close();
    // Forgets what is remembered of the good catalogue, so that the lookups below have to face the
    // damaged file.
    catalog::AzzeroStatoCatalogo();
    EXPECT_FALSE(CercoParametriGiri(0).applicata);
    EXPECT_FALSE(PrendoRigaSegnale(0, 0, 0).applicata);
    EXPECT_FALSE(PrendoRigaSorgente(0, 0).applicata);
    // With no readable catalogue the answer is "not found", the same as for a missing row and
    // unlike a row with a NULL.
    EXPECT_FALSE(PrendoRigaSegnale(0, 0, 0).trovata);
    SoloValoriApplicati();
    EXPECT_EQ(g[C::TOut_Safety].Valore, -7);
}

// Every RPM row of the delivered catalogue shows its values in the screen's lists.
TEST(CatalogoFornitoGiri, EverySafetyAndTonWindowValueIsAnItemOfItsList)
{
    const QString cartella = QStringLiteral(CARTELLA_SENSORI_FORNITI);
    const QStringList file = QDir(cartella).entryList({QStringLiteral("SENSORI*.MDB")}, QDir::Files);
    // An empty list would let the loop below pass without checking a single catalogue.
    ASSERT_FALSE(file.isEmpty());
    for (const QString &nome : file) {
        const QString password = catalog::PasswordPredefinita(QString::fromLatin1(catalog::ChiavePassword));
        QSqlDatabase db = catalog::AproConnessione(QStringLiteral("fornito_giri"), cartella + u'/' + nome, true, password);
        ASSERT_TRUE(db.isOpen()) << nome.toStdString();
        int righe = 0;
        for (const char *tabella : {"GIRI", "GIRI_SEMI", "GIRI_NONCOLLEGATI", "BOBINA"}) {
            // The table name is put into the text because SQL parameters can bind values but not
            // names.
            QSqlQuery q(QStringLiteral("SELECT PercSafetyTOn, PercWinTON FROM %1").arg(QLatin1String(tabella)), db);
            while (q.next()) {
                ++righe;
                // VoceUguale gives the position in the list and a negative number when the value
                // is no item, so 0 or more means that the screen can show it.
                EXPECT_GE(ecu::VoceUguale(ecu::VociPercSafTON, q.value(0).toDouble()), 0) << tabella;
                // Converted from 128ths as the lookups do: a stored 64 becomes 50 percent.
                EXPECT_GE(ecu::VoceUguale(ecu::VociPercWinTON, q.value(1).toDouble() / 1.28), 0) << tabella;
            }
        }
        // Guards against tables that are empty or cannot be queried, for which the inner loop
        // would check nothing.
        EXPECT_GT(righe, 0) << nome.toStdString();
        // Qt wants no live QSqlDatabase or QSqlQuery on a connection that is being removed. The
        // queries ended with their loop, and this assignment lets go of the last handle.
        db = QSqlDatabase();
        catalog::ChiudoDatabase(QStringLiteral("fornito_giri"));
    }
}

} // namespace
