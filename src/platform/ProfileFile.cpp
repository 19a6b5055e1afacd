#include "ProfileFile.h"

#include "WholeFile.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The file as lines without their endings, the ending it uses, and an index of its sections
// and keys made once when the text is parsed.
struct Entry
{
    QString key;
    QString value;
    size_t line = 0;
};

struct Section
{
    QString name;
    size_t header = 0;
    size_t end = 0;                  // one past the section's last line
    std::vector<Entry> entries;      // in file order, a repeated key included
    QHash<QString, size_t> firstKey; // case-folded key -> its first entry
};

struct ParsedFile
{
    bool byteOrderMark = false;      // a UTF-8 mark before the first line, written back as found
    std::vector<QByteArray> lines;
    QByteArray eol = "\r\n";
    bool endsWithEol = true;
    std::vector<Section> sections;   // every header in file order
    QHash<QString, size_t> firstSection; // case-folded name -> its first section
};

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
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

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

std::atomic<quint64> parses{0};

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

ParsedFile parse(QByteArray all)
{
    ++parses;
    ParsedFile parsed;
    if (all.startsWith(Utf8Mark)) {
        parsed.byteOrderMark = true;
        all.remove(0, qsizetype(sizeof(Utf8Mark) - 1));
    }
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
    // Lines before the first header belong to no section and are never read as keys.
    for (size_t i = 0; i < parsed.lines.size(); ++i) {
        if (const auto name = sectionName(parsed.lines[i])) {
            if (!parsed.sections.empty())
                parsed.sections.back().end = i;
            if (!parsed.firstSection.contains(folded(*name)))
                parsed.firstSection.insert(folded(*name), parsed.sections.size());
            parsed.sections.push_back(Section{*name, i, parsed.lines.size(), {}, {}});
        } else if (!parsed.sections.empty()) {
            if (auto kv = keyValue(parsed.lines[i])) {
                Section &section = parsed.sections.back();
                if (!section.firstKey.contains(folded(kv->key)))
                    section.firstKey.insert(folded(kv->key), section.entries.size());
                section.entries.push_back(Entry{std::move(kv->key), std::move(kv->value), i});
            }
        }
    }
    return parsed;
}

// What identifies the file's content on disk without reading it.
struct Stamp
{
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};

    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path)
{
    std::error_code error;
    const std::filesystem::path file(path.toStdU16String());
    Stamp stamp;
    stamp.size = std::filesystem::file_size(file, error);
    if (error)
        return {};
    stamp.written = std::filesystem::last_write_time(file, error);
    if (error)
        return {};
    stamp.exists = true;
    return stamp;
}

// A file written in the last moments may be written again within the same clock tick of the
// file system, with the same size: its stamp alone cannot tell, so its bytes are compared.
bool recent(const Stamp &stamp)
{
    using namespace std::chrono_literals;
    return stamp.exists && stamp.written > std::filesystem::file_time_type::clock::now() - 2s;
}

std::optional<QByteArray> readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The parsed files, by path: a read of a file that has not changed takes its parse again
// instead of reading and parsing the whole text for every key.
struct CachedFile
{
    Stamp stamp;
    bool recent = false;
    std::optional<QByteArray> bytes;
    std::shared_ptr<const ParsedFile> parsed;
};

struct Cache
{
    std::mutex lock;
    QHash<QString, CachedFile> files;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// Kept small: a session reads a handful of files; the tests many short-lived ones.
constexpr qsizetype CachedFilesMax = 64;

std::shared_ptr<const ParsedFile> load(const QString &path)
{
    const Stamp stamp = stampOf(path);
    Cache &c = cache();
    const std::lock_guard<std::mutex> guard(c.lock);
    const auto found = c.files.find(path);
    std::optional<QByteArray> bytes;
    if (found != c.files.end() && found->stamp == stamp) {
        if (!found->recent)
            return found->parsed;
        bytes = readBytes(path);
        if (bytes == found->bytes) {
            found->recent = recent(stamp);
            return found->parsed;
        }
    } else {
        bytes = readBytes(path);
    }
    auto parsed = std::make_shared<const ParsedFile>(bytes ? parse(*bytes) : ParsedFile{});
    if (c.files.size() >= CachedFilesMax)
        c.files.clear();
    c.files.insert(path, CachedFile{stamp, recent(stamp), std::move(bytes), parsed});
    return parsed;
}

// After a write the file is read again at the next read.
void forget(const QString &path)
{
    Cache &c = cache();
    const std::lock_guard<std::mutex> guard(c.lock);
    c.files.remove(path);
}

// The whole file written beside it and renamed into place (writeWholeFile): a failure leaves
// the file as it was and gives the system's reason.
bool store(const QString &path, const ParsedFile &parsed, QString *reason)
{
    QByteArray data = parsed.byteOrderMark ? QByteArray(Utf8Mark) : QByteArray();
    for (size_t i = 0; i < parsed.lines.size(); ++i) {
        data += parsed.lines[i];
        if (i + 1 < parsed.lines.size() || parsed.endsWithEol)
            data += parsed.eol;
    }
    const WholeFileResult written = writeWholeFile(path, data);
    if (!written && reason)
        *reason = written.reason;
    return bool(written);
}

const Section *findSection(const ParsedFile &parsed, const QString &section)
{
    const auto found = parsed.firstSection.constFind(folded(section));
    return found == parsed.firstSection.cend() ? nullptr : &parsed.sections[*found];
}

const Entry *findKey(const Section &section, const QString &key)
{
    const auto found = section.firstKey.constFind(folded(key));
    return found == section.firstKey.cend() ? nullptr : &section.entries[*found];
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

// A change made on a copy of the parsed file and written whole; the next read parses it again.
bool rewrite(const QString &path, ParsedFile &&edited, QString *reason)
{
    const bool stored = store(path, edited, reason);
    forget(path);
    return stored;
}

} // namespace

ProfileFile::ProfileFile(QString path) : path_(std::move(path)) {}

quint64 ProfileFile::parseCount()
{
    return parses.load();
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue,
                                int bufferSize) const
{
    const int limit = bufferSize > 0 ? bufferSize - 1 : 0;
    const auto value = find(section, key);
    return (value ? *value : defaultValue).left(limit);
}

std::optional<QString> ProfileFile::find(const QString &section, const QString &key) const
{
    const auto parsed = load(path_);
    if (const Section *found = findSection(*parsed, section))
        if (const Entry *entry = findKey(*found, key))
            return unquote(entry->value);
    return std::nullopt;
}

bool ProfileFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key).has_value();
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
    ParsedFile parsed = *load(path_);
    const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8();
    const Section *range = findSection(parsed, section);
    if (!range) {
        parsed.lines.push_back('[' + section.toUtf8() + ']');
        parsed.lines.push_back(newLine);
        parsed.endsWithEol = true;
        return rewrite(path_, std::move(parsed), reason);
    }
    if (const Entry *line = findKey(*range, key)) {
        parsed.lines[line->line] = newLine;
        return rewrite(path_, std::move(parsed), reason);
    }
    // A new key goes after the section's last non-blank line.
    size_t insertAt = range->end;
    while (insertAt > range->header + 1 && parsed.lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    parsed.lines.insert(parsed.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    if (insertAt == parsed.lines.size() - 1)
        parsed.endsWithEol = true;
    return rewrite(path_, std::move(parsed), reason);
}

bool ProfileFile::removeKey(const QString &section, const QString &key) const
{
    ParsedFile parsed = *load(path_);
    const Section *range = findSection(parsed, section);
    if (!range)
        return true;
    const Entry *line = findKey(*range, key);
    if (!line)
        return true;
    parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(line->line));
    return rewrite(path_, std::move(parsed), nullptr);
}

bool ProfileFile::removeSection(const QString &section) const
{
    ParsedFile parsed = *load(path_);
    const Section *range = findSection(parsed, section);
    if (!range)
        return true;
    parsed.lines.erase(parsed.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                       parsed.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return rewrite(path_, std::move(parsed), nullptr);
}

QStringList ProfileFile::keys(const QString &section) const
{
    const auto parsed = load(path_);
    QStringList result;
    if (const Section *found = findSection(*parsed, section))
        for (const Entry &entry : found->entries)
            result << entry.key;
    return result;
}

QStringList ProfileFile::sections() const
{
    const auto parsed = load(path_);
    QStringList result;
    for (const Section &found : parsed->sections)
        result << found.name;
    return result;
}

bool ProfileFile::hasSection(const QString &section) const
{
    return findSection(*load(path_), section) != nullptr;
}

} // namespace platform
