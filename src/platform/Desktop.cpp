#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace platform {

QString systemLanguageCode()
{
    const QString name = QLocale().name(); // "it_IT"
    return name.section(u'_', 0, 0).toLower();
}

bool openDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace platform
