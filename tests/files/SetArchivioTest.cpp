// A calibration set on disk as one unit: its members by their exact name, the base free for
// all three kinds, the rename of every member or none, and the copy that replaces the set at
// the destination whole or leaves it as it was, and the delete that takes every member or none;
// a step refused at each member included.
#include "support/LimiteFile.h"
#include "support/PercorsoMostrato.h"
#include "support/TempFolder.h"

#include "files/SetArchivio.h"
#include "shell/Stato.h"
#include "files/Prove.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace files;
using testsupport::TempFolder;

namespace {

QStringList VociSet(const QString &cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every entry of the folder with its bytes, hidden entries included.
std::map<QString, QByteArray> Contenuto(const TempFolder &t)
{
    std::map<QString, QByteArray> file;
    for (const QString &nome : VociSet(t.path()))
        file[nome] = t.read(nome);
    return file;
}

class SetArchivio : public ::testing::Test
{
protected:
    void SetUp() override { shell::ImpostoEdizione(QStringLiteral("93")); }
    void TearDown() override { files::prove::ImpostoGuastoSet({}); }
    TempFolder cartella;
};

TEST_F(SetArchivio, MembersAreTheExactBaseWithTheEditionsExtensions_ImageParametersMaps)
{
    for (const char *nome : {"SET.A93", "SET.F93", "SET.m93", "set.F93", "SET_1.F93", "SET.TXT", "SET.F93.bak", "SETX.A93"})
        cartella.write(QLatin1String(nome), "x");
    ASSERT_TRUE(QFile::link(cartella.file(QStringLiteral("SET.A93")), cartella.file(QStringLiteral("LINK.F93"))));
    struct Caso
    {
        const char *base;
        QStringList membri;
    };
    const Caso casi[] = {
        {"SET", {"SET.F93", "SET.m93", "SET.A93"}},
        {"set", {"set.F93"}},
        {"SET_1", {"SET_1.F93"}},
        {"SE", {}},
        {"LINK", {}},   // a link is no member
    };
    for (const Caso &c : casi)
        EXPECT_EQ(MembriSet(cartella.path(), QLatin1String(c.base)), c.membri) << c.base;
    EXPECT_EQ(BaseMembro(QStringLiteral("A.B.F93")), QStringLiteral("A.B"));
    EXPECT_EQ(MembroCon(QStringLiteral("ABC.f93"), QStringLiteral("XYZ")), QStringLiteral("XYZ.f93"));
    // The free base meets none of the three kinds, in any letter case.
    cartella.write(QStringLiteral("abc_1.m93"), "x");
    cartella.write(QStringLiteral("ABC_2.A93"), "x");
    EXPECT_EQ(BaseLibera(cartella.path(), QStringLiteral("ABC")), QStringLiteral("ABC_3"));
}

TEST_F(SetArchivio, RenameTakesEveryMemberOrNone)
{
    for (const char *nome : {"ABC.F93", "ABC.A93", "ABC.M93", "XYZ.M93"})
        cartella.write(QLatin1String(nome), nome);
    const QStringList membri = MembriSet(cartella.path(), QStringLiteral("ABC"));
    QString errore, rifiutato;
    EXPECT_FALSE(RinominoSet(cartella.path(), membri, QStringLiteral("XYZ"), &errore, &rifiutato));
    EXPECT_EQ(rifiutato, QStringLiteral("XYZ.M93"));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_EQ(VociSet(cartella.path()), (QStringList{"ABC.A93", "ABC.F93", "ABC.M93", "XYZ.M93"}));
    // A name the file system cannot hold: the first member refused, none renamed.
    EXPECT_FALSE(RinominoSet(cartella.path(), membri, QString(300, u'n'), &errore, &rifiutato));
    EXPECT_EQ(VociSet(cartella.path()), (QStringList{"ABC.A93", "ABC.F93", "ABC.M93", "XYZ.M93"}));
    ASSERT_TRUE(RinominoSet(cartella.path(), membri, QStringLiteral("NEW"), &errore)) << errore.toStdString();
    EXPECT_EQ(VociSet(cartella.path()), (QStringList{"NEW.A93", "NEW.F93", "NEW.M93", "XYZ.M93"}));
    EXPECT_EQ(cartella.read(QStringLiteral("NEW.M93")), "ABC.M93");
}

// A base is free for a set only when no member of any kind stands under it: a set of an image
// and maps renamed onto a lone parameter-record file would read another set's parameters.
TEST_F(SetArchivio, RenameMeetsEveryKindUnderTheNewBase_InAnyLetterCase)
{
    struct Caso
    {
        const char *nome;
        QStringList altri;     // entries beside the set ABC.F93, ABC.A93
        const char *nuova;
        const char *preso;     // "" when the rename goes
    };
    const Caso casi[] = {
        {"a lone parameter-record file", {"XYZ.M93"}, "XYZ", "XYZ.M93"},
        {"a lone image", {"XYZ.F93"}, "XYZ", "XYZ.F93"},
        {"a member of another letter case", {"xyz.m93"}, "XYZ", "xyz.m93"},
        {"a folder of a member's name", {"XYZ.A93/"}, "XYZ", "XYZ.A93"},
        {"another kind of file", {"XYZ.TXT", "XYZ_1.M93"}, "XYZ", ""},
        {"the set's own name in another case", {}, "abc", ""},
    };
    for (const Caso &c : casi) {
        TempFolder qui;
        for (const char *nome : {"ABC.F93", "ABC.A93"})
            qui.write(QLatin1String(nome), nome);
        for (const QString &altro : c.altri) {
            if (altro.endsWith(u'/'))
                ASSERT_TRUE(QDir(qui.path()).mkdir(altro.chopped(1)));
            else
                qui.write(altro, "altro");
        }
        const QStringList prima = VociSet(qui.path());
        const QStringList membri = MembriSet(qui.path(), QStringLiteral("ABC"));
        const QString preso = QLatin1String(c.preso);
        EXPECT_EQ(NomiPresi(qui.path(), membri, QLatin1String(c.nuova)), preso.isEmpty() ? QStringList() : QStringList{preso})
            << c.nome;
        QString errore, rifiutato;
        EXPECT_EQ(RinominoSet(qui.path(), membri, QLatin1String(c.nuova), &errore, &rifiutato), preso.isEmpty()) << c.nome;
        if (preso.isEmpty()) {
            EXPECT_EQ(MembriSet(qui.path(), QLatin1String(c.nuova)).size(), 2) << c.nome;
            continue;
        }
        EXPECT_EQ(rifiutato, preso) << c.nome;
        EXPECT_EQ(VociSet(qui.path()), prima) << c.nome;
    }
}

TEST_F(SetArchivio, CopyReplacesTheSetThereWholeOrLeavesItAsItWas)
{
    TempFolder arrivo;
    cartella.write(QStringLiteral("SET.F93"), "immagine nuova, lunga");
    cartella.write(QStringLiteral("SET.A93"), "mappe");
    arrivo.write(QStringLiteral("SET.F93"), "vecchia");
    arrivo.write(QStringLiteral("SET.M93"), "vecchi parametri");
    arrivo.write(QStringLiteral("ALTRO.F93"), "altro set");
    const QStringList membri = MembriSet(cartella.path(), QStringLiteral("SET"));
    ASSERT_EQ(membri, (QStringList{"SET.F93", "SET.A93"}));
    {
        // The image cannot be written whole: nothing at the destination changes.
        const testsupport::LimiteFile pieno(8);
        QString errore, rifiutato;
        EXPECT_FALSE(CopioSetArchivio(cartella.path(), membri, arrivo.path(), QStringLiteral("SET"), &errore, &rifiutato));
        EXPECT_EQ(rifiutato, QStringLiteral("SET.F93"));
    }
    EXPECT_EQ(VociSet(arrivo.path()), (QStringList{"ALTRO.F93", "SET.F93", "SET.M93"}));
    EXPECT_EQ(arrivo.read(QStringLiteral("SET.F93")), "vecchia");
    // Copied: the set there is the source's, the member it lacks gone, the other set kept.
    QString errore;
    ASSERT_TRUE(CopioSetArchivio(cartella.path(), membri, arrivo.path(), QStringLiteral("SET"), &errore)) << errore.toStdString();
    EXPECT_EQ(VociSet(arrivo.path()), (QStringList{"ALTRO.F93", "SET.A93", "SET.F93"}));
    EXPECT_EQ(arrivo.read(QStringLiteral("SET.F93")), "immagine nuova, lunga");
    // A folder where a member goes: refused before anything is written.
    QDir().mkpath(arrivo.file(QStringLiteral("NUOVO.A93")));
    QString rifiutato;
    EXPECT_FALSE(CopioSetArchivio(cartella.path(), membri, arrivo.path(), QStringLiteral("NUOVO"), &errore, &rifiutato));
    EXPECT_EQ(rifiutato, QStringLiteral("SET.A93"));
    EXPECT_EQ(VociSet(arrivo.path()), (QStringList{"ALTRO.F93", "NUOVO.A93", "SET.A93", "SET.F93"}));
    // What a copy would replace: the set of that base, and an entry a member's name finds.
    EXPECT_EQ(MembriIncontrati(arrivo.path(), membri, QStringLiteral("SET")), (QStringList{"SET.F93", "SET.A93"}));
    EXPECT_EQ(MembriIncontrati(arrivo.path(), membri, QStringLiteral("NUOVO")), QStringList{"NUOVO.A93"});
    EXPECT_TRUE(MembriIncontrati(arrivo.path(), membri, QStringLiteral("LIBERO")).isEmpty());
    // Under another base, beside the source.
    ASSERT_TRUE(CopioSetArchivio(cartella.path(), membri, cartella.path(), QStringLiteral("SET_1"), &errore));
    EXPECT_EQ(VociSet(cartella.path()), (QStringList{"SET.A93", "SET.F93", "SET_1.A93", "SET_1.F93"}));
}

// The disk refuses one step of a copy over a set (a member copied, an old member moved aside,
// a new one put in place): the destination stays byte for byte, hidden entries included.
TEST_F(SetArchivio, CopyWithAStepRefused_AtEachMember_TheDestinationByteForByte)
{
    cartella.write(QStringLiteral("SET.F93"), "immagine nuova");
    cartella.write(QStringLiteral("SET.M93"), "parametri nuovi");
    cartella.write(QStringLiteral("SET.A93"), "mappe nuove");
    const QStringList membri = MembriSet(cartella.path(), QStringLiteral("SET"));
    int passi = 0;
    {
        TempFolder arrivo;
        files::prove::ImpostoGuastoSet([&passi](const QString &, const QString &) -> std::optional<QString> {
            ++passi;
            return std::nullopt;
        });
        arrivo.write(QStringLiteral("SET.F93"), "vecchia");
        arrivo.write(QStringLiteral("SET.M93"), "vecchi parametri");
        ASSERT_TRUE(CopioSetArchivio(cartella.path(), membri, arrivo.path(), QStringLiteral("SET")));
    }
    // Three copies, two old members aside, three new ones in place.
    ASSERT_EQ(passi, 8);
    for (int k = 0; k < passi; ++k) {
        TempFolder arrivo;
        arrivo.write(QStringLiteral("SET.F93"), "vecchia");
        arrivo.write(QStringLiteral("SET.M93"), "vecchi parametri");
        arrivo.write(QStringLiteral("ALTRO.F93"), "altro set");
        const auto prima = Contenuto(arrivo);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("No space left on device")) : std::nullopt;
        });
        QString errore, rifiutato;
        EXPECT_FALSE(CopioSetArchivio(cartella.path(), membri, arrivo.path(), QStringLiteral("SET"), &errore, &rifiutato)) << k;
        EXPECT_EQ(errore, QStringLiteral("No space left on device")) << k;
        EXPECT_FALSE(rifiutato.isEmpty()) << k;
        EXPECT_EQ(Contenuto(arrivo), prima) << "step " << k;
    }
    files::prove::ImpostoGuastoSet({});
}

// A delete takes the set in one step: every member is moved aside, and they are removed only
// once all are aside. The disk refusing any move puts every member back: the folder byte for
// byte as it was, the member refused and the disk's reason told. Another set stays.
TEST_F(SetArchivio, DeleteTakesEveryMemberOrNone_AStepRefusedAtEachMember)
{
    const auto scrivo = [](const TempFolder &t) {
        t.write(QStringLiteral("SET.F93"), "immagine");
        t.write(QStringLiteral("SET.M93"), "parametri");
        t.write(QStringLiteral("SET.A93"), "mappe");
        t.write(QStringLiteral("ALTRO.F93"), "altro set");
    };
    scrivo(cartella);
    const QStringList membri = MembriSet(cartella.path(), QStringLiteral("SET"));
    ASSERT_EQ(membri, (QStringList{"SET.F93", "SET.M93", "SET.A93"}));
    for (int k = 0; k < int(membri.size()); ++k) {
        TempFolder qui;
        scrivo(qui);
        const auto prima = Contenuto(qui);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt;
        });
        QString errore, rifiutato;
        EXPECT_FALSE(CancelloSetArchivio(qui.path(), membri, &errore, &rifiutato)) << k;
        EXPECT_EQ(errore, QStringLiteral("Permission denied")) << k;
        EXPECT_EQ(rifiutato, membri[k]) << k;
        EXPECT_EQ(Contenuto(qui), prima) << "step " << k;
    }
    files::prove::ImpostoGuastoSet({});
    // Deleted: the set's members gone, nothing hidden left; a member already gone counts as
    // deleted.
    {
        // A member that cannot take its name back after a refused step (its name taken
        // meanwhile) is named with the name it is left under and the reason.
        TempFolder qui, programma;
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), programma.file(QStringLiteral("INGLESE.L93")));
        shell::stato().PercorsoApp = programma.path();
        shell::stato().Lingua = QStringLiteral("INGLESE");
        scrivo(qui);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, &qui](const QString &, const QString &) -> std::optional<QString> {
            if (passo++ != 1)
                return std::nullopt;
            qui.write(QStringLiteral("SET.F93"), "another file");
            return QStringLiteral("Permission denied");
        });
        QString errore, rifiutato;
        EXPECT_FALSE(CancelloSetArchivio(qui.path(), membri, &errore, &rifiutato));
        files::prove::ImpostoGuastoSet({});
        EXPECT_EQ(rifiutato, membri[1]);
        EXPECT_TRUE(errore.startsWith(QStringLiteral("Permission denied; "))) << errore.toStdString();
        EXPECT_TRUE(errore.contains(testsupport::PercorsoMostrato(qui.file(QStringLiteral("SET.F93")))))
            << errore.toStdString();
        const QStringList nascosti = QDir(qui.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".cancellato"));
        ASSERT_EQ(nascosti.size(), 1) << nascosti.join(u' ').toStdString();
        EXPECT_TRUE(errore.contains(nascosti[0])) << errore.toStdString();
    }
    QFile::remove(cartella.file(QStringLiteral("SET.M93")));
    QString errore;
    ASSERT_TRUE(CancelloSetArchivio(cartella.path(), membri, &errore)) << errore.toStdString();
    EXPECT_EQ(VociSet(cartella.path()), QStringList{"ALTRO.F93"});
}

} // namespace

// The archive manager's unit: an image with its parameter-record file of the exact base, a map
// file alone; what it meets under a base is the files of its kinds there.
TEST_F(SetArchivio, AUnitIsAnImageWithItsParametersOrAMapFileAlone)
{
    for (const char *nome : {"SET.F93", "SET.m93", "SET.A93", "set.M93", "ALTRO.F93", "ALTRO.A93", "SOLO.M93"})
        cartella.write(QLatin1String(nome), "x");
    ASSERT_TRUE(QFile::link(cartella.file(QStringLiteral("SET.A93")), cartella.file(QStringLiteral("LINK.A93"))));
    struct Caso
    {
        const char *nome;
        QStringList membri;
        const char *base;
        QStringList incontrati;
    };
    const Caso casi[] = {
        {"SET.F93", {"SET.F93", "SET.m93"}, "ALTRO", {"ALTRO.F93"}},
        {"SET.A93", {"SET.A93"}, "ALTRO", {"ALTRO.A93"}},
        {"ALTRO.F93", {"ALTRO.F93"}, "SOLO", {"SOLO.M93"}},   // a lone parameter file is read with an image
        {"ALTRO.A93", {"ALTRO.A93"}, "SOLO", {}},
        {"NESSUNO.F93", {}, "ALTRO", {"ALTRO.F93"}},
        {"LINK.A93", {}, "X", {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QStringList membri = MembriUnita(cartella.path(), QLatin1String(c.nome));
        EXPECT_EQ(membri, c.membri);
        EXPECT_EQ(UnitaIncontrata(cartella.path(), QLatin1String(c.nome), QLatin1String(c.base)), c.incontrati);
    }
    EXPECT_EQ(BaseLiberaUnita(cartella.path(), QStringLiteral("SET.A93"), QStringLiteral("ALTRO")), QStringLiteral("ALTRO_1"));
    cartella.write(QStringLiteral("ALTRO_1.M93"), "x");
    EXPECT_EQ(BaseLiberaUnita(cartella.path(), QStringLiteral("SET.A93"), QStringLiteral("ALTRO")), QStringLiteral("ALTRO_1"));
    EXPECT_EQ(BaseLiberaUnita(cartella.path(), QStringLiteral("SET.F93"), QStringLiteral("ALTRO")), QStringLiteral("ALTRO_2"));
}

// A unit copied into another folder replaces there the files of its kinds under that name and
// nothing else; a step refused leaves the destination as it was.
TEST_F(SetArchivio, AUnitCopiedReplacesOnlyTheFilesOfItsKinds)
{
    TempFolder arrivo;
    for (const char *estensione : {".F93", ".M93", ".A93"}) {
        cartella.write(QStringLiteral("SET") + QLatin1String(estensione), QByteArray("da ") + estensione);
        arrivo.write(QStringLiteral("ALTRO") + QLatin1String(estensione), QByteArray("altro ") + estensione);
    }
    const std::map<QString, QByteArray> prima = Contenuto(arrivo);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt;
        });
        QString errore;
        EXPECT_FALSE(CopioUnitaArchivio(cartella.path(), {QStringLiteral("SET.A93")}, arrivo.path(), QStringLiteral("ALTRO"), &errore));
        EXPECT_EQ(errore, QStringLiteral("Permission denied"));
        EXPECT_EQ(Contenuto(arrivo), prima);
    }
    files::prove::ImpostoGuastoSet({});
    ASSERT_TRUE(CopioUnitaArchivio(cartella.path(), {QStringLiteral("SET.A93")}, arrivo.path(), QStringLiteral("ALTRO")));
    EXPECT_EQ(Contenuto(arrivo), (std::map<QString, QByteArray>{
                                     {"ALTRO.A93", "da .A93"}, {"ALTRO.F93", "altro .F93"}, {"ALTRO.M93", "altro .M93"}}));
    ASSERT_TRUE(CopioUnitaArchivio(cartella.path(), MembriUnita(cartella.path(), QStringLiteral("SET.F93")), arrivo.path(),
                                   QStringLiteral("NUOVO")));
    EXPECT_EQ(arrivo.read(QStringLiteral("NUOVO.F93")), "da .F93");
    EXPECT_EQ(arrivo.read(QStringLiteral("NUOVO.M93")), "da .M93");
    EXPECT_FALSE(QFile::exists(arrivo.file(QStringLiteral("NUOVO.A93"))));
}

// A unit renamed onto files of its kinds replaces them in one step: a step refused (the one
// replaced set aside, each member renamed) puts everything back as it was.
TEST_F(SetArchivio, AUnitRenamedOntoATakenNameReplacesItOrLeavesEverything)
{
    cartella.write(QStringLiteral("SET.F93"), "immagine");
    cartella.write(QStringLiteral("SET.M93"), "parametri");
    cartella.write(QStringLiteral("SET.A93"), "mappe");
    cartella.write(QStringLiteral("ALTRO.F93"), "altra immagine");
    const QStringList membri = MembriUnita(cartella.path(), QStringLiteral("SET.F93"));
    const QStringList presi = UnitaIncontrata(cartella.path(), QStringLiteral("SET.F93"), QStringLiteral("ALTRO"), membri);
    ASSERT_EQ(presi, QStringList{"ALTRO.F93"});
    const std::map<QString, QByteArray> prima = Contenuto(cartella);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int passo = 0;
        files::prove::ImpostoGuastoSet([&passo, k](const QString &, const QString &) -> std::optional<QString> {
            return passo++ == k ? std::optional<QString>(QStringLiteral("Permission denied")) : std::nullopt;
        });
        QString errore, rifiutato;
        EXPECT_FALSE(RinominoUnita(cartella.path(), membri, QStringLiteral("ALTRO"), presi, &errore, &rifiutato));
        EXPECT_EQ(errore, QStringLiteral("Permission denied"));
        EXPECT_EQ(rifiutato, (QStringList{"ALTRO.F93", "SET.F93", "SET.M93"}[k]));
        EXPECT_EQ(Contenuto(cartella), prima);
    }
    files::prove::ImpostoGuastoSet({});
    ASSERT_TRUE(RinominoUnita(cartella.path(), membri, QStringLiteral("ALTRO"), presi));
    EXPECT_EQ(Contenuto(cartella), (std::map<QString, QByteArray>{
                                       {"ALTRO.F93", "immagine"}, {"ALTRO.M93", "parametri"}, {"SET.A93", "mappe"}}));
}
