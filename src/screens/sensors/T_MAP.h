#pragma once
// The online calibration screen of the manifold-pressure (MAP) sensor: its two points are
// taken at idle and with the engine off, as the live engine state allows (the frames are
// enabled only while the engine is off or idling), and a point equal to the other one is
// refused. It is also the MAP step of the guided installation.
#include "screens/sensors/VideataPressione.h"
#include "shell/Stato.h"

namespace screens {

class T_MAP : public VideataPressione
{
public:
    explicit T_MAP(QWidget *parent = nullptr);

    platform::ControlArray<platform::Label> &LabMAP = Lab;
    platform::ControlArray<platform::Label> &LabTarMAP = LabTar;
    platform::ControlArray<platform::Label> &DatiTarMAP = DatiTar;
};

constexpr int CodiceT_MAP = shell::CodiceVideata::T_MAP;

// Registers the screen under "T_MAP" (tuning option 5, guided step) with its link steps and
// its live arm.
void RegistroT_MAP();

} // namespace screens
