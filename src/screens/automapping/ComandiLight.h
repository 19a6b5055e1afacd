#pragma once
// The run controls of the on-road auto-mapping screen, headless: what START, STOP, RIPETI,
// the option buttons, the second START and the changeover button do to the run state and
// which instruction or refusal they show. The screen applies the result to its controls
// (lamps, counters, buttons, messages); nothing here touches a widget or sends a request.
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/StatoLight.h"

#include <QString>

#include <functional>
#include <optional>

namespace ecu {
struct Parametri;
}

namespace screens {

// One working point of the run: petrol or gas, index 0 idle, 1 with loads, 2 accelerated.
struct PuntoRunLight
{
    bool gas = false;
    int indice = 0;
    friend bool operator==(const PuntoRunLight &, const PuntoRunLight &) = default;
};

// Clears the run's points from the first petrol point to 2 and from the last gas point down
// to 0 (3 and -1 clear none): samples, averages, TON and the acquired flag; the petrol flows
// stay, the gas flows are cleared. A cleared petrol point also drops the petrol slope; the
// error-sample count always goes back to 0. The screen empties the same lamps and counters.
void AzzeroAcquisizioniLight(int primoBenzina, int ultimoGas);

// What START works with: whether the guided installation runs, the map question (returns 7
// for "map from the displacement", 6 for "current map") and the displacement typed.
struct IngressoStartLight
{
    bool guidata = false;
    std::function<int()> sceltaMappa;
    QString cilindrata;
};

enum class EsitoStartLight {
    Ignorato,           // not connected or no run active: nothing happens
    CilindrataErrata,   // the displacement field turns red and takes the focus
    NessunPunto,        // the resets of START done, the state waits for no point
    Rifiutato,          // the point check failed: segnalazione in Segnalazione1
    Accettato,          // the point is being acquired
    ScritturaInCorso,   // a correction or line write of the run not yet confirmed: nothing
                        // changes, segnalazione says to press START again after it
};

struct RisultatoStartLight
{
    EsitoStartLight esito = EsitoStartLight::Ignorato;
    bool primoPunto = false;            // state 1: DatoDC(6) and (7) emptied first
    const char *segnalazione = nullptr; // key of [MappaLight] of a refusal
    std::optional<PuntoRunLight> punto; // the point started
    int primoBenzina = 3;               // the points cleared, as AzzeroAcquisizioniLight
    int ultimoGas = -1;
};

// The states that wait for a write of the run to be confirmed: the initial gas write, a
// correction during a gas point, the line written after it.
bool AttesaScritturaLight(int fase);

// START on the current FaseLight. While a write of the run waits for its confirmation it is refused
// with its reason (ScritturaInCorso) and nothing else is done. At state 1 the map question is asked
// once per arming (never during the guided installation, which always maps from the displacement),
// and a question closed without a choice ends the START as if it had not been pressed; with the map
// from the displacement the field must hold 1..65535 (the ECU field is two bytes) and goes into the
// displacement slot. The point check runs in the order state, engine speed, MAP against the averages
// of the earlier points; on success FaseLight moves to the sampling state and the point and every
// later one are cleared.
RisultatoStartLight AvvioPuntoLight(const IngressoStartLight &ingresso, ecu::Parametri &p);

struct RisultatoStopLight
{
    bool eseguito = false;              // connected: STOP did something
    std::optional<PuntoRunLight> scartato;  // its counter emptied and its lamp white
    const char *segnalazione = nullptr; // the instruction shown again; none: nothing more
    bool ripeti = false;                // RIPETI enabled and visible (disabled otherwise)
};

// STOP. With the option buttons on offer it only withdraws them and goes back to the point
// last chosen (faseScelta); otherwise it drops the point being sampled and goes back to its
// first step, which becomes the chosen one.
RisultatoStopLight FermoPuntoLight(bool opzioniOfferte, int &faseScelta);

// RIPETI: FaseLight one point back; the point to preselect among the acquired ones (the gas
// point with the lowest index, else the petrol point with the highest), none without any.
// The screen offers one option button per acquired point and runs the preselected one's
// Click (ScelgoPuntoLight).
struct RisultatoRipetiLight
{
    bool eseguito = false;
    std::optional<PuntoRunLight> preselezionato;
};
RisultatoRipetiLight RipetoPuntoLight();

// An option button: FaseLight and faseScelta := the point's first step.
struct SceltaPuntoLight
{
    int commutatore = 0;                // the changeover instruction: COMMUTATORE n
    const char *segnalazione = nullptr; // the point's instruction
};
SceltaPuntoLight ScelgoPuntoLight(PuntoRunLight punto, int &faseScelta);

// The second START: the run again from state 1 with the map question pending, every point
// cleared. faseScelta := 1.
void RiavvioRunLight(int &faseScelta);

// The byte that turns the changeover switch over, (NOT v) AND 1 with v the switch position
// shown live (quantity 11); a position that is not a number sends 1.
int ByteCommutatoreLight();

// The screen's load on the run state and the set: no run and both point sets cleared, the
// settings at their opening values (PreparoRunLight), the live slots and the switch state's
// previous text prepared (PreparoDatiLight), the first self-adaptivity enable flag cleared
// and the displacement unknown (-1) until the working files or the start reads give it.
void PreparoMappaLight(ecu::Parametri &p);

// The advanced box's initial flow change: percent -100..400 on its scroll bar, kept as the
// factor (1 + percent / 100) x 1024; and back, rounded, for the bar.
double DeltaPortataDaPercento(int percento);
int PercentoDaDeltaPortata(double deltaPortata);

// The exit's save when the installer keeps the run: M, Q, TON min, the petrol points and the
// run's minimum injection time into "ORBMAPPA.TMP" and "MAPPA.TMP" of the program folder,
// saying which of the run's acquisitions went into the parameter file alone; nullopt when the
// files were not written, the reason naming the file recorded (the caller tells it, and the
// line is still written).
// Either way the mapping-mode editor's unsaved-changes element (tuning option 9) and both
// slider positions are cleared: the line they refer to is replaced in the ECU.
std::optional<ecu::AcquisizioniSoloNelFile> SalvoRunLight();

// What a leaving that kept the run leaves in the working files for the installer to write
// back, once it has ended: what its save put there alone (salvate; nullopt when the save
// failed), when the leaving closed the screen itself, the ECU not having confirmed its line,
// outside the guided installation. Nothing otherwise: the confirmation of the line opens the
// save screen, and the end of the guided installation has the installer start it again.
ecu::AcquisizioniSoloNelFile AcquisizioniInAttesa(const std::optional<ecu::AcquisizioniSoloNelFile> &salvate,
                                                  bool chiusaSenzaConferma, bool guidata);

// The first step of a point (1, 5, 8 on petrol; 100, 110, 120 on gas).
int PrimaFasePuntoLight(PuntoRunLight punto);

} // namespace screens
