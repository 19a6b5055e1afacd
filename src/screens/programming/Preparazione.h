#pragma once
// The programming screens registered by their form names, with their link steps, before the
// main window's menu can open them; the end of the program a reset answer may ask for.

namespace screens {

void PreparoVideateProgrammazione();

} // namespace screens
