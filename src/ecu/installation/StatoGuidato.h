#pragma once
// The guided installation's use of the ECU records and the working parameter file.
#include "ecu/installation/SetImpianto.h"
#include "shell/SequenzaGuidata.h"

namespace ecu {

// Records 163 (AbilSensori) and 164 (ConfigSensori) of the working parameter file; 0 for a
// record past the file's end; both 0, as for a file that cannot be read, when either holds no
// word (the installation screen refuses that file at its line).
shell::ParoleInstallazione ParoleDaFileLavoro();

// Moving forward in the guided installation: the TKR models have the petrol-pressure sensor
// (bit 3 of AbilSensori set), the other models neither it nor the PWM pump (bits 3 and 2
// cleared). Outside the guided installation, or going back, nothing changes.
void AggiornoStatoGuidato();

} // namespace ecu
