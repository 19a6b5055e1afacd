/*
 * Checks how the edition text selects the model, the option flags and the table of file names,
 * extensions, colours and captions that belong to them. Each row of CasiEdizione is set with
 * ImpostoEdizione() and read back through edizione(), the shared current edition. Two further
 * tests cover parsing without installing the result, together with the text fixed at build time,
 * and the reset of the shared session state.
 */
#include "ShellFixture.h"

#include <ostream>

using namespace shell;

namespace {

// One edition text with everything expected from it. The rows are filled by position, so a new
// field must go into every row at the same place; two neighbouring strings swapped by mistake
// still compile.
struct CasoEdizione
{
    const char *testo;
    Modello modello;
    bool kpw, qx, diag;
    double tick;
    const char *estImmagine, *estParametri, *estMappe, *cartellaMappe;
    std::uint32_t coloreSfondo;
    int esponenteLight;
    const char *databaseSensori, *databaseDiagnostica, *fileProdotti, *fileProdottiLiquid;
    const char *captionOnline, *captionOffline;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoEdizione. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const CasoEdizione &c, std::ostream *os)
{
    *os << "edition \"" << c.testo << '"';
}

// The rows mix case and separators on purpose: blank, comma, semicolon and plus all split or join
// words, and "TKR+HVP" means the same model as "TKRHVP". Text that names no model, such as "KPW",
// falls back to M93. KPW switches to the _KPW sensor database for each model, while DIAGV1 changes
// the offline caption for M93 but not for TKR.
const CasoEdizione CasiEdizione[] = {
    {"", Modello::M93, false, false, false, 6.510417, ".F93", ".M93", ".A93", "DVN_MAPS", 0xE0E0E0, 8,
     "SENSORI93.MDB", "DIAGNOSTICA_93.MDB", "PRODOTTI_93.INI", "", "CAPTION", "CAPTIONOFF"},
    {"KPW", Modello::M93, true, false, false, 6.510417, ".F93", ".M93", ".A93", "DVN_MAPS", 0xE0E0E0, 8,
     "SENSORI93_KPW.MDB", "DIAGNOSTICA_93.MDB", "PRODOTTI_93.INI", "PRODOTTI_93_LIQUID.INI", "CAPTION", "CAPTIONOFF"},
    {"93 DIAGV1", Modello::M93, false, false, true, 6.510417, ".F93", ".M93", ".A93", "DVN_MAPS", 0xE0E0E0, 8,
     "SENSORI93.MDB", "DIAGNOSTICA_93.MDB", "PRODOTTI_93.INI", "", "CAPTION", "CAPTIONDIAGOFF"},
    {"V93M", Modello::V93M, false, false, false, 8.0, ".FW7", ".MW7", ".AW7", "DVN_MAPS", 0xF0E0D0, 9,
     "SENSORI93M.MDB", "DIAGNOSTICA_93M.MDB", "PRODOTTI_93M.INI", "", "CAPTIONV93M", "CAPTIONV93MOFF"},
    {"v93m;kpw", Modello::V93M, true, false, false, 8.0, ".FW7", ".MW7", ".AW7", "DVN_MAPS", 0xF0E0D0, 9,
     "SENSORI93M_KPW.MDB", "DIAGNOSTICA_93M.MDB", "PRODOTTI_93M.INI", "PRODOTTI_93M_LIQUID.INI", "CAPTIONV93M", "CAPTIONV93MOFF"},
    {"TKR QX", Modello::TKR, false, true, false, 8.0, ".FTK", ".MTK", ".ATK", "DVN_MAPS", 0xD0F0D0, 9,
     "SENSORITKR.MDB", "DIAGNOSTICATKR.MDB", "PRODOTTI_TKR.INI", "", "CAPTIONTKR", "CAPTIONTKROFF"},
    {"TKR,KPW,DIAGV1", Modello::TKR, true, false, true, 8.0, ".FTK", ".MTK", ".ATK", "DVN_MAPS", 0xD0F0D0, 9,
     "SENSORITKR_KPW.MDB", "DIAGNOSTICATKR.MDB", "PRODOTTI_TKR.INI", "", "CAPTIONTKR", "CAPTIONTKROFF"},
    {"TKRHVP", Modello::TKRHVP, false, false, false, 8.0, ".FTK", ".MTK", ".ATK", "HVP_MAPS", 0xD0F0F0, 9,
     "SENSORITKR.MDB", "DIAGNOSTICATKRHVP.MDB", "PRODOTTI_TKRHVP.INI", "", "CAPTIONTKRHVP", "CAPTIONTKRHVPOFF"},
    {"TKR+HVP KPW", Modello::TKRHVP, true, false, false, 8.0, ".FTK", ".MTK", ".ATK", "HVP_MAPS", 0xD0F0F0, 9,
     "SENSORITKR_KPW.MDB", "DIAGNOSTICATKRHVP.MDB", "PRODOTTI_TKRHVP.INI", "", "CAPTIONTKRHVP", "CAPTIONTKRHVPOFF"},
    // Several models: TKR+HVP, then TKR, then V93M wins.
    {"V93M TKR", Modello::TKR, false, false, false, 8.0, ".FTK", ".MTK", ".ATK", "DVN_MAPS", 0xD0F0D0, 9,
     "SENSORITKR.MDB", "DIAGNOSTICATKR.MDB", "PRODOTTI_TKR.INI", "", "CAPTIONTKR", "CAPTIONTKROFF"},
};

// ShellTest already brings in the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class TabellaEdizione : public ShellTest, public ::testing::WithParamInterface<CasoEdizione>
{
};

} // namespace

TEST_P(TabellaEdizione, EditionTextGivesFlagsAndTable)
{
    const CasoEdizione &c = GetParam();
    ImpostoEdizione(QString::fromLatin1(c.testo));
    const Edizione &e = edizione();
    EXPECT_EQ(e.modello(), c.modello);
    // At most one model flag may be set, even when the text names several models: "V93M TKR" must
    // leave EdizioneV93M false. For M93 all three stay false.
    EXPECT_EQ(e.EdizioneTKRHVP, c.modello == Modello::TKRHVP);
    EXPECT_EQ(e.EdizioneTKR, c.modello == Modello::TKR);
    EXPECT_EQ(e.EdizioneV93M, c.modello == Modello::V93M);
    EXPECT_EQ(e.EdizioneKPW, c.kpw);
    EXPECT_EQ(e.EdizioneQX, c.qx);
    EXPECT_EQ(e.EdizioneDIAGV1, c.diag);
    EXPECT_DOUBLE_EQ(e.TickCentralina, c.tick);
    EXPECT_EQ(e.EstImmagine, QString::fromLatin1(c.estImmagine));
    EXPECT_EQ(e.EstParametri, QString::fromLatin1(c.estParametri));
    EXPECT_EQ(e.EstMappe, QString::fromLatin1(c.estMappe));
    EXPECT_EQ(e.CartellaMappe, QString::fromLatin1(c.cartellaMappe));
    // No exact folder is expected here, only that one is set.
    EXPECT_FALSE(e.CartellaMappeBase.isEmpty());
    EXPECT_EQ(e.ColoreSfondo, c.coloreSfondo);
    EXPECT_EQ(e.EsponenteLight, c.esponenteLight);
    EXPECT_GT(e.CostanteLight, 0.0);
    EXPECT_EQ(e.DatabaseSensori, QString::fromLatin1(c.databaseSensori));
    EXPECT_EQ(e.DatabaseDiagnostica, QString::fromLatin1(c.databaseDiagnostica));
    EXPECT_EQ(e.FileProdotti, QString::fromLatin1(c.fileProdotti));
    EXPECT_EQ(e.FileProdottiLiquid, QString::fromLatin1(c.fileProdottiLiquid));
    // conLiquid() must follow the file name, so that code asking it first never goes on to use an
    // empty one.
    EXPECT_EQ(e.conLiquid(), !e.FileProdottiLiquid.isEmpty());
    EXPECT_EQ(e.chiaveCaption(false), QString::fromLatin1(c.captionOnline));
    EXPECT_EQ(e.chiaveCaption(true), QString::fromLatin1(c.captionOffline));
}

// GoogleTest runs a TEST_P body only for an instantiated suite, one test per row, so a row added
// to the table needs no other change.
INSTANTIATE_TEST_SUITE_P(OgniModello, TabellaEdizione, ::testing::ValuesIn(CasiEdizione));

// LeggoEdizione() hands back an Edizione by value, so the parse is checked without going through
// edizione(). EDIZIONE_ATTESA must be a string literal for QStringLiteral, and must match the
// edition the tested shell code was built with.
TEST_F(ShellTest, Edition_UnknownWordsAreIgnoredAndBuildTextIsCompiledIn)
{
    const Edizione e = LeggoEdizione(QStringLiteral("  FOO kpw BAR  "));
    EXPECT_TRUE(e.EdizioneKPW);
    EXPECT_EQ(e.modello(), Modello::M93);
    EXPECT_EQ(TestoEdizioneCompilato(), QStringLiteral(EDIZIONE_ATTESA));
}

// Each field is first moved off its default, since a reset that did nothing would otherwise pass.
// Index 13 stands in for the whole VideataModificata array. A field added to StatoShell is covered
// only once it is set and checked here too.
TEST_F(ShellTest, StatoReset_ClearsEverySessionFlag)
{
    StatoShell &s = stato();
    s.ModoOffline = true;
    s.VideataAttiva = CodiceVideata::ProgUPG;
    s.VideataModificata[13] = true;
    s.GruppoAttivo = Gruppo::Diagnostica;
    s.Lingua = QStringLiteral("INGLESE");
    s.reset();
    EXPECT_FALSE(s.ModoOffline);
    EXPECT_EQ(s.VideataAttiva, CodiceVideata::MenuPrincipale);
    EXPECT_FALSE(s.VideataModificata[13]);
    EXPECT_EQ(s.GruppoAttivo, Gruppo::Nessuno);
    EXPECT_TRUE(s.Lingua.isEmpty());
}
