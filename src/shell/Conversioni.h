#pragma once
// Number conversions shared by the screens: ECU ticks, raw sensor values, bytes on the wire,
// the six-character records of the working files and the numbers typed by the user.
// Values are double unless stated, as the screens hold them.
#include <QByteArray>
#include <QString>

namespace shell {

// Int(x * 10^n + 0.5) / 10^n: halves go up (2.5 -> 3, -2.5 -> -2).
double Arrotondo(double x, int cifre);

// ECU timer ticks and milliseconds, through edizione().TickCentralina.
double ConvertoTickInMs(double tick);
qint32 ConvertoMsInTick(double ms);            // halves to even

// Throttle position: raw 700..4500 is 0..100 %.
double ConvertoTPSInPerc(double valore);
double ConvertoPercInTPS(double percentuale);

// Temperature sensor: raw = sqrt((T + 273) * 1024).
double ConvertoGrezzoInTemperatura(double valore);
double ConvertoTemperaturaInGrezzo(double gradi);

// Correction factors: 1024 is 0 %.
double ConvertoFattoreInPerc(double fattore);
double ConvertoPercInFattore(double percentuale);

// Q15 fraction as a percentage; 32767 counts as 32768 (100 %).
double ConvertoQ15InPerc(double valore);

// Engine speed from the ignition period in ticks; tipoImpianto is the installation type
// value whose bit 3 doubles the period. A period that gives no number gives 10000.
qint32 ConvertoPeriodoInGiri(double periodo, int tipoImpianto);

// The value rounded and cut into n bytes (two's complement for negatives). Order -1: most
// significant first; any other: least significant first.
QByteArray ConvertoNumeroInByte(double valore, int numeroByte, int ordine);
// Unsigned value of bytes, the first least significant. "" gives 0.
double ConvertoByteInNumero(const QByteArray &byte);

// Two's complement readings of ECU words.
double ConvertoConSegno16(double valore);      // 32768 -> -32768
double ConvertoConSegno32(double valore);      // 2^31 -> -2^31
double ConvertoSenzaSegno16(double valore);    // negatives + 65536

// parte / totale * 100 held within 0..100 and rounded; 0 when totale is 0.
qint16 CalcoloPercentuale(qint32 parte, qint32 totale);

// The number the text begins with: leading blanks skipped, "," or "." as decimal point,
// sign, digits, exponent; stops at the first character that cannot continue it; 0 when none.
double ConvertoTestoInNumero(const QString &testo);

// A typed whole number cleaned: digits kept, one "-" anywhere makes it negative, leading
// zeros dropped; any other character or a second "-" gives "". "" and "-" give "0".
QString ValidoIntero(const QString &testo);

// Six-character record: rounded (halves away from zero), zero-padded; negatives "-" + five.
QString FormattoSeiCifre(double valore);

// Dates "dd/mm/yyyy": true when a is not earlier than b, or when b's day or month is invalid.
bool ConfrontoDate(const QString &a, const QString &b);

} // namespace shell
