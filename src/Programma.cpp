#include "Programma.h"

#include "catalog/Funzioni.h"
#include "diagnostics/Preparazione.h"
#include "ecu/CollegamentoLink.h"
#include "files/Preparazione.h"
#include "programming/Preparazione.h"
#include "screens/acquisitions/Preparazione.h"
#include "screens/archive/Preparazione.h"
#include "screens/charts/Grafici.h"
#include "screens/diagnostics/Diagnostica.h"
#include "screens/programming/Preparazione.h"
#include "screens/reading/LeggoOrb.h"
#include "screens/shell/Preparazione.h"

void PreparoProgramma()
{
    ecu::PreparoEcu();
    screens::RegistroLeggoOrb();
    catalog::PreparoCatalogo();
    diagnostics::PreparoDiagnostica();
    programming::PreparoProgrammazione();
    files::PreparoFile();
    screens::PreparoVideateArchivio();
    screens::PreparoSchermate();
    screens::PreparoVideateProgrammazione();
    screens::RegistroDiagnostica();
    screens::PreparoGrafici();
    screens::PreparoArchivioAcquisizioni();
}
