#pragma once
// The online screen of the two lambda probes upstream of the catalyst, PRECAT1 and PRECAT2
// (screen 14). At opening it shows the probe settings of the working file and reads both
// probes from the ECU (0x21 0xBA 0x00 and 0x01 under 250); while open it polls the chart
// channel list and the ECU status (0x21 0xA1 and 0x21 0xA7 every 250 ms), the engine speed and
// the shown probe's signal following live. Each change of a probe option (fitted, direction,
// output, emulation) writes both probes at once (251); the fault-code box and the four levels
// (KPW edition) change the records only. A write the ECU refuses or does not answer is told by
// the probe's name, its options (and the shown probe's levels) marked, the ECU's values one key
// away (ScrittureVideata.h). Leaving with changes asks: Yes writes both probes (252) and saves
// the working file with what the ECU took, No sends the values read at this opening back
// (staying open when the ECU does not take them), Cancel stays; the last confirmation closes
// the screen. In the guided installation its own buttons lead on, and
// leaving validates, saves and writes without asking.
//
// The threshold self-learning (ApprendimentoLambda.h) runs inside the chart panel: IniTarLambda
// starts it on the probe shown, AvantiLambda starts the sampling, AnnullaLambda cancels; its
// step runs on each live answer and the small chart traces the probe's signal with the two
// threshold lines across it.
#include "diagnostics/AvvisoDatabase.h"
#include "ecu/Stato.h"
#include "ecu/Videata.h"
#include "ecu/live/BracciGrafici.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/lambda/ApprendimentoLambda.h"
#include "screens/lambda/TelaioLambda.h"
#include "shell/Stato.h"


#include <array>
#include <memory>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

class T_Lambda : public platform::Form,
                 public TelaioLambda,
                 public ecu::VideataParametri,
                 public ecu::VistaTaraturaLambda,
                 public VistaApprendimentoLambda
{
public:
    explicit T_Lambda(QWidget *parent = nullptr);
    ~T_Lambda() override;

    // The probe shown switched to i: its frames, levels and captions; nothing sent.
    void ClicSonda(int sonda);
    // Guided leaving: false (beep, the probe shown) when the first probe the installation fits
    // has neither of its fitted options selected.
    bool ControlloDati();
    // The leaving sequence of Esci (also after AVANTI and INDIETRO); false when the screen
    // stays with nothing sent.
    bool Uscita();
    // The guided buttons: AVANTI and INDIETRO move to the other fitted probe first; AVANTI
    // leaves a probe the installation fits and the settings enable only after its threshold
    // learning.
    void ClicAvantiTar();
    void ClicIndietroTar();

    // Link steps: a late answer and a negative answer (a lost exit write goes again through
    // the link itself).
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    // The guided start reads have ended: the first probe the installation fits is shown.
    void EnableTaratura() override;
    using TelaioLambda::Abilito;

    // ecu::VistaTaraturaLambda
    void MostroDatoTaratura(int indice, const QString &testo) override;
    void ApprendoSoglieLambda(int sonda) override;
    void PassoTaraturaTPS() override {}
    double LarghezzaGrafico() const override;
    void ScorroGrafico() override;
    void DisegnoAsseTempo(double basso, double alto, int tacche, int tick) override;
    void PortoPennaX(double x) override;
    void TraccioLinea(double x, double y) override;
    void DisegnoPunto(double x, double y) override;

    // VistaApprendimentoLambda
    VistaLambda &VistaSonde() override { return *this; }
    void AbilitoTasto(TastoLambda tasto, bool abilitato) override;
    void MostroTasto(TastoLambda tasto, bool visibile) override;
    bool SondaAbilitata(int sonda) const override;
    int SceltaMontata(int sonda) const override;
    void MostroAvviso(AvvisoLambda avviso, const QString &testo) override;
    void LineaSoglia(int k, std::optional<double> valore) override;
    void PreparoGrafico(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                        const ecu::CanaleCatalogo &campioni) override;

    platform::CommandButton Esci, IndietroTar, EsciTar, AvantiTar;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};

protected:
    // TelaioLambda
    void ClicOpzione(OpzioneLambda coppia, int sonda, int bottone) override;
    void OpzioneImpostata(OpzioneLambda coppia, int sonda, int bottone) override;

private:
    void CreoControlli();
    void ImpostoGestori();
    // The options and levels of a probe the ECU did not take marked, the others cleared.
    void SegnoNonPresi();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    void OpzioneAbilitazione(int sonda, int bottone, bool scrivo);
    void ClicDiagnosi(int sonda);
    void LivelloLasciato(TestoLambda livello);
    // Both probes written from their current values under 251; the queue started unless told.
    void ScrivoOpzioni(bool avvio = true);
    // In the guided installation a probe shown fitted in the settings writes both probes.
    void ScrivoSondaGuidata(bool avvio);
    // Guided AVANTI or INDIETRO onto the other probe: shown, and written when fitted.
    void PassoASonda(int sonda);
    QString TestoSezione(const char *chiave) const;
    platform::CommandButton &Tasto(TastoLambda tasto);
    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    // A request of the screen's lists keeps it disabled until its answer has been handled.
    TastieraVideata tastiera_{*this};
    // The outcome of the probes' writes, and the leaving that follows it.
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    // The probes whose threshold learning was completed on this visit: the guided AVANTI
    // leaves an enabled probe only once it has been learned.
    std::array<bool, ecu::NumeroSonde> apprese_{};
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<T_Lambda> apertura_;
};

constexpr int CodiceT_Lambda = shell::CodiceVideata::T_Lambda;

// The screen in front, or nullptr.
T_Lambda *T_LambdaAperto();

// The live selection of the screen: 23 channels in the chart record's order, position 12 the
// engine speed, 13 and 14 the probes' signals; the rest unused.
std::array<ecu::CanaleSelezionato, 30> SelezioneLambda();

// Registers the screen under "T_Lambda" (tuning option 4, guided step) with its link steps.
void RegistroT_Lambda();

} // namespace screens
