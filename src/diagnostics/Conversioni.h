#pragma once
// Conversions between the units in which the installer sees the diagnosis thresholds and the
// values the ECU image holds. The ECU's analogue inputs measure 0 to 5000 mV as 0 to 8192
// points. A conditioned sensor's ECU value is the sensor voltage scaled by 33/43 as a fraction
// of 5000 mV, less OffsetC (points of 8192), times the gain, plus OffsetF (eighths).
//
// Each formula is evaluated left to right, one double operation at a time, and nothing is
// rounded: the callers round when they write into the image. Three conversions give 0 where
// the arithmetic fails (a division by zero, a result that is not finite); the other four throw
// std::domain_error to their caller.
namespace diagnostics {

// millivolts * 8192 / 5000; 0 when the result is not finite.
double ConvertoMvInPunti(double millivolt);
// points * 5000 / 8192; 0 when the result is not finite.
double ConvertoPuntiInMv(double punti);

// (millivolts * 33 / 43 / 5000 - OffsetC / 8192) * gain + OffsetF / 8; throws when the
// result is not finite.
double CalcoloPuntiCondizionati(double millivolt, double offsetC, double offsetF, double guadagno);
// ((value - OffsetF / 8) / gain + OffsetC / 8192) * 43 * 5000 / 33, the inverse of the one
// above; 0 for a gain of 0 or a result that is not finite.
double CalcoloMvCondizionati(double valore, double offsetC, double offsetF, double guadagno);

// x * 1000 / 200 and x * 200 / 1000: additional parameters held as five times their value.
// Both throw when the result is not finite.
double ConvertoInPassi200(double x);
double ConvertoDaPassi200(double x);

// a * b / c; throws for c = 0 or a result that is not finite.
double CalcoloProporzione(double a, double b, double c);

} // namespace diagnostics
