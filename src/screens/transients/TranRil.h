#pragma once
// The online transient screen (screen 2, tuning option 8). In the film-model family
// (EdizioneV93M) it shows the film-model parameters (tab 4) and the open-loop strategy (tab 5),
// in every other edition the transient and release grids (tabs 0 and 1); both have the
// changeover to petrol (tab 2) and the cold start (tab 3).
//
// At opening it shows the working files' values ("ORBMAPPA.TMP", "MAPPA.TMP") and reads the
// family's sets from the ECU (code 300, ecu::LetturaTranRil); the end of the list shows them
// again, enables the screen and, in the classic family without throttle sensor, resets and
// writes the thresholds and flows. While open it polls the live record 0x21 0xA3 and, above
// software 8 or in the TKR, TKR+HVP and V93M editions, 0x21 0xAB, every 250 ms: the throttle,
// engine speed, strategy and transient states, the cylinders injecting, the arrows over the
// grid column of the present engine speed, the lambda 1 strip chart and the lambda-against-rpm
// dots of the open-loop chart, the cold-start enleanment, water temperature and injection
// times.
//
// The grids, the scalar thresholds and the film model are edited through EditoriTranRil, the
// cold start and the changeover through EditoriFreddoRitorno, the open loop through
// EditoriAnelloAperto: every accepted edit is written at
// once with code 301 and the screen waits, disabled, for its confirmation. A value the checks
// refuse is told by its field, tab and range, and nothing is sent. A group the ECU
// refuses or does not answer is told by the setting's name, its boxes and cells marked with the
// installer's values kept and the ECU's one key away (ScrittureVideata.h); a re-read after a
// link rebuild does not send it again.
//
// MEMORIZZA keeps the family's values as a restore point (PuntoRipristino.h), RIPRISTINA makes
// them current again and writes every group of the family with code 301.
//
// Esci (or Esc without modifiers) closes an unchanged screen at once; otherwise it asks: Yes
// checks every group of the family and saves the working file with what the ECU holds (a group
// it did not take back to the ECU's values, told once more; an edit not sent yet goes first
// with code 302), No writes the values read at this opening back with code 302 and closes on
// the last confirmation (at once without a link), a restore the ECU does not take keeping the
// screen open with its message; Cancel stays. The link sends an exit write without answer
// again once it is up, and gives it up after its attempts.
#include "charts/GraficoVideata.h"
#include "ecu/Videata.h"
#include "ecu/live/DatiTransitori.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/Disposizione.h"
#include "screens/TastieraVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/transients/EditoriAnelloAperto.h"
#include "screens/transients/EditoriFreddoRitorno.h"
#include "screens/transients/EditoriTranRil.h"
#include "screens/transients/TelaioTranRil.h"
#include "shell/Stato.h"

#include <QPointer>

namespace screens {

class TranRil : public platform::Form, public TelaioTranRil, public ecu::VideataParametri
{
public:
    explicit TranRil(QWidget *parent = nullptr);
    ~TranRil() override;

    // The live records, decoded and shown.
    void DatiTransitori(const ecu::Risposta &risposta);
    void DatiTransitori2(const ecu::Risposta &risposta);

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void ChiusuraLetturaTranRil() override;
    void MostroSogliaTPS(const QString &testo) override;
    void DisabilitoSogliaTPS() override;
    void MostroDatoFreddo(int indice, const QString &testo) override;
    void AzzeroTransitori() override;
    void AzzeroRilasci() override;

    // The editors of the grids, thresholds and film model, with their checks.
    EditoriTranRil &Editori() { return editori_; }
    // The editors of the cold start and the changeover, with their checks.
    EditoriFreddoRitorno &FreddoRitorno() { return freddoRitorno_; }
    // The editors of the open-loop strategy, with their check.
    EditoriAnelloAperto &AnelloAperto() { return anelloAperto_; }

    // The Click of Esci: true when the screen closes or waits for its exit writes.
    bool Uscita();
    // The family's checks of the Yes answer, in their order, stopping at the first refusal.
    bool ControlloDati();

    // The open-loop chart cleared of its dots (its table lines stay).
    void CancelloGraficoLambda();
    // The read list the load started and the periodic list, as the screen set them.
    bool PollaDatiTransitori2() const;

    platform::CommandButton Esci;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> DatoA5{QStringLiteral("DatoA5")};
    platform::ControlArray<platform::Label> DatoM{QStringLiteral("DatoM")};
    platform::ControlArray<platform::Label> Cilindro{QStringLiteral("Cilindro")};
    platform::ControlArray<platform::Label> LabCil{QStringLiteral("LabCil")};
    platform::Label LabGrafico;
    platform::PictureClip ScrollGrafico, Cancella;

private:
    void CreoControlli();
    void CreoDatiLive();
    void ImpostoGestori();
    void Apertura();
    void Disposizione();
    void AvvioLetture();
    void Frecce(double giri);
    void PuntoLambda(double giri, double lambda);
    // The eight sets the screen writes, each item with the control that shows it.
    std::vector<InsiemeScritto> Insiemi();
    void SegnoNonPresi();

    charts::GraficoVideata grafico_{Grafico, Cancella, ScrollGrafico, 300};
    TastieraVideata tastiera_{*this};
    EditoriTranRil editori_;
    EditoriFreddoRitorno freddoRitorno_;
    EditoriAnelloAperto anelloAperto_;
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro fileRifiutato_;
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    // The start reads have ended once: a re-read after a link rebuild refreshes the values
    // and keeps the installer's unwritten changes.
    bool letturaConclusa_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<TranRil> apertura_{*this};
};

constexpr int CodiceTranRil = shell::CodiceVideata::TranRil;

// The screen in front, or nullptr.
TranRil *TranRilAperto();

// Registers the screen under "TranRil" (tuning option 8 online) with its link steps and its
// live arms 0xA3 and 0xAB.
void RegistroTranRil();

} // namespace screens
