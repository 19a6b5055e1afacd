#include "ShellFixture.h"
#include "shell/File.h"
#include "shell/Testi.h"

using namespace shell;

namespace {

const QByteArray FileInglese = "[MDISEQF]\r\nCAPTION=Workshop tool\r\n[TASTI]\r\nSI=Yes\r\n";

} // namespace

using Testi = ShellTest;

TEST_F(Testi, LeggoTesto_FindsSectionAndKeyInAnyCase)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    programma.write(QStringLiteral("INGLESE.D93"), "[Diagnostica]\r\nCAPTION=Faults\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    EXPECT_EQ(LeggoTesto(QStringLiteral("MDISEQF"), QStringLiteral("CAPTION")), QStringLiteral("Workshop tool"));
    EXPECT_EQ(LeggoTesto(QStringLiteral("tasti"), QStringLiteral("si")), QStringLiteral("Yes"));
    EXPECT_EQ(LeggoTesto(QStringLiteral("DIAGNOSTICA"), QStringLiteral("CAPTION"), QStringLiteral(".D93")),
              QStringLiteral("Faults"));
}

TEST_F(Testi, LeggoTesto_MissingFileSectionKeyOrLanguageGivesEmpty)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    struct Caso
    {
        const char *lingua, *sezione, *chiave, *estensione;
    } casi[] = {
        {"INGLESE", "MDISEQF", "NOKEY", ".L93"},
        {"INGLESE", "NOSECTION", "CAPTION", ".L93"},
        {"INGLESE", "MDISEQF", "CAPTION", ".D93"},
        {"TEDESCO", "MDISEQF", "CAPTION", ".L93"},
        {"", "MDISEQF", "CAPTION", ".L93"},
        {"../INGLESE", "MDISEQF", "CAPTION", ".L93"},
        {"sub/INGLESE", "MDISEQF", "CAPTION", ".L93"},
    };
    for (const Caso &c : casi) {
        stato().Lingua = QString::fromLatin1(c.lingua);
        EXPECT_EQ(LeggoTesto(QString::fromLatin1(c.sezione), QString::fromLatin1(c.chiave), QString::fromLatin1(c.estensione)),
                  QString())
            << c.lingua << " " << c.sezione << " " << c.chiave << " " << c.estensione;
    }
}

TEST_F(Testi, LeggoTesto_ReadsTheFileAtEveryCallAndKeeps255Characters)
{
    stato().Lingua = QStringLiteral("INGLESE");
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QStringLiteral("Yes"));
    programma.write(QStringLiteral("INGLESE.L93"), "[TASTI]\r\nSI=" + QByteArray(300, 'x') + "\r\n");
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QString(255, u'x'));
}

TEST_F(Testi, LinguaScelta_SettingFirstThenSystemLanguage)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    programma.write(QStringLiteral("ITALIANO.L93"), FileInglese);
    programma.write(QStringLiteral("Francese.l93"), FileInglese);
    struct Caso
    {
        const char *impostazione, *sistema, *attesa;
    } casi[] = {
        {"", "it", "ITALIANO"},
        {"", "en", "INGLESE"},
        {"", "de", "INGLESE"},
        {"", "", "INGLESE"},
        {"INGLESE", "it", "INGLESE"},
        {" ITALIANO ", "en", "ITALIANO"},
        {"FRANCESE", "it", "FRANCESE"},      // found whatever the case on disk
        {"TEDESCO", "it", "ITALIANO"},       // no such file: the system language chooses
        {"../INGLESE", "en", "INGLESE"},
        {"..", "it", "ITALIANO"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(LinguaScelta(programma.path(), QString::fromLatin1(c.impostazione), QString::fromLatin1(c.sistema)),
                  QString::fromLatin1(c.attesa))
            << c.impostazione << " " << c.sistema;
}

TEST_F(Testi, ScelgoLingua_ReadsTheSettingsFile)
{
    programma.write(QStringLiteral("ITALIANO.L93"), FileInglese);
    programma.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=ITALIANO\r\n");
    ScelgoLingua();
    EXPECT_EQ(stato().Lingua, QStringLiteral("ITALIANO"));
}
