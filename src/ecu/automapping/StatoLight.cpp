/*
 * Keeps the single state object of the light auto-mapping and moves its phase number on.
 * PreparoRunLight clears the run, AvvioRunLight or ConfermoAvvioLight starts it at phase 1, and
 * the confirmed writes carry it through the gas points. A time-out or a negative answer parks an
 * acquiring run in phase 131, which ConfermoCorrezioneLight and ConcludoFaseLight leave alone.
 */
#include "ecu/automapping/StatoLight.h"

#include "ecu/automapping/LineaLight.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

StatoLight &statoLight()
{
    static StatoLight s;
    return s;
}

void AzzeroCorrezioniLight()
{
    statoLight().CorrezioniLight = {0, 0};
}

void PreparoRunLight()
{
    StatoLight &s = statoLight();
    // A fresh object supplies the opening values, so the defaults in the struct rule. The slider
    // positions, the last queued factor and the loop's counters are not reset here.
    const StatoLight iniziale;
    s.AcquisizioneLightAttiva = false;
    s.FaseLight = FaseRun::Nessuna;
    s.FaseLightPrecedente = 0;
    s.SospesaDaRifiuto = false;
    s.PrimoAvvioLight = true;
    s.ErroreMassimoLight = iniziale.ErroreMassimoLight;
    s.DeltaPortataIniziale = iniziale.DeltaPortataIniziale;
    s.KCarburante = shell::edizione().CostanteLight;
    s.MAPZeroLight = iniziale.MAPZeroLight;
    s.AcquisizioniBenzina = AcquisizioneLight();
    s.AcquisizioniGas = AcquisizioneLight();
    s.TOnMinCutOffLight.reset();
    s.ErroreCorrezioneLight.reset();
}

AperturaMappaLight StatoAperturaMappaLight(const Parametri &p)
{
    const auto &l = p.ParametriLight;
    if (l[SlotLight::Rifiuto].Valore == 1.0)
        return AperturaMappaLight::Rifiutata;
    // Only bit 1 counts: a value of 2 or 3 gives Pronta, 1 or 4 gives SenzaMAP.
    const auto config = std::llround(l[SlotLight::ConfigSensori].Valore);
    return (config >> 1) & 1 ? AperturaMappaLight::Pronta : AperturaMappaLight::SenzaMAP;
}

void AvvioRunLight()
{
    StatoLight &s = statoLight();
    s.AcquisizioneLightAttiva = true;
    s.FaseLight = FaseRun::AttesaMinimo;
    s.PrimoAvvioLight = true;
}

void ConfermoCorrezioneLight()
{
    StatoLight &s = statoLight();
    if (s.FaseLight == FaseRun::Sospesa)
        return;
    s.FaseLight = s.FaseLight == 99 ? 100 : s.FaseLight - 1;
}

PassoFase ConcludoFaseLight()
{
    StatoLight &s = statoLight();
    PassoFase passo;
    switch (s.FaseLight) {
    case FaseRun::AttesaGas:
        passo = {FaseRun::GasPunto2, "SEGNALAZIONE.3", true};
        break;
    case FaseRun::RettaPunto2:
        passo = {FaseRun::GasPunto1, "SEGNALAZIONE.4", false};
        break;
    case FaseRun::RettaPunto1:
        passo = {FaseRun::GasPunto0, "SEGNALAZIONE.5", false};
        break;
    // Without its own case a suspended run would fall into the default and be taken as finished.
    case FaseRun::Sospesa:
        passo = {FaseRun::Sospesa, nullptr, false};
        break;
    default:
        passo = {FaseRun::Finita, nullptr, false};
        break;
    }
    s.FaseLight = passo.fase;
    return passo;
}

void ConfermoAvvioLight()
{
    StatoLight &s = statoLight();
    // PrimoAvvioLight keeps its value here, unlike in AvvioRunLight.
    s.AcquisizioneLightAttiva = true;
    s.FaseLight = FaseRun::AttesaMinimo;
}

namespace {

void Sospendo(bool rifiuto)
{
    StatoLight &s = statoLight();
    // A second suspension must not record 131 over the phase the run was really in, or the
    // resumption would lose its place.
    if (s.FaseLight != FaseRun::Sospesa)
        s.FaseLightPrecedente = s.FaseLight;
    // Without an active acquisition the phase is recorded but stays as it is.
    if (s.AcquisizioneLightAttiva)
        s.FaseLight = FaseRun::Sospesa;
    s.SospesaDaRifiuto = rifiuto;
}

} // namespace

void SospendoPerTimeOut()
{
    Sospendo(false);
}

void SospendoPerRispostaNegativa()
{
    Sospendo(true);
}

} // namespace ecu
