#pragma once
// What the calibration files group plugs into the program before the start-up runs: the
// reset of its state among the start-up's initialisations. The archive's screens register
// from their own library (PreparoVideateArchivio).

namespace files {

void PreparoFile();

} // namespace files
