#pragma once
// The acquisitions archive's screens registered under their form names: "Memorf", which the
// chart screen's Start_Mem key opens over it, and "MemorfOFF", diagnostics option 2 offline.
namespace screens {

void PreparoArchivioAcquisizioni();

} // namespace screens
