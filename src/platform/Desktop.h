#pragma once
// Stand-ins for what the tool asks of the desktop: the machine's language (in place of the
// registry's program-files folder), opening a document in its viewer and starting another
// program.
#include <QString>
#include <QStringList>

namespace platform {

// The user's language as an ISO 639 code ("it", "en", ...), from the default locale.
QString systemLanguageCode();

// Opens a file (a wiring diagram PDF) with the desktop's viewer. No command line is built:
// the file's path goes to the desktop as a URL. False when the file is missing or nothing
// opened it.
bool openDocument(const QString &path);

// Starts a program with its arguments, each handed over as it stands (no shell, no command
// line), without waiting for it. False when it could not be started.
bool startProgram(const QString &program, const QStringList &arguments);

// What reaches the desktop, replaceable so that tests see the calls instead.
class DesktopActions
{
public:
    virtual ~DesktopActions() = default;
    // The document's absolute path, of a file that exists.
    virtual bool openDocument(const QString &absolutePath) = 0;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};
// nullptr brings the desktop back.
void setDesktopActions(DesktopActions *actions);

} // namespace platform
