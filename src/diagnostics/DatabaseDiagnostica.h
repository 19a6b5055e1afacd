#pragma once
// The diagnostics database: the maker's defaults for the diagnostic calibration, one SQLite
// file per product model in the SENSORI folder (DatabaseDiagnostica of the edition), read
// at each build of the fault-code table and never written.
//
// Tables (schema list SchemaDiagnostica):
// - CODICI_DIAGNOSTICA, key PCode (index PER_PCODE), one row per fault code: whether the
//   product foresees it, may change it and enables it (KPW and installer editions), the
//   lowest software versions, the default options, the counters and thresholds with their
//   limits, the conversion values, T_Sampling and up to five additional parameters;
// - PARAMETRI_AGGIUNTIVI, key Codice (index PER_CODICE), one row per additional parameter:
//   whether it exists (Used with the edition's column) and its default and limits for each
//   fuel column.
// A row with a Null in any of its tested columns is passed over and its code or parameter
// keeps the built-in values. N1 and VerSWDInj_Min of a code's row are read but not tested: a
// Null there, a value that cannot be converted, or a table or column missing from the file
// ends the reading with false, the row, its table and the column named in the reason; what
// was stored before stays.
//
// The file is opened read-only through the catalogue's open with an empty schema list: it is
// checked, repaired once when damaged, left alone when it is not an SQLite file, and nothing
// is ever created in it. The password is the setting [IMPOSTAZIONI] "PASSWORDDIAGNOSTICA";
// it goes to the driver only and never into a message.
#include <QString>

#include "catalog/Schema.h"

namespace diagnostics {

constexpr auto NomeDbDiagnostica = "DbDiagnostica";
constexpr auto ChiavePasswordDiagnostica = "PASSWORDDIAGNOSTICA";
constexpr auto TabellaCodici = "CODICI_DIAGNOSTICA";
constexpr auto TabellaAggiuntivi = "PARAMETRI_AGGIUNTIVI";

// The two tables with their columns and keys, in creation order.
const catalog::Schema &SchemaDiagnostica();

// The database file of the edition: PercorsoApp + "\SENSORI\" + DatabaseDiagnostica.
QString PercorsoDBDiagnostica();

// Opens the file into DbDiagnostica. True without opening anything when the file is missing
// (the reading tests for it first). A damaged file repaired by the open is recorded in
// stato().DatabaseRiparato; the reading then adds how many codes the rebuilt file gave.
bool AproDBDiagnostica();
// Closes DbDiagnostica; harmless when it is not open.
void ChiudoDBDiagnostica();
// Reads both tables into the fault-code table and the additional parameters: first the
// parameters 1..34, then the 48 codes in table order. True when the file was opened and both
// tables were read to the end; false when the file is missing or cannot be opened (nothing
// changed) or a step of the reading failed, the file and the reason then kept in
// stato().FileDatabaseNonLetto and MotivoDatabaseNonLetto. Held by another program, the
// open fails after catalog::AttesaCatalogo.
bool LeggoDBDiagnostica();

} // namespace diagnostics
