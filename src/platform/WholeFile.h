#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside it, the length
// on disk is checked (a write the medium cuts short can report success), the temporary is
// flushed to the medium and only then renamed into place. A failure leaves the file as it was
// and no temporary behind, and says why.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;

namespace platform {

// The outcome of a whole-file write: NoError, or the step that failed (OpenError for a file
// that cannot be started, WriteError for bytes the medium did not take whole, RenameError
// for a temporary that could not take the file's place) with the system's reason ("Read-only
// file system", "File too large", "Is a directory" for a folder in the file's place), or Qt's
// where the system gave none.
struct WholeFileResult
{
    QFileDevice::FileError error = QFileDevice::NoError;
    QString reason;
    // The system's error number behind the reason (EIO where the system gave none); 0 on success.
    int systemError = 0;

    explicit operator bool() const { return error == QFileDevice::NoError; }
};

// A whole-file write in two steps, for a caller that renames several files into place only
// once all of them are written: write() fills and checks the temporary, commit() renames it.
// The temporary is dropped when the object goes without commit().
class WholeFile
{
public:
    explicit WholeFile(const QString &path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    WholeFileResult write(const QByteArray &data);
    WholeFileResult commit();

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
};

// The file at path made to hold exactly data.
WholeFileResult writeWholeFile(const QString &path, const QByteArray &data);

// The file at to made to hold exactly the bytes of the file at from (writeWholeFile). A source
// that cannot be read whole is a ReadError with the system's reason, to left as it was.
WholeFileResult copyWholeFile(const QString &from, const QString &to);

} // namespace platform
