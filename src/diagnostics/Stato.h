#pragma once
// Run state of the diagnostics: the fault-code table, the lowest software versions the
// database gave, the additional parameters and the fault memory read. One struct, one
// accessor, one reset; it lives as long as the program runs, and each build of the table sets
// only its own layers.
#include "diagnostics/CodiceDiagnosi.h"
#include "diagnostics/MemoriaGuasti.h"
#include "diagnostics/ParametriAggiuntivi.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace diagnostics {

// A damaged diagnostics database set aside and rebuilt from what could still be read: the
// file, the copy the damaged bytes were kept as, and how many fault codes took a row of the
// rebuilt file (0: the whole table follows the program's built-in values).
struct RiparazioneDatabase
{
    QString file;
    QString copia;
    int codiciLetti = 0;

    bool operator==(const RiparazioneDatabase &) const = default;
};

struct StatoDiagnostica
{
    std::array<CodiceDiagnosi, NumeroCodici> TabellaDiagnosi{};
    // Lowest VerSW_Min and VerSWDInj_Min over the database's complete rows; -1 when none.
    std::int16_t VersioneMinDiagnosi = -1;
    std::int16_t VersioneMinDiagnosiDInj = -1;
    // The ECU software version the table was last built for: the connected ECU's, or the open
    // calibration set's offline.
    int VersioneTabella = 0;
    std::array<ParametroAggiuntivo, NumeroAggiuntivi + 1> ParametriAggiuntivi{};

    // The fault memory: the list of the last list answer (entries past its codes empty), the
    // last fault described, the entry whose context is awaited, whether the memory is read
    // for the report, and whether the table could be built when the diagnostics screen opened.
    std::array<ErroreMemorizzato, NumeroErroriMemorizzati> ErroriMemorizzati{};
    RigaErrore UltimaRigaErrore;
    int IndiceContesto = 0;
    bool ModoReport = false;
    bool TabellaDiagnosiPronta = false;
    // Why the last build of the table could not read the diagnostics database: its file and
    // the reason in the installer's words; both empty when it was read.
    QString FileDatabaseNonLetto;
    QString MotivoDatabaseNonLetto;
    // The diagnostics database a build of the table found damaged and had rebuilt, kept
    // until the diagnostics screen's opening tells it (a later build leaves it alone).
    std::optional<RiparazioneDatabase> DatabaseRiparato;

    void reset() { *this = StatoDiagnostica(); }
};

StatoDiagnostica &stato();

} // namespace diagnostics
