#pragma once
// Numbers as the chart settings files hold them, read leniently: a text that is not of the
// kind gives nothing and the caller keeps its preset.
#include <QString>

#include <optional>

namespace charts {

// A decimal digit, 0 to 9.
bool Cifra(QChar c);

// A number: blanks around, an optional sign, digits with at most one decimal separator
// ("." or ","), an optional exponent. Its value is the one ConvertoTestoInNumero reads; one
// beyond the range of a 64-bit float is not taken.
std::optional<double> Numero(const QString &testo);

// An integer: a number rounded to the nearest, halves to even, within [minimo, massimo].
std::optional<long long> Intero(const QString &testo, long long minimo, long long massimo);

} // namespace charts
