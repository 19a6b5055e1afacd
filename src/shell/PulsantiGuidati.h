#pragma once
// The buttons of a screen in the guided installation: AVANTI (Page Up), INDIETRO (Page Down)
// and ESCI (Esc) take the place of the screen's own exit button while the guided
// installation runs. The helper keeps the step the screen was opened at, moves PassoGuidato
// and hands over to the screen's exit, which checks, saves and closes the screen with
// ChiudoVideata(screen, ProceduraGuidataAttiva).
#include "platform/forms/Forms.h"

#include <functional>

namespace shell {

class PulsantiGuidati
{
public:
    // esci may be null for a screen without its own exit button. The captions come from
    // [TASTI] "AVANTI", "INDIETRO", "ESCI"; the visibility follows ProceduraGuidataAttiva.
    PulsantiGuidati(platform::Form &videata, platform::CommandButton &avanti, platform::CommandButton &indietro,
                    platform::CommandButton &esciGuidato, platform::CommandButton *esci);

    // The screen's exit after AVANTI or INDIETRO has moved PassoGuidato; it returns false
    // when its check refused or its question was cancelled, and PassoGuidato goes back.
    // Without one the screen is closed towards the step in PassoGuidato.
    std::function<bool()> Uscita;

    // Page Up, Page Down and Esc without Shift while the guided installation runs; true when
    // the key was taken (its code is then set to 0). The helper installs it as the form's
    // KeyDown when the form has none; a screen with its own KeyDown calls it from there.
    bool GestiscoTasto(int &codiceTasto, int maiuscole);

    void Avanti();
    void Indietro();
    // Asks whether to quit the guided installation (ConfermoAbbandonoGuidata, No the default);
    // Yes ends it without saving and brings the main menu back (Abbandono).
    void Esci();
    // Once quitting is confirmed, before the screen goes: true when the screen has first to
    // put something back in the ECU and calls Abbandono itself once that is done (optional).
    std::function<bool()> PrimaDellAbbandono;
    // The guided installation ended and the screen closed towards the main menu.
    void Abbandono();

    // The step the screen was opened at.
    int PassoVideata() const { return passoVideata_; }

private:
    void Muovo(bool avanti);

    platform::Form &videata_;
    int passoVideata_ = 0;
};

} // namespace shell
