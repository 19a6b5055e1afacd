/*
 * Builds the fixed-width texts of the live data and tells numeric texts from fillers. The Testo
 * alignments force exactly 8 characters by cutting, while the Valore ones only pad, so a long
 * number keeps its digits.
 */
#include "ecu/live/TestiLive.h"

#include "platform/forms/NumberFormat.h"

namespace ecu {

QString TestoMancante()
{
    return QString(LarghezzaTestoLive, u'-');
}

QString TestoSenzaCanale()
{
    return QString(LarghezzaTestoLive, u'*');
}

QString TestoVuoto()
{
    return QString(LarghezzaTestoLive, u' ');
}

QString FormattoNumero(double valore, const QString &formato)
{
    return platform::formatNumber(valore, formato, QStringLiteral("."));
}

QString TestoADestra(const QString &testo)
{
    // Nine characters lose the first: "123456789" becomes "23456789".
    return (TestoVuoto() + testo).right(LarghezzaTestoLive);
}

QString TestoASinistra(const QString &testo)
{
    return testo.left(LarghezzaTestoLive).leftJustified(LarghezzaTestoLive, u' ');
}

QString ValoreADestra(const QString &testo)
{
    return testo.rightJustified(LarghezzaTestoLive, u' ');
}

QString ValoreASinistra(const QString &testo)
{
    return testo.leftJustified(LarghezzaTestoLive, u' ');
}

QString TestoFuoriCampo()
{
    return QString(LarghezzaTestoLive, u'*');
}

QString TestoInCampo(const QString &testo)
{
    // The size test comes first because TestoADestra would silently drop leading digits.
    return testo.size() <= LarghezzaTestoLive ? TestoADestra(testo) : TestoFuoriCampo();
}

bool TestoNumerico(const QString &testo)
{
    const QString t = testo.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool cifre = false;
    bool separatore = false;
    for (; i < t.size(); ++i) {
        // isDigit also accepts digits of other scripts; the limit of 128 keeps only 0 to 9.
        if (t[i].isDigit() && t[i].unicode() < 128) {
            cifre = true;
        } else if ((t[i] == u'.' || t[i] == u',') && !separatore) {
            separatore = true;
        } else {
            return false;
        }
    }
    // A digit is required, so "-" and "." fail, while "5." and ".5" pass.
    return cifre;
}

} // namespace ecu
