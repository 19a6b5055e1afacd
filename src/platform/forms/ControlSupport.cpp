#include "Control.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform::detail {
namespace {

// Set while the focus is given back to a control whose Validate refused to let it go.
bool focusMuted = false;
// The control a mouse press was about to give the focus to when a Validate refused it.
QPointer<QWidget> refusedClick;

bool reasonValidates(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false; // the window lost activation, a popup opened: the focus stays put
    }
}

} // namespace

KeyOutcome runKeyPress(ControlEvents &events, bool enterMovesFocus, const QKeyEvent &event)
{
    int code = keyCodeOf(event);
    if (code != 0) {
        events.KeyDown(code, shiftMaskOf(event.modifiers()));
        if (code == 0)
            return {KeyOutcome::Swallow, 0};
    }
    const int typed = keyAsciiOf(event);
    int ascii = typed;
    if (typed != 0) {
        events.KeyPress(ascii);
        if (ascii == 0)
            return {KeyOutcome::Swallow, 0};
    }
    if (ascii == key::Tab || (ascii == key::Return && enterMovesFocus))
        return {KeyOutcome::MoveFocus, 0};
    if (ascii != typed)
        return {KeyOutcome::Replace, ascii};
    return {KeyOutcome::PassOn, 0};
}

bool runKeyRelease(ControlEvents &events, const QKeyEvent &event)
{
    int code = keyCodeOf(event);
    if (code == 0)
        return true;
    events.KeyUp(code, shiftMaskOf(event.modifiers()));
    return code != 0;
}

int qtKeyOf(int ascii)
{
    switch (ascii) {
    case key::Return: return Qt::Key_Return;
    case key::Back: return Qt::Key_Backspace;
    case key::Escape: return Qt::Key_Escape;
    default: break;
    }
    const QChar c(ascii);
    if (c.isLetter() && c.unicode() < 128)
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.unicode() >= 32 && c.unicode() < 127)
        return c.unicode(); // Qt's keys of printable ASCII are their codes
    return Qt::Key_unknown;
}

bool validateLeaving(QWidget *self, ControlEvents &events, Qt::FocusReason reason)
{
    QWidget *target = QApplication::focusWidget();
    if (!reasonValidates(reason) || !target || target == self
        || target->property("noValidation").toBool())
        return true;
    // A control disabled or hidden while it had the focus cannot keep it.
    if (!self->isEnabled() || !self->isVisible())
        return true;
    bool cancel = false;
    events.Validate(cancel);
    if (!cancel)
        return true;
    // Taking the focus back while the move is under way: Qt then gives no focus-in to the
    // control the focus was going to, and the focus-out it still sends is muted.
    const bool before = focusMuted;
    focusMuted = true;
    self->setFocus(reason);
    focusMuted = before;
    refusedClick = reason == Qt::MouseFocusReason ? target : nullptr;
    // The press that moved the focus is delivered right after; a later one is not refused.
    QTimer::singleShot(0, [] { refusedClick = nullptr; });
    return false;
}

bool focusEventsMuted()
{
    return focusMuted;
}

// The window's property naming the control that had the focus when the window went inactive.
const char *const focusAtDeactivation = "platformFocusAtDeactivation";

bool focusGivenBack(QWidget *self, Qt::FocusReason reason)
{
    QWidget *window = self->window();
    const char *const hadFocus = "platformHadFocus";
    const bool before = window->property(hadFocus).toBool();
    if (!before)
        window->setProperty(hadFocus, true);
    if (focusMuted || reason == Qt::PopupFocusReason)
        return true;
    if (reason != Qt::ActiveWindowFocusReason || !before)
        return false;
    // The window active again gives the focus back to the control that had it when it went
    // inactive. A control the program moved the focus to meanwhile (a refusal behind its
    // message box: the focus set while the box had the keyboard comes with the activation)
    // takes it as the focus moved to it.
    const QVariant left = window->property(focusAtDeactivation);
    window->setProperty(focusAtDeactivation, QVariant());
    return !left.isValid() || left.value<quintptr>() == quintptr(self);
}

bool focusTakenAway(QWidget *self, Qt::FocusReason reason)
{
    if (reason == Qt::ActiveWindowFocusReason)
        self->window()->setProperty(focusAtDeactivation, QVariant::fromValue(quintptr(self)));
    return focusMuted || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

bool takeRefusedClick(QWidget *self)
{
    if (refusedClick != self)
        return false;
    refusedClick = nullptr;
    return true;
}

MouseArgs mouseArgsOf(const QMouseEvent &event, const QPoint &at, bool held)
{
    auto mask = [](Qt::MouseButtons b) {
        return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
    };
    MouseArgs a;
    a.button = held ? mask(event.buttons()) : mask(event.button());
    a.shift = shiftMaskOf(event.modifiers());
    a.x = double(pixelsToTwips(at.x()));
    a.y = double(pixelsToTwips(at.y()));
    return a;
}

void setBackColor(QWidget *widget, Colour colour)
{
    QPalette p = widget->palette();
    const QColor c = toQColor(colour);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget *widget, Colour colour)
{
    QPalette p = widget->palette();
    const QColor c = toQColor(colour);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget->setPalette(p);
}

// Keeps the disabled colours of a widget's foreground equal to its active ones, as its
// palette changes.
class ReadableWhenDisabled final : public QObject
{
public:
    explicit ReadableWhenDisabled(QWidget &widget) : QObject(&widget), widget_(widget) { follow(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &widget_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange))
            follow();
        return false;
    }

private:
    void follow()
    {
        static constexpr QPalette::ColorRole roles[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                       QPalette::Highlight, QPalette::HighlightedText, QPalette::Light};
        QPalette p = widget_.palette();
        bool changed = false;
        for (QPalette::ColorRole role : roles) {
            const QBrush active = p.brush(QPalette::Active, role);
            if (p.brush(QPalette::Disabled, role) != active) {
                p.setBrush(QPalette::Disabled, role, active);
                changed = true;
            }
        }
        // Setting it sends a palette change, which finds nothing more to change.
        if (changed)
            widget_.setPalette(p);
    }

    QWidget &widget_;
};

} // namespace platform::detail

namespace platform {

void keepReadableWhenDisabled(QWidget &widget)
{
    static const char *const kept = "readableWhenDisabled";
    if (widget.property(kept).toBool())
        return;
    widget.setProperty(kept, true);
    widget.installEventFilter(new detail::ReadableWhenDisabled(widget));
}

FocusMuted::FocusMuted() : before_(detail::focusMuted)
{
    detail::focusMuted = true;
}

FocusMuted::~FocusMuted()
{
    detail::focusMuted = before_;
}

void giveKeyboardBack(QWidget *before)
{
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        if (QApplication::activeWindow() != modal)
            modal->activateWindow();
        return;
    }
    // The window just hidden may still be the active one until the window system says so.
    if (const QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return;
    if (before && before->isVisible())
        before->activateWindow();
}

void disableKeepingFocus(QWidget &widget, QPointer<QWidget> &kept)
{
    // Disabled already, it keeps what it kept when it was disabled first.
    if (widget.isEnabled()) {
        QWidget *focus = QApplication::focusWidget();
        kept = focus && (focus == &widget || widget.isAncestorOf(focus)) ? focus : nullptr;
    }
    const FocusMuted muted;
    widget.setEnabled(false);
}

bool enableGivingFocusBack(QWidget &widget, QPointer<QWidget> &kept)
{
    const FocusMuted muted;
    widget.setEnabled(true);
    // A control inside that has the keyboard keeps it; the widget itself gives it on.
    QWidget *focus = QApplication::focusWidget();
    if (focus && widget.isAncestorOf(focus))
        return focus == kept;
    if (!kept || kept == focus || !kept->isEnabled() || !kept->isVisible())
        return focus && focus == kept;
    kept->setFocus(Qt::OtherFocusReason);
    return kept->hasFocus() || kept->window()->focusWidget() == kept;
}

namespace {

bool holdsFocus(QWidget *widget, const QWidget *focus)
{
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

void disableKeepingFocus(std::initializer_list<QWidget *> widgets, QPointer<QWidget> &kept)
{
    // Disabled already, they keep what they kept when they were disabled first.
    QWidget *focus = QApplication::focusWidget();
    if (std::any_of(widgets.begin(), widgets.end(), [](const QWidget *w) { return w->isEnabled(); })) {
        kept = nullptr;
        for (QWidget *w : widgets)
            if (w->isEnabled() && holdsFocus(w, focus))
                kept = focus;
    }
    const FocusMuted muted;
    for (QWidget *w : widgets)
        w->setEnabled(false);
}

bool enableGivingFocusBack(std::initializer_list<QWidget *> widgets, QPointer<QWidget> &kept)
{
    const FocusMuted muted;
    for (QWidget *w : widgets)
        w->setEnabled(true);
    QWidget *focus = QApplication::focusWidget();
    const QPointer<QWidget> given = std::exchange(kept, nullptr);
    if (!given || !given->isEnabled() || !given->isVisible())
        return false;
    // A control of the window the installer put the keyboard on meanwhile keeps it.
    if (focus && focus != given && focus->window() == given->window())
        return false;
    if (focus != given)
        given->setFocus(Qt::OtherFocusReason);
    return given->hasFocus() || given->window()->focusWidget() == given;
}

} // namespace platform
