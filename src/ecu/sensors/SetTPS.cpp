/*
 * Loads, compares and saves the throttle calibration together with the diagnosis flag kept in a
 * separate record. One table, Records, drives the reading, the range check, the writing and the
 * change test, so they agree on fields and widths. Loading and saving work on local copies of the
 * diagnosis state and publish them only after the file operation succeeds. Loading also refreshes
 * the minimum and maximum in statoTPS().
 */
#include "ecu/sensors/SetTPS.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <array>
#include <cmath>

namespace ecu {

namespace {

constexpr int RecordDiagnosiTPS = 481;
constexpr int BitDiagnosiTPS = 2;

using CampoSet = ParametroCentralina Parametri::*;

// numByte selects the low-byte mask when reading and the range allowed when saving.
struct RecordTPS
{
    CampoSet campo;
    int numero;
    int numByte;
};

// The records of the set in the order they are read and saved.
constexpr std::array<RecordTPS, 5> Records{{
    {&Parametri::OffsetTPS, 137, 2},
    {&Parametri::AmplTPS, 138, 2},
    {&Parametri::CostanteTPS, 139, 2},
    {&Parametri::AbilSensoriTPS, 163, 1},
    {&Parametri::ConfigSensoriTPS, 164, 1},
}};

bool Bit0(double valore)
{
    return (std::llround(valore) & 1) != 0;
}

} // namespace

bool PrendoDatiFileTPS(const QString &percorso, bool diagnosiLeggibile)
{
    // Read into copies: a file that fails half-way leaves the set as it was.
    Parametri p = parametri();
    DiagnosiImpianto d = diagnosiImpianto();
    const bool letto = LeggoInFile(percorso, [&p, &d, diagnosiLeggibile](FileRecord &file) {
        for (const RecordTPS &r : Records) {
            double v = file.ValoreRichiesto(r.numero);
            if (r.numByte == 1)
                v = double(std::llround(v) & 0xFF);   // the copy of an installation byte
            Memorizzo(p.*r.campo, v, Salvato);
        }
        // Record 481 is read even when diagnosiLeggibile is false, so an unreadable one fails the
        // load in either case. A value of 4 gives the bit as 1, a value of 3 as 0.
        const bool bit = (std::llround(file.ValoreRichiesto(RecordDiagnosiTPS)) >> BitDiagnosiTPS) & 1;
        d.DiagnosiTPS = d.DiagnosiTPSSalvata = diagnosiLeggibile && bit ? 1 : 0;
    });
    if (!letto)
        return false;
    parametri() = p;
    diagnosiImpianto() = d;
    // Must follow the assignment to parametri(), because the minimum and maximum are derived from
    // the set stored there.
    CalcoloMinMaxTPS();
    return true;
}

bool SalvoTaratureTPS(const QString &percorso, const ScritturaDiagnosi &scrivoDiagnosi)
{
    Parametri &p = parametri();
    // The check covers the set before the file is touched; it stops at the first value that does
    // not fit and records that one.
    for (const RecordTPS &r : Records) {
        if (!EntraNelCampo((p.*r.campo).Valore, r.numByte)) {
            RegistroFuoriCampo(percorso, r.numero, (p.*r.campo).Valore, r.numByte);
            return false;
        }
    }
    // A sensor switched off or changed since the last save takes the diagnosis off with it.
    DiagnosiImpianto d = diagnosiImpianto();
    const auto &sensore = p.AbilSensoriTPS;
    // Only bit 0 counts: a byte going from 1 to 3 keeps the diagnosis, while 0 to 1 or 1 to 0
    // clears it. The change is made in d, so a failed save leaves the live flag alone.
    if (!Bit0(sensore.Valore) || Bit0(sensore.Valore) != Bit0(sensore.ValoreSalvato))
        d.DiagnosiTPS = 0;
    const bool salvato = SalvoInCopia(percorso, [&p, &d, &scrivoDiagnosi](FileRecord &file) {
        // Adding 0.5 and taking the floor rounds halves upward for negative values too: -2.5 is
        // written as -2, where llround would give -3.
        for (const RecordTPS &r : Records)
            file.ScrivoValore(r.numero, std::floor((p.*r.campo).Valore + 0.5));
        scrivoDiagnosi(file, d.DiagnosiTPS, d.DiagnosiTPSSalvata);
    });
    if (!salvato)
        return false;
    for (const RecordTPS &r : Records)
        (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    diagnosiImpianto() = d;
    shell::StatoShell &s = shell::stato();
    // Offline the flag is left untouched; online it is set, or cleared while the guided
    // installation runs.
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiTPS()
{
    for (const RecordTPS &r : Records) {
        const auto &record = parametri().*r.campo;
        if (r.campo != &Parametri::ConfigSensoriTPS && record.Valore != record.ValoreSalvato)
            return true;
    }
    return false;
}

bool SensoreTolto()
{
    // Other bits are ignored: 2 with a saved 3 counts as removed, 0 with a saved 2 does not.
    const auto &sensore = parametri().AbilSensoriTPS;
    return !(std::llround(sensore.Valore) & 1) && (std::llround(sensore.ValoreSalvato) & 1);
}

} // namespace ecu
