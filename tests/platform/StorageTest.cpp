/*
 * Checks the volume list for the picker, flushing to disk, and the test whether a path can be
 * written. The rules for removable mounts and for order are checked on fixed data, the mounted
 * volumes on whatever the machine has. writeRefusal gives an empty optional when writing is
 * possible, and otherwise the system's error number and text; a function set by setWriteRefusal
 * can answer in its place.
 */
#include "platform/Storage.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

using platform::Volume;

TEST(Storage, RemovableMountsAreThoseUnderTheDesktopsMediaFolders)
{
    struct Caso
    {
        const char *radice;
        bool rimovibile;
    };
    // The match is by whole folder names from the root: /mnt itself counts, but /mediax merely
    // begins with the same letters and /srv/media has the name further down.
    const Caso casi[] = {
        {"/media/user/STICK", true}, {"/run/media/user/SD", true}, {"/mnt/usb", true}, {"/mnt", true},
        {"/", false},                {"/home", false},             {"/mediax", false}, {"/srv/media", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(platform::isRemovableMount(QString::fromLatin1(c.radice)), c.rimovibile) << c.radice;
}

TEST(Storage, VolumesInPickerOrder_RemovableFirstEachByMountPoint)
{
    // Given out of order in both respects, so neither the grouping nor the sorting within a group
    // can pass by luck.
    const std::vector<Volume> volumi = platform::orderVolumes({{"/home", "home", false},
                                                               {"/media/u/ZETA", "ZETA", true},
                                                               {"/", "/", false},
                                                               {"/media/u/ALFA", "ALFA", true}});
    std::vector<QString> radici;
    for (const Volume &v : volumi)
        radici.push_back(v.root);
    EXPECT_EQ(radici, (std::vector<QString>{"/media/u/ALFA", "/media/u/ZETA", "/", "/home"}));
}

TEST(Storage, MountedVolumesAreReadyAndWritableOnceEach)
{
    const std::vector<Volume> volumi = platform::mountedVolumes();
    // The machine decides what is in the list, so the checks are rules that hold for any content,
    // an empty list included. Each pair is compared once.
    for (std::size_t i = 0; i < volumi.size(); ++i) {
        EXPECT_FALSE(volumi[i].root.isEmpty());
        EXPECT_EQ(volumi[i].removable, platform::isRemovableMount(volumi[i].root));
        for (std::size_t j = i + 1; j < volumi.size(); ++j)
            EXPECT_NE(volumi[i].root, volumi[j].root);
    }
}

TEST(Storage, SyncOfAFolderAndOfAFile)
{
    testsupport::TempFolder cartella;
    EXPECT_TRUE(platform::syncFolder(cartella.path()));
    EXPECT_FALSE(platform::syncFolder(cartella.file("none")));
    QFile file(cartella.file("a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dati");
    EXPECT_TRUE(platform::syncFile(file));
    file.close();
    // Syncing needs the open file, so the same object is refused once closed.
    EXPECT_FALSE(platform::syncFile(file));
    EXPECT_EQ(cartella.read("a.bin"), "dati");
}

// The system's own refusals, met by root too: a folder that is a file takes no new file; a
// folder and a file that can be written are told so, and the probe leaves nothing behind.
TEST(Storage, WriteRefusal_TheSystemsReason_NothingLeftBehind)
{
    testsupport::TempFolder cartella;
    cartella.write(QStringLiteral("FILE"), "a file");
    EXPECT_FALSE(platform::writeRefusal(cartella.path()));
    EXPECT_FALSE(platform::writeRefusal(cartella.file(QStringLiteral("FILE"))));
    // A file that does not exist yet can be written if its folder takes it. Trying this must not
    // leave NUOVO behind, as the listing further down checks.
    EXPECT_FALSE(platform::writeRefusal(cartella.file(QStringLiteral("NUOVO"))));
    // FILE is a regular file used here as a folder, which the system refuses with ENOTDIR whatever
    // the user's rights.
    const std::optional<platform::WriteRefusal> nonCartella = platform::writeRefusal(cartella.file(QStringLiteral("FILE/NUOVO")));
    ASSERT_TRUE(nonCartella);
    EXPECT_EQ(nonCartella->error, ENOTDIR);
    EXPECT_EQ(nonCartella->reason, QStringLiteral("Not a directory"));
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"FILE"});

    // A medium a test stands for answers first.
    platform::setWriteRefusal([](const QString &p) -> std::optional<platform::WriteRefusal> {
        // Refuses this one file and gives an empty answer for other paths, so the folder can still
        // be reported as writable.
        if (p.endsWith(u"FILE"))
            return platform::WriteRefusal{EROFS, QStringLiteral("Read-only file system")};
        return std::nullopt;
    });
    const std::optional<platform::WriteRefusal> protetto = platform::writeRefusal(cartella.file(QStringLiteral("FILE")));
    ASSERT_TRUE(protetto);
    EXPECT_EQ(protetto->error, EROFS);
    EXPECT_EQ(protetto->reason, QStringLiteral("Read-only file system"));
    EXPECT_FALSE(platform::writeRefusal(cartella.path()));
    // The function is shared by the whole process, so it is taken off again. The same file that
    // was just refused is then accepted.
    platform::setWriteRefusal({});
    EXPECT_FALSE(platform::writeRefusal(cartella.file(QStringLiteral("FILE"))));
}
