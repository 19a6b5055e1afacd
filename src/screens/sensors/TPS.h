#pragma once
// The throttle-position (TPS) calibration set (ecu/sensors/TaraturaTPS.h) as the throttle
// screens use it: loading it from a parameter file, showing it, the change test, saving it and
// queueing its write to the ECU. The online screen works on "ORBMAPPA.TMP", the offline
// editor on the parameter file of its set; the routines follow both rules.
//
// Beside the set, the diagnosis of fault code P1120 (TPS) is bit 2 of record 481; the screen's
// flag and its saved copy are DiagnosiTPS and DiagnosiTPSSalvata of diagnosiImpianto(), the
// same the installation reader loads.
#include "ecu/sensors/TaraturaTPS.h"

#include <QString>

namespace screens {

using ecu::CalcoloMinMaxTPS;

// What the display routine does to the screen showing the set.
class VistaTaraturaTPS
{
public:
    virtual ~VistaTaraturaTPS() = default;
    // DatiTarTPS(2) and (3), the electrical minimum and maximum: labels online, boxes offline.
    virtual void MostroMinMax(const QString &minimo, const QString &massimo) = 0;
    // Sensor option indice (0 disabled, 1 enabled) set from code: the option's own display
    // (calibration area, diagnosis box) follows, nothing is sent to the ECU.
    virtual void SelezionoSensore(int indice) = 0;
    // Both sensor options cleared, quietly.
    virtual void AzzeroSensore() = 0;
    // The calibration area P_TPS enabled and shown, or disabled and hidden.
    virtual void MostroPannello(bool visibile) = 0;
};

// Reads records 137..139 (then the minimum and maximum derived), 163 and 164 (their low
// bytes) into Valore and ValoreSalvato, and the diagnosis flag and its copy from bit 2 of 481:
// offline always, online when P1120 is foreseen and the ECU's software reaches its minimum
// version, else 0. A record that is not a whole number reads as 0. Everything is taken only
// when the whole file was read: false, with nothing changed, when the file is missing or
// cannot be read.
bool PrendoDatiFileTPS(const QString &percorso);

// The minimum and maximum ("#0"); then the sensor option of bit 0 of the sensor byte (offline,
// outside the guided installation, or a guided step entered going back), or, online in a guided
// step entered going forward, both options cleared and, when the sensor byte is not 0, option
// 1 (the sensor taken as fitted), and the calibration area hidden. Setting the options sends
// nothing: in the guided step the read's end writes the set (EnableTaratura).
void VisualizzoTaraturaTPS(VistaTaraturaTPS &vista);

// Writes records 137, 138, 139, 163 and 164 from Valore: the diagnosis flag cleared first when
// bit 0 of the sensor byte is 0 or differs from its saved copy, then P1120's enable written by
// diagnostics::SalvoDiagnosiTPS (the code's defaults too when it has just been switched on).
// The file is written through a copy that takes its place only when complete; then every
// ValoreSalvato follows Valore, and online ParametriModificati := not ProceduraGuidataAttiva.
// False, with neither the file nor any copy or flag changed, when the file is missing, a value
// does not fit its ECU word, or a read or write fails; the caller tells the installer.
bool SalvoTaratureTPS(const QString &percorso);

// True when offset, gain, constant or the sensor byte differs from its saved copy (the
// configuration byte and the diagnosis flag do not count).
bool ControlloCambiamentiTPS();
// True when the sensor byte says not fitted while its saved copy said fitted: keeping the
// change takes the sensor away.
bool SensoreTolto();

// The write 0x3B 0xCC of the chosen copy (0 Valore, 1 ValoreSalvato; another number sends the
// LID alone) into entry indice (0..119) of the write queue with the answer code and a 2000 ms
// time-out, the end mark in the next entry; unless nonAvvio, the queue started from entry 0
// with a 100 ms send interval. Throws ecu::ErroreValore, queueing nothing, when a value does
// not fit its field, and std::out_of_range for an index outside the queue.
void MandoTaraturaTPS(int copia, int indice, bool nonAvvio, int codice);

} // namespace screens
