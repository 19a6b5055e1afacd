#pragma once
// The chart screen: the live data of the ECU in a value box of up to 25 titled values and in
// up to four strip charts, polled with the chart record 0x21 0xA1 (or, in the KPW edition
// with "Messaggio nuovo" ticked, with the user-defined test message 0x21 0xEF). A toolbar
// and a menu bar carry the recording, freezing and settings commands; every toolbar key and
// menu entry goes to one handler (PremoTasto). However the screen goes (its button, Esc, the
// menus, the main window closing, the shell going offline), the handler's Esci runs the
// leaving steps: the sampling period read back, the recording flushed with the writer of the
// mode, the lists stopped and the main menu back with its keep-alive.
#include "charts/ModoGrafici.h"
#include "charts/StatoGrafici.h"
#include "charts/VisualizzoDati.h"
#include "ecu/AperturaVideata.h"
#include "screens/charts/Pannelli.h"

#include "platform/forms/Forms.h"

#include <QString>

#include <memory>

namespace screens {

class Grafici : public platform::Form
{
public:
    explicit Grafici(QWidget *parent = nullptr);
    ~Grafici() override;

    // Value rows of each box, slots and user channels 0 to 24.
    static constexpr int NumeroEtichette = 25;

    platform::MenuBar BarraMenu;
    platform::ControlArray<platform::MenuItem> MenuP{QStringLiteral("MenuP")};
    platform::ControlArray<platform::MenuItem> MenuFile{QStringLiteral("MenuFile")};
    platform::ControlArray<platform::MenuItem> MenuReg{QStringLiteral("MenuReg")};
    platform::ControlArray<platform::MenuItem> MenuG{QStringLiteral("MenuG")};
    platform::ControlArray<platform::MenuItem> MenuImp{QStringLiteral("MenuImp")};
    platform::Toolbar MenuPrinc;
    platform::TextBox LabRegistro;
    platform::CommandButton Esci;
    platform::Frame BoxDati;
    platform::ControlArray<platform::Label> LabMot{QStringLiteral("LabMot")};
    platform::ControlArray<platform::Label> DatiMot{QStringLiteral("DatiMot")};
    platform::Frame BoxDatiNuovo;
    platform::ControlArray<platform::Label> LabProva{QStringLiteral("LabProva")};
    platform::ControlArray<platform::Label> DatiProva{QStringLiteral("DatiProva")};
    platform::CheckBox MessaggioNuovo;
    platform::ControlArray<PannelloGrafico> Pann_Grafico{QStringLiteral("Pann_Grafico")};
    platform::PictureClip Cancella;
    platform::Timer VisDati;
    platform::Timer VisDatiProva;
    platform::Timer CosaFaccio;
    platform::Timer Ridimensiono;

    // The layout of the screen for its present size (each statement on its own: one that
    // cannot be done is skipped and the others still run), then Ridimensiono armed.
    void Dispongo();
    // Both value boxes laid out from the shown flags: a title and a value per shown slot (user
    // channel), in slot order, on rows of 0.98 x the box height / the number shown.
    void DispongoEtichetteDati();
    // The message mode switched to the value of MessaggioNuovo (Click of the box).
    void CambioMessaggio();
    // The one handler of the toolbar keys and of the menu entries that stand for them (the
    // key trimmed, in any case). The settings key waits for the CosaFaccio timer; during a
    // recording it is refused with its message.
    void PremoTasto(const QString &tasto);
    // The CosaFaccio tick: with the main window enabled and no request outstanding but the
    // screen's own poll, the deferred key is run; the settings screen opens over this one in
    // the stopped state only.
    void EseguoTastoDifferito();
    // The recording state in the main window's caption, the recording keys of the toolbar,
    // the data-sheet key and the Recording and File menus.
    void AggiornoStatoRegistrazione();
    // Lines still unwritten offered again, the buffer emptied, the state stopped and shown.
    void FermoRegistrazione();
    // The recording file box: the file, or the write error in red until a flush succeeds.
    void MostroFileRegistrazione();

    // The reset of a mode's charts: the history and counters afresh, then the scale and axes
    // of each chart in use.
    void AzzeroGrafici();
    void AzzeroGraficiProva();
    // The redraw after a reset: the history in memory written out, the free charts' panels
    // hidden (the chart record's only), the traces reloaded from the file.
    void RidisegnoGrafici();
    void RidisegnoGraficiProva();
    // The traces of the charts in use drawn again from the mode's history file.
    void RicaricoStoricoGrafici();
    void RicaricoStoricoGraficiProva();

    // A channel toggled on or off the charts (a click on its value label, or the restore):
    // after a change its key is written, the panels are laid out, the charts mapped to their
    // slots and every trace drawn again from the history.
    void AssegnoCanaleGrafico(int canale, bool daImpostazioni);
    void AssegnoCanaleGraficoProva(int canale, bool daImpostazioni);
    // The charts restored from the [GRAFICI] keys of the mode's settings file.
    void RidimensioneGrafici();
    void RidimensioneGraficiProva();
    // The value labels' clicks: a catalogue channel of the selection slot, a user channel.
    void ClickDatiMot(int slot);
    void ClickDatiProva(int canale);

private:
    // The settings refused while a recording runs or pauses, with the message that says why.
    void ImpostazioniRifiutate();
    void CreoControlli();
    void Carico();
    void ImpostoTesti();
    void AzzeroPannelli(const charts::ModoGrafici &modo, bool contatori = true);
    void Assegno(const charts::ModoGrafici &modo, int canale, bool daImpostazioni);
    VistaPannelli &Vista(const charts::ModoGrafici &modo) { return modo.Prova() ? *vistaProva_ : *vistaCanali_; }
    void Esco();

    bool uscito_ = false;
    // The test-message box set back by the screen itself: no switch of the message.
    bool rimettoCasella_ = false;
    charts::TestiStato testi_;
    std::unique_ptr<VistaPannelli> vistaCanali_;
    std::unique_ptr<VistaPannelli> vistaProva_;
    // Last: made once the members above are, gone before them.
    ecu::AperturaVideata<Grafici> apertura_;
};

// The chart screen registered with the shell under "Grafici", with the link's steps of the
// chart screens (time-out and negative answers enable the screen in front while it is the
// chart screen, the data sheet or the settings screen).
void PreparoGrafici();

} // namespace screens
