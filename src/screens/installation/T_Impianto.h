#pragma once
// The online installation screen: the installation of the connected ECU shown and edited
// (fuel, aspiration, cylinders, displacement, injector, sensors, switch, signals), with the
// breakpoint box, the injector box and the sensor-values box opening over it. At opening it
// shows the working files and reads the installation, breakpoint and injector sets from the
// ECU (code 420); while open it polls the installation live data (0xA6); leaving checks,
// saves into the working files and writes the three sets back (code 421).
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "screens/installation/VisualizzoImpianto.h"

#include <memory>
#include <optional>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

class T_Impianto : public platform::Form, public VistaImpianto, public ecu::VideataParametri
{
public:
    explicit T_Impianto(QWidget *parent = nullptr);
    ~T_Impianto() override;

    // Box numbers of StatoAbilVideata.
    static constexpr int BoxNumeroLimiti = 0;
    static constexpr int BoxNumeroIniettori = 1;
    static constexpr int BoxNumeroTarature = 2;

    // False: the choices and buttons disabled and the box shown; True: restored by the
    // screen's rules and the box hidden.
    void StatoAbilVideata(bool stato, int box);
    // The checks before a save: the first bad value beeps, is painted red and focused.
    bool ControlloDati();
    bool ControlloDati_ProcGuidata();
    // The leaving sequence of Esci (also after AVANTI and INDIETRO); false when the screen
    // stays open.
    bool Uscita();

    // The installation live answer (0x61 0xA6) on this screen.
    void DatiImpianto(const ecu::Risposta &risposta);

    // Link steps of this screen: a late answer and the resumption after the link is up.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // VistaImpianto
    QStringList Voci(ControlloImpianto lista) const override;
    QList<int> DatiVoci(ControlloImpianto lista) const override;
    void ImpostoVoci(ControlloImpianto lista, const QStringList &voci) override;
    void Seleziono(ControlloImpianto lista, int posizione) override;
    void ImpostoTesto(ControlloImpianto casella, const QString &testo) override;
    void Abilito(ControlloImpianto controllo, bool abilitato) override;
    void Mostro(ControlloImpianto controllo, bool visibile) override;
    void Blocco(ControlloImpianto lista) override;

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;

    platform::Frame BoxImpianto, BoxLimiti, BoxPInj, BoxTarature;
    platform::ComboBox GPLMetano, IniezioneDiretta, TurboAsp, VarodexSemi, NCilindri, ListaIniettori,
        ListaSensMAP, ListaSensAcqua, ListaCommutatori, ListaGiri, SegnaleTPS, SegnaleLambda1, SegnaleLambda2,
        Pressostato, PressBenzina, PWMPompa;
    platform::TextBox Cilindrata;
    platform::ControlArray<platform::Label> LTarImpianto{QStringLiteral("LTarImpianto")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> UMis{QStringLiteral("UMis")};
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> LabLG{QStringLiteral("LabLG")}, LabLM{QStringLiteral("LabLM")},
        LabLT{QStringLiteral("LabLT")};
    platform::ControlArray<platform::TextBox> LimGiri{QStringLiteral("LimGiri")}, LimMAP{QStringLiteral("LimMAP")},
        LimTPS{QStringLiteral("LimTPS")};
    platform::ControlArray<platform::Label> LabInj{QStringLiteral("LabInj")}, MisInj{QStringLiteral("MisInj")};
    platform::ControlArray<platform::TextBox> ParInj{QStringLiteral("ParInj")};
    platform::Label EspInj;
    platform::ControlArray<platform::Label> LTarature{QStringLiteral("LTarature")};
    platform::ControlArray<platform::Label> DatoTar{QStringLiteral("DatoTar")};
    platform::CommandButton AvanzateImpianto, AvanzateIniettore, TastoTarature, OKLimiti, AnnullaLimiti, OkIniettore,
        AnnullaIniettore, TastoOKTar, Esci, EsciTar, AvantiTar, IndietroTar;
    platform::Label Segnalazione;

    int PassoIniziale = 0;
    bool IniettoreDigitato = false;

    // Index of the colon label of LTarImpianto label i.
    static int IndiceDuePunti(int etichetta) { return 28 + etichetta; }

private:
    void CreoControlli();
    void Apertura();
    void Disposizione();
    void ImpostoMenuTesti();
    void ImpostoStartList();
    void ImpostoGestori();
    void SequenzaSalvataggio();
    bool ControlloMappaGiri();
    void InvioScritture();

    // Breakpoint and injector boxes.
    void AproLimiti();
    void ConfermoLimiti();
    void AproIniettori();
    void ConfermoIniettore();
    void ChiudoIniettori();
    bool CampoIniettoreModificabile(int campo) const;
    QString TestoIniettore(int campo, double valore) const;

    platform::ComboBox *Lista(ControlloImpianto c);
    const platform::ComboBox *Lista(ControlloImpianto c) const;
    void SegnaloErrore(QWidget &controllo);

    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    bool ImpiantoModificabile = true;
    // A time-out while the exit writes were in flight: they are sent again after the link
    // is up, and the screen closes on their last confirmation.
    bool scrittureDaRipetere_ = false;
    // The installer's values at a time-out of the start reads, put back over the re-read.
    std::optional<ecu::Parametri> valoriInstallatore_;
};

// The geometric fill of a breakpoint row's middle fields between its first and its last:
// the steps grow by q (1.15 for engine speed, 1.05 for pressure and throttle), each field
// built on the rounded one before; nothing when an end does not read as a number.
constexpr double RapportoLimitiGiri = 1.15;
constexpr double RapportoLimitiPressione = 1.05;
void CalcoloLimiti(platform::ControlArray<platform::TextBox> &riga, double q);

// The screen code of VideataAttiva.
constexpr int CodiceT_Impianto = 10;

// Registers the screen under "T_Impianto" for the menu's tuning option 0, its link steps
// (time-out and resumption of screen 10, negative answers of codes 420..459), its live arm
// (0xA6) and the arm of the changeover-switch command confirmation (0x7B 0xCE at 420).
void RegistroT_Impianto();

// The screen in front, when it is this one.
T_Impianto *T_ImpiantoAperto();

} // namespace screens
