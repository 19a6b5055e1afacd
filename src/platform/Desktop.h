#pragma once
// Stand-ins for what the tool asks of the desktop: the machine's language (in place of the
// registry's program-files folder) and opening a document in its viewer.
#include <QString>

namespace platform {

// The user's language as an ISO 639 code ("it", "en", ...), from the default locale.
QString systemLanguageCode();

// Opens a file (a wiring diagram PDF) with the desktop's viewer. No command line is built:
// the file's path goes to the desktop as a URL. False when the file is missing or nothing
// opened it.
bool openDocument(const QString &path);

} // namespace platform
