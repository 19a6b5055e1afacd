/*
 * Passes requests to open documents and start programs either to the desktop through Qt or to an
 * installed DesktopActions object. The language code comes straight from the default locale.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUrl>

namespace platform {

namespace {

DesktopActions *&actions()
{
    static DesktopActions *a = nullptr;
    return a;
}

} // namespace

QString systemLanguageCode()
{
    const QString name = QLocale().name(); // "it_IT"
    return name.section(u'_', 0, 0).toLower();
}

bool openDocument(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Made absolute because a file URL carries no working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (actions())
        return actions()->openDocument(absolute);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (actions())
        return actions()->startProgram(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void setDesktopActions(DesktopActions *a)
{
    // Only the pointer is kept, so the object must outlive its use here.
    actions() = a;
}

} // namespace platform
