#pragma once
// A screen that the link disables while one of its requests waits for its answer, and that
// the answer handlers enable again. Disabled, the screen loses the keyboard; enabled again,
// the control that had it gets it back (or the screen itself), so that the screen's keys
// keep reaching it after each request. Neither is the installer's doing: the control raises
// no LostFocus, Validate or GotFocus for it, on every screen, so that a focus handler that
// asks the ECU for something never runs because a request ended.
#include <QPointer>
#include <QWidget>

namespace screens {

class TastieraVideata
{
public:
    // Follows the link's enabling of the screen in front for as long as videata lives.
    explicit TastieraVideata(QWidget &videata);

    void Disabilito();
    void Abilito();
    // True while Abilito gives the keyboard back: a focus the installer did not ask for, on
    // which a control's focus handler should do nothing.
    bool Ripristino() const { return ripristino_; }

private:
    QWidget &videata_;
    QPointer<QWidget> fuoco_;
    bool ripristino_ = false;
};

} // namespace screens
