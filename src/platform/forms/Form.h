#pragma once
// A form: a screen or a dialog. It has the controls' geometry and events, a caption, key
// preview, Resize and Unload events, and shows modally returning an answer.
#include "Control.h"

#include <QEventLoop>
#include <QList>
#include <QPointer>

#include <initializer_list>

namespace platform {

class Form : public Control<QWidget>
{
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // With KeyPreview the form's KeyDown and KeyPress see every key typed in its controls
    // (Tab, which moves the focus, excepted) before the control's own KeyDown does; a handler
    // that sets the code to 0 keeps the key from the control, one that changes the character
    // hands the control the new one; a form that is a window sees too the keys it gets while
    // none of its controls has the keyboard (the one that had it disabled meanwhile). Without
    // it the form sees keys only while it holds the focus itself.
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }

    // The size of the form's inside in twips.
    int ScaleWidth() const { return pixelsToTwips(width()); }
    int ScaleHeight() const { return pixelsToTwips(height()); }

    // Shows the form as a modal window and returns once endModal() is called, with its answer;
    // closing the window any other way returns answerIfClosed.
    int showModal(int answerIfClosed = 0);
    // Ends showModal() with the answer and hides the form.
    void endModal(int answer);
    bool isModalShown() const { return loop_ != nullptr; }

    // The control the form opens on (focusFirstControl) when it can take the focus then; the
    // first control in Tab order otherwise, or when none is set.
    void setFirstControl(QWidget *control) { firstControl_ = control; }
    QWidget *firstControl() const { return firstControl_; }

    // The controls that leave the form: its Exit, and the guided installation's Exit where it
    // has one. Each form registers them once, where it makes them; a null one is skipped and a
    // later call adds to the list.
    void addExitControls(std::initializer_list<QWidget *> controls);
    // The form can be left now: it is enabled in its window and one of its exit controls is
    // enabled and not hidden there (the window itself greyed, as behind a dialog, does not
    // count). A form with no exit control registered can always be left.
    bool canBeLeft() const;

    // Raised after the form's size changed.
    Event<> Resize;
    // Raised when the form is about to close (by code or by the window's close box); a
    // handler that sets Cancel keeps it open.
    Event<bool & /*Cancel*/> Unload;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void takeKey(QKeyEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool keyPreview_ = false;
    bool resending_ = false; // a replaced key on its way to the control
    // The key coming was sent to the window itself, none of its controls having the keyboard
    // (told by the shortcut check that goes before every key, to the same receiver).
    bool keyToWindow_ = false;
    QEventLoop *loop_ = nullptr;
    int answer_ = 0;
    QPointer<QWidget> firstControl_;
    QList<QPointer<QWidget>> exitControls_;
};

// Gives the focus to the control a form opens on, or else to its first control, in its Tab
// order, that can take it (enabled, shown, reached by Tab); false when none can.
bool focusFirstControl(QWidget *form);

} // namespace platform
