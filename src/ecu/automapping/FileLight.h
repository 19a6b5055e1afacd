#pragma once
// The light set in the two files of an ECU image: the parameter file (records 2, 161, 163,
// 164, 166, 167, 203, 204, 217, 222 read; 281..285 read and written; 289..297 and 373 written) and the
// map file (lines 17..22 written, outside the map checksum's sum). 32-bit values take two
// records, high half first, in the form of DivisoInMezze.
#include <QString>

#include <optional>

namespace ecu {

// Reads the set from the parameter file into Valore and ValoreSalvato of ParametriLight:
// M, Q, TON min, displacement, cylinders, the low bytes of the installation bytes 163, 164
// and 161, the four changeover words, and (in a second open) record 2 into slot 13. The map
// file is only required to exist. False, with nothing changed, when either file is missing or
// the parameter file cannot be read or a record read holds no word (FileRecord::ValoreRichiesto:
// the file and the line recorded).
bool LeggoParametriLight(const QString &fileParametri, const QString &fileMappe);

// Writes the current M, Q and TON min (as ValoriDaScrivere gives them) into whichever of the
// two files exists: records 281..285 of the parameter file (with conAcquisizioni also the
// petrol points' averages, records 289..297 from statoLight().AcquisizioniBenzina, and the
// minimum injection time the run derived, record 373, TOnMinCutOffLight, when it has one),
// map lines 17..22 and the map checksum; a missing file is skipped. Each file is written into
// a copy that takes its place only when every copy is complete. Then offline the saved copies
// of M, Q and TON min follow their values; online ParametriModificati (parameter file
// written) and MappeModificate (map file written) are set outside the guided installation and
// cleared during it.
// False, with neither file changed and no copy or flag touched, when neither file exists, a
// value does not fit its records, or a write fails: the caller tells the installer.
bool SalvoParametriLight(const QString &fileParametri, const QString &fileMappe, bool conAcquisizioni);

// The run's acquisitions a save put into the parameter file and no light write carries: the
// ECU gets them only when the saved calibration is written back into it.
struct AcquisizioniSoloNelFile
{
    bool puntiBenzina = false;   // records 289..297, with at least one petrol point taken
    bool tempoMinimo = false;    // record 373, the minimum injection time the run derived

    bool Nessuna() const { return !puntiBenzina && !tempoMinimo; }
    bool operator==(const AcquisizioniSoloNelFile &) const = default;
};

// SalvoParametriLight with the run's acquisitions, saying which of them it put into the
// parameter file (none when that file is missing); nullopt when it fails.
std::optional<AcquisizioniSoloNelFile> SalvoAcquisizioniLight(const QString &fileParametri, const QString &fileMappe);

} // namespace ecu
