/*
 * Checks reading and editing of INI files through ProfileFile, which matches sections and keys
 * without regard to case and leaves the lines it does not edit as they are. Tables of cases drive
 * most reads and writes: each test lays a file in its own temporary folder, makes the call, and
 * compares the value or the exact bytes on disk. Further tests cover failed writes, byte-order
 * marks, and the parsed content that ProfileFile objects share, which must be reused while a file
 * is unchanged and dropped as soon as it changes.
 */
#include "platform/ProfileFile.h"
#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>

using platform::ProfileFile;
using testsupport::TempFolder;

namespace {

// The blanks around the equals sign of Porta must not end up in key or value. The quoted value
// keeps its inner blanks, which is what the quotes are for.
const QByteArray Sample = "; settings of the tool\r\n"
                          "[Seriale]\r\n"
                          "Porta = /dev/ttyUSB0\r\n"
                          "Quoted=\"  spaced  \"\r\n"
                          "Single='x'\r\n"
                          "Lonely quote=\"abc\r\n"
                          "no equals sign here\r\n"
                          "\r\n"
                          "[GRAFICI]\r\n"
                          "Grafico_1=0\r\n";

struct ReadCase
{
    const char *name;
    QByteArray content; // empty: no file at all
    QString section;
    QString key;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Failures then show the case name instead of a dump of the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ProfileRead, GivesValueOrDefault)
{
    const ReadCase &c = GetParam();
    TempFolder folder;
    // Empty content stands for a missing file, so a file without entries has to be given as a bare
    // line ending, as the EmptyFile case does.
    if (!c.content.isEmpty())
        folder.write("test.ini", c.content);
    EXPECT_EQ(ProfileFile(folder.file("test.ini")).readString(c.section, c.key, "DEF"), c.expected);
}

// The byte EC alone is not valid UTF-8; the value must come back as the Latin-1 character with
// that code.
const QByteArray Latin1 = "[T]\r\nCity=Forl\xEC\r\n";

// The default \"DEF\" occurs nowhere in the contents, so getting it back proves that nothing was
// found. Case names become part of the test names and may hold letters, digits and underscores,
// without repeats.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"MissingFile", {}, "SERIALE", "PORTA", "DEF"},
        ReadCase{"MissingSection", Sample, "IMPOSTAZIONI", "PORTA", "DEF"},
        ReadCase{"MissingKey", Sample, "SERIALE", "BAUD", "DEF"},
        ReadCase{"ExactCase", Sample, "Seriale", "Porta", "/dev/ttyUSB0"},
        ReadCase{"OtherCase", Sample, "SERIALE", "PORTA", "/dev/ttyUSB0"},
        ReadCase{"QuotesRemoved", Sample, "seriale", "quoted", "  spaced  "},
        ReadCase{"SingleQuotesRemoved", Sample, "seriale", "single", "x"},
        ReadCase{"UnmatchedQuoteKept", Sample, "seriale", "lonely quote", "\"abc"},
        ReadCase{"LineWithoutEqualsIsNoKey", Sample, "seriale", "no equals sign here", "DEF"},
        ReadCase{"CommentIsNoKey", Sample, "seriale", "; settings of the tool", "DEF"},
        ReadCase{"LaterSection", Sample, "grafici", "GRAFICO_1", "0"},
        ReadCase{"NonUtf8ReadAsStored", Latin1, "T", "City", QString::fromLatin1("Forl\xEC")},
        ReadCase{"EmptyFile", QByteArray("\r\n"), "T", "K", "DEF"},
        ReadCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM3\r\n", "SERIALE", "PORTA", "COM3"},
        ReadCase{"ByteOrderMarkBeforeComment", "\xEF\xBB\xBF; c\r\n[SERIALE]\r\nPORTA=COM3\r\n", "SERIALE", "PORTA",
                 "COM3"},
        ReadCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", "SERIALE", "PORTA", "DEF"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProfileFile, LongValue_IsCutToTheBufferLessOne)
{
    TempFolder folder;
    folder.write("t.ini", "[S]\r\nK=" + QByteArray(400, 'x') + "\r\n");
    const ProfileFile ini(folder.file("t.ini"));
    // The size given counts a terminator, as for a C buffer: the default leaves room for 254 of
    // the 400 characters, and a size of 10 leaves 9.
    EXPECT_EQ(ini.readString("S", "K").size(), 254);
    EXPECT_EQ(ini.readString("S", "K", {}, 10), QString(9, u'x'));
    // A long default is cut the same way.
    EXPECT_EQ(ini.readString("S", "missing", QString(300, u'y')).size(), 254);
}

struct WriteCase
{
    const char *name;
    QByteArray before; // empty: no file
    QString section;
    QString key;
    QString value;
    QByteArray after;
};

// An overload for WriteCase, again in its own namespace so that GoogleTest finds it.
void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileWrite : public ::testing::TestWithParam<WriteCase>
{
};

// The whole file is compared byte by byte, so a change to line endings, comments, blank lines or a
// byte-order mark fails the case.
TEST_P(ProfileWrite, KeepsEveryOtherLine)
{
    const WriteCase &c = GetParam();
    TempFolder folder;
    if (!c.before.isEmpty())
        folder.write("t.ini", c.before);
    // Stop here on a refused write, since there may be no file to read back.
    ASSERT_TRUE(ProfileFile(folder.file("t.ini")).writeString(c.section, c.key, c.value));
    EXPECT_EQ(folder.read("t.ini"), c.after);
}

// A replaced line takes the caller's spelling of the key and loses the blanks around the equals
// sign: \"X = 1\" set through \"x\" becomes \"x=5\", while the header [A] found through \"a\"
// stays. A new key goes after the last filled line of its section, before the blank line that
// parts it from the next. Line endings follow the file, and a new file gets CRLF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"NewFileGetsCrLf", {}, "GRAFICI", "Grafico_1", "0", "[GRAFICI]\r\nGrafico_1=0\r\n"},
        WriteCase{"NewSectionAppended", "; c\r\n[A]\r\nx=1\r\n", "B", "y", "2",
                  "; c\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        WriteCase{"ExistingKeyReplacedInPlace", "; c\r\n[A]\r\nX = 1\r\n; keep\r\nz=3\r\n[B]\r\nx=9\r\n", "a", "x",
                  "5", "; c\r\n[A]\r\nx=5\r\n; keep\r\nz=3\r\n[B]\r\nx=9\r\n"},
        WriteCase{"NewKeyAfterLastLineOfSection", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "n", "7",
                  "[A]\r\nx=1\r\nn=7\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"LfFileStaysLf", "[A]\nx=1\n", "A", "x", "2", "[A]\nx=2\n"},
        WriteCase{"LastLineWithoutEnding", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"ValueWithEqualsKept", "[A]\r\n", "A", "k", "a=b", "[A]\r\nk=a=b\r\n"},
        WriteCase{"ByteOrderMarkKeptKeyReplaced", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM1\r\n[B]\r\ny=2\r\n", "SERIALE",
                  "PORTA", "COM3", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM3\r\n[B]\r\ny=2\r\n"},
        WriteCase{"ByteOrderMarkKeptKeyAddedToFirstSection", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM1\r\n", "seriale", "BAUD",
                  "10400", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM1\r\nBAUD=10400\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProfileFile, WriteThenRead_RoundTripsWithoutRegardToCase)
{
    TempFolder folder;
    const ProfileFile ini(folder.file("t.ini"));
    ini.writeString("IMPOSTAZIONI", "LINGUA", "ITALIANO");
    ini.writeString("impostazioni", "lingua", "INGLESE");
    EXPECT_EQ(ini.readString("Impostazioni", "Lingua"), "INGLESE");
    // The second write replaced the first one's line instead of adding another, and the key now
    // has the spelling written last.
    EXPECT_EQ(ini.keys("IMPOSTAZIONI"), QStringList{"lingua"});
}

TEST(ProfileFile, WriteIntoMissingFolder_FailsWithoutCrash)
{
    TempFolder folder;
    EXPECT_FALSE(ProfileFile(folder.file("no/such/dir/t.ini")).writeString("A", "b", "c"));
}

// A write the disk refuses leaves the file as it was and gives the disk's reason: a missing
// folder, a folder in the file's place, a medium full (a file may not grow past 64 bytes).
TEST(ProfileFile, AFailedWrite_KeepsTheFileAndGivesTheReason)
{
    const QByteArray before = "[A]\r\nb=old\r\n";
    struct Case
    {
        const char *name, *file;
        // Prepares the folder before the limit is in force, so that laying the old file is not
        // itself cut short.
        std::function<void(TempFolder &)> lay;
        rlim_t limit;
        // Left open for the folder case, where the test asks just for some text.
        QString reason;   // "" : any text
    };
    const Case cases[] = {
        {"MissingFolder", "no/such/dir/t.ini", [](TempFolder &) {}, RLIM_INFINITY, QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"AFolderInItsPlace", "t.ini", [](TempFolder &f) { QDir().mkpath(f.file("t.ini")); }, RLIM_INFINITY, QString()},
        {"MediumFull", "t.ini", [&before](TempFolder &f) { f.write("t.ini", before); }, 64,
         QString::fromLocal8Bit(std::strerror(EFBIG))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.lay(folder);
        QString reason;
        {
            // The limit is held by this block alone, so that it covers the write and not the
            // checks after it. The new content would be 7 + 100 + 2 = 109 bytes, well past 64,
            // whereas the old file has 12.
            const testsupport::LimiteFile limit(c.limit);
            EXPECT_FALSE(ProfileFile(folder.file(c.file)).writeString("A", "b", QString(100, u'x'), &reason));
        }
        EXPECT_FALSE(reason.trimmed().isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(reason, c.reason);
        }
        // True for MediumFull alone: in the other two cases there is no regular file at that path.
        if (QFileInfo(folder.file(c.file)).isFile()) {
            EXPECT_EQ(folder.read(c.file), before) << "the file as it was";
        }
        // Looks in the parent folder, hidden files included. For a parent that does not exist the
        // list is empty, which matches the 0 expected there.
        EXPECT_EQ(QDir(QFileInfo(folder.file(c.file)).path()).entryList(QDir::Files | QDir::Hidden).size(),
                  QFileInfo(folder.file(c.file)).isFile() ? 1 : 0)
            << "no temporary left";
    }
    // A write that works gives no reason.
    TempFolder folder;
    // A marker text, to tell \"left alone\" from \"cleared\": a successful write must not touch
    // the caller's string.
    QString reason = QStringLiteral("untouched");
    EXPECT_TRUE(ProfileFile(folder.file("t.ini")).writeString("A", "b", "c", &reason));
    EXPECT_EQ(reason, QStringLiteral("untouched"));
}

TEST(ProfileFile, RemoveKeyAndSection_KeepTheRest)
{
    TempFolder folder;
    folder.write("t.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    const ProfileFile ini(folder.file("t.ini"));
    // Section and key are both given in the other case on purpose.
    ini.removeKey("a", "X");
    EXPECT_EQ(folder.read("t.ini"), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    // Takes the header and its keys up to the next header, so z stays in [B].
    ini.removeSection("a");
    EXPECT_EQ(folder.read("t.ini"), "[B]\r\nz=3\r\n");
    EXPECT_EQ(ini.sections(), QStringList{"B"});
}

// A settings file an editor saved with a byte-order mark is read whole: its first section is
// found, every key of it read, and a save of it keeps that one section.
TEST(ProfileFile, ByteOrderMarkedSettingsFile_ReadWholeAndSavedWithOneSection)
{
    TempFolder folder;
    folder.write("VARODEX93.INI", "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM3\r\n[IMPOSTAZIONI]\r\nLINGUA=ITALIANO\r\n"
                                  "IDENTITATESTER=0000000042\r\n");
    const ProfileFile ini(folder.file("VARODEX93.INI"));
    EXPECT_EQ(ini.sections(), (QStringList{"SERIALE", "IMPOSTAZIONI"}));
    EXPECT_EQ(ini.keys("SERIALE"), QStringList{"PORTA"});
    EXPECT_TRUE(ini.hasKey("SERIALE", "PORTA"));
    EXPECT_EQ(ini.readString("SERIALE", "PORTA"), "COM3");
    EXPECT_EQ(ini.readString("IMPOSTAZIONI", "LINGUA"), "ITALIANO");
    ASSERT_TRUE(ini.writeString("SERIALE", "PORTA", "COM4"));
    const QByteArray saved = folder.read("VARODEX93.INI");
    // If the mark were read as part of the first line, [SERIALE] would not be recognised and the
    // write would append a second one.
    EXPECT_EQ(saved.count("[SERIALE]"), 1);
    EXPECT_EQ(saved, "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM4\r\n[IMPOSTAZIONI]\r\nLINGUA=ITALIANO\r\n"
                     "IDENTITATESTER=0000000042\r\n");
}

// A settings file with a line of 10 MB is parsed once for all the keys read from it, not once
// per key: the start-up reads dozens of them.
TEST(ProfileFile, LargeFile_IsParsedOnceForManyReads)
{
    TempFolder folder;
    // The long value sits before the Grafico_ keys, so a parse has to get through it to reach
    // them.
    QByteArray content = "[SERIALE]\r\nPORTA=COM3\r\n[GRAFICI]\r\nRUMORE=" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n";
    for (int i = 0; i < 40; ++i)
        content += "Grafico_" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
    folder.write("big.ini", content);
    // The count is shared by all objects and other tests raise it too, so the difference is what
    // matters.
    const quint64 before = ProfileFile::parseCount();
    for (int i = 0; i < 40; ++i) {
        const ProfileFile ini(folder.file("big.ini")); // a new object for each read, as the callers do
        EXPECT_EQ(ini.readInt("GRAFICI", "Grafico_" + QString::number(i), -1), i);
        EXPECT_EQ(ini.readString("SERIALE", "PORTA"), "COM3");
        EXPECT_EQ(ini.readString("GRAFICI", "RUMORE").size(), ProfileFile::DefaultBufferSize - 1);
    }
    // 40 rounds of three reads are 120 lookups for one parse. The parsed content must therefore
    // outlive the single object and be found again by the next one for the same file.
    EXPECT_EQ(ProfileFile::parseCount(), before + 1);
}

// A file written again just after a read, with the same length, is read anew.
TEST(ProfileFile, RewrittenWithTheSameLength_IsReadAnew)
{
    TempFolder folder;
    const ProfileFile ini(folder.file("t.ini"));
    // Each version is 10 bytes long and written right after the last read, so size and a coarse
    // file time could not tell them apart. The one object is kept throughout, which also shows
    // that it holds on to no stale content.
    for (const char *value : {"1", "2", "3"}) {
        folder.write("t.ini", QByteArray("[A]\r\nx=") + value + "\r\n");
        EXPECT_EQ(ini.readString("A", "x"), QLatin1String(value));
    }
    // A write through the object itself must be seen by its next read as well.
    ASSERT_TRUE(ini.writeString("A", "x", "4"));
    EXPECT_EQ(ini.readString("A", "x"), "4");
    // Once the file is gone, the remembered content must not answer for it.
    ASSERT_TRUE(QFile::remove(folder.file("t.ini")));
    EXPECT_EQ(ini.readString("A", "x", "gone"), "gone");
}

// Digits at the start count and the rest is ignored, so 100ms gives 100. Text with no leading
// number gives the caller's default, 7 for abc, and not 0.
TEST(ProfileFile, ReadInt_TakesTheLeadingNumber)
{
    TempFolder folder;
    folder.write("t.ini", "[A]\r\nn=38400\r\nm=100ms\r\nw=abc\r\ns=-12\r\n");
    const ProfileFile ini(folder.file("t.ini"));
    EXPECT_EQ(ini.readInt("A", "n", 0), 38400);
    EXPECT_EQ(ini.readInt("A", "m", 0), 100);
    EXPECT_EQ(ini.readInt("A", "w", 7), 7);
    EXPECT_EQ(ini.readInt("A", "s", 0), -12);
    EXPECT_EQ(ini.readInt("A", "missing", 5), 5);
}

} // namespace
