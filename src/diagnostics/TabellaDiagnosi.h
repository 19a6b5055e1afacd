#pragma once
// Building the fault-code table, and the version gate the calibration screens apply.
//
// InitCodiciDiagnostica builds stato().TabellaDiagnosi in layers, each overwriting part of
// the one before:
//   1. the built-in values of every code (CodiciPredefiniti.h) with the unit texts of the
//      diagnostic-text file (section = code text, keys "U_MISC", "U_MIS", "U_MIT");
//   2. the image numbering (Numerazione.h), the built-in P_Agg lists and the 34 additional
//      parameters (ParametriAggiuntivi.h);
//   3. the diagnostics database of the product model (DatabaseDiagnostica.h), which decides
//      the foreseen codes and replaces most defaults and limits.
// A build leaves alone what the calibration screens own: Abilitato, AbilitatoLetto, the
// options' Attiva and AttivaLetta, the characteristics' Testo and TestoLetto, and the
// parameters' Valore and ValoreLetto. VerSWDInj_Min and the T_Sampling of codes 37 to 47
// have no built-in value: they keep what the last database reading gave (0 before any).
//
// The table is built when an ECU of the edition's model is identified, when the diagnostics
// screen opens, and when the offline installation, throttle-position and lambda-probe screens
// have loaded a calibration file set (for the set's software version).
#include "diagnostics/CodiceDiagnosi.h"

namespace shell {
struct Edizione;
}

namespace diagnostics {

// Builds the whole table for an ECU software version, kept as the table's. True when the
// last identified ECU declared diagnostics support (FlagIdentita) and every layer was built,
// the database included; a missing or unreadable database leaves the built-in values (no code
// foreseen) and gives false.
bool InitCodiciDiagnostica(int versioneSoftware);
// The same for the software of the connected ECU.
bool InitCodiciDiagnostica();

// Sets the option words and bits and the characteristics' records of all 48 codes.
bool InitIndirizziDiagnosi();

// Version gate. The lowest ECU software of a code is its VerSWDInj_Min in the TKR and
// TKR+HVP models and its VerSW_Min in the others; the lowest of the table is
// VersioneMinDiagnosiDInj or VersioneMinDiagnosi by the same choice.
int VersioneMinimaCodice(const CodiceDiagnosi &codice, const shell::Edizione &edizione);
int VersioneMinimaTabella(const shell::Edizione &edizione);
// The connected ECU runs the code when its software version is at least the code's minimum.
bool CodiceSupportato(const CodiceDiagnosi &codice, int versioneSoftware, const shell::Edizione &edizione);
// It takes the diagnostic calibration when its version is at least the table's minimum and
// its identification declared diagnostics.
bool CalibrazioneSupportata(int versioneSoftware, bool flagIdentita, const shell::Edizione &edizione);

// The same for the code of index k (0..47) of the table and the edition, for the software
// the screens work for: the connected ECU's online, offline the software of the calibration
// set the table was last built for.
int VersioneInUso();
bool CodiceSupportato(int k);
bool CalibrazioneSupportata();

} // namespace diagnostics
