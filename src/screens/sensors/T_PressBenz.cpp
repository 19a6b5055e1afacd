/*
 * Supplies the petrol-pressure descriptor that both the T_PressBenz constructor and
 * RegistroT_PressBenz hand to the shared pressure-screen code; the factory lambda makes a new
 * screen at each call and gives it away as a unique_ptr.
 */
#include "screens/sensors/T_PressBenz.h"

#include "ecu/live/DatiTaratura.h"

namespace screens {

namespace {

constexpr DescrizionePressione DescrizioneT_PressBenz{SensorePressione::PressBenz, "T_PressBenz", "LabPBenz", "LabTarPBenz",
                                           "DatiTarPressBenz", "LABPBENZ.", "LABTARPBENZ.",
                                           ecu::Grandezza::PressBenzina, false, false};

} // namespace

T_PressBenz::T_PressBenz(QWidget *parent) : VideataPressione(DescrizioneT_PressBenz, parent) {}

void RegistroT_PressBenz()
{
    RegistroVideataPressione(DescrizioneT_PressBenz,
                             [](QWidget *parent) { return std::make_unique<T_PressBenz>(parent); });
}

} // namespace screens
