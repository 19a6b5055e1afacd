#pragma once
// What the programming group plugs into the program before the main window loads: the check
// of the software and loader files, run by the main window's load before the menu shows, and
// the parameter image writer the software update's backup uses.

namespace programming {

void PreparoProgrammazione();

} // namespace programming
