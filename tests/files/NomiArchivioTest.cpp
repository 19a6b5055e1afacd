// Names typed for the archive: the folder and set name rules, the typed-key filter, a folder
// that resolves outside its root, and the file lists of an ECU folder.
#include "AmbienteFile.h"

#include "files/NomiArchivio.h"

using namespace files;
using provafile::AmbienteFile;

namespace {

// One typed text and the verdict expected of each rule. The two verdicts are apart because the set
// rule is the stricter: a dot or a comma inside passes for a folder and not for a set.
struct CasoNome
{
    const char *nome;
    QString testo;
    bool cartella, set;
};

// GoogleTest finds this through the type's own namespace and prints the label in place of the
// struct's raw bytes, so it has to stay beside CasoNome.
void PrintTo(const CasoNome &c, std::ostream *os)
{
    *os << c.nome;
}

class Nomi : public ::testing::TestWithParam<CasoNome>
{
};

TEST_P(Nomi, FolderAndSetNames)
{
    const CasoNome &c = GetParam();
    EXPECT_EQ(NomeCartellaValido(c.testo), c.cartella);
    EXPECT_EQ(NomeSetValido(c.testo), c.set);
}

const CasoNome CasiNomi[] = {
    {"plain", QStringLiteral("FIAT"), true, true},
    {"blanks around and inside", QStringLiteral(" Alfa Romeo "), true, true},
    {"brackets", QStringLiteral("Punto (188) [2003]"), true, true},
    {"pasted parent path", QStringLiteral("../x"), false, false},
    {"slash", QStringLiteral("a/b"), false, false},
    {"backslash", QStringLiteral("a\\b"), false, false},
    {"dot", QStringLiteral("."), false, false},
    {"two dots", QStringLiteral(".."), false, false},
    {"two dots with blanks", QStringLiteral(" .. "), false, false},
    {"colon", QStringLiteral("C:x"), false, false},
    {"star", QStringLiteral("a*"), false, false},
    {"question mark", QStringLiteral("a?"), false, false},
    {"quote", QStringLiteral("a\"b"), false, false},
    {"angle brackets", QStringLiteral("<a>"), false, false},
    {"bar", QStringLiteral("a|b"), false, false},
    {"tab", QStringLiteral("a\tb"), false, false},
    {"NUL", QStringLiteral("a") + QChar(0), false, false},
    {"empty", QString(), false, false},
    {"blanks", QStringLiteral("   "), false, false},
    {"a dot inside", QStringLiteral("X.M93"), true, false},
    {"a comma", QStringLiteral("A,B"), true, false},
};

INSTANTIATE_TEST_SUITE_P(Archivio, Nomi, ::testing::ValuesIn(CasiNomi),
                         [](const ::testing::TestParamInfo<CasoNome> &i) {
                             QString n = QString::fromLatin1(i.param.nome);
                             // GoogleTest takes only letters, digits and underscores in a test's
                             // name, and no name twice: "two dots" becomes "two_dots". A new label
                             // needs to be unique and free of other punctuation.
                             n.replace(u' ', u'_');
                             return n.toStdString();
                         });

TEST(TastiNomi, TypedKeysRefused)
{
    for (char c : {',', '.', '\\', '/'})
        EXPECT_TRUE(CarattereRifiutato(c)) << c;
    // The carriage return has to pass like the characters a name may hold, so this filter does not
    // stand in for the name rules on control characters.
    for (char c : {'a', '(', ']', '-', '_', ' ', '\r'})
        EXPECT_FALSE(CarattereRifiutato(c)) << c;
}

class CartelleArchivio : public AmbienteFile
{
};

TEST_F(CartelleArchivio, FolderMustResolveInsideItsRoot)
{
    const QString radice = Cartella(QStringLiteral("USER_MAPS"));
    Cartella(QStringLiteral("USER_MAPS/LPG/FIAT"));
    Cartella(QStringLiteral("USER_MAPS2/LPG"));
    testsupport::TempFolder fuori;
    // Asserted because without the link USER_MAPS/LPG/LINK would be just a folder not made yet,
    // which counts as inside.
    ASSERT_TRUE(QFile::link(fuori.path(), programma.file(QStringLiteral("USER_MAPS/LPG/LINK"))));
    struct Caso { const char *cartella; bool dentro; };
    // The third and fourth cases differ in where the path ends up: NEW/MODEL/ECU stays below the
    // root, while the two steps up from LPG leave it and land on x beside USER_MAPS.
    const Caso casi[] = {
        {"USER_MAPS", true},
        {"USER_MAPS/LPG/FIAT", true},
        {"USER_MAPS/LPG/NEW/MODEL/ECU", true},      // not made yet
        {"USER_MAPS/LPG/../../x", false},
        {"USER_MAPS2/LPG", false},                  // a name that only begins like the root
        {"USER_MAPS/LPG/LINK", false},              // a link out of the archive
        {"USER_MAPS/LPG/LINK/NEW", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(CartellaNellaRadice(radice, programma.file(QString::fromLatin1(c.cartella))), c.dentro) << c.cartella;
    // A root that does not exist contains nothing, even a path that begins with its text.
    EXPECT_FALSE(CartellaNellaRadice(programma.file(QStringLiteral("NONE")), programma.file(QStringLiteral("NONE/x"))));
}

TEST_F(CartelleArchivio, FileListsOfAnEcuFolder)
{
    const QString ecu = Cartella(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU"));
    for (const char *nome : {"b.F93", "A.F93", "C.f93", "A.M93", "D.M93", "E.A93", "F.TXT"})
        programma.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU/") + QLatin1String(nome), "x");
    // A link with a listed extension: it has to be absent from the lists below, though its target
    // is an ordinary file.
    ASSERT_TRUE(QFile::link(programma.file(QStringLiteral("F.TXT")), ecu + QStringLiteral("/LINK.F93")));
    // Extension and order both ignore case: C.f93 is matched, and b stands between A and C.
    EXPECT_EQ(ListaFile(ecu, QStringLiteral(".F93")), (QStringList{"A.F93", "b.F93", "C.f93"}));
    // Several extensions are parted by a slash, with blanks and a missing dot allowed. The result
    // is grouped in the order asked, so A.M93 comes after C.f93.
    EXPECT_EQ(ListaFile(ecu, QStringLiteral(" F93 / .M93")), (QStringList{"A.F93", "b.F93", "C.f93", "A.M93", "D.M93"}));
    EXPECT_EQ(ListaFile(programma.file(QStringLiteral("NONE")), QStringLiteral(".F93")), QStringList());

    EXPECT_EQ(ListaFileOVQ(ecu), (QStringList{"A", "b", "C"}));
    // The edition set here changes what the same call returns, so the check for the starting
    // edition has to run before it.
    shell::ImpostoEdizione(QStringLiteral("93 KPW"));
    // D exists only as D.M93 and now joins the list; A has both an .F93 and an .M93 and is still
    // listed once.
    EXPECT_EQ(ListaFileOVQ(ecu), (QStringList{"A", "b", "C", "D"}));
}

} // namespace
