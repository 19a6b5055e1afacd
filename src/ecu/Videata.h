#pragma once
// What the answer handlers of the ECU model do to the screen in front goes through this
// interface: the screen implements the hooks it needs and registers itself while it is in
// front. The handlers decode into the records and files themselves, so they are tested with
// a stub screen and no display.
#include <QString>

#include <array>
#include <cstdint>

namespace ecu {

struct VociGiri;
struct ArgomentiStatoMappa;

class VideataParametri
{
public:
    virtual ~VideataParametri() = default;

    // The screen's display routine at the end of its read list.
    virtual void VisualizzoDati() {}
    // The screen's form enabled again.
    virtual void Abilito() {}
    // Leaves the screen: guided -> next step of the guided installation, else the main menu.
    virtual void Chiudo(bool /*guidata*/) {}
    // Back to the main menu directly (VideataAttiva 0, requests stopped, menu shown).
    virtual void TornoAlMenuPrincipale() {}

    // The six status bytes have just been stored in status words 0..5 of the current sample.
    virtual void StatoCentralina(const std::array<std::int16_t, 11> & /*stato*/) {}
    // The last confirmation of a write queue (or a single write) with this LID and code;
    // called before the screen is closed for an exit code.
    virtual void FineScrittura(int /*lid*/, int /*codice*/) {}
    // The last step of the start-up list after a data-definition answer for this LID.
    virtual void FineDefinizioneDati(int /*lid*/) {}
    // A read arm has just stored the parameter set of this LID into the records, before its
    // list goes on: the screen shows what it shows of the set as it is read.
    virtual void SetLetto(int /*lid*/) {}

    // The RPM-signal set (0x61 0xC8), ecu/sensors/ParametriGiri.h. Its values have just been
    // stored, whatever the screen and the code: the items they select in the three fixed lists.
    virtual void SelezionoVociGiri(const VociGiri & /*voci*/) {}
    // Its start read on its own screen: the signal-type lists filled for the installation
    // byte now in the set, then the controls set from the set and enabled.
    virtual void CaricoSegnaliGiri() {}
    virtual void AbilitoControlliGiri() {}
    // The calibration frame: 0 starts the automatic calibration, 1 the advanced panel.
    virtual void VisualizzoSegnaleGiri(int /*stato*/) {}

    // The end of a calibration screen's start read inside the guided installation: the
    // throttle set (0x61 0xCC, ecu/sensors/TaraturaTPS.h) with the sensor fitted offers the
    // calibration; the lambda-probe set (0x61 0xBA, ecu/lambda/SetLambda.h) chooses the first
    // fitted probe.
    virtual void EnableTaratura() {}
    // The end of the self-adaptivity screen's start list: the state-map tooltip from these.
    virtual void TooltipStatoMappa(const ArgomentiStatoMappa & /*argomenti*/) {}
    // The transient screen's own step after the closing of its read list (display, request
    // code, list, form, pointer, sending).
    virtual void ChiusuraLetturaTranRil() {}
    // The transient screen's start reads (ecu/transients/SetTransitori.h): the throttle maximum
    // box Soglia(10) given its text, or disabled when the ECU's set carries none; a cold-start
    // box DatoFreddo(i) given its text; the resets of the classic thresholds and flows (records
    // and cells) when no throttle sensor is fitted, before their writes.
    virtual void MostroSogliaTPS(const QString & /*testo*/) {}
    virtual void DisabilitoSogliaTPS() {}
    virtual void MostroDatoFreddo(int /*indice*/, const QString & /*testo*/) {}
    virtual void AzzeroTransitori() {}
    virtual void AzzeroRilasci() {}
};

// The screen in front; nullptr when it registers none (a stand-in without effects is used).
// It belongs to the screen that registered last.
void ImpostoVideataInFronte(VideataParametri *videata);
VideataParametri &videataInFronte();
// A closing screen gives its place up: cleared only while it is still its own, so that a
// screen opened meanwhile keeps it.
void LiberoVideataInFronte(const VideataParametri *videata);

} // namespace ecu
