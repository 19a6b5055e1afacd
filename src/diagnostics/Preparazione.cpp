/*
 * Hooks the table build into the link's identification and adds the diagnostics arm to the
 * interpreter's reading arms.
 */
#include "diagnostics/Preparazione.h"

#include "diagnostics/BraccioDiagnosi.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Interprete.h"
#include "kline/Avvisi.h"

namespace diagnostics {

void PreparoDiagnostica()
{
    kline::agganci().InitCodiciDiagnostica = [] { InitCodiciDiagnostica(); };
    RegistroBraccioImpiantoDiagnosi(ecu::BracciLettura());
}

} // namespace diagnostics
