// The calibration file set: sibling paths, names typed for a set, the copy that replaces the
// set under a new name whole.
#include "files/FileTaratura.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace files;

namespace {
class Taratura : public ::testing::Test
{
protected:
    // GoogleTest calls this before each test of the fixture, so the expected 93 extensions are
    // checked under the same edition whichever test ran before.
    void SetUp() override { shell::ImpostoEdizione(QStringLiteral("93 KPW")); }
};
} // namespace

TEST_F(Taratura, SiblingsReplaceTheExtension)
{
    // Only the part after the last dot of the file name gives way: LUNGO.NOME.F93 keeps LUNGO.NOME
    // and becomes LUNGO.NOME.M93. A name without a dot gets the extension appended.
    struct Caso { const char *percorso, *parametri, *mappe; };
    const Caso casi[] = {
        {"/a/b/SET.F93", "/a/b/SET.M93", "/a/b/SET.A93"},
        {"/a/b.x/SET", "/a/b.x/SET.M93", "/a/b.x/SET.A93"},        // a dot in a folder is no extension
        {"/a/LUNGO.NOME.F93", "/a/LUNGO.NOME.M93", "/a/LUNGO.NOME.A93"},
        {"/a/S.F", "/a/S.M93", "/a/S.A93"},                        // short extension, nothing cut
    };
    for (const Caso &c : casi) {
        const FileTaratura set = FileTaratura::DaPercorso(QString::fromLatin1(c.percorso));
        EXPECT_EQ(set.Parametri(), QString::fromLatin1(c.parametri)) << c.percorso;
        EXPECT_EQ(set.Mappe(), QString::fromLatin1(c.mappe)) << c.percorso;
    }
}

TEST_F(Taratura, CopyWritesEveryExistingFileAndReplacesTheTargetSetWhole)
{
    testsupport::TempFolder cartella;
    cartella.write(QStringLiteral("A.F93"), "img");
    cartella.write(QStringLiteral("A.M93"), "par");
    cartella.write(QStringLiteral("A.A93"), "map");
    // B starts with an old parameter file only, so the copy has to overwrite one member and create
    // the other two.
    cartella.write(QStringLiteral("B.M93"), "vecchio");
    const FileTaratura da{cartella.file(QStringLiteral("A.F93"))}, a{cartella.file(QStringLiteral("B.F93"))};
    ASSERT_TRUE(CopioSet(da, a));
    for (const char *n : {"B.F93", "B.M93", "B.A93"}) {
        QFile f(cartella.file(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
    }
    // Opening B.M93 proves little, since it existed before the copy. Its content must have gone
    // from "vecchio" to exactly "par", with no tail of the longer old text.
    QFile p(a.Parametri());
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_EQ(p.readAll(), QByteArray("par"));
    // A set of one member copied over B: B is that member alone, nothing hidden left beside it.
    cartella.write(QStringLiteral("C.F93"), "solo");
    // B now holds three members from the first copy, while C has only its F93. The copy must
    // therefore also remove B.M93 and B.A93, or B would mix two sets.
    ASSERT_TRUE(CopioSet(FileTaratura{cartella.file(QStringLiteral("C.F93"))}, a));
    // QDir::Hidden is needed for the ".*" pattern to find dot files on Unix, such as a temporary
    // or backup copy left behind by the replacement.
    EXPECT_EQ(QDir(cartella.path()).entryList({QStringLiteral("B.*"), QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
              QStringList{"B.F93"});
    EXPECT_EQ(cartella.read(QStringLiteral("B.F93")), "solo");
}

TEST_F(Taratura, CopyIntoAMissingFolderFails)
{
    testsupport::TempFolder cartella;
    // One member exists, so the copy has something to write and the failure can't be put down to
    // an empty source set.
    cartella.write(QStringLiteral("A.M93"), "par");
    const FileTaratura da{cartella.file(QStringLiteral("A.F93"))};
    const FileTaratura a{cartella.file(QStringLiteral("manca/B.F93"))};
    EXPECT_FALSE(CopioSet(da, a));
}

TEST_F(Taratura, SamePathMeansTheSameFile)
{
    testsupport::TempFolder cartella;
    cartella.write(QStringLiteral("SET.F93"), "a");
    // This needs a file system that tells case apart; elsewhere the second write would land in
    // SET.F93 and the "two files" case would not hold.
    cartella.write(QStringLiteral("set.F93"), "b");
    // The folder must exist for "sub/.." to be a path that the file system can resolve.
    QDir(cartella.path()).mkdir(QStringLiteral("sub"));
    struct Caso { QString a, b; bool stesso; };
    const Caso casi[] = {
        {cartella.file(QStringLiteral("SET.F93")), QStringLiteral(" ") + cartella.file(QStringLiteral("sub/../SET.F93")) + u' ', true},
        {cartella.file(QStringLiteral("SET.F93")), cartella.file(QStringLiteral("set.F93")), false},   // two files
        {cartella.file(QStringLiteral("NEW.F93")), cartella.file(QStringLiteral("new.F93")), false},   // neither exists
        {cartella.file(QStringLiteral("NEW.F93")), cartella.file(QStringLiteral("sub/../NEW.F93")), true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(StessoPercorso(c.a, c.b), c.stesso) << c.a.toStdString() << " " << c.b.toStdString();
    // Where the link can't be created the check is skipped, not failed. With it, two different
    // names must compare equal because the link leads to the same file.
    if (QFile::link(cartella.file(QStringLiteral("SET.F93")), cartella.file(QStringLiteral("LINK.F93")))) {
        EXPECT_TRUE(StessoPercorso(cartella.file(QStringLiteral("LINK.F93")), cartella.file(QStringLiteral("SET.F93"))));
    }
}

// A member is taken only whole: every record six characters of a whole number of a word and
// CR LF, as many records as its kind has; the first fault is told with its file and line.
TEST_F(Taratura, MemberCheck_FirstFaultWithItsLine_EitherFormOfAWordPasses)
{
    testsupport::TempFolder cartella;
    // Ten records of eight bytes, 80 in all. Record n starts at byte 8 * (n - 1), which is how the
    // offsets in the cases are chosen: byte 24 is the start of record 4, byte 40 that of record 6.
    QByteArray intero;
    for (int i = 0; i < 10; ++i)
        intero += "000123\r\n";
    struct Caso
    {
        const char *nome;
        // The bytes are taken by value, so each case damages its own copy and the whole member
        // stays intact for the next one.
        std::function<QByteArray(QByteArray)> guasto;
        std::optional<DannoSet::Tipo> tipo;
        // Counted from 1; 0 goes with a member that passes or with a wrong record count, which
        // belongs to no single line. Cutting at 60 leaves seven records and four bytes, hence a
        // fault in record 8, while cutting at 64 leaves eight good records and is a fault of
        // length.
        int record;
    };
    const Caso casi[] = {
        {"whole", [](QByteArray b) { return b; }, std::nullopt, 0},
        {"both negative forms", [](QByteArray b) { return b.replace(8, 6, "0000-1").replace(16, 6, "-32768"); }, std::nullopt, 0},
        {"garbled line", [](QByteArray b) { return b.replace(24, 6, "xx12ab"); }, DannoSet::Tipo::NonParola, 4},
        {"no word holds it", [](QByteArray b) { return b.replace(40, 6, "999999"); }, DannoSet::Tipo::NonParola, 6},
        {"a line run on", [](QByteArray b) { return b.replace(54, 2, "00"); }, DannoSet::Tipo::NonParola, 7},
        {"cut within a line", [](QByteArray b) { return b.left(60); }, DannoSet::Tipo::NonParola, 8},
        {"cut at a line end", [](QByteArray b) { return b.left(64); }, DannoSet::Tipo::Lunghezza, 0},
        {"a line without its CR", [](QByteArray b) { return b.remove(38, 1); }, DannoSet::Tipo::FuoriNumero, 5},
        {"one line more", [](QByteArray b) { return b + "000000\r\n"; }, DannoSet::Tipo::Lunghezza, 0},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("M.M93"), c.guasto(intero));
        const std::optional<DannoSet> danno = ControlloMembro(cartella.file(QStringLiteral("M.M93")), 10);
        // An assertion that ends the test here keeps the code below from reading an empty optional
        // when only one side reports a fault.
        ASSERT_EQ(danno.has_value(), c.tipo.has_value()) << c.nome;
        if (!danno)
            continue;
        EXPECT_EQ(danno->tipo, *c.tipo) << c.nome;
        EXPECT_EQ(danno->record, c.record) << c.nome;
        EXPECT_EQ(danno->file, cartella.file(QStringLiteral("M.M93"))) << c.nome;
    }
    const std::optional<DannoSet> mancante = ControlloMembro(cartella.file(QStringLiteral("NO.M93")), 10);
    ASSERT_TRUE(mancante);
    EXPECT_EQ(mancante->tipo, DannoSet::Tipo::Mancante);
    // 64 bytes are 8 full records against the 10 asked for, and the fault must carry both counts.
    cartella.write(QStringLiteral("M.M93"), intero.left(64));
    const std::optional<DannoSet> corto = ControlloMembro(cartella.file(QStringLiteral("M.M93")), 10);
    ASSERT_TRUE(corto);
    EXPECT_EQ(corto->presenti, 8);
    EXPECT_EQ(corto->attesi, 10);
}
