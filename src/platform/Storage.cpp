/*
 * Lists and orders mounted volumes, flushes files and folders to their medium, and finds out
 * whether a path can be written by trying it. A write check asks the installed hook first, then
 * the system: an existing file is opened, while a folder, or the parent of a missing file, gets a
 * short-lived probe file.
 */
#include "Storage.h"

#include <QFile>
#include <QFileDevice>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isRemovableMount(const QString &root)
{
    for (const char *base : {"/media", "/run/media", "/mnt"}) {
        const QString b = QString::fromLatin1(base);
        // The added slash keeps the match to whole path parts: "/mnt/usb" matches, "/mnt2" does
        // not.
        if (root == b || root.startsWith(b + u'/'))
            return true;
    }
    return false;
}

std::vector<Volume> mountedVolumes()
{
    std::vector<Volume> volumes;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly())
            continue;
        const QString root = v.rootPath();
        // The same mount point can be listed more than once; the first entry is kept.
        if (std::any_of(volumes.begin(), volumes.end(), [&](const Volume &w) { return w.root == root; }))
            continue;
        volumes.push_back({root, v.displayName(), isRemovableMount(root)});
    }
    return volumes;
}

std::vector<Volume> orderVolumes(std::vector<Volume> volumes)
{
    std::stable_sort(volumes.begin(), volumes.end(), [](const Volume &a, const Volume &b) {
        if (a.removable != b.removable)
            return a.removable;
        return a.root < b.root;
    });
    return volumes;
}

bool syncFile(QFileDevice &file)
{
    // The order matters: flush hands Qt's buffer to the system, and fsync then forces it to the
    // medium.
    return file.flush() && file.handle() >= 0 && ::fsync(file.handle()) == 0;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A file system that cannot flush a folder (EINVAL) has nothing more to flush.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

namespace {

WriteRefusalHook &writeRefusalHook()
{
    static WriteRefusalHook hook;
    return hook;
}

WriteRefusal systemRefusal()
{
    // errno is copied first, since the calls that build the text may change it.
    const int error = errno;
    return {error, QString::fromLocal8Bit(std::strerror(error))};
}

std::optional<WriteRefusal> folderRefusal(const QByteArray &folder)
{
    QByteArray probe = folder + "/.write-probe-XXXXXX";
    // mkstemp replaces the X characters in probe itself, so the unlink below removes the file
    // actually made.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return systemRefusal();
    ::close(fd);
    ::unlink(probe.constData());
    return std::nullopt;
}

} // namespace

std::optional<WriteRefusal> writeRefusal(const QString &path)
{
    if (writeRefusalHook())
        if (std::optional<WriteRefusal> refusal = writeRefusalHook()(path))
            return refusal;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        // Only a missing path goes on to the folder check; other errors, such as ENOTDIR, are
        // already the answer.
        if (errno != ENOENT)
            return systemRefusal();
        const qsizetype slash = name.lastIndexOf('/');
        return folderRefusal(slash > 0 ? name.left(slash) : QByteArray("."));
    }
    if (S_ISDIR(info.st_mode))
        return folderRefusal(name);
    // Without O_TRUNC or O_CREAT, the open tests permission and leaves the contents alone.
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return systemRefusal();
    ::close(fd);
    return std::nullopt;
}

void setWriteRefusal(WriteRefusalHook refusal)
{
    writeRefusalHook() = std::move(refusal);
}

} // namespace platform
