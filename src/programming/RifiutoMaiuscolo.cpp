/*
 * Marks the characters of the message that belong to a given path, then copies marked stretches
 * unchanged and the rest in capitals.
 */
#include "programming/RifiutoMaiuscolo.h"

#include "platform/Paths.h"
#include "shell/File.h"

#include <algorithm>
#include <vector>

namespace programming {

QString RifiutoMaiuscolo(const QString &testo, const QStringList &percorsi)
{
    // Blank paths are left out: an empty search text matches everywhere, and the marking loop
    // would never advance.
    QStringList mostrati;
    for (const QString &p : percorsi)
        if (!p.trimmed().isEmpty())
            mostrati << shell::PercorsoMostrato(platform::nativePath(p));
    // The longest first: a path that holds a shorter one is kept whole.
    std::sort(mostrati.begin(), mostrati.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    std::vector<bool> tenuto(std::size_t(testo.size()), false);
    for (const QString &m : mostrati)
        for (qsizetype i = testo.indexOf(m); i >= 0; i = testo.indexOf(m, i + m.size()))
            if (!tenuto[std::size_t(i)])
                std::fill_n(tenuto.begin() + i, m.size(), true);

    QString risultato;
    // Each turn takes one stretch of equal flags: "file C:\a.bin no" splits at 5 and 13, giving
    // "FILE C:\a.bin NO".
    for (qsizetype i = 0; i < testo.size();) {
        qsizetype j = i;
        while (j < testo.size() && tenuto[std::size_t(j)] == tenuto[std::size_t(i)])
            ++j;
        const QString parte = testo.mid(i, j - i);
        risultato += tenuto[std::size_t(i)] ? parte : parte.toUpper();
        i = j;
    }
    return risultato;
}

} // namespace programming
