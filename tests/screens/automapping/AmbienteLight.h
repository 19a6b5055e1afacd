#pragma once
// Surroundings of the light set's tests: the ECU model's fakes, the light state and the write
// queue reset, the light arms registered, and stub views of the two light screens that record
// what the handlers do to them (VisteLightFinte.h).
#include "ecu/Ambiente.h"
#include "screens/installation/AmbienteImpianto.h"

#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "kline/StatoLink.h"
#include "screens/automapping/BracciLight.h"
#include "screens/automapping/VisteLight.h"
#include "screens/CodaScritture.h"
#include "VisteLightFinte.h"
#include "screens/Prove.h"

#include <string>
#include <vector>

namespace provalight {

class AmbienteLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        shell::ImpostoEdizione(QStringLiteral("93"));
        ecu::ImpostoLimiti(p, true);
        ecu::statoLight().reset();
        screens::codaMessaggi().Svuoto();
        screens::prove::ImpostoServiziCoda(&coda);
        screens::RegistroBracciLight();
    }
    void TearDown() override
    {
        screens::prove::ImpostoServiziCoda(nullptr);
        ecu::statoLight().reset();
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }
    // The screen in front and its id.
    void InFronte(ecu::VideataParametri &vista, int videata)
    {
        ecu::ImpostoVideataInFronte(&vista);
        shell::stato().VideataAttiva = videata;
    }
    ecu::ParametroCentralina &Slot(int s) { return p.ParametriLight[std::size_t(s)]; }
    static QByteArray Hex(const char *t) { return QByteArray::fromHex(t); }

    provaimpianto::CodaFinta coda;
    MappaLightFinta mappa;
    ModiLightFinta modi;
    ecu::Parametri &p = ecu::parametri();
    ecu::StatoLight &s = ecu::statoLight();
};

} // namespace provalight
