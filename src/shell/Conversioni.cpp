/*
 * Turns values between the forms the ECU, the working files and the user's typing give them, as
 * stateless calculations on doubles. The time and engine-speed conversions read the tick length
 * from edizione() at each call, so their results follow the edition in force. Results that end in
 * an integer type are bounded before the cast. Typed numbers and dates go through one tolerant
 * parser that yields 0 where it finds no number.
 */
#include "Conversioni.h"

#include "Stato.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace shell {

namespace {

// A double rounded halves to even and held within the 32-bit range.
qint32 InteroPari32(double x)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(x))
        return 0;
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5
    // gives 4.
    const double r = std::nearbyint(x);
    if (r >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (r <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(r);
}

// Digits of a whole, non-negative double, zero-padded on the left and cut to the last n.
QString UltimeCifre(double intero, int n)
{
    // Digits beyond n are lost from the left: 1234567 with n = 6 gives "234567".
    QString cifre = QString::number(intero, 'f', 0);
    if (cifre.size() > n)
        cifre = cifre.right(n);
    return cifre.rightJustified(n, u'0');
}

} // namespace

double Arrotondo(double x, int cifre)
{
    const double scala = std::pow(10.0, cifre);
    return std::floor(x * scala + 0.5) / scala;
}

double ConvertoTickInMs(double tick)
{
    // The division by 1000 makes TickCentralina a number of microseconds per tick.
    return tick * edizione().TickCentralina / 1000.0;
}

qint32 ConvertoMsInTick(double ms)
{
    return InteroPari32(ms * 1000.0 / edizione().TickCentralina);
}

double ConvertoTPSInPerc(double valore)
{
    // Not clamped: a raw 500 gives about -5.3 %.
    return (valore - 700.0) * 100.0 / 3800.0;
}

double ConvertoPercInTPS(double percentuale)
{
    return percentuale * 3800.0 / 100.0 + 700.0;
}

double ConvertoGrezzoInTemperatura(double valore)
{
    return valore * valore / 1024.0 - 273.0;
}

double ConvertoTemperaturaInGrezzo(double gradi)
{
    // Below absolute zero there is no raw value; the sensor's lowest reading is 0.
    const double base = (gradi + 273.0) * 1024.0;
    return base > 0.0 ? std::sqrt(base) : 0.0;
}

double ConvertoFattoreInPerc(double fattore)
{
    return (fattore - 1024.0) / 1024.0 * 100.0;
}

double ConvertoPercInFattore(double percentuale)
{
    return percentuale * 1024.0 / 100.0 + 1024.0;
}

double ConvertoQ15InPerc(double valore)
{
    // The largest positive 16-bit value would otherwise show as 99.997 %.
    if (valore == 32767.0)
        valore = 32768.0;
    return valore * 100.0 / 32768.0;
}

qint32 ConvertoPeriodoInGiri(double periodo, int tipoImpianto)
{
    constexpr qint32 GiriSenzaPeriodo = 10000;
    // Bit 3 set gives 2, otherwise 1: a period of 20000 microseconds is 6000 for type 0 and 3000
    // for type 8.
    const int divisore = 1 + ((tipoImpianto >> 3) & 1);
    if (periodo == 0.0 || !std::isfinite(periodo))
        return GiriSenzaPeriodo;
    const double giri = std::floor(120.0 / periodo * 1e6 / edizione().TickCentralina / divisore + 0.5);
    if (!std::isfinite(giri) || giri > double(std::numeric_limits<qint32>::max())
        || giri < double(std::numeric_limits<qint32>::min()))
        return GiriSenzaPeriodo;
    return qint32(giri);
}

QByteArray ConvertoNumeroInByte(double valore, int numeroByte, int ordine)
{
    QByteArray risultato;
    if (numeroByte <= 0)
        return risultato;
    // NaN and infinity pass through Arrotondo and are sent as zero bytes.
    double resto = Arrotondo(valore, 0);
    if (!std::isfinite(resto))
        resto = 0.0;
    risultato.resize(numeroByte);
    // Bytes come out least significant first: -2 in two bytes gives 254 with quotient -1, then
    // 255. What does not fit is dropped, so 70000 in two bytes becomes 4464.
    for (int i = 0; i < numeroByte; ++i) {
        // Division rounding down: a negative value comes out in two's complement.
        const double quoziente = std::floor(resto / 256.0);
        const int byte = int(resto - quoziente * 256.0);
        risultato[i] = char(byte & 0xFF);
        resto = quoziente;
    }
    if (ordine == -1)
        std::reverse(risultato.begin(), risultato.end());
    return risultato;
}

double ConvertoByteInNumero(const QByteArray &byte)
{
    double valore = 0.0;
    double peso = 1.0;
    for (const char c : byte) {
        // The cast to quint8 keeps bytes from 0x80 up positive where char is signed. Bytes 0x70,
        // 0x11 give 112 + 17 * 256 = 4464.
        valore += double(quint8(c)) * peso;
        peso *= 256.0;
    }
    return valore;
}

double ConvertoConSegno16(double valore)
{
    // 32768 is the word 0x8000: -32768, so that a read and write-back keeps it.
    return valore >= 32768.0 ? valore - 65536.0 : valore;
}

double ConvertoConSegno32(double valore)
{
    return valore >= 2147483648.0 ? valore - 4294967296.0 : valore;
}

double ConvertoSenzaSegno16(double valore)
{
    return valore < 0.0 ? valore + 65536.0 : valore;
}

qint16 CalcoloPercentuale(qint32 parte, qint32 totale)
{
    if (totale == 0)
        return 0;
    const double percentuale = double(parte) / double(totale) * 100.0;
    // Clamping first keeps the value within qint16; halves go to even, so 1 of 8 (12.5) gives 12.
    return qint16(std::nearbyint(std::clamp(percentuale, 0.0, 100.0)));
}

double ConvertoTestoInNumero(const QString &testo)
{
    QString t = testo;
    // Only the first comma becomes a point, so "1.234,5" is read as 1.234.
    const qsizetype virgola = t.indexOf(u',');
    if (virgola >= 0)
        t[virgola] = u'.';

    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && (t[i] == u' ' || t[i] == u'\t'))
        ++i;
    const qsizetype inizio = i;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype cifre = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps ASCII ones only.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++cifre;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            ++cifre;
        }
    }
    if (cifre == 0)
        return 0.0;
    qsizetype fine = i;
    // The exponent counts only when digits follow it.
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        const qsizetype inizioEsponente = j;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128)
            ++j;
        if (j > inizioEsponente)
            fine = j;
    }
    bool ok = false;
    const double valore = t.mid(inizio, fine - inizio).toDouble(&ok);
    // An exponent too large for a double, as in "1e999", gives 0.
    return ok && std::isfinite(valore) ? valore : 0.0;
}

QString ValidoIntero(const QString &testo)
{
    QString cifre;
    bool negativo = false;
    for (const QChar c : testo) {
        if (c >= u'0' && c <= u'9') {
            cifre += c;
        } else if (c == u'-' && !negativo) {
            negativo = true;
        } else {
            return QString();
        }
    }
    qsizetype primo = 0;
    while (primo < cifre.size() && cifre[primo] == u'0')
        ++primo;
    cifre = cifre.mid(primo);
    // Tested before the sign is added, so "-0" gives "0" and never "-0".
    if (cifre.isEmpty())
        return QStringLiteral("0");
    return negativo ? u'-' + cifre : cifre;
}

QString FormattoSeiCifre(double valore)
{
    if (!std::isfinite(valore))
        valore = 0.0;
    const double intero = std::round(valore);   // halves away from zero
    if (intero >= 0.0)
        return UltimeCifre(intero, 6);
    // The sign takes one of the six places: -2.5 gives "-00003", and -123456 keeps only "-23456".
    return u'-' + UltimeCifre(-intero, 5);
}

// Fields are taken by position and the separators are not checked. An empty b has day 0 and gives
// true; an empty a reads as year 0 and is earlier than any b with a valid day and month and a
// positive year.
bool ConfrontoDate(const QString &a, const QString &b)
{
    struct Data
    {
        double giorno, mese, anno;
    };
    const auto leggo = [](const QString &t) {
        return Data{ConvertoTestoInNumero(t.mid(0, 2)), ConvertoTestoInNumero(t.mid(3, 2)),
                    ConvertoTestoInNumero(t.mid(6, 4))};
    };
    const Data da = leggo(a);
    const Data db = leggo(b);
    if (db.mese < 1 || db.mese > 12 || db.giorno < 1 || db.giorno > 31)
        return true;
    // Year decides before month and month before day: 01/03/2020 is later than 28/02/2020 despite
    // its smaller day.
    if (da.anno != db.anno)
        return da.anno > db.anno;
    if (da.mese != db.mese)
        return da.mese > db.mese;
    return da.giorno >= db.giorno;
}

} // namespace shell
