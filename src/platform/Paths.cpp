/*
 * Turns backslash paths into paths that exist on a case-sensitive file system, resolving one
 * component at a time, and checks plain file names.
 */
#include "Paths.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

QString resolveEntry(const QString &folder, const QString &name)
{
    // An exact match wins over one that differs in case. An empty folder means the root, here and
    // below.
    if (name.isEmpty() || name == u"." || name == u".." || QFileInfo::exists(folder + u'/' + name))
        return name;
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

QString nativePath(const QString &toolPath)
{
    QString path = toolPath;
    path.replace(u'\\', u'/');
    const bool absolute = path.startsWith(u'/');
    const bool trailing = path.endsWith(u'/') && path.size() > 1;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString result = absolute ? QStringLiteral("/") : QString();
    QString folder = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // A component found nowhere stays as written, so a path to a file yet to be created still
        // comes out whole.
        const QString entry = resolveEntry(folder, parts[i]);
        if (!result.isEmpty() && !result.endsWith(u'/'))
            result += u'/';
        result += entry;
        // The next component is looked up in the folder as it is really spelled on disk.
        folder = result;
    }
    if (trailing && !result.endsWith(u'/'))
        result += u'/';
    return result;
}

bool isPlainFileName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QChar(0)))
        return false;
    // Also refuses names with dots inside, such as "a..b".
    return !name.contains(u"..");
}

} // namespace platform
