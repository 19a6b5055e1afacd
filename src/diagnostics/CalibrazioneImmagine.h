#pragma once
// The diagnostic calibration as the parameter image holds it (records 481 to 930, laid out in
// Numerazione.h), loaded into the fault-code table and the additional parameters when the
// diagnostics screen opens, and the lookup from a code text to its place in the table.
//
// Every record reads by the image's rule: its six characters must hold a word
// (ecu::FileRecord::ValoreRichiesto), else the whole read is refused at its line, and so is a
// file that ends before the diagnosis area does, at the first line it lacks. Shown values
// are whole numbers ("#0", halves away from zero): a characteristic's Testo right-aligned in
// its 8 characters (the last 8 of a longer text), an additional parameter's Valore the number
// that text reads back as.
#include "ecu/FileLavoro.h"

#include <QString>

namespace diagnostics {

// Characteristic c (an index of Caratteristica) of code k: the value shown for the raw image
// value, and the raw value for a shown one. The conversion values go between converter points
// and millivolts; MinFis and MaxFis of P1115 and P1180 are temperatures, of P1120 throttle
// percent; every other value, P1608's thresholds of the sensor reference supply among them
// (the ECU's points, 0..65535), is shown as the image holds it.
double CaratteristicaMostrata(int k, int c, double grezzo);
double CaratteristicaGrezza(int k, int c, double mostrato);
// A shown value as its text: "#0" (halves away from zero), right-aligned in 8 characters.
QString TestoMostrato(double valore);

// Fills, from the image at percorso (the working image "ORBMAPPA.TMP" unless told):
//   1. the installation records 163, 164, 161, 162, 167, 113-115 and 119-121 of
//      ecu::parametri(), Valore and ValoreSalvato, then LeggoSensoriDiagnosi with them;
//   2. for all 48 codes, foreseen or not: Abilitato from the enable words (each taken as a
//      32-bit two's-complement number, so "-00001" and "065535" give the same bits), the
//      eight characteristics converted for display (the conversion values from converter
//      points to millivolts; MinFis and MaxFis of P1115 and P1180 as temperatures, of P1120 as
//      throttle percent, the others as held), the three option bits;
//   3. the Valore of every used additional parameter, converted by its number;
//   4. every read copy: AbilitatoLetto, AttivaLetta, TestoLetto and ValoreLetto (of the
//      unused parameters too, equal to the Valore they keep).
// The fault-code table must have been built. Throws ecu::ErroreFile when the image cannot be
// opened or read, ends before the diagnosis area or a record holds no word (its cause naming
// the file and the line); the records are all read before anything changes, so nothing does
// then.
void PrendoDatiFile(const QString &percorso = ecu::FileParametri::PercorsoLavoro());

// The index (0..47) of the first code of the table whose text equals codice, both trimmed and
// in capitals; -1 when none does.
int PuntatoreDiagnosi(const QString &codice);

} // namespace diagnostics
