#pragma once
// The erase screen: one button erases the whole flash of the connected ECU, calibration and
// software alike (the frame's warning beside it says so), once a question naming what is lost
// is answered Yes (No the default); the screen opens on Esci. The buttons only ask; the
// screen's timer CosaFaccio starts the erase or leaves, and only between requests, so Esci
// asked during a step takes effect after the step's answer and always wins over an erase not
// yet started.
//
// The erase runs under the codes 1500 to 1511 (the security access, the tester identity and
// date writes, the clearing writes, the erase routine, its result and the ECU reset); the
// link's answer handlers carry it, this screen starts it, shows its texts and ends it:
// - a late answer: the screen enabled, the write queue emptied, [CancECU] "SEGNALAZIONE.2";
//   only an erase not past its security access (1500), or finished (1511), goes on after the
//   reconnection;
// - after the reconnection: 1500 sends the security access again, 1511 ends the erase with
//   [CancECU] "SEGNALAZIONE.0" and the focus on Esci, any other code gives the screen back;
// - a negative answer not retried: the screen enabled, [CancECU] "SEGNALAZIONE.2" and the ECU
//   reset (0x11 0x01 under 9999) as after every refused programming.
// While the erase runs its status line stays readable and a busy bar moves under it.
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "screens/AperturaVideata.h"
#include "screens/AvanzamentoCorsa.h"
#include "screens/TastieraVideata.h"

#include <memory>

namespace screens {

// What the timer CosaFaccio is asked to do.
namespace ComandoCancellazione {
constexpr int Nessuno = -1;
constexpr int Cancello = 1;
constexpr int Esco = 99;
} // namespace ComandoCancellazione

constexpr int CodiceCancECU = 8;                 // VideataAttiva
constexpr int PrimoCodiceCancellazione = 1500;   // the security access of the erase
constexpr int FineCancellazione = 1511;          // the erase finished, the link rebuilt
constexpr int IntervalloCosaFaccioCancECU = 150;

class CancECU : public platform::Form
{
public:
    explicit CancECU(QWidget *parent = nullptr);
    ~CancECU() override;

    // Cancella and Esci as their clicks (and the Delete and Esc keys) ask; Cancella asks the
    // installer first.
    void ChiedoCancellazione();
    void ChiedoUscita();
    // One tick of CosaFaccio.
    void EseguoComando();
    // The link's steps with this screen in front.
    void TimeOutCollegamento(int codice);
    void RipresaCollegamento(int codice);
    void RinunciaCancellazione(int codice);

    platform::Timer CosaFaccio;
    platform::Frame BoxCancella;
    platform::CommandButton Cancella, Esci;
    platform::Label Segnalazione1, Segnalazione;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    // The erase's bar under Segnalazione, and what keeps both on screen while it runs.
    platform::ProgressBar BarraPercentuale;
    screens::AvanzamentoCorsa Avanzamento;

    int Comando = ComandoCancellazione::Nessuno;

private:
    void CreoControlli();
    void ImpostoTesti();
    void Disposizione();
    // The security access of the erase at 1500: the screen disabled by the send.
    void AvvioAccesso();
    bool CorsaInCorso() const;

    class Vista;
    std::unique_ptr<Vista> vista_;
    screens::TastieraVideata tastiera_;
    // Last: made once the members above are, gone before them.
    screens::AperturaVideata<CancECU> apertura_;
};

// Registers the screen under "CancECU" with its link steps (screen 8) and the give-up of the
// codes 1500 to 1511.
void RegistroCancECU();

// The screen when it is loaded.
CancECU *CancECUAperta();

} // namespace screens
