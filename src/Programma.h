#pragma once

// Wires the whole program before its start-up runs: each group plugs its answer handlers into
// the link, its screens into the menus and its initialisation into the start-up. The program's
// main and the tests that run the whole program call it alike.
void PreparoProgramma();
