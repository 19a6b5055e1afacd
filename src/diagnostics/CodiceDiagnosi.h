#pragma once
// The records of the fault-code table: one fault code with its enable bit, its three option
// bits and its eight characteristic values, each with the image record that holds it.
//
// Booleans that the tool only keeps (foreseen, modifiable, default states) are bool; the
// enable and option bits are 0 or 1, as the image's bit words hold them. Texts of fixed
// length are assigned through TestoFisso: cut at their length and padded with blanks.
#include <QString>

#include <array>
#include <cstdint>

namespace diagnostics {

constexpr int NumeroCodici = 48;
constexpr int NumeroCaratteristiche = 8;
constexpr int NumeroAggiuntiviCodice = 5;     // entries of P_Agg

// Lengths of the fixed-length texts.
constexpr int LunghezzaCodice = 5;            // Codice
constexpr int LunghezzaUnita = 8;             // U_MIS, U_MISC
constexpr int LunghezzaUnitaTempo = 15;       // U_MIT
constexpr int LunghezzaValore = 8;            // Testo, TestoLetto

// A text as a fixed-length field holds it: cut at lunghezza characters, padded on the right
// with blanks.
QString TestoFisso(const QString &testo, int lunghezza);

// Indexes of CodiceDiagnosi::Caratteristiche. The image records follow another order
// (Numerazione.h).
namespace Caratteristica {
enum : int {
    N1,          // first counter pair: detection count and its threshold Q1
    Q1,
    N2,          // second counter pair
    Q2,
    MinFis,      // lower and upper physical threshold, unit U_MIS
    MaxFis,
    MinConvmV,   // lower and upper conversion value in millivolts, unit U_MISC
    MaxConvmV,
};
} // namespace Caratteristica

// The three option bits of a code.
enum class Opzione { Switch_Gasoline, Buzzer, Spia_Check };
constexpr std::array<Opzione, 3> Opzioni{Opzione::Switch_Gasoline, Opzione::Buzzer, Opzione::Spia_Check};

struct OpzioneDiagnosi
{
    std::uint8_t Attiva = 0;        // current state, 0 or 1
    std::uint8_t AttivaLetta = 0;   // as read from the image
    bool Predefinita = false;       // default state: built-in, then database
    std::int16_t Parola = 0;        // image record of the option's bit word
    std::uint8_t Bit = 0;           // bit of this code in that word, 0..15
};

struct CaratteristicaDiagnosi
{
    QString Testo = TestoFisso({}, LunghezzaValore);        // as shown and edited, right-aligned
    QString TestoLetto = TestoFisso({}, LunghezzaValore);   // as read from the image
    double Minimo = 0.0;
    double Massimo = 0.0;
    double Valore = 0.0;            // default, put into Testo when the code is switched on
    bool Usato = false;             // an unused value is neither shown nor checked
    std::int16_t NumeroParametro = 0;   // image record that holds the value
};

struct CodiceDiagnosi
{
    QString Codice = TestoFisso({}, LunghezzaCodice);   // "P1105"
    std::int16_t VerSW_Min = 0;         // lowest ECU software of the code, models 93 and V93M
    std::int16_t VerSWDInj_Min = 0;     // the same in the TKR and TKR+HVP models
    QString U_MIS = TestoFisso({}, LunghezzaUnita);         // unit of MinFis and MaxFis
    QString U_MISC = TestoFisso({}, LunghezzaUnita);        // unit of MinConvmV and MaxConvmV
    QString U_MIT = TestoFisso({}, LunghezzaUnitaTempo);    // unit beside the detection time
    bool Previsto = false;              // the product foresees the code
    bool PrevistoImpianto = false;      // the code applies to this installation
    bool Modificabile = false;          // the installer may switch it on
    bool AbilitatoDefault = false;      // default state of the enable bit
    std::uint8_t Abilitato = 0;         // current enable bit, 0 or 1
    std::uint8_t AbilitatoLetto = 0;    // as read from the image
    OpzioneDiagnosi Buzzer;
    OpzioneDiagnosi Switch_Gasoline;
    OpzioneDiagnosi Spia_Check;
    double T_Sampling = 0.0;            // sampling period of the check, ms
    std::array<CaratteristicaDiagnosi, NumeroCaratteristiche> Caratteristiche{};
    // Additional parameters (1..34) of the code; -1 marks an empty place.
    std::array<std::int16_t, NumeroAggiuntiviCodice> P_Agg{};

    OpzioneDiagnosi &opzione(Opzione o);
    const OpzioneDiagnosi &opzione(Opzione o) const;
};

} // namespace diagnostics
