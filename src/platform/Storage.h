#pragma once
// The storage media of the machine as the tool sees them: the mounted volumes from the
// system's mount list (nothing is run and nothing is mounted), removable ones first, and
// flushing what was written to a medium before the installer is told it is done.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QFileDevice;

namespace platform {

struct Volume
{
    QString root;           // the mount point ("/media/user/STICK")
    QString name;           // the volume's label, the mount point when it has none
    bool removable = false; // mounted where the desktop mounts removable media
};

// True for a mount point under /media, /run/media or /mnt, where removable media are
// mounted.
bool isRemovableMount(const QString &root);

// The mounted volumes that are ready and writable, once each, in the system's order.
std::vector<Volume> mountedVolumes();

// Removable volumes first, then the others, each group in the order of their mount points.
std::vector<Volume> orderVolumes(std::vector<Volume> volumes);

// Flushes an open file's data to its medium; false when the medium refuses.
bool syncFile(QFileDevice &file);

// Flushes the folder's own entries (a file renamed into it) to its medium; false when the
// folder cannot be opened or the medium refuses (a file system that cannot flush a
// folder counts as flushed).
bool syncFolder(const QString &folder);

// A medium's refusal of a write: the system's error number (EROFS, EPERM, ENOTDIR) and its
// reason as the system says it ("Read-only file system", "Operation not permitted", "Not a
// directory").
struct WriteRefusal
{
    int error = 0;
    QString reason;
};

// Why the medium would refuse a write at a path; nullopt when it takes one. A folder is asked
// for a new file in it (one is made and removed at once), an existing file for being opened to
// write (nothing in it changes), a missing file for a new file in its folder.
std::optional<WriteRefusal> writeRefusal(const QString &path);

// For tests: a function asked first by writeRefusal, answering the refusal of a medium the
// test stands for (nullopt lets the system answer). An empty function removes it.
using WriteRefusalHook = std::function<std::optional<WriteRefusal>(const QString &path)>;
void setWriteRefusal(WriteRefusalHook refusal);

} // namespace platform
