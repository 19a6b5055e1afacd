#pragma once
// The online self-adaptivity screen (screen 9, tuning option 11). It reads the axes, the three
// maps, the enable byte and the sets its rules need (LetturaArricchim.h), then polls the live
// record 0x21 0xAA every 250 ms: the live values, the working point painted on the petrol and
// enrichment grids and followed by the axis grids, lambda 1 on the small chart.
//
// Until the first read ends the grids, the boxes and the undo take nothing and Esci closes
// without question; its end names, once, the cells the ECU holds outside what the editors take
// (AvvisoCelleEcuFuoriLimiti), each shown as it is (an enrichment cell as 0 %). After a
// rebuilt link the maps are read again: the grids and current planes are refreshed, the
// opening copies kept, so the leaving still compares with and restores the opening state.
//
// A row the ECU refuses or does not answer is told by its map and row, its cells marked with
// the installer's values kept (F6 puts the ECU's words back; ScrittureVideata.h). Leaving with
// a change asks Yes (once no write is in flight, save into "MAPPA.TMP" of the words the ECU
// holds, and the rows it did not take told), No (the maps as read at the opening sent back,
// the screen closed by the confirmation of the enable byte; a restore the ECU does not take
// leaves the screen open with its message) or Cancel.
#include "charts/GraficoVideata.h"
#include "ecu/Risposta.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/adaptivity/LetturaArricchim.h"
#include "screens/adaptivity/TelaioArricchim.h"
#include "shell/Stato.h"

namespace screens {

class Arricchim : public platform::Form, public TelaioArricchim
{
public:
    explicit Arricchim(QWidget *parent = nullptr);
    ~Arricchim() override;

    // The start reads' answers as the arms decoded them.
    void AssiLetti(const AssiArricchim &assi);
    void RigaLetta(const RigaArricchim &riga);
    // The live record.
    void DatiArricchimento(const ecu::Risposta &risposta);

    // True when there is anything to save (the flag passed, an enable record, the petrol
    // planes in the KPW edition, M or Q moved in the ECU).
    bool ControlloCambiamenti(bool cambio) const;
    // The exit flow.
    void ClickEsci();
    bool LetturaConclusa() const { return letturaConclusa_; }

    // Link steps: a late answer, a negative answer within the screen's codes.
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void TooltipStatoMappa(const ecu::ArgomentiStatoMappa &argomenti) override;
    // The edit boxes open once the first read is complete and while the link is up.
    bool EditorePossibile() const override;
    bool StatiModificabili() const override { return Modificabile(); }

    platform::CommandButton Esci;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::PictureBox Grafico;
    platform::PictureClip Cancella, ScrollGrafico;

    // A predefined map file: into the grids and written to the ECU at once
    // (CaricoMappePredefiniteOnline).
    bool CaricoMappePredefinite(const QString &percorso) override;

protected:
    void AbilitoUscita(bool abilitata) override { Esci.setEnabled(abilitata); }

private:
    // The axis snap: an axis grid's current cell and selection back on the working point
    // (DatoArr(2) the row, DatoArr(3) the petrol column, DatoArr(14) the other maps'), the
    // row or column kept while its label holds no index 0..15.
    void RiportoAsse(platform::Grid &asse);
    bool riportoAsse_ = false;
    void CreoControlli();
    void Apertura();
    void ImpostoTesti();
    void AvvioLetture();
    void Disposizione();
    void PuntoDiLavoro(int riga, int colonnaBenz, int colonnaArr);
    void RimettoSelezione(const SelezioneGriglia &normale);
    void Uscita();
    void Si();
    // The rows of the three maps the screen writes, and the cells of those not taken marked.
    std::vector<InsiemeScritto> Insiemi();
    void SegnoNonPresi();

    charts::GraficoVideata grafico_{Grafico, Cancella, ScrollGrafico, 100};
    TastieraVideata tastiera_{*this};
    ScrittureVideata scritture_;
    bool letturaConclusa_ = false;
    // The working maps refused at the opening: no change is taken, sent or saved.
    RifiutoFileLavoro rifiuto_;
    // The first read complete and the working maps sound: the maps and boxes take changes.
    bool Modificabile() const { return letturaConclusa_ && !rifiuto_.Rifiutato(); }
    // The working point last painted: row, petrol column, enrichment column (-1 none).
    int riga_ = -1, colonnaBenz_ = -1, colonnaArr_ = -1;
    // Last: made once the members above are, gone before them.
    AperturaVideata<Arricchim> apertura_{*this};
};

constexpr int CodiceArricchimVideata = shell::CodiceVideata::Arricchim;

// The screen in front, or nullptr.
Arricchim *ArricchimAperto();

// Registers the screen under "Arricchim" (tuning option 11 online) with its link steps, its
// read arms (0xB4 at 201, 0xBC and 0xC5 at 202) and its live arm 0xAA.
void RegistroArricchim();

} // namespace screens
