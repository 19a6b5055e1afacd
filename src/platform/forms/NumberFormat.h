#pragma once
// Numbers shown the way the screens' display formats ask: "#0", "#0.0", "#0.00", "#0.000".
#include <QString>
#include <QStringView>

namespace platform {

// The value written with the format: a "0" before the point is a digit always written, a "#"
// one written only when needed; after the point, each "0" is a decimal always written and each
// "#" one written only when not a trailing zero. Halves are rounded away from zero on the
// value as it reads to 15 significant digits, so 2.675 gives "2.68" and -0.125 gives "-0.13"
// with "#0.00". A value that rounds to zero is written without a minus sign. The decimal
// separator is the default locale's. A format of anything else gives the value in its
// general form, with the same separator.
QString formatNumber(double value, QStringView format);

// The same with a given decimal separator.
QString formatNumber(double value, QStringView format, const QString &decimalSeparator);

} // namespace platform
