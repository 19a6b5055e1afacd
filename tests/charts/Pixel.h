#pragma once
// Pixel probes of rendered charts.
#include "platform/forms/Units.h"

#include <QImage>

namespace charttests {

inline bool Colore(const QImage &img, int x, int y, platform::Colour colore)
{
    return img.rect().contains(x, y) && platform::fromQColor(img.pixelColor(x, y)) == colore;
}

// Pixels of the colour in row y, and in the rectangle.
inline int InRiga(const QImage &img, int y, platform::Colour colore)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += Colore(img, x, y, colore);
    return n;
}

inline int InRettangolo(const QImage &img, const QRect &r, platform::Colour colore)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Colore(img, x, y, colore);
    return n;
}

// Pixels of another colour in the rectangle (text is drawn smoothed, in shades).
inline int DiversiDa(const QImage &img, const QRect &r, platform::Colour sfondo)
{
    return r.width() * r.height() - InRettangolo(img, r, sfondo);
}

// Runs of the colour along column x (verticale) or along row y.
inline int Tratti(const QImage &img, int posizione, bool verticale, platform::Colour colore)
{
    int n = 0;
    bool dentro = false;
    const int lunghezza = verticale ? img.height() : img.width();
    for (int i = 0; i < lunghezza; ++i) {
        const bool c = verticale ? Colore(img, posizione, i, colore) : Colore(img, i, posizione, colore);
        n += c && !dentro;
        dentro = c;
    }
    return n;
}

} // namespace charttests
