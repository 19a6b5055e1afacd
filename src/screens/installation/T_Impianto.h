#pragma once
// The online installation screen: the installation of the connected ECU shown and edited
// (fuel, aspiration, cylinders, displacement, injector, sensors, switch, signals), with the
// breakpoint box, the injector box and the sensor-values box opening over it. At opening it
// shows the working files and reads the installation, breakpoint and injector sets from the
// ECU (code 420); while open it polls the installation live data (0xA6); leaving checks and
// writes the three sets back (code 421), and once they are answered saves into the working
// files what the ECU took (ScrittureVideata.h): the last confirmation closes the screen, a set
// the ECU did not take is told, kept out of the files, and ends the guided installation.
#include "diagnostics/AvvisoDatabase.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/installation/TelaioImpianto.h"

#include <memory>
#include <optional>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

class T_Impianto : public platform::Form, public TelaioImpianto, public ecu::VideataParametri
{
public:
    explicit T_Impianto(QWidget *parent = nullptr);
    ~T_Impianto() override;

    static constexpr int BoxNumeroTarature = 2;

    // False: the choices and buttons disabled and the box shown; True: restored by the
    // screen's rules and the box hidden.
    void StatoAbilVideata(bool stato, int box) override;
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

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    using TelaioImpianto::Abilito;

    platform::Frame BoxTarature;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> LTarature{QStringLiteral("LTarature")};
    platform::ControlArray<platform::Label> DatoTar{QStringLiteral("DatoTar")};
    platform::CommandButton TastoTarature, TastoOKTar, Esci, EsciTar, AvantiTar, IndietroTar;

    int PassoIniziale = 0;
    bool IniettoreDigitato = false;

protected:
    bool CampoIniettoreModificabile(int campo) const override;
    void IniettoreConfermato() override { IniettoreDigitato = true; }

private:
    void CreoControlli();
    void Apertura();
    void Disposizione();
    void ImpostoMenuTesti();
    void ImpostoStartList();
    void ImpostoGestori();
    // Queues the writes, the save following their outcome; false when a value cannot go to
    // the ECU (nothing done).
    bool SequenzaSalvataggio();
    // The leaving's writes answered: the files saved with what the ECU holds, the screen closed
    // when the confirmation did not close it.
    void FineUscita(ScrittureVideata::EsitoUscita esito);
    bool ControlloMappaGiri();
    bool InvioScritture();
    // The exit asked from outside (Esc, the main window closing): Esci, or ESCI of the
    // guided installation, as the key Esc presses them.
    void RichiedoUscita();

    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    bool ImpiantoModificabile = true;
    // The working files refused at the opening: the leaving writes nothing.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    // The installer's values at a time-out of the start reads, put back over the re-read.
    std::optional<ecu::Parametri> valoriInstallatore_;
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<T_Impianto> apertura_{*this};
};

// The screen code of VideataAttiva.
constexpr int CodiceT_Impianto = 10;

// Registers the screen under "T_Impianto" for the menu's tuning option 0, its link steps
// (time-out and resumption of screen 10, negative answers of codes 420..459), its live arm
// (0xA6) and the arm of the changeover-switch command confirmation (0x7B 0xCE at 420).
void RegistroT_Impianto();

// The screen in front, when it is this one.
T_Impianto *T_ImpiantoAperto();

} // namespace screens
