#pragma once
// docs/user-guide.md as the tests read it, so that what it quotes of the screens' messages is
// played against what the screens show: its text with every run of blanks and line breaks
// made one space, as a reader sees a paragraph.
#include <QFile>
#include <QRegularExpression>
#include <QString>

namespace provaguida {

inline QString TestoGuida()
{
    QFile file(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// A message of the language file quoted in the guide, each %n it fills standing as "...".
inline QString CitazioneGuida(QString testo)
{
    testo.replace(QRegularExpression(QStringLiteral("%[0-9]")), QStringLiteral("..."));
    return u'"' + testo + u'"';
}

} // namespace provaguida
