#pragma once
// Keys typed as the installer types them: into the control that has the keyboard focus, or
// into the active window when none has it, so that a screen that lost the focus does not get
// them. A button is pressed by the Alt letter its caption marks with '&'; the button shows its
// press before it runs, so the caller waits for what the press does.
//
// Header only.
#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QTest>

namespace provatasti {

// A key typed; false when no window takes the keys.
inline bool Tasto(Qt::Key tasto, Qt::KeyboardModifiers maiuscole = Qt::NoModifier)
{
    QWidget *destinatario = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!destinatario)
        return false;
    QTest::keyClick(destinatario, tasto, maiuscole);
    return true;
}

// The button's Alt letter typed; false when its caption marks none or no window takes the keys.
inline bool PremoAlt(const QAbstractButton &tasto)
{
    const QKeySequence lettera = QKeySequence::mnemonic(tasto.text());
    if (lettera.isEmpty())
        return false;
    return Tasto(Qt::Key(lettera[0].key()), lettera[0].keyboardModifiers());
}

} // namespace provatasti
