#pragma once
// The RPM-signal screen's lookups in the sensor catalogue: ready-made RPM-signal sets, one row
// per kind of signal of the RPM-signal input ("GIRI", or "GIRI_SEMI" with the Varodex option,
// bit 3 of the installation byte), one per option for an engine without RPM connection
// ("GIRI_NONCOLLEGATI") and for a signal from the ignition coil ("BOBINA"). Each lookup opens
// the catalogue and closes it before it returns; no catalogue, no row or a row with a Null
// among its parameter columns applies nothing.
//
// Applying a row changes only Valore of ImpulsiRPM, TOut_Safety, PercWinTON (the column is
// the ECU value, percent x 1.28), GiriMaxAttendibilita, PercSafetyTOn (percent), PercWinDP
// (the step 0..8; outside, 7) and TOnMinCutOff (microseconds) in ParametriGiri; the installer
// confirms them on the screen, which writes them. A safety percentage that is no item of the
// safety list leaves that field as it was.
#include "catalog/Ricerca.h"
#include "ecu/sensors/ParametriGiri.h"

namespace screens {

// What a lookup found and applied, and the item of each fixed list the new values select (-1:
// the list keeps its item; PercWinTON and PercSafTON when no item equals the value). A row
// found with a parameter missing is found and not applied; a catalogue that does not open
// finds nothing.
struct RigaGiriApplicata
{
    bool trovata = false;
    bool applicata = false;
    ecu::VociGiri voci;
};

// Applies one row of the four tables; nothing when one of the eleven parameter columns
// (ImpulsiRPM .. TOnMinCutOff, Riservato1..4) is Null or not a number.
RigaGiriApplicata ApplicoParametriGiri(const catalog::Riga &riga);

// The lookup by the pulses the automatic calibration measured (ecu::statoGiri()): with a
// signal type measured, the first row of installation type 1, in the order of PER_IMPULSI,
// whose own pulse window lies within the measured one; with none, the row of installation
// type 0.
RigaGiriApplicata CercoParametriGiri(double tipoImpianto);

// The lookup by the signal type chosen in the screen's list: its first entry (voce 0) takes
// the row of installation type 0, any other the row of installation type 1 with that entry's
// ImpulsiRPM (its item data).
RigaGiriApplicata PrendoRigaSegnale(double tipoImpianto, int voce, int impulsiRPM);

// The lookup by the signal source: 0 (no RPM signal) the row of "GIRI_NONCOLLEGATI", 2
// (ignition coil) the row of "BOBINA", each keyed by the Varodex option; with the source 1
// the screen fills its signal-type lists instead (CaricoSegnaliGiri) and nothing is applied.
RigaGiriApplicata PrendoRigaSorgente(double tipoImpianto, int sorgente);

} // namespace screens
