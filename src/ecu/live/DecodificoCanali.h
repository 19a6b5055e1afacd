#pragma once
// Decoding of a channel-list live record (0x61 0xA1): the channels of the selection one
// after the other from position 3, each in its catalogue width, least significant byte
// first, into the texts of the live-data record (sample 0).
#include <QByteArray>

namespace ecu {

// Walks the selection from slot 0 up to its first empty slot (or slot 29), converting,
// formatting and writing each channel's text, right-aligned in 8 characters and never cut
// (ValoreADestra: a 4-byte word keeps all its digits and its sign); marks the values of absent sensors and
// computes the derived channels from channels decoded earlier in the same answer. A channel
// whose bytes pass the end of the answer shows "--------" (the 4-byte words 45 and 46 too),
// so nothing is ever read past the end. An error stops the decoding at
// that slot without reaching the caller. The identifier is not used.
void DecodificoCanali(const QByteArray &risposta, int identificatore = 0xA1);

// Injector duty cycle in percent: a x b / (1200 / (1 + k)), k = bit 3 of the option
// (rounded, halves to even). Throws when the result is not a finite number.
double CalcoloPortataGrezza(double opzione, double a, double b);

// Raw throttle reading to the ECU's throttle value with a calibration (offset, gain,
// constant): Int((C + Int(A x (8x - O) / 1024)) / 8), Int towards minus infinity.
double ConvertoElettricoInTPS(double x, double offset, double amplificazione, double costante);
// The same with the throttle calibration records.
double ConvertoElettricoInTPS(double x);

} // namespace ecu
