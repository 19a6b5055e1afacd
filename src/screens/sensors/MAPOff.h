#pragma once
// The offline editor of the manifold-pressure (MAP) sensor's two-point calibration: its
// electrical values lie in 0..1024, and a save recomputes the coefficients only for a MAP
// sensor fitted and calibrated by the installer (bits 1 and 5 of record 164).
#include "screens/sensors/PressioneOff.h"

namespace screens {

class MAPOff : public PressioneOff
{
public:
    explicit MAPOff(QWidget *parent = nullptr);

    platform::ControlArray<platform::Label> &LabMAP = Lab;
    platform::ControlArray<platform::Label> &LabTarMAP = LabTar;
    platform::ControlArray<platform::Label> &DatiTarMAP = DatiTar;
};

// Registers the editor under "MAPOff" (tuning option 5 offline).
void RegistroMAPOff();

} // namespace screens
