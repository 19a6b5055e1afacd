#pragma once
// The state of the light auto-mapping, in one struct reached through statoLight(): the
// measured points and the correction factor of the light line, the mapping-mode editors'
// slider positions, the run's state with its settings, and the globals of the gas correction
// loop; and the moves the answer handlers and the screen make on it. Three actors share it:
// the screen MappaLight (START, STOP, RIPETI), the acquisition engine (one step per live
// frame) and the answer handlers (confirmations, time-out, negative answers).
//
// It lives beside the light line rather than with the screens because the ECU-image save
// (the calibration files group, below the screens) clears the slider positions.
#include "ecu/Parametri.h"

#include <array>
#include <optional>

namespace ecu {

// The three working points of one fuel: 0 idle, 1 idle with loads, 2 accelerated.
namespace PuntoLight {
constexpr int Minimo = 0;
constexpr int MinimoCarichi = 1;
constexpr int Accelerato = 2;
} // namespace PuntoLight

struct AcquisizioneLight
{
    std::array<double, 3> Campioni{};   // valid samples taken, 0..50
    std::array<double, 3> MAP{};        // mbar: sum while sampling, then the average
    std::array<double, 3> Giri{};       // rpm: sum, then average
    std::array<double, 3> Portata{};    // flow of the point
    std::array<double, 3> TON{};        // petrol injection time, ticks
    std::array<bool, 3> Acquisito{};    // complete: only complete points take part in the fits
};

// States of FaseLight that the moves below name; the run's table has more (3 sampling petrol
// point 0, 5/6 and 8/9 petrol points 1 and 2, 102/112/122 sampling a gas point, 101, 103,
// 111, 113, 121, 123 waiting for a correction write).
namespace FaseRun {
constexpr int Nessuna = 0;
constexpr int AttesaMinimo = 1;         // waiting for START of the petrol idle point
constexpr int AttesaGas = 90;           // waiting for the initial gas write to be confirmed
constexpr int GasPunto2 = 100;          // on gas, waiting for START of gas point 2
constexpr int RettaPunto2 = 104;        // waiting for the line write after gas point 2
constexpr int GasPunto1 = 110;
constexpr int RettaPunto1 = 114;
constexpr int GasPunto0 = 120;
constexpr int RettaPunto0 = 124;
constexpr int Finita = 130;
constexpr int Sospesa = 131;            // after a time-out or a negative answer
} // namespace FaseRun

struct StatoLight
{
    // The light line's points and correction.
    AcquisizioneLight AcquisizioniBenzina;
    // The gas points; the mapping-mode editors keep their minimum QD in Portata[0] and their
    // base QD (before the MINIMO correction) in Portata[1].
    AcquisizioneLight AcquisizioniGas;
    double FattoreCorrezioneLight = 1024.0;     // the factor last queued (1024 = none)

    // The MINIMO (0) and MARCIA (1) slider positions of the mapping-mode editors, percent;
    // kept for the whole program run.
    std::array<int, 2> CorrezioniLight{};

    // The run.
    int FaseLight = FaseRun::Nessuna;
    int FaseLightPrecedente = 0;                // recorded before a suspension
    // The last suspension came from a negative answer (the ECU refused a write of the run),
    // not from a lost answer: the resumption tells the refusal, not a lost connection.
    bool SospesaDaRifiuto = false;
    bool AcquisizioneLightAttiva = false;       // each 0xA8 answer runs one engine step
    bool PrimoAvvioLight = false;               // the map question is still to be asked
    double PendenzaLight = 0.0;                 // petrol ticks per mbar
    double MAPMedioLight = 0.0;                 // mbar

    // The run's settings (the screen's opening values by PreparoRunLight).
    double ErroreMassimoLight = 5.0;            // percent
    double DeltaPortataIniziale = 1024.0;       // factor written when the gas points begin
    double KCarburante = 0.0;
    double MAPZeroLight = 90.0;                 // mbar
    bool MappaCilindrata = false;

    // The gas correction loop.
    double TempoFase = -1.0;                    // seconds since midnight; -1 no window running
    int CampioniErroreLight = 0;
    double SommaErroriLight = 0.0;
    double ErroreStabileLight = 0.0;
    // The relative error of the last correction in percent, as DatoDC(7) shows it; none while
    // the screen shows none (a new run, its first point).
    std::optional<double> ErroreCorrezioneLight;
    int DirezioneErroreLight = 0;
    int DirezionePrecedenteLight = -1;
    int InversioniLight = 0;
    double QDMinimoLight = 0.0;
    // The minimum injection time (ticks) the run derived at the gas idle point for TOnMinCutOff
    // (record 373); the working file gets it only when the installer keeps the run.
    std::optional<double> TOnMinCutOffLight;

    void reset() { *this = StatoLight(); }
};

StatoLight &statoLight();

// Both slider positions back to 0 (the ECU image was archived).
void AzzeroCorrezioniLight();

// ---- moves of the run --------------------------------------------------------------------

// The screen's load: no run, nothing recorded, the map question pending, the settings at
// their opening values (KCarburante the edition's CostanteLight), both point sets cleared.
void PreparoRunLight();

// How MappaLight opens once its start reads have ended: the set refuses the auto-mapping
// (slot 13 = 1), the MAP sensor is present (bit 1 of slot 7: the run starts), or not (the
// MAP-sensor box).
enum class AperturaMappaLight { Rifiutata, Pronta, SenzaMAP };
AperturaMappaLight StatoAperturaMappaLight(const Parametri &p);
// Pronta: the engine runs from state 1 with the map question pending.
void AvvioRunLight();

// A correction write alone confirmed (code 270): the state one back, except 99 becoming 100.
// A suspended run (131) stays suspended: after a lost link the write queue goes again by
// itself, and the run's own resumption decides where it goes on.
void ConfermoCorrezioneLight();

// The last write of a phase-end list confirmed (code 271): 90 -> 100 with the instruction to
// switch to gas and [MappaLight] "SEGNALAZIONE.3", 104 -> 110 with ".4", 114 -> 120 with ".5",
// any other state 130 with no text. The screen then shows button set A. A suspended run stays
// suspended (fase 131, no text), as for code 270.
struct PassoFase
{
    int fase = FaseRun::Finita;
    const char *segnalazione = nullptr;         // key of [MappaLight], or none
    bool commutoAGas = false;                   // StatiMacchina(1): COMMUTATORE 1
};
PassoFase ConcludoFaseLight();

// The line written with the MAP sensor declared confirmed (code 274): the run starts at 1.
void ConfermoAvvioLight();

// An answer time-out with MappaLight in front: the state recorded unless already suspended,
// then suspended when the run is acquiring.
void SospendoPerTimeOut();
// A negative answer to a request of the run (codes 270..279): the same, so that the
// resumption never follows a state recorded by an older time-out; the suspension marked as
// a refusal.
void SospendoPerRispostaNegativa();

} // namespace ecu
