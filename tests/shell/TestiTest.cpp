/*
 * Checks how screen texts are looked up in the language files, how their markers are filled and
 * how the language itself is chosen. The tests write small files into the temporary program
 * folder, and most set stato().Lingua to the base name of one before asking for texts. A lookup
 * joins language and extension into a file name, then goes to section and key. When any step finds
 * nothing, the caller gets "[section] key" followed by the values, so a gap shows on the screen.
 * The later tests cover re-reading of a changed file, the number of parses, and the choice between
 * setting and system language.
 */
#include "ShellFixture.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "platform/ProfileFile.h"

#include <QtGlobal>

using namespace shell;

namespace {

// Also written under the Italian and French names by the language choice tests, where the result
// depends on which files are there and not on what they hold.
const QByteArray FileInglese = "[MDISEQF]\r\nCAPTION=Workshop tool\r\n[TASTI]\r\nSI=Yes\r\n";

} // namespace

using Testi = ShellTest;

TEST_F(Testi, LeggoTesto_FindsSectionAndKeyInAnyCase)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    // Both files hold a CAPTION key in different sections, so "Faults" can only come from the .D93
    // file. Calls that give no extension read the .L93 one.
    programma.write(QStringLiteral("INGLESE.D93"), "[Diagnostica]\r\nCAPTION=Faults\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    EXPECT_EQ(LeggoTesto(QStringLiteral("MDISEQF"), QStringLiteral("CAPTION")), QStringLiteral("Workshop tool"));
    EXPECT_EQ(LeggoTesto(QStringLiteral("tasti"), QStringLiteral("si")), QStringLiteral("Yes"));
    EXPECT_EQ(LeggoTesto(QStringLiteral("DIAGNOSTICA"), QStringLiteral("CAPTION"), QStringLiteral(".D93")),
              QStringLiteral("Faults"));
}

TEST_F(Testi, LeggoTesto_MissingFileSectionKeyOrLanguageGivesTheSectionAndKey)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    struct Caso
    {
        // The rows break one link each: an absent key, an absent section, an extension with no
        // file, a language with no file and no language at all. The last two names carry a folder
        // part and must end in the fallback too.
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
        const QString sezione = QString::fromLatin1(c.sezione), chiave = QString::fromLatin1(c.chiave);
        const QString estensione = QString::fromLatin1(c.estensione);
        // The fallback repeats section and key as the caller spelled them, for example "[MDISEQF]
        // NOKEY".
        const QString atteso = u'[' + sezione + QStringLiteral("] ") + chiave;
        EXPECT_EQ(LeggoTesto(sezione, chiave, estensione), atteso)
            << c.lingua << " " << c.sezione << " " << c.chiave << " " << c.estensione;
        // The fallback is an ordinary string, so this is how a caller can tell a real text from a
        // missing one.
        EXPECT_FALSE(EsisteTesto(sezione, chiave, estensione)) << c.lingua << " " << c.sezione << " " << c.chiave;
        // With no text there are no markers to fill, so the values follow a colon, parted by
        // commas: "[MDISEQF] NOKEY: COM3, 42".
        EXPECT_EQ(CompongoTesto(sezione, chiave, {QStringLiteral("COM3"), QStringLiteral("42")}, estensione),
                  atteso + QStringLiteral(": COM3, 42"))
            << c.lingua << " " << c.sezione << " " << c.chiave;
    }
}

// An older translation lacks the keys added since: the screen names the missing text and the
// values it would have shown, and the filling raises no warning of a marker missing.
TEST_F(Testi, CompongoTesto_KeyMissingFromTheLanguageFileNamesKeyAndValues)
{
    programma.write(QStringLiteral("INGLESE.L93"), "[SEGNALAZIONI]\r\nTITOLO_1=Notice\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    // Static because Qt takes the handler as a plain function pointer: a lambda with captures
    // would not convert to one, while a static needs no capture.
    static int avvisi;
    // A static is initialised once per process, so without this line a repeated run of the test
    // would start from the old count.
    avvisi = 0;
    // The handler is process-wide and swallows what it counts, so the previous one is kept to be
    // put back.
    const QtMessageHandler prima =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { ++avvisi; });
    const QString testo = TestoSegnalazioni("FILE_NON_INVIATO", {QStringLiteral("C:\\ECU\\A.S19"), QStringLiteral("12")});
    const QString semplice = TestoSegnalazioni("RECORD_DANNEGGIATO");
    // Put back before the checks, so that only the two lookups above are counted and the later
    // output goes its usual way.
    qInstallMessageHandler(prima);
    EXPECT_EQ(testo, QStringLiteral("[SEGNALAZIONI] FILE_NON_INVIATO: C:\\ECU\\A.S19, 12"));
    EXPECT_EQ(semplice, QStringLiteral("[SEGNALAZIONI] RECORD_DANNEGGIATO"));
    EXPECT_EQ(avvisi, 0);
    EXPECT_EQ(TestoSegnalazioni("TITOLO_1"), QStringLiteral("Notice"));
    EXPECT_TRUE(EsisteTesto(QStringLiteral("segnalazioni"), QStringLiteral("titolo_1")));
}

// A key the file holds without a text (a copy whose values were never written) is a missing
// text: the fallback names the key and the values, so that a refusal never turns into a blank
// that drops its file and its reason. Only the reader of the texts a blank is meant for (a
// unit) takes the empty value as it stands.
TEST_F(Testi, LeggoTesto_KeyPresentWithoutATextGivesTheKeyAndTheValues)
{
    // Three kinds of empty value: nothing after the equals sign, blanks only, and a bare pair of
    // quotes. SI and RPM.UM hold real texts, to show that their empty neighbours do not affect
    // them.
    programma.write(QStringLiteral("INGLESE.L93"), "[TASTI]\r\nSI=Yes\r\nVUOTO=\r\nSPAZI=   \r\nVIRGOLETTE=\"\"\r\n"
                                                   "[PAR_CANALI]\r\nIX.UM=\r\nRPM.UM=rpm\r\n");
    programma.write(QStringLiteral("INGLESE.D93"), "[P0105]\r\nU_MIS=\r\nNOME=\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    const struct
    {
        const char *sezione, *chiave, *estensione;
    } vuoti[] = {
        {"TASTI", "VUOTO", ".L93"}, {"TASTI", "SPAZI", ".L93"}, {"TASTI", "VIRGOLETTE", ".L93"},
        {"PAR_CANALI", "IX.UM", ".L93"}, {"P0105", "U_MIS", ".D93"}, {"P0105", "NOME", ".D93"},
    };
    for (const auto &c : vuoti) {
        const QString sezione = QLatin1String(c.sezione), chiave = QLatin1String(c.chiave);
        const QString estensione = QLatin1String(c.estensione);
        const QString atteso = u'[' + sezione + QStringLiteral("] ") + chiave;
        EXPECT_EQ(LeggoTesto(sezione, chiave, estensione), atteso) << c.chiave;
        EXPECT_EQ(CompongoTesto(sezione, chiave, {QStringLiteral("A.S19"), QStringLiteral("disk full")}, estensione),
                  atteso + QStringLiteral(": A.S19, disk full"))
            << c.chiave;
        EXPECT_FALSE(EsisteTesto(sezione, chiave, estensione)) << c.chiave;
        // Trimmed so that the test accepts either an empty string or the blanks themselves for
        // SPAZI.
        EXPECT_TRUE(LeggoTestoAncheVuoto(sezione, chiave, estensione).trimmed().isEmpty()) << c.chiave;
    }
    EXPECT_EQ(TestoTasto("SI"), QStringLiteral("Yes"));
    // The two readers differ only on a key that is present but empty. A filled key gives its text,
    // and a key absent from the file, such as TPS.UM, still gives the fallback.
    EXPECT_EQ(LeggoTestoAncheVuoto(QStringLiteral("PAR_CANALI"), QStringLiteral("RPM.UM")), QStringLiteral("rpm"));
    EXPECT_EQ(LeggoTestoAncheVuoto(QStringLiteral("PAR_CANALI"), QStringLiteral("TPS.UM")),
              QStringLiteral("[PAR_CANALI] TPS.UM"));
}

TEST_F(Testi, CompongoTesto_FillsTheMarkersInOnePass)
{
    programma.write(QStringLiteral("INGLESE.L93"), "[S]\r\n"
                                                   "DUE=File %1 not written: %2\r\n"
                                                   "ROVESCIO=%2 before %1\r\n"
                                                   "NESSUNO=Nothing to fill\r\n"
                                                   "RIPETUTO=%1 and %1 again\r\n"
                                                   "DIECI=%10 then %9\r\n"
                                                   "PERCENTO=100% of %1\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    // Values go to the markers by rising number, not by place in the text or by the number itself:
    // in "%10 then %9" the lowest marker, %9, takes the first value "nine" and %10 takes "ten".
    // Filling one value after the other would break the second row: "%2" put in for %1 would
    // itself be replaced, giving "File x not written: x". A percent sign without a digit after it,
    // as in "100% of", is plain text.
    const struct
    {
        const char *chiave;
        QStringList valori;
        const char *atteso;
    } casi[] = {
        {"DUE", {"A.S19", "disk full"}, "File A.S19 not written: disk full"},
        {"DUE", {"%2", "x"}, "File %2 not written: x"},   // a value is never filled again
        {"DUE", {"A.S19"}, "File A.S19 not written: %2"}, // a marker without its value stays
        {"ROVESCIO", {"a", "b"}, "b before a"},
        {"NESSUNO", {"a"}, "Nothing to fill"},            // a value without its marker is left out
        {"RIPETUTO", {"x"}, "x and x again"},
        {"DIECI", {"nine", "ten"}, "ten then nine"},
        {"PERCENTO", {"the set"}, "100% of the set"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(CompongoTesto(QStringLiteral("S"), QLatin1String(c.chiave), c.valori), QLatin1String(c.atteso)) << c.chiave;
}

TEST_F(Testi, LeggoTesto_ReadsTheFileAgainWhenItChangesAndKeeps255Characters)
{
    stato().Lingua = QStringLiteral("INGLESE");
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QStringLiteral("Yes"));
    // The value is 300 characters long and the lookup gives back the first 255, the limit named in
    // the test.
    programma.write(QStringLiteral("INGLESE.L93"), "[TASTI]\r\nSI=" + QByteArray(300, 'x') + "\r\n");
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QString(255, u'x'));
    // Written again at once with the same length: still the new text.
    programma.write(QStringLiteral("INGLESE.L93"), "[TASTI]\r\nSI=" + QByteArray(300, 'y') + "\r\n");
    // The size is unchanged and the time stamp may be too, so a cache that compared only these
    // would still answer with the x text.
    EXPECT_EQ(LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SI")), QString(255, u'y'));
}

// The language file is parsed once for all its texts, and the other one when the language changes.
TEST_F(Testi, LeggoTesto_ParsesTheLanguageFileOnceForManyTexts)
{
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    // The bytes C3 AC are the UTF-8 form of U+00EC, so the Italian check below also shows that the
    // file is decoded as UTF-8.
    programma.write(QStringLiteral("ITALIANO.L93"), "[TASTI]\r\nSI=S\xC3\xAC\r\n");
    stato().Lingua = QStringLiteral("INGLESE");
    // This first lookup loads the file before the count is taken, so its parse stays out of the
    // comparison.
    EXPECT_EQ(TestoTasto("SI"), QStringLiteral("Yes"));
    // The counter is shared by the whole process and earlier tests have raised it, so only
    // differences from this value mean anything.
    const quint64 prima = platform::ProfileFile::parseCount();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(TestoTasto("SI"), QStringLiteral("Yes"));
        EXPECT_EQ(LeggoTesto(QStringLiteral("MDISEQF"), QStringLiteral("CAPTION")), QStringLiteral("Workshop tool"));
    }
    // A file written moments ago is compared with what was read, not parsed again.
    EXPECT_EQ(platform::ProfileFile::parseCount(), prima);
    stato().Lingua = QStringLiteral("ITALIANO");
    EXPECT_EQ(TestoTasto("SI"), QStringLiteral("S\u00EC"));
    // One parse more in all: the Italian file is read once, and leaving the English one costs
    // nothing further.
    EXPECT_EQ(platform::ProfileFile::parseCount(), prima + 1);
}

TEST_F(Testi, LinguaScelta_SettingFirstThenSystemLanguage)
{
    // Only the three names written here can be accepted as a setting. There is no TEDESCO file,
    // which is what sends that row on to the system language.
    programma.write(QStringLiteral("INGLESE.L93"), FileInglese);
    programma.write(QStringLiteral("ITALIANO.L93"), FileInglese);
    programma.write(QStringLiteral("Francese.l93"), FileInglese);
    struct Caso
    {
        // A setting wins when its file is in the folder, after the blanks around it are dropped.
        // Otherwise "it" gives ITALIANO, and the other system languages tried, the empty one
        // included, give INGLESE. The French row answers FRANCESE although the file on disk is
        // spelled Francese.l93.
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
    // Takes no arguments: the setting comes from the INI file in the program folder and the choice
    // lands in stato().Lingua, where the text lookups expect it.
    ScelgoLingua();
    EXPECT_EQ(stato().Lingua, QStringLiteral("ITALIANO"));
}
