#pragma once
// What the screens plug into the program before the main window loads: the screen of every
// group registered by its form name, and the opening of the screen chosen in the menu once
// the reading screen has read the ECU image. It sits with the main menu, above the groups,
// since it names them all.

namespace screens {

void PreparoSchermate();

// The screen of a menu option in the current mode; nothing when the option has none.
void AproVoceScelta(int gruppo, int opzione);

} // namespace screens
