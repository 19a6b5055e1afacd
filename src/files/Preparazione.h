#pragma once
// What the calibration files group plugs into the program before the start-up runs: the
// reset of its state among the start-up's initialisations and the screens of its utilities.

namespace files {

void PreparoFile();

} // namespace files
