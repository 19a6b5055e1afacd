#pragma once
// The diagnosis writers of the sensor screens. The throttle-position, lambda-probe and
// RPM-signal screens carry a check box that switches on the fault code watching their sensor
// (P1120, P1130 for probe 0 and P1150 for probe 1, P1335). When such a screen saves its set
// into a parameter image, its save calls the writer of its code on the image it holds open;
// the writer then, for code k with the screen's flag F (1 ticked) and its saved copy S:
//   1. online, when the connected ECU cannot run the code (its software below the code's
//      minimum version, or its identification declared no diagnostics), clears the code's
//      enable bit and stops, S unchanged; online with the code not foreseen it stops
//      without touching the image;
//   2. otherwise sets the enable bit to F, and when the code has just been switched on (F 1,
//      S 0) writes its defaults: the eight characteristic values (the conversion values
//      millivolts into converter points, P1120's physical thresholds percent into throttle
//      values), the switch-back-to-petrol bit from its default state, the buzzer and
//      check-lamp bits from their current state (Attiva), and the default of each of its
//      additional parameters for the fuel of the image's record 161 that no other enabled
//      code uses; then S := F.
// Offline the gate of step 1 does not apply. Records and bits follow Numerazione.h; bits are
// set and cleared on the record's value rounded to a whole number, so a negative word stays
// negative. The writers expect the fault-code table to have been built; they change only the
// image, never the table. A failed read or write of the image (ecu::ErroreFile) and a default
// that does not fit an ECU word (ecu::ErroreValore) are thrown to the calling save, which has
// then written nothing: it works on a copy of the file.
#include "ecu/FileLavoro.h"

namespace diagnostics {

// Throttle-position sensor, P1120: the flag DiagnosiTPS and its saved copy (0 or 1).
void SalvoDiagnosiTPS(ecu::FileRecord &immagine, int &diagnosiTPS, int &diagnosiTPSSalvata);
// Lambda probe 0 (P1130) or 1 (P1150): the flags Diagnosi and DiagnosiSalvata of
// ecu::parametri().SondaLambda[sonda].
void SalvoDiagnosiLambda(ecu::FileRecord &immagine, int sonda);
// RPM signal, P1335: the flag DiagnosiGiri and its saved copy (0 or 1).
void SalvoDiagnosiGiri(ecu::FileRecord &immagine, int &diagnosiGiri, int &diagnosiGiriSalvata);

// The writer of code k (0..47) with a screen's flag; salvata is its saved copy.
void SalvoDiagnosiCodice(ecu::FileRecord &immagine, int k, bool flag, bool &salvata);

// False when a code other than escluso (0..47) whose enable bit is set in the image lists the
// additional parameter (1..34) among its P_Agg; true otherwise.
bool ControlloUsoAggiuntivo(int parametro, int escluso, ecu::FileRecord &immagine);

} // namespace diagnostics
