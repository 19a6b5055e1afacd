#pragma once
// The keys of a screen whose start reads have ended, on the choice that is set: a screen opens
// with the focus there, never on an option that is not set (Space there would choose it, and
// the screen writes a choice at once).
#include "platform/forms/Forms.h"

namespace screens {

// The focus on the option of opzioni that is set, when it can take it and the screen's keys
// are not already on one of its other controls: nowhere, on the screen itself, or on an option
// of opzioni that is not set. Nothing while a modal window is open or none is set.
void FuocoSullaScelta(QWidget &videata, platform::ControlArray<platform::OptionButton> &opzioni);

} // namespace screens
