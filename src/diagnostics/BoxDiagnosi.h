#pragma once
// The two boxes over the calibration panel, with no display: the fault-code box (the eight
// characteristic fields, up to five additional-parameter slots, the detection time and the
// three options of one code) and the additional-parameters box (the used parameters no code
// names). The screen keeps the controls; what the fields hold comes in as their texts.
//
// Field numbering of the fault-code box: 0 N1, 1 Q1, 2 N2, 3 Q2, 4 MinConvmV, 5 MaxConvmV,
// 6 MinFis, 7 MaxFis (the box's order, not the table's), 8..12 the slots of P_Agg 0..4.
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace diagnostics {

constexpr int NumeroCampiBox = 13;
constexpr int PrimoSlotBox = 8;
using CampiBox = std::array<QString, NumeroCampiBox>;

// The table index (Caratteristica) of characteristic field 0..7.
int CaratteristicaDelCampo(int campo);

struct LimitiCampo
{
    double minimo = 0.0;
    double massimo = 0.0;
    bool limitato() const { return minimo != massimo; }
};

// The limits of field campo of code k: the characteristic's for 0..7, the fuel column's of
// the slot's parameter for 8..12 (none for an empty slot).
LimitiCampo LimitiDelCampo(int k, int campo, int carburante);
// The parameter (1..34) shown in slot j (0..4) of code k, or 0 when the slot is hidden (no
// parameter, or one not used).
int ParametroDelloSlot(int k, int j);

// What a key typed in a numeric field does.
enum class EffettoTasto { Accetto, Ingoio, Svuoto, Avanti };
// The keys of both boxes: Space clears, digits and backspace pass, Enter moves on, one "-"
// passes where the lower limit is negative and differs from the upper and the text holds
// none yet; anything else is swallowed.
EffettoTasto TastoNumerico(int ascii, const QString &testo, LimitiCampo limiti);

// A field left: its number "#0", right-aligned in 8 characters (empty or not a number: 0).
QString TestoCampoLasciato(const QString &testo);

// The detection time of code k, or nothing for P1601, P1604 and P1605: n1 x a / 1000, with a
// parameter 22 x 120 for the cylinder codes, parameter 33 for P2531, T_Sampling otherwise.
// slot gives the value of that parameter as a slot field shows it; without it the table's.
std::optional<double> TempoRicercaErrore(int k, const QString &testoN1, std::optional<double> slot = {});
// The parameter (22 or 33) the detection time of code k takes, 0 when none.
int ParametroDelTempo(int k);
// True for the cylinder codes P1263..P1284 (their caption is LABDATI.12).
bool CodiceCilindro(int k);

// The OK checks of the fault-code box in their order: the first field that fails, or nothing.
std::optional<int> ControlloBoxDati(int k, const CampiBox &campi, int carburante);
// The pair a characteristic field is checked in: the field that must not lie below the
// other (N1 not below Q1, N2 not below Q2, each maximum not below its minimum). A field
// ControlloBoxDati marks while it lies within its own limits failed this order.
struct CoppiaCampi
{
    int alto = 0, basso = 0;
};
std::optional<CoppiaCampi> CoppiaDelCampo(int campo);
// Takes the box into the tables: the eight texts right-aligned in 8 characters, the options,
// the values of the shown slots.
void PrendoBoxDati(int k, const CampiBox &campi, bool buzzer, bool ricommutazione, bool spia);

// ---- the additional-parameters box ----------------------------------------------------------

// The parameters the box lists (used and named by no code), in index order.
std::vector<int> AggiuntiviElencati();

struct RigaAggiuntivo
{
    int parametro = 0;
    int sinistra = 0;       // the column's left edge, twips
    int alto = 0;           // the row's top, twips
};
struct DisposizioneAggiuntivi
{
    int colonne = 0;
    double margine = 0.0;   // d
    double larghezza = 0.0; // e, the column's width
    std::vector<RigaAggiuntivo> righe;
};
constexpr int RigheColonnaAggiuntivi = 11;
// The rows of the listed parameters in a box W twips wide: c = Int((m + 10) / 11) columns,
// d = 0.02 W, e = (W - (c + 1) d) / c; each column holds 11 rows, tops from 360 in steps of 360.
DisposizioneAggiuntivi DispongoAggiuntivi(const std::vector<int> &elencati, int larghezza);

struct ErroreAggiuntivo
{
    int parametro = 0;
    bool rosso = false;     // out of its limits; a text that is no number is not painted
};
// The OK checks of the parameters box, in index order: the first failure, or nothing. The
// values are the texts of the listed fields by parameter (index 1..34, others ignored).
std::optional<ErroreAggiuntivo> ControlloAggiuntivi(const std::vector<std::pair<int, QString>> &campi, int carburante);
void PrendoAggiuntivi(const std::vector<std::pair<int, QString>> &campi);

} // namespace diagnostics
