#pragma once
// The offline editor of the petrol-pressure sensor's two-point calibration: its electrical
// values have no range of their own, a save recomputes the coefficients for a fitted sensor
// (bit 3 of record 163), and the TKR models give the pressures in bar.
#include "screens/sensors/PressioneOff.h"

namespace screens {

class PressBenzOff : public PressioneOff
{
public:
    explicit PressBenzOff(QWidget *parent = nullptr);

    platform::ControlArray<platform::Label> &LabPBenz = Lab;
    platform::ControlArray<platform::Label> &LabTarPBenz = LabTar;
    platform::ControlArray<platform::Label> &DatiTarPressBenz = DatiTar;
};

// Registers the editor under "PressBenzOff" (tuning option 6 offline).
void RegistroPressBenzOff();

} // namespace screens
