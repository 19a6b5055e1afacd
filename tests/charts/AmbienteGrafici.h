#pragma once
// Fixture of the chart tests: the live state emptied and the channel catalogue built.
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace charttests {

class AmbienteGrafici : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ecu::statoLive().reset();
        ecu::stato().reset();
        ecu::ImpostoTempoAcqDati({});
        ecu::InizializzoCanali();
        platform::setClock(&orologio);
    }
    void TearDown() override
    {
        platform::setClock(nullptr);
        ecu::ImpostoTempoAcqDati({});
    }

    static ecu::CanaleCatalogo &Canale(int c) { return ecu::statoLive().CatalogoCanali.at(std::size_t(c)); }

    // The clock the sample times are measured on.
    platform::FakeClock orologio;
};

} // namespace charttests
