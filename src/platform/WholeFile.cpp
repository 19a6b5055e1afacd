#include "WholeFile.h"

#include "Storage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The reason of the system call that refused: errno as the failing call left it (Qt's own text
// leaves it out for a write cut short), taken at once by the caller, before any other call
// (a look at the path among them) can put another in its place; Qt's text where the call left
// none.
WholeFileResult failure(QFileDevice::FileError error, const QFileDevice &file, int refused)
{
    const int number = refused != 0 ? refused : EIO;
    QString reason = refused != 0 ? QString::fromLocal8Bit(std::strerror(refused)) : file.errorString();
    if (reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(EIO));
    return {error, reason, number};
}

WholeFileResult systemFailure(QFileDevice::FileError error, int number)
{
    return {error, QString::fromLocal8Bit(std::strerror(number)), number};
}

} // namespace

WholeFile::WholeFile(const QString &path) : path_(path) {}

WholeFile::~WholeFile()
{
    if (file_)
        file_->cancelWriting();
}

WholeFileResult WholeFile::write(const QByteArray &data)
{
    file_ = std::make_unique<QSaveFile>(path_);
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly)) {
        const int refused = errno;
        // A folder in the file's place is refused before any system call, in Qt's own words:
        // its reason is the system's all the same.
        const WholeFileResult result = QFileInfo(path_).isDir() ? systemFailure(QFileDevice::OpenError, EISDIR)
                                                                : failure(QFileDevice::OpenError, *file_, refused);
        file_.reset();
        return result;
    }
    errno = 0;
    if (file_->write(data) != data.size() || !syncFile(*file_) || file_->size() != data.size()) {
        const WholeFileResult result = failure(QFileDevice::WriteError, *file_, errno);
        file_->cancelWriting();
        file_.reset();
        return result;
    }
    return {};
}

WholeFileResult WholeFile::commit()
{
    if (!file_)
        return systemFailure(QFileDevice::WriteError, EBADF);
    errno = 0;
    const bool renamed = file_->commit();
    const int refused = errno;
    const WholeFileResult result = renamed ? WholeFileResult{} : failure(QFileDevice::RenameError, *file_, refused);
    file_.reset();
    return result;
}

WholeFileResult writeWholeFile(const QString &path, const QByteArray &data)
{
    WholeFile file(path);
    if (WholeFileResult written = file.write(data); !written)
        return written;
    return file.commit();
}

WholeFileResult copyWholeFile(const QString &from, const QString &to)
{
    QFile source(from);
    errno = 0;
    if (!source.open(QIODevice::ReadOnly))
        return failure(QFileDevice::ReadError, source, errno);
    errno = 0;
    const QByteArray data = source.readAll();
    const int refused = errno;
    if (source.error() != QFileDevice::NoError || data.size() != source.size())
        return failure(QFileDevice::ReadError, source, refused);
    source.close();
    return writeWholeFile(to, data);
}

} // namespace platform
