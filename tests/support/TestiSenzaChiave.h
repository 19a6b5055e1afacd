#pragma once
// A language file with one key of a section taken out, as a tampered or older language file
// holds it: the checks must refuse by what is wrong, never by a text found empty.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace testsupport {

// The file's text without the line of chiave in sezione; nullopt when the file cannot be read
// or holds no such key.
inline std::optional<QByteArray> TestiSenzaChiave(const QString &file, const char *sezione, const char *chiave)
{
    QFile lingua(file);
    if (!lingua.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray testo, sezioneLetta;
    bool tolta = false;
    while (!lingua.atEnd()) {
        const QByteArray riga = lingua.readLine();
        const QByteArray pulita = riga.trimmed();
        if (pulita.startsWith('[') && pulita.endsWith(']'))
            sezioneLetta = pulita.mid(1, pulita.size() - 2).trimmed();
        const qsizetype uguale = pulita.indexOf('=');
        if (uguale > 0 && sezioneLetta.compare(sezione, Qt::CaseInsensitive) == 0
            && pulita.left(uguale).trimmed().compare(chiave, Qt::CaseInsensitive) == 0) {
            tolta = true;
            continue;
        }
        testo += riga;
    }
    if (!tolta)
        return std::nullopt;
    return testo;
}

} // namespace testsupport
