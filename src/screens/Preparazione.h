#pragma once
// What the screens group plugs into the program before the main window loads: each screen
// registered by its form name, and the opening of the screen chosen in the menu once the
// reading screen has read the ECU image.

namespace screens {

void PreparoSchermate();

// The screen of a menu option in the current mode; nothing when the option has none.
void AproVoceScelta(int gruppo, int opzione);

} // namespace screens
