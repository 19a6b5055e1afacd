/*
 * Holds the built-in defaults of the additional parameters and the codes' parameter lists as
 * compile-time tables, and copies them into the run state. InitAssociazioniAggiuntivi refills the
 * P_Agg lists and InitParametriAggiuntivi the parameter entries; they write different members, so
 * neither needs the other to have run. A database reading has to follow both, because they
 * overwrite what it set. The conversion pair depends on the parameter number alone and touches no
 * state.
 */
#include "diagnostics/ParametriAggiuntivi.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/Stato.h"
#include "shell/Conversioni.h"
#include "shell/Testi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace diagnostics {

namespace {

struct AggiuntivoPredefinito
{
    bool usato;
    double predefinito;         // every fuel column but CNG
    double predefinitoCNG;
    double minimo;              // all four columns
    double massimo;
};

// Gives the CNG column the same default as the other fuels. Parameter 20 is written out in full in
// the table because its CNG default differs, 3700 against 2200.
constexpr AggiuntivoPredefinito Usato(double predefinito, double minimo, double massimo)
{
    return {true, predefinito, predefinito, minimo, massimo};
}
// The zeros are placeholders: InitParametriAggiuntivi tests usato before it copies defaults and
// limits.
constexpr AggiuntivoPredefinito NonUsato{false, 0, 0, 0, 0};

// Parameters 1 to 34 (index n - 1).
constexpr std::array<AggiuntivoPredefinito, NumeroAggiuntivi> AggiuntiviPredefiniti{{
    Usato(750, 0, 1000),                    // 1
    NonUsato,                               // 2
    NonUsato,                               // 3
    NonUsato,                               // 4
    Usato(30, -50, 200),                    // 5
    NonUsato,                               // 6
    NonUsato,                               // 7
    NonUsato,                               // 8
    NonUsato,                               // 9
    NonUsato,                               // 10
    NonUsato,                               // 11
    NonUsato,                               // 12
    Usato(9830, 0, 10000),                  // 13
    Usato(0, 0, 10000),                     // 14
    Usato(9000, 0, 10000),                  // 15
    NonUsato,                               // 16
    NonUsato,                               // 17
    NonUsato,                               // 18
    Usato(0, 0, 10000),                     // 19
    {true, 2200, 3700, 0, 10000},           // 20
    Usato(2000, 0, 10000),                  // 21
    Usato(3000, 0, 10000),                  // 22
    Usato(10, 0, 100),                      // 23
    NonUsato,                               // 24
    Usato(20, 0, 60),                       // 25
    Usato(3, 0, 1000),                      // 26
    Usato(160, 0, 255),                     // 27
    Usato(20, 0, 60),                       // 28
    Usato(3, 0, 1000),                      // 29
    Usato(144, 0, 255),                     // 30
    Usato(0, 0, 50),                        // 31
    Usato(30, 0, 50),                       // 32
    Usato(100, 0, 10000),                   // 33
    Usato(2000, 0, 10000),                  // 34
}};

// The list is copied whole into P_Agg, so a row has to spell out its empty places as -1; a place
// left out would become 0.
struct AssociazionePredefinita
{
    std::string_view codice;
    std::array<std::int16_t, NumeroAggiuntiviCodice> aggiuntivi;
};

// The codes with built-in additional parameters; every other code has none.
constexpr AssociazionePredefinita AssociazioniPredefinite[] = {
    {"P1105", {1, 19, 20, -1, -1}},
    {"P1115", {5, -1, -1, -1, -1}},
    {"P1180", {5, -1, -1, -1, -1}},
    {"P1190", {19, 20, -1, -1, -1}},
    {"P1191", {19, 20, -1, -1, -1}},
    {"P1263", {23, 22, -1, -1, -1}},
    {"P1266", {23, 22, -1, -1, -1}},
    {"P1269", {23, 22, -1, -1, -1}},
    {"P1272", {23, 22, -1, -1, -1}},
    {"P1275", {23, 22, -1, -1, -1}},
    {"P1278", {23, 22, -1, -1, -1}},
    {"P1281", {23, 22, -1, -1, -1}},
    {"P1284", {23, 22, -1, -1, -1}},
};

// Evaluated at compile time: a mistyped code would otherwise match nothing in
// InitAssociazioniAggiuntivi, and its parameters would be dropped silently.
constexpr bool AssociazioniNote()
{
    for (const AssociazionePredefinita &a : AssociazioniPredefinite)
        if (IndiceCodice(a.codice) < 0)
            return false;
    return true;
}
static_assert(AssociazioniNote(), "every code with built-in parameters is one of the table");

QString TestoAggiuntivo(int n, const char *chiave, int lunghezza)
{
    const QString sezione = QStringLiteral("AGGIUNTIVI_%1").arg(n);
    const QString estensione = QString::fromLatin1(shell::EstensioneDiagnostica);
    // The unit key is empty for a quantity that has none.
    const bool unita = std::strcmp(chiave, "U_MIS") == 0;
    return TestoFisso(unita ? shell::LeggoTestoAncheVuoto(sezione, QString::fromLatin1(chiave), estensione)
                            : shell::LeggoTesto(sezione, QString::fromLatin1(chiave), estensione),
                      lunghezza);
}

} // namespace

bool InitParametriAggiuntivi()
{
    auto &parametri = stato().ParametriAggiuntivi;
    // Entry 0 exists so that a parameter number can index the array directly; it is kept switched
    // off.
    parametri[0].Usato = false;
    parametri[0].Associato = false;
    for (int n = 1; n <= NumeroAggiuntivi; ++n) {
        ParametroAggiuntivo &p = parametri[std::size_t(n)];
        // The built-in table starts at parameter 1, so parameter 20 is read from index 19.
        const AggiuntivoPredefinito &d = AggiuntiviPredefiniti[std::size_t(n - 1)];
        p.Usato = d.usato;
        // Cleared at each build, so a link set by an earlier database reading does not outlive it.
        p.Associato = false;
        p.Nome = TestoAggiuntivo(n, "NOME", LunghezzaNomeAggiuntivo);
        p.U_MIS = TestoAggiuntivo(n, "U_MIS", LunghezzaUnita);
        if (d.usato) {
            // The common default goes in first and the CNG column is then replaced; the other
            // order would lose the CNG value. Parameter 20 ends as 2200, 3700, 2200, 2200.
            p.Predefinito.fill(d.predefinito);
            p.Predefinito[Carburante::CNG] = d.predefinitoCNG;
            p.Minimo.fill(d.minimo);
            p.Massimo.fill(d.massimo);
        }
        p.NumeroParametro = std::int16_t(RecordAggiuntivo(n));
    }
    return true;
}

bool InitAssociazioniAggiuntivi()
{
    for (int k = 0; k < NumeroCodici; ++k) {
        auto &lista = stato().TabellaDiagnosi[std::size_t(k)].P_Agg;
        // Emptied before the search, so a code without a built-in row does not keep the list of an
        // earlier build.
        lista.fill(-1);
        for (const AssociazionePredefinita &a : AssociazioniPredefinite)
            if (a.codice == CodiciPredefiniti[std::size_t(k)].codice)
                lista = a.aggiuntivi;
    }
    return true;
}

int PrendoIndiceCarburante(double tipoImpianto)
{
    // Rounding comes before the bit tests: 1.9999 counts as 2 and gives CNG, where truncation
    // would give 1 and LPG.
    const auto w = std::llround(tipoImpianto);
    // The order of the tests sets the priority when several bits are set: 18 (bits 4 and 1) gives
    // DINJ, 6 (bits 2 and 1) gives LIQUID.
    if (w & 0x10)
        return Carburante::DINJ;
    if (w & 0x04)
        return Carburante::LIQUID;
    if (w & 0x02)
        return Carburante::CNG;
    return Carburante::LPG;
}

// Limits are not checked here: Minimo and Massimo are in the parameter's unit, so they compare
// with the value before this conversion. For parameter 25 the default 20 becomes 100 in the ECU.
double AggiuntivoInEcu(int n, double valore)
{
    switch (n) {
    case 5: return shell::ConvertoTemperaturaInGrezzo(valore);
    case 25:
    case 28: return ConvertoInPassi200(valore);
    case 31:
    case 32: return shell::ConvertoMsInTick(valore);
    default: return valore;
    }
}

// The cases have to match those of AggiuntivoInEcu, or a value saved and read back would change.
// Parameters 31 and 32 can still come back slightly different, because their ticks are rounded.
double AggiuntivoDaEcu(int n, double valoreEcu)
{
    switch (n) {
    case 5: return shell::ConvertoGrezzoInTemperatura(valoreEcu);
    case 25:
    case 28: return ConvertoDaPassi200(valoreEcu);
    case 31:
    case 32: return shell::ConvertoTickInMs(valoreEcu);
    default: return valoreEcu;
    }
}

} // namespace diagnostics
