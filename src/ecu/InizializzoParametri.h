#pragma once
// Start-up of the ECU model: the run state reset to "offline off, not linked, nothing in
// flight, main menu, nothing read" and every parameter record given its format, width and
// limits. Run once by the shell's start-up, after the language is chosen and before the
// main window is shown.
#include <functional>

namespace ecu {

// The keys of [ULTIMI_PERCORSI] of the settings file emptied at every start.
constexpr const char *ChiaviUltimiPercorsi[] = {"PROGARCHIVIO", "SALVAONLINE", "SALVAFILEONLINE",
                                               "SALVAOFFLINE", "SALVAFILEOFFLINE"};

void InizializzoParametri();

// The channel catalogue builder called by InizializzoParametri (installed by the live-data
// catalogue; nothing is called while none is installed).
void ImpostoInizializzoCanali(std::function<void()> inizializzoCanali);

// Registers InizializzoParametri with the shell's start-up.
void RegistroAvvio();

} // namespace ecu
