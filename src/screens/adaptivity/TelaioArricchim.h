#pragma once
// The frame both self-adaptivity screens carry, online (Arricchim) and offline: the tab
// control TabMappe with its three tabs, each holding its map grid between its two axis grids
// (0 petrol: MappaBenz, VettGiriC, VettMAPC; 1 enrichment: MappaArr, VettGiriP, VettMapP;
// 2 state: MappaStato, VettGiriS, VettMAPS), the tab captions LabEvi, the enable boxes AbilTab
// and AbilMB and the undo button AnnullaUltima. The frame implements what the maps model does
// to a screen (VistaArricchim) on these controls; the screen adds its name, its texts and
// what it does around them.
#include "platform/forms/Forms.h"
#include "screens/adaptivity/VistaArricchim.h"

#include <array>

namespace screens {

class TelaioArricchim : public VistaArricchim
{
public:
    // The controls made on the form; their captions come from the section given.
    TelaioArricchim(platform::Form &form, QString sezione);

    // Captions of the tabs (and LabEvi without their access-key marks), of the boxes and the
    // undo button.
    void ImpostoTestiTelaio();
    // The back colour of the frame's containers and boxes.
    void ColoroTelaio(platform::Colour sfondo);
    // Tab 0 and AbilMB shown only in the KPW edition; outside it the enrichment tab replaces
    // a petrol tab in front.
    void ImpostoEdizione(bool kpw);
    // The frame placed with its top left corner at (x, y), in twips; its size.
    void DisponoTelaio(int x, int y);
    int LarghezzaTelaio() const;
    int AltezzaTelaio() const;

    // The grid of a map, the axis grids of a tab.
    platform::Grid &Griglia(MappaArricchim mappa);
    const platform::Grid &Griglia(MappaArricchim mappa) const;

    // VistaArricchim on the controls.
    QString TestoCella(MappaArricchim griglia, int riga, int colonna) const override;
    void ImpostoTestoCella(MappaArricchim griglia, int riga, int colonna, const QString &testo) override;
    void ColoroCella(MappaArricchim griglia, int riga, int colonna, std::uint32_t colore) override;
    SelezioneGriglia Selezione(MappaArricchim griglia) const override;
    void ImpostoSelezione(MappaArricchim griglia, const SelezioneGriglia &selezione) override;
    void AbilitoGriglia(MappaArricchim griglia, bool abilitata) override;
    bool SchedaAbilitata(int scheda) const override;
    void AbilitoScheda(int scheda, bool abilitata) override;
    bool SchedaVisibile(int scheda) const override;
    void MostroScheda(int scheda, bool visibile) override;
    int SchedaCorrente() const override;
    void ImpostoSchedaCorrente(int scheda) override;
    void AbilitoSchede(bool abilitate) override;
    bool Spuntata(CasellaArricchim casella) const override;
    void Spunto(CasellaArricchim casella, bool spuntata) override;
    bool CasellaAbilitata(CasellaArricchim casella) const override;
    void AbilitoCasella(CasellaArricchim casella, bool abilitata) override;
    void AbilitoAnnullaUltima(bool abilitato) override;
    void ImpostoTooltipStatoMappa(const QString &testo) override;
    QString NomeVideata() const override { return sezione_; }

    platform::TabStrip TabMappe;
    platform::Grid MappaBenz, MappaArr, MappaStato;
    platform::Grid VettGiriC, VettGiriP, VettGiriS;
    platform::Grid VettMAPC, VettMapP, VettMAPS;
    platform::ControlArray<platform::Label> LabEvi{QStringLiteral("LabEvi")};
    platform::CheckBox AbilTab, AbilMB;
    platform::CommandButton AnnullaUltima;

protected:
    platform::Form &form_;

private:
    platform::CheckBox &Casella(CasellaArricchim casella);
    const platform::CheckBox &Casella(CasellaArricchim casella) const;

    QString sezione_;
};

} // namespace screens
