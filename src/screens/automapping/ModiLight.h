#pragma once
// The online mapping-mode editor (screen 19, tuning option 9 online): the installer trims the
// light line by hand while driving. At opening it shows the working files' line (or, with
// its own option's changes pending, the line in memory), reads the ECU's (0x21 0xD0 under
// 280) and polls the two light-mapping live records; the answers show the live values, the
// changeover state and the two small charts (VisteLight.h).
//
// Each MARCIA, MINIMO or TON min change writes the current line at once (0x3B 0xD0, 281), a
// write not yet sent replaced by the newer one; the changeover button (V93M, TKR, TKR+HVP)
// sends 0x3B 0xCE. Each write is followed to its outcome (ScrittureVideata.h): a line the ECU
// refuses or does not answer (given up after the link's attempts) is told at once, M, Q and
// TON min marked where they differ from the ECU's and said on the message line, F6 putting the
// ECU's line back. Esci closes an unchanged screen; otherwise it asks (UscitaTaratura.h): Yes
// saves the working files with the line the ECU holds (a line never sent goes first, under
// 282, and its confirmation closes) and tells what it did not take; No puts the ECU back to
// the line read at this opening with its slider positions (282), the working files untouched,
// and closes on the confirmation (at once without a link when the ECU took nothing); a restore
// the ECU does not take keeps the screen open with its message; Cancel stays.
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/AperturaVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/automapping/ComandiModiLight.h"
#include "screens/automapping/TelaioModiLight.h"
#include "screens/automapping/VisteLight.h"
#include "charts/GraficoVideata.h"

namespace screens {

class ModiLight : public platform::Form, public TelaioModiLight, public VistaModiLight
{
public:
    explicit ModiLight(QWidget *parent = nullptr);
    ~ModiLight() override;

    // The Click of Esci: true when the screen closed or waits for its exit write.
    bool EsciClick();
    void CommutatoreClick();

    // Link steps: a late answer and a negative answer (the link follows the writes itself).
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // ---- VistaModiLight ----
    void PosizionoCorrezioni(int minimo, int marcia) override;
    void MostroLinea(const TestiLinea &testi) override;
    void LineaLetta() override;
    void MostroRifiuto(bool rifiutata) override;
    void MostroDatiA8(const DatiA8ModiLight &dati) override;
    void MostroSuggerimentoBenzina(const QString &testo) override;
    ecu::VistaGraficoVideata &GraficoLambda() override { return graficoLambda_; }
    ecu::VistaGraficoVideata &GraficoBenzina() override { return graficoBenzina_; }
    void MostroDatiA9(const DatiA9Light &dati) override;
    void MostroCellaCommutatore(int cella) override;

    // ---- ecu::VideataParametri ----
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;

    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::CommandButton Commutatore;
    platform::PictureClip SequenzaComm, SequenzaCommHVP;
    platform::CommandButton Esci;

protected:
    bool CorrezioniPossibili() const override;
    void LineaCambiata() override;

private:
    void Apertura();
    void Disposizione();
    // The line shown as the opening or a read shows it (VisualizzoParametriModiLight).
    void VisualizzoParametri();
    // The exit write: the current line (copia 0, Yes with a line never sent), or the line read
    // at this opening (copia 1, No while linked).
    void MandoUscita(int copia);
    // The line's set as the outcome of its writes follows it, and its values marked.
    InsiemeScritto Insieme();
    void SegnoNonPresi();

    TastieraVideata tastiera_{*this};
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    // What the message line shows: the screen's own messages, and the line of the settings
    // not taken that SegnoSuRiga writes through its share.
    enum class Messaggio { Rifiuto, NonPresi };
    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
    UscitaTaratura uscita_;
    charts::GraficoVideata graficoLambda_{Grafico, Cancella, ScrollGrafico, 300};
    charts::GraficoVideata graficoBenzina_{Grafico1, Cancella, ScrollGrafico, 300};
    bool chiusa_ = false;
    // The line and the sliders read at this opening (until the ECU answers, those shown at
    // the opening): what No puts back.
    LineaModiLight lineaApertura_;
    bool lettaInApertura_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<ModiLight> apertura_;
};

// The screen in front, or nullptr.
ModiLight *ModiLightAperta();

// Registers the screen under "ModiLight" (tuning option 9 online) with its link steps (the
// time-out of screen 19, the negative answers of codes 280..289).
void RegistroModiLight();

} // namespace screens
