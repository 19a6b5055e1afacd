#pragma once
// The lambda-probe settings and the deformation maps (SetLambda.h) in a parameter file: the
// online screens work on "ORBMAPPA.TMP", the offline editors on the chosen set's file.
//
// Parameter-file records: 162 (SegnaleGiriLambda), 163 (AbilSensoriLambda: bit 4 probe 1
// fitted, bit 5 probe 2), 164 (ConfigSensoriLambda); per probe p 260 + 6p the configuration
// word (bit 0 current signal / first map unused, 1 single-ended, 2 emulated / deformation
// on, 3 inverted), 261..264 + 6p LambdaMin, LambdaMax, SogliaLL, SogliaLH; bit 3 (probe 1,
// code P1130) and bit 5 (probe 2, code P1150) of record 481 the fault-code enables; the
// deformation axes 993..1009 (engine speed) and 1010..1026 (MAP); the maps from 1027
// (FileParametri::RecordDeformazione).
//
// The readers read into copies and take them only when the whole file was read; the savers
// write through a copy of the file that takes its place only when complete, and return
// false with neither the file nor any record copy changed when anything fails.
#include "ecu/FileLavoro.h"
#include "ecu/lambda/SetLambda.h"

#include <QString>

#include <array>
#include <functional>

namespace ecu {

// Probe p fitted in a word of the AbilSensoriLambda layout (bit 4 + p).
bool SondaMontataIn(double parola, int sonda);

// Reads 162..164, 260..264 and 266..270 into Valore and ValoreSalvato, and each probe's
// Diagnosi and DiagnosiSalvata from its bit of record 481 where diagnosiLeggibile says the bit
// is to be read, else 0. False, with nothing changed and the cause naming the file (and the
// line) recorded, when the file is missing or cannot be read or a record read holds no word
// (FileRecord::ValoreRichiesto).
bool PrendoDatiFileLambda(const QString &percorso, const std::array<bool, NumeroSonde> &diagnosiLeggibile);

// Writes a probe's fault-code enable into the file being saved (its defaults too when just
// switched on), its Diagnosi and DiagnosiSalvata as the writer leaves them.
using SalvataggioDiagnosiSonda = std::function<void(FileRecord &file, int sonda)>;

// The bit of AbilSensoriLambda (record 163) every save of the probe settings clears.
constexpr int BitAzzeratoDalSalvataggio = 0x40;
// AbilSensoriLambda as a save leaves it: a value written to the ECU on leaving carries this.
double AbilSensoriDopoSalvataggio(double valore);

// Writes AbilSensoriLambda into 163 and both probes' fields into 260..264 and 266..270 from
// Valore; a probe not fitted, or whose fitted bit changed since the last save, loses its
// Diagnosi first; then
// the fault-code enable, by salvoDiagnosi, of each probe whose Diagnosi or fitted bit
// changed: every other bit of record 481 stays as the file holds it. Afterwards bit 6 of
// AbilSensoriLambda is cleared, every ValoreSalvato follows Valore, and online
// ParametriModificati := not guided. 162 and 164 are never written. False, changing nothing,
// when the file is missing, a value does not fit its ECU field, or a read or write fails.
bool SalvoTaratureLambda(const QString &percorso, const SalvataggioDiagnosiSonda &salvoDiagnosi);

// True when AbilSensoriLambda, ConfigSensoriLambda or a probe's level differs from its saved
// copy, or a probe's configuration word does (outside the KPW edition a change of the
// emulation bit 2 alone does not count).
bool ControlloCambiamentiLambda();

// Reads the axes 993..1026 into Valore and ValoreSalvato, each probe's word 260 + 6p into
// its Config (all three copies) and its ConfigSonda (Valore, ValoreSalvato), and both maps of
// both probes (Valore, ValoreSalvato). False, with nothing changed, when the file is missing
// or cannot be read.
bool PrendoDatiFileDeformazione(const QString &percorso);

// Reads 162 (SegnaleGiriLambda, the deformation option) and 163 (AbilSensoriLambda) into
// Valore and ValoreSalvato: the offline editor takes the option from the set it shows. False,
// with nothing changed, when the file is missing or cannot be read.
bool PrendoOpzioneDeformazione(const QString &percorso);

// Writes each probe's Config into 260 + 6p and both its maps from Valore (the axes are not
// written); then Config's ValoreSalvato and ValoreFile, ConfigSonda's ValoreSalvato and every
// cell's ValoreSalvato follow Valore; online ParametriModificati := not guided. False,
// changing nothing, when the file is missing, a word or cell does not fit, or a read or write
// fails.
bool SalvoTaratureDeformazione(const QString &percorso);

// True when a probe's Config or a cell of its maps differs from its saved copy.
bool ControlloCambiamentiDeformazione();

} // namespace ecu
