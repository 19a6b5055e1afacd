// The fault-code box and the additional-parameters box without a display: the detection
// time, the key rules of the numeric fields, the order of the OK checks, hidden slots, what OK
// takes into the tables, and the layout of the parameters box.
#include "AmbienteDiagnostica.h"

#include "diagnostics/BoxDiagnosi.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "platform/forms/Units.h"

#include <cmath>

using namespace diagnostics;

namespace {

constexpr int P1105 = IndiceCodice("P1105"), P1269 = IndiceCodice("P1269"), P2531 = IndiceCodice("P2531");
constexpr int P1601 = IndiceCodice("P1601"), P1604 = IndiceCodice("P1604"), P1605 = IndiceCodice("P1605");

// Returns a reference into the shared table, so a test can both prepare a code and see what the
// function under test wrote to it.
CodiceDiagnosi &Cod(int k)
{
    return stato().TabellaDiagnosi[std::size_t(k)];
}

ParametroAggiuntivo &Agg(int n)
{
    return stato().ParametriAggiuntivi[std::size_t(n)];
}

// Starts from a permissive table: no code has a parameter slot, the characteristics are in use
// with limits 0 to 1000, and the additional parameters accept 0 to 10000. A test then narrows just
// the limits or slots it is about, and a refusal can be traced to that change.
class Box : public provadiagnostica::Ambiente
{
protected:
    void SetUp() override
    {
        Ambiente::SetUp();
        // Has to follow the base SetUp, which resets the diagnostics state, and precede the loops
        // below, which overwrite the built-in characteristics and slots.
        InitCodiciDiagnostica();
        for (CodiceDiagnosi &c : stato().TabellaDiagnosi) {
            c.P_Agg.fill(-1);
            for (CaratteristicaDiagnosi &car : c.Caratteristiche) {
                car.Usato = true;
                car.Minimo = 0;
                car.Massimo = 1000;
                car.Testo = QStringLiteral("      10");
            }
        }
        for (ParametroAggiuntivo &a : stato().ParametriAggiuntivi) {
            a = ParametroAggiuntivo{};
            a.Usato = true;
            a.Minimo.fill(0);
            a.Massimo.fill(10000);
        }
    }
    // Gives the box fields one common text. Fields 0 to 7 are the characteristics and 8 to 12 the
    // five parameter slots, so field 8 + j belongs to slot j.
    static CampiBox Campi(const QString &testo = QStringLiteral("10"))
    {
        CampiBox c;
        c.fill(testo);
        return c;
    }
};

} // namespace

// The time is the count in the text times a period. P1105 uses its own T_Sampling: 10 * 200 / 1000
// = 2.0. P2531 uses parameter 33: 10 * 500 / 1000 = 5.0. A cylinder code such as P1269 scales with
// parameter 22, so 5 gives 6.0 and 10 gives 12.0.
TEST_F(Box, DetectionTime_CylinderP2531SamplingAndNone)
{
    Agg(22).Valore = 5;
    Agg(33).Valore = 500;
    Cod(P1105).T_Sampling = 200;
    EXPECT_DOUBLE_EQ(*TempoRicercaErrore(P1269, QStringLiteral("      10")), 6.0);
    EXPECT_DOUBLE_EQ(*TempoRicercaErrore(P2531, QStringLiteral("10")), 5.0);
    EXPECT_DOUBLE_EQ(*TempoRicercaErrore(P1105, QStringLiteral("10")), 2.0);
    // Recomputed from the slot as typed, not from the table.
    EXPECT_DOUBLE_EQ(*TempoRicercaErrore(P1269, QStringLiteral("10"), 10.0), 12.0);
    // These codes have no detection time; the result is an empty optional, which must be tested
    // before it is dereferenced.
    for (int k : {P1601, P1604, P1605})
        EXPECT_FALSE(TempoRicercaErrore(k, QStringLiteral("10")));
    EXPECT_EQ(ParametroDelTempo(P1269), 22);
    EXPECT_EQ(ParametroDelTempo(P2531), 33);
    EXPECT_EQ(ParametroDelTempo(P1105), 0);
    EXPECT_TRUE(CodiceCilindro(IndiceCodice("P1284")));
    EXPECT_FALSE(CodiceCilindro(P1105));
}

// A minus is accepted when the lower limit is negative, the two limits differ and the text holds
// no minus yet. The caret plays no part: with "12" already typed the key is still accepted. The
// limits -5 and -5 count as no limits, so the sign is refused there although the lower one is
// negative.
TEST(TastiNumerici, KeysAndTheMinusSignRules)
{
    struct Caso
    {
        const char *nome;
        int tasto;
        const char *testo;
        LimitiCampo limiti;
        EffettoTasto atteso;
    };
    const Caso casi[] = {
        {"digit", '7', "", {0, 100}, EffettoTasto::Accetto},
        {"backspace", platform::key::Back, "12", {0, 100}, EffettoTasto::Accetto},
        {"space clears", platform::key::Space, "12", {0, 100}, EffettoTasto::Svuoto},
        {"enter moves on", platform::key::Return, "12", {0, 100}, EffettoTasto::Avanti},
        {"letter", 'a', "", {0, 100}, EffettoTasto::Ingoio},
        {"point", '.', "1", {0, 100}, EffettoTasto::Ingoio},
        {"minus, negative lower limit", '-', "12", {-50, 200}, EffettoTasto::Accetto},
        {"minus, positive limits", '-', "", {0, 100}, EffettoTasto::Ingoio},
        {"minus, equal limits", '-', "", {-5, -5}, EffettoTasto::Ingoio},
        {"minus, no limits", '-', "", {0, 0}, EffettoTasto::Ingoio},
        {"second minus", '-', "-1", {-50, 200}, EffettoTasto::Ingoio},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TastoNumerico(c.tasto, QString::fromLatin1(c.testo), c.limiti), c.atteso);
    }
    // Leaving a field normalises it to eight characters, right-aligned: an empty text becomes 0,
    // and "12abc" keeps its leading number.
    EXPECT_EQ(TestoCampoLasciato(QString()), QStringLiteral("       0"));
    EXPECT_EQ(TestoCampoLasciato(QStringLiteral("-12")), QStringLiteral("     -12"));
    EXPECT_EQ(TestoCampoLasciato(QStringLiteral("12abc")), QStringLiteral("      12"));
}

TEST_F(Box, FieldLimitsAndHiddenSlots)
{
    Agg(5).Minimo = {-50, -40, -30, -20};
    Agg(5).Massimo = {200, 190, 180, 170};
    Agg(7).Usato = false;
    // One usable slot and four ways of being hidden: -1, the unused parameter 7, 0, and 35, which
    // lies past the last parameter. The hidden ones report parameter 0.
    Cod(P1105).P_Agg = {5, -1, 7, 0, 35};
    EXPECT_EQ(ParametroDelloSlot(P1105, 0), 5);
    for (int j = 1; j < 5; ++j)
        EXPECT_EQ(ParametroDelloSlot(P1105, j), 0) << j;
    // Field 8 is slot 0, hence parameter 5, and the last argument picks the column of its four
    // limits: column 1 gives -40 and 190. Field 9 has no parameter behind it and so no limits.
    const LimitiCampo l = LimitiDelCampo(P1105, 8, 1);
    EXPECT_EQ(l.minimo, -40);
    EXPECT_EQ(l.massimo, 190);
    EXPECT_FALSE(LimitiDelCampo(P1105, 9, 1).limitato());
    // Field 4 is MinConvmV, field 6 MinFis.
    Cod(P1105).Caratteristiche[Caratteristica::MinConvmV].Minimo = -7;
    Cod(P1105).Caratteristiche[Caratteristica::MinFis].Minimo = -9;
    EXPECT_EQ(LimitiDelCampo(P1105, 4, 0).minimo, -7);
    EXPECT_EQ(LimitiDelCampo(P1105, 6, 0).minimo, -9);

    // A hidden slot is neither checked nor taken.
    Agg(7).Valore = 3;
    // Field 10 is slot 2, which points at the unused parameter 7. Its 99999 is beyond the limit of
    // 10000, yet the check passes and the stored 3 survives, while field 8 still delivers 10 to
    // parameter 5.
    CampiBox c = Campi();
    c[10] = QStringLiteral("99999");
    EXPECT_FALSE(ControlloBoxDati(P1105, c, 0));
    PrendoBoxDati(P1105, c, false, false, false);
    EXPECT_EQ(Agg(7).Valore, 3);
    EXPECT_EQ(Agg(5).Valore, 10);
}

// The result is the index of the first field that fails, or nothing. Untouched fields hold 10, so
// the "all good" case also shows that equal values satisfy the pair rules. The order is visible
// where two errors meet: N1 5 under Q1 6 is reported as field 0 although field 7 holds 5000, past
// its limit.
TEST_F(Box, OKChecks_InTheirOrder_FirstFailingField)
{
    struct Caso
    {
        const char *nome;
        int codice;
        std::vector<std::pair<int, const char *>> campi;
        std::optional<int> atteso;
    };
    const Caso casi[] = {
        {"all good", P1105, {}, std::nullopt},
        {"N1 out of range", P1105, {{0, "1001"}, {4, "2000"}}, 0},
        {"Q1 out of range", P1105, {{1, "-1"}}, 1},
        {"N1 below Q1 marks N1", P1105, {{0, "5"}, {1, "6"}}, 0},
        {"P1601: N1 below Q1 passes", P1601, {{0, "5"}, {1, "6"}}, std::nullopt},
        {"N2 below Q2 marks N2", P1105, {{2, "5"}, {3, "6"}}, 2},
        {"MinConvmV above MaxConvmV marks field 4", P1105, {{4, "50"}, {5, "40"}}, 4},
        {"P1601 too: MinConvmV above MaxConvmV", P1601, {{4, "50"}, {5, "40"}}, 4},
        {"MinFis above MaxFis marks field 6", P1105, {{6, "50"}, {7, "40"}}, 6},
        {"the pair before the later range", P1105, {{0, "5"}, {1, "6"}, {7, "5000"}}, 0},
        {"a slot outside its limits", P1105, {{8, "10001"}}, 8},
        {"the second slot", P1105, {{9, "-1"}}, 9},
    };
    // Slots 0 and 1 of P1105 stand behind fields 8 and 9, which lets 10001 and -1 fail against the
    // parameter limits 0 to 10000.
    Cod(P1105).P_Agg = {1, 2, -1, -1, -1};
    Cod(P1601).P_Agg.fill(-1);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CampiBox campi = Campi();
        for (const auto &[i, t] : c.campi)
            campi[std::size_t(i)] = QString::fromLatin1(t);
        EXPECT_EQ(ControlloBoxDati(c.codice, campi, 0), c.atteso);
    }
    // Unused values and equal limits are not range-checked.
    Cod(P1105).Caratteristiche[Caratteristica::N1].Usato = false;
    Cod(P1105).Caratteristiche[Caratteristica::Q1].Minimo = 5;
    Cod(P1105).Caratteristiche[Caratteristica::Q1].Massimo = 5;
    // The values break the former ranges but still satisfy the N1 and Q1 pair, 5000 being above
    // -8000; otherwise the pair rule would report field 0 and hide what is tested.
    CampiBox campi = Campi();
    campi[0] = QStringLiteral("5000");
    campi[1] = QStringLiteral("-8000");
    EXPECT_FALSE(ControlloBoxDati(P1105, campi, 0));
}

// The three flags are buzzer, petrol switch and lamp, in that order; true, false, true makes a
// swap of the last two visible. Fields 8 and 12 are the first and last slot, leading to parameters
// 1 and 2.
TEST_F(Box, OKTakesTextsRightAlignedOptionsAndSlotValues)
{
    Cod(P1105).P_Agg = {1, -1, -1, -1, 2};
    CampiBox campi = Campi();
    campi[0] = QStringLiteral("123");
    campi[4] = QStringLiteral("   44   ");
    campi[8] = QStringLiteral("750");
    campi[12] = QStringLiteral("  8");
    // A copy, not a reference: it keeps the read text from before the call, which OK must leave
    // alone while it replaces the shown text.
    const CodiceDiagnosi prima = Cod(P1105);
    PrendoBoxDati(P1105, campi, true, false, true);
    const CodiceDiagnosi &c = Cod(P1105);
    EXPECT_EQ(c.Caratteristiche[Caratteristica::N1].Testo, QStringLiteral("     123"));
    EXPECT_EQ(c.Caratteristiche[Caratteristica::MinConvmV].Testo, QStringLiteral("      44"));
    EXPECT_EQ(c.Caratteristiche[Caratteristica::MinFis].Testo, QStringLiteral("      10"));
    EXPECT_EQ(c.Buzzer.Attiva, 1);
    EXPECT_EQ(c.Switch_Gasoline.Attiva, 0);
    EXPECT_EQ(c.Spia_Check.Attiva, 1);
    EXPECT_EQ(Agg(1).Valore, 750);
    EXPECT_EQ(Agg(2).Valore, 8);
    EXPECT_EQ(c.Caratteristiche[Caratteristica::N1].TestoLetto, prima.Caratteristiche[Caratteristica::N1].TestoLetto);
}

// Eleven parameters fill a column before the next begins, so 12 need two columns and 34 need four.
// With W = 9000 the gap d is 180; two columns are (9000 - 3 * 180) / 2 = 4230 wide, and the second
// starts at 180 + 4230 + 180 = 4590.
TEST(DisposizioneAggiuntivi, ColumnsTopsAndLeftEdges)
{
    const int W = 9000;
    const double d = 0.02 * W;
    struct Caso
    {
        int m;
        int colonne;
    };
    for (const Caso c : {Caso{0, 0}, Caso{5, 1}, Caso{12, 2}, Caso{23, 3}, Caso{34, 4}}) {
        SCOPED_TRACE(c.m);
        std::vector<int> elencati;
        for (int n = 1; n <= c.m; ++n)
            elencati.push_back(n);
        const DisposizioneAggiuntivi dis = DispongoAggiuntivi(elencati, W);
        EXPECT_EQ(dis.colonne, c.colonne);
        ASSERT_EQ(int(dis.righe.size()), c.m);
        // Stops before the width formula, which would divide by zero columns.
        if (c.m == 0)
            continue;
        const double e = (W - (c.colonne + 1) * d) / c.colonne;
        EXPECT_DOUBLE_EQ(dis.larghezza, e);
        for (int r = 0; r < c.m; ++r) {
            const int colonna = r / 11;
            EXPECT_EQ(dis.righe[std::size_t(r)].parametro, r + 1);
            EXPECT_EQ(dis.righe[std::size_t(r)].alto, 360 * (r % 11 + 1)) << r;
            EXPECT_EQ(dis.righe[std::size_t(r)].sinistra, std::lround(d + colonna * (e + d))) << r;
        }
        if (c.m == 5) {
            EXPECT_EQ(dis.righe.back().alto, 1800);
        }
        if (c.m == 12) {
            EXPECT_EQ(dis.righe[11].sinistra, std::lround(e + 2 * d));
        }
        if (c.m == 34) {
            EXPECT_EQ(dis.righe[33].alto, 360);
        }
    }
}

// Parameters 3, tied to a code, and 4, not in use, drop out of the list. Equal limits do bind
// here, unlike in the fault-code box: with 7 and 7, parameter 6 takes 7 and refuses 8.
TEST_F(Box, ParametersBox_ListedChecksAndTake)
{
    Agg(3).Associato = true;
    Agg(4).Usato = false;
    const std::vector<int> elencati = AggiuntiviElencati();
    EXPECT_EQ(int(elencati.size()), 32);
    EXPECT_EQ(std::count(elencati.begin(), elencati.end(), 3), 0);
    EXPECT_EQ(std::count(elencati.begin(), elencati.end(), 4), 0);

    Agg(5).Minimo.fill(-50);
    Agg(5).Massimo.fill(200);
    Agg(6).Minimo.fill(7);
    Agg(6).Massimo.fill(7);
    using Campi = std::vector<std::pair<int, QString>>;
    EXPECT_FALSE(ControlloAggiuntivi({{5, "-50"}, {6, "7"}}, 0));
    // The empty text of parameter 5 is reported ahead of the bad value of 6, and without the red
    // mark that an out-of-range value gets.
    const auto vuoto = ControlloAggiuntivi({{5, ""}, {6, "8"}}, 0);
    ASSERT_TRUE(vuoto);
    EXPECT_EQ(vuoto->parametro, 5);
    EXPECT_FALSE(vuoto->rosso);
    const auto uguali = ControlloAggiuntivi(Campi{{5, "10"}, {6, "8"}}, 0);
    ASSERT_TRUE(uguali);
    EXPECT_EQ(uguali->parametro, 6);
    EXPECT_TRUE(uguali->rosso);
    const auto fuori = ControlloAggiuntivi(Campi{{5, "-51"}}, 0);
    ASSERT_TRUE(fuori);
    EXPECT_TRUE(fuori->rosso);

    PrendoAggiuntivi({{5, "-20"}, {6, "7"}});
    EXPECT_EQ(Agg(5).Valore, -20);
    EXPECT_EQ(Agg(6).Valore, 7);
}
