/*
 * Moves the keyboard focus to the set option of a group, unless a modal window is open or the user
 * is already working elsewhere on the screen.
 */
#include "screens/FuocoScelta.h"

#include <QApplication>

namespace screens {

void FuocoSullaScelta(QWidget &videata, platform::ControlArray<platform::OptionButton> &opzioni)
{
    if (QApplication::activeModalWidget())
        return;
    platform::OptionButton *scelta = nullptr;
    bool fuocoSuOpzione = false;
    const QWidget *fuoco = QApplication::focusWidget();
    for (int i : opzioni.indexes()) {
        platform::OptionButton &o = opzioni(i);
        if (o.Value())
            scelta = &o;
        if (fuoco == &o)
            fuocoSuOpzione = true;
    }
    if (!scelta || fuoco == scelta || !scelta->isEnabled() || !scelta->isVisible())
        return;
    // Focus in the same window but outside the screen counts as free; focus in another window is
    // left alone.
    const bool libero = !fuoco || fuoco == &videata || (fuoco->window() == videata.window() && !videata.isAncestorOf(fuoco));
    if (libero || fuocoSuOpzione)
        scelta->setFocus(Qt::OtherFocusReason);
}

} // namespace screens
