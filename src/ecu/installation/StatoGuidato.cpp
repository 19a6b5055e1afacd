/*
 * Connects the guided installation's sensor words with the ECU data. ParoleDaFileLavoro fetches
 * both words from the working file; AggiornoStatoGuidato instead edits the value held in memory,
 * on a forward step, according to the model. Neither calls the other.
 */
#include "ecu/installation/StatoGuidato.h"

#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "shell/Stato.h"

#include <QFile>

namespace ecu {

namespace {

int ParolaGuidata(ecu::FileRecord &file, int record)
{
    if (record > file.NumeroRecord())
        return 0;
    return qRound(file.ValoreRichiesto(record));
}

} // namespace

shell::ParoleInstallazione ParoleDaFileLavoro()
{
    shell::ParoleInstallazione parole;
    const QString percorso = ecu::FileParametri::PercorsoLavoro();
    if (!QFile::exists(percorso))
        return parole;
    try {
        ecu::FileRecord file(percorso, ecu::FileRecord::Apertura::Lettura);
        parole.AbilSensori = ParolaGuidata(file, RecordImpianto::AbilSensori);
        parole.ConfigSensori = ParolaGuidata(file, RecordImpianto::ConfigSensori);
    } catch (const ecu::ErroreFile &) {
        return {};
    }
    return parole;
}

void AggiornoStatoGuidato()
{
    const shell::StatoShell &s = shell::stato();
    if (!s.ProceduraGuidataAttiva || !s.DirezioneAvanti)
        return;
    double &valore = ecu::parametri().AbilSensori.Valore;
    const int parola = qRound(valore);
    const shell::Modello modello = shell::edizione().modello();
    // Bit 2 is left as it stands for the TKR models: 0x35 becomes 0x3D here, while the other
    // branch turns 0x3D into 0x31.
    if (modello == shell::Modello::TKR || modello == shell::Modello::TKRHVP)
        valore = parola | 0x08;
    else
        valore = parola & ~0x0C;
}

} // namespace ecu
