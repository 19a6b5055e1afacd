#pragma once
// The measures the screens are written in: twips for geometry, 24-bit colours with red in
// the low byte, key codes of the keyboard's virtual keys with a Shift mask.
#include <QColor>
#include <QtGlobal>

class QKeyEvent;

namespace platform {

// 15 twips make one pixel at 96 dpi (1440 twips to the inch). Device-independent pixels are
// meant, so a high-dpi screen scales them as it scales everything else.
inline constexpr int TwipsPerPixel = 15;

// Twips to pixels, halves away from zero; pixels to twips.
int twipsToPixels(double twips);
int pixelsToTwips(int pixels);

// A colour as the screens give it: 0x00BBGGRR, red in the low byte (0x0000FF is red).
using Colour = quint32;

// The colour of the given components, 0 to 255 each, packed red first: Rgb(255, 0, 0) is red.
constexpr Colour Rgb(int red, int green, int blue)
{
    return Colour(red & 0xFF) | (Colour(green & 0xFF) << 8) | (Colour(blue & 0xFF) << 16);
}

QColor toQColor(Colour colour);
Colour fromQColor(const QColor &colour);

// Colours the screens name.
namespace colour {
inline constexpr Colour Black = 0x000000;
inline constexpr Colour White = 0xFFFFFF;
inline constexpr Colour Red = 0x0000FF;
inline constexpr Colour Green = 0x00FF00;
inline constexpr Colour Blue = 0xFF0000;
inline constexpr Colour Yellow = 0x00FFFF;
inline constexpr Colour Cyan = 0xFFFF00;
inline constexpr Colour Magenta = 0xFF00FF;
} // namespace colour

// Key codes of KeyDown and KeyUp: the keyboard's virtual-key numbers. Letters are their
// upper-case character codes, digits "0".."9" are 48..57.
namespace key {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112; // F2 to F12 follow: F1 + 1 .. F1 + 11
} // namespace key

// The Shift argument of KeyDown and mouse events: a mask of the modifier keys held.
namespace shift {
inline constexpr int Shift = 1;
inline constexpr int Ctrl = 2;
inline constexpr int Alt = 4;
} // namespace shift

// The virtual-key code of a Qt key event (0 for a key with no code) and its Shift mask.
int keyCodeOf(const QKeyEvent &event);
int shiftMaskOf(Qt::KeyboardModifiers modifiers);
// The character code a key press types, as KeyPress sees it: the character, or 13 for Enter,
// 8 for Backspace, 27 for Esc; 0 when the key types nothing.
int keyAsciiOf(const QKeyEvent &event);

} // namespace platform
