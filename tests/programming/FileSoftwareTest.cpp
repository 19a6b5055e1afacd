// The software and loader folders: the check at the main window's load, the standard
// software of a hardware code, the list of named files, the removal of an update's working
// folder.
#include "Supporto.h"

#include "ecu/images/FileSoftware.h"
#include "programming/Preparazione.h"

#include "ecu/reading/LetturaBlocchi.h"
#include "shell/ShellFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace programming;

namespace {

// Messages of the programming group while it is alive; the others go on as before.
class Registro
{
public:
    Registro()
    {
        // The list is static and outlives each object, so it is emptied here; otherwise the counts
        // of one test would include messages gathered by an earlier one.
        righe().clear();
        // The handler found here is put back by the destructor. Only one object may be alive at a
        // time: a second one would save Raccolgo itself as the previous handler, and a message of
        // another category would then call it without end.
        precedente() = qInstallMessageHandler(&Raccolgo);
    }
    ~Registro() { qInstallMessageHandler(precedente()); }
    static QStringList &righe()
    {
        // Static because a Qt message handler is a plain function pointer and has no object
        // through which to reach a member.
        static QStringList r;
        return r;
    }

private:
    static QtMessageHandler &precedente()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }
    static void Raccolgo(QtMsgType tipo, const QMessageLogContext &contesto, const QString &testo)
    {
        // The category can be null, so it is tested before the comparison, which is made on the
        // text and not on the pointers.
        if (contesto.category && QByteArray(contesto.category) == "gastool.programming")
            righe() << testo;
        else if (precedente())
            precedente()(tipo, contesto, testo);
    }
};

// Runs each test on the fixture's program folder with edition 93. The reading state is shared
// through ecu::statoLettura(), so it is reset before and after each test; a serial set by one test
// must not choose the folder removed in another.
class FileSoftwareTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
        ecu::statoLettura().reset();
    }
    void TearDown() override
    {
        ecu::statoLettura().reset();
        ShellTest::TearDown();
    }
    // A file of the program folder, its folders made.
    void Scrivo(const QString &relativo, const QByteArray &testo)
    {
        // The folder part of the name is made first: "SOFTWARE/LIQUID/SENZA.S19" makes
        // SOFTWARE/LIQUID. A name without a folder gives ".", which is the program folder itself.
        QDir(programma.path()).mkpath(QFileInfo(relativo).path());
        programma.write(relativo, testo);
    }
    // A small software file: a header record carrying the identifier, then two data bytes at
    // 0x10000.
    static QByteArray Software(const char *identificativo)
    {
        return supporto::Testo({supporto::Intestazione(QString::fromLatin1(identificativo)), supporto::S2(0x10000, "\x01\x02")});
    }
    // The file does have an S0 record, but its text "HDR" is no identifier. What the tests call
    // headerless is therefore a file with content and no usable name, as distinct from an empty
    // one.
    static QByteArray SenzaIntestazione()
    {
        return supporto::Testo({supporto::Record('0', 0, "HDR"), supporto::S2(0x10000, "\x01\x02")});
    }
};

TEST_F(FileSoftwareTest, MainWindowLoadDeletesEmptyFilesAndKeepsHeaderlessOnes)
{
    struct Caso { const char *file; QByteArray testo; bool resta; };
    // Only the two files of zero bytes are expected to go. A file without an identifier stays,
    // whatever its folder, extension or letter case.
    const Caso casi[] = {
        {"SOFTWARE/CON.S19", Software("V93AA011002"), true},
        {"SOFTWARE/SENZA.S19", SenzaIntestazione(), true},
        {"SOFTWARE/minuscolo.s19", SenzaIntestazione(), true},
        {"SOFTWARE/VUOTO.S19", QByteArray(), false},
        {"SOFTWARE/FILEULP.ULP", SenzaIntestazione(), true},     // not a software file
        {"SOFTWARE/LIQUID/SENZA.S19", SenzaIntestazione(), true}, // not examined
        {"CARICATORE/JRM93_14.S19", Software("JRM93L00014"), true},
        {"CARICATORE/VUOTO.S19", QByteArray(), false},
        {"CARICATORE/SENZA.S19", SenzaIntestazione(), true},
    };
    for (const Caso &c : casi)
        Scrivo(QString::fromLatin1(c.file), c.testo);
    // Installed after the files are written and before the load, so that the messages of the check
    // land in the list.
    Registro registro;
    PreparoProgrammazione();
    shell::CaricoFinestraPrincipale();
    int cancellati = 0;
    for (const Caso &c : casi) {
        EXPECT_EQ(programma.exists(QString::fromLatin1(c.file)), c.resta) << c.file;
        // The folder is part of the text searched for, which keeps SOFTWARE/VUOTO.S19 and
        // CARICATORE/VUOTO.S19 apart: each must have exactly one message of its own.
        EXPECT_EQ(Registro::righe().filter(QString::fromLatin1(c.file)).filter(QStringLiteral("deleted")).size(),
                  c.resta ? 0 : 1)
            << c.file;
        cancellati += c.resta ? 0 : 1;
    }
    // The total, 2 with this table, also catches a deletion message about a file that the table
    // does not hold.
    EXPECT_EQ(Registro::righe().filter(QStringLiteral("deleted")).size(), cancellati);
}

TEST_F(FileSoftwareTest, HeaderlessFilesAreGivenBackInFolderOrderAndLeftOutOfTheList)
{
    Scrivo(QStringLiteral("SOFTWARE/CON.S19"), Software("V93AA011002"));
    Scrivo(QStringLiteral("SOFTWARE/RIVENDITORE.S19"), SenzaIntestazione());
    Scrivo(QStringLiteral("SOFTWARE/VUOTO.S19"), QByteArray());
    Scrivo(QStringLiteral("CARICATORE/ALTRO.S19"), SenzaIntestazione());
    // One call does both jobs: it deletes the empty file and returns the paths of those without an
    // identifier. The empty one is not among them.
    const QStringList senzaNome = ecu::images::ControlloFileSoftware();
    // Folder order comes before name order: RIVENDITORE.S19 of SOFTWARE precedes ALTRO.S19 of
    // CARICATORE, although the alphabet would reverse them. The assertion stops the test before
    // the indexes below could run past the end.
    ASSERT_EQ(senzaNome.size(), 2);
    EXPECT_EQ(QFileInfo(senzaNome[0]).fileName(), QStringLiteral("RIVENDITORE.S19"));
    EXPECT_EQ(QFileInfo(senzaNome[1]).fileName(), QStringLiteral("ALTRO.S19"));
    for (const QString &percorso : senzaNome)
        EXPECT_TRUE(QFileInfo(percorso).isFile()) << percorso.toStdString();
    EXPECT_FALSE(programma.exists(QStringLiteral("SOFTWARE/VUOTO.S19")));
    const std::vector<ecu::images::FileConIntestazione> elenco = ecu::images::ElencoSoftware();
    ASSERT_EQ(elenco.size(), 1u);
    EXPECT_EQ(elenco[0].file, QStringLiteral("SOFTWARE\\CON.S19"));
}

TEST_F(FileSoftwareTest, MissingFoldersAreNoFault)
{
    // No folder has been written by this test; the call only has to return, and the two lists
    // below must be empty.
    ecu::images::ControlloFileSoftware();
    EXPECT_TRUE(ecu::images::ElencoSoftware().empty());
    EXPECT_TRUE(ecu::images::FileS19(QStringLiteral("SOFTWARE")).isEmpty());
}

TEST_F(FileSoftwareTest, NamedFilesOfTheThreeFoldersAreListedWithTheirIdentifiers)
{
    // The folders are written in lower case and expected in upper case, so they must be found
    // whatever their case, while file names keep their own. "a.s19" before "B.S19" shows an order
    // that ignores case, as plain character order would put B first. SENZA.S19 is left out, hence
    // 4 entries from 5 files.
    Scrivo(QStringLiteral("software/B.S19"), Software("V93AA011002"));
    Scrivo(QStringLiteral("software/a.s19"), Software("V93AA010002"));
    Scrivo(QStringLiteral("software/SENZA.S19"), SenzaIntestazione());
    Scrivo(QStringLiteral("software/liquid/L.S19"), Software("V93LQ011002"));
    Scrivo(QStringLiteral("CARICATORE/JRM93_14.S19"), Software("JRM93L00014"));
    const std::vector<ecu::images::FileConIntestazione> elenco = ecu::images::ElencoSoftware();
    ASSERT_EQ(elenco.size(), 4u);
    const std::pair<const char *, const char *> attesi[] = {{"SOFTWARE\\a.s19", "V93AA010002"},
                                                           {"SOFTWARE\\B.S19", "V93AA011002"},
                                                           {"SOFTWARE\\LIQUID\\L.S19", "V93LQ011002"},
                                                           {"CARICATORE\\JRM93_14.S19", "JRM93L00014"}};
    for (std::size_t i = 0; i < elenco.size(); ++i) {
        EXPECT_EQ(elenco[i].file, QString::fromLatin1(attesi[i].first)) << i;
        EXPECT_EQ(elenco[i].identificativo, QString::fromLatin1(attesi[i].second)) << i;
    }
}

TEST_F(FileSoftwareTest, StandardSoftwareIsFoundUnderTheHardwareCodeOrItsFirstEightCharacters)
{
    // A 14-character code whose characters 2 to 7 are 0xFF. No section below bears that name; the
    // blank ECU is expected to get the file of section QN231002.
    const QString vergine = QStringLiteral("Q") + QString(6, QChar(0xFF)) + QStringLiteral("2000000");
    // The empty value under QN231004000000 must not end the search: the 8-character section
    // QN231004 follows, and its lower-case std11.s19 still leads to STD11.S19.
    Scrivo(shell::edizione().FileProdotti,
           "[QN231002]\r\nSTANDARD=VERGINE.S19\r\n"
           "[QN231003]\r\nSTANDARD=STD11.S19\r\n"
           "[QN231004000000]\r\nSTANDARD=\r\n"
           "[QN231004]\r\nSTANDARD=std11.s19\r\n"
           "[QN231005]\r\nSTANDARD=STD10.S19\r\n"
           "[QN231006]\r\nSTANDARD=..\\x\r\n"
           "[QN231007]\r\nSTANDARD=MANCA.S19\r\n"
           "[QN231008]\r\nSTANDARD=../SOFTWARE/STD11.S19\r\n");
    Scrivo(QStringLiteral("SOFTWARE/VERGINE.S19"), Software("V93AA011002"));
    Scrivo(QStringLiteral("SOFTWARE/STD11.S19"), Software("V93AA011003"));
    Scrivo(QStringLiteral("SOFTWARE/STD10.S19"), Software("V93AA010005"));
    // This file exists so that "..\x" points at something real. The value must be refused for
    // leaving the folder, not because nothing is found there; "../SOFTWARE/STD11.S19" likewise
    // names a file that exists.
    Scrivo(QStringLiteral("x"), Software("V93AA099002"));
    struct Caso { const char *nome; QString codice; const char *file; const char *identificativo; };
    // The blanks around the first code must be ignored. STD10.S19 exists and has an identifier,
    // yet it is refused for the version 010 in V93AA010005.
    const Caso casi[] = {
        {"whole code", QStringLiteral(" QN231003 "), "STD11.S19", "V93AA011003"},
        {"first 8 characters of a 14-character code", QStringLiteral("QN231003000000"), "STD11.S19", "V93AA011003"},
        {"empty value under the whole code", QStringLiteral("QN231004000000"), "STD11.S19", "V93AA011003"},
        {"blank ECU", vergine, "VERGINE.S19", "V93AA011002"},
        {"version 010", QStringLiteral("QN231005"), "", ""},
        {"value leaving the folder", QStringLiteral("QN231006"), "", ""},
        {"relative path", QStringLiteral("QN231008"), "", ""},
        {"missing file", QStringLiteral("QN231007"), "", ""},
        {"no section", QStringLiteral("QN999999"), "", ""},
    };
    for (const Caso &c : casi) {
        const ecu::images::SoftwareStandard s = ecu::images::CercoSoftwareStandard(c.codice);
        // An empty file name in the table means nothing found: path and identifier must both be
        // empty and trovato() false.
        const QString atteso = *c.file ? programma.file(QStringLiteral("SOFTWARE/") + QString::fromLatin1(c.file)) : QString();
        EXPECT_EQ(s.Percorso, atteso) << c.nome;
        EXPECT_EQ(s.Identificativo, QString::fromLatin1(c.identificativo)) << c.nome;
        EXPECT_EQ(s.trovato(), *c.file != 0) << c.nome;
    }
}

TEST_F(FileSoftwareTest, WorkingFolderGoesWithEverythingInItAndNothingElse)
{
    // ALTRO.TXT and SUB/X.TXT do not carry the serial in their names, so they show that the folder
    // goes whole and not just the update's own files.
    for (const char *f : {"TEMP/SER01/SER01.F93", "TEMP/SER01/SER01.M93", "TEMP/SER01/SER01.A93", "TEMP/SER01/ALTRO.TXT",
                          "TEMP/SER01/SUB/X.TXT", "TEMP/SER02/SER02.F93", "TEMP/ORBMAPPA.TMP"})
        Scrivo(QString::fromLatin1(f), "x");
    // The serial is padded with blanks, which must be dropped before it can match the folder
    // SER01. Called without an argument, PuliscoTemp takes the serial from this state.
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("SER01      ");
    ecu::images::PuliscoTemp();
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("TEMP/SER01"))));
    EXPECT_TRUE(programma.exists(QStringLiteral("TEMP/SER02/SER02.F93")));
    EXPECT_TRUE(programma.exists(QStringLiteral("TEMP/ORBMAPPA.TMP")));
}

TEST_F(FileSoftwareTest, ASerialThatIsNoPlainNameRemovesNothing)
{
    Scrivo(QStringLiteral("TEMP/SER02/SER02.F93"), "x");
    Scrivo(QStringLiteral("TEMP/ORBMAPPA.TMP"), "x");
    Scrivo(QStringLiteral("ALTRO/ALTRO.F93"), "x");
    Registro registro;
    // Joined to TEMP, several of these would reach too far: an empty serial or "SER02/.." gives
    // TEMP itself, ".." the program folder, "../ALTRO" a folder beside TEMP. "SER 02" and the 0xFF
    // characters are refused as well.
    for (const char *serie : {"", "   ", "..", "../ALTRO", "SER02/..", "SER 02", "\xFF\xFF\xFF"}) {
        ecu::images::PuliscoTemp(QString::fromLatin1(serie));
        EXPECT_TRUE(programma.exists(QStringLiteral("TEMP/SER02/SER02.F93"))) << serie;
        EXPECT_TRUE(programma.exists(QStringLiteral("TEMP/ORBMAPPA.TMP"))) << serie;
        EXPECT_TRUE(programma.exists(QStringLiteral("ALTRO/ALTRO.F93"))) << serie;
    }
    // One message for each of the seven serials, so that a refusal does not pass silently.
    EXPECT_EQ(Registro::righe().filter(QStringLiteral("not a plain name")).size(), 7);
    // A serial with no folder: nothing to do.
    ecu::images::PuliscoTemp(QStringLiteral("SER03"));
    EXPECT_TRUE(programma.exists(QStringLiteral("TEMP/SER02/SER02.F93")));
}

} // namespace
