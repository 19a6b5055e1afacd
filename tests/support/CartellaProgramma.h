#pragma once
// The program folder as the build lays it out, copied into a folder of a run: the language and
// diagnostic-text files and the catalogues of SENSORI, without the executable and the settings
// of an earlier run. The tests and the benchmarks that start the whole program share it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

inline void CopioCartellaProgramma(const QString &programma, const QString &destinazione)
{
    const QDir sorgente(programma);
    QDirIterator voci(sorgente.path(), QDir::Files, QDirIterator::Subdirectories);
    while (voci.hasNext()) {
        const QString file = voci.next();
        const QString relativo = sorgente.relativeFilePath(file);
        if (relativo.contains(u'/') ? !relativo.startsWith(QStringLiteral("SENSORI/"))
                                    : !(relativo.endsWith(QStringLiteral(".L93")) || relativo.endsWith(QStringLiteral(".D93"))))
            continue;
        QDir(destinazione).mkpath(QFileInfo(relativo).path());
        QFile::copy(file, destinazione + u'/' + relativo);
    }
}

} // namespace testsupport
