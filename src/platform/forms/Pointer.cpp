/*
 * Sets one wait cursor for the application and counts beeps, in state the whole program shares.
 */
#include "Pointer.h"

#include <QApplication>
#include <QCursor>

namespace platform {
namespace {

bool hourglass = false;
int beeps = 0;

} // namespace

void showHourglass()
{
    if (hourglass)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    hourglass = true;
}

void resetPointer()
{
    // Qt stacks override cursors, so every one is popped, including those set elsewhere.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    hourglass = false;
}

bool hourglassShown()
{
    return hourglass;
}

void beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount()
{
    return beeps;
}

} // namespace platform
