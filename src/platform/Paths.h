#pragma once
// Paths written the tool's way, with "\" separators from the program folder (for example
// PercorsoApp + "\USER_MAPS\LPG\"), turned into paths of this file system. Delivered files
// may differ in letter case on disk: each component that does not exist as written is looked
// up without regard to case.
#include <QString>

namespace platform {

// "\" becomes "/", doubled separators fold; an existing entry whose name differs only in case
// is taken. A trailing separator is kept.
QString nativePath(const QString &toolPath);

// The name of an entry of folder that matches name without regard to case, or name itself.
QString resolveEntry(const QString &folder, const QString &name);

// True for a plain file name: no separator, no "..", not empty. Names typed by the user or
// taken from an ECU answer must pass this before they become part of a path.
bool isPlainFileName(const QString &name);

} // namespace platform
