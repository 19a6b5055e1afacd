#include "diagnostics/Preparazione.h"

#include "diagnostics/TabellaDiagnosi.h"
#include "link/Avvisi.h"

namespace diagnostics {

void PreparoDiagnostica()
{
    kline::agganci().InitCodiciDiagnostica = [] { InitCodiciDiagnostica(); };
}

} // namespace diagnostics
