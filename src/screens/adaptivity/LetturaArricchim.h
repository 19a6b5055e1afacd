#pragma once
// The online self-adaptivity screen's start reads and its live record on the screen; the
// reads and their decoding are ecu/adaptivity/LetturaArricchim.h.
#include "ecu/adaptivity/LetturaArricchim.h"
#include "screens/adaptivity/VistaArricchim.h"

namespace screens {

namespace CodiceLetturaArricchim = ecu::CodiceLetturaArricchim;
using ecu::AssiArricchim;
using ecu::DatiArricchim;
using ecu::DecodificoAssiArricchim;
using ecu::DecodificoDatiArricchim;
using ecu::DecodificoRigaArricchim;
using ecu::LidAssiArricchim;
using ecu::ListaLettureArricchim;
using ecu::LunghezzaAbilitazione;
using ecu::LunghezzaAssi;
using ecu::LunghezzaRigaMappa;
using ecu::RigaArricchim;
using ecu::VociLetturaArricchim;

// A row read into the planes (a re-read keeps the opening copies) and shown on its grid; a
// state row colours the same cells of the petrol and enrichment grids (the grid's own colour
// for a state without colour on a re-read, the cell as it was at the opening read).
void MostroRigaLetta(VistaArricchim &vista, const RigaArricchim &riga, bool riapertura);
// The enable byte read: the two enable records (all copies), the boxes set silently, the
// tabs enabled or disabled; a disabled tab is never left in front (the state tab comes).
// The byte is kept as the one the ECU holds.
void MostroAbilitazioneLetta(VistaArricchim &vista, int byte);

} // namespace screens
