/*
 * Finds the reader program by resolving its name against the entries of one given folder, and
 * hands back a path only when that entry is an executable file.
 */
#include "files/LettoreSchemi.h"

#include "platform/Paths.h"
#include "shell/File.h"

#include <QDir>
#include <QFileInfo>

namespace files {

QString LettoreNellaCartella(const QString &cartella)
{
    if (cartella.trimmed().isEmpty())
        return QString();
    const QString nativa = shell::PercorsoNativo(cartella.trimmed());
    const QFileInfo lettore(QDir(nativa).filePath(platform::resolveEntry(nativa, QString::fromLatin1(ProgrammaLettore))));
    return lettore.isFile() && lettore.isExecutable() ? lettore.absoluteFilePath() : QString();
}

} // namespace files
