#pragma once
// What the programming group plugs into the program before the start-up runs: the reset of
// the programming run's globals among the start-up initialisations, the check of the
// software and loader files run by the main window's load before the menu shows, the
// parameter image writer the software update's backup uses, the download, routine and reset
// handlers with the link's dispatcher, and the write confirmations of the runs with the map
// image queue they send.

namespace programming {

void PreparoProgrammazione();

} // namespace programming
