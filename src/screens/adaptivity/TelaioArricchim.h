#pragma once
// The frame both self-adaptivity screens carry, online (Arricchim) and offline: the tab
// control TabMappe with its three tabs, each holding its map grid between its two axis grids
// (0 petrol: MappaBenz, VettGiriC, VettMAPC; 1 enrichment: MappaArr, VettGiriP, VettMapP;
// 2 state: MappaStato, VettGiriS, VettMAPS), the tab captions LabEvi, the enable boxes AbilTab
// and AbilMB and the undo button AnnullaUltima. The frame implements what the maps model does
// to a screen (VistaArricchim) on these controls; the screen adds its name, its texts and
// what it does around them.
#include "platform/forms/Forms.h"
#include "screens/EditoreCella.h"
#include "screens/adaptivity/VistaArricchim.h"

#include <array>
#include <memory>

namespace screens {

class TelaioArricchim : public VistaArricchim
{
public:
    // The controls made on the form; their captions come from the section given.
    TelaioArricchim(platform::Form &form, QString sezione);

    // Captions of the tabs (and LabEvi without their access-key marks), of the boxes, the
    // undo button, the shared buttons and boxes, Labdc and LabUm (the labels loaded).
    void ImpostoTestiTelaio();
    // What both loads start from: the model's copies and flags reset (no edit cell, nothing
    // to undo, no close after a write left from an earlier opening), no change, the probe
    // values of the state map's tooltip cleared, the edition applied, the operation list
    // "+", "-", "*", "%", the undo button and AbilMB disabled, both enable flags off.
    void AperturaTelaio();
    // The back colour of the frame's containers and boxes.
    void ColoroTelaio(platform::Colour sfondo);
    // Tab 0 and AbilMB shown only in the KPW edition; outside it the enrichment tab replaces
    // a petrol tab in front.
    void ImpostoEdizione(bool kpw);
    // The resize rules the twins share: TabMappe as wide as the form less 200, centred, at
    // the top given; AbilTab half its height below it, AbilMB half its height below AbilTab,
    // MappeDefault at the strip's right on the AbilTab row.
    void DisponoSchede(int larghezzaForm, int alto);
    void DisponoCaselle();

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

    // The predefined-maps box (both twins).
    // MappeDefault: opens the box, listing the "*.A93" files of the predefined-maps folder
    // (made when missing); refused with [SEGNALAZIONI] "SEGNALAZIONE_71" unless SegnaleGiri is
    // 1 and the throttle sensor is fitted (bit 0 of AbilSensori). While the box is open the
    // three grids, the screen's exit, Avanzate and MappeDefault are disabled.
    void ClickMappeDefault();
    // TastoOKMappe: the chosen file checked (ControlloMappaPredefinita: a failure beeps, shows
    // its line or its reason in Segnalazione2 and keeps the box open, nothing read), loaded by
    // the screen (CaricoMappePredefinite), then the box closed; the cells of the file outside
    // the limits are named in a notice (AvvisoCelleFuoriLimiti). The hourglass while it runs.
    void ClickTastoOKMappe();
    // TastoAnnullaMappe: the box closed, nothing read.
    void ClickTastoAnnullaMappe();
    bool BoxDefAperto() const { return BoxDef.Visible(); }
    // The screen's own load of a checked predefined map file (full path): true when loaded;
    // what it shows when the file cannot be read is its own.
    virtual bool CaricoMappePredefinite(const QString &percorso) = 0;

    // ---- The cell editors and the block operation (EditoriArricchim.cpp) ----
    // MappaA over the petrol grid: digits and one separator; Enter or leaving the box
    // commits a typed value (0..100, a value beyond refused with the limits told; "#0.00"; a
    // change that breaks the map's order asks
    // [SEGNALAZIONI] "SEGNALAZIONE_56", No puts the old value back); an accepted change goes
    // online to the row writes (MandoRigheModificate), offline into the petrol copies
    // (PropagoModificaBenz). The petrol grid never holds a block.
    // MappaP over the enrichment grid: "-" first, digits; Enter applies a typed value
    // (-50..50, refused beyond; "#0") to the block from the anchor to RowSel/ColSel
    // (ModificaArricchimento), leaving the box drops it.
    // F5 in either box opens BoxOperazione ("%" chosen): TastoOK applies Oper with the
    // operand Opera to the enrichment block (results held to -50..50, "#0.0", sent and saved
    // with their tenth) or to the open petrol cell (held to 0..100); TastoAnn closes it.
    void ConfermoBenzina();
    void ModificaArricchimento();
    void AproOperazione();
    void FiltroOpera(int &tasto);
    void ClickTastoOK();
    void ClickTastoAnn();
    bool OperazioneAperta() const { return BoxOperazione.Visible(); }
    // Whether an edit box may open: online only once the first read is complete and while
    // the link is up.
    virtual bool EditorePossibile() const { return true; }

    // ---- The state-map editor (StatoMappa.cpp) ----
    // The current cell's text of MappaStato when it became current (on the focus and at every
    // cell change); "" when the grid loses the focus or a tab is clicked. Leaving a cell whose
    // text differs from it commits (ConfermoStato), so do Enter; the keys of TastoStato.
    QString TestoCellaStato;
    // Whether the state keys act: online only once the first read is complete.
    virtual bool StatiModificabili() const { return true; }

    // ---- Tabs and the advanced panel (DisposizioneArricchim.cpp) ----
    // The tab procedure, on a tab click (also by code) and after every resize: TestoCellaStato
    // cleared, the "Errore %" triple of the tab in front (MostroErrore), and the tab laid out
    // the first time it is in front with the strip's width W of that moment: its title at
    // 120 + p x W / 3 (p its place among the visible tabs), W / 3 - 240 wide; the speed axis,
    // a gap of 45 and the map's columns, all 675 twips, centred; the strip's height below its
    // speed axis. Later resizes do not move a laid-out tab's grids.
    void ProceduraScheda();
    int PostoScheda(int scheda) const;
    // Bit t set once tab t is laid out; 0 at every opening.
    int SchedeImpaginate = 0;
    // Avanzate: the panel beside the button, the tab strip, AbilTab, Avanzate (online also the
    // undo button) disabled, the focus on TastoOK1. TastoOK1 closes it (online the undo button
    // enabled unless the state tab is in front).
    void AproAvanzate();
    void ChiudoAvanzate();
    bool AvanzateAperto() const { return BoxAvanzate.Visible(); }
    // The drag of the panel (online): a left press records the panel's place minus the
    // pointer's, the release moves it by the pointer's displacement; other buttons ignored.
    void PremoPannello(int bottone, double x, double y);
    void RilascioPannello(int bottone, double x, double y);
    int ScartoPannelloX = -1, ScartoPannelloY = -1;
    // The height of the strip's tabs above its pages, twips.
    static constexpr int AltezzaLinguetteTelaio = 420;

    platform::Frame BoxOperazione, BoxDef, BoxAvanzate;
    platform::CommandButton TastoOK1;
    platform::ComboBox Oper;
    platform::CommandButton MappeDefault, Avanzate;
    platform::FileListBox ListaARR;
    platform::Label MappaSel, Segnalazione2;
    platform::ControlArray<platform::Label> LabMDef{QStringLiteral("LabMDef")};
    platform::CommandButton TastoOKMappe, TastoAnnullaMappe;
    platform::ControlArray<platform::Label> Labdc{QStringLiteral("Labdc")};
    platform::ControlArray<platform::Label> LabUm{QStringLiteral("LabUm")};
    // The live values' ": " labels and values (online written by the live data, offline empty).
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> DatoArr{QStringLiteral("DatoArr")};

    // ---- The live-value band and the panel's rows (DisposizioneArricchim.cpp) ----
    // A row of the band: its caption Labdc, its ": " DuePunti and its value DatoArr.
    struct RigaBanda
    {
        int didascalia, duePunti, dato;
    };
    // Left column: engine speed, manifold pressure; middle: the two times beside them and the
    // "Errore %" pair (Errore on the petrol tab, ErroreMappe on the others) in the third row;
    // right column, right-aligned: the gas time and the throttle.
    struct Banda
    {
        RigaBanda Giri, Map, TempoBenzina, Riferimento, TempoGas, Farfalla, Errore, ErroreMappe;
    };
    // A row of the advanced panel, top to bottom; the first five carry LabUm(0..4).
    struct RigaPannello
    {
        int didascalia, dato;
    };

    platform::TabStrip TabMappe;
    platform::Grid MappaBenz, MappaArr, MappaStato;
    platform::Grid VettGiriC, VettGiriP, VettGiriS;
    platform::Grid VettMAPC, VettMapP, VettMAPS;
    platform::ControlArray<platform::Label> LabEvi{QStringLiteral("LabEvi")};
    platform::CheckBox AbilTab, AbilMB;
    platform::CommandButton AnnullaUltima;
    // Declared after their containers (the tab pages, BoxOperazione), so destroyed before them.
    platform::TextBox MappaA, MappaP, Opera;
    platform::CommandButton TastoOK, TastoAnn;
    platform::ControlArray<platform::Label> LabOp{QStringLiteral("LabOp")};

protected:
    // The band's labels on the form and the panel's rows in BoxAvanzate, with the hidden
    // captions and values of the working point; TastoOK1 below the rows.
    void CreoBanda(const Banda &banda, std::initializer_list<RigaPannello> pannello,
                   std::initializer_list<int> didascalieNascoste, std::initializer_list<int> datiNascosti);
    // The band at the tops alto, alto + 480, alto + 960: each caption V wide, V the third of
    // limite (the chart's left) less three ": " labels, three values and 150; the right column
    // ending at destra.
    void DisponoBanda(int alto, int limite, int destra);
    // The "Errore %" triple of a tab shown, the other hidden.
    void MostroErrore(int scheda);
    // The screen's exit button enabled or not.
    virtual void AbilitoUscita(bool abilitata) = 0;

    platform::Form &form_;

private:
    void CreoEditori();
    void CreoEditoreStato();
    void CreoPannello();
    // The block of the enrichment grid: from the anchor (RigaGriglia, ColonnaGriglia) to
    // RowSel, ColSel; each numeric cell given its new text by f(value), offline also into
    // MappaArricchimentoOff; true when a value changed, or a cell held a word outside
    // -50..+50 % (shown as 0 %), which then goes out as the value given.
    template <class F>
    bool CambioBlocco(F nuovoTesto);
    // After an enrichment change: online the undo bookkeeping and the row writes, offline
    // the screen marked changed.
    void DopoArricchimento(bool cambiata);
    void CreoBoxDef();
    // The box closed: the state grid enabled, the enrichment and petrol grids as their
    // enable flags, the exit, Avanzate and MappeDefault enabled.
    void ChiudoBoxDef();

    platform::CheckBox &Casella(CasellaArricchim casella);
    const platform::CheckBox &Casella(CasellaArricchim casella) const;

    QString sezione_;
    // The file name of the predefined map chosen in ListaARR, as MappaSel shows it.
    QString mappaScelta_;
    std::unique_ptr<EditoreCella> editoreBenz_, editoreArr_;
    Banda banda_{};
    bool bandaCreata_ = false;
    std::unique_ptr<QObject> filtroMostra_;
};

} // namespace screens
