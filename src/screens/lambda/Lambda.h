#pragma once
// The lambda-probe settings and the deformation maps (ecu/lambda/SetLambda.h) as the lambda
// screens use them: showing them and queueing their writes to the ECU, the probe settings
// loaded and saved (ecu/lambda/FileLambda.h) with the fault-code enables the diagnostics keep.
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

// ecu::PrendoDatiFileLambda with each probe's bit of record 481 read offline always, online
// when the probe's code is foreseen and the ECU's software reaches its minimum version.
bool PrendoDatiFileLambda(const QString &percorso);

// ecu::SalvoTaratureLambda, each probe's fault-code enable written by
// diagnostics::SalvoDiagnosiLambda.
bool SalvoTaratureLambda(const QString &percorso);

// One write 0x3B 0xBA per probe from copy 0 (Valore) or 1 (ValoreSalvato) into entries primo
// and primo + 1 of the write queue with the code and a 2000 ms time-out, the end mark after
// them, the answer time-out held meanwhile; unless nonAvvio the queue starts from entry 0.
// Another copy queues nothing: the end mark at primo, nothing started. Throws
// ecu::ErroreValore, queueing nothing, when a value does not fit its field, and
// std::out_of_range for entries outside the queue.
void MandoParametriLambda(int copia, int primo, bool nonAvvio, int codice);

// Shows the records for probe q (0 or 1; any other number shows probe 1): every probe's options, the fitted pairs, the shown
// probe's frames and levels (the emulation frame enabled only in the KPW edition with the
// deformation option available, SegnaleGiriLambda 1), the probe caption and chart title, and
// during the guided installation online the probe buttons by the installation word 163.
void VisualizzoDatiLambda(VistaLambda &vista, int sonda);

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
