#pragma once
// The 8-character display texts of the live data and the number formats they are written
// with ("#0", "#0.0", "#0.00", "#0.000"): halves are rounded away from zero.
#include <QString>

namespace ecu {

constexpr int LarghezzaTestoLive = 8;

// A missing value or an absent sensor.
QString TestoMancante();
// A slot without a channel when a chart sample is closed.
QString TestoSenzaCanale();
// Eight blanks.
QString TestoVuoto();

// The value with the display format, "." as decimal point whatever the locale, so that the
// texts read back the same everywhere.
QString FormattoNumero(double valore, const QString &formato);

// The last 8 characters of eight blanks followed by the text (a longer text keeps its end).
QString TestoADestra(const QString &testo);
// The text from the left, cut after 8 characters and padded with blanks.
QString TestoASinistra(const QString &testo);

// A value as the charts and the recording keep it: its 8 characters are a display width, not
// a cut, so a longer value stays whole ("4294967295", "-12345678") and is never read back as
// another number. Right-aligned: blanks before a shorter text; left-aligned: after it.
QString ValoreADestra(const QString &testo);
QString ValoreASinistra(const QString &testo);

// Eight "*": a value too long for a field of exactly 8 characters.
QString TestoFuoriCampo();
// The text in a field of exactly 8 characters: right-aligned when it fits, TestoFuoriCampo()
// when it does not.
QString TestoInCampo(const QString &testo);

// True when the text, without its leading and trailing blanks, is an optional sign followed
// by digits with at most one decimal separator ("," or "."). "--------" and blanks are not.
bool TestoNumerico(const QString &testo);

} // namespace ecu
