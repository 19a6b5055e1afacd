#pragma once
// How readable a control is as it is drawn now: the contrast, as the accessibility guidelines
// reckon it (1 for none, 21 for black on white), between its background (the colour most of
// it is drawn in) and the drawn pixel that stands out most from it. Text that is readable
// reaches 4.5; the grey of a disabled control on the grey of its form does not.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <cmath>

namespace testsupport {

inline double Luminanza(QRgb c)
{
    const auto lineare = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineare(qRed(c)) + 0.7152 * lineare(qGreen(c)) + 0.0722 * lineare(qBlue(c));
}

inline double Contrasto(QRgb a, QRgb b)
{
    const double la = Luminanza(a), lb = Luminanza(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline double ContrastoDisegnato(QWidget &w)
{
    const QImage immagine = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> conteggio;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x)
            ++conteggio[immagine.pixel(x, y)];
    QRgb sfondo = 0;
    int massimo = -1;
    for (auto it = conteggio.cbegin(); it != conteggio.cend(); ++it)
        if (it.value() > massimo) {
            massimo = it.value();
            sfondo = it.key();
        }
    double migliore = 1;
    for (auto it = conteggio.cbegin(); it != conteggio.cend(); ++it)
        migliore = std::max(migliore, Contrasto(it.key(), sfondo));
    return migliore;
}

// The share of a control's drawn pixels within a small distance of a colour (a bar's chunk in
// its highlight colour).
inline double QuotaColore(QWidget &w, const QColor &colore)
{
    const QImage immagine = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int vicini = 0;
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x) {
            const QRgb p = immagine.pixel(x, y);
            vicini += std::abs(qRed(p) - colore.red()) + std::abs(qGreen(p) - colore.green()) + std::abs(qBlue(p) - colore.blue()) < 40;
        }
    return immagine.isNull() ? 0.0 : double(vicini) / (double(immagine.width()) * immagine.height());
}

} // namespace testsupport
