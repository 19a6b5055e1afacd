/*
 * Exercises the file helpers on a real folder tree held by the fixture's programma. Files are
 * prepared and inspected with native paths, while the helpers are often given backslashes or
 * another letter case, so the mapping to the real names is tested along the way. Failed operations
 * leave a reason in a shared last-error text, which is why some tests clear it with
 * AzzeroErroreFile() first. The last tests cover the folders of a save: asking whether they can be
 * made, and taking them away again unless they are kept.
 */
#include "ShellFixture.h"
#include "shell/File.h"
#include "platform/Storage.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace shell;

using FileHelper = ShellTest;

// With maschera 0 only plain files count, so the folder USER_MAPS\LPG is found only with 16, with
// or without a trailing separator. Wildcards and exact names both ignore case. A file whose name
// starts with a dot is not found even under its exact name.
TEST_F(FileHelper, EsisteFile_WildcardsMasksAndCase)
{
    programma.write(QStringLiteral("SOFTWARE/V93AA001.S19"), "S0");
    programma.write(QStringLiteral("SOFTWARE/.hidden.S19"), "S0");
    QDir().mkpath(programma.file(QStringLiteral("USER_MAPS/LPG")));
    const QString base = programma.path() + u'\\';
    struct Caso
    {
        const char *percorso;
        int maschera;
        bool atteso;
    } casi[] = {
        {"SOFTWARE\\V93AA001.S19", 0, true},
        {"software\\v93aa001.s19", 0, true},
        {"SOFTWARE\\*.S19", 0, true},
        {"SOFTWARE\\*.s19", 0, true},
        {"SOFTWARE\\V93??001.S19", 0, true},
        {"SOFTWARE\\*.F93", 0, false},
        {"SOFTWARE\\.hidden.S19", 0, false},
        {"USER_MAPS\\LPG", 0, false},
        {"USER_MAPS\\LPG", 16, true},
        {"USER_MAPS\\LPG\\", 16, true},
        {"USER_MAPS\\L*", 16, true},
        {"USER_MAPS\\L*", 0, false},
        {"MISSING\\*.S19", 0, false},
        {"SOFTWARE\\NONE.S19", 16, false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(EsisteFile(base + QString::fromLatin1(c.percorso), c.maschera), c.atteso) << c.percorso << " " << c.maschera;
    // An empty or blank path must answer false rather than match the current folder.
    EXPECT_FALSE(EsisteFile(QString()));
    EXPECT_FALSE(EsisteFile(QStringLiteral("   ")));
}

// The text after the last separator is taken as a file name and is not created: "A/B\C\name.txt"
// makes A, B and C only. Callers who want the last folder too must end the path with a separator.
// Folders that already exist count as success.
TEST_F(FileHelper, CreoPercorso_MakesEveryFolderBeforeTheLastSeparator)
{
    const QString base = programma.path() + u'\\';
    EXPECT_TRUE(CreoPercorso(base + QStringLiteral("DVN_MAPS\\LPG\\")));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("DVN_MAPS/LPG"))).isDir());
    EXPECT_TRUE(CreoPercorso(base + QStringLiteral("DVN_MAPS\\LPG\\")));   // already there
    EXPECT_TRUE(CreoPercorso(base + QStringLiteral("A/B\\C\\name.txt")));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("A/B/C"))).isDir());
    EXPECT_FALSE(programma.exists(QStringLiteral("A/B/C/name.txt")));
    EXPECT_TRUE(CreoPercorso(QStringLiteral("C:\\")));                     // short paths: nothing to do
    programma.write(QStringLiteral("FILE"), "x");
    EXPECT_FALSE(CreoPercorso(base + QStringLiteral("FILE\\SUB\\")));       // a file is in the way
}

TEST_F(FileHelper, CancelloCartella_RemovesFolderWithReadOnlyContent)
{
    programma.write(QStringLiteral("TEMP/123/a.S19"), "x");
    programma.write(QStringLiteral("TEMP/123/sub/b.S19"), "x");
    // Permissions are cut only after the files are written, since b.S19 could not be created in a
    // read-only folder. On POSIX systems deleting a file needs write permission on its folder, so
    // "sub" forces the helper to restore access before it can empty it.
    QFile::setPermissions(programma.file(QStringLiteral("TEMP/123/sub")), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(programma.file(QStringLiteral("TEMP/123/a.S19")), QFile::ReadOwner);
    EXPECT_TRUE(CancelloCartella(programma.path() + QStringLiteral("\\TEMP\\123")));
    EXPECT_FALSE(programma.exists(QStringLiteral("TEMP/123")));
    QDir().mkpath(programma.file(QStringLiteral("EMPTY")));
    EXPECT_TRUE(CancelloCartella(programma.path() + QStringLiteral("\\EMPTY\\")));
    // A folder that does not exist is reported as a failure, unlike in CreoPercorso(), where an
    // existing one is a success.
    EXPECT_FALSE(CancelloCartella(programma.path() + QStringLiteral("\\MISSING")));
}

// Only the owner's write bit is added; group read and owner execute must survive, which rules out
// setting a fixed set of permissions. The path is given as set.m93 to show that the file is found
// despite its letter case.
TEST_F(FileHelper, TolgoSolaLettura_MakesWritableAndKeepsOtherBits)
{
    programma.write(QStringLiteral("SET.M93"), "x");
    const QString file = programma.file(QStringLiteral("SET.M93"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ExeOwner);
    EXPECT_TRUE(TolgoSolaLettura(programma.path() + QStringLiteral("\\set.m93")));
    const QFile::Permissions permessi = QFile::permissions(file);
    EXPECT_TRUE(permessi & QFile::WriteOwner);
    EXPECT_TRUE(permessi & QFile::ReadGroup);
    EXPECT_TRUE(permessi & QFile::ExeOwner);
    EXPECT_FALSE(TolgoSolaLettura(programma.path() + QStringLiteral("\\MISSING.M93")));
}

// The cut is made at whichever separator comes last, and the rest is returned as written: "a\b/c"
// gives "a\b" with its backslash. A name directly under the root gives an empty string, the same
// as a name with no folder, so callers cannot tell the two apart.
TEST_F(FileHelper, EstraggoCartella_PartBeforeLastSeparator)
{
    const std::pair<const char *, const char *> casi[] = {
        {"C:\\A\\B\\file.M93", "C:\\A\\B"}, {"/opt/gas/file", "/opt/gas"}, {"a\\b/c", "a\\b"},
        {"file.M93", ""}, {"", ""}, {"\\file", ""},
    };
    for (const auto &[percorso, cartella] : casi)
        EXPECT_EQ(EstraggoCartella(QString::fromLatin1(percorso)), QString::fromLatin1(cartella)) << percorso;
}

// The working files and the five flags that describe them must go together, or the state would
// claim data that is no longer on disk. MESSAGGI.TXT shows that nothing else in the folder is
// touched.
TEST_F(FileHelper, CancelloMappeTemporanee_DeletesWorkingImageAndClearsFlags)
{
    programma.write(QStringLiteral("ORBMAPPA.TMP"), "000001\r\n");
    programma.write(QStringLiteral("mappa.tmp"), "000001\r\n");
    programma.write(QStringLiteral("MESSAGGI.TXT"), "x");
    StatoShell &s = stato();
    s.ParametriModificati = s.MappeModificate = s.DiagnosiModificata = s.DatiLetti = s.MappeLette = true;
    CancelloMappeTemporanee();
    EXPECT_FALSE(programma.exists(QStringLiteral("ORBMAPPA.TMP")));
    EXPECT_FALSE(programma.exists(QStringLiteral("mappa.tmp")));
    EXPECT_TRUE(programma.exists(QStringLiteral("MESSAGGI.TXT")));
    EXPECT_FALSE(s.ParametriModificati || s.MappeModificate || s.DiagnosiModificata || s.DatiLetti || s.MappeLette);
    CancelloMappeTemporanee();   // nothing to delete: no harm
}

TEST_F(FileHelper, PercorsoProgramma_JoinsProgramFolderAndToolPath)
{
    // The folder exists as "Sensori", so the result takes its spelling from the disk. The parts
    // that do not exist keep the caller's spelling, and a trailing separator is preserved.
    QDir().mkpath(programma.file(QStringLiteral("Sensori")));
    EXPECT_EQ(PercorsoProgramma(QStringLiteral("SENSORI\\SENSORI93.MDB")), programma.path() + QStringLiteral("/Sensori/SENSORI93.MDB"));
    EXPECT_EQ(PercorsoProgramma(QStringLiteral("USER_MAPS\\LPG\\")), programma.path() + QStringLiteral("/USER_MAPS/LPG/"));
}

TEST_F(FileHelper, Profilo_ReturnsTheValueReadAndTheWritesResult)
{
    const QString file = programma.path() + QStringLiteral("\\MESSAGGIOPROVA.INI");
    EXPECT_TRUE(ScrivoProfilo(file, QStringLiteral("PROVA"), QStringLiteral("TESTO"), QStringLiteral("abc")));
    const QString letto = LeggoProfilo(file, QStringLiteral("prova"), QStringLiteral("testo"));
    EXPECT_EQ(letto, QStringLiteral("abc"));
    // The length is checked as well, to rule out padding or a terminator left behind the value.
    EXPECT_EQ(letto.size(), 3);
    EXPECT_EQ(LeggoProfilo(file, QStringLiteral("PROVA"), QStringLiteral("NONE"), QStringLiteral("-1")), QStringLiteral("-1"));
    // A write that fails gives the disk's reason, kept as the last file error too.
    AzzeroErroreFile();
    QString motivo;
    // The missing folders make the write fail with ENOENT: ScrivoProfilo() does not create them.
    // The reason must arrive both in motivo and in the shared last error.
    EXPECT_FALSE(ScrivoProfilo(programma.path() + QStringLiteral("\\NO\\SUCH\\DIR\\X.INI"), QStringLiteral("A"),
                               QStringLiteral("B"), QStringLiteral("C"), &motivo));
    EXPECT_EQ(motivo, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(UltimoErroreFile(), motivo);
}

TEST_F(FileHelper, CreoPercorso_UnderAFile_FailsWithTheSystemsReasonUsedOnce)
{
    programma.write(QStringLiteral("FILE"), "x");
    AzzeroErroreFile();
    EXPECT_FALSE(CreoPercorso(programma.file(QStringLiteral("FILE/SUB/"))));
    const QString motivo = UltimoErroreFile();
    EXPECT_FALSE(motivo.isEmpty());
    // Reading UltimoErroreFile() leaves the reason in place, but ConMotivoFile() uses it up. The
    // second call therefore returns the bare message, so an old reason cannot be attached to a
    // later, unrelated one.
    EXPECT_EQ(ConMotivoFile(QStringLiteral("no")), QStringLiteral("no (") + motivo + u')');
    EXPECT_EQ(ConMotivoFile(QStringLiteral("no")), QStringLiteral("no"));
}

// Whether a save's folders could be made is asked without making any: told with the reason the
// system gives for the folder made there, nothing made either way.
TEST_F(FileHelper, MotivoPercorsoNonCreabile_TellsWhyWithoutMakingAnything)
{
    programma.write(QStringLiteral("FILE"), "x");
    QDir().mkpath(programma.file(QStringLiteral("LPG/FIAT")));
    QDir().mkpath(programma.file(QStringLiteral("PROTETTA")));
    // Stands in for a write-protected disk without needing one. The path is cleaned before
    // comparing, so a trailing separator does not matter. Only PROTETTA itself is refused, so the
    // EROFS row passes only if the helper asks about the existing folder above the missing ones.
    platform::setWriteRefusal([this](const QString &percorso) -> std::optional<platform::WriteRefusal> {
        if (QDir::cleanPath(percorso) == programma.file(QStringLiteral("PROTETTA")))
            return platform::WriteRefusal{EROFS, QString::fromLocal8Bit(std::strerror(EROFS))};
        return std::nullopt;
    });
    const struct
    {
        // The expected code depends on where the file stands in the path: "FILE\" asks for a
        // folder under a name already taken, hence EEXIST, while "FILE\PUNTO\V93\" has to pass
        // through the file, hence ENOTDIR.
        const char *percorso;
        std::optional<int> errore;   // nullopt: the folders could be made
    } casi[] = {
        {"LPG\\FIAT\\", std::nullopt},
        {"LPG\\FIAT\\PUNTO\\V93\\", std::nullopt},
        {"LPG/FIAT/PUNTO/V93/SET.F93", std::nullopt},
        {"FILE\\", EEXIST},
        {"FILE\\PUNTO\\V93\\", ENOTDIR},
        {"PROTETTA\\PUNTO\\", EROFS},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.percorso);
        const std::optional<QString> motivo = MotivoPercorsoNonCreabile(programma.path() + u'/' + QLatin1String(c.percorso));
        EXPECT_EQ(motivo, c.errore ? std::optional(QString::fromLocal8Bit(std::strerror(*c.errore))) : std::nullopt);
    }
    // The hook outlives the test and holds its this pointer, so it must be removed before the test
    // object goes away.
    platform::setWriteRefusal({});
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("LPG/FIAT/PUNTO"))));
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("PROTETTA/PUNTO"))));
}

// The folders a save made go with it unless it keeps them: the deepest first, only those it
// made and only while empty.
TEST_F(FileHelper, CartelleNuove_TakesAwayTheFoldersItMadeUnlessKept)
{
    QDir().mkpath(programma.file(QStringLiteral("LPG")));
    {
        CartelleNuove cartelle;
        // LPG already exists, so FIAT, PUNTO and V93 are the folders this object has made and must
        // remove when it goes out of scope.
        EXPECT_TRUE(cartelle.Creo(programma.path() + QStringLiteral("\\LPG\\FIAT\\PUNTO\\V93\\")));
        EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("LPG/FIAT/PUNTO/V93"))).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("LPG/FIAT"))));
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("LPG"))).isDir()) << "a folder there before stays";
    {
        CartelleNuove cartelle;
        EXPECT_TRUE(cartelle.Creo(programma.path() + QStringLiteral("/LPG/FIAT/PUNTO/")));
        // The file appears after Creo(), as in a save that has begun writing. PUNTO is then no
        // longer empty and stays, and FIAT stays because it holds PUNTO.
        programma.write(QStringLiteral("LPG/FIAT/PUNTO/SET.F93"), "x");
    }
    EXPECT_TRUE(QFileInfo::exists(programma.file(QStringLiteral("LPG/FIAT/PUNTO/SET.F93")))) << "a folder holding a file stays";
    // Clears the tree so that the next block makes its folders anew; with folders already there,
    // Tengo() would have nothing to keep.
    QDir(programma.file(QStringLiteral("LPG/FIAT"))).removeRecursively();
    {
        CartelleNuove cartelle;
        EXPECT_TRUE(cartelle.Creo(programma.path() + QStringLiteral("/LPG/FIAT/PUNTO/")));
        // Without this call the destructor would remove both folders, since they are empty.
        cartelle.Tengo();
    }
    EXPECT_TRUE(QFileInfo(programma.file(QStringLiteral("LPG/FIAT/PUNTO"))).isDir()) << "kept by a save that ended";
    // A creation that fails further down takes away what it made on the way.
    programma.write(QStringLiteral("LPG/FIAT/PUNTO/FILE"), "x");
    {
        CartelleNuove cartelle;
        EXPECT_FALSE(cartelle.Creo(programma.path() + QStringLiteral("/LPG/FIAT/PUNTO/FILE/V93/")));
    }
    // PUNTO was kept by the block before, so it must still be there and hold nothing but the file
    // that blocked the way.
    EXPECT_EQ(QDir(programma.file(QStringLiteral("LPG/FIAT/PUNTO"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("FILE")});
}
