/*
 * Shows on the screen what was read from the ECU. A row's words go first into the stored planes
 * and then cell by cell onto the grid of their map, while the enable byte sets the two flag
 * records before the boxes and tabs that depend on it.
 */
#include "screens/adaptivity/LetturaArricchim.h"

#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

namespace screens {

using M = MappaArricchim;

void MostroRigaLetta(VistaArricchim &vista, const RigaArricchim &riga, bool riapertura)
{
    // The high nibble of the sub-id is the map plus one and the low nibble the row: 0x25 is map 1,
    // row 5.
    const M mappa = M((riga.SottoId >> 4) - 1);
    const int r = riga.SottoId & 0x0F;
    MemorizzoRigaLetta(mappa, r, riga.Parole, riapertura);
    for (int c = 0; c < LatoMappa; ++c) {
        const std::uint16_t parola = riga.Parole[std::size_t(c)];
        MostroCella(vista, mappa, r, c, parola);
        if (mappa != M::Stato)
            continue;
        const qint32 colore = shell::PrendoColoreStato(parola);
        // On a re-read the cell may still wear the colour of its former state, so a state without
        // colour repaints it instead of skipping it.
        if (colore == -1 && !riapertura)
            continue;
        for (M g : {M::Benzina, M::Arricchimento})
            vista.ColoroCella(g, r, c, colore == -1 ? ColoreGriglia : std::uint32_t(colore));
    }
}

void MostroAbilitazioneLetta(VistaArricchim &vista, int byte)
{
    auto &abil = ecu::parametri().AbilArricchimento;
    // The enable byte by its masks: 0x15 and 0x1F read both off.
    const ecu::FileMappe::FlagAbilitazione letti = ecu::FileMappe::LeggoAbilitazione(byte);
    const bool tabella = letti.tabella;
    const bool autoadattativita = letti.autoadattativita;
    const bool kpw = shell::edizione().EdizioneKPW;
    const bool valori[] = {tabella, autoadattativita};
    for (std::size_t i = 0; i < abil.size(); ++i) {
        auto &f = abil[i];
        // With the copies equal, an undo from ValorePrecedente would restore just what was read.
        f.Valore = f.ValoreSalvato = f.ValorePrecedente = f.ValoreFile = valori[i] ? 1.0 : 0.0;
    }
    statoArricchim().AbilitazioneEcu = byte;

    vista.ImpostoCasellaInSilenzio(CasellaArricchim::AbilTab, tabella);
    vista.ImpostoCasellaInSilenzio(CasellaArricchim::AbilMB, autoadattativita, kpw && tabella);
    vista.AbilitoScheda(SchedaArricchimento, tabella);
    vista.AbilitoScheda(SchedaBenzina, kpw && autoadattativita);
    // A map switched off puts the state tab in front; a disabled tab is never left there.
    if (!tabella || !autoadattativita || !vista.SchedaAbilitata(vista.SchedaCorrente()))
        vista.ImpostoSchedaCorrente(SchedaStato);
}

} // namespace screens
