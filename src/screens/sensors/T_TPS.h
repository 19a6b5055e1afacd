#pragma once
// The online calibration screen of the throttle-position sensor (screen 15). At opening it
// shows the set of the working file, reads it from the ECU (0x21 0xCC under 290) and polls the
// throttle live record and the ECU status (0x21 0x38 and 0x21 0xA7 every 250 ms). The
// installer says whether the sensor is fitted (each change written at once under 293) and,
// where the ECU offers it, whether fault code P1120 watches it; the engine speed and the
// throttle opening in % follow live. Leaving saves the set into the working file and writes it
// under 292, whose confirmation closes the screen. The calibration area holds the throttle
// self-learning (ApprendimentoTPS.h) with its chart: IniTarTPS starts it (or, in the guided
// installation, InAutomatico once the sensor's write is confirmed), AnnullaTPS cancels it.
#include "charts/GraficoVideata.h"
#include "diagnostics/AvvisoDatabase.h"
#include "ecu/Risposta.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/sensors/ApprendimentoTPS.h"
#include "screens/sensors/TPS.h"
#include "screens/sensors/TelaioTPS.h"
#include "shell/Stato.h"

#include <memory>
#include <optional>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

class T_TPS : public platform::Form,
              public ecu::VideataParametri,
              public VistaTaraturaTPS,
              public VistaApprendimentoTPS
{
public:
    explicit T_TPS(QWidget *parent = nullptr);
    ~T_TPS() override;

    // True when one of the two sensor options is selected; otherwise a beep.
    bool ControlloDati();
    // The leaving sequence of Esci (also after AVANTI and INDIETRO); false when the screen
    // stays with nothing sent.
    bool Uscita();
    // The guided installation has read the set with the sensor fitted: the calibration area
    // shown and the set written with the sensor on (293).
    void EnableTaratura() override;

    // The throttle live answer (0x61 0x38) on this screen: the engine speed and the opening,
    // then, while the self-learning runs (StatoTaratura 4), its step with the lines and the
    // chart.
    void DatiTPS(const ecu::Risposta &risposta);

    // Link steps: a late answer and a negative answer (a lost exit write goes again through
    // the link itself).
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // VistaTaraturaTPS
    void MostroMinMax(const QString &minimo, const QString &massimo) override;
    void SelezionoSensore(int indice) override;
    void AzzeroSensore() override;
    void MostroPannello(bool visibile) override;

    // VistaApprendimentoTPS
    void MostroMessaggio(const QString &testo) override;
    void MostroAvviso(const QString &testo) override;
    void StatoPulsanti(bool inApprendimento) override;
    void FermoAvvioAutomatico() override;
    void RidisegnoGrafico() override;
    void MostroDatoTaratura(int indice, const QString &testo) override;
    void LineeMinimo(std::optional<double> minimo) override;
    void LineeMassimo(std::optional<double> massimo) override;
    ecu::VistaGraficoVideata &GraficoLetture() override;

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void FineScrittura(int lid, int codice) override;

    platform::Frame BoxTPS;
    platform::ControlArray<platform::OptionButton> AbilSensTPS{QStringLiteral("AbilSensTPS")};
    platform::CheckBox AbilDiagnosi;
    platform::Panel P_TPS;
    platform::CommandButton IniTarTPS, AnnullaTPS;
    platform::PictureBox GraficoTPS, BoxScalaXTPS, BoxScalaYTPS;
    platform::LineShape ScalaXTPS{&BoxScalaXTPS}, ScalaYTPS{&BoxScalaYTPS};
    platform::LineShape MinimoTPS{&GraficoTPS}, MassimoTPS{&GraficoTPS};
    platform::ControlArray<platform::LineShape> SogliaTPS{QStringLiteral("SogliaTPS")};
    platform::Label Informo, Msg_TPS, NomeTPS;
    platform::ControlArray<platform::Label> DatiTarTPS{QStringLiteral("DatiTarTPS")};
    platform::ControlArray<platform::Label> LabTarTPS{QStringLiteral("LabTarTPS")};
    platform::CommandButton Esci, IndietroTar, EsciTar, AvantiTar;
    platform::Timer InAutomatico;
    platform::PictureClip Cancella, ScrollGrafico;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};

private:
    TelaioTPS Telaio();
    void CreoControlli();
    void CreoGrafico();
    void ImpostoGestori();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    void OpzioneSensore(int indice);
    void ClicDiagnosi();
    QString Testo(const char *chiave) const;

    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    // The chart of the learning's readings on GraficoTPS, with the time axis under it.
    charts::GraficoVideata graficoLetture_{GraficoTPS, Cancella, ScrollGrafico, CampioniGraficoTPS};
    // The outcome of the set's writes, and the leaving that follows it.
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<T_TPS> apertura_{*this};
};

constexpr int CodiceT_TPS = shell::CodiceVideata::T_TPS;

// The screen in front, or nullptr.
T_TPS *T_TPSAperto();

// Registers the screen under "T_TPS" (tuning option 3, guided step) with its link steps and
// its live arm.
void RegistroT_TPS();

} // namespace screens
