/*
 * Moves the RPM-signal set between the working parameter file and the shared parametri(),
 * statoGiri() and diagnosiImpianto(). Loading converts the records into local copies and publishes
 * them together at the end. Saving tests the ECU values, writes the file and only then brings the
 * saved copies and the kept period up to date. The change tests compare current values with those
 * saved copies.
 */
#include "ecu/sensors/SetGiri.h"

#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/sensors/ParametriGiri.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace {

namespace C = CampoGiri;

constexpr int RecordDiagnosiGiri = 483;
constexpr int BitDiagnosiGiri = 2;

} // namespace

bool PrendoDatiFileGiri(const QString &percorso, bool diagnosiLeggibile)
{
    // Read into copies: a file that fails half-way, or a record that holds no word, leaves the
    // set as it was, the file and the line recorded (LeggoInFile).
    auto g = parametri().ParametriGiri;
    StatoGiri stato = statoGiri();
    DiagnosiImpianto d = diagnosiImpianto();
    const bool letto = LeggoInFile(percorso, [&g, &stato, &d, diagnosiLeggibile](FileRecord &file) {
        int tipo = 0;
        for (int campo = 0; campo < NumeroCampiGiri; ++campo) {
            const double v = file.ValoreRichiesto(RecordGiri[std::size_t(campo)]);
            if (campo == C::TipoImpianto)
                tipo = int(std::llround(v));
            const double valore = GiriDaFile(campo, v, tipo);
            if (campo == C::GiriMaxAttendibilita)
                stato.PeriodoLetto = {std::int32_t(v), valore, VarodexSemi(tipo)};
            Memorizzo(g[std::size_t(campo)], valore, Salvato | File);
        }
        // A record value of 6 has bit 2 set, 3 does not. The record is read even when
        // diagnosiLeggibile is false, so a 483 without a word still fails the whole load.
        const bool bit = (std::llround(file.ValoreRichiesto(RecordDiagnosiGiri)) >> BitDiagnosiGiri) & 1;
        d.DiagnosiGiri = d.DiagnosiGiriSalvata = diagnosiLeggibile && bit ? 1 : 0;
    });
    if (!letto)
        return false;
    parametri().ParametriGiri = g;
    statoGiri() = stato;
    diagnosiImpianto() = d;
    return true;
}

bool SalvoParametriGiri(const QString &percorso, const ScritturaDiagnosi &scrivoDiagnosi)
{
    auto &g = parametri().ParametriGiri;
    const auto valori = ValoriEcuGiri(parametri(), statoGiri(), 0);
    // Runs before SalvoInCopia is called, so a refused value leaves nothing to undo.
    for (int campo = 0; campo <= UltimoCampoSalvato; ++campo) {
        if (!EntraNelCampo(valori[std::size_t(campo)], NumByteGiri(campo))) {
            RegistroFuoriCampo(percorso, RecordGiri[std::size_t(campo)], valori[std::size_t(campo)],
                                    NumByteGiri(campo));
            return false;
        }
    }
    // A source switched off or changed since the last save takes the diagnosis off with it.
    DiagnosiImpianto d = diagnosiImpianto();
    const auto &sorgente = g[C::SegnaleGiri];
    // Has to come before the loop that copies Valore into ValoreSalvato, or a change from 1 to 2
    // would go unnoticed. d is a local copy, so a failed write leaves the shared flag alone.
    if (sorgente.Valore == 0 || sorgente.Valore != sorgente.ValoreSalvato)
        d.DiagnosiGiri = 0;
    const bool salvato = SalvoInCopia(percorso, [&valori, &d, &scrivoDiagnosi](FileRecord &file) {
        for (int campo = 0; campo <= UltimoCampoSalvato; ++campo)
            file.ScrivoValore(RecordGiri[std::size_t(campo)], valori[std::size_t(campo)]);
        scrivoDiagnosi(file, d.DiagnosiGiri, d.DiagnosiGiriSalvata);
    });
    if (!salvato)
        return false;
    for (int campo = 0; campo <= UltimoCampoSalvato; ++campo) {
        auto &r = g[std::size_t(campo)];
        r.ValoreSalvato = r.ValoreFile = r.Valore;
    }
    const auto &giri = g[C::GiriMaxAttendibilita];
    // Keeps the word just written, so the next save with the same rpm and Varodex option writes it
    // again unchanged.
    statoGiri().PeriodoLetto = {std::int32_t(valori[C::GiriMaxAttendibilita]), giri.Valore,
                                     VarodexSemi(g[C::TipoImpianto].Valore)};
    diagnosiImpianto() = d;
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

// The comparison is exact and keeps no history: a value set back to its saved number no longer
// counts as a change.
bool ControlloCambiamentiGiri()
{
    for (const auto &r : parametri().ParametriGiri) {
        if (r.Valore != r.ValoreSalvato)
            return true;
    }
    const DiagnosiImpianto &d = diagnosiImpianto();
    return d.DiagnosiGiri != d.DiagnosiGiriSalvata;
}

bool SegnaleTolto()
{
    const auto &sorgente = parametri().ParametriGiri[C::SegnaleGiri];
    // From 2 to 0 gives true; from 1 to 2, or 0 left at 0, gives false.
    return sorgente.Valore == 0 && sorgente.ValoreSalvato != 0;
}

} // namespace ecu
