#include "screens/sensors/TPS.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Stato.h"

#include <cmath>

namespace screens {

namespace {

bool Bit0(double valore)
{
    return (std::llround(valore) & 1) != 0;
}

// Online the enable bit is read when the code is foreseen and the ECU's software reaches its
// minimum version; offline always.
bool DiagnosiTPSLeggibile()
{
    if (shell::stato().ModoOffline)
        return true;
    return diagnostics::stato().TabellaDiagnosi[CodiceP1120].Previsto && diagnostics::CodiceSupportato(CodiceP1120);
}

} // namespace

bool PrendoDatiFileTPS(const QString &percorso)
{
    return ecu::PrendoDatiFileTPS(percorso, DiagnosiTPSLeggibile());
}

void VisualizzoTaraturaTPS(VistaTaraturaTPS &vista)
{
    const ecu::StatoTPS &t = ecu::statoTPS();
    vista.MostroMinMax(Intero(t.MinElTPS), Intero(t.MaxElTPS));
    const shell::StatoShell &s = shell::stato();
    const double sensore = ecu::parametri().AbilSensoriTPS.Valore;
    if (s.ModoOffline || !s.ProceduraGuidataAttiva || !s.DirezioneAvanti) {
        vista.SelezionoSensore(Bit0(sensore) ? 1 : 0);
        return;
    }
    // A guided step entered going forward: any sensor the installation declares takes the
    // throttle sensor as fitted.
    vista.AzzeroSensore();
    if (std::llround(sensore) != 0)
        vista.SelezionoSensore(1);
    vista.MostroPannello(false);
}

bool SalvoTaratureTPS(const QString &percorso)
{
    return ecu::SalvoTaratureTPS(percorso, diagnostics::SalvoDiagnosiTPS);
}

void MandoTaraturaTPS(int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(ecu::PayloadTPS(ecu::parametri(), copia), indice, nonAvvio, codice);
}

} // namespace screens
