#include "screens/sensors/TPS.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/ModuloDiagnostica.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/Decodifica.h"
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/installation/Impianto.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <array>
#include <cmath>

namespace screens {

namespace {

constexpr int RecordDiagnosiTPS = 481;
constexpr int BitDiagnosiTPS = 2;

using Campo = ecu::ParametroCentralina ecu::Parametri::*;

struct RecordTPS
{
    Campo campo;
    int numero;
    int numByte;
};

// The records of the set in the order they are read and saved.
constexpr std::array<RecordTPS, 5> Records{{
    {&ecu::Parametri::OffsetTPS, 137, 2},
    {&ecu::Parametri::AmplTPS, 138, 2},
    {&ecu::Parametri::CostanteTPS, 139, 2},
    {&ecu::Parametri::AbilSensoriTPS, 163, 1},
    {&ecu::Parametri::ConfigSensoriTPS, 164, 1},
}};

bool Bit0(double valore)
{
    return (std::llround(valore) & 1) != 0;
}

// Online the enable bit is read when the code is foreseen and the ECU's software reaches its
// minimum version; offline always.
bool DiagnosiTPSLeggibile()
{
    if (shell::stato().ModoOffline)
        return true;
    return diagnostics::stato().TabellaDiagnosi[CodiceP1120].Previsto && diagnostics::CodiceSupportato(CodiceP1120);
}

} // namespace

bool PrendoDatiFileTPS(const QString &percorso)
{
    // Read into copies: a file that fails half-way leaves the set as it was.
    ecu::Parametri p = ecu::parametri();
    DiagnosiImpianto d = diagnosiImpianto();
    const bool letto = ecu::LeggoInFile(percorso, [&p, &d](ecu::FileRecord &file) {
        for (const RecordTPS &r : Records) {
            double v = file.Valore(r.numero).value_or(0.0);
            if (r.numByte == 1)
                v = double(std::llround(v) & 0xFF);   // the copy of an installation byte
            ecu::Memorizzo(p.*r.campo, v, ecu::Salvato);
        }
        const bool bit = (std::llround(file.Valore(RecordDiagnosiTPS).value_or(0.0)) >> BitDiagnosiTPS) & 1;
        d.DiagnosiTPS = d.DiagnosiTPSSalvata = DiagnosiTPSLeggibile() && bit ? 1 : 0;
    });
    if (!letto)
        return false;
    ecu::parametri() = p;
    diagnosiImpianto() = d;
    CalcoloMinMaxTPS();
    return true;
}

void VisualizzoTaraturaTPS(VistaTaraturaTPS &vista)
{
    const ecu::StatoTPS &t = ecu::statoTPS();
    vista.MostroMinMax(Intero(t.MinElTPS), Intero(t.MaxElTPS));
    const shell::StatoShell &s = shell::stato();
    const double sensore = ecu::parametri().AbilSensoriTPS.Valore;
    if (s.ModoOffline || !s.ProceduraGuidataAttiva || !s.DirezioneAvanti) {
        vista.SelezionoSensore(Bit0(sensore) ? 1 : 0);
        return;
    }
    // A guided step entered going forward: any sensor the installation declares takes the
    // throttle sensor as fitted.
    vista.AzzeroSensore();
    if (std::llround(sensore) != 0)
        vista.SelezionoSensore(1);
    vista.MostroPannello(false);
}

bool SalvoTaratureTPS(const QString &percorso)
{
    ecu::Parametri &p = ecu::parametri();
    for (const RecordTPS &r : Records) {
        if (!ecu::EntraNelCampo((p.*r.campo).Valore, r.numByte)) {
            ecu::RegistroFuoriCampo(percorso, r.numero, (p.*r.campo).Valore, r.numByte);
            return false;
        }
    }
    // A sensor switched off or changed since the last save takes the diagnosis off with it.
    DiagnosiImpianto d = diagnosiImpianto();
    const auto &sensore = p.AbilSensoriTPS;
    if (!Bit0(sensore.Valore) || Bit0(sensore.Valore) != Bit0(sensore.ValoreSalvato))
        d.DiagnosiTPS = 0;
    const bool salvato = ecu::SalvoInCopia(percorso, [&p, &d](ecu::FileRecord &file) {
        for (const RecordTPS &r : Records)
            file.ScrivoValore(r.numero, std::floor((p.*r.campo).Valore + 0.5));
        diagnostics::SalvoDiagnosiTPS(file, d.DiagnosiTPS, d.DiagnosiTPSSalvata);
    });
    if (!salvato)
        return false;
    for (const RecordTPS &r : Records)
        (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    diagnosiImpianto() = d;
    shell::StatoShell &s = shell::stato();
    if (!s.ModoOffline)
        s.ParametriModificati = !s.ProceduraGuidataAttiva;
    return true;
}

bool ControlloCambiamentiTPS()
{
    for (const RecordTPS &r : Records) {
        const auto &record = ecu::parametri().*r.campo;
        if (r.campo != &ecu::Parametri::ConfigSensoriTPS && record.Valore != record.ValoreSalvato)
            return true;
    }
    return false;
}

bool SensoreTolto()
{
    const auto &sensore = ecu::parametri().AbilSensoriTPS;
    return !(std::llround(sensore.Valore) & 1) && (std::llround(sensore.ValoreSalvato) & 1);
}

void MandoTaraturaTPS(int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(ecu::PayloadTPS(ecu::parametri(), copia), indice, nonAvvio, codice);
}

} // namespace screens
