/*
 * Describes the MAP sensor to the shared pressure-screen code: the T_MAP constructor and
 * RegistroT_MAP pass on the same constant descriptor, so the screen and its registration cannot
 * disagree.
 */
#include "screens/sensors/T_MAP.h"

#include "ecu/live/DatiTaratura.h"

namespace screens {

namespace {

constexpr DescrizionePressione DescrizioneT_MAP{SensorePressione::MAP, "T_MAP", "LabMAP", "LabTarMAP", "DatiTarMAP",
                                           "LABMAP.", "LABTARMAP.", ecu::Grandezza::MAP, true, true};

} // namespace

T_MAP::T_MAP(QWidget *parent) : VideataPressione(DescrizioneT_MAP, parent) {}

void RegistroT_MAP()
{
    RegistroVideataPressione(DescrizioneT_MAP, [](QWidget *parent) { return std::make_unique<T_MAP>(parent); });
}

} // namespace screens
