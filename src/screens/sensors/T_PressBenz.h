#pragma once
// The online calibration screen of the petrol-pressure sensor: its two points are taken
// whenever the sensor is fitted, equal points included; in the TKR models the points are in
// bar and carry the engine speed they were taken at. It is never a step of the guided
// installation but has the guided buttons.
#include "screens/sensors/VideataPressione.h"
#include "shell/Stato.h"

namespace screens {

class T_PressBenz : public VideataPressione
{
public:
    explicit T_PressBenz(QWidget *parent = nullptr);

    platform::ControlArray<platform::Label> &LabPBenz = Lab;
    platform::ControlArray<platform::Label> &LabTarPBenz = LabTar;
    platform::ControlArray<platform::Label> &DatiTarPressBenz = DatiTar;
};

constexpr int CodiceT_PressBenz = shell::CodiceVideata::T_PressBenz;

// Registers the screen under "T_PressBenz" (tuning option 6) with its link steps and its
// live arm.
void RegistroT_PressBenz();

} // namespace screens
