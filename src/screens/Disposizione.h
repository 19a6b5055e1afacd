#pragma once
// Layout pieces the calibration screens share: the four indications at the top and the exit
// buttons at the bottom, with their keys. Sizes in twips.
#include "platform/forms/Forms.h"
#include "shell/GestioneVideate.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

// The indications' layout (shell/GestioneVideate.h).
using shell::DisponoIndicazioni;

// Esci centred at the bottom (top at the height less 1.2 times its own), EsciTar in its place,
// IndietroTar and AvantiTar 1.2 button widths to its left and right; Esci shown outside the
// guided installation, the other three in it.
void DisponoTastiUscita(platform::CommandButton &esci, platform::CommandButton &esciTar,
                        platform::CommandButton &indietroTar, platform::CommandButton &avantiTar, int larghezza,
                        int altezza);

// The exit keys of a calibration screen, without Shift, Ctrl or Alt: Esc presses Esci when it
// is shown and enabled, else EsciTar; Page Up and Page Down press AvantiTar and IndietroTar
// when enabled during the guided installation. A key taken is set to 0.
void GestiscoTastiUscita(int &tasto, int maiuscole, platform::CommandButton &esci, platform::CommandButton &esciTar,
                         platform::CommandButton &avantiTar, platform::CommandButton &indietroTar);

// A leave button pressed from the keyboard (Esc) the way a click presses it: the button takes
// the focus first, so that the box being edited is left (its value checked and taken, and
// sent where the screen sends on leaving a box) before the leaving looks for changes; a box
// that keeps the focus, its value refused, keeps the screen as a refused click does.
void PremoDaTastiera(platform::CommandButton &tasto);

// The captions of the indications ([INDICAZIONI] "INDICAZIONI." + i) and the state the
// calibration screens show in them: engine running at idle, switch on petrol, key on, neutral.
void ImpostoIndicazioniTaratura(platform::ControlArray<platform::Label> &indicazioni,
                                platform::ControlArray<platform::Label> &stati);

// The exit buttons put on the screen with their keys as tooltips, and the helper of the guided
// buttons leading to the screen's exit.
std::unique_ptr<shell::PulsantiGuidati> CreoTastiUscita(platform::Form &videata, platform::CommandButton &esci,
                                                        platform::CommandButton &esciTar,
                                                        platform::CommandButton &avantiTar,
                                                        platform::CommandButton &indietroTar,
                                                        std::function<bool()> uscita);

// The back colour of a screen, a frame or an option button.
void ColoroSfondo(QWidget &w, const QColor &colore);

// The working parameter file "ORBMAPPA.TMP" in the program folder.
QString FileParametriLavoro();

// Esci enabled outside the guided installation, EsciTar, IndietroTar and AvantiTar inside it.
void AbilitoTastiUscita(platform::CommandButton &esci, platform::CommandButton &esciTar,
                        platform::CommandButton &indietroTar, platform::CommandButton &avantiTar);

} // namespace screens
