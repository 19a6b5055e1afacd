#pragma once
// Fixture of the chart tests: the live state emptied and the channel catalogue built.
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"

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
    }
    void TearDown() override { ecu::ImpostoTempoAcqDati({}); }

    static ecu::CanaleCatalogo &Canale(int c) { return ecu::statoLive().CatalogoCanali.at(std::size_t(c)); }
};

} // namespace charttests
