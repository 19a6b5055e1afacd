#pragma once
// What the self-adaptivity model does to its two screens, the online Arricchim (VideataAttiva
// 9) and the offline ArricchimOff, goes through this view: the three map grids (cell text,
// colour, current cell and selection, enabled state), the tabs of TabMappe, the enable boxes
// AbilTab and AbilMB, the undo button AnnullaUltima, the state grid's tooltip, the pointer and
// the beep. Each screen implements it; the online screen also registers itself as the screen
// in front, where the write confirmations reach it through vistaArricchim().
//
// Grids and tabs are numbered as the maps (MappaArricchim): 0 petrol MappaBenz, 1 enrichment
// MappaArr, 2 state MappaStato.
#include "ecu/Videata.h"
#include "screens/adaptivity/Arricchimento.h"

#include <QString>

#include <cstdint>

namespace screens {

enum class CasellaArricchim { AbilTab, AbilMB };

// A grid's current cell (Row, Col) and the other corner of its selection (RowSel, ColSel).
struct SelezioneGriglia
{
    int Riga = 0, Colonna = 0, RigaSel = 0, ColonnaSel = 0;
    bool operator==(const SelezioneGriglia &) const = default;
};

// The background a cell takes back when its state has no colour: the grid's own, which
// the white of the working point stands out from.
constexpr std::uint32_t ColoreGriglia = 0xFF000000;

class VistaArricchim : public ecu::VideataParametri
{
public:
    // Grids.
    virtual QString TestoCella(MappaArricchim griglia, int riga, int colonna) const = 0;
    virtual void ImpostoTestoCella(MappaArricchim griglia, int riga, int colonna, const QString &testo) = 0;
    // Background colour, 0x00BBGGRR, or ColoreGriglia.
    virtual void ColoroCella(MappaArricchim griglia, int riga, int colonna, std::uint32_t colore) = 0;
    virtual SelezioneGriglia Selezione(MappaArricchim griglia) const = 0;
    virtual void ImpostoSelezione(MappaArricchim griglia, const SelezioneGriglia &selezione) = 0;
    virtual void AbilitoGriglia(MappaArricchim griglia, bool abilitata) = 0;

    // Tabs of TabMappe (0 petrol, 1 enrichment, 2 state) and the tab strip as a whole.
    virtual bool SchedaAbilitata(int scheda) const = 0;
    virtual void AbilitoScheda(int scheda, bool abilitata) = 0;
    virtual bool SchedaVisibile(int scheda) const = 0;
    virtual void MostroScheda(int scheda, bool visibile) = 0;
    virtual int SchedaCorrente() const = 0;
    virtual void ImpostoSchedaCorrente(int scheda) = 0;
    virtual void AbilitoSchede(bool abilitate) = 0;

    // Enable boxes. A box's click handler does nothing while the box is disabled, so a value
    // set from the program with the box disabled is not a change (ImpostoCasellaInSilenzio).
    virtual bool Spuntata(CasellaArricchim casella) const = 0;
    virtual void Spunto(CasellaArricchim casella, bool spuntata) = 0;
    virtual bool CasellaAbilitata(CasellaArricchim casella) const = 0;
    virtual void AbilitoCasella(CasellaArricchim casella, bool abilitata) = 0;

    // The undo button (online only; the offline editor's does nothing).
    virtual void AbilitoAnnullaUltima(bool abilitato) = 0;
    // The tooltip of the whole state grid.
    virtual void ImpostoTooltipStatoMappa(const QString &testo) = 0;

    // The screen's own name, the section of its texts ("Arricchim", "ArricchimOff").
    virtual QString NomeVideata() const = 0;

    // The hourglass over the program and back; the beep (the platform's unless overridden).
    virtual void Clessidra();
    virtual void PuntatoreNormale();
    virtual void Beep();

    // Set from code without its click handler acting: disabled, set, enabled again only when
    // riabilita (a box the rules then keep disabled stays so).
    void ImpostoCasellaInSilenzio(CasellaArricchim casella, bool spuntata, bool riabilita = true);
};

// The screen in front when it implements the view, else an empty view that does nothing.
VistaArricchim &vistaArricchim();

} // namespace screens
