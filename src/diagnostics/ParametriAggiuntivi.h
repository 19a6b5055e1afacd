#pragma once
// The 34 additional diagnostic parameters: values the ECU's diagnosis uses beside the
// characteristic values of the codes. Each has a name and unit from the diagnostic-text file
// (section "AGGIUNTIVI_" + n, keys "NOME" and "U_MIS"), a default and limits per fuel column,
// and one record of the ECU image (Numerazione.h). A fault code names up to five of them in
// its P_Agg list.
//
// The built-in values are set at each build of the fault-code table; the diagnostics database
// then overrides them for every complete row. Valore and ValoreLetto belong to the
// calibration screens and survive every build.
#include <QString>

#include <array>
#include <cstdint>

namespace diagnostics {

constexpr int NumeroAggiuntivi = 34;         // parameters 1..34; entry 0 is never used
constexpr int LunghezzaNomeAggiuntivo = 40;

// A parameter number of the table: 1..34.
constexpr bool AggiuntivoValido(int n)
{
    return n >= 1 && n <= NumeroAggiuntivi;
}

// Fuel columns of the defaults and limits.
namespace Carburante {
enum : int { LPG, CNG, LIQUID, DINJ };
} // namespace Carburante
constexpr int NumeroCarburanti = 4;

struct ParametroAggiuntivo
{
    QString Nome;                       // 40 characters
    QString U_MIS;                      // 8 characters
    bool Usato = false;                 // read, written and shown only when set
    bool Associato = false;             // a database code names it: edited with that code
    double Valore = 0.0;                // current value, unit U_MIS
    double ValoreLetto = 0.0;           // as read from the image when the screen loaded
    std::array<double, NumeroCarburanti> Predefinito{};
    std::array<double, NumeroCarburanti> Minimo{};
    std::array<double, NumeroCarburanti> Massimo{};
    std::int16_t NumeroParametro = 0;   // image record of the value
};

// The fuel column of an installation byte (record 161, rounded to a whole number): DINJ with
// bit 4 (direct injection), else LIQUID with bit 2, else CNG with bit 1, else LPG; the turbo
// bit 0 plays no part.
int PrendoIndiceCarburante(double tipoImpianto);

// Fills ParametriAggiuntivi from the built-in table: Usato, Associato cleared, name and
// unit, defaults and limits of the used parameters (the others keep theirs), the record.
bool InitParametriAggiuntivi();
// Fills the P_Agg lists of the 48 codes from the built-in table, -1 in the empty places.
// These lists never set Associato: only the database does.
bool InitAssociazioniAggiuntivi();

// The ECU value of parameter n for a value in its unit (saving), and the value in its unit
// of an ECU value (reading): parameter 5 is a temperature, 25 and 28 are held as five times
// their value, 31 and 32 are milliseconds held as ECU timer ticks (rounded, halves to even);
// the others are held as they are.
double AggiuntivoInEcu(int n, double valore);
double AggiuntivoDaEcu(int n, double valoreEcu);

} // namespace diagnostics
