#pragma once
// Profile strings: INI files read and written the way the tool's settings, link parameters
// and language files expect.
//
// - Sections and keys match without regard to case.
// - A missing file, section or key gives the default.
// - A read returns at most bufferSize - 1 characters (the callers' 255-character buffer).
// - Values are text, trimmed; one pair of matching surrounding quotes is removed on read.
// - A write creates the file and the section when missing, replaces the key's value in place
//   and keeps every other line, comment and the file's line endings (CR LF in new files).
// - Bytes that are not UTF-8 are read as Latin-1, never rejected. A UTF-8 byte-order mark
//   before the first line is skipped on read and kept on write.
// - A file is parsed once: later reads take that parse while the file on disk stays as it was
//   (its size and time of writing; a file written moments ago is compared byte by byte), so
//   reading many keys of a large file does not read and parse it again for each key.
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

class ProfileFile
{
public:
    static constexpr int DefaultBufferSize = 255;

    explicit ProfileFile(QString path);

    const QString &path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {},
                       int bufferSize = DefaultBufferSize) const;
    // The value of a key that is present (quotes removed, not cut), else nothing.
    std::optional<QString> find(const QString &section, const QString &key) const;
    bool hasKey(const QString &section, const QString &key) const;
    // The value read as an integer: the digits it begins with (optional sign), else the default.
    int readInt(const QString &section, const QString &key, int defaultValue) const;

    // Returns false when the file could not be written (it stays as it was), with the reason
    // in reason when given ("Permission denied", "File too large"); callers that ignore it may.
    bool writeString(const QString &section, const QString &key, const QString &value,
                     QString *reason = nullptr) const;
    bool removeKey(const QString &section, const QString &key) const;
    bool removeSection(const QString &section) const;

    // Keys of a section in file order; section names in file order.
    QStringList keys(const QString &section) const;
    QStringList sections() const;
    bool hasSection(const QString &section) const;

    // How many times a file's text has been parsed in this process: the tests see with it that
    // reads of an unchanged file do not parse it again.
    static quint64 parseCount();

private:
    QString path_;
};

} // namespace platform
