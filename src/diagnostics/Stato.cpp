/*
 * Holds the single diagnostics state, constructed at the first call.
 */
#include "diagnostics/Stato.h"

namespace diagnostics {

StatoDiagnostica &stato()
{
    static StatoDiagnostica s;
    return s;
}

} // namespace diagnostics
