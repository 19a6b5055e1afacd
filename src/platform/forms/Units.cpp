/*
 * Converts between the measures the screens use and Qt's own: lengths, colours, and the keys and
 * modifiers of an event. The functions hold no state and can be called in any order. A key press
 * is read two ways, keyCodeOf for the key and keyAsciiOf for the character typed, so an arrow key
 * has a code in the first and 0 in the second.
 */
#include "Units.h"

#include <QKeyEvent>
#include <cmath>

namespace platform {

int twipsToPixels(double twips)
{
    // The division is done in double: 100 twips give 6.67 and so 7 pixels, where integer division
    // would give 6.
    return int(std::lround(twips / TwipsPerPixel));
}

int pixelsToTwips(int pixels)
{
    // Exact, but the way back is not: 100 twips become 7 pixels, and those 105 twips.
    return pixels * TwipsPerPixel;
}

QColor toQColor(Colour colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

Colour fromQColor(const QColor &colour)
{
    return Rgb(colour.red(), colour.green(), colour.blue());
}

int shiftMaskOf(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= shift::Shift;
    if (modifiers & Qt::ControlModifier)
        mask |= shift::Ctrl;
    if (modifiers & Qt::AltModifier)
        mask |= shift::Alt;
    return mask;
}

int keyCodeOf(const QKeyEvent &event)
{
    const int k = event.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // Qt's letter keys are the upper-case codes already
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    // Relies on Qt numbering its function keys in sequence: F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return key::F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift itself shows in shiftMaskOf.
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return key::Shift;
    case Qt::Key_Control: return key::Control;
    case Qt::Key_Alt: return key::Menu;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    default: return 0;
    }
}

int keyAsciiOf(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0; // Tab moves the focus; it types nothing
    default: break;
    }
    const QString text = event.text();
    // Refuses empty text and also a character outside the basic plane, which takes two UTF-16
    // units.
    if (text.size() != 1)
        return 0;
    const QChar c = text.at(0);
    if (c.unicode() < 32 && c.unicode() != 8 && c.unicode() != 13 && c.unicode() != 27)
        return 0;
    return c.unicode();
}

} // namespace platform
