#pragma once
// The installation set's files (ecu/installation/SetImpianto.h) as the installation screens
// read them: online the fault-code enables by the rule of the connected ECU, which the
// fault-code table and the ECU's identity give.
#include "ecu/installation/SetImpianto.h"

#include <QString>

namespace screens {

namespace RecordImpianto = ecu::RecordImpianto;
using ecu::ControlloCambiamentiImpianto;
using ecu::DiagnosiImpianto;
using ecu::diagnosiImpianto;
using ecu::Intervallo;
using ecu::IntervalloParola;
using ecu::IntervalloRecord;
using ecu::LeggoCodiceHardware;
using ecu::LeggoSoftwareImmagine;
using ecu::ModelloConPhi;
using ecu::SalvoParametriImpianto;
using ecu::VoceImpianto;
using ecu::VociImpianto;

// The connected ECU's rule: the code foreseen in the fault-code table, the ECU's software at
// least the code's minimum version and its identity reporting diagnostics.
bool CodiceLeggibileEcu(const QString &codice);

// ecu::PrendoDatiFileImpianto with the connected ECU's rule.
bool PrendoDatiFileImpianto(const QString &fileParametri, const QString &fileMappe);

} // namespace screens
