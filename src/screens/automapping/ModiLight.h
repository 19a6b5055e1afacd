#pragma once
// The online mapping-mode editor (screen 19, tuning option 9 online): the installer trims the
// light line by hand while driving. At opening it shows the working files' line (or, with
// its own option's changes pending, the line in memory), reads the ECU's (0x21 0xD0 under
// 280) and polls the two light-mapping live records; the answers show the live values, the
// changeover state and the two small charts (VisteLight.h).
//
// Each MARCIA, MINIMO or TON min change writes the current line at once (0x3B 0xD0, 281), a
// write not yet sent replaced by the newer one; the changeover button (V93M, TKR, TKR+HVP)
// sends 0x3B 0xCE. Esci closes an unchanged screen; otherwise it asks: Yes saves the working
// files (the ECU has the line already), No puts the ECU back to the line it had (282) and
// closes on the confirmation (at once without a link), Cancel stays. A late answer to the
// exit write sends it again once the link is up.
#include "screens/AperturaVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/UscitaTaratura.h"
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

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ---- VistaModiLight ----
    void PosizionoCorrezioni(int minimo, int marcia) override;
    void MostroLinea(const TestiLinea &testi) override;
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
    // The restoring write of the No answer (copia 1) while linked.
    void MandoUscita(int copia);

    TastieraVideata tastiera_{*this};
    UscitaTaratura uscita_;
    charts::GraficoVideata graficoLambda_{Grafico, Cancella, ScrollGrafico, 300};
    charts::GraficoVideata graficoBenzina_{Grafico1, Cancella, ScrollGrafico, 300};
    bool chiusa_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<ModiLight> apertura_;
};

// The screen in front, or nullptr.
ModiLight *ModiLightAperta();

// Registers the screen under "ModiLight" (tuning option 9 online) with its link steps (the
// time-out of screen 19, the negative answers of codes 280..289).
void RegistroModiLight();

} // namespace screens
