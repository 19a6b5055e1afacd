#pragma once
// Conversions between the units in which the installer sees the diagnosis thresholds and the
// values the ECU image holds. The ECU's analogue inputs measure 0 to 5000 mV as 0 to 8192
// points; the conditioned-sensor thresholds are held as the points the image holds, without a
// conversion.
//
// Each formula is evaluated left to right, one double operation at a time, and nothing is
// rounded: the callers round when they write into the image. Two conversions give 0 where the
// arithmetic fails (a result that is not finite); the other three throw std::domain_error to
// their caller.
namespace diagnostics {

// millivolts * 8192 / 5000; 0 when the result is not finite.
double ConvertoMvInPunti(double millivolt);
// points * 5000 / 8192; 0 when the result is not finite.
double ConvertoPuntiInMv(double punti);

// x * 1000 / 200 and x * 200 / 1000: additional parameters held as five times their value.
// Both throw when the result is not finite.
double ConvertoInPassi200(double x);
double ConvertoDaPassi200(double x);

// a * b / c; throws for c = 0 or a result that is not finite.
double CalcoloProporzione(double a, double b, double c);

} // namespace diagnostics
