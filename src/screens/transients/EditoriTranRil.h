#pragma once
// The editors of the transient values on the frame both transient screens carry
// (TelaioTranRil): the four threshold and flow grids with their cell editors, the scalar
// thresholds Soglia(0..10), the enable boxes AbilTR, the film-model boxes DatoTR with their six
// sliders and the transient type TipoTrans, and the two checks ControlloDatiGriglie and
// ControlloDatiTransitori that the editors and the exit of the screens run.
//
// Every accepted edit goes out at once through the screen's writers (Servizi): the transient
// and release group (thresholds, flows, scalar thresholds and enable) once the check passes,
// the film-model group after each slider move, type click or end-speed entry. A grid edit or a
// scalar threshold is sent only when it differs from the value the ECU last confirmed
// (ValoreFile); an enable click always. An edit the check refuses, or made with the link
// down, stays in Valore and goes with the next write of its group.
//
// The offline twin gives no writers: there every edit changes Valore only, nothing is checked
// while editing (the checks run when the set is saved) and a scalar threshold left with a text
// that is no number keeps its text and its record.
//
// Each screen keeps its own limits: online the throttle maximum Soglia(10) takes 1..100 %,
// offline any number. A refusal names the field with its tab, the value and the range it may
// take (TelaioTranRil::DicoRifiuto: told at once online, kept for the refused save offline).
#include "ecu/Record.h"
#include "screens/EditoreCella.h"
#include "screens/transients/TelaioTranRil.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace screens {

class EditoriTranRil
{
public:
    struct Servizi
    {
        // The writes of the groups 0xB0..0xB3 and 0xD8 with the current values.
        std::function<void()> MandoTransitoriRilasci;
        std::function<void()> MandoParametriTR;
        // The link is up: sliders and type options act only then (always when not given).
        std::function<bool()> Collegato;
        // True while the program gives the focus back to a control (a grid must not open
        // its editor then).
        std::function<bool()> Ripristino;
    };

    // riposo takes the focus when Enter closes a cell editor.
    EditoriTranRil(TelaioTranRil &t, QWidget &riposo, Servizi servizi);

    // The typed value of a grid's editor into its block (Enter does it).
    void ModificoTransitori() { editori_[0]->Applico(); }
    void ModificoPortataT() { editori_[1]->Applico(); }
    void ModificoRilasci() { editori_[2]->Applico(); }
    void ModificoPortataR() { editori_[3]->Applico(); }

    // True when every value of tabs 0 and 1 is acceptable or the throttle sensor is not
    // fitted; otherwise false after a beep, with the tab of the first bad value in front, the
    // refusal told and that value shown: its cell's editor opened, or its box red with the
    // focus.
    bool ControlloDatiGriglie();
    // True when the eight film-model parameters lie within their limits (the type only in the
    // KPW edition); otherwise false with tab 4 in front, the further-settings frame closed or
    // opened as the bad value needs, the refusal told and the focus on its control.
    bool ControlloDatiTransitori();

private:
    void ImpostoGriglie();
    void ImpostoSoglie();
    void ImpostoFilm();
    void SogliaLasciata(int m);
    void AbilitazioneCliccata(int i);
    void DatoLasciato(int k);
    void SliderMosso(int k);
    void MandoSeControllato();
    bool Collegato() const;
    // A film-model element outside its limits, told by the box k that shows it (-1: the type).
    QString RifiutoFilm(int k, const ecu::ParametroEsteso &r) const;

    TelaioTranRil &t_;
    QWidget &riposo_;
    Servizi servizi_;
    std::array<std::unique_ptr<EditoreCella>, 4> editori_;
    bool controllo_ = false;    // ControlloDatiGriglie running
    // The text of the Soglia or DatoTR box when it took the focus.
    QString testoIniziale_;
    // The Soglia box whose value the check refused and told, while no key was typed in it,
    // and the text it was refused with.
    std::optional<int> sogliaRifiutata_;
    QString testoRifiutato_;
};

// The element a film-model slider sets from its position, the text its box shows for that
// position, and where the box's typed value puts the slider (k is the DatoTR index: 0 and 4
// the film quantities, 1 and 5 the durations, 2 PercWinDP, 3 the gas injection delay).
double ElementoDaSlider(int k, int posizione);
QString TestoDaSlider(int k, int posizione);
int SliderDaTesto(int k, double valore);

} // namespace screens
