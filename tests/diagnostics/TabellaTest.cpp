// Building the fault-code table without a database: the built-in values, the unit texts, what
// a build leaves alone, the additional parameters and the version gate.
#include "AmbienteDiagnostica.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ParametriAggiuntivi.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"

#include <QFile>

using namespace diagnostics;
using provadiagnostica::TestoD93;

namespace {

// Gives the live entry of the table in stato(), not a copy, so what a later build changes shows
// through the same reference. The lookup uses at(), which throws on an index outside the table.
const CodiceDiagnosi &Codice(const char *testo)
{
    return stato().TabellaDiagnosi.at(std::size_t(IndiceCodice(testo)));
}

// An aggregate, so that a call can write {true, 11, 0, 255}: used, value, minimum, maximum, in
// that order.
struct Atteso
{
    bool usato;
    double valore, minimo, massimo;
};

// Compares the four fields exactly, without a tolerance: the expected numbers are whole and small
// enough for a double to hold them as they are. A failure is reported at these lines, so it is the
// caller's SCOPED_TRACE that tells which code was being checked.
void Verifico(const CaratteristicaDiagnosi &c, const Atteso &a)
{
    EXPECT_EQ(c.Usato, a.usato);
    EXPECT_EQ(c.Valore, a.valore);
    EXPECT_EQ(c.Minimo, a.minimo);
    EXPECT_EQ(c.Massimo, a.massimo);
}

} // namespace

using Tabella = provadiagnostica::Ambiente;

// With no database the build returns false but still fills the table. The two minimum versions of
// the calibration stay at -1, while each code gets a minimum version of its own, 22.
TEST_F(Tabella, WithoutDatabase_BuiltInValuesNoCodeForeseenMinimaUnsetAndFalse)
{
    EXPECT_FALSE(InitCodiciDiagnostica());
    EXPECT_EQ(stato().VersioneMinDiagnosi, -1);
    EXPECT_EQ(stato().VersioneMinDiagnosiDInj, -1);
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi) {
        SCOPED_TRACE(c.Codice.toStdString());
        EXPECT_EQ(c.VerSW_Min, 22);
        // The four flags are checked as one condition: one flag set is enough to fail, and the
        // trace names the code but not the flag.
        EXPECT_FALSE(c.Previsto || c.PrevistoImpianto || c.Modificabile || c.AbilitatoDefault);
    }
}

TEST_F(Tabella, BuiltInValues_WhereTheyDepartFromTheirNeighbours)
{
    // The result is ignored: without a database it is false, as the test above expects, and only
    // the table matters here.
    InitCodiciDiagnostica();
    using namespace Caratteristica;
    {
        SCOPED_TRACE("P1248: Q2 20, not 11");
        Verifico(Codice("P1248").Caratteristiche[Q1], {true, 11, 0, 255});
        Verifico(Codice("P1248").Caratteristiche[Q2], {true, 20, 0, 255});
    }
    {
        SCOPED_TRACE("P1605: unused counters with their values and limits");
        // The characteristic's number is also the index into this array, so N1 to Q2 must lie
        // within 0 to 3. Renumbering them would break the loop here and the one for P1601 below.
        const double valori[] = {20, 11, 20, 11};
        for (int i = N1; i <= Q2; ++i)
            Verifico(Codice("P1605").Caratteristiche[std::size_t(i)], {false, valori[i], 0, 255});
        // An unused threshold has -1 for both limits, while the unused counters just above keep
        // their 0 to 255.
        Verifico(Codice("P1605").Caratteristiche[MinFis], {false, 0, -1, -1});
    }
    {
        SCOPED_TRACE("P1190: MinConvmV up to 100000, MaxConvmV up to 10000");
        // The two limits differ by a factor of ten although they belong to the same pair: 100000
        // is the ceiling of the minimum, 10000 that of the maximum.
        Verifico(Codice("P1190").Caratteristiche[MinConvmV], {true, 0, 0, 100000});
        Verifico(Codice("P1190").Caratteristiche[MaxConvmV], {true, 10000, 0, 10000});
        Verifico(Codice("P1190").Caratteristiche[MinFis], {true, 450, 0, 8000});
    }
    {
        SCOPED_TRACE("P1601: counters 0 to 1");
        const double valori[] = {0, 1, 0, 1};
        for (int i = N1; i <= Q2; ++i)
            Verifico(Codice("P1601").Caratteristiche[std::size_t(i)], {true, valori[i], 0, 1});
    }
    {
        SCOPED_TRACE("P1650: only MaxFis, 20 of 0 to 100");
        Verifico(Codice("P1650").Caratteristiche[MinFis], {false, 0, -1, -1});
        Verifico(Codice("P1650").Caratteristiche[MaxFis], {true, 20, 0, 100});
    }
    // Unused does not mean zero: these three codes carry 9830 with the used flag off, whereas
    // P1130 below carries 0 in the same place.
    for (const char *c : {"P1120", "P1560", "P1608"}) {
        SCOPED_TRACE(c);
        Verifico(Codice(c).Caratteristiche[MaxConvmV], {false, 9830, -1, -1});
    }
    Verifico(Codice("P1130").Caratteristiche[MaxConvmV], {false, 0, -1, -1});
    // The range may go below zero, and the built-in value may sit exactly on its lower limit.
    Verifico(Codice("P1115").Caratteristiche[MinFis], {true, -50, -50, 50});
    Verifico(Codice("P1335").Caratteristiche[MaxFis], {true, 7600, 0, 10000});
    Verifico(Codice("P1230").Caratteristiche[Q1], {true, 3, 0, 255});
    // Options on for the injectors, the injector drivers, P1560 and P1608.
    for (int k = 0; k < NumeroCodici; ++k) {
        // From here on the codes are taken by position, so adding or moving an entry in the table
        // shifts the ranges below.
        const CodiceDiagnosi &c = stato().TabellaDiagnosi[std::size_t(k)];
        // Thirteen codes in a row and two single ones, fifteen in all. Each of them must have
        // every option on by default, and each other code must have every option off.
        const bool attese = (k >= 12 && k <= 24) || k == 38 || k == 39;
        for (const Opzione o : Opzioni)
            EXPECT_EQ(c.opzione(o).Predefinita, attese) << c.Codice.toStdString();
        // Codes 0 to 36 sample every 200 ms; 37 to 47 get no built-in period.
        EXPECT_EQ(c.T_Sampling, k <= 36 ? 200.0 : 0.0) << c.Codice.toStdString();
    }
}

// Works in three steps: a first build, changes made by hand to one code and one parameter, then a
// second build over them. What the second build leaves alone and what it sets again are then
// checked field by field.
TEST_F(Tabella, Rebuild_KeepsWhatTheScreensOwnAndWhatOnlyTheDatabaseGives)
{
    InitCodiciDiagnostica();
    // This reference is taken before the second build and read after it, so the build must fill
    // the entries in place. Replacing the table's storage would leave the reference dangling.
    CodiceDiagnosi &c = stato().TabellaDiagnosi[std::size_t(IndiceCodice("P1460"))];
    c.Abilitato = 1;
    c.AbilitatoLetto = 1;
    c.Buzzer.Attiva = 1;
    c.Spia_Check.AttivaLetta = 1;
    // The edited text and the text read are given different numbers, 25 and 24, so that a build
    // copying one over the other would be noticed. The parameter below does the same with 42 and
    // 41.
    c.Caratteristiche[Caratteristica::N1].Testo = QStringLiteral("      25");
    c.Caratteristiche[Caratteristica::N1].TestoLetto = QStringLiteral("      24");
    c.VerSWDInj_Min = 27;
    c.T_Sampling = 450;
    // This flag and the 99 below are the opposite case: values the build owns. They are set away
    // from the built-in ones, false and 20, so that their return can be seen.
    c.Previsto = true;
    c.Caratteristiche[Caratteristica::N1].Valore = 99;
    stato().ParametriAggiuntivi[5].Valore = 42;
    stato().ParametriAggiuntivi[5].ValoreLetto = 41;

    InitCodiciDiagnostica();
    EXPECT_EQ(c.Abilitato, 1);
    EXPECT_EQ(c.AbilitatoLetto, 1);
    EXPECT_EQ(c.Buzzer.Attiva, 1);
    EXPECT_EQ(c.Spia_Check.AttivaLetta, 1);
    EXPECT_EQ(c.Caratteristiche[Caratteristica::N1].Testo, QStringLiteral("      25"));
    EXPECT_EQ(c.Caratteristiche[Caratteristica::N1].TestoLetto, QStringLiteral("      24"));
    EXPECT_EQ(c.VerSWDInj_Min, 27);
    EXPECT_EQ(c.T_Sampling, 450);
    EXPECT_EQ(stato().ParametriAggiuntivi[5].Valore, 42);
    EXPECT_EQ(stato().ParametriAggiuntivi[5].ValoreLetto, 41);
    // Defaults are restored.
    EXPECT_FALSE(c.Previsto);
    EXPECT_EQ(c.Caratteristiche[Caratteristica::N1].Valore, 20);
}

TEST_F(Tabella, UnitTextsComeFromTheDiagnosticTextFileCutToTheirFields)
{
    // The texts are chosen around the field widths: 8 characters for U_MISC and U_MIS, 15 for
    // U_MIT, 40 for the name of a parameter. The key in small letters shows that case does not
    // matter in the lookup.
    programma.write(QStringLiteral("INGLESE.D93"),
                    TestoD93({{"P1105/U_MISC", "millivolts"},
                              {"P1105/U_MIS", "mbar"},
                              {"P1105/U_MIT", "seconds of the check"},
                              {"p1120/u_mis", "%"},
                              {"AGGIUNTIVI_5/NOME", "Water temperature enabling the checks of the sensors"},
                              {"AGGIUNTIVI_5/U_MIS", "degrees C"}}));
    InitCodiciDiagnostica();
    // Ten letters cut to eight. The line below is the other case: "mbar" is filled up with four
    // blanks to the same width.
    EXPECT_EQ(Codice("P1105").U_MISC, QStringLiteral("millivol"));
    EXPECT_EQ(Codice("P1105").U_MIS, QStringLiteral("mbar    "));
    // The cut falls at the fifteenth character, wherever that is in the text, so the blank after
    // "the" stays.
    EXPECT_EQ(Codice("P1105").U_MIT, QStringLiteral("seconds of the "));
    EXPECT_EQ(Codice("P1120").U_MIS, QStringLiteral("%       "));
    // A key the file lacks gives the text naming it, cut or padded to its field.
    EXPECT_EQ(Codice("P1120").U_MIT, QStringLiteral("[P1120] U_MIT  "));
    EXPECT_EQ(stato().ParametriAggiuntivi[5].Nome, QStringLiteral("Water temperature enabling the checks of"));
    EXPECT_EQ(stato().ParametriAggiuntivi[5].U_MIS, QStringLiteral("degrees "));
    EXPECT_EQ(stato().ParametriAggiuntivi[6].Nome, QStringLiteral("[AGGIUNTIVI_6] NOME").leftJustified(40, u' '));

    // Without the file every text names its key and the build goes on the same way.
    QFile::remove(programma.file(QStringLiteral("INGLESE.D93")));
    // Each build reads the texts again: the words taken from the file a moment ago are replaced,
    // not kept. The result is false here for want of a database, not for want of the text file.
    EXPECT_FALSE(InitCodiciDiagnostica());
    EXPECT_EQ(Codice("P1105").U_MISC, QStringLiteral("[P1105] "));
    EXPECT_EQ(stato().ParametriAggiuntivi[5].Nome, QStringLiteral("[AGGIUNTIVI_5] NOME").leftJustified(40, u' '));
    // The key's own text goes through the same cut: "[AGGIUNTIVI_5] U_MIS" keeps its first eight
    // characters.
    EXPECT_EQ(stato().ParametriAggiuntivi[5].U_MIS, QStringLiteral("[AGGIUNT"));
}

// Only the unit of the thresholds is blank for a quantity that has none: a blank unit of the
// counter or of the time has no words and names its key, as a missing one does.
TEST_F(Tabella, ABlankThresholdUnitIsNone_ABlankCounterOrTimeUnitNamesItsKey)
{
    // The texts cover both forms of blank: nothing after the key, and only spaces.
    programma.write(QStringLiteral("INGLESE.D93"),
                    TestoD93({{"P1105/U_MISC", ""}, {"P1105/U_MIS", ""}, {"P1105/U_MIT", "  "}, {"AGGIUNTIVI_5/U_MIS", ""}}));
    InitCodiciDiagnostica();
    EXPECT_EQ(Codice("P1105").U_MIS, QStringLiteral("        "));
    EXPECT_EQ(Codice("P1105").U_MISC, QStringLiteral("[P1105] "));
    EXPECT_EQ(Codice("P1105").U_MIT, QStringLiteral("[P1105] U_MIT  "));
    EXPECT_EQ(stato().ParametriAggiuntivi[5].U_MIS, QStringLiteral("        "));
}

TEST_F(Tabella, AdditionalParameters_BuiltInListsDefaultsAndUnusedOnes)
{
    InitCodiciDiagnostica();
    using Lista = std::array<std::int16_t, 5>;
    // The list has five places and -1 fills those without a parameter. The numbers keep the order
    // of the built-in list: P1272 has 23 before 22, so the comparison would fail on a sorted list.
    EXPECT_EQ(Codice("P1105").P_Agg, (Lista{1, 19, 20, -1, -1}));
    EXPECT_EQ(Codice("P1180").P_Agg, (Lista{5, -1, -1, -1, -1}));
    EXPECT_EQ(Codice("P1272").P_Agg, (Lista{23, 22, -1, -1, -1}));
    EXPECT_EQ(Codice("P1191").P_Agg, (Lista{19, 20, -1, -1, -1}));
    EXPECT_EQ(Codice("P1335").P_Agg, (Lista{-1, -1, -1, -1, -1}));

    // A reference to the live array, so the check after the second build at the end reads the new
    // contents.
    const auto &p = stato().ParametriAggiuntivi;
    using Colonne = std::array<double, 4>;
    // A parameter has four columns of defaults, which may differ: 3700 in the second, 2200 in the
    // others.
    EXPECT_EQ(p[20].Predefinito, (Colonne{2200, 3700, 2200, 2200}));
    EXPECT_EQ(p[22].Predefinito, (Colonne{3000, 3000, 3000, 3000}));
    EXPECT_EQ(p[28].Predefinito, (Colonne{20, 20, 20, 20}));
    EXPECT_EQ(p[5].Minimo, (Colonne{-50, -50, -50, -50}));
    EXPECT_EQ(p[5].Massimo, (Colonne{200, 200, 200, 200}));
    for (int n = 0; n <= 34; ++n) {
        // Of the 35 numbers, 15 are unused: 0, 2 to 4, 6 to 12, 16 to 18 and 24.
        const bool nonUsato = n == 0 || (n >= 2 && n <= 4) || (n >= 6 && n <= 12) || (n >= 16 && n <= 18) || n == 24;
        EXPECT_EQ(p[std::size_t(n)].Usato, !nonUsato) << "parameter " << n;
        // The built-in lists never mark a parameter as belonging to a code.
        EXPECT_FALSE(p[std::size_t(n)].Associato) << "parameter " << n;
    }
    // An unused parameter keeps the defaults and limits it had (here from an earlier reading).
    stato().ParametriAggiuntivi[7].Predefinito = {1, 2, 3, 4};
    // Parameter 7 is in the unused group 6 to 12. The four different numbers would show a build
    // that cleared the columns or wrote only some of them.
    InitCodiciDiagnostica();
    EXPECT_EQ(p[7].Predefinito, (Colonne{1, 2, 3, 4}));
}

// There are two separate gates, one for a single code and one for the whole calibration, and each
// has two minimum versions. The model selects which of the two counts.
TEST_F(Tabella, VersionGate_ByModelVersionAndDiagnosticsFlag)
{
    InitCodiciDiagnostica();
    CodiceDiagnosi &c = stato().TabellaDiagnosi[0];
    // Four different minima, so that a gate reading the wrong one gives a wrong answer: 24 and 30
    // for the code, 22 and 26 for the calibration.
    c.VerSW_Min = 24;
    c.VerSWDInj_Min = 30;
    stato().VersioneMinDiagnosi = 22;
    stato().VersioneMinDiagnosiDInj = 26;
    // The versions lie on both sides of each limit. For "93", 23 is below the code's 24 but above
    // the calibration's 22, so only the calibration is supported. For "TKR", 29 and 30 lie around
    // the code's other minimum.
    const struct
    {
        const char *edizione;
        int versione;
        bool codice;
        bool calibrazione;
    } casi[] = {
        {"93", 23, false, true},   {"93", 24, true, true},   {"V93M KPW", 21, false, false},
        {"TKR", 29, false, true},  {"TKR", 30, true, true},  {"TKRHVP", 25, false, false},
        {"TKRHVP", 26, false, true},
    };
    for (const auto &caso : casi) {
        SCOPED_TRACE(std::string(caso.edizione) + " software " + std::to_string(caso.versione));
        edizione(QString::fromLatin1(caso.edizione));
        kline::stato().VersioneSoftware = caso.versione;
        EXPECT_EQ(CodiceSupportato(0), caso.codice);
        EXPECT_EQ(CalibrazioneSupportata(), caso.calibrazione);
        // Without the identity flag the calibration is refused whatever the version. The flag goes
        // back to true afterwards, because the next case expects the version alone to decide.
        kline::stato().IdentificazioneECU.FlagIdentita = false;
        EXPECT_FALSE(CalibrazioneSupportata());
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }
}
