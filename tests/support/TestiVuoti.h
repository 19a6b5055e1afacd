#pragma once
// A language file as an untranslated copy holds it: every section and key of the file, every
// value empty. A text read from it must name its key and its values, never turn into a blank.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace testsupport {

// The file's text with every value taken out (the line kept up to its "="); comment lines and
// sections as they stand. nullopt when the file cannot be read.
inline std::optional<QByteArray> TestiVuoti(const QString &file)
{
    QFile lingua(file);
    if (!lingua.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray testo;
    while (!lingua.atEnd()) {
        const QByteArray riga = lingua.readLine();
        const QByteArray pulita = riga.trimmed();
        const qsizetype uguale = riga.indexOf('=');
        if (pulita.startsWith(';') || pulita.startsWith('[') || uguale < 0) {
            testo += riga;
            continue;
        }
        testo += riga.left(uguale + 1) + "\r\n";
    }
    return testo;
}

} // namespace testsupport
