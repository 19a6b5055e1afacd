/*
 * Resolves names against one temporary folder and does plain file work there, every method going
 * through file() for the path.
 */
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempFolder::TempFolder() = default;

QString TempFolder::file(const QString &name) const
{
    return dir_.filePath(name);
}

void TempFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QString full = file(name);
    // QFile creates no folders, so a name such as "a/b.txt" needs "a" made first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString &name) const
{
    QFile f(file(name));
    // A missing file reads as empty; exists() tells the two apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempFolder::exists(const QString &name) const
{
    return QFileInfo::exists(file(name));
}

void TempFolder::copyDelivered(const QString &name) const
{
    // QFile::copy refuses to overwrite, so an earlier copy must go first.
    QFile::remove(file(name));
    QFile::copy(QDir(QStringLiteral(DELIVERED_DATA_DIR)).filePath(name), file(name));
}

} // namespace testsupport
