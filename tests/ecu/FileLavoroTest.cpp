#include "Ambiente.h"

#include "ecu/FileLavoro.h"
#include "support/LimiteFile.h"
#include "support/TempFolder.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using ecu::FileRecord;
namespace FM = ecu::FileMappe;
namespace FP = ecu::FileParametri;

// A text and the value read from it; an empty optional means that the text is no number.
struct CasoLettura
{
    const char *testo;
    std::optional<double> valore;
};

// The minus may stand after zeros because the map row form writes it there, but a second one makes
// the text no number. A line end is tolerated and what follows the sixth character is ignored, so
// 000012345 reads as 12.
TEST(RegolaLettura, ReadsDigitsWithOneMinusAnywhere)
{
    const CasoLettura casi[] = {
        {"-00005", -5.0}, {"0000-5", -5.0}, {"00-0-5", std::nullopt}, {"00012X", std::nullopt},
        {"065535", 65535.0}, {"000000", 0.0}, {"-32768", -32768.0}, {"008197", 8197.0},
        {" 00001", std::nullopt}, {"0001.5", std::nullopt}, {"000123\r\n", 123.0},
        {"000012345", 12.0},   // only the first 6 characters count
    };
    for (const CasoLettura &c : casi)
        EXPECT_EQ(ecu::LeggoValore(QByteArray(c.testo)), c.valore) << c.testo;
}

// One line of a working file through the one line reader: what it is, the value it holds
// and whether it fills a whole 8-character record.
struct CasoRiga
{
    const char *nome;
    QByteArray riga;
    ecu::RigaLavoro::Esito esito;
    double valore;
    bool recordIntero;
};

TEST(LetturaRiga, EveryLineIsAValueACommentAnEmptyLineOrNoNumber)
{
    using E = ecu::RigaLavoro::Esito;
    // A whole record needs a value in six characters and then CR LF: 000123 with two blanks also
    // has 8 characters and is still not one, nor is a line ended by LF alone. A minus without
    // digits is the value 0, and lines without a value report 0 too, so esito must be looked at
    // before valore. A star makes a comment only in the first column.
    const CasoRiga casi[] = {
        {"value in range", "000123\r\n", E::Valore, 123, true},
        {"top of six characters", "999999\r\n", E::Valore, 999999, true},
        {"unsigned word", "065535\r\n", E::Valore, 65535, true},
        {"leading minus", "-00005\r\n", E::Valore, -5, true},
        {"minus inside", "0000-5\r\n", E::Valore, -5, true},
        {"two minus signs", "-0-005\r\n", E::NonNumero, 0, false},
        {"plus sign", "+00005\r\n", E::NonNumero, 0, false},
        {"decimal point", "0001.5\r\n", E::NonNumero, 0, false},
        {"letter", "00012X\r\n", E::NonNumero, 0, false},
        {"leading blank", " 00123\r\n", E::NonNumero, 0, false},
        {"blank inside", "00 123\r\n", E::NonNumero, 0, false},
        {"blanks only", "      \r\n", E::NonNumero, 0, false},
        {"trailing blanks past six", "000123  ", E::Valore, 123, false},
        {"short line", "12\r\n", E::Valore, 12, false},
        {"short negative", "-7\r\n", E::Valore, -7, false},
        {"minus alone", "-\r\n", E::Valore, 0, false},
        {"long line: first six count", "000012345\r\n", E::Valore, 12, false},
        {"LF end", "000123\n", E::Valore, 123, false},
        {"CR end", "000123\r", E::Valore, 123, false},
        {"no end", "000123", E::Valore, 123, false},
        {"CR CR LF end", "000123\r\r\n", E::Valore, 123, false},
        {"comment", "* saved by hand\r\n", E::Commento, 0, false},
        {"comment of one star", "*\r\n", E::Commento, 0, false},
        {"star later is no comment", "0*0001\r\n", E::NonNumero, 0, false},
        {"blank before a star is no comment", " *\r\n", E::NonNumero, 0, false},
        {"empty line", "\r\n", E::Vuota, 0, false},
        {"empty line LF", "\n", E::Vuota, 0, false},
        {"nothing", "", E::Vuota, 0, false},
    };
    for (const CasoRiga &c : casi) {
        const ecu::RigaLavoro letta = ecu::LeggoRiga(c.riga);
        EXPECT_EQ(letta.esito, c.esito) << c.nome;
        EXPECT_EQ(letta.valore, c.valore) << c.nome;
        EXPECT_EQ(letta.RecordIntero(), c.recordIntero) << c.nome;
        // The text must have lost its whole line end, both CRs of CR CR LF included.
        EXPECT_FALSE(letta.testo.endsWith('\n') || letta.testo.endsWith('\r')) << c.nome;
        // The same line read as text gives the same verdict.
        const ecu::RigaLavoro testo = ecu::LeggoRiga(QString::fromLatin1(c.riga));
        EXPECT_EQ(testo.esito, c.esito) << c.nome;
        EXPECT_EQ(testo.valore, c.valore) << c.nome;
        EXPECT_EQ(ecu::RigaCommento(c.riga), c.esito == E::Commento) << c.nome;
        EXPECT_EQ(ecu::RigaCommento(QString::fromLatin1(c.riga)), c.esito == E::Commento) << c.nome;
    }
}

// One value in both forms. They differ only for negative numbers that leave room for zeros, so
// -32768 is the same in both.
struct CasoForma
{
    double valore;
    const char *standard;
    const char *rigaMappa;
};

TEST(FormeScrittura, StandardAndMapRowFormsAreSixCharacters)
{
    const CasoForma casi[] = {
        {123, "000123", "000123"}, {65535, "065535", "065535"}, {-123, "-00123", "00-123"},
        {-1, "-00001", "0000-1"},  {-5, "-00005", "0000-5"},    {0, "000000", "000000"},
        {32767, "032767", "032767"}, {-32768, "-32768", "-32768"},
    };
    for (const CasoForma &c : casi) {
        // The standard form puts the minus first and pads after it, the map row form pads first:
        // -123 becomes -00123 and 00-123.
        EXPECT_EQ(ecu::FormaStandard(c.valore), QByteArray(c.standard)) << c.valore;
        EXPECT_EQ(ecu::FormaRigaMappa(std::int32_t(c.valore)), QByteArray(c.rigaMappa)) << c.valore;
        // Reading back does not need to know which form wrote the record.
        EXPECT_EQ(ecu::LeggoValore(ecu::FormaStandard(c.valore)), c.valore);
        EXPECT_EQ(ecu::LeggoValore(ecu::FormaRigaMappa(std::int32_t(c.valore))), c.valore);
    }
}

// Six characters are all a record holds: both forms spell every value up to their edges and
// refuse anything past them (rounded first), never cutting it to its last digits.
TEST(FormeScrittura, AValuePastSixCharactersIsRefused_NeverCut)
{
    struct Sano
    {
        double valore;
        const char *standard;
    };
    // Rounding comes before the range check: 999999.4 becomes 999999 and fits, while 999999.5 in
    // the list below becomes 1000000 and is refused. The negative end has one digit less because
    // the minus takes a place.
    const Sano sani[] = {
        {999999, "999999"}, {-99999, "-99999"}, {999999.4, "999999"}, {-99999.4, "-99999"}, {0.4, "000000"},
    };
    for (const Sano &c : sani) {
        EXPECT_EQ(ecu::FormaStandard(c.valore), QByteArray(c.standard)) << c.valore;
        // The map row form takes an integer, so here the rounding is done before the call.
        EXPECT_EQ(ecu::FormaRigaMappa(std::int32_t(std::round(c.valore))).size(), ecu::LunghezzaValore) << c.valore;
    }
    // -99999.5 rounds away from zero to -100000, which needs seven characters. NaN and infinity
    // have no digits to write and must be refused as well.
    const double fuori[] = {1000000, 999999.5, 1234567, -100000, -99999.5, -123456, std::nan(""), INFINITY};
    for (double v : fuori) {
        EXPECT_THROW(ecu::FormaStandard(v), ecu::ErroreValore) << v;
        // EXPECT_THROW discards the exception, so the call is repeated to read the limits it
        // carries.
        try {
            ecu::FormaStandard(v);
        } catch (const ecu::ErroreValore &e) {
            EXPECT_EQ(e.minimo(), -99999) << v;
            EXPECT_EQ(e.massimo(), 999999) << v;
        }
    }
    for (std::int32_t v : {1000000, -100000, 1234567})
        EXPECT_THROW(ecu::FormaRigaMappa(v), ecu::ErroreValore) << v;
}

TEST(FormeScrittura, EcuWordSurvivesRecordAndBack)
{
    // The words lie on both sides of the sign bit. As signed, 0x8001 is -32767 and comes back from
    // the record as 0x8001; as unsigned it is 32769 and gives the same word.
    for (std::uint16_t parola : {0x0000, 0x0001, 0x7FFF, 0x8000, 0x8001, 0xFFFF}) {
        const double conSegno = ecu::ParolaInValore(parola, true);
        EXPECT_EQ(ecu::ValoreInParola(*ecu::LeggoValore(ecu::FormaStandard(conSegno))), parola);
        EXPECT_EQ(ecu::ValoreInParola(ecu::ParolaInValore(parola, false)), parola);
    }
    EXPECT_EQ(ecu::FormaStandard(ecu::ParolaInValore(0x8000, true)), "-32768");
    EXPECT_EQ(ecu::FormaStandard(ecu::ParolaInValore(0xFFFF, true)), "-00001");
    EXPECT_EQ(ecu::FormaRigaMappa(std::int32_t(ecu::ParolaInValore(0xFFFF, true))), "0000-1");
    EXPECT_EQ(ecu::FormaStandard(ecu::ParolaInValore(0xFFFF, false)), "065535");
}

// A record stands for one word in either form its writers write: the negative forms are the
// word + 65536; anything outside -32768..65535, or not numeric, stands for none.
TEST(RegolaLettura, AWordInEitherForm_NegativeIsTheWordPlus65536)
{
    const std::pair<const char *, std::optional<std::uint16_t>> casi[] = {
        {"0000-1", 0xFFFF}, {"-00001", 0xFFFF}, {"065535", 0xFFFF}, {"-32768", 0x8000}, {"032768", 0x8000},
        {"000000", 0x0000}, {"032767", 0x7FFF}, {"065536", std::nullopt}, {"999999", std::nullopt},
        {"-32769", std::nullopt}, {"-99999", std::nullopt}, {"xx12ab", std::nullopt}, {"abcdef", std::nullopt},
    };
    // 0000-1 and -00001 both give -1 + 65536 = 65535, which is 0xFFFF, the same word as 065535.
    // 065536 and -32769 are one step past either end.
    for (const auto &[testo, parola] : casi)
        EXPECT_EQ(ecu::ParolaDelTesto(QByteArray(testo)), parola) << testo;
    // A number with a fraction stands for no word either.
    EXPECT_EQ(ecu::ParolaLetta(1.5), std::nullopt);
}

// The enable byte by its masks (the ECU's answer and the offline editor's line 2), the online
// screen's looser reading of a map file's line 2, and the word of the flags alone that the map
// send and the offline save write.
TEST(ParolaAbilitazione, ReadByItsMasks_TheOnlineFileReaderByItsBits_WrittenAsTheFlagsAlone)
{
    // In these rows tabella needs bits 0 and 2 together (5) and autoadattativita bits 1 and 3
    // together (10), so 0x04 gives neither. The masks also want the upper four bits clear, which
    // the online file reader does not ask: 0x15 is nothing to the first and tabella to the second.
    // A stray low bit changes nothing: 0x07 is still tabella alone.
    const struct
    {
        int parola;
        FM::FlagAbilitazione maschere, fileOnline;
    } letture[] = {
        {0x00, {false, false}, {false, false}}, {0x05, {true, false}, {true, false}},
        {0x0A, {false, true}, {false, true}},   {0x0F, {true, true}, {true, true}},
        {0x15, {false, false}, {true, false}},  {0x1F, {false, false}, {true, true}},
        {0x25, {false, false}, {true, false}},  {0x4A, {false, false}, {false, true}},
        {0x07, {true, false}, {true, false}},   {0x0B, {false, true}, {false, true}},
        {0x04, {false, false}, {false, false}}, {0xF0, {false, false}, {false, false}},
    };
    for (const auto &c : letture) {
        EXPECT_EQ(FM::LeggoAbilitazione(c.parola), c.maschere) << c.parola;
        EXPECT_EQ(FM::LeggoAbilitazioneFileOnline(c.parola), c.fileOnline) << c.parola;
    }
    for (bool tabella : {false, true})
        for (bool autoadattativita : {false, true}) {
            // The written word carries only these bits, so even the stricter reading gives back
            // the same flags; both together make 15.
            const int parola = FM::ParolaAbilitazione({tabella, autoadattativita});
            EXPECT_EQ(parola, (tabella ? 5 : 0) + (autoadattativita ? 10 : 0));
            EXPECT_EQ(FM::LeggoAbilitazione(parola), (FM::FlagAbilitazione{tabella, autoadattativita}));
        }
}

TEST(Numerazione, RecordsFollowTheEcuAddresses)
{
    // Addresses go up by 2 for each record: record 161 lies at 0xE0000 + 160 * 2 = 0xE0140, and
    // 0xE1864 is record 6244 / 2 + 1 = 3123, the last one.
    EXPECT_EQ(FP::Record(0xE0000), 1);
    EXPECT_EQ(FP::Record(0xE1864), FP::NumeroRecord);
    EXPECT_EQ(FP::Indirizzo(161), 0xE0140u);
    // The unsigned block runs from 481 to 489; the records just outside it pin both edges.
    EXPECT_TRUE(FP::SenzaSegno(481));
    EXPECT_TRUE(FP::SenzaSegno(489));
    EXPECT_FALSE(FP::SenzaSegno(480));
    EXPECT_FALSE(FP::SenzaSegno(490));
    // Grids of 16 by 16 follow one another: the second starts 256 records on, at 1283, and the
    // last cell of the last one is 1027 + 512 + 256 + 255 = 2050.
    EXPECT_EQ(FP::RecordDeformazione(0, 0, 0, 0), 1027);
    EXPECT_EQ(FP::RecordDeformazione(0, 1, 0, 0), 1283);
    EXPECT_EQ(FP::RecordDeformazione(1, 1, 15, 15), 2050);
    EXPECT_EQ(FM::Riga(0x960), 1);
    EXPECT_EQ(FM::Riga(0x9FE), 80);
    EXPECT_EQ(FM::RigaCella(FM::MappaBenzina, 0, 0), 81);
    EXPECT_EQ(FM::RigaCella(FM::MappaArricchimento, 0, 0), 337);
    EXPECT_EQ(FM::RigaCella(FM::MappaStati, 15, 15), FM::NumeroRighe);
    EXPECT_EQ(FM::SottoIdentificatore(FM::MappaStati, 15), 0x3F);
}

class FileRecordTest : public ecutest::AmbienteEcu
{
protected:
    // A file of n records, record i holding value(i) in the standard form.
    QString Creo(const QString &nome, int n, const std::function<double(int)> &valore)
    {
        QByteArray b;
        for (int i = 1; i <= n; ++i)
            b += ecu::FormaStandard(valore(i)) + "\r\n";
        cartella.write(nome, b);
        return cartella.file(nome);
    }
    // gtest builds a new fixture for each test, so each has its own folder and the file names can
    // repeat.
    testsupport::TempFolder cartella;
};

TEST_F(FileRecordTest, ParameterFile_EditedByRecordNumberKeepsLengthAndLineEnds)
{
    const QString percorso = Creo("ORBMAPPA.TMP", FP::NumeroRecord, [](int i) { return i % 7 - 3; });
    const QByteArray prima = cartella.read("ORBMAPPA.TMP");
    // 3123 records of 8 bytes each.
    ASSERT_EQ(prima.size(), 24984);
    {
        FileRecord file(percorso);
        EXPECT_EQ(file.NumeroRecord(), FP::NumeroRecord);
        EXPECT_EQ(file.Valore(161), 161 % 7 - 3);
        file.ScrivoValore(161, -1234);
        file.ScrivoValore(FP::NumeroRecord, 65535);
        EXPECT_EQ(file.Valore(161), -1234);
    }
    // Read back only after the block above has closed the file. Record 161 starts at byte 160 * 8
    // = 1280.
    const QByteArray dopo = cartella.read("ORBMAPPA.TMP");
    ASSERT_EQ(dopo.size(), prima.size());
    EXPECT_EQ(dopo.mid(160 * 8, 8), QByteArray("-01234\r\n"));
    EXPECT_EQ(dopo.right(8), QByteArray("065535\r\n"));
    QByteArray atteso = prima;
    // Only six characters are replaced in the expected bytes, so the comparison also shows that
    // the line ends and the other records are untouched.
    atteso.replace(160 * 8, 6, "-01234");
    atteso.replace(atteso.size() - 8, 6, "065535");
    EXPECT_EQ(dopo, atteso);
}

TEST_F(FileRecordTest, RecordOutsideTheFileOrMissingFileThrows)
{
    const QString percorso = Creo("MAPPA.TMP", 3, [](int) { return 0; });
    FileRecord file(percorso);
    // Records count from 1, so in a file of 3 both 0 and 4 are outside. Scrivo must neither make
    // the file longer nor take a text of fewer than six characters.
    EXPECT_THROW(file.Testo(0), ecu::ErroreFile);
    EXPECT_THROW(file.Testo(4), ecu::ErroreFile);
    EXPECT_THROW(file.Scrivo(4, "000001"), ecu::ErroreFile);
    EXPECT_THROW(file.Scrivo(1, "01"), ecu::ErroreFile);
    EXPECT_THROW(FileRecord(cartella.file("ASSENTE.TMP")), ecu::ErroreFile);
    // Opening in the default mode must not create a file that was missing.
    EXPECT_FALSE(cartella.exists("ASSENTE.TMP"));
}

TEST_F(FileRecordTest, ReadOnlyFile_IsReadByNumberButNeverWritten)
{
    const QString percorso = Creo("SET.M93", 4, [](int i) { return -i; });
    QFile::setPermissions(percorso, QFileDevice::ReadOwner);
    {
        // Reading alone is asked for, as the file's permissions allow no more; both ways of
        // writing must then throw.
        FileRecord file(percorso, FileRecord::Apertura::Lettura);
        EXPECT_EQ(file.Valore(4), -4);
        EXPECT_THROW(file.ScrivoValore(1, 5), ecu::ErroreFile);
        EXPECT_THROW(file.Aggiungo("000001"), ecu::ErroreFile);
    }
    EXPECT_EQ(cartella.read("SET.M93").left(8), QByteArray("-00001\r\n"));
    // The write permission is given back so that nothing after the checks meets a read-only file.
    QFile::setPermissions(percorso, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A medium that takes no more bytes: the record written says the system's reason, never Qt's
// text without one.
TEST_F(FileRecordTest, FullMedium_TheAppendNamesTheSystemsReason)
{
    const QString percorso = Creo("LETTURA.TMP", 2, [](int i) { return i; });
    FileRecord file(percorso, FileRecord::Apertura::Creo);
    QString motivo;
    {
        // Two records fill 16 bytes, so a third would pass the limit. The limit ends with this
        // block, before the comparison. If nothing were thrown, motivo would still be empty and
        // the test would fail.
        const testsupport::LimiteFile pieno(16);
        try {
            file.Aggiungo("000003");
        } catch (const ecu::ErroreFile &e) {
            motivo = e.motivo();
        }
    }
    // The wording depends on the platform and its locale, so it is asked of strerror and not
    // written out.
    EXPECT_EQ(motivo, QString::fromLocal8Bit(std::strerror(EFBIG)));
}

TEST_F(FileRecordTest, Append_AddsWholeLinesToANewFile)
{
    {
        FileRecord file(cartella.file("MAPPA.TMP"), FileRecord::Apertura::Creo);
        // One record in each form: a file may mix them, since both have the same length and the
        // same reader.
        file.Aggiungo(ecu::FormaRigaMappa(-5));
        file.Aggiungo(ecu::FormaStandard(7));
        EXPECT_EQ(file.NumeroRecord(), 2);
        EXPECT_EQ(file.Valore(1), -5);
    }
    EXPECT_EQ(cartella.read("MAPPA.TMP"), QByteArray("0000-5\r\n000007\r\n"));
}

TEST_F(FileRecordTest, LineByLineReaderSkipsCommentLines)
{
    cartella.write("A.A93", "* saved by hand\r\n000012\r\n*\r\n-00003\r\n");
    const ecu::RecordLetti letti = ecu::LeggoFileRecord(cartella.file("A.A93"), ecu::RegoleRecord::Righe(false));
    EXPECT_TRUE(letti.letti());
    EXPECT_EQ(letti.testi, (QList<QByteArray>{"000012", "-00003"}));
    EXPECT_EQ(letti.righe, (std::vector<int>{2, 4}));
    EXPECT_EQ(letti.note, 2);
}

class ChecksumTest : public FileRecordTest
{
protected:
    // A complete map file of zeros with the given lines set.
    QString Mappa(std::initializer_list<std::pair<int, int>> righe)
    {
        // Turned into a map so that each line number can be looked up while the file is built;
        // lines that are not given become 0.
        std::map<int, int> valori(righe.begin(), righe.end());
        return Creo("MAPPA.TMP", FM::NumeroRighe, [&](int i) { return valori.count(i) ? valori[i] : 0; });
    }
    int Checksum(std::initializer_list<std::pair<int, int>> righe)
    {
        ecu::AggiornoChecksumMappa(Mappa(righe));
        return ecu::stato().ChecksumImmagine;
    }
};

TEST_F(ChecksumTest, WorkedExample_WritesTheSumIntoLineOne)
{
    ecu::AggiornoChecksumMappa(Mappa({{2, 5}, {593, 2}}));
    EXPECT_EQ(ecu::stato().ChecksumImmagine, 8197);
    const QByteArray file = cartella.read("MAPPA.TMP");
    EXPECT_EQ(file.left(8), QByteArray("008197\r\n"));
    EXPECT_EQ(file.size(), 6784);
}

// The lines set in a map file of zeros and the checksum they must give.
struct CasoChecksum
{
    const char *cosa;
    std::vector<std::pair<int, int>> righe;
    int atteso;
};

TEST_F(ChecksumTest, LinesThatCountAndLinesThatDoNot)
{
    const CasoChecksum casi[] = {
        {"light lines 17..22 are left out", {{17, 100}, {18, 1}, {22, 9}}, 0},
        {"line 16 counts", {{16, 100}}, 100},
        {"line 23 counts", {{23, 3}}, 3},
        {"line 1 is not part of its own sum", {{1, 4000}}, 0},
        {"line 592 is added", {{592, 1024}}, 1024},
        {"four state codes packed, first highest", {{593, 1}, {594, 2}, {595, 3}, {596, 4}}, 0x1234},
        {"codes of 16 or more overlap, no masking", {{593, 1}, {594, 31}}, 0x1F00},
        {"negative words as two's complement", {{3, -1}}, 0xFFFF},
        {"the sum wraps at 65536", {{3, 65535}, {4, 2}}, 1},
    };
    for (const CasoChecksum &c : casi) {
        std::map<int, int> valori(c.righe.begin(), c.righe.end());
        // Mappa takes an initializer list and c.righe is a vector, so the file is built here. Creo
        // writes the whole file anew, so no line of the previous case remains.
        Creo("MAPPA.TMP", FM::NumeroRighe, [&](int i) { return valori.count(i) ? valori[i] : 0; });
        ecu::AggiornoChecksumMappa(cartella.file("MAPPA.TMP"));
        EXPECT_EQ(ecu::stato().ChecksumImmagine, c.atteso) << c.cosa;
    }
}

TEST_F(ChecksumTest, RecordThatIsNotNumericIsSkipped)
{
    Mappa({{3, 10}, {4, 20}});
    {
        FileRecord file(cartella.file("MAPPA.TMP"));
        file.Scrivo(4, "00012X");
    }
    ecu::AggiornoChecksumMappa(cartella.file("MAPPA.TMP"));
    EXPECT_EQ(ecu::stato().ChecksumImmagine, 10);
}

TEST_F(ChecksumTest, MapFileEditedByCellThenCheckedAgain)
{
    Mappa({{2, 5}, {593, 2}});
    const QString percorso = cartella.file("MAPPA.TMP");
    {
        FileRecord file(percorso);
        // Enrichment cell (row 3, cell 4) and the first state code of the last group.
        file.Scrivo(FM::RigaCella(FM::MappaArricchimento, 3, 4), ecu::FormaRigaMappa(-5));
        // Cell 12 opens the last group of four in its row, so its 7 weighs 7 * 4096 = 28672.
        file.ScrivoValore(FM::RigaCella(FM::MappaStati, 15, 12), 7);
        file.ScrivoValore(FM::PrimaRigaLight, 999);   // light lines do not count
    }
    ecu::AggiornoChecksumMappa(percorso);
    const int atteso = (5 + 8192 - 5 + (7 << 12)) & 0xFFFF;
    EXPECT_EQ(ecu::stato().ChecksumImmagine, atteso);
    FileRecord file(percorso);
    EXPECT_EQ(file.Valore(FM::RigaChecksum), atteso);
    EXPECT_EQ(file.Testo(FM::RigaChecksum), ecu::FormaStandard(atteso));
    EXPECT_EQ(file.NumeroRecord(), FM::NumeroRighe);
}

TEST_F(ChecksumTest, MissingFileLeavesChecksumAndDiskUntouched)
{
    // 1234 plays an earlier checksum: with no file to sum it must be kept, not set to 0.
    ecu::stato().ChecksumImmagine = 1234;
    ecu::AggiornoChecksumMappa(cartella.file("MAPPA.TMP"));
    EXPECT_EQ(ecu::stato().ChecksumImmagine, 1234);
    EXPECT_FALSE(cartella.exists("MAPPA.TMP"));
}

TEST_F(ChecksumTest, WorkingCopyPathsAreInTheProgramFolder)
{
    // Both paths follow PercorsoApp, so it must be set before they are asked for.
    shell::stato().PercorsoApp = cartella.path();
    EXPECT_EQ(FP::PercorsoLavoro(), cartella.file("ORBMAPPA.TMP"));
    EXPECT_EQ(FM::PercorsoLavoro(), cartella.file("MAPPA.TMP"));
}

} // namespace
