#pragma once
// The RPM-signal parameter set as the RPM-signal screen uses it: its file (ecu/sensors/SetGiri.h)
// with the fault-code module's rule and writer for P1335's enable, and queueing its write to
// the ECU. The screen is online only and uses "ORBMAPPA.TMP".
#include "ecu/sensors/SetGiri.h"

#include <QString>

namespace screens {

// ecu::PrendoDatiFileGiri, online the diagnosis flag read when P1335 is foreseen and the ECU's
// software reaches its minimum version.
bool PrendoDatiFileGiri(const QString &percorso);

// ecu::SalvoParametriGiri, P1335's enable written by diagnostics::SalvoDiagnosiGiri.
bool SalvoParametriGiri(const QString &percorso);

using ecu::ControlloCambiamentiGiri;
using ecu::SegnaleTolto;

// The write 0x3B 0xC8 of the chosen copy (0 Valore, 1 ValoreSalvato; another number sends
// the LID alone) into entry indice (0..119) of the write queue with the answer code and a
// 2000 ms time-out, the end mark in the next entry, and the queue started from entry 0 with
// a 100 ms send interval. Throws ecu::ErroreValore, queueing nothing, when a value does not
// fit its field, and std::out_of_range for an index outside the queue.
void MandoParametriGiri(int indice, int copia, int codice);

} // namespace screens
