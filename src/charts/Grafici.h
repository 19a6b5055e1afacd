#pragma once
// The chart screen: the live data of the ECU in a value box of up to 25 titled values and in
// up to four strip charts, polled with the chart record 0x21 0xA1 (or, in the KPW edition
// with "Messaggio nuovo" ticked, with the user-defined test message 0x21 0xEF). A toolbar
// and a menu bar carry the recording, freezing and settings commands; every toolbar key and
// menu entry goes to one handler (PremoTasto). However the screen goes (its button, Esc, the
// menus, the main window closing, the shell going offline), the handler's Esci runs the
// leaving steps: the sampling period read back, the recording flushed with the writer of the
// mode, the lists stopped and the main menu back with its keep-alive.
#include "charts/StatoGrafici.h"

#include "platform/forms/Forms.h"

#include <QString>

namespace charts {

// One chart panel: the value strip with its axis line, the plot area with its grid, the time
// strip with its axis line, and the title.
class PannelloGrafico : public platform::PictureBox
{
public:
    explicit PannelloGrafico(QWidget *parent = nullptr);

    // Grid lines loaded in each direction (more than any channel's divisions need).
    static constexpr int LineeGriglia = 20;

    platform::PictureBox BoxScalaY;
    platform::LineShape ScalaY;
    platform::PictureBox GraficoC;
    platform::ControlArray<platform::LineShape> GrigliaH{QStringLiteral("GrigliaH")};
    platform::ControlArray<platform::LineShape> GrigliaV{QStringLiteral("GrigliaV")};
    platform::PictureBox BoxScalaX;
    platform::LineShape ScalaX;
    platform::Label NomeC;

private:
    void Dispongo();
};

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
    // The one handler of the toolbar keys and of the menu entries that stand for them.
    void PremoTasto(const QString &tasto);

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

private:
    void CreoControlli();
    void Carico();
    void ImpostoTesti();
    void AzzeroPannelli(int modo);
    void RicaricoStorico(int modo);
    void FermoRegistrazione();
    void Esco();

    bool uscito_ = false;
};

// The chart screen registered with the shell under "Grafici", with the link's steps of the
// chart screens (time-out and negative answers enable the screen in front while it is the
// chart screen, the data sheet or the settings screen).
void PreparoGrafici();

} // namespace charts
