#pragma once
// The mouse pointer of the whole program and the computer's beep.
#include <QString>

namespace platform {

// The hourglass over every window while the tool is busy. Showing it twice needs one reset.
void showHourglass();
// Back to the normal pointer, whatever was shown before.
void resetPointer();
bool hourglassShown();

// The computer's beep. Each beep is counted, so tests can tell whether a check beeped.
void beep();
int beepCount();

} // namespace platform
