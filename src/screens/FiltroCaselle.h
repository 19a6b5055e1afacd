#pragma once
// The key filter and the reformatting of the screens' numeric boxes (the cell editor, the
// offline editors' coefficients and breakpoints): only what can make a number gets in, and a
// box that is left shows its number in the box's own format.
#include "platform/forms/Forms.h"

#include <QString>

namespace screens {

// Where a box takes a minus sign.
enum class SegnoMeno {
    Mai,            // never
    CasellaVuota,   // only as the first character of an empty box
    UnoSolo,        // wherever, as long as the text holds none yet
};

// The key filter: Enter becomes Tab; a blank empties the box (when it is not locked) and is
// swallowed; digits and Backspace pass unless the box is locked; "." and "," become the
// locale's decimal separator when the box takes decimals, is not locked and holds no
// separator yet; the minus sign as SegnoMeno says (a selected part of the text counts as
// replaced by the key); every other key (Esc among them) is
// swallowed. The key code is changed in place (0 swallows it).
void FiltroCasellaNumerica(platform::TextBox &casella, int &tasto, SegnoMeno meno, bool decimali);

// A number with optional sign, the locale's decimal separator (or ".") and blanks around it.
bool TestoNumerico(const QString &testo);

// Right-aligned to the given length with blanks on the left; a longer text is kept whole.
QString AllineatoA(const QString &testo, int lunghezza);

} // namespace screens
