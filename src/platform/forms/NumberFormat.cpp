#include "NumberFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

struct Pattern
{
    int integerDigits = 0; // digits always written before the point
    int decimals = 0; // decimals always written
    int optionalDecimals = 0; // further decimals written when not trailing zeros
    bool valid = false;
};

Pattern parsePattern(QStringView format)
{
    Pattern p;
    bool afterPoint = false;
    for (const QChar c : format) {
        if (c == u'.') {
            if (afterPoint)
                return {};
            afterPoint = true;
        } else if (c == u'0') {
            if (!afterPoint)
                ++p.integerDigits;
            else if (p.optionalDecimals > 0)
                return {}; // "0.#0" is not a pattern the screens use
            else
                ++p.decimals;
        } else if (c == u'#') {
            if (afterPoint)
                ++p.optionalDecimals;
            else if (p.integerDigits > 0)
                return {};
        } else {
            return {};
        }
    }
    p.valid = !format.isEmpty();
    return p;
}

// The magnitude's decimal digits rounded to `decimals` places, halves away from zero,
// starting from its 15-significant-digit reading: the whole part and the decimals.
void roundedDigits(double magnitude, int decimals, QString &whole, QString &fraction)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    // buffer is "d.dddddddddddddde[+-]xx"
    QString digits;
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(QLatin1Char(*p));
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;

    // The digits d0 d1 ... carry the point after position exponent + 1; rounding keeps the
    // leading pointAt + decimals of them and looks at the next one.
    const int keep = exponent + 1 + decimals;
    QString number = QStringLiteral("0");
    bool roundUp = false;
    if (keep >= 0) {
        while (digits.size() < keep + 1)
            digits.append(u'0');
        if (keep > 0)
            number = digits.left(keep);
        roundUp = digits.at(keep) >= u'5';
    }
    if (roundUp) {
        int i = int(number.size()) - 1;
        for (; i >= 0 && number.at(i) == u'9'; --i)
            number[i] = u'0';
        if (i < 0)
            number.prepend(u'1');
        else
            number[i] = QChar(number.at(i).unicode() + 1);
    }
    while (number.size() < decimals + 1)
        number.prepend(u'0');
    whole = number.left(number.size() - decimals);
    fraction = number.right(decimals);
    int lead = 0;
    while (lead < whole.size() - 1 && whole.at(lead) == u'0')
        ++lead;
    whole = whole.mid(lead);
}

} // namespace

QString formatNumber(double value, QStringView format)
{
    return formatNumber(value, format, QLocale().decimalPoint());
}

QString formatNumber(double value, QStringView format, const QString &decimalSeparator)
{
    const Pattern p = parsePattern(format);
    if (!p.valid || !std::isfinite(value)) {
        QString general = QString::number(value, 'g', 15);
        general.replace(u'.', decimalSeparator);
        return general;
    }
    QString whole, fraction;
    roundedDigits(std::fabs(value), p.decimals + p.optionalDecimals, whole, fraction);
    // Optional decimals go when they are trailing zeros.
    while (fraction.size() > p.decimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == u"0" && p.integerDigits == 0)
        whole.clear();
    while (whole.size() < p.integerDigits)
        whole.prepend(u'0');

    const auto hasNonZero = [](const QString &s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c != u'0'; });
    };
    const bool isZero = !hasNonZero(whole) && !hasNonZero(fraction);
    QString text;
    if (value < 0 && !isZero)
        text = QStringLiteral("-");
    text += whole;
    if (!fraction.isEmpty())
        text += decimalSeparator + fraction;
    return text;
}

} // namespace platform
