// The recordings' paths built from brands, models and identifiers: the component rule, the
// lookup without regard to case, staying under DIR_DATI, and the file operations.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

#include "acquisitions/PercorsiArchivio.h"
#include "shell/ShellFixture.h"
#include "support/LimiteFile.h"

using namespace acquisitions;

namespace {

// Checks how a brand, a model and an identifier become a recording's path, and what the file
// operations do with it on a real folder tree. The fixture plants files under ARCHIVI/DIR_DATI
// with creo() and reads them back with leggo(), so the results are judged from the disk. The
// component rule, the key rule and the error mapping are plain tables of cases that need no disk.
class Percorsi : public ShellTest
{
protected:
    // Without an argument it gives the data folder itself with no trailing slash; "A/B" gives that
    // folder followed by /A/B.
    QString dati(const QString &relativo = {}) const
    {
        return programma.file(QStringLiteral("ARCHIVI/DIR_DATI")) + (relativo.isEmpty() ? QString() : u'/' + relativo);
    }
    // Makes the parent folders first, since QFile creates none. The file is closed when f goes out
    // of scope, so the bytes are on disk at return. A failed ASSERT leaves only this helper, not
    // the calling test.
    void creo(const QString &relativo, const QByteArray &contenuto) const
    {
        QDir().mkpath(QFileInfo(dati(relativo)).path());
        QFile f(dati(relativo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    static QByteArray leggo(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
};

// Blanks at the ends do not count: "  Alfa Romeo  " is taken, while " .. " is refused like "..".
// Dots are refused only when they are the whole name, so "...x" passes.
TEST(ComponentiArchivio, EveryFolderNameCharacter_NeverEmptyADotNameOrASeparator)
{
    const struct
    {
        const char *testo;
        bool ammesso;
    } casi[] = {
        {"Fiat", true}, {"  Alfa Romeo  ", true}, {"Golf (IV) [1J]", true}, {"AB-12_cd", true},
        {"Punto 1.2", true}, {"a.b", true}, {"1,4 TDI", true}, {"Citro\xc3\xabn", true}, {"...x", true},
        {"", false}, {"   ", false}, {".", false}, {"..", false}, {" .. ", false}, {"../X", false}, {"A/B", false},
        {"A\\B", false}, {"C:", false}, {"a*b", false}, {"a?b", false}, {"a\"b", false}, {"a<b>", false},
        {"a|b", false}, {"ta\tb", false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(ComponenteAmmessa(QString::fromUtf8(c.testo)), c.ammesso) << c.testo;
}

// The characters of a data sheet's key: letters, digits, spaces and ( ) - _ [ ]; the first
// other one is named with its place.
TEST(ChiaveScheda, LettersDigitsSpacesAndBrackets_AnyOtherCharacterNamedWhereItStands)
{
    // The place counts the QString's UTF-16 units, not the UTF-8 bytes, and only the first refused
    // character is told: "Fi.a,t;x" gives 2 and ".". The key rule differs from the folder rule:
    // the empty text is taken here, "Punto 1.2" is not.
    const struct
    {
        const char *testo;   // UTF-8
        int posizione;       // -1: taken
        const char *carattere;
    } casi[] = {
        {"Fiat", -1, ""},
        {"  Alfa Romeo  ", -1, ""},
        {"Golf (IV) [1J]", -1, ""},
        {"AB-12_cd", -1, ""},
        {"", -1, ""},
        {"0123456789 azAZ", -1, ""},
        {"Fi.a,t;x", 2, "."},
        {"Punto 1.2", 7, "."},
        {".", 0, "."},
        {"1,4 TDI", 1, ","},
        {"A/B", 1, "/"},
        {"A\\B", 1, "\\"},
        {"C:", 1, ":"},
        {"a*b", 1, "*"},
        {"a?b", 1, "?"},
        {"a\"b", 1, "\""},
        {"a<b>", 1, "<"},
        {"a|b", 1, "|"},
        {"ta\tb", 2, "\t"},
        {"x{y}", 1, "{"},
        {"50%", 2, "%"},
        {"Citro\xc3\xabn", 5, "\xc3\xab"},
        {"Car \xf0\x9f\x9a\x97", 4, "\xf0\x9f\x9a\x97"},
    };
    for (const auto &c : casi) {
        const QString testo = QString::fromUtf8(c.testo);
        const std::optional<CarattereRifiutato> esito = ControlloChiave(testo);
        if (c.posizione < 0) {
            EXPECT_FALSE(esito) << c.testo;
            EXPECT_TRUE(TestoAmmesso(testo)) << c.testo;
            continue;
        }
        // The last case's character takes two UTF-16 units, and the result must hold both, not
        // half of the pair.
        EXPECT_EQ(esito, (CarattereRifiutato{c.posizione, QString::fromUtf8(c.carattere)})) << c.testo;
        EXPECT_FALSE(TestoAmmesso(testo)) << c.testo;
        EXPECT_FALSE(CarattereAmmesso(testo[c.posizione])) << c.testo;
    }
}

TEST_F(Percorsi, Lookup_TakesAnExistingEntryOfAnyCaseTheFirstInByteOrderAndANewOneAsGiven)
{
    // Nothing exists on disk yet, so the names come back as given, trimmed and with .ACQ added.
    auto p = RisolvoPercorso(QStringLiteral(" Fiat "), QStringLiteral("Panda"), QStringLiteral("AB12CD"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->file, dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ")));
    creo(QStringLiteral("fiat/PANDA/ab12cd.acq"), "x");
    creo(QStringLiteral("FIAT/Panda/x"), "x");
    // The brand is settled before the model and the file: FIAT wins although ab12cd.acq lies only
    // under fiat/PANDA.
    p = RisolvoPercorso(QStringLiteral("Fiat"), QStringLiteral("panda"), QStringLiteral("AB12CD"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cartella, dati(QStringLiteral("FIAT/Panda"))) << "FIAT before fiat in byte order";
    p = RisolvoPercorso(QStringLiteral("FIAT"), QStringLiteral("Panda"), QStringLiteral("NEW"));
    EXPECT_EQ(p->file, dati(QStringLiteral("FIAT/Panda/NEW.ACQ")));
    // With FIAT gone the same kind of request falls to fiat/PANDA, and the file's own spelling on
    // disk is returned too.
    QDir(dati(QStringLiteral("FIAT"))).removeRecursively();
    p = RisolvoPercorso(QStringLiteral("FIAT"), QStringLiteral("panda"), QStringLiteral("AB12CD"));
    EXPECT_EQ(p->file, dati(QStringLiteral("fiat/PANDA/ab12cd.acq")));
}

TEST_F(Percorsi, RefusedComponentsAndLinksOutside_GiveNoPath)
{
    EXPECT_FALSE(RisolvoPercorso(QStringLiteral(".."), QStringLiteral("X"), QStringLiteral("Y")));
    EXPECT_FALSE(RisolvoPercorso(QStringLiteral("A"), QStringLiteral("../../X"), QStringLiteral("Y")));
    EXPECT_FALSE(RisolvoPercorso(QStringLiteral("A"), QStringLiteral("B"), QString()));
    QDir().mkpath(dati());
    QDir().mkpath(programma.file(QStringLiteral("fuori")));
    // The link needs its parent folder, made just above. "link" then finds LINK without regard to
    // case, and the target outside DIR_DATI makes the lookup fail.
    ASSERT_EQ(symlink(qPrintable(programma.file(QStringLiteral("fuori"))), qPrintable(dati(QStringLiteral("LINK")))), 0);
    EXPECT_FALSE(RisolvoPercorso(QStringLiteral("link"), QStringLiteral("B"), QStringLiteral("C")));
    // fuori/x was never created, so EACCES instead of ENOENT shows that the place is judged before
    // the file is looked for.
    EXPECT_EQ(CancelloFileDati(programma.file(QStringLiteral("fuori/x"))), EACCES);
}

TEST_F(Percorsi, AsideAndCopy_KeepEveryFileAndAFailedCopyLeavesTheDestination)
{
    creo(QStringLiteral("A/B/X.ACQ"), "orphan 1");
    creo(QStringLiteral("A/B/X.ACQ.OLD"), "older");
    QString nuovo;
    // X.ACQ.OLD is taken, so the next free name, X.ACQ.OLD1, is used and the older file keeps its
    // content.
    ASSERT_EQ(SpostoDaParte(dati(QStringLiteral("A/B/X.ACQ")), &nuovo), 0);
    EXPECT_EQ(nuovo, dati(QStringLiteral("A/B/X.ACQ.OLD1")));
    EXPECT_EQ(leggo(nuovo), "orphan 1");
    EXPECT_EQ(leggo(dati(QStringLiteral("A/B/X.ACQ.OLD"))), "older");

    creo(QStringLiteral("A/B/S.ACQ"), QByteArray(200000, 'S'));
    creo(QStringLiteral("A/B/D.ACQ"), "destination");
    {
        // The limit of 50000 holds for this block only; the source of 200000 bytes cannot be
        // written whole under it.
        testsupport::LimiteFile limite(50000);
        EXPECT_NE(CopioFileDati(dati(QStringLiteral("A/B/S.ACQ")), dati(QStringLiteral("A/B/D.ACQ"))), 0);
    }
    EXPECT_EQ(leggo(dati(QStringLiteral("A/B/D.ACQ"))), "destination");
    // The four are X.ACQ.OLD, X.ACQ.OLD1, S.ACQ and D.ACQ.
    EXPECT_EQ(QDir(dati(QStringLiteral("A/B"))).entryList(QDir::Files).size(), 4) << "no temporary file left";
    ASSERT_EQ(CopioFileDati(dati(QStringLiteral("A/B/S.ACQ")), dati(QStringLiteral("A/B/D.ACQ"))), 0);
    EXPECT_EQ(leggo(dati(QStringLiteral("A/B/D.ACQ"))), QByteArray(200000, 'S'));
}

// ENOENT is the one error tried both ways: 53 for a file, 76 for a folder. EFBIG and EIO have no
// generic code and give 0.
TEST(CodiciErrore, SystemErrorsMapToTheGenericFileErrors)
{
    const struct
    {
        int errore;
        bool cartella;
        int codice;
    } casi[] = {{ENOENT, false, 53}, {ENOENT, true, 76}, {ENOTDIR, false, 76}, {ENOSPC, false, 61},
                {EMFILE, false, 67}, {ENXIO, false, 71}, {EACCES, false, 75}, {EROFS, true, 75},
                {EPERM, false, 75}, {EFBIG, false, 0}, {EIO, false, 0}};
    for (const auto &c : casi)
        EXPECT_EQ(CodiceErroreFile(c.errore, c.cartella), c.codice) << c.errore;
}

} // namespace
