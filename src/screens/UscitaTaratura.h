#pragma once
// The leaving of an online calibration screen whose exit saves its set into the working file
// and writes it to the ECU, the confirmation of the last write closing the screen: the
// question when the set changed, the save and the write, and the exit write sent again once
// the link is up after a late answer, so that the ECU ends equal to the file.
#include "platform/forms/Form.h"

#include <QString>

#include <functional>

namespace screens {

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
        // The keys of the two notices in the screen's section.
        QString chiaveNonSalvato = QStringLiteral("SEGNALAZIONE.0");
        QString chiaveFuoriCampo = QStringLiteral("SEGNALAZIONE.1");
        // Yes checks the values first: false leaves the screen open with the bad value marked
        // (optional).
        std::function<bool()> Controllo = {};
        // No with the link down sends nothing and the screen stays (Esci can be pressed
        // again), instead of closing at once.
        bool noRestaSenzaCollegamento = false;
    };

    UscitaTaratura(platform::Form &videata, Set set);

    // Outside the guided installation: nothing changed and no exit write unconfirmed closes
    // the screen; otherwise [SEGNALAZIONI] "SEGNALAZIONE_55": Yes marks the menu option's data
    // changed (once Controllo passes), saves and writes (or, siSalvaSoltanto, saves and
    // closes); No writes the saved values back while linked and closes at once without a link
    // (or, noRestaSenzaCollegamento, stays: false); Cancel puts PassoGuidato back to
    // passoVideata and the screen stays (false).
    bool Chiedo(int passoVideata);
    // The save (the answer time-out held meanwhile) and the write of the current values; a
    // save that fails is told and the write still goes.
    void SalvoEScrivo();
    // The exit write of a copy; a value that does not fit is told and nothing goes.
    void Invio(int copia);
    // A late answer to the exit write: it goes again, with its copy, once the link is up.
    void TimeOut() { daRipetere_ = true; }
    bool DaRipetere() const { return daRipetere_; }
    void Ripresa();
    // The screen closes: nothing pending.
    void Chiusa();

private:
    // The save with the answer time-out held; a failure told.
    bool Salvo();
    bool SalvoEChiudo();
    void Avviso(const QString &chiave) const;

    platform::Form &videata_;
    Set set_;
    // The exit write went out and its confirmation has not come: leaving asks again.
    bool nonConfermata_ = false;
    bool daRipetere_ = false;
    int copia_ = 0;
};

} // namespace screens
