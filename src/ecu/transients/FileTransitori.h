#pragma once
// The transient and release values (SetTransitori.h) in a parameter file and map file pair:
// loading them, saving them back, the change test, and the working file following the writes
// the ECU took. The online screen works on "ORBMAPPA.TMP" and "MAPPA.TMP", the offline editor
// on the chosen set's files.
//
// Families: the film-model family (EdizioneV93M) holds ParametriTR, the open-loop strategy and
// the settings of lambda probe 1; the classic family the threshold and flow vectors, the
// scalar thresholds and the enable. Both hold the changeover to petrol and the cold start,
// and take BreakpointGiri from map lines 30..46.
//
// Parameter-file records (a record that is not a whole number takes the fallback named):
//   classic   417..432 transient thresholds (-1), 433..448 transient flows (factor; -100 %),
//             449..464 release thresholds (0), 465..480 release flows, 195 and 196 the exit
//             thresholds (0, then held), 197, 191 the filter time constant and hold (-1),
//             193 hold + fade, 198, 192, 194 the release side, 199 the throttle maximum
//             (from software 8; 100 % below), 190 the enable (1 only when exactly 1);
//   film      188, 189, 185, 186, 372, 250, 184 (0 reads 8000), 187 (1 only when exactly 1)
//             ParametriTR 0..7 in that order of elements 0..5, 6, 7; 417..432 the open-loop
//             table (-1), 190 its enable (held 0..1), 191 the delta; 260..264 probe 1;
//   both      162..164 the screen copies of the installation words; 225, 226, 227 (/5),
//             330, 331, 340 (factor), 343, 344 (hold + fade), 341, 342, 345, 346 (throttle)
//             DatiRitorno 0..11 (-1); 320 the enleanment (0), 321, 322 the water temperatures
//             (-40 degrees).
// The throttle maximum is read from software 8 on but written only above 8: at 8 it is left
// out of the writes and of the change test. The version is the ECU's online and the set's
// own (characters 6 to 8 of its software identifier) offline.
#include "ecu/transients/SetTransitori.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace ecu {

// The software identifier line of a set's parameter file, by the file's path.
using SoftwareDelSet = std::function<QString(const QString &fileParametri)>;

// The software version the group's values belong to: the connected ECU's online, the one of
// the set last read by PrendoDatiFileTranRil offline.
int VersioneTranRil();
// True when SoglieTranRil 10 is written (to the ECU and the files) at that version; otherwise
// its box is read-only.
bool SogliaTPSScrivibile();

// Fills the records of the family in force and of both families into all four copies (the
// screen copies of 162..164 and the probe settings into Valore and ValoreSalvato), the words
// they were read as remembered, and BreakpointGiri from the map file, from whichever of the
// two files exists: true when each existing file was read to its end. A missing parameter
// file leaves its records as they were and the map file is still read; a missing map file
// keeps BreakpointGiri. False when neither exists, or when a file cannot be read or a record
// read holds no word (FileRecord::ValoreRichiesto, the file and the line recorded): a failed
// parameter file changes nothing and the map file is then not read, a failed map file keeps
// BreakpointGiri. Offline the set's version is taken from softwareSet's line for the parameter
// file, asked only when that file exists.
bool PrendoDatiFileTranRil(const QString &fileParametri, const QString &fileMappe, const SoftwareDelSet &softwareSet);

// Writes the records of the family in force and of both families into an existing parameter
// file through a copy that takes its place when complete (187 only in the KPW edition, 199
// only when SogliaTPSScrivibile, the changeover to petrol only when SegnaleGiriTranRil is
// exactly 1); a value the installer did not change goes back as the word it was read as.
// Afterwards every written element's ValoreSalvato follows Valore (ValoreFile too for the
// vectors, ParametriTR and the open-loop values) and online ParametriModificati := not guided.
// False, with neither the file nor any copy changed, when the file is missing, a value does
// not fit its word, or a read or write fails.
bool SalvoTaratureTranRil(const QString &fileParametri);

// The classic family without the throttle sensor (bit 0 of AbilSensoriTranRil clear): the
// transient and release group is no setting of the installer there (the opening resets it,
// the exit neither asks for it nor writes it back), so the working parameter file follows
// each of its writes the ECU took. For a write 0x3B 0xB0..0xB3 in that case the records it
// carried take its words, through a copy that takes the file's place, only when one differs
// (cambiato then says so); any other write changes nothing. False, the file as it was, when
// the file is missing or cannot be read or written, or the write is shorter than its words.
bool RiportoScritturaTransitori(const QString &fileParametri, const QByteArray &scrittura, bool &cambiato);

// True when a value of the group the screen can change differs from its saved copy: the
// film-model values (ParametriTR 7 only in the KPW edition), or in the classic family with
// the throttle sensor fitted (bit 0 of AbilSensoriTranRil) the vectors, SoglieTranRil 0, 2,
// 3, 5, 7, 8 (10 when it is written) and the enable; then the changeover to petrol when
// SegnaleGiriTranRil is exactly 1 and the cold start always.
bool ControlloCambiamentiTranRil();

} // namespace ecu
