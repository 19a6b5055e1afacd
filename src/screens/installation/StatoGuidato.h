#pragma once
// The guided installation's use of the ECU records and the working parameter file.
#include "shell/SequenzaGuidata.h"

namespace screens {

// Records 163 (AbilSensori) and 164 (ConfigSensori) of the working parameter file; 0 for a
// record that is missing or not numeric.
shell::ParoleInstallazione ParoleDaFileLavoro();

constexpr int RecordAbilSensori = 163;
constexpr int RecordConfigSensori = 164;

// Moving forward in the guided installation: the TKR models have the petrol-pressure sensor
// (bit 3 of AbilSensori set), the other models neither it nor the PWM pump (bits 3 and 2
// cleared). Outside the guided installation, or going back, nothing changes.
void AggiornoStatoGuidato();

} // namespace screens
