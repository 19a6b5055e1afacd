/*
 * Checks the whole text against a strict number form before converting it, so trailing characters
 * reject the value instead of being dropped. Intero builds on Numero and adds rounding and limits.
 */
#include "charts/NumeroIni.h"

#include "shell/Conversioni.h"

#include <cmath>

namespace charts {

bool Cifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<double> Numero(const QString &testo)
{
    const QString t = testo.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    int cifre = 0;
    bool separatore = false;
    for (; i < n; ++i) {
        if (Cifra(t[i]))
            ++cifre;
        else if ((t[i] == u'.' || t[i] == u',') && !separatore)
            separatore = true;
        else
            break;
    }
    // Refuses an empty text, a lone sign and a lone separator; ".5" and "5." pass.
    if (cifre == 0)
        return std::nullopt;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype inizio = i;
        while (i < n && Cifra(t[i]))
            ++i;
        // An exponent needs digits: "1e" and "1e+" are refused.
        if (i == inizio)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    if (std::isinf(QString(t).replace(u',', u'.').toDouble()))
        return std::nullopt;
    return shell::ConvertoTestoInNumero(t);
}

std::optional<long long> Intero(const QString &testo, long long minimo, long long massimo)
{
    const std::optional<double> v = Numero(testo);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v);
    // Limits apply after rounding: with a maximum of 255, "255.4" passes and "255.6" does not.
    if (r < double(minimo) || r > double(massimo))
        return std::nullopt;
    return static_cast<long long>(r);
}

} // namespace charts
