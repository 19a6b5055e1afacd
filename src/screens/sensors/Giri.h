#pragma once
// The RPM-signal parameter set (ecu/sensors/ParametriGiri.h) as the RPM-signal screen uses it:
// loading it from the working parameter file, saving it back, the change test and queueing its
// write to the ECU. The screen is online only and uses "ORBMAPPA.TMP"; the routines also
// follow the offline rules, which differ only in the diagnosis flag.
//
// Beside the set, the diagnosis of fault code P1335 (RPM signal) is bit 2 of record 483; the
// screen's flag and its saved copy are DiagnosiGiri and DiagnosiGiriSalvata of
// diagnosiImpianto(), the same the installation reader loads.
#include <QString>

namespace screens {

// Reads records 161..164 and 370..380 into Valore, ValoreSalvato and ValoreFile of the set
// (the user units of the file column; a record that is not a whole number reads as 0, so
// 372 reads as 87.5 %, 376 as 12.5 % and 375 as 10000 rpm), keeps the period of 375 with
// the rpm it gave, and the diagnosis flag and its copy from bit 2 of 483: offline always,
// online when P1335 is foreseen and the ECU's software reaches its minimum version, else 0.
// Everything is taken only when the whole file was read: false, with nothing changed, when
// the file is missing or cannot be read.
bool PrendoDatiFileGiri(const QString &percorso);

// Writes records 161..164 and 370..376 from Valore in ECU units (377..380 are never saved);
// the diagnosis flag cleared first when the signal source is 0 or differs from its saved
// copy, then P1335's enable written by diagnostics::SalvoDiagnosiGiri (the code's defaults
// too when it has just been switched on). The file is written through a copy that takes its
// place only when complete; then ValoreSalvato and ValoreFile follow Valore, the period
// written is kept with its rpm, and online ParametriModificati := not ProceduraGuidataAttiva.
// False, with neither the file nor any copy or flag changed, when the file is missing, a
// value does not fit its record's ECU word, or a read or write fails; the caller tells the
// installer.
bool SalvoParametriGiri(const QString &percorso);

// True when a field's Valore differs from its ValoreSalvato, or the diagnosis flag from its
// saved copy.
bool ControlloCambiamentiGiri();
// True when the engine-speed signal is set to none while its saved copy had one: keeping the
// change takes the signal away.
bool SegnaleTolto();

// The write 0x3B 0xC8 of the chosen copy (0 Valore, 1 ValoreSalvato; another number sends
// the LID alone) into entry indice (0..119) of the write queue with the answer code and a
// 2000 ms time-out, the end mark in the next entry, and the queue started from entry 0 with
// a 100 ms send interval. Throws ecu::ErroreValore, queueing nothing, when a value does not
// fit its field, and std::out_of_range for an index outside the queue.
void MandoParametriGiri(int indice, int copia, int codice);

} // namespace screens
