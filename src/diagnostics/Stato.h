#pragma once
// Run state of the diagnostics: the fault-code table, the lowest software versions the
// database gave and the additional parameters. One struct, one accessor, one reset; it lives
// as long as the program runs, and each build of the table sets only its own layers.
#include "diagnostics/CodiceDiagnosi.h"
#include "diagnostics/ParametriAggiuntivi.h"

#include <array>
#include <cstdint>

namespace diagnostics {

struct StatoDiagnostica
{
    std::array<CodiceDiagnosi, NumeroCodici> TabellaDiagnosi{};
    // Lowest VerSW_Min and VerSWDInj_Min over the database's complete rows; -1 when none.
    std::int16_t VersioneMinDiagnosi = -1;
    std::int16_t VersioneMinDiagnosiDInj = -1;
    std::array<ParametroAggiuntivo, NumeroAggiuntivi + 1> ParametriAggiuntivi{};

    void reset() { *this = StatoDiagnostica(); }
};

StatoDiagnostica &stato();

} // namespace diagnostics
