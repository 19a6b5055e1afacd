#pragma once
// The lambda-probe settings and the deformation maps (ecu/lambda/SetLambda.h) as the lambda
// screens use them: loading them from a parameter file, showing them, the change tests,
// saving them back and queueing their writes to the ECU. The online screens work on
// "ORBMAPPA.TMP", the offline editors on the chosen set's parameter file.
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
#include "ecu/lambda/SetLambda.h"

#include <QColor>
#include <QString>

#include <vector>

namespace screens {

// The option pairs of a probe, by the configuration bit each shows (button index = bit), and
// the fitted pair AbilSensPrecat1 / AbilSensPrecat2 (bit 4 + p of AbilSensoriLambda).
enum class OpzioneLambda { DirInv, CorrTens, Emulazione, Differenziale, AbilSens };

// Controls of the lambda screens enabled and shown by index: the probe buttons Sonda(p), the
// frames BoxS(4p .. 4p + 3), the fitted frame AbilSensLambda(p), and the single frames (index 0).
enum class ControlloLambda { Sonda, BoxS, AbilSensLambda, BoxSonda, BoxLambda, BoxInfLambda };

// Texts: the four level boxes LambdaM(0), LambdaM(1), SogliaLL, SogliaLH, the captions of
// BoxSonda, NomeLambda and LabTarLambda(1), and the message line Msg_Lambda.
enum class TestoLambda { LambdaMin, LambdaMax, SogliaLL, SogliaLH, BoxSonda, NomeLambda, LabTarLambda1, MsgLambda };

// What VisualizzoDatiLambda does to T_Lambda or LambdaOff. An option set from here never
// sends anything: the view disables the button, sets it and enables it again.
class VistaLambda
{
public:
    virtual ~VistaLambda() = default;
    // The screen's section of the language file ("T_Lambda", "LambdaOff").
    virtual QString Sezione() const = 0;
    // Button 0 or 1 of a probe's pair selected; both buttons cleared; any button selected.
    virtual void SelezionoOpzione(OpzioneLambda coppia, int sonda, int bottone) = 0;
    virtual void AzzeroOpzione(OpzioneLambda coppia, int sonda) = 0;
    virtual bool OpzioneSelezionata(OpzioneLambda coppia, int sonda) const = 0;
    virtual void Abilito(ControlloLambda controllo, int indice, bool abilitato) = 0;
    virtual void Mostro(ControlloLambda controllo, int indice, bool visibile) = 0;
    // Back colour of Sonda(p).
    virtual void ColoroSonda(int sonda, const QColor &colore) = 0;
    virtual void ImpostoTesto(TestoLambda testo, const QString &valore) = 0;
    virtual QString Testo(TestoLambda testo) const = 0;
    // Maximum length of a level box.
    virtual int LunghezzaMassima(TestoLambda testo) const = 0;
};

// A level box's text: the value in its record's format, right-aligned to the box's length.
QString TestoLivello(const ecu::ParametroCentralina &r, int lunghezza);

// The configuration bit a pair sets with its button 1 (0 for the fitted pair).
int BitCoppia(OpzioneLambda coppia);
// Probe p (0 or 1) fitted in AbilSensoriLambda (bit 0x10 shifted left by p).
bool SondaMontata(int sonda);
// The emulation option is available: the KPW edition with SegnaleGiriLambda exactly 1.
bool EmulazioneDisponibile();

// The probe caption of BoxSonda ("BOXSONDA." + probe) and the chart title NomeLambda, " " + the
// trimmed caption of LabTarLambda(1) + " " + the trimmed probe caption + " ".
void DidascalieSonda(VistaLambda &vista, int sonda);
// A probe's option frames BoxS(4p .. 4p + 2) and its enable panel disabled and hidden.
void NascondoSonda(VistaLambda &vista, int sonda);

// Reads 162..164, 260..264 and 266..270 into Valore and ValoreSalvato (a record that is not
// a whole number reads 0), and each probe's Diagnosi and DiagnosiSalvata from record 481:
// offline always, online when the probe's code is foreseen and the ECU's software reaches
// its minimum version, else 0. False, with nothing changed, when the file is missing or
// cannot be read.
bool PrendoDatiFileLambda(const QString &percorso);

// Writes AbilSensoriLambda into 163 and both probes' fields into 260..264 and 266..270 from
// Valore; a probe whose fitted bit changed since the last save loses its Diagnosi first; then
// the fault-code enable, by diagnostics::SalvoDiagnosiLambda (its defaults too when just
// switched on), of each probe whose Diagnosi or fitted bit changed: every other bit of
// record 481 stays as the file holds it. Afterwards bit 6 of AbilSensoriLambda is cleared,
// every ValoreSalvato follows Valore, and online ParametriModificati := not guided. 162 and
// 164 are never written. False, changing nothing, when the file is missing, a value does not
// fit its ECU field, or a read or write fails.
bool SalvoTaratureLambda(const QString &percorso);

// One write 0x3B 0xBA per probe from copy 0 (Valore) or 1 (ValoreSalvato) into entries primo
// and primo + 1 of the write queue with the code and a 2000 ms time-out, the end mark after
// them, the answer time-out held meanwhile; unless nonAvvio the queue starts from entry 0.
// Another copy queues nothing: the end mark at primo, nothing started. Throws
// ecu::ErroreValore, queueing nothing, when a value does not fit its field, and
// std::out_of_range for entries outside the queue.
void MandoParametriLambda(int copia, int primo, bool nonAvvio, int codice);

// True when AbilSensoriLambda, ConfigSensoriLambda or a probe's level differs from its saved
// copy, or a probe's configuration word does (outside the KPW edition a change of the
// emulation bit 2 alone does not count).
bool ControlloCambiamentiLambda();

// Shows the records for probe q (0 or 1; any other number shows probe 1): every probe's options, the fitted pairs, the shown
// probe's frames and levels (the emulation frame enabled only in the KPW edition with the
// deformation option available, SegnaleGiriLambda 1), the probe caption and chart title, and
// during the guided installation online the probe buttons by the installation word 163.
void VisualizzoDatiLambda(VistaLambda &vista, int sonda);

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

// Shows probe p's deformation (0 or 1) or, with -1 (or any other number), empties the maps:
// the enable box, the probe buttons of the two probes, the tabs and both maps; then always
// the four header grids with the axes' band mid-points.
void VisualizzoDatiDeformazione(ecu::VistaDeformazione &vista, int sonda);

// The 64 row writes 0x3B 0xB5 (probe 1 MappaAnt, MappaRit, probe 2 MappaAnt, MappaRit, rows
// in order) from copy 0 (Valore) or 1 (ValoreSalvato) into entries primo .. primo + 63 of the
// write queue with the code and a 2000 ms time-out, the end mark after them; unless nonAvvio
// the queue starts from entry 0. Another copy queues nothing but the end mark at primo.
// Throws ecu::ErroreValore, queueing nothing, when a cell does not fit a word, and
// std::out_of_range for entries outside the queue.
void MandoParametriDeformazione(int copia, int primo, bool nonAvvio, int codice);

// The row writes 0x3B 0xB5 of the rows the selectors name, in that order, from Valore, into
// entries primo on of the write queue with the code and a 2000 ms time-out, the end mark
// after them; unless nonAvvio the queue starts from entry 0. Throws ecu::ErroreValore,
// queueing nothing, when a cell of them does not fit a word.
void MandoRigheDeformazione(const std::vector<int> &selettori, int primo, bool nonAvvio, int codice);

} // namespace screens
