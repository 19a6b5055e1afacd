// Reading parameter images and software name lines; comparing identifiers; copying record
// files without their comments.
#include "AmbienteTaratura.h"
#include "Supporto.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/RecordS19.h"
#include "kline/Ambiente.h"
#include "kline/StatoLink.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace programming;
using supporto::S2;

namespace {

// Both records are sound but hold no byte of the parameter area, so a file made of these two alone
// must give nothing. The end record checks out by hand: its count and address bytes add up to 04,
// and the complement of that is FB.
const QString Inizio = supporto::Record('0', 0, "0000");
const QString Fine = QStringLiteral("S804000000FB");

// What a reader gives, written in a table: "" or -1 for nothing.
std::optional<QString> Letto(const QString &testo)
{
    // Only an empty text stands for nothing. Eleven NUL characters are a text of size 11, so a
    // blank identifier can still be expected as a value that was read.
    return testo.isEmpty() ? std::nullopt : std::optional<QString>(testo);
}

// The table keeps the word in an int because 0xFFFF is a legitimate word: 65535 passes through as
// a value and only a negative number means that nothing is read.
std::optional<std::uint16_t> Parola(int parola)
{
    return parola < 0 ? std::nullopt : std::optional<std::uint16_t>(std::uint16_t(parola));
}

// A parameter image case: the records of the file and what a reader gives.
struct CasoImmagine
{
    const char *nome;
    // Written as the file's lines in this order. The order matters where a damaged line stands
    // before or after the bytes a reader needs.
    QStringList righe;
    QString codice;
    int parola;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CasoImmagine.
// Without it a failed case would be shown as a dump of the structure's bytes instead of its name.
void PrintTo(const CasoImmagine &c, std::ostream *os)
{
    *os << c.nome;
}

class LetturaImmagine : public ::testing::TestWithParam<CasoImmagine>
{
protected:
    // Gives back the path, since the readers under test open the file themselves. GoogleTest
    // builds a new fixture for each case, so using one file name for every case causes no clash.
    QString Scrivo(const QStringList &righe)
    {
        cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(righe));
        return cartella.file(QStringLiteral("IMG.F93"));
    }
    testsupport::TempFolder cartella;
};

// The code and the word are checked separately on the same file, because a gap in one must not
// spoil the other: the case with a gap in the code still expects 0xABCD.
TEST_P(LetturaImmagine, CodeAndMapWordFollowTheRecordsAcrossBoundaries)
{
    const CasoImmagine &c = GetParam();
    const QString percorso = Scrivo(c.righe);
    EXPECT_EQ(ecu::images::LeggoCodiceS19(percorso), Letto(c.codice));
    EXPECT_EQ(ecu::images::LeggoParolaS19(percorso), Parola(c.parola));
}

// 0xE0000..0xE0013: the code 12 34 56 78, the identifier, 0x00, the word 0xABCD, 0xEE 0xFF.
const QByteArray Area = QByteArray::fromHex("12345678") + QByteArray("V93AA011002") + QByteArray::fromHex("00ABCDEEFF");

// Addresses decide, not record order or record starts. In the 2 + 2 split the record at 0xDFFFE
// carries 99 99 12 34, so 12 falls on 0xE0000 and the next record goes on at 0xE0002. The word
// sits at offsets 16 and 17: the first 17 bytes end with AB at 0xE0010, and a record resuming at
// 0xE0012 leaves 0xE0011 uncovered, hence -1. A truncated record ahead of the data stops both
// readers, while one after it is not reached. The lower-case case puts the capital S back, so only
// the hexadecimal digits change.
INSTANTIATE_TEST_SUITE_P(
    Casi, LetturaImmagine,
    ::testing::Values(
        CasoImmagine{"all in one record", {Inizio, S2(0xE0000, Area), Fine}, "12345678", 0xABCD},
        CasoImmagine{"records before the area skipped", {S2(0xD0000, Area), S2(0xE0000, Area)}, "12345678", 0xABCD},
        CasoImmagine{"code split 2 + 2",
                     {S2(0xDFFFE, QByteArray::fromHex("99991234")), S2(0xE0002, Area.mid(2))}, "12345678", 0xABCD},
        CasoImmagine{"code split 1 + 3",
                     {S2(0xDFFFC, QByteArray::fromHex("0000000012")), S2(0xE0001, Area.mid(1))}, "12345678", 0xABCD},
        CasoImmagine{"code with a gap", {S2(0xE0000, Area.left(2)), S2(0xE0003, Area.mid(3))}, "", 0xABCD},
        CasoImmagine{"first record at 0xE0008, the code in the next", {S2(0xE0008, Area.mid(8)), S2(0xE0000, Area)}, "12345678",
                     0xABCD},
        CasoImmagine{"word split across records", {S2(0xE0000, Area.left(17)), S2(0xE0011, Area.mid(17))}, "12345678", 0xABCD},
        CasoImmagine{"word with its low byte 2 bytes later",
                     {S2(0xE0000, Area.left(17)), S2(0xE0012, Area.mid(18))}, "12345678", -1},
        CasoImmagine{"word 0xFFFF", {S2(0xE0000, Area.left(16) + QByteArray::fromHex("FFFF"))}, "12345678", 65535},
        CasoImmagine{"lower-case address", {S2(0xE0000, Area).toLower().replace(0, 1, u'S')}, "12345678", 0xABCD},
        CasoImmagine{"record too short for its fields", {QStringLiteral("S2160E00"), S2(0xE0000, Area)}, "", -1},
        CasoImmagine{"short record after the search ended", {S2(0xE0000, Area), QStringLiteral("S2")}, "12345678", 0xABCD},
        CasoImmagine{"no S2 record", {Inizio, Fine}, "", -1},
        CasoImmagine{"empty file", {}, "", -1}),
    [](const ::testing::TestParamInfo<CasoImmagine> &info) {
        // GoogleTest takes only letters, digits and underscores in a case name, and the names must
        // differ from one another. "code split 2 + 2" becomes "code_split_2___2", so two new cases
        // must differ in more than their punctuation.
        QString nome = QString::fromLatin1(info.param.nome);
        for (QChar &c : nome)
            if (!c.isLetterOrNumber())
                c = u'_';
        return nome.toStdString();
    });

// The readers are called here without a place for the reason, so this also covers callers that
// want the value alone.
TEST(LetturaImmagine, MissingFileGivesNothing)
{
    testsupport::TempFolder cartella;
    EXPECT_FALSE(ecu::images::LeggoCodiceS19(cartella.file(QStringLiteral("NONE.F93"))).has_value());
    EXPECT_FALSE(ecu::images::LeggoSoftwareS19(cartella.file(QStringLiteral("NONE.F93"))).has_value());
    EXPECT_FALSE(ecu::images::LeggoParolaS19(cartella.file(QStringLiteral("NONE.F93"))).has_value());
    EXPECT_FALSE(ecu::images::LeggoIntestazioneS19(cartella.file(QStringLiteral("NONE.S19"))).has_value());
}

// The map word from the records an image's check took: by address, in every record form; a
// byte of it in no record gives nothing and a reason naming the file.
TEST(LetturaImmagine, MapWordFromTheRecordsIsReadByAddressOrToldMissingNamingTheFile)
{
    provalink::Ambiente ambiente{QStringLiteral("93")};
    // The reasons expected below are looked up by key, so the language texts must be in the folder
    // before the first comparison.
    provataratura::CopioTesti(ambiente.cartella);
    struct Caso { const char *nome; QStringList righe; int parola; };
    // The same 20 bytes are carried in different record forms and the expected word does not
    // change. In the low-byte case the first 17 bytes end at 0xE0010, so 0xE0011 is in no record.
    const Caso casi[] = {
        {"one S2 record", {Inizio, S2(0xE0000, Area), Fine}, 0xABCD},
        {"S1 records", supporto::ComeS1({S2(0xE0000, Area)}), 0xABCD},
        {"2-byte S2 records", supporto::InRecordDi({S2(0xE0000, Area)}, 2), 0xABCD},
        {"an S3 record", {supporto::Record('3', 0xE0000, Area)}, 0xABCD},
        {"word split over two records", {S2(0xE0000, Area.left(17)), S2(0xE0011, Area.mid(17))}, 0xABCD},
        {"low byte missing", {S2(0xE0000, Area.left(17))}, -1},
        {"no data record", {Inizio, Fine}, -1},
    };
    // This test writes no file at this path. The reader works on the records it is handed and uses
    // the path to name the file in its reason.
    const QString percorso = ambiente.cartella.file(QStringLiteral("IMG.F93"));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A new list for each case: the walk below appends to it, and records left from the case
        // before would supply bytes that this one lacks.
        std::vector<ecu::images::RecordDelFile> record;
        // An assertion rather than an expectation, because a walk that stopped early would leave a
        // partial list and make the checks below meaningless. A failure here ends the whole test,
        // not just this case.
        ASSERT_EQ(ecu::images::ScorroRecord(c.righe, [&record](const ecu::images::RecordDelFile &r) {
                      record.push_back(r);
                      return true;
                  }),
                  0);
        QString motivo;
        EXPECT_EQ(ecu::images::LeggoParolaS19(record, percorso, &motivo), Parola(c.parola));
        EXPECT_EQ(motivo, c.parola < 0 ? shell::TestoSegnalazioni("PAROLA_MANCANTE", {shell::PercorsoMostrato(shell::PercorsoNativo(percorso))})
                                       : QString());
        // Were the key absent, its name could turn up in both the reason and the expected text,
        // and the comparison above would still hold. This check tells that apart from a real
        // message.
        EXPECT_FALSE(motivo.contains(QLatin1String("PAROLA_MANCANTE"))) << "the key is in the language file";
    }
}

// The identifier is the 11 bytes at 0xE0004 wherever the records carry them: any record type
// and length, either letter case, split across records; the first record carrying a byte
// gives it. Missing bytes give nothing ("" in the table) and a reason naming the file.
TEST(LetturaImmagine, SoftwareIdentifierIsReadByAddressAcrossRecordsOfEveryForm)
{
    provalink::Ambiente ambiente{QStringLiteral("93")};
    provataratura::CopioTesti(ambiente.cartella);
    const QString id = QStringLiteral("V93AA011002");
    // The identifier and the code have separate expectations because either can be missing while
    // the other is whole.
    struct Caso { const char *nome; QStringList righe; QString software; QString codice; };
    // The identifier covers 0xE0004 to 0xE000E. Twelve bytes from 0xE0000 end at 0xE000B, so its
    // last three come from the second record; fourteen end at 0xE000D, one byte short. With nine
    // bytes and a restart at 0xE000A, 0xE0009 is missing. A start at 0xE0002 loses two bytes of
    // the code but none of the identifier. The S1 record at 0x0009 completes an S2 record ending
    // at 0xE0008, so its 16-bit address counts from 0xE0000. Zero bytes are data, not a gap: they
    // give eleven NULs and the code "00000000".
    const Caso casi[] = {
        {"record at 0E0000", {Inizio, S2(0xE0000, Area), Fine}, id, "12345678"},
        {"lower-case digits", {S2(0xE0000, Area).toLower().replace(0, 1, u'S')}, id, "12345678"},
        {"a short record, then the whole one", {S2(0xE0000, Area.left(12)), S2(0xE0000, Area)}, id, "12345678"},
        {"blank bytes", {S2(0xE0000, QByteArray(4, 0) + QByteArray(11, 0))}, QString(11, QChar(0)), "00000000"},
        {"first record at 0xE0002", {S2(0xE0002, Area.mid(2))}, id, ""},
        {"S1 records", supporto::ComeS1({S2(0xE0000, Area)}), id, "12345678"},
        {"2-byte S2 records", supporto::InRecordDi({S2(0xE0000, Area)}, 2), id, "12345678"},
        {"8-byte S2 records", supporto::InRecordDi({S2(0xE0000, Area)}, 8), id, "12345678"},
        {"an S3 record", {supporto::Record('3', 0xE0000, Area)}, id, "12345678"},
        {"split over S2 and S1", {S2(0xE0000, Area.left(9)), supporto::Record('1', 0x0009, Area.mid(9))}, id, "12345678"},
        {"a byte missing", {S2(0xE0000, Area.left(9)), S2(0xE000A, Area.mid(10))}, QString(), "12345678"},
        {"identifier cut short", {S2(0xE0000, Area.left(14))}, QString(), "12345678"},
        {"no data record", {Inizio, Fine}, QString(), ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(c.righe));
        const QString percorso = ambiente.cartella.file(QStringLiteral("IMG.F93"));
        QString motivo;
        EXPECT_EQ(ecu::images::LeggoSoftwareS19(percorso, &motivo), Letto(c.software));
        // The reason is compared in both directions: a successful read must leave it empty, so a
        // caller may not find a message beside a valid identifier.
        EXPECT_EQ(motivo, c.software.isEmpty() ? shell::TestoSegnalazioni("IDENTIFICATIVO_MANCANTE")
                                                     .arg(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)))
                                               : QString());
        QString motivoCodice;
        // The code has its own key for the reason, so a file that lacks both values is told once
        // for each.
        EXPECT_EQ(ecu::images::LeggoCodiceS19(percorso, &motivoCodice), Letto(c.codice));
        EXPECT_EQ(motivoCodice, c.codice.isEmpty() ? shell::TestoSegnalazioni("CODICE_MANCANTE")
                                                         .arg(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)))
                                                   : QString());
        // The same from the records already read, with the same reason.
        std::vector<ecu::images::RecordDelFile> record;
        // Walks the lines of the table, not the file written above, so the two forms of each
        // reader are fed separately and must still agree.
        ASSERT_EQ(ecu::images::ScorroRecord(c.righe, [&record](const ecu::images::RecordDelFile &r) {
                      record.push_back(r);
                      return true;
                  }),
                  0);
        QString daiRecord, codiceDaiRecord;
        // The path must be the same as in the file reading above, since the two reasons are
        // compared word for word and both name the file.
        EXPECT_EQ(ecu::images::LeggoSoftwareS19(record, percorso, &daiRecord), Letto(c.software));
        EXPECT_EQ(daiRecord, motivo);
        EXPECT_EQ(ecu::images::LeggoCodiceS19(record, percorso, &codiceDaiRecord), Letto(c.codice));
        EXPECT_EQ(codiceDaiRecord, motivoCodice);
    }
}

// A damaged line matters only if a reader reaches it, and then it refuses the image even when it
// carries no byte of the area, as the header and the S1 record show. Lines are counted from 1 and
// the header is counted too.
TEST(LetturaImmagine, SoundFormsReadAndADamagedRecordLineReachedRefusesTheImageNamingTheLine)
{
    provalink::Ambiente ambiente{QStringLiteral("93")};
    provataratura::CopioTesti(ambiente.cartella);
    const QString immagine = S2(0xE0000, Area), s1 = supporto::Record('1', 0x1000, "\x01\x02");
    // Joined by hand because the other cases take their CR LF line ends from supporto::Testo.
    // Dropping the last character of this text gives the file whose last line has no end.
    const QByteArray lf = (Inizio + u'\n' + immagine + u'\n' + Fine + u'\n').toLatin1();
    // errata 0: the code, the identifier and the word read; else the line refused.
    struct Caso { const char *nome; QByteArray testo; int errata; };
    const Caso casi[] = {
        {"S2 records, CR LF", supporto::Testo({Inizio, immagine, Fine}), 0},
        {"S1 records before", supporto::Testo({Inizio, s1, s1, immagine, Fine}), 0},
        {"blank line after the end record", supporto::Testo({Inizio, immagine, Fine, ""}), 0},
        {"LF line ends", lf, 0},
        {"LF, no end after the last line", lf.chopped(1), 0},
        {"damaged line after the data read", supporto::Testo({immagine, "S2"}), 0},
        {"header with a wrong checksum", supporto::Testo({supporto::ChecksumErrato(Inizio), immagine, Fine}), 1},
        {"code digit not hexadecimal", supporto::Testo({Inizio, QString(immagine).replace(11, 1, u'G'), Fine}), 2},
        {"identifier record with a wrong checksum", supporto::Testo({Inizio, supporto::ChecksumErrato(immagine)}), 2},
        {"S1 record too short before the area", supporto::Testo({Inizio, s1, QStringLiteral("S1051000"), immagine}), 3},
        {"record with a wrong count", supporto::Testo({Inizio, QString(immagine).replace(2, 2, QStringLiteral("FF"))}), 2},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("IMG.F93"), c.testo);
        const QString percorso = ambiente.cartella.file(QStringLiteral("IMG.F93"));
        QString codice, software, parola;
        // One expected text serves the three readers: each must stop at the same line and give the
        // same reason, whichever bytes it was looking for.
        const QString attesa = c.errata ? ecu::images::TestoRecordDanneggiato(percorso, c.errata) : QString();
        EXPECT_EQ(ecu::images::LeggoCodiceS19(percorso, &codice), Letto(c.errata ? QString() : QStringLiteral("12345678")));
        EXPECT_EQ(ecu::images::LeggoSoftwareS19(percorso, &software), Letto(c.errata ? QString() : QStringLiteral("V93AA011002")));
        EXPECT_EQ(ecu::images::LeggoParolaS19(percorso, &parola), Parola(c.errata ? -1 : 0xABCD));
        for (const QString &motivo : {codice, software, parola})
            EXPECT_EQ(motivo, attesa);
    }
    QString motivo;
    // A file that is not there has its own reason, distinct from a damaged line and from a missing
    // identifier.
    EXPECT_FALSE(ecu::images::LeggoSoftwareS19(ambiente.cartella.file(QStringLiteral("NONE.F93")), &motivo).has_value());
    EXPECT_EQ(motivo, shell::TestoSegnalazioni("FILE_MANCANTE")
                          .arg(shell::PercorsoMostrato(shell::PercorsoNativo(ambiente.cartella.file(QStringLiteral("NONE.F93"))))));
}

// Two hexadecimal digits make one character, so a full name line has 22. A shorter one is padded
// with NULs to eleven characters: "563933" gives "V93" and eight NULs, which still counts as a
// name.
TEST(IntestazioneS19, NameLineGivesElevenCharactersAndARecordGivesNone)
{
    testsupport::TempFolder cartella;
    struct Caso { const char *nome; QByteArray testo; QString atteso; };
    const Caso casi[] = {
        {"name line", supporto::Testo({supporto::Intestazione("V93AA011002"), S2(0, "\x01")}), QStringLiteral("V93AA011002")},
        {"lower-case digits", supporto::Testo({supporto::Intestazione("V93AA011002").toLower()}), QStringLiteral("V93AA011002")},
        {"short name line", supporto::Testo({QStringLiteral("563933")}), QStringLiteral("V93") + QString(8, QChar(0))},
        {"records only", supporto::Testo({supporto::Record('0', 0, "HDR"), S2(0, "\x01")}), QString()},
        {"empty file", QByteArray(), QString()},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("SW.S19"), c.testo);
        EXPECT_EQ(ecu::images::LeggoIntestazioneS19(cartella.file(QStringLiteral("SW.S19"))), Letto(c.atteso)) << c.nome;
    }
}

// Every reader of a software or loader file takes its first line for a name line by the one
// rule: the name is read from it and the download check finds a name line exactly when the
// line is neither blank nor one that begins with an upper-case "S" (a file whose first line
// begins with "S" has no name line, whatever follows the letter). A first line that is not
// refuses the file at line 1.
TEST(IntestazioneS19, NameLineIsAnyFirstLineNeitherBlankNorOpeningWithS)
{
    testsupport::TempFolder cartella;
    struct Caso { const char *nome; QString prima; bool intestazione; };
    // Only the first character is looked at, and it is not trimmed: a blank before an S2 record
    // makes the line a name line, and so does a lower-case "s", although neither line is plain
    // hexadecimal.
    const Caso casi[] = {
        {"name line", supporto::Intestazione("V93AA011002"), true},
        {"S0 record", supporto::Record('0', 0, "HDR"), false},
        {"S2 record", S2(0xE0000, "\x01"), false},
        {"lower-case s opens a name line", supporto::Record('0', 0, "HDR").toLower(), true},
        {"damaged record type", QStringLiteral("SZ14000000FB"), false},
        {"text opening with S", QStringLiteral("Software 1.0"), false},
        {"S alone", QStringLiteral("S"), false},
        {"blank before the S", u' ' + S2(0xE0000, "\x01"), true},
        {"short name line", QStringLiteral("563933"), true},
        {"empty first line names nothing", QString(), false},
        {"blanks only name nothing", QStringLiteral("   \t"), false},
    };
    // This second line would itself pass as a name line. The cases with a blank first line
    // therefore also show that the readers do not skip ahead to it.
    const QString esa = QStringLiteral("00112233");
    for (const Caso &c : casi) {
        EXPECT_EQ(ecu::images::RigaNome(c.prima), c.intestazione) << c.nome;
        cartella.write(QStringLiteral("SW.S19"), supporto::Testo({c.prima, esa}));
        const QString file = cartella.file(QStringLiteral("SW.S19"));
        EXPECT_EQ(ecu::images::LeggoIntestazioneS19(file).has_value(), c.intestazione) << c.nome;
        const ecu::images::EsitoControllo esito = ecu::images::ControlloFileDownload(file, ecu::images::TipoFileDownload::Software);
        // Compares two truths rather than asking for acceptance. A file with a name line may still
        // be refused for another reason, and this test does not look at that.
        EXPECT_EQ(esito.motivo == ecu::images::MotivoScarto::SenzaIntestazione, !c.intestazione) << c.nome;
        if (!c.intestazione) {
            EXPECT_EQ(esito.riga, 1) << c.nome;
        }
    }
}

// The read must leave the answer time-out enabled or disabled as it found it, so both states are
// tried.
TEST(IntestazioneS19, AnswerTimeOutKeepsItsStateAcrossTheRead)
{
    testsupport::TempFolder cartella;
    cartella.write(QStringLiteral("SW.S19"), supporto::Testo({supporto::Intestazione("V93AA011002")}));
    // A reference into the link's shared state, not a copy, so a change made during the read would
    // be seen here.
    kline::TimerLink &timeOut = kline::stato().TimeOutReq;
    for (bool attivo : {true, false}) {
        timeOut.setInterval(2000);
        timeOut.setEnabled(attivo);
        ecu::images::LeggoIntestazioneS19(cartella.file(QStringLiteral("SW.S19")));
        EXPECT_EQ(timeOut.enabled(), attivo);
    }
    // The timer outlives this test, so it is stopped for the tests that follow, even when an
    // expectation above has failed.
    timeOut.fermo();
}

// True means that both identifiers are comparable and the first is not newer than the second. The
// version is characters 6 to 8: 010 against 011 and 011 against 011 are true, 012 against 011 is
// false. False thus also covers identifiers that cannot be compared, and a caller cannot take it
// as proof of a newer version.
TEST(Identificativi, VersionsCompareWithinTheSameFamilyAndVariant)
{
    struct Caso { const char *a, *b; bool atteso; };
    const Caso casi[] = {
        {"V93AA012002", "V93AA011002", false},
        {"V93AA011002", "V93AA011002", true},
        {"V93AA010002", "V93AA011002", true},
        {" v93aa010002 ", "V93AA011002", true},     // trimmed and upper-cased
        {"V93AB010002", "V93AA011002", false},      // another family
        {"V93AA010003", "V93AA011002", false},      // another variant
        {"V93AAX10002", "V93AA011002", false},      // no version number
        {"V93AA01002", "V93AA011002", false},       // 10 characters
        {"", "", false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::images::ConfrontoVersioni(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.atteso) << c.a << " / " << c.b;
}

// One form for every caller: the identifier trimmed, or nothing (atteso nullptr).
TEST(Identificativi, CompatibilityFollowsTheHardwareCode)
{
    struct Caso { const char *identificativo, *hardware, *atteso; };
    // Characters 9 and 10 of the identifier must equal characters 6 and 7 of the hardware code:
    // "01" in V93AA001011 suits QN231012. The last character is bound in one direction only: a
    // code with "1" in place 8 needs an identifier ending in "1", while one with "2" there accepts
    // an identifier ending in "1" as well.
    const Caso casi[] = {
        {"V93AA001002", "QN231002", "V93AA001002"},
        {"V93AA001012", "QN231002", nullptr},       // characters 9-10 "01" against "00"
        {"V93AA001000", "QN231001", nullptr},       // hardware character 8 "1", identifier not ending "1"
        {"V93AA001001", "QN231001", "V93AA001001"},
        {"V93AA001011", "QN231012", "V93AA001011"},
        {"V93AA001002  ", "QN231002", "V93AA001002"}, // blanks after it: trimmed
        {"           ", "QN231002", nullptr},       // blank: names no software
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "QN231002", nullptr}, // erased flash
        {"", "QN231002", nullptr},
    };
    for (const Caso &c : casi) {
        // Latin-1 turns each byte into one character, so the eleven 0xFF bytes of erased flash
        // stay eleven characters. Read as UTF-8 they would be invalid.
        const std::optional<QString> adatto =
            ecu::images::VerificoCompatibilita(QString::fromLatin1(c.identificativo), QString::fromLatin1(c.hardware));
        // Compares the text and not just its presence, so the case with trailing blanks fails
        // unless they are trimmed.
        EXPECT_EQ(adatto, c.atteso ? std::optional<QString>(QString::fromLatin1(c.atteso)) : std::nullopt)
            << c.identificativo << " / " << c.hardware;
    }
}

// The reading rule of the working records, on whole texts.
TEST(Identificativi, NumberTextHoldsDigitsAndOneMinusSign)
{
    struct Caso { const char *testo; bool atteso; };
    // The place of the minus sign is not checked, so "001-23" passes, and so does an empty text. A
    // caller that needs a value must test for emptiness itself. Blanks, a plus sign and a decimal
    // point are refused.
    const Caso casi[] = {{"000123", true}, {"-00123", true}, {"001-23", true}, {"", true}, {"--0123", false},
                         {"-01-23", false}, {"0012A3", false}, {" 00123", false}, {"+00123", false}, {"0.0123", false}};
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::LeggoRiga(QByteArrayView(c.testo)).Numero(), c.atteso) << c.testo;
}

TEST(TolgoCommenti, CommentLinesAreLeftOutAndTheFirstBadLineStopsTheCopy)
{
    testsupport::TempFolder cartella;
    struct Caso { const char *nome; QStringList righe; bool atteso; QStringList copiate; };
    // In the refused case a good record comes before the bad one. A copy that wrote straight to
    // the destination would leave "000001" there, which the comparison below would show.
    const Caso casi[] = {
        {"comments only", {"* one", "*two"}, true, {}},
        {"minus sign and five digits", {"* head", "-00123", "000456"}, true, {"-00123", "000456"}},
        {"letter in the first six", {"000001", "00A002", "000003"}, false, {}},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("IN.M93"), supporto::Testo(c.righe));
        // The destination starts with known text, so a successful copy must replace it, even with
        // nothing when the source holds only comments, and a refused one must keep it.
        cartella.write(QStringLiteral("OUT.M93"), "before\r\n");
        EXPECT_EQ(ecu::images::TolgoCommenti(cartella.file(QStringLiteral("IN.M93")), cartella.file(QStringLiteral("OUT.M93"))),
                  c.atteso) << c.nome;
        // A refused copy leaves the destination as it was.
        const QByteArray attesa = c.atteso ? supporto::Testo(c.copiate) : QByteArray("before\r\n");
        EXPECT_EQ(cartella.read(QStringLiteral("OUT.M93")), attesa) << c.nome;
    }
    // With no source the copy fails and must not leave an empty destination behind, which a later
    // step could take for a parameter file without records.
    EXPECT_FALSE(ecu::images::TolgoCommenti(cartella.file(QStringLiteral("NONE.M93")), cartella.file(QStringLiteral("NEW.M93"))));
    EXPECT_FALSE(cartella.exists(QStringLiteral("NEW.M93")));
}

} // namespace
