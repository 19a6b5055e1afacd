// The parameter image of a calibration set: the records written from a parameter file, the
// failures that keep the old image, the parameter file read back from an image, and what
// independent S-record tools make of a written image.
#include "Supporto.h"

#include "ecu/images/ImmagineS19.h"
#include "platform/Clock.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace programming;

namespace {

// The end record: type S8, count 04 (three address bytes and the checksum), address 000000. Its
// checksum is the complement of the low byte of the sum of count and address: 04 gives FB.
const QString FineImmagine = QStringLiteral("S804000000FB");
// Count 10 hex is 16 bytes: two of address, thirteen of data, one of checksum. The data are four
// 30 bytes, the date 14 12 20 26 with its decimal digits read as hexadecimal pairs, then five more
// 30 bytes. The bytes from the count on sum to 0x22C, and the complement of 2C is D3. The date
// must be the one SetUp gives the fake clock.
const QString IntestazioneImmagine = QStringLiteral("S010000030303030141220263030303030D3");

// A parameter file of the given records, CR LF after each.
QByteArray Parametri(const QStringList &record)
{
    return supporto::Testo(record);
}

// Despite the name the records count upwards: 000000, 000001 and so on to 000999, then from 000000
// again. Each is padded to six digits, so with its CR LF it takes eight bytes of the file.
QStringList Zeri(int n)
{
    QStringList r;
    for (int i = 0; i < n; ++i)
        r << QStringLiteral("%1").arg(i % 1000, 6, 10, QLatin1Char('0'));
    return r;
}

// Every test works in its own temporary folder under a fixed date. Scrivo goes from a parameter
// file to an image, SET.M93 to SET.F93, and Scritte gives that image's lines. Leggo goes the other
// way, IN.F93 to OUT.M93, and Lette gives the records obtained. The getters read the files afresh
// at each call, so they show whatever the last conversion left on disk.
class Immagine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The edition goes with the 93 that ends the names SET.M93 and SET.F93, and the clock is
        // stopped on the date that IntestazioneImmagine carries. Both are global state, so they
        // are set before any conversion runs.
        shell::ImpostoEdizione(QStringLiteral("93"));
        orologio.setDate(QDate(2026, 12, 14));
        platform::setClock(&orologio);
    }
    // The global clock points at a member of this fixture, so it is given up here, before the
    // member is destroyed; otherwise the pointer would outlive the clock.
    void TearDown() override { platform::setClock(nullptr); }

    // Replaces SET.M93 and converts it, returning the outcome code. SET.F93 is not touched
    // beforehand, so a test can put an old image there and see whether a failure keeps it.
    int Scrivo(const QByteArray &parametri)
    {
        cartella.write(QStringLiteral("SET.M93"), parametri);
        return ecu::images::ConvertoImmagineInS19(cartella.file(QStringLiteral("SET.M93")), Base());
    }
    // The path without an extension: the conversion itself completes it to SET.F93, the name
    // Scritte reads.
    QString Base() const { return cartella.file(QStringLiteral("SET")); }
    QStringList Scritte() const { return supporto::Righe(cartella.read(QStringLiteral("SET.F93"))); }
    // Every file of the folder but the parameter file and the image.
    QStringList Altri() const
    {
        // Folders are listed along with files, so a temporary of either kind left behind by a
        // conversion shows up. The two expected names are taken out whether or not they exist.
        QStringList nomi = QDir(cartella.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        nomi.removeAll(QStringLiteral("SET.M93"));
        nomi.removeAll(QStringLiteral("SET.F93"));
        return nomi;
    }
    // The result converts to bool only explicitly here, and true means that the image was accepted
    // and the parameter file written. OUT.M93 is not cleared first, so after a failure Lette would
    // give what was there before.
    bool Leggo(const QStringList &righe)
    {
        cartella.write(QStringLiteral("IN.F93"), supporto::Testo(righe));
        return bool(ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("IN.F93")), cartella.file(QStringLiteral("OUT.M93"))));
    }
    QStringList Lette() const { return supporto::Righe(cartella.read(QStringLiteral("OUT.M93"))); }

    platform::FakeClock orologio;
    testsupport::TempFolder cartella;
};

// The date stands at characters 16 to 23 of the header, after the type, the count, the address and
// four 30 bytes: 5 January 2027 gives 05012027, day and month padded to two digits. An empty
// parameter file is no failure: it gives an image of the header and the end record alone, the last
// line closed by CR LF too.
TEST_F(Immagine, HeaderCarriesTheDateOfWriting)
{
    EXPECT_EQ(ecu::images::RecordIntestazione(QDate(2026, 12, 14)), IntestazioneImmagine);
    EXPECT_EQ(ecu::images::RecordIntestazione(QDate(2027, 1, 5)).mid(16, 8), QStringLiteral("05012027"));
    ASSERT_EQ(Scrivo(QByteArray()), ecu::images::EsitoImmagine::Scritta);
    EXPECT_EQ(Scritte(), (QStringList{IntestazioneImmagine, FineImmagine}));
    EXPECT_TRUE(cartella.read(QStringLiteral("SET.F93")).endsWith("FB\r\n"));
}

TEST_F(Immagine, DataRecordsFollowOneAnotherFrom0xE0000InRecordsOf42Words)
{
    struct Caso
    {
        const char *nome;
        QStringList record;
        // An empty list skips the comparison of the texts altogether; the count and address of
        // every data record are still checked in the loop below.
        QStringList attesi;   // the data records; "" matches any record of the expected shape
        int numero;           // data records
    };
    // A record holds up to 42 words, so 43 take a second record and 3123 take 74 full ones (3108
    // words) and one of 15. In the first case the count is 3 address bytes, 4 data bytes and the
    // checksum, 08; the bytes sum to 0x215, and the complement of 15 is EA.
    const Caso casi[] = {
        {"1 and -1", {QStringLiteral("000001"), QStringLiteral("-00001")}, {QStringLiteral("S2080E00000001FFFFEA")}, 1},
        {"42 records", Zeri(42), {}, 1},
        {"43 records", Zeri(43), {}, 2},
        {"the whole parameter area", Zeri(3123), {}, 75},
    };
    for (const Caso &c : casi) {
        ASSERT_EQ(Scrivo(Parametri(c.record)), ecu::images::EsitoImmagine::Scritta) << c.nome;
        const QStringList righe = Scritte();
        // The two extra lines are the header and the end record. The assertion stops the test on a
        // wrong number, so the indexing below stays within the list.
        ASSERT_EQ(righe.size(), c.numero + 2) << c.nome;
        EXPECT_EQ(righe.front(), IntestazioneImmagine) << c.nome;
        EXPECT_EQ(righe.back(), FineImmagine) << c.nome;
        if (!c.attesi.isEmpty()) {
            EXPECT_EQ(righe.mid(1, c.numero), c.attesi) << c.nome;
        }
        for (int i = 1; i <= c.numero; ++i) {
            const bool ultimo = i == c.numero;
            // Only the last record may be short, and only when the words are no multiple of 42:
            // with exactly 42 the remainder is 0 and the record is full.
            const int parole = ultimo && c.record.size() % 42 ? int(c.record.size() % 42) : 42;
            // The count covers three address bytes, two bytes a word and the checksum: 42 words
            // give 88, written 58, and 15 words give 34, written 22.
            EXPECT_EQ(righe[i].mid(2, 2), QStringLiteral("%1").arg(3 + 2 * parole + 1, 2, 16, QLatin1Char('0')).toUpper()) << c.nome << i;
            // A full record carries 84 bytes, so addresses advance by 0x54: the second record
            // stands at 0xE0054 and the 75th at 0xE0000 + 84 * 74 = 0xE1848.
            EXPECT_EQ(righe[i].mid(4, 6), QStringLiteral("%1").arg(0xE0000 + 84 * (i - 1), 6, 16, QLatin1Char('0')).toUpper()) << c.nome << i;
        }
    }
    // The last record of the whole area: 15 words at 0xE1848.
    EXPECT_TRUE(Scritte().at(75).startsWith(QStringLiteral("S2220E1848"))) << Scritte().at(75).toStdString();
    // The second of 43: one word at 0xE0054.
    ASSERT_EQ(Scrivo(Parametri(Zeri(43))), ecu::images::EsitoImmagine::Scritta);
    EXPECT_TRUE(Scritte().at(2).startsWith(QStringLiteral("S2060E0054"))) << Scritte().at(2).toStdString();
}

TEST_F(Immagine, RecordValuesAreWrittenAsSixteenBitWords)
{
    struct Caso { const char *record, *parola; };
    // A word takes values from -32768 to 65535, so -00001 and 065535 both become FFFF and the
    // image no longer tells them apart. Zeros may stand before the sign, as in 00-012, which is
    // -12 or FFF4. In 000123xx only the first six characters count, giving 123 or 007B.
    const Caso casi[] = {{"000000", "0000"}, {"-00001", "FFFF"}, {"-32768", "8000"}, {"065535", "FFFF"},
                         {"040000", "9C40"}, {"032767", "7FFF"}, {"-00000", "0000"}, {"00-012", "FFF4"},
                         {"000123xx", "007B"}};
    for (const Caso &c : casi) {
        ASSERT_EQ(Scrivo(Parametri({QString::fromLatin1(c.record)})), ecu::images::EsitoImmagine::Scritta) << c.record;
        // The first data word starts at character 10, after two characters of type, two of count
        // and six of address.
        EXPECT_EQ(Scritte().at(1).mid(10, 4), QString::fromLatin1(c.parola)) << c.record;
    }
}

TEST_F(Immagine, FailuresKeepTheOldImageAndLeaveNoTemporary)
{
    struct Caso
    {
        const char *nome;
        QByteArray parametri;
        int esito;
    };
    const QByteArray buono = Parametri(Zeri(10));
    // Two cases turn on the file's length at eight bytes a record. The comment line adds 11 bytes
    // to the 80 of ten records, enough for an eleventh that is not there. Five records ended by LF
    // alone take 35 bytes, enough for only four. The two range cases are one step outside what a
    // word can hold: 65536 and -32769.
    const Caso casi[] = {
        {"a comment line (the length counts it)", "* comment\r\n" + buono, ecu::images::EsitoImmagine::RecordNonScritti},
        {"a record that is no number", Parametri({QStringLiteral("000001"), QStringLiteral("00 001")}), ecu::images::EsitoImmagine::RecordNonScritti},
        {"a value above a word", Parametri({QStringLiteral("065536")}), ecu::images::EsitoImmagine::RecordNonScritti},
        {"a value below a word", Parametri({QStringLiteral("-32769")}), ecu::images::EsitoImmagine::RecordNonScritti},
        {"LF line ends: more records than the length says", QByteArray("000001\n000002\n000003\n000004\n000005\n"),
         ecu::images::EsitoImmagine::RecordNonScritti},
    };
    for (const Caso &c : casi) {
        // The old image is put back before each case, so every failure is checked against a known
        // content and not against what an earlier case left.
        cartella.write(QStringLiteral("SET.F93"), "OLD\r\n");
        EXPECT_EQ(Scrivo(c.parametri), c.esito) << c.nome;
        EXPECT_EQ(QString::fromLatin1(cartella.read(QStringLiteral("SET.F93"))), QStringLiteral("OLD\r\n")) << c.nome;
        EXPECT_EQ(Altri(), QStringList()) << c.nome;
    }

    // No parameter file.
    EXPECT_EQ(ecu::images::ConvertoImmagineInS19(cartella.file(QStringLiteral("NONE.M93")), Base()), ecu::images::EsitoImmagine::Fallita);
    // The old image is still the one of the last case of the loop: a missing parameter file gives
    // Fallita, not RecordNonScritti, and leaves it alone as well.
    EXPECT_EQ(cartella.read(QStringLiteral("SET.F93")), QByteArray("OLD\r\n"));

    // An image that cannot be written: its name taken by a folder.
    QFile::remove(cartella.file(QStringLiteral("SET.F93")));
    // The old image had to be removed first, since a folder cannot take a name that a file holds.
    // The parameters used next are sound, so the failure can come only from the output.
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("SET.F93")));
    EXPECT_EQ(Scrivo(buono), ecu::images::EsitoImmagine::Fallita);
    EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("SET.F93"))).isDir());
}

TEST_F(Immagine, RecordsOfARangeGoToTheAddressGiven)
{
    // Four records follow the comment line, the last of them no number. Here the comment is not
    // counted as a record, unlike in the conversion of a whole file, where it makes the conversion
    // fail.
    cartella.write(QStringLiteral("P.M93"), "* comment\r\n" + Parametri({QStringLiteral("000001"), QStringLiteral("000002"),
                                                                         QStringLiteral("000003"), QStringLiteral("xx")}));
    const QString uscita = cartella.file(QStringLiteral("P.AP1"));
    // Records are numbered from 1 and both ends of the range are included: 2 to 3 gives the words
    // 0002 and 0003. The bad fourth record does no harm because it lies outside the range. The
    // result is 0 on success and 1 on failure.
    EXPECT_EQ(ecu::images::ScrivoRecordS2(cartella.file(QStringLiteral("P.M93")), uscita, 2, 3, 0xE0010), 0);
    // The output is the one S2 record alone, with neither header nor end record, at the address
    // passed in and not at one derived from the record number.
    EXPECT_EQ(supporto::Righe(cartella.read(QStringLiteral("P.AP1"))),
              QStringList{supporto::S2(0xE0010, QByteArray::fromHex("00020003"))});
    // The file ends before the last record asked for, or holds a bad record in the range.
    EXPECT_EQ(ecu::images::ScrivoRecordS2(cartella.file(QStringLiteral("P.M93")), uscita, 1, 5, 0xE0000), 1);
    EXPECT_EQ(ecu::images::ScrivoRecordS2(cartella.file(QStringLiteral("P.M93")), uscita, 1, 4, 0xE0000), 1);
    EXPECT_EQ(ecu::images::ScrivoRecordS2(cartella.file(QStringLiteral("NONE.M93")), uscita, 1, 1, 0xE0000), 1);
}

TEST_F(Immagine, ReadBack_WordsBecomeRecordsInAddressOrder)
{
    using supporto::S2;
    const QString s0 = IntestazioneImmagine;
    struct Caso
    {
        const char *nome;
        QStringList righe;
        QStringList attesi;
    };
    // Words are read as signed 16-bit values: 9C40 is 40000, less 65536 is -25536, and 9310 is
    // 37648, which gives -27888. Several cases have no header or no end record and are still
    // accepted, so this reading does not ask for either. An image with no data record at all gives
    // an empty parameter file, not a failure.
    const Caso casi[] = {
        {"signed words", {s0, S2(0xE0000, QByteArray::fromHex("00010002FFFF80009C407FFF")), FineImmagine},
         {"000001", "000002", "-00001", "-32768", "-25536", "032767"}},
        // The first word is the ECU code: read like every other, never zeroed.
        {"a first word above 0x7FFF reads signed", {S2(0xE0000, QByteArray::fromHex("93108000")), FineImmagine}, {"-27888", "-32768"}},
        {"a first word FFFF reads -1", {S2(0xE0000, QByteArray::fromHex("FFFF")), FineImmagine}, {"-00001"}},
        {"records one after another", {S2(0xE0000, QByteArray::fromHex("0001")), S2(0xE0002, QByteArray::fromHex("00020003"))},
         {"000001", "000002", "000003"}},
        // An S1 record's words stand at its 16 bits within the page of 0xE0000, as an S2 record's
        // do at its address, whatever the order of the lines.
        {"S1 records at their addresses",
         {supporto::Record('1', 0x0002, QByteArray::fromHex("0005")), supporto::Record('1', 0x0000, QByteArray::fromHex("0006"))},
         {"000006", "000005"}},
        {"S2 records out of order", {S2(0xE0002, QByteArray::fromHex("00020003")), S2(0xE0000, QByteArray::fromHex("0001"))},
         {"000001", "000002", "000003"}},
        // The check before programming takes S1 and S2 records mixed, S1 at 16 bits within the
        // page of 0xE0000: an S2 record after S1 ones stands where their words end.
        {"S1 records, then S2", {supporto::Record('1', 0x0000, QByteArray::fromHex("0001")), S2(0xE0002, QByteArray::fromHex("0002"))},
         {"000001", "000002"}},
        {"S2, S1, S2",
         {S2(0xE0000, QByteArray::fromHex("0001")), supporto::Record('1', 0x0002, QByteArray::fromHex("00020003")),
          S2(0xE0006, QByteArray::fromHex("0004"))},
         {"000001", "000002", "000003", "000004"}},
        {"lines of other kinds skipped", {QStringLiteral("header text"), QString(), s0, QStringLiteral("S9030000FC")}, {}},
    };
    // OUT.M93 carries over from one case to the next, so each success has to replace it whole,
    // down to the last case, which must leave it empty.
    for (const Caso &c : casi) {
        ASSERT_TRUE(Leggo(c.righe)) << c.nome;
        EXPECT_EQ(Lette(), c.attesi) << c.nome;
        EXPECT_TRUE(cartella.read(QStringLiteral("OUT.M93")).isEmpty() || cartella.read(QStringLiteral("OUT.M93")).endsWith("\r\n")) << c.nome;
    }
}

// A record lost, damaged, of half a word, before the parameter area or repeating addresses
// another record carries keeps the words from standing where they belong: the image is refused
// with the line where it shows and the reason, and the parameter file is left as it was.
TEST_F(Immagine, ReadBack_DamagedImageIsRefusedWithItsLineAndTheOutputKept)
{
    using supporto::S2;
    // Two words, 0xE0000 to 0xE0003, so a sound next record starts at 0xE0004; the cases below
    // place theirs before, on or after that point.
    const QString buono = S2(0xE0000, QByteArray::fromHex("00010002"));
    QString nonEsadecimale = buono;
    // Character 12 lies in the data, which start at character 10, so type, count and address still
    // read well and only a data digit is wrong.
    nonEsadecimale[12] = u'G';
    struct Caso
    {
        const char *nome;
        QStringList righe;
        int riga;
        ecu::images::MotivoScarto motivo;
    };
    const Caso casi[] = {
        {"a wrong checksum", {buono, supporto::ChecksumErrato(S2(0xE0004, QByteArray::fromHex("0003")))}, 2, ecu::images::MotivoScarto::RecordErrato},
        {"a gap between records", {buono, S2(0xE0006, QByteArray::fromHex("0003"))}, 2, ecu::images::MotivoScarto::Lacuna},
        {"an S2 record past the words of the S1 records before it",
         {supporto::Record('1', 0x0000, QByteArray::fromHex("0001")), S2(0xE0004, QByteArray::fromHex("0003"))}, 2,
         ecu::images::MotivoScarto::Lacuna},
        {"an S2 record repeating the words of an S1 record",
         {buono, supporto::Record('1', 0x0004, QByteArray::fromHex("0003")), S2(0xE0004, QByteArray::fromHex("0003"))}, 3,
         ecu::images::MotivoScarto::Sovrapposizione},
        // The later line of the two is named, wherever it stands by address.
        {"a record out of order repeating a word of the next", {S2(0xE0002, QByteArray::fromHex("0002")), buono}, 2,
         ecu::images::MotivoScarto::Sovrapposizione},
        {"a gap between records out of order", {S2(0xE0006, QByteArray::fromHex("0003")), buono}, 1, ecu::images::MotivoScarto::Lacuna},
        {"a first record past 0xE0000", {S2(0xE0002, QByteArray::fromHex("0003"))}, 1, ecu::images::MotivoScarto::Lacuna},
        {"a record before 0xE0000", {S2(0xDFFFE, QByteArray::fromHex("0000")), buono}, 1, ecu::images::MotivoScarto::FuoriArea},
        {"a line too short for its fields", {QStringLiteral("S208")}, 1, ecu::images::MotivoScarto::RecordErrato},
        {"a count longer than the line", {buono.left(buono.size() - 4) + buono.right(2)}, 1, ecu::images::MotivoScarto::RecordErrato},
        {"a digit that is not hexadecimal", {nonEsadecimale}, 1, ecu::images::MotivoScarto::RecordErrato},
        {"half a word", {S2(0xE0000, QByteArray::fromHex("000100"))}, 1, ecu::images::MotivoScarto::MezzaParola},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("OUT.M93"), "000009\r\n");
        cartella.write(QStringLiteral("IN.F93"), supporto::Testo(c.righe));
        // The same image goes through the three ways of reading it, which must agree: the words
        // with their outcome, the optional words alone, and the conversion to a file.
        const ecu::images::ParoleLette lette = ecu::images::LeggoParoleImmagine(cartella.file(QStringLiteral("IN.F93")));
        EXPECT_EQ(lette.esito.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoEsito(lette.esito).toStdString();
        EXPECT_EQ(lette.esito.riga, c.riga) << c.nome;
        // No words are handed over even when sound records come before the damaged line, so a
        // caller cannot take a part of the image for the whole.
        EXPECT_TRUE(lette.parole.empty()) << c.nome;
        EXPECT_FALSE(ecu::images::ParoleImmagine(cartella.file(QStringLiteral("IN.F93")))) << c.nome;
        const ecu::images::ImmagineConvertita convertita = ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("IN.F93")), cartella.file(QStringLiteral("OUT.M93")));
        EXPECT_FALSE(convertita) << c.nome;
        EXPECT_EQ(convertita.esito.motivo, c.motivo) << c.nome;
        EXPECT_EQ(convertita.esito.riga, c.riga) << c.nome;
        // The content written before the case must survive byte for byte: a refused image neither
        // empties nor rewrites the parameter file.
        EXPECT_EQ(cartella.read(QStringLiteral("OUT.M93")), QByteArray("000009\r\n")) << c.nome;
    }
    const ecu::images::ImmagineConvertita nessuna = ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("NONE.F93")), cartella.file(QStringLiteral("OUT.M93")));
    EXPECT_FALSE(nessuna);
    EXPECT_EQ(nessuna.esito.motivo, ecu::images::MotivoScarto::FileIllegibile);
    EXPECT_EQ(ecu::images::LeggoParoleImmagine(cartella.file(QStringLiteral("NONE.F93"))).esito.motivo, ecu::images::MotivoScarto::FileIllegibile);
}

// A parameter file that cannot be written is no fault of the image: the records are taken
// and the system's reason given.
TEST_F(Immagine, ReadBack_AnOutputThatCannotBeWrittenGivesTheSystemsReason)
{
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QStringLiteral("OUT.M93")));
    cartella.write(QStringLiteral("IN.F93"), supporto::Testo({supporto::S2(0xE0000, QByteArray::fromHex("0001")), FineImmagine}));
    const ecu::images::ImmagineConvertita convertita = ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("IN.F93")), cartella.file(QStringLiteral("OUT.M93")));
    EXPECT_FALSE(convertita);
    // The result is false while the outcome of the image is valid: the two together tell a failed
    // write from a refused image, and only then does errore carry the reason.
    EXPECT_TRUE(convertita.esito.valido());
    EXPECT_FALSE(convertita.errore.isEmpty());
    EXPECT_TRUE(QFileInfo(cartella.file(QStringLiteral("OUT.M93"))).isDir());
}

// One rule for every form an image comes in: each record's words stand at its address, S1
// within the page of 0xE0000 like S2, whatever the records' length, the case of their digits,
// their line ends or their order in the file. Every form gives the words of the image as the
// saves write it, and the same parameter file.
TEST_F(Immagine, ReadBack_EveryRecordFormGivesTheSameWordsByAddress)
{
    // 613 is odd, so multiplying by it modulo 65536 gives no value twice within the 3123 records.
    // Every word is different, and one that lands at a wrong address cannot go unnoticed.
    QStringList record;
    for (int i = 0; i < 3123; ++i)
        record << shell::FormattoSeiCifre((i * 613) % 65536 - 32768);
    ASSERT_EQ(Scrivo(Parametri(record)), ecu::images::EsitoImmagine::Scritta);
    const QStringList scritte = Scritte();   // the header, 75 data records, the end record
    ASSERT_EQ(scritte.size(), 77);
    // The image just written is the reference for every form below. Its word count and its second
    // word, 613 - 32768 = -32155 or 33381 unsigned, are checked first, so that the forms are not
    // compared with a wrong reading.
    const std::optional<std::vector<std::uint16_t>> attese = ecu::images::ParoleImmagine(cartella.file(QStringLiteral("SET.F93")));
    ASSERT_TRUE(attese);
    ASSERT_EQ(attese->size(), 3123u);
    EXPECT_EQ(attese->at(1), std::uint16_t(613 - 32768));

    // The data records backwards between the header and the end record.
    const auto rovescio = [](QStringList r) {
        std::reverse(r.begin() + 1, r.end() - 1);
        return r;
    };
    // The leading S stays a capital; only the digits after it change case.
    const auto minuscolo = [](QStringList r) {
        for (QString &riga : r)
            riga = QStringLiteral("S") + riga.mid(1).toLower();
        return r;
    };
    // Every other data record as S1.
    const auto alterni = [](const QStringList &r) {
        QStringList misti = r;
        for (qsizetype i = 1; i + 1 < r.size(); i += 2)
            misti[i] = supporto::ComeS1({r[i]}).front();
        return misti;
    };
    struct Caso
    {
        std::string nome;
        QByteArray testo;
    };
    std::vector<Caso> casi;
    for (const supporto::FormaSana &forma : supporto::FormeSane())
        casi.push_back({forma.nome, forma.testo(scritte)});
    casi.push_back({"8-byte S2 records", supporto::Testo(supporto::InRecordDi(scritte, 8))});
    casi.push_back({"S2 records out of order", supporto::Testo(rovescio(scritte))});
    casi.push_back({"S1 records out of order", supporto::Testo(rovescio(supporto::ComeS1(scritte)))});
    casi.push_back({"S1 and S2 records mixed", supporto::Testo(alterni(scritte))});
    casi.push_back({"lower-case 2-byte records out of order", supporto::Testo(minuscolo(rovescio(supporto::InRecordDi(scritte, 2))))});
    casi.push_back({"lower-case S1 and S2 records mixed, out of order", supporto::Testo(minuscolo(rovescio(alterni(scritte))))});
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A form whose helper gave no text would otherwise be tested as an empty image.
        ASSERT_FALSE(c.testo.isEmpty());
        cartella.write(QStringLiteral("IN.F93"), c.testo);
        const ecu::images::ParoleLette lette = ecu::images::LeggoParoleImmagine(cartella.file(QStringLiteral("IN.F93")));
        EXPECT_TRUE(lette.esito.valido()) << ecu::images::DescrivoEsito(lette.esito).toStdString();
        EXPECT_TRUE(lette.parole == *attese);
        // Emptied before each conversion, because every case expects the same records and those of
        // the case before would pass for this one's.
        cartella.write(QStringLiteral("OUT.M93"), QByteArray());
        EXPECT_TRUE(ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("IN.F93")), cartella.file(QStringLiteral("OUT.M93"))));
        EXPECT_EQ(Lette(), record);
    }
}

TEST_F(Immagine, RoundTripKeepsEveryRecordTheEcuCodeToo)
{
    QStringList record;
    for (int i = 0; i < 3123; ++i)
        record << shell::FormattoSeiCifre((i * 7919) % 65536 - 32768);
    record[0] = QStringLiteral("-27888");   // 0x9310, the ECU code's first word
    // 40000 is stored as 9C40, whose top bit is set, so the way back can give only -25536. This is
    // the one record of the set expected to change its text.
    record[480] = QStringLiteral("040000");   // stored unsigned, reads back signed
    ASSERT_EQ(Scrivo(Parametri(record)), ecu::images::EsitoImmagine::Scritta);
    ASSERT_TRUE(ecu::images::ConvertoS19InImmagine(cartella.file(QStringLiteral("SET.F93")), cartella.file(QStringLiteral("BACK.M93"))));
    QStringList attesi = record;
    attesi[480] = QStringLiteral("-25536");
    EXPECT_EQ(supporto::Righe(cartella.read(QStringLiteral("BACK.M93"))), attesi);
}

// The independent tools read a written image (Debian srecord and binutils).
TEST_F(Immagine, IndependentToolsReadTheWrittenImage)
{
    QStringList record;
    QByteArray attesi;
    for (int i = 0; i < 3123; ++i) {
        const int v = (i * 31) % 65536 - 32768;
        record << shell::FormattoSeiCifre(v);
        const auto parola = std::uint16_t(v);
        // The high byte goes first, the order of the digits in the records: -32768 gives 80 00,
        // and the next value, -32737, gives 80 1F.
        attesi.append(char(parola >> 8)).append(char(parola & 0xFF));
    }
    ASSERT_EQ(Scrivo(Parametri(record)), ecu::images::EsitoImmagine::Scritta);
    const QString immagine = cartella.file(QStringLiteral("SET.F93"));
    // Becomes true once any tool has run. The tools are optional, an empty path meaning that one
    // was not found, and the test is skipped only when none of them was.
    bool provato = false;
    if (const QString srecInfo = supporto::Strumento("srec_info"); !srecInfo.isEmpty()) {
        const supporto::Esito esito = supporto::Eseguo(srecInfo, {immagine});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_FALSE(esito.errori.contains(QStringLiteral("checksum"))) << esito.errori.toStdString();
        provato = true;
    }
    if (const QString srecCat = supporto::Strumento("srec_cat"); !srecCat.isEmpty()) {
        // The offset brings the image down to address 0. Without it the binary file would start
        // with 0xE0000 bytes of filling before the first word and could not equal the expected
        // bytes.
        const supporto::Esito esito = supporto::Eseguo(srecCat, {immagine, QStringLiteral("-offset"), QStringLiteral("-0xE0000"),
                                                                 QStringLiteral("-o"), cartella.file(QStringLiteral("cat.bin")),
                                                                 QStringLiteral("-binary")});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("cat.bin")), attesi);
        provato = true;
    }
    if (const QString objcopy = supporto::Strumento("objcopy"); !objcopy.isEmpty()) {
        // No offset is needed here: the binary output of objcopy starts at the lowest address that
        // holds data.
        const supporto::Esito esito = supporto::Eseguo(objcopy, {QStringLiteral("-I"), QStringLiteral("srec"), QStringLiteral("-O"),
                                                                 QStringLiteral("binary"), immagine,
                                                                 cartella.file(QStringLiteral("objcopy.bin"))});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("objcopy.bin")), attesi);
        provato = true;
    }
    if (!provato)
        GTEST_SKIP() << "no S-record tool (srecord, binutils) is installed";
}

} // namespace
