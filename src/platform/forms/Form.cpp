#include "Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

namespace platform {

Form::Form(QWidget *parent) : Control<QWidget>(parent)
{
    // The key preview sees the keys of the form's controls on their way in.
    qApp->installEventFilter(this);
}

Form::~Form()
{
    if (loop_)
        loop_->exit();
}

int Form::showModal(int answerIfClosed)
{
    if (loop_)
        return answerIfClosed;
    answer_ = answerIfClosed;
    setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    const QPointer<QWidget> before = QApplication::activeWindow();
    show();
    activateWindow();
    QPointer<Form> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self) {
        giveKeyboardBack(before);
        return answerIfClosed;
    }
    loop_ = nullptr;
    hide();
    giveKeyboardBack(before);
    return answer_;
}

void Form::endModal(int answer)
{
    answer_ = answer;
    if (loop_)
        loop_->exit();
    else
        hide();
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (!keyPreview_ || resending_)
        return false;
    // A window none of whose controls has the keyboard (the one that had it was disabled for
    // a run, or the window itself) gets the keys itself: it still previews them. A key that a
    // control passed up to the window is not one of those, even when the control lost the
    // keyboard while it handled it (a box came and went).
    QWidget *focus = QApplication::focusWidget();
    if (event->type() == QEvent::ShortcutOverride && watched == this)
        keyToWindow_ = focus == nullptr && isWindow();
    if (event->type() != QEvent::KeyPress)
        return false;
    const bool toWindow = watched == this && std::exchange(keyToWindow_, false) && focus == nullptr;
    if (watched != focus && !toWindow)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != this && !isAncestorOf(widget))
        return false;
    if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)
        return false; // Tab moves the focus before any key event sees it
    int code = keyCodeOf(*keyEvent);
    if (code != 0) {
        KeyDown(code, shiftMaskOf(keyEvent->modifiers()));
        if (code == 0)
            return true;
    }
    const int typed = keyAsciiOf(*keyEvent);
    int ascii = typed;
    if (typed != 0) {
        KeyPress(ascii);
        if (ascii == 0)
            return true;
        if (ascii != typed) {
            // The control receives the replaced character instead.
            QKeyEvent replaced(QEvent::KeyPress, detail::qtKeyOf(ascii), keyEvent->modifiers(),
                               QString(QChar(ascii)));
            resending_ = true;
            QCoreApplication::sendEvent(widget, &replaced);
            resending_ = false;
            return true;
        }
    }
    return false;
}

void Form::keyPressEvent(QKeyEvent *event)
{
    // With key preview the form's events have already run; without it, a form sees the keys
    // only when it holds the focus itself.
    if (keyPreview_ || QApplication::focusWidget() != this) {
        takeKey(event);
        return;
    }
    Control<QWidget>::keyPressEvent(event);
}

void Form::takeKey(QKeyEvent *event)
{
    event->ignore();
}

void Form::resizeEvent(QResizeEvent *event)
{
    Control<QWidget>::resizeEvent(event);
    Resize();
}

void Form::closeEvent(QCloseEvent *event)
{
    bool cancel = false;
    Unload(cancel);
    if (cancel) {
        event->ignore();
        return;
    }
    event->accept();
    if (loop_)
        loop_->exit();
}

void Form::addExitControls(std::initializer_list<QWidget *> controls)
{
    for (QWidget *c : controls)
        if (c && !exitControls_.contains(c))
            exitControls_.append(c);
}

bool Form::canBeLeft() const
{
    const QWidget *w = window();
    if (!isEnabledTo(w))
        return false;
    if (exitControls_.isEmpty())
        return true;
    return std::any_of(exitControls_.cbegin(), exitControls_.cend(), [w](const QPointer<QWidget> &c) {
        return c && c->isEnabledTo(w) && c->isVisibleTo(w);
    });
}

bool focusFirstControl(QWidget *form)
{
    if (!form)
        return false;
    const auto canTake = [form](const QWidget *w) {
        return form->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus);
    };
    if (const auto *f = dynamic_cast<const Form *>(form); f && f->firstControl() && canTake(f->firstControl())) {
        f->firstControl()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (canTake(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace platform
