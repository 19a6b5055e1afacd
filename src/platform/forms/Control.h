#pragma once
// What every control of a form adds to its Qt widget: geometry in twips, its own Enabled and
// Visible flags, 24-bit colours, its index in a control array, and the events GotFocus,
// LostFocus, Validate, KeyDown, KeyPress and KeyUp.
//
// Enabled() and Visible() are the control's own flags, as set on it: a control enabled on a
// disabled frame answers Enabled() true (Qt's isEnabled() would say false), and a control not
// hidden by code answers Visible() true before its form is shown. A form's Visible() says
// whether it is on screen. As in Qt, a control created on a form already shown stays hidden
// until shown (ControlArray::Load does that).
//
// Validate runs when the focus is about to move to a control whose CausesValidation is set;
// a handler that sets its Cancel argument keeps the focus on the control, and the control
// the focus was going to sees no focus events. KeyPress receives the character code of the
// key (13 Enter, 8 Backspace, 27 Esc): a handler may change it to another character or to 0,
// which swallows the key; changed to 9 it moves the focus on as Tab does. With
// EnterMovesFocus set, an Enter left untouched by KeyPress moves the focus on as Tab does.
#include "Event.h"
#include "Units.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

namespace platform {

struct ControlEvents
{
    Event<> GotFocus;
    Event<> LostFocus;
    Event<bool & /*Cancel*/> Validate;
    Event<int & /*KeyAscii*/> KeyPress;
    Event<int & /*KeyCode*/, int /*Shift*/> KeyDown;
    Event<int & /*KeyCode*/, int /*Shift*/> KeyUp;
};

namespace detail {

// What the key events made of a key press.
struct KeyOutcome
{
    enum Action { PassOn, Swallow, Replace, MoveFocus } action = PassOn;
    int ascii = 0; // the replacing character for Replace
};

KeyOutcome runKeyPress(ControlEvents &events, bool enterMovesFocus, const QKeyEvent &event);
bool runKeyRelease(ControlEvents &events, const QKeyEvent &event);
// The Qt key of a character code, for the key event that carries a replaced character.
int qtKeyOf(int ascii);
// Runs Validate for a control losing the focus; false when a handler kept the focus there.
bool validateLeaving(QWidget *self, ControlEvents &events, Qt::FocusReason reason);
// True while the focus is being given back after a refused Validate, or moved by the system
// (FocusMuted): focus events of that moment are not the screen's business.
bool focusEventsMuted();
// The focus coming to a control that the installer did not move: muted, given back by the
// window system as its window is activated again (not its first focus; to the control that
// had it when the window went inactive) or a popup closes. Also notes that the control's
// window has had the focus.
bool focusGivenBack(QWidget *self, Qt::FocusReason reason);
// The focus going for the same reasons: muted, the window deactivated (the control noted as
// the one the window gives it back to), a popup opened.
bool focusTakenAway(QWidget *self, Qt::FocusReason reason);
// True once for the control whose mouse press was refused the focus by a Validate.
bool takeRefusedClick(QWidget *self);
void setBackColor(QWidget *widget, Colour colour);
void setForeColor(QWidget *widget, Colour colour);

// What the mouse events pass: the button (1 left, 2 right, 4 middle; for a move the buttons
// held), the Shift mask and the point in twips from the control's own edge.
struct MouseArgs
{
    int button = 0;
    int shift = 0;
    double x = 0, y = 0;
};
MouseArgs mouseArgsOf(const QMouseEvent &event, const QPoint &at, bool held = false);

} // namespace detail

template <class W>
class Control : public W, public ControlEvents
{
public:
    using W::W;

    // Geometry in twips, relative to the container.
    int Left() const { return pixelsToTwips(this->x()); }
    int Top() const { return pixelsToTwips(this->y()); }
    int Width() const { return pixelsToTwips(this->width()); }
    int Height() const { return pixelsToTwips(this->height()); }
    void setLeft(int twips) { this->move(twipsToPixels(twips), this->y()); }
    void setTop(int twips) { this->move(this->x(), twipsToPixels(twips)); }
    void setWidth(int twips) { this->resize(twipsToPixels(twips), this->height()); }
    void setHeight(int twips) { this->resize(this->width(), twipsToPixels(twips)); }
    // Left and top, and width and height unless negative.
    void Move(int left, int top, int width = -1, int height = -1)
    {
        this->move(twipsToPixels(left), twipsToPixels(top));
        this->resize(width < 0 ? this->width() : twipsToPixels(width),
                     height < 0 ? this->height() : twipsToPixels(height));
    }

    // The control's own flags (setEnabled and setVisible are Qt's).
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
    bool Visible() const
    {
        if (this->isWindow())
            return this->isVisible(); // a form is visible once shown
        return !(this->isHidden() && this->testAttribute(Qt::WA_WState_ExplicitShowHide));
    }

    Colour BackColor() const { return fromQColor(this->palette().color(this->backgroundRole())); }
    Colour ForeColor() const { return fromQColor(this->palette().color(this->foregroundRole())); }
    void setBackColor(Colour colour) { detail::setBackColor(this, colour); }
    void setForeColor(Colour colour) { detail::setForeColor(this, colour); }

    // The control's index in its control array, -1 for a control on its own.
    int Index() const { return this->property("index").isValid() ? this->property("index").toInt() : -1; }

    // Whether moving the focus to this control runs the Validate of the one losing it (on by
    // default; a Cancel button turns it off).
    bool CausesValidation() const { return !this->property("noValidation").toBool(); }
    void setCausesValidation(bool on) { this->setProperty("noValidation", !on); }

    bool EnterMovesFocus() const { return enterMovesFocus_; }
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }

protected:
    // The focus the installer did not move (the window system's, or the system's own: see
    // FocusMuted) raises neither GotFocus nor LostFocus, as the focus never left.
    void focusInEvent(QFocusEvent *event) override
    {
        takeFocusIn(event);
        if (detail::focusGivenBack(this, event->reason())) {
            focusGivenBack();
            return;
        }
        GotFocus();
        focusTaken(event->reason());
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        focusLeaving();
        W::focusOutEvent(event);
        if (detail::focusTakenAway(this, event->reason()))
            return;
        if (detail::validateLeaving(this, *this, event->reason()))
            LostFocus();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const detail::KeyOutcome outcome = detail::runKeyPress(*this, enterMovesFocus_, *event);
        switch (outcome.action) {
        case detail::KeyOutcome::Swallow:
            event->accept();
            return;
        case detail::KeyOutcome::MoveFocus:
            event->accept();
            this->focusNextPrevChild(true);
            return;
        case detail::KeyOutcome::Replace: {
            QKeyEvent replaced(QEvent::KeyPress, detail::qtKeyOf(outcome.ascii), event->modifiers(),
                               QString(QChar(outcome.ascii)));
            takeKey(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
        case detail::KeyOutcome::PassOn:
            takeKey(event);
            return;
        }
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        if (detail::runKeyRelease(*this, *event))
            W::keyReleaseEvent(event);
        else
            event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (detail::takeRefusedClick(this)) {
            event->accept();
            return;
        }
        W::mousePressEvent(event);
    }
    // The widget's own handling of a key that the events let through.
    virtual void takeKey(QKeyEvent *event) { W::keyPressEvent(event); }
    // The widget's own handling of the focus coming in, before GotFocus.
    virtual void takeFocusIn(QFocusEvent *event) { W::focusInEvent(event); }
    // What the control does once GotFocus has run, for focus moved to it (not given back).
    virtual void focusTaken(Qt::FocusReason) {}
    // What the control does when the focus it had is given back, and as the focus leaves it
    // (before the widget's own handling).
    virtual void focusGivenBack() {}
    virtual void focusLeaving() {}

private:
    bool enterMovesFocus_ = false;
};

// Focus moved by the system, not by the installer, while one lives: the controls losing and
// gaining the keyboard raise no focus events (no LostFocus, Validate or GotFocus). Nested
// scopes keep the outer one.
class FocusMuted
{
public:
    FocusMuted();
    ~FocusMuted();
    FocusMuted(const FocusMuted &) = delete;
    FocusMuted &operator=(const FocusMuted &) = delete;

private:
    bool before_;
};

// A widget disabled while the program waits, and enabled again, the system's way: the control
// that had the keyboard inside it gives it up and gets it back without its focus events, so
// that the wait is neither a leave nor an entry for it. kept holds that control meanwhile.
void disableKeepingFocus(QWidget &widget, QPointer<QWidget> &kept);
// Enables the widget; the keyboard goes back to kept when it can still take it and nothing
// inside the widget has it. False when kept cannot take it (the caller chooses another).
bool enableGivingFocusBack(QWidget &widget, QPointer<QWidget> &kept);
// The same for some controls of a window disabled together (the window itself staying
// enabled): once the last one that could take the keyboard is disabled, no control of the
// window has it, and nothing gives it back when they are enabled again.
void disableKeepingFocus(std::initializer_list<QWidget *> widgets, QPointer<QWidget> &kept);
bool enableGivingFocusBack(std::initializer_list<QWidget *> widgets, QPointer<QWidget> &kept);

// A modal window gone (a box answered, a dialog cancelled), the keyboard goes back where the
// installer works: to the modal window still open under it, else to the window that had it
// before (its control that had the focus getting it back), unless another window took it.
// Without a window manager nothing else gives it back, and the keys would go nowhere.
void giveKeyboardBack(QWidget *before);

// A widget that reports what goes on while its window is disabled (a wait, a programming
// run): it is drawn in its enabled colours whatever its enabling, so its text and its bar stay
// readable; it still takes no input while disabled. Its own colours set later, and those it
// inherits, are followed.
void keepReadableWhenDisabled(QWidget &widget);

// Sets a control from code the screens' way: the control is disabled, set and enabled again,
// so that its handler, which acts only while its control is enabled, does nothing. The control
// ends enabled, as that convention has it.
template <class C, class Set>
void setQuietly(C &control, Set set)
{
    control.setEnabled(false);
    set();
    control.setEnabled(true);
}

} // namespace platform
