#include "ProfileFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <optional>
#include <vector>

namespace platform {

namespace {

// The file as lines without their endings, and the ending it uses.
struct ParsedFile
{
    bool exists = false;
    std::vector<QByteArray> lines;
    QByteArray eol = "\r\n";
    bool endsWithEol = true;
};

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

ParsedFile load(const QString &path)
{
    ParsedFile parsed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parsed;
    parsed.exists = true;
    const QByteArray all = file.readAll();
    if (all.isEmpty())
        return parsed;
    parsed.eol = all.contains("\r\n") || !all.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");
    parsed.endsWithEol = all.endsWith('\n');
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype nl = all.indexOf('\n', start);
        if (nl < 0) {
            parsed.lines.push_back(all.mid(start));
            break;
        }
        qsizetype end = nl;
        if (end > start && all[end - 1] == '\r')
            --end;
        parsed.lines.push_back(all.mid(start, end - start));
        start = nl + 1;
    }
    return parsed;
}

// The whole file written beside it and renamed into place. A failure leaves the file as it
// was and gives the reason: the system's (errno) where a call of the write refused, which
// Qt's own text leaves out for a write the disk cuts short, else the file's error text.
bool store(const QString &path, const ParsedFile &parsed, QString *reason)
{
    QByteArray data;
    for (size_t i = 0; i < parsed.lines.size(); ++i) {
        data += parsed.lines[i];
        if (i + 1 < parsed.lines.size() || parsed.endsWithEol)
            data += parsed.eol;
    }
    QSaveFile file(path);
    const auto refused = [&file, reason] {
        if (reason)
            *reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        return false;
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return refused();
    errno = 0;
    // A write the disk cuts short (a full medium, a size limit) reports success: the length
    // on disk is checked before the new file takes the old one's place.
    if (file.write(data) != data.size() || !file.flush() || file.size() != data.size()) {
        refused();
        file.cancelWriting();
        return false;
    }
    errno = 0;
    return file.commit() || refused();
}

// "[name]" (blanks around allowed) gives the section name.
std::optional<QString> sectionName(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return decode(t.mid(1, close - 1)).trimmed();
}

struct KeyValue
{
    QString key;
    QString value;
};

// "key=value" gives both, trimmed; comments and lines without "=" give nothing.
std::optional<KeyValue> keyValue(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    return KeyValue{decode(t.left(eq)).trimmed(), decode(t.mid(eq + 1)).trimmed()};
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of a section's body; begin is the header line.
struct SectionRange
{
    size_t header = 0;
    size_t end = 0;
};

std::optional<SectionRange> findSection(const ParsedFile &parsed, const QString &section)
{
    for (size_t i = 0; i < parsed.lines.size(); ++i) {
        const auto name = sectionName(parsed.lines[i]);
        if (!name || !same(*name, section))
            continue;
        size_t end = i + 1;
        while (end < parsed.lines.size() && !sectionName(parsed.lines[end]))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const ParsedFile &parsed, const SectionRange &range, const QString &key)
{
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto kv = keyValue(parsed.lines[i]);
        if (kv && same(kv->key, key))
            return i;
    }
    return std::nullopt;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue,
                                int bufferSize) const
{
    const int limit = bufferSize > 0 ? bufferSize - 1 : 0;
    const ParsedFile parsed = load(path_);
    QString result = defaultValue;
    if (const auto range = findSection(parsed, section)) {
        if (const auto line = findKey(parsed, *range, key))
            result = unquote(keyValue(parsed.lines[*line])->value);
    }
    return result.left(limit);
}

int ProfileFile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, {}).trimmed();
    qsizetype n = 0;
    if (n < text.size() && (text[n] == u'-' || text[n] == u'+'))
        ++n;
    const qsizetype digitsStart = n;
    while (n < text.size() && text[n].isDigit())
        ++n;
    if (n == digitsStart)
        return defaultValue;
    bool ok = false;
    const int value = text.left(n).toInt(&ok);
    return ok ? value : defaultValue;
}

bool ProfileFile::writeString(const QString &section, const QString &key, const QString &value, QString *reason) const
{
    ParsedFile parsed = load(path_);
    const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8();
    const auto range = findSection(parsed, section);
    if (!range) {
        parsed.lines.push_back('[' + section.toUtf8() + ']');
        parsed.lines.push_back(newLine);
        parsed.endsWithEol = true;
        return store(path_, parsed, reason);
    }
    if (const auto line = findKey(parsed, *range, key)) {
        parsed.lines[*line] = newLine;
        return store(path_, parsed, reason);
    }
    // A new key goes after the section's last non-blank line.
    size_t insertAt = range->end;
    while (insertAt > range->header + 1 && parsed.lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    parsed.lines.insert(parsed.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    if (insertAt == parsed.lines.size() - 1)
        parsed.endsWithEol = true;
    return store(path_, parsed, reason);
}

bool ProfileFile::removeKey(const QString &section, const QString &key) const
{
    ParsedFile parsed = load(path_);
    const auto range = findSection(parsed, section);
    if (!range)
        return true;
    const auto line = findKey(parsed, *range, key);
    if (!line)
        return true;
    parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return store(path_, parsed, nullptr);
}

bool ProfileFile::removeSection(const QString &section) const
{
    ParsedFile parsed = load(path_);
    const auto range = findSection(parsed, section);
    if (!range)
        return true;
    parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                       parsed.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return store(path_, parsed, nullptr);
}

QStringList ProfileFile::keys(const QString &section) const
{
    const ParsedFile parsed = load(path_);
    QStringList result;
    if (const auto range = findSection(parsed, section)) {
        for (size_t i = range->header + 1; i < range->end; ++i)
            if (const auto kv = keyValue(parsed.lines[i]))
                result << kv->key;
    }
    return result;
}

QStringList ProfileFile::sections() const
{
    const ParsedFile parsed = load(path_);
    QStringList result;
    for (const QByteArray &line : parsed.lines)
        if (const auto name = sectionName(line))
            result << *name;
    return result;
}

bool ProfileFile::hasSection(const QString &section) const
{
    return findSection(load(path_), section).has_value();
}

} // namespace platform
