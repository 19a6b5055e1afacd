#pragma once
// The answers of the light set on the three screens that read it and the confirmations of
// its writes. Each arm decodes into the records and the light state itself (src/ecu/automapping)
// and reaches the screens only through their views (VisteLight.h).
//
// Parameter-set answers:
// - 0x61 0xD0, accepted with MappaLight in front under 272, ModiLight under 280 and the
//   self-adaptivity screen under 202 (anything else is dropped, the time-out running on);
//   an answer other than 18 data bytes takes the failure path with nothing stored.
//   MappaLight: the next start read, and at the end of the list the display routine, then the
//   opening (refused / ready, the run armed at state 1 / the MAP-sensor box). The start list
//   is stopped there, so a later link loss does not read the set again over the run: the run
//   is suspended and resumes from what it holds.
//   ModiLight: the sliders back on CorrezioniLight, the minimum QD and base QD into Portata 0
//   and 1 of the gas points, the line's texts, then the view told that the ECU holds it; at the end of the queue the refusal shown or
//   not. Self-adaptivity screen: M and Q into both copies of ValoriAutoadattativita, the list
//   going on (its end through the screen's display routine).
// - 0x61 0xBC 0x40 under 272: the enable byte into Valore and ValoreSalvato of both
//   AbilArricchimento records (the table (b AND 0xF5) = 0x05, the self-adaptivity
//   (b AND 0xFA) = 0x0A); an answer without exactly its byte takes the failure path; another
//   row stores nothing. Then the next start read.
// Write confirmations (by request code, whatever the screen in front):
// - 0x7B 0x7C for 270, 271, 273; 0x7B 0xD0 for 271, 273, 274, 281, 282; 0x7B 0xCE for 271,
//   281, 282. Each stops the answer timer, pauses and sends the next queued write; at the end
//   of the queue, by code: 270 (a single write) the state one back; 271 the phase end
//   (0xCE: only the screen given back); 273 the screen closed, SalvaORB asked for outside the
//   guided installation when its option's element 10 of VideataModificata is set, whichever
//   write of the queue came last; 274 the run started; 281 ModiLight given back; 282 closed.
//   While a further write goes out no other request may be sent.
#include "screens/automapping/VisteLight.h"

namespace screens {

// The ModiLight texts of a line with this minimum QD: the QD "#0" on model 93, QD / 1024
// "#0.00" on the others; M and Q "#0"; TON min in ms "#0.00".
TestiLinea TestiLineaModiLight(double qdMinimo);

// The base QD of a minimum QD with the MINIMO slider at minimo: qdMinimo x 100 / (minimo +
// 100). The slider never rests below -99; a position at or below -100 counts as -99.
double QDBaseLight(double qdMinimo, int minimo);

// Registers the arms above with ecu::BracciLettura() and ecu::BracciScrittura(), the live
// arms of BracciLiveLight.h and the acquisition engine as their step (AcquisizioneLight.h) (at
// start; tests again after ecu::AzzeroBracci()).
void RegistroBracciLight();

} // namespace screens
