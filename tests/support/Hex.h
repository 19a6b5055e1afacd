#pragma once
#include <QByteArray>

// The bytes of a hex text such as "21 C5 0A"; blanks between the bytes are skipped.
inline QByteArray Hex(const char *testo)
{
    return QByteArray::fromHex(testo);
}
