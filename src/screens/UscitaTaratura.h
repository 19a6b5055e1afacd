#pragma once
// The leaving of an online calibration screen: the question when the set changed, then the
// exit write of the current values or the restore of those read at this opening, the working
// file saved only with what the ECU holds.
//
// A write the ECU refuses while the question waits is told by the answer's path
// (DomandaUscita): at once when the screen stays (Cancel, a check that fails, after Yes a save
// that fails or a value that does not fit), by the leaving's own message when it goes.
//
// With the screen's ScrittureVideata (Set::scritture): Yes waits for any write in flight, sends
// the current values (a screen that writes every edit as it is made sends only when an edit
// has not gone yet), and once they are answered saves the working file with what the ECU took,
// the sets it did not take back to its values, told in one message; the confirmation of the
// last exit write closes the screen, otherwise it closes here. No sends the values read at
// this opening; its confirmation closes the screen, and a restore the ECU does not take keeps
// the screen open with its message. The link repeats an exit write whose answer was lost and
// gives it up after its attempts.
//
// Without it (a screen not moved to the shared outcome yet), the former way: the save first,
// then the write, which the screen sends again itself after a late answer.
#include "platform/forms/Form.h"
#include "screens/ScrittureVideata.h"

#include <QString>

#include <functional>

namespace screens {

// The end of a leaving that sent the current values, once no write of it is in flight: the
// one way every screen that writes on leaving ends it.
// - The working files are saved with what the ECU holds: a set it did not take, or that never
//   reached it, goes back to its values first (with the items the screen keeps beside the set,
//   as the RPM screen's P1335 diagnosis).
// - The confirmation of the last exit write closes the screen (a save that failed told by the
//   screen's notice). Otherwise the screen closes here, out of the guided installation when it
//   was in it, and the leaving's message names each set the ECU did not take and why - also
//   when the ECU holds the values shown all the same (an edit it took before the leaving);
//   a write given up without an answer that the read-back found in the ECU is told as not
//   confirmed, the working files keeping what the ECU holds; one whose read-back could not be
//   read is told as unknown: the working files keep the values the ECU last confirmed, never
//   called what it holds, and the change is not marked for the archive on its account.
// - A change the ECU took stays marked for the archive when the save fails, as the save would
//   have marked it: the main window's save screen still offers it.
struct FineUscita
{
    std::function<bool()> Salvo;              // the working files saved (answer time-out held)
    std::function<void()> AvvisoNonSalvato;   // the screen's notice of a save that failed
    std::function<void()> Chiudo;             // the screen closed
};
void ConcludoUscita(ScrittureVideata &scritture, const ScrittureVideata::EsitoUscita &esito, const FineUscita &fine);

// The two notices of a leaving, in the screen's section: the working file not written, and a
// value that does not fit the ECU's field.
enum class AvvisoUscita { NonSalvato, FuoriCampo };

class UscitaTaratura
{
public:
    struct Set
    {
        // The screen's section: "SEGNALAZIONE.0" (the working file not written) and
        // "SEGNALAZIONE.1" (a value does not fit the ECU's field).
        QString sezione;
        std::function<bool()> Cambiato;         // the set differs from its saved copy
        std::function<bool()> Salvo;            // saved into the working file
        std::function<void(int copia)> Mando;   // the exit write of copy 0 or 1 queued and
                                                // started; throws ecu::ErroreValore
        // The screen wrote every edit when it was made: Yes saves the working file and closes,
        // nothing sent; a save that fails is told and the screen stays.
        bool siSalvaSoltanto = false;
        // The keys of the two notices in the screen's section, for the message box of a
        // screen without an Avviso of its own.
        QString chiaveNonSalvato = QStringLiteral("SEGNALAZIONE.0");
        QString chiaveFuoriCampo = QStringLiteral("SEGNALAZIONE.1");
        // Yes checks the values first: false leaves the screen open with the bad value marked
        // (optional).
        std::function<bool()> Controllo = {};
        // No with the link down sends nothing and the screen stays (Esci can be pressed
        // again), instead of closing at once.
        bool noRestaSenzaCollegamento = false;
        // The outcome of the screen's writes (not owned).
        ScrittureVideata *scritture = nullptr;
        // How the screen tells a notice, in its own words (optional: a message box with the
        // text of its key otherwise).
        std::function<void(AvvisoUscita avviso)> Avviso = {};
        // True while Yes would keep a change that takes away what the ECU had (a sensor or a
        // signal no longer fitted): the question then defaults to No (optional).
        std::function<bool()> Distruttivo = {};
        // With siSalvaSoltanto: an edit given up without an answer that its read-back found in
        // the ECU is told by the leaving as not confirmed (one that could not be read back is
        // told as unknown in any case, with the sets not taken).
        bool diceTrovatiSenzaConferma = false;
    };

    UscitaTaratura(platform::Form &videata, Set set);

    // Outside the guided installation: nothing changed and no exit write unconfirmed closes
    // the screen; otherwise [SEGNALAZIONI] "SEGNALAZIONE_55": Yes marks the menu option's data
    // changed (once Controllo passes), saves and writes (or, siSalvaSoltanto, saves and
    // closes); No writes the saved values back while linked and closes at once without a link
    // (or, noRestaSenzaCollegamento, stays: false); Cancel puts PassoGuidato back to
    // passoVideata and the screen stays (false).
    bool Chiedo(int passoVideata);
    // The leaving with the current values (Yes, or the guided installation's way on).
    void SalvoEScrivo();
    // The exit write of a copy; a value that does not fit is told and nothing goes.
    void Invio(int copia);
    // A late answer to the exit write: it goes again, with its copy, once the link is up (with
    // the screen's ScrittureVideata the link sends it again itself: DaRipetere then says that a
    // leaving's write waits to be repeated).
    void TimeOut();
    bool DaRipetere() const;
    void Ripresa();
    // The screen closes: nothing pending.
    void Chiusa();
    // A leaving that ends on a write of the screen's own, once it is answered (the old set put
    // back on the way out): ConcludoUscita with this screen's save and closing.
    void Concludo(const ScrittureVideata::EsitoUscita &esito);

private:
    // The save with the answer time-out held; Salvo tells a failure.
    bool SalvoFile();
    bool Salvo();
    bool SalvoEChiudo();
    // A value that does not fit the ECU's field: the screen's notice.
    void AvvisoFuoriCampo() const;
    // The working file not written: the screen's notice, with the reason the save recorded
    // when the screen has no way of its own to tell it.
    void AvvisoNonSalvato() const;
    // The leaving through the screen's writes' outcome.
    void Si();
    void No();
    bool Invio0(int copia);
    void Chiudo();

    platform::Form &videata_;
    Set set_;
    // The exit write went out and its confirmation has not come: leaving asks again.
    bool nonConfermata_ = false;
    bool daRipetere_ = false;
    int copia_ = 0;
    // The last exit write could not be built: the screen stays with the notice.
    bool invioFallito_ = false;
};

} // namespace screens
