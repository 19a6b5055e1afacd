// The archive manager's disk operations on a temporary folder: file and folder copies that
// land whole or not at all, links copied and removed as themselves (their targets never
// touched), renames that never replace, free names in any letter case, and the folder
// delete that leaves a link's target alone.
#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include "files/OperazioniArchivio.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace files;
using testsupport::LimiteFile;
using testsupport::TempFolder;

namespace {

// The entries of a folder, hidden ones included.
QStringList Voci(const QString &cartella)
{
    // The System flag matters on Unix, where it makes Qt list broken links too. With hidden
    // entries also shown, a temporary left by an operation appears as an extra name, and the
    // sorting lets callers compare whole lists.
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OperazioniArchivio, FileCopyIsWholeAndReplacesALinkAsItself)
{
    TempFolder archivio, fuori;
    archivio.write(QStringLiteral("A/SET.F93"), "immagine");
    // A mode chosen by hand (0640), so that the comparison after the copy tells permissions
    // carried over from the source from those a new file usually gets.
    QFile::setPermissions(archivio.file(QStringLiteral("A/SET.F93")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The destination folder is made first because the copy does not create a missing one.
    QDir().mkpath(archivio.file(QStringLiteral("B")));
    QString errore;
    ASSERT_TRUE(CopioFileArchivio(archivio.file(QStringLiteral("A/SET.F93")), archivio.file(QStringLiteral("B/SET.F93")), &errore))
        << errore.toStdString();
    EXPECT_EQ(archivio.read(QStringLiteral("B/SET.F93")), "immagine");
    EXPECT_EQ(QFile::permissions(archivio.file(QStringLiteral("B/SET.F93"))),
              QFile::permissions(archivio.file(QStringLiteral("A/SET.F93"))));
    // A single entry shows that no temporary stays beside the finished copy.
    EXPECT_EQ(Voci(archivio.file(QStringLiteral("B"))), QStringList{"SET.F93"});

    // A link standing at the target is replaced, its target left as it was.
    fuori.write(QStringLiteral("ALTRO.F93"), "fuori");
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("ALTRO.F93")), archivio.file(QStringLiteral("B/LINK.F93"))));
    ASSERT_TRUE(CopioFileArchivio(archivio.file(QStringLiteral("A/SET.F93")), archivio.file(QStringLiteral("B/LINK.F93"))));
    // Both sides matter: had the copy written through the link, LINK.F93 would still read
    // "immagine", but the outside file would have been overwritten.
    EXPECT_FALSE(QFileInfo(archivio.file(QStringLiteral("B/LINK.F93"))).isSymLink());
    EXPECT_EQ(archivio.read(QStringLiteral("B/LINK.F93")), "immagine");
    EXPECT_EQ(fuori.read(QStringLiteral("ALTRO.F93")), "fuori");

    // A link as source is no file to copy.
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("ALTRO.F93")), archivio.file(QStringLiteral("A/L.F93"))));
    // Refused although the link leads to a readable file. The caller gets a reason, and nothing
    // appears at the target name.
    EXPECT_FALSE(CopioFileArchivio(archivio.file(QStringLiteral("A/L.F93")), archivio.file(QStringLiteral("B/L.F93")), &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(archivio.file(QStringLiteral("B/L.F93"))));
}

TEST(OperazioniArchivio, FailedFileCopyLeavesTheOldTargetAndNoTemporary)
{
    TempFolder archivio;
    archivio.write(QStringLiteral("A/SET.F93"), "nuova immagine, lunga");
    archivio.write(QStringLiteral("B/SET.F93"), "vecchia");
    QString errore;
    {
        // The source is 21 bytes long, so a limit of 4 stops the copy part way. The inner block
        // keeps the limit to this one call, leaving the checks after it unaffected.
        const LimiteFile pieno(4);
        EXPECT_FALSE(CopioFileArchivio(archivio.file(QStringLiteral("A/SET.F93")), archivio.file(QStringLiteral("B/SET.F93")), &errore));
    }
    // The medium's own reason, not Qt's text without one.
    EXPECT_EQ(errore, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The old content survives only if the target is left untouched until the new content has been
    // written in full.
    EXPECT_EQ(archivio.read(QStringLiteral("B/SET.F93")), "vecchia");
    EXPECT_EQ(Voci(archivio.file(QStringLiteral("B"))), QStringList{"SET.F93"});
    // A destination folder that is gone.
    EXPECT_FALSE(CopioFileArchivio(archivio.file(QStringLiteral("A/SET.F93")), archivio.file(QStringLiteral("C/SET.F93"))));
    EXPECT_FALSE(QFileInfo::exists(archivio.file(QStringLiteral("C"))));
}

TEST(OperazioniArchivio, FolderCopyTakesEverythingAndCopiesLinksAsLinks)
{
    TempFolder archivio, fuori;
    archivio.write(QStringLiteral("LPG/FIAT/PUNTO/ECU1/SET.F93"), "immagine");
    archivio.write(QStringLiteral("LPG/FIAT/PUNTO/ECU1/SET.A93"), "mappe");
    archivio.write(QStringLiteral("LPG/FIAT/PUNTO/NOTE.TXT"), "note");
    // An empty folder would be lost by a copy that made folders only for the files found in them.
    QDir().mkpath(archivio.file(QStringLiteral("LPG/FIAT/PUNTO/VUOTA")));
    fuori.write(QStringLiteral("DATI/grande.bin"), "fuori");
    // The link leads to a folder outside the archive. Following it would duplicate grande.bin into
    // the copy instead of making a link.
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("DATI")), archivio.file(QStringLiteral("LPG/FIAT/PUNTO/LINK"))));
    // Only the parent is made: PUNTO itself has to be absent, since an existing destination is
    // refused.
    QDir().mkpath(archivio.file(QStringLiteral("CNG/FIAT")));

    QString errore;
    ASSERT_TRUE(CopioCartella(archivio.file(QStringLiteral("LPG/FIAT/PUNTO")), archivio.file(QStringLiteral("CNG/FIAT/PUNTO")), &errore))
        << errore.toStdString();
    EXPECT_EQ(archivio.read(QStringLiteral("CNG/FIAT/PUNTO/ECU1/SET.F93")), "immagine");
    EXPECT_EQ(archivio.read(QStringLiteral("CNG/FIAT/PUNTO/ECU1/SET.A93")), "mappe");
    EXPECT_EQ(archivio.read(QStringLiteral("CNG/FIAT/PUNTO/NOTE.TXT")), "note");
    EXPECT_TRUE(QFileInfo(archivio.file(QStringLiteral("CNG/FIAT/PUNTO/VUOTA"))).isDir());
    const QFileInfo link(archivio.file(QStringLiteral("CNG/FIAT/PUNTO/LINK")));
    EXPECT_TRUE(link.isSymLink());
    // The copied link keeps the source's target, so both links lead to the same outside folder.
    EXPECT_EQ(link.symLinkTarget(), fuori.file(QStringLiteral("DATI")));
    EXPECT_EQ(Voci(fuori.file(QStringLiteral("DATI"))), QStringList{"grande.bin"});
    // The destination's parent is listed, not the copy itself, because a folder used while
    // building the copy would be left there.
    EXPECT_EQ(Voci(archivio.file(QStringLiteral("CNG/FIAT"))), QStringList{"PUNTO"});

    // Never onto an existing entry, never from a link or a missing folder.
    const char *rifiutate[][2] = {{"LPG/FIAT/PUNTO", "CNG/FIAT/PUNTO"},
                                  {"LPG/FIAT/PUNTO/LINK", "CNG/FIAT/ALTRO"},
                                  {"LPG/FIAT/MANCA", "CNG/FIAT/ALTRO"}};
    for (const auto &[da, a] : rifiutate) {
        EXPECT_FALSE(CopioCartella(archivio.file(QLatin1String(da)), archivio.file(QLatin1String(a)))) << da;
        // The listing stays the same after each refusal: no ALTRO is begun, and the PUNTO copied
        // before is still there.
        EXPECT_EQ(Voci(archivio.file(QStringLiteral("CNG/FIAT"))), QStringList{"PUNTO"}) << da;
    }
}

TEST(OperazioniArchivio, FolderCopyFailingHalfWayLeavesNoHalfCopy)
{
    TempFolder archivio;
    // One byte fits under the limit of 4 used below and the 28 of B.F93 do not, so a copy taking
    // the files by name fails with A.F93 already copied and has something to clear away.
    archivio.write(QStringLiteral("LPG/FIAT/PUNTO/ECU1/A.F93"), "a");
    archivio.write(QStringLiteral("LPG/FIAT/PUNTO/ECU1/B.F93"), "un file piu lungo del limite");
    QDir().mkpath(archivio.file(QStringLiteral("CNG/FIAT")));
    QString errore;
    {
        const LimiteFile pieno(4);
        EXPECT_FALSE(CopioCartella(archivio.file(QStringLiteral("LPG/FIAT/PUNTO")), archivio.file(QStringLiteral("CNG/FIAT/PUNTO")), &errore));
    }
    EXPECT_FALSE(errore.isEmpty());
    // Neither PUNTO nor a partly filled folder under another name may remain.
    EXPECT_EQ(Voci(archivio.file(QStringLiteral("CNG/FIAT"))), QStringList{});
    // The destination's folder gone meanwhile.
    EXPECT_FALSE(CopioCartella(archivio.file(QStringLiteral("LPG/FIAT/PUNTO")), archivio.file(QStringLiteral("GPL/FIAT/PUNTO"))));
    EXPECT_FALSE(QFileInfo::exists(archivio.file(QStringLiteral("GPL"))));
}

TEST(OperazioniArchivio, RenameNeverReplacesAndRemoveTakesALinkAsItself)
{
    TempFolder archivio, fuori;
    archivio.write(QStringLiteral("ABC.F93"), "abc");
    archivio.write(QStringLiteral("XYZ.F93"), "xyz");
    QDir().mkpath(archivio.file(QStringLiteral("FIAT")));
    QString errore;
    // The POSIX rename call silently replaces an existing file, so the refusal and the content of
    // XYZ.F93 are both checked.
    EXPECT_FALSE(RinominoVoce(archivio.file(QStringLiteral("ABC.F93")), archivio.file(QStringLiteral("XYZ.F93")), &errore));
    EXPECT_FALSE(errore.isEmpty());
    // An existing folder as the new name is refused as well; the file is not moved into it.
    EXPECT_FALSE(RinominoVoce(archivio.file(QStringLiteral("ABC.F93")), archivio.file(QStringLiteral("FIAT"))));
    EXPECT_EQ(archivio.read(QStringLiteral("XYZ.F93")), "xyz");
    // This also shows that the two refusals left the source where it was.
    EXPECT_TRUE(RinominoVoce(archivio.file(QStringLiteral("ABC.F93")), archivio.file(QStringLiteral("NUOVO.F93"))));
    EXPECT_EQ(archivio.read(QStringLiteral("NUOVO.F93")), "abc");
    EXPECT_TRUE(RinominoVoce(archivio.file(QStringLiteral("FIAT")), archivio.file(QStringLiteral("LANCIA"))));
    EXPECT_TRUE(QFileInfo(archivio.file(QStringLiteral("LANCIA"))).isDir());
    // A name the file system cannot hold.
    EXPECT_FALSE(RinominoVoce(archivio.file(QStringLiteral("LANCIA")), archivio.file(QString(300, u'x'))));

    fuori.write(QStringLiteral("T.F93"), "fuori");
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("T.F93")), archivio.file(QStringLiteral("L.F93"))));
    // The link goes and its target stays, which the content read from outside confirms.
    EXPECT_TRUE(CancelloFileArchivio(archivio.file(QStringLiteral("L.F93"))));
    EXPECT_FALSE(EsisteVoce(archivio.file(QStringLiteral("L.F93"))));
    EXPECT_EQ(fuori.read(QStringLiteral("T.F93")), "fuori");
    // A file already missing counts as deleted: the wanted state is reached, so the answer is
    // success.
    EXPECT_TRUE(CancelloFileArchivio(archivio.file(QStringLiteral("MANCA.F93"))));
    // LANCIA is empty, so it is refused for being a folder and not for what it holds.
    EXPECT_FALSE(CancelloFileArchivio(archivio.file(QStringLiteral("LANCIA")), &errore));
    EXPECT_TRUE(QFileInfo(archivio.file(QStringLiteral("LANCIA"))).isDir());
}

TEST(OperazioniArchivio, FreeNamesAndEntriesOfAnyKind)
{
    TempFolder archivio;
    archivio.write(QStringLiteral("ABC_1.F93"), "x");
    // In other letters on purpose: on a case-sensitive file system ABC_2.F93 would be free, but
    // this entry makes the number taken and the answer moves on to 3.
    archivio.write(QStringLiteral("abc_2.f93"), "x");
    EXPECT_EQ(NomeLibero(archivio.path(), QStringLiteral("ABC"), QStringLiteral(".F93")), QStringLiteral("ABC_3.F93"));
    // The base name is used as it stands, its own number included: ABC_2 gets a new suffix
    // starting at 1 and is not counted up to ABC_3.
    EXPECT_EQ(NomeLibero(archivio.path(), QStringLiteral("ABC_2"), QStringLiteral(".F93")), QStringLiteral("ABC_2_1.F93"));
    QDir().mkpath(archivio.file(QStringLiteral("New model_1")));
    // With an empty extension the same search serves folders: _1 is taken, so _2 is given.
    EXPECT_EQ(NomeLibero(archivio.path(), QStringLiteral("New model"), QString()), QStringLiteral("New model_2"));
    ASSERT_TRUE(QFile::link(archivio.file(QStringLiteral("nessuno")), archivio.file(QStringLiteral("ROTTO"))));
    // QFileInfo::exists follows a link and answers false for a broken one, yet the name is
    // occupied. EsisteVoce has to report the entry itself.
    EXPECT_TRUE(EsisteVoce(archivio.file(QStringLiteral("ROTTO"))));
    EXPECT_TRUE(EsisteVoce(archivio.file(QStringLiteral("New model_1"))));
    EXPECT_FALSE(EsisteVoce(archivio.file(QStringLiteral("nessuno"))));
    EXPECT_TRUE(CreoCartellaArchivio(archivio.file(QStringLiteral("NUOVA"))));
    // Creating is not the same as making sure a folder is there: a second call on the same name
    // fails.
    EXPECT_FALSE(CreoCartellaArchivio(archivio.file(QStringLiteral("NUOVA"))));
    // A broken link occupies the name just as a real entry does.
    EXPECT_FALSE(CreoCartellaArchivio(archivio.file(QStringLiteral("ROTTO"))));
    // Only the last level is created, unlike QDir::mkpath, so a missing parent makes it fail.
    EXPECT_FALSE(CreoCartellaArchivio(archivio.file(QStringLiteral("MANCA/NUOVA"))));
}

TEST(OperazioniArchivio, FolderDeleteLeavesALinksTargetAlone)
{
    TempFolder archivio, fuori;
    fuori.write(QStringLiteral("DATI/prezioso.txt"), "da tenere");
    const QString dati = fuori.file(QStringLiteral("DATI"));
    const QFile::Permissions protetta = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    // Set after the file inside is written, since a folder without write permission takes no new
    // entries. The mode is 0550: a delete that changed permissions through the link would show as
    // write added or group read lost.
    QFile::setPermissions(dati, protetta);
    archivio.write(QStringLiteral("FIAT/PUNTO/SET.F93"), "x");
    // Read-only content makes the delete go through its forced way.
    QFile::setPermissions(archivio.file(QStringLiteral("FIAT/PUNTO")), QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::link(dati, archivio.file(QStringLiteral("FIAT/PUNTO/LINK"))));
    ASSERT_TRUE(QFile::link(fuori.file(QStringLiteral("DATI/prezioso.txt")), archivio.file(QStringLiteral("FIAT/FILE"))));
    EXPECT_TRUE(shell::CancelloCartella(archivio.file(QStringLiteral("FIAT"))));
    EXPECT_FALSE(EsisteVoce(archivio.file(QStringLiteral("FIAT"))));
    // Read from the outside folder's own path, as the link to it is gone by now.
    const QFile::Permissions dopo = QFile::permissions(dati);
    EXPECT_FALSE(dopo & QFile::WriteOwner);
    EXPECT_TRUE(dopo & QFile::ReadGroup);
    EXPECT_EQ(fuori.read(QStringLiteral("DATI/prezioso.txt")), "da tenere");
    // Write permission is given back because files in a folder without it cannot be deleted, and
    // the temporary folder has to be cleared at the end.
    QFile::setPermissions(dati, protetta | QFile::WriteOwner);
}

} // namespace
