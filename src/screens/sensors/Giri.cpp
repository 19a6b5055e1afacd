#include "screens/sensors/Giri.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/sensors/ParametriGiri.h"
#include "screens/CodaScritture.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Stato.h"

namespace screens {

namespace {

// Online the enable bit is read when the code is foreseen and the ECU's software reaches its
// minimum version; offline always.
bool DiagnosiGiriLeggibile()
{
    if (shell::stato().ModoOffline)
        return true;
    return diagnostics::stato().TabellaDiagnosi[CodiceP1335].Previsto && diagnostics::CodiceSupportato(CodiceP1335);
}

} // namespace

bool PrendoDatiFileGiri(const QString &percorso)
{
    return ecu::PrendoDatiFileGiri(percorso, DiagnosiGiriLeggibile());
}

bool SalvoParametriGiri(const QString &percorso)
{
    return ecu::SalvoParametriGiri(percorso, diagnostics::SalvoDiagnosiGiri);
}

void MandoParametriGiri(int indice, int copia, int codice)
{
    AccodoScrittura(ecu::PayloadGiri(ecu::parametri(), ecu::statoGiri(), copia), indice, false, codice);
}

} // namespace screens
