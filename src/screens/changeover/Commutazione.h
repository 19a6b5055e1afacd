#pragma once
// The online changeover screen (screen 17, tuning option 7): the 21 changeover parameters on
// the two pages of TelaioCommutazione, with the four state lines at the top.
//
// At opening it shows the working file's values ("ORBMAPPA.TMP") and reads the ECU's set,
// 0x21 0xC3 under code 400; the answer shows the ECU's values and enables the screen. While it
// is open only the keep-alive runs.
//
// A box left with a number is reformatted and its value stored; once any item differs from
// its saved copy or from what the ECU holds and the 21 texts pass their check, the whole set
// goes to the ECU, 0x3B 0xC3 under code 402 (a write not yet sent is replaced by the newer
// one). A value the check refuses for the box typed in (its limits, or the order of its pair)
// is told from that box's side and the box gets the value it held back, selected under the
// focus; a changed box whose set fails elsewhere (the ECU's own values) marks the box at fault;
// a box left as it was sends and marks nothing while the set fails. Its confirmation enables the screen and leaves the saved copies as they are, so the
// edit keeps counting as a change. A write the ECU refuses or does not answer is told, its
// items marked (ScrittureVideata.h). A later write that carries a refused value with it and
// that the ECU confirms names that value on the screen's message line, now in the ECU.
//
// Esci (or Esc while Esci is enabled) closes an unchanged screen; otherwise it asks: Yes checks
// the texts and saves the working file (record 223 with them) with what the ECU holds, sending
// first an edit that has not gone yet (401), and tells what the ECU did not take, or an edit it
// never answered that its read-back found in it, as not confirmed; No writes the values read at this opening back
// (401) and closes on the confirmation, stays when the ECU does not take them, and stays with
// the link down; Cancel stays. A negative answer never closes the screen. A late answer to an
// exit write sends it again once the link is up (the link gives it up after its attempts);
// after any other late answer the rebuilt link reads the set again, every value is refreshed
// but those the installer changed, which keep both copies and, when they never went, go to
// the ECU (402). While a write of the set is still unconfirmed, the re-read leaves the copy of
// what the ECU holds to that write's outcome.
#include "ecu/Videata.h"
#include "ecu/changeover/SetCommutazione.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/UscitaTaratura.h"
#include "screens/changeover/TelaioCommutazione.h"
#include "shell/Stato.h"

#include <optional>
#include <vector>

namespace screens {

class Commutazione : public platform::Form, public TelaioCommutazione, public ecu::VideataParametri
{
public:
    explicit Commutazione(QWidget *parent = nullptr);
    ~Commutazione() override;

    // The Click of Esci: true when the screen closed or waits for its exit write.
    bool EsciClick();
    bool InUscita() const { return inUscita_; }

    // Link steps: a late answer, the resumption after the link is up, a negative answer.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;
    void FineScrittura(int lid, int codice) override;
    void SetLetto(int lid) override;

    platform::CommandButton Esci;
    // The screen's message line: a value the ECU refused and then took with a later write of
    // the set is named there once the ECU has confirmed it.
    platform::Label Segnalazione;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePuntiStati{QStringLiteral("DuePuntiStati")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};

protected:
    void Lasciata(int voce) override;
    void AvanzataMostrata() override;
    void PrincipaleMostrata() override;
    // The advanced page's cancel takes nothing back: the values it sent stay in the ECU, and
    // the message line names them.
    void AvanzataAnnullata() override;

private:
    void CreoControlli();
    void Apertura();
    void Disposizione();
    // The current values to the ECU after an edit (402); a value that does not fit is told.
    void MandoModifica();
    // A value the installer typed has been stored: while it makes a change, the change waits
    // for its confirmation.
    void Memorizzata();

    // The outcome marked on the boxes of the items not taken.
    void SegnoNonPresi();
    // A confirmed write: the refused values it carried named on the message line.
    void DicoPreseDopo();

    TastieraVideata tastiera_{*this};
    ScrittureVideata scritture_;
    UscitaTaratura uscita_;
    bool inUscita_ = false;
    // The working file refused at the opening: no edit is sent and the leaving writes nothing.
    RifiutoFileLavoro rifiuto_;
    // The screen is closing: the focus its closing takes from a box is no edit.
    bool chiusura_ = false;
    // A box's leaving or a check running: the focus they move stores a box's text, no more.
    bool lasciando_ = false;
    // Esc is pressing Esci: the box it takes the focus from sends nothing.
    bool versoEsci_ = false;
    // The box that gave the focus to Esci, left once the screen stays after the question.
    std::optional<int> voceVersoEsci_;
    // The set as it stood at a late answer, for the read that follows the rebuilt link.
    struct Istantanea
    {
        decltype(ecu::Parametri::ParametriCommutazione) voci;
        ecu::StatoCommutazione stato;
    };
    std::optional<Istantanea> istantanea_;
    // The re-read put back the installer's edits: those that never went go at its end.
    bool daRimandare_ = false;
    // The boxes marked as not taken at the last outcome, and those of them whose values went
    // with the write in flight.
    std::vector<int> segnate_;
    std::vector<int> rifiutatePartite_;
    // The items' values when the advanced page was shown.
    std::vector<double> valoriAvanzata_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<Commutazione> apertura_{*this};
};

constexpr int CodiceCommutazione = shell::CodiceVideata::Commutazione;

// The screen in front, or nullptr.
Commutazione *CommutazioneAperta();

// Sends the changeover set while the link is up: copy 0 (Valore) or 1 (ValoreSalvato) under
// the request code as a write queue of one entry (ScrivoInsieme), 2000 ms answer time-out.
// Throws ecu::ErroreValore, sending nothing, when a value does not fit its word.
void MandoParametriCommutazione(int copia, int codice);

// Registers the screen under "Commutazione" (tuning option 7 online) with its link steps and
// its band of negative answers 400..409.
void RegistroCommutazione();

} // namespace screens
