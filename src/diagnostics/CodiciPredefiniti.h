/*
 * Builds, at compile time, an immutable table of default values per fault code and finds a code's
 * position in it by its text. Small helpers wrap each number as a used or unused value with its
 * limits, group four counters, and assemble one row, so that a table line reads as columns. The
 * order of those columns is the order of Caratteristica, and a row's position is the index that
 * IndiceCodice returns; both orders therefore carry meaning. Nothing here changes at run time, so
 * no call has to come before another.
 */
#pragma once
// The built-in values of the 48 fault codes, in table order. Every code starts with
// VerSW_Min 22 and is neither foreseen, modifiable nor enabled by default; the diagnostics
// database then replaces most of these values for the codes the product foresees.
//
// A counter or threshold that the code does not use carries -1 as its limits; its value is 0,
// except where the table says otherwise (MaxConvmV of P1120, P1560 and P1608, and the
// counters of P1605). C20, C10 and C3 are the usual counter sets: N1, Q1, N2, Q2 of 20, 11,
// 20, 11; 10, 7, 10, 7; and 3, 2, 3, 2.
#include "diagnostics/CodiceDiagnosi.h"

#include <array>
#include <string_view>

namespace diagnostics {

// One characteristic's default with its limits. Test usato before the limits: NU() yields value 0
// with limits -1 and -1, so a range check would refuse the entry's own value.
struct ValorePredefinito
{
    bool usato;
    // Carried even when usato is false: NU(9830) stores 9830 here, so a value other than 0 does
    // not show that the code uses it.
    double valore;
    // Limits share the unit of valore, and a default may equal one of them: MinFis of P1115 is -50
    // within -50 to 50.
    double minimo;
    double massimo;
};

// One table row. It stays a plain aggregate of constant-friendly types, because the whole table is
// a constexpr object; a QString member, for example, would prevent that.
struct CodicePredefinito
{
    // A view that owns no characters. The rows pass string literals, which live as long as the
    // program; a view of a temporary string would dangle.
    std::string_view codice;
    // In the order of Caratteristica: N1, Q1, N2, Q2, MinFis, MaxFis, MinConvmV, MaxConvmV.
    std::array<ValorePredefinito, NumeroCaratteristiche> valori;
    bool campionamento200;      // T_Sampling set to 200 ms; otherwise the build keeps it
    // One flag stands for the three options, so a row cannot give them different defaults.
    bool opzioni;               // Predefinita of all three options
};

namespace predefiniti {

// A used value, limits 0 to 255 unless given.
constexpr ValorePredefinito V(double valore, double minimo = 0, double massimo = 255)
{
    // The braces fill the members in their declared order. Three of the four are doubles, so
    // reordering them in the struct would still compile and silently mix value and limits. V(-10,
    // -100, 200) becomes value -10, limits -100 to 200.
    return {true, valore, minimo, massimo};
}
// An unused value.
constexpr ValorePredefinito NU(double valore = 0) { return {false, valore, -1, -1}; }
// An unused counter that still carries a value with the limits 0 to 255.
constexpr ValorePredefinito NUV(double valore) { return {false, valore, 0, 255}; }

// Four used counters, each with V's default limits of 0 to 255. Rows that need other limits or
// unused counters spell out the four entries instead, as P1601 (limits 0 to 1) and P1605 do.
constexpr std::array<ValorePredefinito, 4> Contatori(double n, double q, double n2, double q2)
{
    // The pairs are interleaved, count before threshold: Contatori(20, 11, 20, 20) for P1248 gives
    // N1 20, Q1 11, N2 20 and Q2 20.
    return {V(n), V(q), V(n2), V(q2)};
}

// Assembles a row from its counter group and four single values. The last two arguments are both
// plain bool, so exchanging them compiles without a complaint; the named constants below keep the
// columns readable.
constexpr CodicePredefinito Codice(std::string_view codice, std::array<ValorePredefinito, 4> contatori,
                                   ValorePredefinito minFis, ValorePredefinito maxFis,
                                   ValorePredefinito minConv, ValorePredefinito maxConv,
                                   bool campionamento200, bool opzioni)
{
    // Counters take places 0 to 3 and the other values 4 to 7, so Caratteristica's enumerators
    // index valori directly: for P1460, valori[Caratteristica::MaxConvmV] is place 7 and holds
    // 7946. A change to that enumeration must be matched here, since all eight entries have the
    // same type.
    return {codice,
            {contatori[0], contatori[1], contatori[2], contatori[3], minFis, maxFis, minConv, maxConv},
            campionamento200,
            opzioni};
}

// Each set is an array of four ready entries rather than four numbers, so it already includes the
// used mark and the limits.
constexpr auto C20 = Contatori(20, 11, 20, 11);
constexpr auto C10 = Contatori(10, 7, 10, 7);
constexpr auto C3 = Contatori(3, 2, 3, 2);
// Values for the sampling column: Tenuto is false, so such a row does not ask for the 200 ms
// setting.
constexpr bool T200 = true, Tenuto = false;
constexpr bool On = true, Off = false;

} // namespace predefiniti

// clang-format off
constexpr std::array<CodicePredefinito, NumeroCodici> CodiciPredefiniti = [] {
    using namespace predefiniti;
    // The outer braces open std::array and the inner ones its built-in array. A row too many fails
    // to compile, but a row too few does not: the last places would be zero-filled, with an empty
    // code text. When adding or removing a row, change NumeroCodici with it; inserting one in the
    // middle shifts the index of every later code.
    return std::array<CodicePredefinito, NumeroCodici>{{
        //     code     counters N1 Q1 N2 Q2    MinFis                 MaxFis                MinConvmV             MaxConvmV            T_Sampling options
        Codice("P1105", C20,                    V(0, 0, 65535),        V(65535, 0, 65535),   V(0, 0, 10000),       V(10000, 0, 10000),  T200,   Off),
        Codice("P1115", C20,                    V(-50, -50, 50),       V(50, -50, 50),       V(0, 0, 10000),       V(10000, 0, 10000),  T200,   Off),
        Codice("P1120", C20,                    V(-10, -100, 200),     V(113, -100, 200),    NU(),                 NU(9830),            T200,   Off),
        Codice("P1130", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1131", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1150", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1151", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1170", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P2531", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1173", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1180", C20,                    V(-50, -50, 50),       V(50, -50, 50),       V(0, 0, 10000),       V(10000, 0, 10000),  T200,   Off),
        Codice("P1190", C20,                    V(450, 0, 8000),       V(5000, 0, 8000),     V(0, 0, 100000),      V(10000, 0, 10000),  T200,   Off),
        Codice("P1201", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1202", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1203", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1204", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1205", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1206", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1207", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1208", C10,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1230", Contatori(5, 3, 5, 3),  NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1231", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1232", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1233", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1234", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   On),
        Codice("P1248", Contatori(20, 11, 20, 20), NU(),               NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1263", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1266", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1269", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1272", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1275", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1278", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1281", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1284", C3,                     NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1335", Contatori(10, 6, 10, 6), V(200, 0, 10000),     V(7600, 0, 10000),    NU(),                 NU(),                T200,   Off),
        Codice("P1420", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1421", C20,                    NU(),                  NU(),                 NU(),                 NU(),                T200,   Off),
        Codice("P1460", C20,                    V(0, 0, 5000),         V(1300, 0, 5000),     V(0, 0, 10000),       V(7946, 0, 10000),   Tenuto, Off),
        Codice("P1560", Contatori(20, 15, 20, 15), V(6000, 0, 20000),  V(17500, 0, 20000),   NU(),                 NU(9830),            Tenuto, On),
        Codice("P1608", C20,                    V(819, 0, 65535),      V(1229, 0, 65535),    NU(),                 NU(9830),            Tenuto, On),
        Codice("P1600", C20,                    NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("P1601", {V(0, 0, 1), V(1, 0, 1), V(0, 0, 1), V(1, 0, 1)},
                                                NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("P1604", C20,                    NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("P1605", {NUV(20), NUV(11), NUV(20), NUV(11)},
                                                NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("P1606", C20,                    NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("U1601", C20,                    NU(),                  NU(),                 NU(),                 NU(),                Tenuto, Off),
        Codice("P1650", C20,                    NU(),                  V(20, 0, 100),        NU(),                 NU(),                Tenuto, Off),
        Codice("P1191", C20,                    V(450, 0, 8000),       V(5000, 0, 8000),     V(100, 0, 10000),     V(6000, 0, 10000),   Tenuto, Off),
    }};
}();
// clang-format on

// Index of a code in the table, by its exact text; -1 when it is not one of the 48.
constexpr int IndiceCodice(std::string_view codice)
{
    // The comparison is exact, with neither trimming nor change of case: "P1115" gives 1, while
    // "p1115" or "P1115 " gives -1. The scan stops at the first match, so a repeated code text
    // would hide its later row.
    for (int k = 0; k < NumeroCodici; ++k)
        if (CodiciPredefiniti[std::size_t(k)].codice == codice)
            return k;
    // Callers must test for -1 before indexing, because converted to std::size_t it becomes a huge
    // position.
    return -1;
}

} // namespace diagnostics
