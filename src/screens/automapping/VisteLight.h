#pragma once
// What the light set's answer handlers do to the two light screens goes through these views:
// the on-road auto-mapping screen MappaLight (VideataAttiva 18) and the mapping-mode editor
// ModiLight (19). Each screen implements its view and registers itself as the screen in front
// (ecu::ImpostoVideataInFronte); the handlers reach it through vistaMappaLight() and
// vistaModiLight(), which give an empty view without effects when the screen in front is another.
// The VideataParametri hooks serve as they do for every screen: VisualizzoDati is the display
// routine at the end of the start reads, Abilito enables the form, Chiudo closes it.
//
// The screens extend their view with what their own controls need (the engine and the run
// buttons); the calls below are what the answers of the light set and its two live records
// make.
#include "ecu/Videata.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/live/PassoGraficoVideata.h"
#include "screens/automapping/DatiLiveLight.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace screens {

// What the 0xA9 live record shows on both light screens (DatiLiveLight.h).
class VistaStatoLight
{
public:
    virtual ~VistaStatoLight() = default;
    // DatoTT2(0..4) and BarraTT2(0..1); an element without a value stays as it is.
    virtual void MostroDatiA9(const DatiA9Light &dati) = 0;
    // The Commutatore button shows cell cella of the switch picture strip (SequenzaCommHVP on
    // the TKR+HVP model, SequenzaComm otherwise).
    virtual void MostroCellaCommutatore(int cella) = 0;
};

// The buttons of MappaLight the acquisition engine drives: the run buttons of BoxTasti (START,
// STOP, RIPETI, the second START) and the guided installation's buttons.
enum class PulsanteLight { TastoStart, TastoStop, Precedente, Restart, IndietroTar, AvantiTar, EsciTar };

// The two point frames: petrol (PallinoB, NAcqB) and gas (PallinoG, NAcqG).
enum class FramePunti { Benzina, Gas };

class VistaMappaLight : public ecu::VideataParametri, public VistaStatoLight
{
public:
    // The opening once the start reads have ended. Rifiutata: [MappaLight] "SEGNALAZIONE.15",
    // the point frames, the displacement field, Avanzate and BoxTasti disabled. Pronta:
    // "SEGNALAZIONE.0" and those controls enabled (the run state is already armed). SenzaMAP:
    // the MAP-sensor box BoxNoMappa with "SEGNALAZIONE.16" in Segnalazione2 and OKCollegato
    // offered, OKScollegato hidden, the point frames, Segnalazione and BoxTasti hidden and
    // disabled, Commutatore enabled on the V93M, TKR and TKR+HVP models only.
    virtual void MostroApertura(ecu::AperturaMappaLight apertura) = 0;
    // A phase-end list confirmed: the text of passo.segnalazione (when one) in Segnalazione, and
    // with commutoAGas the instruction COMMUTATORE 1 in StatiMacchina(1).
    virtual void MostroPassoFase(const ecu::PassoFase &passo) = 0;
    // Button set A: TastoStart enabled, TastoStop disabled, Precedente enabled and shown,
    // IndietroTar enabled exactly during the guided installation.
    virtual void ImpostoPulsantiA(bool guidata) = 0;
    // The last exit write confirmed: the screen closed (to the next guided step when guidata,
    // else the main menu), then, when chiedoSalvataggio, the ECU-image save screen SalvaORB
    // over the disabled menu with the menu option in its LabMenu.
    virtual void ChiudoUscita(bool guidata, bool chiedoSalvataggio) = 0;

    // The live values of an 0xA8 answer; an element without a value stays as it is.
    virtual void MostroDatiA8(const DatiA8MappaLight &dati) = 0;
    // True while the MAP-sensor box BoxNoMappa and its button OKCollegato are both enabled: the
    // screen waits for the ECU to report the sensor the installer declared.
    virtual bool AttendoSensoreMAP() const = 0;
    // The ECU reports the sensor: Segnalazione [MappaLight] "SEGNALAZIONE.0"; both point
    // frames, Segnalazione and BoxTasti visible and enabled; Commutatore enabled on the V93M,
    // TKR and TKR+HVP models only; BoxNoMappa hidden and disabled.
    virtual void ChiudoBoxNoMappa() = 0;

    // ---- what the acquisition engine drives and reads back ----
    // Point punto (0 idle, 1 with loads, 2 accelerated) of a frame: its counter's text and,
    // when given, its lamp's fill colour (0x00BBGGRR); without a colour the lamp stays.
    virtual void MostroPunto(FramePunti frame, int punto, const QString &conteggio,
                             std::optional<std::uint32_t> colore) = 0;
    // DatiG(indice) of the KPW line box: 0 the petrol slope, 4 M, 8 Q.
    virtual void MostroDatoG(int indice, const QString &testo) = 0;
    // DatoDC(6): the correction in percent.
    virtual void MostroCorrezione(const QString &testo) = 0;
    // DatoDC(7): the error of the last correction in percent, on its back colour.
    virtual void MostroErrore(const QString &testo, std::uint32_t sfondo) = 0;
    // StatiMacchina(1): changeover instruction n (VisualizzoIndicazioneCommutatore).
    virtual void MostroIndicazioneCommutatore(int n) = 0;
    // The instruction line Segnalazione and the warning line Segnalazione1: the text of key
    // chiave of [MappaLight], an empty key empties the line.
    virtual void MostroSegnalazione(const QString &chiave) = 0;
    virtual void MostroSegnalazione1(const QString &chiave) = 0;
    // The run's successful end on the warning line, in the colour of a result, not of an
    // error.
    virtual void MostroCompletamento(const QString &chiave) = 0;
    virtual void AbilitoPulsante(PulsanteLight pulsante, bool abilitato) = 0;
    virtual void MostroPulsante(PulsanteLight pulsante, bool visibile) = 0;
    // Read-backs: the displacement typed in DatoCil(2), the position of the error-correction
    // scroll bar PercErr (percent, -100..100) and the text DatoDC(7) shows.
    virtual QString TestoCilindrata() const = 0;
    virtual int PosizionePercErr() const = 0;
    virtual QString TestoErrore() const = 0;
};

// The texts of ModiLight's line fields after a read (DatoDC(4) minimum QD, DatoDC(5) M,
// DatoDC(1) Q, DatoTOn TON min in ms).
struct TestiLinea
{
    QString QDMinimo, M, Q, TonMin;
};

class VistaModiLight : public ecu::VideataParametri, public VistaStatoLight
{
public:
    // Both sliders put on CorrezioniLight without acting on the change (each disabled, set,
    // enabled again): ModiQD and DatoDC(3) the MINIMO position, ModiM and DatoDC(0) MARCIA.
    virtual void PosizionoCorrezioni(int minimo, int marcia) = 0;
    virtual void MostroLinea(const TestiLinea &testi) = 0;
    // The line the ECU answered is stored and shown: what the ECU holds.
    virtual void LineaLetta() {}
    // Refused (slot 13 = 1): [ModiLight] "SEGNALAZIONE.0", both BoxTar frames and Avanzate
    // disabled; otherwise Segnalazione empty and those three enabled.
    virtual void MostroRifiuto(bool rifiutata) = 0;

    // The live values of an 0xA8 answer, and the tooltips of Grafico and SegnaLambda when given.
    virtual void MostroDatiA8(const DatiA8ModiLight &dati) = 0;
    // The tooltip of Grafico1: the petrol injection time of the point charted, in ms.
    virtual void MostroSuggerimentoBenzina(const QString &testo) = 0;
    // The two small charts sharing the ring of points: Grafico, lambda 1 (the ranges of
    // catalogue channel 5, first value of a point), and Grafico1, the petrol injection time
    // in ms (channel 8, second value). The screen's load sets their scales (horizontal 0 to
    // 300) and empties the ring; every scale the live step sets spans 0 to 100.
    virtual ecu::VistaGraficoVideata &GraficoLambda() = 0;
    virtual ecu::VistaGraficoVideata &GraficoBenzina() = 0;
};

// The screen in front when it implements the view, else an empty view that does nothing.
VistaMappaLight &vistaMappaLight();
VistaModiLight &vistaModiLight();

} // namespace screens
