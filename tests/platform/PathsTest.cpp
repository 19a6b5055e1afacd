/*
 * Checks how paths written with backslashes and in any letter case are mapped to real entries on a
 * case-sensitive file system, and which names count as plain file names.
 */
#include "platform/Paths.h"
#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(Paths, BackslashPath_FindsEntriesWhateverTheirCase)
{
    TempFolder folder;
    folder.write("Sensori/sensori93.mdb", "x");
    const QString native = platform::nativePath(folder.path() + "\\SENSORI\\SENSORI93.MDB");
    EXPECT_EQ(native, folder.path() + "/Sensori/sensori93.mdb");
}

TEST(Paths, MissingEntries_KeepTheirNameAndTrailingSeparator)
{
    TempFolder folder;
    EXPECT_EQ(platform::nativePath(folder.path() + "\\USER_MAPS\\LPG\\"), folder.path() + "/USER_MAPS/LPG/");
    // Two backslashes in a row, as the escaped literal spells them, collapse into one slash.
    EXPECT_EQ(platform::nativePath(folder.path() + "\\\\A\\\\b.txt"), folder.path() + "/A/b.txt");
}

TEST(Paths, ExactNameWinsOverAnotherCase)
{
    TempFolder folder;
    folder.write("a.txt", "1");
    // Needs a file system that tells the two names apart, otherwise there would be one file here.
    folder.write("A.TXT", "2");
    EXPECT_EQ(platform::resolveEntry(folder.path(), "A.TXT"), "A.TXT");
    EXPECT_EQ(platform::resolveEntry(folder.path(), "a.txt"), "a.txt");
}

TEST(Paths, PlainFileName_RejectsEveryWayOutOfTheFolder)
{
    // A blank or a single dot inside a name is fine. A name holding \"..\" is refused even where
    // it is no path step, as in a..b, and so is a drive prefix such as C:x.
    struct Case
    {
        const char *name;
        bool plain;
    } cases[] = {
        {"INGLESE", true}, {"Map 01.M93", true}, {"", false},     {"  ", false},    {"..", false},
        {"../x", false},   {"a\\b", false},      {"a/b", false},  {"C:x", false},   {"a..b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::isPlainFileName(c.name), c.plain) << c.name;
}
