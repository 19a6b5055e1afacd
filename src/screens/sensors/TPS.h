#pragma once
// The throttle-position (TPS) calibration set as the throttle screens use it: its file
// (ecu/sensors/SetTPS.h) with the fault-code module's rule and writer for P1120's enable,
// showing it and queueing its write to the ECU.
#include "ecu/sensors/SetTPS.h"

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

// ecu::PrendoDatiFileTPS, online the diagnosis flag read when P1120 is foreseen and the ECU's
// software reaches its minimum version.
bool PrendoDatiFileTPS(const QString &percorso);

// The minimum and maximum ("#0"); then the sensor option of bit 0 of the sensor byte (offline,
// outside the guided installation, or a guided step entered going back), or, online in a guided
// step entered going forward, both options cleared and, when the sensor byte is not 0, option
// 1 (the sensor taken as fitted), and the calibration area hidden. Setting the options sends
// nothing: in the guided step the read's end writes the set (EnableTaratura).
void VisualizzoTaraturaTPS(VistaTaraturaTPS &vista);

// ecu::SalvoTaratureTPS, P1120's enable written by diagnostics::SalvoDiagnosiTPS.
bool SalvoTaratureTPS(const QString &percorso);

using ecu::ControlloCambiamentiTPS;
using ecu::SensoreTolto;

// The write 0x3B 0xCC of the chosen copy (0 Valore, 1 ValoreSalvato; another number sends the
// LID alone) into entry indice (0..119) of the write queue with the answer code and a 2000 ms
// time-out, the end mark in the next entry; unless nonAvvio, the queue started from entry 0
// with a 100 ms send interval. Throws ecu::ErroreValore, queueing nothing, when a value does
// not fit its field, and std::out_of_range for an index outside the queue.
void MandoTaraturaTPS(int copia, int indice, bool nonAvvio, int codice);

} // namespace screens
