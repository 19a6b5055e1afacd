/*
 * Turns live answers into what the two light screens show and, on the mapping screen, into steps
 * of the run. An answer is decoded into the shared live data first, and the texts, the charts and
 * the step then work from there. The step is held as a function that the acquisition engine
 * installs, so this code does not call the engine directly.
 */
#include "screens/automapping/BracciLiveLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "platform/forms/NumberFormat.h"
#include "screens/automapping/VisteLight.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

namespace screens {

namespace {

namespace G = ecu::GrandezzaLight;
namespace V = shell::CodiceVideata;
using ecu::Risposta;

// Empty until installed, hence the test before the call: calling an empty std::function throws.
std::function<void()> passoAcquisizione;

// The step runs last, so its messages land on a screen that already shows the values it worked
// from.
void A8MappaLight(const Risposta &risposta)
{
    ecu::DecodificoDatiLightA8(risposta);
    VistaMappaLight &vista = vistaMappaLight();
    vista.MostroDatiA8(DatiA8PerMappaLight());
    // The bit as this answer reports it: a short answer says nothing about the sensor.
    const bool sensoreMAP = risposta.Lunghezza() >= ecu::PosizioneConfigSensoriA8
                            && (risposta.Byte(ecu::PosizioneConfigSensoriA8) & ecu::BitSensoreMAP);
    if (sensoreMAP && vista.AttendoSensoreMAP())
        vista.ChiudoBoxNoMappa();
    if (ecu::statoLight().AcquisizioneLightAttiva && passoAcquisizione)
        passoAcquisizione();
}

// An absent reading is passed on as an empty value, so both charts have an entry in the same call.
// Lambda is empty too when the probe's bit is off, whatever its text says.
void GraficiModiLight(VistaModiLight &vista)
{
    const auto &sensori = ecu::parametri().ParametriLight[ecu::SlotLight::AbilSensori];
    const std::optional<double> lambda =
        (int(sensori.Valore) & ecu::BitLambda1) ? ecu::NumeroLight(G::Lambda1) : std::nullopt;
    std::optional<double> benzina;
    if (const std::optional<double> tick = ecu::NumeroLight(G::TempoBenzina)) {
        benzina = shell::ConvertoTickInMs(*tick);
        vista.MostroSuggerimentoBenzina(platform::formatNumber(*benzina, u"#0.00"));
    }
    ecu::PassoGraficoVideata({{vista.GraficoLambda(), ecu::Canale::Lambda1, 0, lambda},
                              {vista.GraficoBenzina(), ecu::Canale::TONINJB, 1, benzina}});
}

void A8ModiLight(const Risposta &risposta)
{
    ecu::DecodificoDatiLightA8(risposta);
    VistaModiLight &vista = vistaModiLight();
    vista.MostroDatiA8(DatiA8PerModiLight());
    GraficiModiLight(vista);
}

void A9(const Risposta &risposta, VistaStatoLight &vista, bool cellaSempre)
{
    ecu::DecodificoDatiLightA9(risposta);
    vista.MostroDatiA9(DatiA9PerLight());
    if (const std::optional<int> cella = CellaDopoA9(cellaSempre))
        vista.MostroCellaCommutatore(*cella);
}

} // namespace

void ImpostoPassoAcquisizioneLight(std::function<void()> passo)
{
    passoAcquisizione = std::move(passo);
}

// Each of the two records gets one arm per screen, and the screen code tells them apart.
void RegistroBracciLiveLight()
{
    ecu::RegistroBracciLive &bracci = ecu::BracciDatiTempoReale();
    bracci.Registro(ecu::LidDatiLight1, {V::MappaLight}, &A8MappaLight);
    bracci.Registro(ecu::LidDatiLight1, {V::ModiLight}, &A8ModiLight);
    bracci.Registro(ecu::LidDatiLight2, {V::MappaLight}, [](const Risposta &r) { A9(r, vistaMappaLight(), true); });
    bracci.Registro(ecu::LidDatiLight2, {V::ModiLight}, [](const Risposta &r) { A9(r, vistaModiLight(), false); });
}

} // namespace screens
