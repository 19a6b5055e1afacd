#include "screens/sensors/Giri.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "ecu/sensors/ParametriGiri.h"
#include "screens/CodaScritture.h"
#include "screens/installation/Impianto.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <cmath>

namespace screens {

namespace {

namespace C = ecu::CampoGiri;

constexpr int RecordDiagnosiGiri = 483;
constexpr int BitDiagnosiGiri = 2;

// Online the enable bit is read when the code is foreseen and the ECU's software reaches its
// minimum version; offline always.
bool DiagnosiGiriLeggibile()
{
    if (shell::stato().ModoOffline)
        return true;
    return diagnostics::stato().TabellaDiagnosi[CodiceP1335].Previsto && diagnostics::CodiceSupportato(CodiceP1335);
}

} // namespace

bool PrendoDatiFileGiri(const QString &percorso)
{
    if (!shell::EsisteFile(percorso))
        return false;
    // Read into copies: a file that fails half-way leaves the set as it was.
    auto g = ecu::parametri().ParametriGiri;
    ecu::StatoGiri stato = ecu::statoGiri();
    DiagnosiImpianto d = diagnosiImpianto();
    try {
        ecu::FileRecord file(shell::PercorsoNativo(percorso), ecu::FileRecord::Apertura::Lettura);
        int tipo = 0;
        for (int campo = 0; campo < ecu::NumeroCampiGiri; ++campo) {
            // A record that is no whole number reads as 0, and the DP window as a step
            // outside its range (87.5 %).
            const double v = file.Valore(ecu::RecordGiri[std::size_t(campo)])
                                 .value_or(campo == C::PercWinDP ? ecu::PassoWinDPNonValido : 0.0);
            if (campo == C::TipoImpianto)
                tipo = int(std::llround(v));
            const double valore = ecu::GiriDaFile(campo, v, tipo);
            if (campo == C::GiriMaxAttendibilita)
                stato.PeriodoLetto = {std::int32_t(v), valore, ecu::VarodexSemi(tipo)};
            ecu::Memorizzo(g[std::size_t(campo)], valore, ecu::Salvato | ecu::File);
        }
        const bool bit = (std::llround(file.Valore(RecordDiagnosiGiri).value_or(0.0)) >> BitDiagnosiGiri) & 1;
        d.DiagnosiGiri = d.DiagnosiGiriSalvata = DiagnosiGiriLeggibile() && bit ? 1 : 0;
    } catch (const ecu::ErroreFile &) {
        return false;
    }
    ecu::parametri().ParametriGiri = g;
    ecu::statoGiri() = stato;
    diagnosiImpianto() = d;
    return true;
}

bool SalvoParametriGiri(const QString &percorso)
{
    auto &g = ecu::parametri().ParametriGiri;
    const auto valori = ecu::ValoriEcuGiri(ecu::parametri(), ecu::statoGiri(), 0);
    for (int campo = 0; campo <= ecu::UltimoCampoSalvato; ++campo) {
        if (!ecu::EntraNelCampo(valori[std::size_t(campo)], ecu::NumByteGiri(campo))) {
            ecu::RegistroFuoriCampo(percorso, ecu::RecordGiri[std::size_t(campo)], valori[std::size_t(campo)],
                                    ecu::NumByteGiri(campo));
            return false;
        }
    }
    // A source switched off or changed since the last save takes the diagnosis off with it.
    DiagnosiImpianto d = diagnosiImpianto();
    const auto &sorgente = g[C::SegnaleGiri];
    if (sorgente.Valore == 0 || sorgente.Valore != sorgente.ValoreSalvato)
        d.DiagnosiGiri = 0;
    const bool salvato = ecu::SalvoInCopia(percorso, [&valori, &d](ecu::FileRecord &file) {
        for (int campo = 0; campo <= ecu::UltimoCampoSalvato; ++campo)
            file.ScrivoValore(ecu::RecordGiri[std::size_t(campo)], valori[std::size_t(campo)]);
        diagnostics::SalvoDiagnosiGiri(file, d.DiagnosiGiri, d.DiagnosiGiriSalvata);
    });
    if (!salvato)
        return false;
    for (int campo = 0; campo <= ecu::UltimoCampoSalvato; ++campo) {
        auto &r = g[std::size_t(campo)];
        r.ValoreSalvato = r.ValoreFile = r.Valore;
    }
    const auto &giri = g[C::GiriMaxAttendibilita];
    ecu::statoGiri().PeriodoLetto = {std::int32_t(valori[C::GiriMaxAttendibilita]), giri.Valore,
                                     ecu::VarodexSemi(g[C::TipoImpianto].Valore)};
    diagnosiImpianto() = d;
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiGiri()
{
    for (const auto &r : ecu::parametri().ParametriGiri) {
        if (r.Valore != r.ValoreSalvato)
            return true;
    }
    const DiagnosiImpianto &d = diagnosiImpianto();
    return d.DiagnosiGiri != d.DiagnosiGiriSalvata;
}

bool SegnaleTolto()
{
    const auto &sorgente = ecu::parametri().ParametriGiri[C::SegnaleGiri];
    return sorgente.Valore == 0 && sorgente.ValoreSalvato != 0;
}

void MandoParametriGiri(int indice, int copia, int codice)
{
    AccodoScrittura(ecu::PayloadGiri(ecu::parametri(), ecu::statoGiri(), copia), indice, false, codice);
}

} // namespace screens
