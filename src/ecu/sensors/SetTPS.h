#pragma once
// The throttle-position (TPS) calibration set (ecu/sensors/TaraturaTPS.h) in a parameter
// file: loading it, the change test and saving it. The online screen works on
// "ORBMAPPA.TMP", the offline editor on the parameter file of its set; the routines follow
// both rules.
//
// Beside the set, the diagnosis of fault code P1120 (TPS) is bit 2 of record 481; the screen's
// flag and its saved copy are DiagnosiTPS and DiagnosiTPSSalvata of diagnosiImpianto(), the
// same the installation reader loads.
#include "ecu/installation/SetImpianto.h"
#include "ecu/sensors/TaraturaTPS.h"

#include <QString>

namespace ecu {

// Reads records 137..139 (then the minimum and maximum derived), 163 and 164 (their low
// bytes) into Valore and ValoreSalvato, and the diagnosis flag and its copy from bit 2 of 481
// when diagnosiLeggibile (offline always, online when P1120 is foreseen and the ECU's
// software reaches its minimum version), else 0. Everything is taken only when the whole file
// was read: false, with nothing changed and the cause recorded naming the file (and the line),
// when the file is missing or cannot be read or a record read holds no word
// (FileRecord::ValoreRichiesto).
bool PrendoDatiFileTPS(const QString &percorso, bool diagnosiLeggibile);

// Writes records 137, 138, 139, 163 and 164 from Valore: the diagnosis flag cleared first when
// bit 0 of the sensor byte is 0 or differs from its saved copy, then P1120's enable written by
// scrivoDiagnosi (the code's defaults too when it has just been switched on). The file is
// written through a copy that takes its place only when complete; then every ValoreSalvato
// follows Valore, and online ParametriModificati := not ProceduraGuidataAttiva. False, with
// neither the file nor any copy or flag changed, when the file is missing, a value does not
// fit its ECU word, or a read or write fails; the caller tells the installer.
bool SalvoTaratureTPS(const QString &percorso, const ScritturaDiagnosi &scrivoDiagnosi);

// True when offset, gain, constant or the sensor byte differs from its saved copy (the
// configuration byte and the diagnosis flag do not count).
bool ControlloCambiamentiTPS();
// True when the sensor byte says not fitted while its saved copy said fitted: keeping the
// change takes the sensor away.
bool SensoreTolto();

} // namespace ecu
