// The software suggested for a parameter file from the products file, and the identifier
// written into a parameter file that holds eleven NULs in its place.
#include "AmbienteTaratura.h"

#include "ecu/images/FileS19.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/RecordS19.h"
#include "ecu/images/SceltaSoftware.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "support/LimiteFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace programming;
using namespace provataratura;

namespace {

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show a case in its
// messages; without it a case struct would be dumped as raw bytes. The constraint limits this
// overload to types with a nome member, so other types keep their usual printing.
template <class Caso>
    requires requires(const Caso &c) { c.nome; }
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// A hardware code with characters 2 to 7 all 0xFF: a never-programmed ECU.
QString CodiceVergine()
{
    // The six QChar(0xFF) fill positions 2 to 7, one UTF-16 unit each, between the leading Q and
    // the tail. The code therefore matches neither section name in the tests by its own
    // characters, and BlankEcuUsesItsSection can show that the short section is still chosen for
    // it.
    return QStringLiteral("Q") + QString(6, QChar(0xFF)) + QStringLiteral("0000AB");
}

// One row of the suggestion table. It is filled by aggregate initialisation, so a row may stop
// early and keep the defaults, but a row that sets a later field must spell out those before it,
// as the liquid rows do with the code and edition.
struct CasoSuggerimento
{
    const char *nome;
    QStringList prodotti;          // lines of the products file ("" : no file)
    // In the order they are to be suggested; the first is also what Nome() must return, and an
    // empty list means no suggestion.
    QStringList attesi;
    QString codice = QString::fromLatin1(CodiceEcu);
    const char *edizione = "93 KPW";
    const char *sottocartella = "";
    const char *parametri = "V93AA005001";   // identifier of the parameter file ("": none)
};

// Headers of the two sections an ECU can have in a products file. The full one names the whole
// hardware code, the short one its first eight characters: QN2310020000AB gives QN231002.
const QString Piena = QStringLiteral("[QN2310020000AB]");
const QString Breve = QStringLiteral("[QN231002]");

class Suggerimento : public testing::TestWithParam<CasoSuggerimento>
{
};

// Each case builds a fresh program folder with software archive, products file and parameter file,
// then asks for the suggestion once. The expected list checks at the same time which section is
// read, where reading stops and which named files are filtered out.
TEST_P(Suggerimento, ListsTheUsableFilesInKeyOrder)
{
    const CasoSuggerimento &c = GetParam();
    // The environment must stand before the products file is looked up: FileProdottiPer receives
    // only the subfolder, and the model part of the name follows the edition given here.
    provalink::Ambiente ambiente{QString::fromLatin1(c.edizione)};
    ScrivoArchivio(ambiente.cartella);
    // A decoy in the program folder that a value leaving SOFTWARE\ would reach.
    Scrivo(ambiente.cartella, QStringLiteral("SW006.S19"), FileSoftware(QStringLiteral("V93AA006001")));
    const QString sottocartella = QString::fromLatin1(c.sottocartella);
    const QString prodotti = ecu::images::FileProdottiPer(sottocartella);
    // Removed first, so that a case without product lines runs with no products file at all,
    // whatever the archive set up. The result is ignored because the file may not have been there.
    QFile::remove(prodotti);
    if (!c.prodotti.isEmpty())
        ambiente.cartella.write(QFileInfo(prodotti).fileName(), supporto::Testo(c.prodotti));
    // With no identifier wanted, the image gets a single 16-byte record at 0xE0054. That is a
    // valid line, yet it carries none of the identifier's addresses, which start at 0xE0004.
    const QString parametri = QStringLiteral("USER_MAPS\\LPG\\P.F93");
    Scrivo(ambiente.cartella, parametri,
           *c.parametri ? ImmagineParametri(c.parametri) : QStringList{supporto::S2(0xE0054, supporto::Sequenza(16))});

    const ecu::images::SoftwareSuggerito s = LeggoNomeSoftware(parametri, sottocartella, c.codice);
    EXPECT_EQ(s.ElencoSw, c.attesi);
    // An empty list must give an empty name. QString compares null and empty as equal, so this
    // line accepts either.
    EXPECT_EQ(s.Nome(), c.attesi.isEmpty() ? QString() : c.attesi.first());
}

// The rows separate two ways a version can drop out. A missing key ends the reading: with
// VERSIONE_1 and VERSIONE_3 but no VERSIONE_2, SW007.S19 is not listed. A key whose file is
// unusable is only skipped: four rejected entries still leave SW005.S19 from VERSIONE_4. Sections
// are not merged either: when the full one has no STANDARD, its VERSIONE_1=SW007.S19 is dropped
// and the short section supplies both names.
INSTANTIATE_TEST_SUITE_P(
    ProductsFile, Suggerimento,
    testing::Values(
        CasoSuggerimento{"StandardThenVersionsInOrder",
                         {Piena, "STANDARD=SW006.S19", "VERSIONE_1=SW007.S19", "VERSIONE_2=SW005.S19"},
                         {"SW006.S19", "SW007.S19", "SW005.S19"}},
        CasoSuggerimento{"VersionsStopAtTheFirstMissingKey",
                         {Piena, "STANDARD=SW006.S19", "VERSIONE_1=SW005.S19", "VERSIONE_3=SW007.S19"},
                         {"SW006.S19", "SW005.S19"}},
        CasoSuggerimento{"MissingFileLowerVersionOtherFamilyOrVariantLeftOut",
                         {Piena, "STANDARD=MISSING.S19", "VERSIONE_1=SW004.S19", "VERSIONE_2=SWALT.S19",
                          "VERSIONE_3=SWVAR.S19", "VERSIONE_4=SW005.S19"},
                         {"SW005.S19"}},
        CasoSuggerimento{"SectionOfTheFirstEightCharacters",
                         {Breve, "STANDARD=SW006.S19", "VERSIONE_1=SW005.S19"}, {"SW006.S19", "SW005.S19"}},
        CasoSuggerimento{"FullSectionWithoutStandardReadsTheShortSectionsVersions",
                         {Piena, "VERSIONE_1=SW007.S19", Breve, "STANDARD=SW006.S19", "VERSIONE_1=SW005.S19"},
                         {"SW006.S19", "SW005.S19"}},
        CasoSuggerimento{"FullSectionWithEmptyStandardAndNoShortSection",
                         {Piena, "STANDARD=", "VERSIONE_1=SW007.S19"}, {}},
        CasoSuggerimento{"BlankEcuUsesItsSection",
                         {Piena, "STANDARD=SW007.S19", Breve, "STANDARD=SW005.S19"}, {"SW005.S19"}, CodiceVergine()},
        CasoSuggerimento{"ValuesThatAreNoPlainFileNameSkipped",
                         {Piena, "STANDARD=..\\SW006.S19", "VERSIONE_1=LIQUID\\LQ006.S19", "VERSIONE_2=.",
                          "VERSIONE_3=SW005.S19"},
                         {"SW005.S19"}},
        CasoSuggerimento{"SoftwareTheHardwareDoesNotTakeLeftOut",
                         {Piena, "STANDARD=SWHW.S19", "VERSIONE_1=SW006.S19"}, {}, QString::fromLatin1(CodiceEcu),
                         "93 KPW", "", "V93AA005A01"},
        CasoSuggerimento{"NoProductsFile", {}, {}},
        CasoSuggerimento{"EcuUnknownToTheProductsFile", {"[QN999999000000]", "STANDARD=SW006.S19"}, {}},
        CasoSuggerimento{"NoHardwareCode", {"[]", "STANDARD=SW006.S19"}, {}, QString()},
        CasoSuggerimento{"ParameterFileWithoutIdentifier", {Piena, "STANDARD=SW006.S19"}, {},
                         QString::fromLatin1(CodiceEcu), "93 KPW", "", ""},
        CasoSuggerimento{"LiquidFolderAndProductsFile", {Piena, "STANDARD=LQ006.S19", "VERSIONE_1=SW006.S19"},
                         {"LQ006.S19"}, QString::fromLatin1(CodiceEcu), "93 KPW", "LIQUID\\"},
        CasoSuggerimento{"LiquidProductsFileOfTheV93M", {Piena, "STANDARD=LQ006.S19"}, {"LQ006.S19"},
                         QString::fromLatin1(CodiceEcu), "V93M KPW", "LIQUID\\"}),
    NomeCaso{});

// A plain TEST may share the name Suggerimento with the parameterised fixture because the
// instantiated cases are registered under the prefix ProductsFile/. It takes no parameter and
// builds its own environments.
TEST(Suggerimento, LiquidProductsFileByModelAndTheSoftwareFoldersCreated)
{
    provalink::Ambiente ambiente{QStringLiteral("V93M KPW")};
    EXPECT_TRUE(ecu::images::FileProdottiPer(QStringLiteral("LIQUID\\")).endsWith(QStringLiteral("PRODOTTI_93M_LIQUID.INI")));
    EXPECT_TRUE(ecu::images::FileProdottiPer(QString()).endsWith(QStringLiteral("PRODOTTI_93M.INI")));
    // Called for its side effect, so the result is dropped: asking for a suggestion creates the
    // software folders, even for a parameter file this test never wrote and with no products file
    // prepared.
    ecu::images::LeggoNomeSoftware(QStringLiteral("NONE.F93"), QString(), QString::fromLatin1(CodiceEcu));
    EXPECT_TRUE(QFileInfo(ambiente.cartella.file(QStringLiteral("SOFTWARE/LIQUID"))).isDir());

    // The second environment is opened while the first is still alive, and the checks that follow
    // expect the edition of the newer one. Each folder check therefore goes through its own
    // object, ambiente or altro.
    provalink::Ambiente altro{QStringLiteral("93")};
    EXPECT_TRUE(ecu::images::FileProdottiPer(QStringLiteral("LIQUID\\")).endsWith(QStringLiteral("PRODOTTI_93_LIQUID.INI")));
    LeggoNomeSoftware(QStringLiteral("NONE.F93"), QString(), QString::fromLatin1(CodiceEcu));
    EXPECT_TRUE(QFileInfo(altro.cartella.file(QStringLiteral("SOFTWARE"))).isDir());
    // Both calls passed an empty subfolder, so the LIQUID folder depends on the edition: it is
    // made for V93M KPW and not for 93.
    EXPECT_FALSE(QFileInfo(altro.cartella.file(QStringLiteral("SOFTWARE/LIQUID"))).exists());
}

// ---- the identifier written into a parameter file -------------------------------------------

class Identificativo : public testing::Test
{
protected:
    // Prepares the pair of files each test starts from: NUL.M93, the parameter file with one
    // six-character word per line, and NUL.F93, the S-record image made from it. Record n holds
    // the two bytes at 0xE0000 + 2(n - 1), so records 3 to 8 cover 0xE0004 to 0xE000F, the eleven
    // identifier characters and their closing zero.
    Identificativo()
    {
        orologio.setDate(QDate(2026, 12, 14));
        ScrivoArchivio(ambiente.cartella);
        // A parameter file of 60 records whose records 3 to 8 (the identifier's words) are 0,
        // and its image: eleven NULs and a zero byte from 0xE0004.
        QStringList record;
        // The other records run from -28999 (i = 1) to 30060 (i = 60), all different and none of
        // them 0. A word written one record too early or too late, or a neighbour overwritten,
        // therefore shows up in the byte comparisons.
        for (int i = 1; i <= 60; ++i)
            record << (i >= 3 && i <= 8 ? QStringLiteral("000000") : shell::FormattoSeiCifre(i * 1001 - 30000));
        Scrivo(ambiente.cartella, Cartella() + QStringLiteral("NUL.M93"), record);
        // EXPECT and not ASSERT, since GoogleTest's fatal assertions return from the function and
        // cannot be used in a constructor. The target is given without extension; the image is
        // then found as NUL.F93.
        EXPECT_EQ(ecu::images::ConvertoImmagineInS19(File("NUL.M93"), File("NUL")), ecu::images::EsitoImmagine::Scritta);
        // Both snapshots are taken before any correction. The tests use them as the untouched
        // reference and to put the files back between cases, so they must not be read again after
        // a rewrite.
        immagine = Leggo("NUL.F93");
        parametri = Leggo("NUL.M93");
    }
    // The folder as the program writes it, with backslashes, for calls that take a program path.
    // File() and Leggo() use forward slashes below the test's real folder; both forms must lead to
    // the same place.
    static QString Cartella() { return QStringLiteral("USER_MAPS\\LPG\\"); }
    QString File(const char *nome) const
    {
        return ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/") + QLatin1String(nome));
    }
    QByteArray Leggo(const char *nome) const { return ambiente.cartella.read(QStringLiteral("USER_MAPS/LPG/") + QLatin1String(nome)); }

    provalink::Ambiente ambiente{QStringLiteral("93")};
    // A reference into ambiente, so it has to be declared after it: members are initialised in
    // declaration order.
    platform::FakeClock &orologio = ambiente.orologio;
    QByteArray immagine, parametri;
};

// Follows one correction through both files: the identifier is read back, then the image is
// compared record by record, then the parameter file byte by byte, and last the image is rebuilt
// from the parameter file to prove that the two still match.
TEST_F(Identificativo, ElevenNulsBecomeTheDefaultIdentifierInTheImageAndItsParameterFile)
{
    // The starting point must be eleven real NUL characters, a string of length 11 and not an
    // empty one; otherwise the rest would prove nothing, hence ASSERT.
    ASSERT_EQ(ecu::images::LeggoSoftwareS19(File("NUL.F93")), QString(11, QChar(0)));
    // This call does the rewriting as well as the suggesting: on finding the eleven NULs it puts
    // the default identifier into both files before choosing software.
    const ecu::images::SoftwareSuggerito s = LeggoNomeSoftware(Cartella() + QStringLiteral("NUL.F93"), QString(),
                                                  QString::fromLatin1(CodiceEcu));
    // "V93AA001002" is family V93AA, version 001, variant 002: nothing in SOFTWARE\ suits it.
    EXPECT_TRUE(s.ElencoSw.isEmpty());
    EXPECT_FALSE(s.NonCorretto.has_value());
    EXPECT_EQ(ecu::images::LeggoSoftwareS19(File("NUL.F93")), QStringLiteral("V93AA001002"));

    // Only the 0xE0000 record changed, into a sound record.
    const QStringList prima = supporto::Righe(immagine), dopo = supporto::Righe(Leggo("NUL.F93"));
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(prima.size(), dopo.size());
    int record = -1;
    for (int i = 0; i < prima.size(); ++i) {
        // An S2 line is the type, two count digits, six address digits, the data and two checksum
        // digits. Characters 4 to 9 are thus the address, and the data starts at character 10.
        if (prima[i].startsWith(QStringLiteral("S2")) && prima[i].mid(4, 6) == QStringLiteral("0E0000"))
            record = i;
        else
            EXPECT_EQ(dopo[i], prima[i]) << i;
    }
    ASSERT_GE(record, 0);
    EXPECT_TRUE(ecu::images::ControlloRigaS19(dopo[record])) << dopo[record].toStdString();
    // Address 0xE0004 is the fifth data byte, so it starts at character 10 + 4 * 2 = 18, and
    // twelve bytes take 24 digits. 56 39 33 41 41 30 30 31 30 30 32 spells V93AA001002 and the
    // last 00 is the zero byte.
    EXPECT_EQ(dopo[record].mid(18, 24), QStringLiteral("563933414130303130303200"));
    EXPECT_EQ(dopo[record].left(18), prima[record].left(18));
    // Compares from the end of the identifier (18 + 24 = 42) up to the checksum. The last two
    // digits are left out since the checksum has to change with the data; ControlloRigaS19 above
    // covers them.
    EXPECT_EQ(dopo[record].mid(42, dopo[record].size() - 44), prima[record].mid(42, prima[record].size() - 44));

    // The parameter file's records 3 to 8 carry the six words; its other bytes are as they were.
    const QByteArray p = Leggo("NUL.M93");
    ASSERT_EQ(p.size(), parametri.size());
    // The identifier as big-endian 16-bit words in decimal: "V9" is 0x5639 = 22073, "3A" is 0x3341
    // = 13121, and the last word, "2" with the zero byte, is 0x3200 = 12800.
    const char *parole[] = {"022073", "013121", "016688", "012337", "012336", "012800"};
    // A record takes 8 bytes, six digits and CR LF, so record 3 starts at byte 16 and record 8
    // ends at byte 63. The two checks after the loop cover what lies before and after.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(p.mid((2 + i) * 8, 8), QByteArray(parole[i]) + "\r\n") << i;
    EXPECT_EQ(p.left(16), parametri.left(16));
    EXPECT_EQ(p.mid(64), parametri.mid(64));
    // Both files agree: the image made again from the parameter file is the rewritten one.
    ASSERT_EQ(ecu::images::ConvertoImmagineInS19(File("NUL.M93"), File("NEW")), ecu::images::EsitoImmagine::Scritta);
    EXPECT_EQ(Leggo("NEW.F93"), Leggo("NUL.F93"));

    // A second opinion from srec_info, run only if the tool is found, so the test does not depend
    // on its being installed. Its error output is searched too, in case a checksum complaint comes
    // with exit code 0.
    if (const QString srecInfo = supporto::Strumento("srec_info"); !srecInfo.isEmpty()) {
        const supporto::Esito esito = supporto::Eseguo(srecInfo, {File("NUL.F93")});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_FALSE(esito.errori.contains(QStringLiteral("checksum"))) << esito.errori.toStdString();
    }
}

// Corrects the same image twice, once with CR LF ends and once as LF with the last line end cut
// off. The two results must differ in line ends alone, so the first one, converted the same way,
// serves as the expected value.
TEST_F(Identificativo, LineEndsAndAnImageWithoutParameterFileKept)
{
    // LF line ends and no final line end stay as they are; no parameter file is made.
    QByteArray lf = immagine;
    lf.replace("\r\n", "\n");
    lf.chop(1);
    ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/LF.F93"), lf);
    // LF.F93 has no parameter file beside it, and that is no reason to refuse: the image alone is
    // corrected, and the last check makes sure no LF.M93 appears.
    ASSERT_TRUE(ecu::images::CorreggoOVQRDW(File("LF.F93"), QStringLiteral("V93AA001002")));
    ASSERT_TRUE(ecu::images::CorreggoOVQRDW(File("NUL.F93"), QStringLiteral("V93AA001002")));
    QByteArray atteso = Leggo("NUL.F93").replace("\r\n", "\n");
    atteso.chop(1);
    EXPECT_EQ(Leggo("LF.F93"), atteso);
    EXPECT_FALSE(QFileInfo::exists(File("LF.M93")));
}

// A file still holding NULs is never suggested a software for the default identifier: nothing
// is suggested and why is told, naming the file.
TEST_F(Identificativo, AFileThatCannotTakeTheDefaultIdentifierIsSuggestedNothingAndToldWhy)
{
    // 40 bytes are five records of 8, so the file ends before the identifier's last word in record
    // 8, and 5 is the count the refusal must report.
    ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.M93"), parametri.left(40));
    const ecu::images::SoftwareSuggerito s = LeggoNomeSoftware(Cartella() + QStringLiteral("NUL.F93"), QString(),
                                                  QString::fromLatin1(CodiceEcu));
    EXPECT_TRUE(s.ElencoSw.isEmpty());
    ASSERT_TRUE(s.NonCorretto.has_value());
    EXPECT_EQ(*s.NonCorretto, IdentificativoNonScritto::FinitoPrima(File("NUL.M93"), 5));
    EXPECT_EQ(TestoIdentificativoNonScritto(*s.NonCorretto),
              shell::TestoSegnalazioni("RECORD_IDENTIFICATIVO", {shell::PercorsoMostrato(File("NUL.M93")), QStringLiteral("5")}));
    // The image itself could have been corrected, but it must stay as it was: with the parameter
    // file refused, writing the image alone would leave the two disagreeing.
    EXPECT_EQ(Leggo("NUL.F93"), immagine);
}

// A byte of the identifier's 12 that no record carries refuses the image, the reason naming
// the file and the first address missing; nothing is written.
TEST_F(Identificativo, AByteOfTheIdentifierInNoRecordIsToldWithTheFileAndItsAddress)
{
    // indirizzo and valore are the same address twice, as the text shown to the user and as the
    // number kept in the refusal.
    struct Caso { const char *nome; QStringList righe; const char *indirizzo; std::uint32_t valore; };
    // The address expected is the first one missing from 0xE0004 to 0xE000F, not simply the end of
    // a record. Eight bytes from 0xE0000 reach 0xE0007, so 0xE0008 is missing; fifteen reach
    // 0xE000E, so only the zero byte at 0xE000F is. A record starting at 0xE0006 already fails at
    // 0xE0004.
    const Caso casi[] = {
        {"record ending at 0xE0008", {supporto::S2(0xE0000, QByteArray(8, '\0'))}, "0xE0008", 0xE0008},
        {"first record at 0xE0006", {supporto::S2(0xE0006, QByteArray(20, '\0'))}, "0xE0004", 0xE0004},
        {"a hole at 0xE000A",
         {supporto::S2(0xE0000, QByteArray(10, '\0')), supporto::S2(0xE000B, QByteArray(10, '\0'))}, "0xE000A", 0xE000A},
        {"the zero byte missing", {supporto::S2(0xE0000, QByteArray(15, '\0'))}, "0xE000F", 0xE000F},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Scrivo(ambiente.cartella, Cartella() + QStringLiteral("CORTA.F93"), c.righe);
        const QByteArray prima = Leggo("CORTA.F93");
        IdentificativoNonScritto rifiuto;
        EXPECT_FALSE(CorreggoOVQRDW(File("CORTA.F93"), QStringLiteral("V93AA001002"), &rifiuto));
        EXPECT_EQ(rifiuto, IdentificativoNonScritto::SenzaIndirizzo(File("CORTA.F93"), c.valore));
        const QString motivo = TestoIdentificativoNonScritto(rifiuto);
        EXPECT_EQ(motivo, shell::TestoSegnalazioni("INDIRIZZO_IDENTIFICATIVO", {shell::PercorsoMostrato(File("CORTA.F93")),
                                                                                QLatin1String(c.indirizzo)}));
        EXPECT_EQ(Leggo("CORTA.F93"), prima);
    }
}

// The parameter file beside the image is read as every working file is: LF ends and comment
// lines are taken, the identifier's words going into records 3 to 8 and every other byte as it
// was; a file that ends before record 8 refuses both files, the reason naming it.
TEST_F(Identificativo, TheParameterFileBesideIsReadByTheWorkingFilesRule)
{
    const char *parole[] = {"022073", "013121", "016688", "012337", "012336", "012800"};
    QByteArray conParole;
    // Builds the expected file from the original. The input ends in a line feed, so split gives an
    // empty last piece, which is skipped; left(6) drops the CR that split leaves on each line. n
    // is the number of the record about to be added, and 3 to 8 take parole[0] to parole[5].
    for (const QByteArray &riga : parametri.split('\n')) {
        if (riga.isEmpty())
            continue;
        const int n = int(conParole.count('\n')) + 1;
        conParole += (n >= 3 && n <= 8 ? QByteArray(parole[n - 3]) : riga.left(6)) + "\r\n";
    }
    struct Caso
    {
        const char *nome;
        QByteArray gemello;
        QByteArray atteso;     // empty: refused
        int record;            // the records a refused file holds
    };
    QByteArray lf = parametri, lfAtteso = conParole;
    lf.replace("\r\n", "\n");
    lfAtteso.replace("\r\n", "\n");
    const QByteArray commento = "* written by hand\r\n";
    // In the second case one comment line opens the file and another falls after 24 bytes, between
    // records 3 and 4. The words must be placed by counting records and not lines, and both
    // comments must come back unchanged.
    const Caso casi[] = {
        {"LF line ends", lf, lfAtteso, 0},
        {"comment lines", commento + parametri.left(24) + commento + parametri.mid(24), commento + conParole.left(24) + commento + conParole.mid(24), 0},
        {"five records", parametri.left(40), QByteArray(), 5},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Both files are written again for each case, because an accepted case leaves the
        // identifier in them and the next one would no longer start from NULs.
        ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.F93"), immagine);
        ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.M93"), c.gemello);
        IdentificativoNonScritto rifiuto;
        EXPECT_EQ(CorreggoOVQRDW(File("NUL.F93"), QStringLiteral("V93AA001002"), &rifiuto), !c.atteso.isEmpty());
        if (c.atteso.isEmpty()) {
            EXPECT_EQ(Leggo("NUL.M93"), c.gemello);
            EXPECT_EQ(Leggo("NUL.F93"), immagine);
            EXPECT_EQ(rifiuto, IdentificativoNonScritto::FinitoPrima(File("NUL.M93"), c.record));
            EXPECT_EQ(TestoIdentificativoNonScritto(rifiuto), shell::TestoSegnalazioni("RECORD_IDENTIFICATIVO",
                                                       {shell::PercorsoMostrato(File("NUL.M93")), QString::number(c.record)}));
        } else {
            EXPECT_EQ(Leggo("NUL.M93"), c.atteso);
            EXPECT_EQ(ecu::images::LeggoSoftwareS19(File("NUL.F93")), QStringLiteral("V93AA001002"));
        }
    }
}

// A parameter file beside the image that holds a line the one reader of the record files
// refuses (a blank line where a record was lost, a line holding no number), before record 8
// or after it, refuses both files at that line: no record is shifted under the identifier and
// no damage is written over.
TEST_F(Identificativo, TheParameterFileBesideWithALineThatIsNoRecordRefusesBothFilesAtThatLine)
{
    struct Caso
    {
        const char *nome;
        QByteArray gemello;
        // Counted from 1 over the lines of the file, comments included, so it may differ from the
        // record number.
        int riga;
        const char *testo;
    };
    const QByteArray nota = "* written by hand\r\n";
    const Caso casi[] = {
        {"a blank line among records 3 to 8", parametri.left(24) + "\r\n" + parametri.mid(24), 4, ""},
        {"a blank line after them", parametri.left(80) + "\r\n" + parametri.mid(80), 11, ""},
        {"a line holding no number", parametri.left(32) + "00X000\r\n" + parametri.mid(40), 5, "00X000"},
        {"after a note", nota + parametri.left(80) + "      \r\n" + parametri.mid(88), 12, "      "},
        {"a blank last line", parametri + "\r\n", int(parametri.count('\n')) + 1, ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.F93"), immagine);
        ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.M93"), c.gemello);
        IdentificativoNonScritto rifiuto;
        EXPECT_FALSE(CorreggoOVQRDW(File("NUL.F93"), QStringLiteral("V93AA001002"), &rifiuto));
        EXPECT_EQ(rifiuto, IdentificativoNonScritto::FileNonLetto(
                               shell::CausaFile::RigaNonParola(File("NUL.M93"), c.riga, QLatin1String(c.testo))));
        EXPECT_EQ(TestoIdentificativoNonScritto(rifiuto),
                  shell::TestoSegnalazioni("RIGA_NON_PAROLA", {shell::PercorsoMostrato(File("NUL.M93")),
                                                               QString::number(c.riga), QLatin1String(c.testo)}));
        EXPECT_EQ(Leggo("NUL.M93"), c.gemello);
        EXPECT_EQ(Leggo("NUL.F93"), immagine);
    }
}

TEST_F(Identificativo, RecordLinesAreReadSoundAndUntouchedLinesGoBackByteForByte)
{
    CopioTesti(ambiente.cartella);
    // The image's lines, and its 0xE0000 record as it is to be written: the identifier and
    // its zero byte from 0xE0004, built here from the record's bytes.
    const QStringList righe = supporto::Righe(immagine);
    // Finds the index of the 0xE0000 record. The length test comes first so that righe[k] is never
    // read past the end, and the ASSERT ends the test if there is no such record.
    qsizetype k = 0;
    while (k < righe.size() && !(righe[k].startsWith(QStringLiteral("S2")) && righe[k].mid(4, 6) == QStringLiteral("0E0000")))
        ++k;
    ASSERT_LT(k, righe.size());
    QByteArray dati = QByteArray::fromHex(righe[k].mid(10, righe[k].size() - 12).toLatin1());
    // The explicit length 12 takes the eleven characters and the literal's terminating NUL, which
    // serves as the identifier's zero byte. Offset 4 is 0xE0004 within a record starting at
    // 0xE0000.
    dati.replace(4, 12, QByteArray("V93AA001002", 12));
    const QString patchato = supporto::S2(0xE0000, dati);
    // Lines joined with their own ends; the 0xE0000 record as it stands or as it is to be written.
    const auto unisco = [&](QStringList testi, const QList<QByteArray> &fini, bool patch) {
        if (patch)
            testi.replace(testi.indexOf(righe[k]), patchato);
        QByteArray b;
        for (qsizetype i = 0; i < testi.size(); ++i)
            b += testi[i].toLatin1() + fini.value(i, "\r\n");
        return b;
    };
    const QString s1 = supporto::Record('1', 0x1000, "\x01\x02");
    QStringList conS1 = righe, conNota = righe, conVuota = righe, danneggiata = righe, esadecimale = righe, corta = righe,
                tipoDanneggiato = righe, conTesto = righe;
    conS1.insert(1, s1);
    conNota.insert(1, QStringLiteral("; a note "));
    conVuota << QString() << QStringLiteral(" ");
    // Index k + 1 is line k + 2 counted from 1, the line after the identifier's record. Damage
    // there must refuse the image too, although nothing would be written into that line.
    danneggiata[k + 1] = supporto::ChecksumErrato(danneggiata[k + 1]);
    // Character 20 lies inside the identifier's digits (18 to 41), so the record to be rewritten
    // is itself unreadable.
    esadecimale[k].replace(20, 1, u'G');
    // The count 06 announces six bytes and only one follows. Inserted at index k, it is line k +
    // 1.
    corta.insert(k, QStringLiteral("S2060E"));
    tipoDanneggiato[k].replace(1, 1, u'Z');
    conTesto.insert(1, QStringLiteral("Software 1.0"));
    const QList<QByteArray> miste{"\n", "\r\n", "\n"};
    // errata is the line to be refused, counted from 1; 0 means the image is accepted and must
    // come back with only the identifier's record changed.
    struct Caso { const char *nome; QStringList testi; QList<QByteArray> fini; int errata; };
    const Caso casi[] = {
        {"S1 record before", conS1, {}, 0},
        {"note line", conNota, {}, 0},
        {"blank lines after the end record", conVuota, {}, 0},
        {"LF and CR LF mixed", righe, miste, 0},
        {"wrong checksum after the record", danneggiata, {}, int(k + 2)},
        {"identifier record not hexadecimal", esadecimale, {}, int(k + 1)},
        {"record too short before it", corta, {}, int(k + 1)},
        {"identifier record of a damaged type", tipoDanneggiato, {}, int(k + 1)},
        {"text opening with S", conTesto, {}, 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QByteArray prima = unisco(c.testi, c.fini, false);
        ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/FORMA.F93"), prima);
        IdentificativoNonScritto rifiuto;
        EXPECT_EQ(CorreggoOVQRDW(File("FORMA.F93"), QStringLiteral("V93AA001002"), &rifiuto), c.errata == 0);
        EXPECT_EQ(Leggo("FORMA.F93"), c.errata ? prima : unisco(c.testi, c.fini, true));
        if (c.errata) {
            EXPECT_EQ(rifiuto, IdentificativoNonScritto::RigaDanneggiata(File("FORMA.F93"), c.errata));
            const QString motivo = TestoIdentificativoNonScritto(rifiuto);
            EXPECT_EQ(motivo, TestoRecordDanneggiato(File("FORMA.F93"), c.errata));
            EXPECT_TRUE(motivo.contains(QStringLiteral(", line %1 ").arg(c.errata))) << motivo.toStdString();
        } else {
            // After a success the refusal must still equal a default one, so a caller can tell the
            // outcomes apart by it.
            EXPECT_EQ(rifiuto, IdentificativoNonScritto{});
        }
    }
}

// The identifier and its zero byte go into the 12 bytes from 0xE0004 wherever the image's
// records carry them, whatever their type, length or letter case; every other byte as it was.
TEST_F(Identificativo, WrittenWhereverTheRecordsCarryItsBytes)
{
    const QStringList righe = supporto::Righe(immagine);
    // 120 is the image's whole content, sixty records of two bytes. Comparing the data instead of
    // the lines lets one expected value serve all the record layouts below.
    const QByteArray attesi = supporto::DatiDa(righe, 120).replace(4, 12, QByteArray("V93AA001002", 12));
    QStringList minuscole;
    // Only the hexadecimal digits are lowered; the S that opens the record stays a capital.
    for (const QString &riga : righe)
        minuscole << QStringLiteral("S") + riga.mid(1).toLower();
    struct Caso { const char *nome; QStringList righe; };
    // The record size decides how the twelve bytes are split: 2-byte records spread them over six
    // lines, and 8-byte ones over two, the first taking 0xE0004 to 0xE0007. Each line touched
    // needs its own new checksum, so all lines are checked afterwards.
    const Caso casi[] = {
        {"S1 records", supporto::ComeS1(righe)},
        {"2-byte S2 records", supporto::InRecordDi(righe, 2)},
        {"8-byte S2 records", supporto::InRecordDi(righe, 8)},
        {"16-byte S2 records", supporto::InRecordDi(righe, 16)},
        {"lower-case digits", minuscole},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Scrivo(ambiente.cartella, Cartella() + QStringLiteral("NUL.F93"), c.righe);
        ASSERT_TRUE(ecu::images::CorreggoOVQRDW(File("NUL.F93"), QStringLiteral("V93AA001002")));
        const QStringList dopo = supporto::Righe(Leggo("NUL.F93"));
        ASSERT_EQ(dopo.size(), c.righe.size());
        EXPECT_EQ(supporto::DatiDa(dopo, 120), attesi);
        for (const QString &riga : dopo)
            EXPECT_TRUE(ecu::images::ControlloRigaS19(riga)) << riga.toStdString();
        EXPECT_EQ(ecu::images::LeggoSoftwareS19(File("NUL.F93")), QStringLiteral("V93AA001002"));
        // The correction also put the words into NUL.M93; the original is restored so that the
        // next layout starts from the same parameter file. The image needs no restoring, being
        // written at the top of the loop.
        Scrivo(ambiente.cartella, Cartella() + QStringLiteral("NUL.M93"), supporto::Righe(parametri));
    }
}

TEST_F(Identificativo, AFileThatCannotBeRewrittenLeavesBothAsTheyWere)
{
    struct Caso
    {
        const char *nome;
        // prima creates the obstacle and dopo removes it. They act on the process and the shared
        // folder, so each prima needs its dopo before the next case runs.
        std::function<void()> prima, dopo;
    };
    const QString cartella = QFileInfo(File("NUL.F93")).absolutePath();
    rlimit limite{};
    getrlimit(RLIMIT_FSIZE, &limite);
    const Caso casi[] = {
        // A folder that takes no file (a read-only one; for a user who may write anywhere, a
        // full disk: no file larger than the image can be written).
        {"ReadOnlyOrFullFolder",
         [&] {
             QFile::setPermissions(cartella, QFile::ReadOwner | QFile::ExeOwner);
             // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignored,
             // it lets the write fail with EFBIG, the error the code under test has to handle.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit piccolo = limite;
             // Only the soft limit is lowered. The hard one stays, so an ordinary user can raise
             // the soft limit again in dopo.
             piccolo.rlim_cur = rlim_t(immagine.size() + 16);
             setrlimit(RLIMIT_FSIZE, &piccolo);
         },
         [&] {
             setrlimit(RLIMIT_FSIZE, &limite);
             std::signal(SIGXFSZ, SIG_DFL);
             QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }},
        {"ParameterFileTooShort", [&] { ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.M93"), "000001\r\n000002\r\n"); },
         [&] { ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/NUL.M93"), parametri); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        c.prima();
        // Read after prima, because one of the cases replaces this very file: what must survive is
        // the state just before the call.
        const QByteArray gemello = Leggo("NUL.M93");
        EXPECT_FALSE(ecu::images::CorreggoOVQRDW(File("NUL.F93"), QStringLiteral("V93AA001002")));
        // The results are read before dopo, which in the second case writes the original parameter
        // file back and would hide a change. The comparisons wait until after it, so no report is
        // written while the file size limit is in force.
        const QByteArray dopoImmagine = Leggo("NUL.F93"), dopoGemello = Leggo("NUL.M93");
        c.dopo();
        EXPECT_EQ(dopoImmagine, immagine);
        EXPECT_EQ(dopoGemello, gemello);
        // Just NUL.F93 and NUL.M93: a failed rewrite must not leave a working copy in the folder.
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(), 2);
    }
    // A 0xE0000 record too short for the identifier: nothing written.
    Scrivo(ambiente.cartella, Cartella() + QStringLiteral("CORTA.F93"), {supporto::S2(0xE0000, QByteArray(8, '\0'))});
    const QByteArray corta = Leggo("CORTA.F93");
    EXPECT_FALSE(ecu::images::CorreggoOVQRDW(File("CORTA.F93"), QStringLiteral("V93AA001002")));
    EXPECT_EQ(Leggo("CORTA.F93"), corta);
}

// Each kind of refusal from a small pair of files: the value names the file with what goes with
// its kind, the words are the language file's for it, and both files stay as they were.
TEST_F(Identificativo, EachRefusalIsAValueOfItsKindNamingTheFile)
{
    using Tipo = IdentificativoNonScritto::Tipo;
    CopioTesti(ambiente.cartella);
    const QString f93 = File("K.F93"), m93 = File("K.M93");
    const QString mostratoF = shell::PercorsoMostrato(f93), mostratoM = shell::PercorsoMostrato(m93);
    // The refusal carries the system's own error text, so it is taken from strerror here and not
    // spelled out, as it may vary with the system and language.
    const QString troppoGrande = QString::fromLocal8Bit(std::strerror(EFBIG));
    QStringList danneggiata = supporto::Righe(immagine);
    danneggiata[1] = supporto::ChecksumErrato(danneggiata[1]);
    struct Caso
    {
        const char *nome;
        QStringList immagine;        // the image's lines (none: no image)
        QByteArray gemello;          // the parameter file beside it ("": none)
        IdentificativoNonScritto atteso;
        QString parole;
        bool soloUtente = false;     // made by permissions, which the superuser passes
        rlim_t limite = 0;           // the medium takes no more bytes in a file (0: any)
    };
    const Caso casi[] = {
        {"DamagedRecordLine", danneggiata, parametri, IdentificativoNonScritto::RigaDanneggiata(f93, 2),
         shell::TestoSegnalazioni("RECORD_DANNEGGIATO", {mostratoF, QStringLiteral("2")})},
        {"AddressNotCarried", {supporto::S2(0xE0000, QByteArray(8, '\0'))}, QByteArray(),
         IdentificativoNonScritto::SenzaIndirizzo(f93, 0xE0008),
         shell::TestoSegnalazioni("INDIRIZZO_IDENTIFICATIVO", {mostratoF, QStringLiteral("0xE0008")})},
        {"RecordsMissing", supporto::Righe(immagine), parametri.left(32), IdentificativoNonScritto::FinitoPrima(m93, 4),
         shell::TestoSegnalazioni("RECORD_IDENTIFICATIVO", {mostratoM, QStringLiteral("4")})},
        {"ImageMissing", {}, parametri, IdentificativoNonScritto::FileNonLetto(shell::CausaFile::FileMancante(f93)),
         shell::TestoSegnalazioni("FILE_MANCANTE", {mostratoF})},
        {"ParameterFileUnreadable", supporto::Righe(immagine), parametri,
         IdentificativoNonScritto::FileNonLetto(shell::CausaFile::FileIlleggibile(m93)),
         shell::TestoSegnalazioni("FILE_ILLEGGIBILE_SOLO", {mostratoM}), true},
        {"NotWritten", supporto::Righe(immagine), parametri, IdentificativoNonScritto::FileNonScritto(f93, troppoGrande),
         shell::TestoSegnalazioni("FILE_NON_SCRITTO", {mostratoF, troppoGrande}), false, 16},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The superuser can read a file whatever its permissions, so the unreadable file cannot be
        // produced and the case is passed over.
        if (c.soloUtente && ::geteuid() == 0)
            continue;
        // Both names are cleared first, since a case may want one of them absent and the previous
        // round may have left it.
        QFile::remove(f93);
        QFile::remove(m93);
        if (!c.immagine.isEmpty())
            Scrivo(ambiente.cartella, Cartella() + QStringLiteral("K.F93"), c.immagine);
        if (!c.gemello.isEmpty())
            ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/K.M93"), c.gemello);
        // Read before the permissions are taken away, as afterwards an ordinary user could not
        // read the parameter file.
        const QByteArray primaF = Leggo("K.F93"), primaM = Leggo("K.M93");
        if (c.soloUtente)
            QFile::setPermissions(m93, {});
        IdentificativoNonScritto rifiuto;
        bool scritto = true;
        {
            // The limit is needed for the one call only. Holding it in an optional inside this
            // block ends its life before the checks, which read the files again and may print.
            std::optional<testsupport::LimiteFile> limite;
            if (c.limite)
                limite.emplace(c.limite);
            scritto = CorreggoOVQRDW(f93, QStringLiteral("V93AA001002"), &rifiuto);
        }
        // Permissions come back before the final comparison, which has to open the parameter file
        // again.
        if (c.soloUtente)
            QFile::setPermissions(m93, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_FALSE(scritto);
        EXPECT_EQ(rifiuto, c.atteso);
        EXPECT_EQ(rifiuto.tipo, c.atteso.tipo);
        EXPECT_EQ(rifiuto.causa.tipo, c.atteso.causa.tipo);
        ASSERT_FALSE(c.parole.startsWith(u'['));
        EXPECT_EQ(TestoIdentificativoNonScritto(rifiuto), c.parole);
        EXPECT_EQ(Leggo("K.F93"), primaF);
        EXPECT_EQ(Leggo("K.M93"), primaM);
        // Checked apart from the contents: in the ImageMissing case the refused call must not have
        // created the image.
        EXPECT_EQ(QFileInfo::exists(f93), !c.immagine.isEmpty());
    }
    // Every kind is among the cases above.
    const Tipo tipi[] = {Tipo::RecordDanneggiato, Tipo::IndirizzoNonPortato, Tipo::RecordMancanti, Tipo::NonLetto,
                         Tipo::NonScritto};
    for (const Tipo t : tipi)
        EXPECT_TRUE(std::any_of(std::begin(casi), std::end(casi), [t](const Caso &c) { return c.atteso.tipo == t; }));
}

} // namespace
