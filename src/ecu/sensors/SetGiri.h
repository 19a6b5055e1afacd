#pragma once
// The RPM-signal parameter set (ecu/sensors/ParametriGiri.h) in the working parameter file
// "ORBMAPPA.TMP": loading it, saving it back and the change test. The routines also follow
// the offline rules, which differ only in the diagnosis flag.
//
// Beside the set, the diagnosis of fault code P1335 (RPM signal) is bit 2 of record 483; the
// screen's flag and its saved copy are DiagnosiGiri and DiagnosiGiriSalvata of
// diagnosiImpianto(), the same the installation reader loads.
#include "ecu/installation/SetImpianto.h"

#include <QString>

namespace ecu {

// Reads records 161..164 and 370..380 into Valore, ValoreSalvato and ValoreFile of the set
// (the user units of the file column), keeps the period of 375 with the rpm it gave, and the
// diagnosis flag and its copy from bit 2 of 483 when diagnosiLeggibile (offline always, online
// when P1335 is foreseen and the ECU's software reaches its minimum version), else 0.
// Everything is taken only when the whole file was read: false, with nothing changed and the
// cause recorded naming the file (and the line), when the file is missing or cannot be read or
// a record read holds no word (FileRecord::ValoreRichiesto).
bool PrendoDatiFileGiri(const QString &percorso, bool diagnosiLeggibile);

// Writes records 161..164 and 370..376 from Valore in ECU units (377..380 are never saved);
// the diagnosis flag cleared first when the signal source is 0 or differs from its saved
// copy, then P1335's enable written by scrivoDiagnosi (the code's defaults too when it has
// just been switched on). The file is written through a copy that takes its place only when
// complete; then ValoreSalvato and ValoreFile follow Valore, the period written is kept with
// its rpm, and online ParametriModificati := not ProceduraGuidataAttiva. False, with neither
// the file nor any copy or flag changed, when the file is missing, a value does not fit its
// record's ECU word, or a read or write fails; the caller tells the installer.
bool SalvoParametriGiri(const QString &percorso, const ScritturaDiagnosi &scrivoDiagnosi);

// True when a field's Valore differs from its ValoreSalvato, or the diagnosis flag from its
// saved copy.
bool ControlloCambiamentiGiri();
// True when the engine-speed signal is set to none while its saved copy had one: keeping the
// change takes the signal away.
bool SegnaleTolto();

} // namespace ecu
