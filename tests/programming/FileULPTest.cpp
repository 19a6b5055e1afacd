// The parameter file sent to the ECU, built from a parameter image: the records kept, the
// identifier patch, the check record, a refused image, and what independent S-record tools
// make of the result.
#include "Supporto.h"

#include "AmbienteTaratura.h"

#include "ecu/images/FileULP.h"
#include "ecu/images/RecordS19.h"
#include "kline/Ambiente.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace programming;
using supporto::S2;

namespace {

// The header has 13 data bytes: four zero digits as text, the four raw bytes 14 12 20 26, then
// five more zero digits.
const QString IntestazioneULP = supporto::Record('0', 0, QByteArray("0000") + QByteArray::fromHex("14122026") + "00000");
// Count 04, address 000000 and checksum FB, which is 0xFF - 0x04.
const QString FineULP = QStringLiteral("S804000000FB");
const QString Identificativo = QStringLiteral("V93AA012002");

// 100 words from 0xE0000 in records of 42 words, as the tool writes parameter images.
QStringList RecordImmagine()
{
    // 4 + 11 + 185 = 200 bytes. The identifier begins at offset 4, that is at 0xE0004, and ends at
    // 0xE000E.
    const QByteArray dati = QByteArray::fromHex("C0DE0001") + QByteArray("V93AA011002") + supporto::Sequenza(185, 0x20);
    QStringList righe;
    // Steps of 84 bytes give three records, at 0xE0000, 0xE0054 and 0xE00A8. mid() stops at the
    // end of the data, so the last one holds only 32 bytes.
    for (int inizio = 0; inizio < dati.size(); inizio += 84)
        righe << S2(0xE0000 + std::uint32_t(inizio), dati.mid(inizio, 84));
    return righe;
}

// Each test writes an image as IMG.F93 in a temporary folder, builds the parameter file beside it
// with Preparo and reads it back with Scritte. The source is rewritten at each Preparo, so one
// test can build several images in turn.
class FileULPTest : public ::testing::Test
{
protected:
    QString Sorgente(const QStringList &righe)
    {
        cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(righe));
        return cartella.file(QStringLiteral("IMG.F93"));
    }
    // With the default empty software name the file is expected to end in a check record; a test
    // that wants none passes a name.
    bool Preparo(const QStringList &righe, const QString &software = QString())
    {
        return ecu::images::PreparoFileULP(Sorgente(righe), software, Destinazione(), Identificativo);
    }
    QString Destinazione() const { return cartella.file(QString::fromLatin1(ecu::images::NomeFileULP)); }
    QStringList Scritte() const { return supporto::Righe(cartella.read(QString::fromLatin1(ecu::images::NomeFileULP))); }

    testsupport::TempFolder cartella;
};

TEST_F(FileULPTest, ImageRecordsAreCopiedWithTheIdentifierPatchedAndTheCheckRecordLast)
{
    const QStringList immagine = RecordImmagine();
    // A software name made only of blanks counts as no software, which is why a check record is
    // expected below.
    ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + immagine + QStringList{FineULP}, QStringLiteral("   ")));

    const QByteArray testo = cartella.read(QString::fromLatin1(ecu::images::NomeFileULP));
    EXPECT_EQ(testo.count("\r\n"), testo.count('\n')) << "every line ends in CR LF";
    const QStringList scritte = Scritte();
    // Header, three data records and the check record make 5 lines: the image's own end record is
    // gone and the check record stands in its place.
    ASSERT_EQ(scritte.size(), immagine.size() + 2);
    EXPECT_EQ(scritte.front(), IntestazioneULP);
    // Starts from 1 because record 0 is the patched one. The written index is one higher on
    // account of the header line.
    for (int i = 1; i < immagine.size(); ++i)
        EXPECT_EQ(scritte[i + 1], immagine[i]) << "record " << i;
    // The image starts at 0xE0000, outside the addresses that enter the check, so both words are
    // zero. The checksum is 0xFF - 0x05 = 0xFA.
    EXPECT_EQ(scritte.back(), QStringLiteral("S80500000000FA"));

    // The 0xE0000 record: the identifier from character 19, everything else as it was.
    const QString &patchata = scritte[1];
    const QString hex = QString::fromLatin1(Identificativo.toLatin1().toHex().toUpper());
    ASSERT_EQ(patchata.size(), immagine[0].size());
    // Type, count and address take 2 + 2 + 6 = 10 characters and the four bytes before the
    // identifier 8 more, hence 18. The identifier fills 11 * 2 = 22 digits, up to character 40.
    // The last two digits are the checksum, which changes with the patch and so is left out of the
    // comparison and checked on its own.
    EXPECT_EQ(patchata.left(18), immagine[0].left(18));
    EXPECT_EQ(patchata.mid(18, 22), hex);
    EXPECT_EQ(patchata.mid(40, patchata.size() - 42), immagine[0].mid(40, patchata.size() - 42));
    EXPECT_TRUE(ecu::images::ControlloRigaS19(patchata));
    // Building the whole record anew also proves the checksum: 4 + 11 + 69 bytes make the 84 of
    // the first record.
    EXPECT_EQ(patchata, S2(0xE0000, QByteArray::fromHex("C0DE0001") + Identificativo.toLatin1() +
                                         supporto::Sequenza(69, 0x20)));
}

// The identifier goes into its 11 bytes from 0xE0004 wherever the image's records carry them,
// whatever their type, length or letter case; every other byte, every line's type, count and
// address as they were, each line sound.
TEST_F(FileULPTest, TheIdentifierIsPatchedWhereverTheRecordsCarryIt)
{
    const QStringList immagine = RecordImmagine();
    // The expected bytes come from the undivided image, so every case must end in the same 200
    // bytes however its records are cut.
    const QByteArray attesi = supporto::DatiDa(immagine, 200).replace(4, 11, Identificativo.toLatin1());
    struct Caso { const char *nome; QStringList righe; };
    // The cut decides how many lines the patch touches. With 16-byte records the identifier lies
    // in one line; with 8-byte records in two; with 2-byte records in six, the last of which takes
    // only one of its bytes. In the last case the first record holds 9 bytes and ends after
    // "V93AA", leaving the other six characters to the record at 0xE0009.
    const Caso casi[] = {
        {"records of 42 words", immagine},
        {"S1 records", supporto::ComeS1(immagine)},
        {"2-byte S2 records", supporto::InRecordDi(immagine, 2)},
        {"8-byte S2 records", supporto::InRecordDi(immagine, 8)},
        {"16-byte S2 records", supporto::InRecordDi(immagine, 16)},
        {"lower-case digits", [&] {
             // The S stays a capital and only the digits are lowered. The comparison of the
             // leading fields below then requires the address to keep its lower-case e.
             QStringList r;
             for (const QString &riga : immagine)
                 r << QStringLiteral("S") + riga.mid(1).toLower();
             return r;
         }()},
        {"a record ending inside the identifier",
         {S2(0xE0000, QByteArray::fromHex("C0DE0001") + "V93AA"), S2(0xE0009, QByteArray("011002") + supporto::Sequenza(185, 0x20))}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + c.righe, QStringLiteral("SW.S19")));
        const QStringList scritte = Scritte();
        // A software name is given, so there is no check record: the lines are those of the image
        // plus the header.
        ASSERT_EQ(scritte.size(), c.righe.size() + 1);
        EXPECT_EQ(supporto::DatiDa(scritte, 200), attesi);
        for (int i = 0; i < c.righe.size(); ++i) {
            EXPECT_TRUE(ecu::images::ControlloRigaS19(scritte[i + 1])) << scritte[i + 1].toStdString();
            EXPECT_EQ(scritte[i + 1].size(), c.righe[i].size());
            // An S1 record has a 2-byte address, so type, count and address take 8 characters
            // against the 10 of an S2 record.
            const int campi = c.righe[i].startsWith(QLatin1String("S1")) ? 8 : 10;
            EXPECT_EQ(scritte[i + 1].left(campi), c.righe[i].left(campi));
        }
    }
}

TEST_F(FileULPTest, WithASoftwareFileNoCheckRecordIsWritten)
{
    ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + RecordImmagine() + QStringList{FineULP}, QStringLiteral("SW.S19")));
    const QStringList scritte = Scritte();
    // The image's end record is dropped here too and nothing replaces it: header and three data
    // records remain.
    ASSERT_EQ(scritte.size(), RecordImmagine().size() + 1);
    for (const QString &riga : scritte)
        EXPECT_FALSE(riga.startsWith(u"S8")) << riga.toStdString();
}

TEST_F(FileULPTest, PatchStaysInsideTheRecordAndTakesElevenCharactersAtMost)
{
    struct Caso { const char *nome; QByteArray dati; QString identificativo; QByteArray attesi; };
    // Six bytes leave room for two characters after offset 4, so only "V9" goes in and the record
    // does not grow. Of the 13-character identifier the final "XY" is cut. The short one changes
    // three bytes and is not padded: 4 + 3 + 13 = 20.
    const Caso casi[] = {
        {"record of 6 bytes", QByteArray::fromHex("C0DE00010000"), Identificativo, QByteArray::fromHex("C0DE0001") + "V9"},
        {"identifier too long", QByteArray(20, 0x11), QStringLiteral("V93AA012002XY"),
         QByteArray(4, 0x11) + "V93AA012002" + QByteArray(5, 0x11)},
        {"short identifier", QByteArray(20, 0x11), QStringLiteral("V93"), QByteArray(4, 0x11) + "V93" + QByteArray(13, 0x11)},
    };
    for (const Caso &c : casi) {
        const QString riga = S2(0xE0000, c.dati);
        // The expected record is built afresh from the expected data, so the comparison covers the
        // recomputed checksum as well.
        EXPECT_EQ(ecu::images::PatchoIdentificativo(riga, c.identificativo), S2(0xE0000, c.attesi)) << c.nome;
    }
}

TEST_F(FileULPTest, RecordsFrom0xFBFF0AndOtherTypesAreDropped)
{
    // The last address kept: the one-byte record at 0xFBFEF stays, and the next one, at 0xFBFF0,
    // goes.
    const QString tenuto = S2(0xFBFEF, "\x01");
    ASSERT_TRUE(Preparo({IntestazioneULP, supporto::Record('1', 0x1000, "\x42"), tenuto, S2(0xFBFF0, "\x02"), S2(0xFC000, "\x03"),
                         supporto::Record('3', 0x100000, "\x04"), supporto::Record('5', 3, ""), QString(),
                         QStringLiteral("; a note"), QStringLiteral("S70500000000FA"), supporto::Record('9', 0, ""), FineULP}));
    // Neither of the kept data records lies in the range of the check, so the check words are
    // zero.
    EXPECT_EQ(Scritte(), (QStringList{IntestazioneULP, supporto::Record('1', 0x1000, "\x42"), tenuto,
                                      QStringLiteral("S80500000000FA")}));
}

TEST_F(FileULPTest, CheckWordsFoldTheDataWordsOfTheRecordsFrom0x10000To0x3FFF7)
{
    const QString dispari = S2(0x3FFF7, "\xDE");
    // A record is chosen by its start address. The one at 0x0FFFF stays out although its second
    // byte falls on 0x10000, while the one at 0x3FFF7 is the last to count. Being out of the check
    // does not drop a record: all five are copied.
    const QStringList righe = {S2(0x0FFFF, "\x11\x22"), S2(0x10000, QByteArray::fromHex("12345678")),
                               S2(0x20000, QByteArray::fromHex("9ABC")), dispari, S2(0x3FFF8, "\x33\x44")};
    ASSERT_TRUE(Preparo(righe));
    // An odd last byte pairs with the record's checksum.
    const std::uint32_t parola = 0x1234 ^ 0x5678 ^ 0x9ABC ^ (0xDE00 | std::uint32_t(dispari.right(2).toUInt(nullptr, 16)));
    const QStringList scritte = Scritte();
    ASSERT_EQ(scritte.size(), righe.size() + 1);
    EXPECT_EQ(scritte.mid(0, righe.size()), righe);
    // "S8", count 05, the word twice, the checksum of those five bytes.
    QByteArray corpo = QByteArray::fromHex("05");
    for (int i = 0; i < 2; ++i)
        corpo.append(char(parola >> 8)).append(char(parola & 0xFF));
    unsigned somma = 0;
    for (char b : corpo)
        somma += std::uint8_t(b);
    // With the word 0x00D3 the sum is 0x05 + 0xD3 + 0xD3 = 0x1AB, so the checksum is 0xFF - 0xAB =
    // 0x54 and the line reads S80500D300D354.
    corpo += char(0xFF - (somma & 0xFF));
    EXPECT_EQ(scritte.back(), QStringLiteral("S8") + QString::fromLatin1(corpo.toHex().toUpper()));
}

TEST_F(FileULPTest, FirstWordReplacesTheCheckWordThenWordsAreExclusiveOred)
{
    // The caller keeps the word and the first-word flag from one record to the next. The start
    // value 0xFFFF is chosen to show that it does not enter the result: folded in, it would give
    // 0xF0F0 instead of 0x0F0F.
    std::uint32_t parola = 0xFFFF;
    bool prima = true;
    ecu::images::CalcoloXorS19(S2(0x10000, QByteArray::fromHex("0F0F")), parola, prima);
    EXPECT_EQ(parola, 0x0F0Fu);
    EXPECT_FALSE(prima);
    ecu::images::CalcoloXorS19(S2(0x10002, QByteArray::fromHex("00FF")), parola, prima);
    EXPECT_EQ(parola, 0x0FF0u);
    // A record past the range, an S1 record and an empty line must each leave the word alone.
    for (const QString &fuori : {S2(0x40000, "\x12\x34"), supporto::Record('1', 0x1000, "\x12\x34"), QString()}) {
        ecu::images::CalcoloXorS19(fuori, parola, prima);
        EXPECT_EQ(parola, 0x0FF0u) << fuori.toStdString();
    }
}

TEST_F(FileULPTest, ABadRecordRefusesTheImageAndLeavesTheTargetAsItWas)
{
    // An earlier file is put at the destination, so that a refusal can be told from a partial or
    // emptied output.
    cartella.write(QString::fromLatin1(ecu::images::NomeFileULP), "previous\r\n");
    const QStringList immagine = RecordImmagine();
    struct Caso { const char *nome; QStringList righe; };
    // The first case puts a sound record before the damaged one, so part of the image has already
    // been read when the refusal comes. In the last, character 20 falls within the data, which
    // starts at character 10.
    const Caso casi[] = {
        {"bad checksum", {IntestazioneULP, immagine[0], supporto::ChecksumErrato(immagine[1])}},
        {"bad checksum in the patched record", {supporto::ChecksumErrato(immagine[0])}},
        {"bad S0", {supporto::ChecksumErrato(IntestazioneULP), immagine[0]}},
        {"non-hex data", {QString(immagine[1]).replace(20, 1, u'Z')}},
    };
    for (const Caso &c : casi) {
        EXPECT_FALSE(Preparo(c.righe)) << c.nome;
        EXPECT_EQ(cartella.read(QString::fromLatin1(ecu::images::NomeFileULP)), QByteArray("previous\r\n")) << c.nome;
        // The two files are the image and the earlier target; a third would be a temporary file
        // left behind.
        EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files).size(), 2) << c.nome << ": nothing left beside it";
    }
    // An image that does not exist is refused in the same way, and no target is created for it.
    EXPECT_FALSE(ecu::images::PreparoFileULP(cartella.file(QStringLiteral("NONE.F93")), QString(), cartella.file(QStringLiteral("NEW.ULP")),
                                Identificativo));
    EXPECT_FALSE(cartella.exists(QStringLiteral("NEW.ULP")));
}

TEST_F(FileULPTest, EveryRecordLineIsReadSoundBeforeTheFileIsWrittenTheDroppedOnesToo)
{
    const QStringList immagine = RecordImmagine();
    const QStringList intera = QStringList{IntestazioneULP} + immagine + QStringList{FineULP};
    ASSERT_TRUE(Preparo(intera));
    // The result for the image with CR LF line ends serves as the reference for the cases that
    // differ only in line ends or blank lines.
    const QStringList attese = Scritte();
    QByteArray lf = supporto::Testo(intera).replace("\r\n", "\n");
    const QString s1 = supporto::Record('1', 0x1000, "\x42\x43");
    struct Caso { const char *nome; QByteArray testo; QStringList scritte; };
    // An empty list of lines means that the image must be refused. The damaged lines are of kinds
    // that would not be copied anyway, such as S2 from 0xFBFF0, S5 or the end record, yet one of
    // them is enough to refuse the whole image.
    const Caso casi[] = {
        {"LF line ends", lf, attese},
        {"LF, no end after the last line", lf.chopped(1), attese},
        {"blank lines after the end record", supporto::Testo(intera + QStringList{"", " "}), attese},
        {"S1 records", supporto::Testo({IntestazioneULP, s1, FineULP}), {IntestazioneULP, s1, ecu::images::RecordControllo(0)}},
        {"dropped S2 record from 0xFBFF0 with a wrong checksum",
         supporto::Testo(intera + QStringList{supporto::ChecksumErrato(S2(0xFBFF0, "\x02"))}), {}},
        {"dropped S5 record not hexadecimal", supporto::Testo(intera + QStringList{QStringLiteral("S503000GFC")}), {}},
        {"end record with a wrong checksum", supporto::Testo({IntestazioneULP, supporto::ChecksumErrato(FineULP)}), {}},
        {"end record too short", supporto::Testo(QStringList{IntestazioneULP} + immagine + QStringList{"S9"}), {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Both files are written again for each case, since an accepted image replaces the target
        // and the next refusal must find "previous" there.
        cartella.write(QString::fromLatin1(ecu::images::NomeFileULP), "previous\r\n");
        cartella.write(QStringLiteral("IMG.F93"), c.testo);
        EXPECT_EQ(ecu::images::PreparoFileULP(cartella.file(QStringLiteral("IMG.F93")), QString(), Destinazione(), Identificativo),
                  !c.scritte.isEmpty());
        EXPECT_EQ(Scritte(), c.scritte.isEmpty() ? QStringList{QStringLiteral("previous")} : c.scritte);
    }
}

// Why the file is not built, in the installer's words: the image with the line of its
// damaged record (blank and note lines before it counted), or FILEULP.ULP with the system's
// reason.
TEST(PreparoFileULP, TheReasonNamesTheDamagedRecordsLineOrTheFileNotWritten)
{
    provalink::Ambiente ambiente{QStringLiteral("93")};
    // The texts are copied into the folder first because the expected messages below are built
    // from them.
    provataratura::CopioTesti(ambiente.cartella);
    const QString sorgente = ambiente.cartella.file(QStringLiteral("IMG.F93"));
    const QString ulp = ambiente.cartella.file(QString::fromLatin1(ecu::images::NomeFileULP));
    const QStringList immagine = RecordImmagine();
    struct Caso
    {
        const char *nome;
        QStringList righe;
        int errata;       // the damaged record's line, 0 for none
        bool bloccato;    // the place of FILEULP.ULP taken by a folder that cannot be removed
    };
    const Caso casi[] = {
        {"damaged record after a blank line", {IntestazioneULP, "", supporto::ChecksumErrato(immagine[0])}, 3, false},
        {"damaged record after a note and blank lines",
         {"; parameters", IntestazioneULP, immagine[0], " ", supporto::ChecksumErrato(immagine[1])}, 5, false},
        {"sound image, FILEULP.ULP not writable", QStringList{IntestazioneULP} + immagine + QStringList{FineULP}, 0, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(c.righe));
        QDir(ulp).removeRecursively();
        if (c.bloccato) {
            // A folder with a file inside stands where the output should go. Because it is not
            // empty it cannot simply be replaced, so the write fails although the image is sound.
            ASSERT_TRUE(QDir().mkpath(ulp));
            ambiente.cartella.write(QString::fromLatin1(ecu::images::NomeFileULP) + QStringLiteral("/x"), "x");
        }
        QString motivo, errore;
        EXPECT_FALSE(ecu::images::PreparoFileULP(sorgente, QString(), ulp, Identificativo, &motivo, &errore));
        if (c.errata > 0) {
            EXPECT_EQ(motivo, ecu::images::TestoRecordDanneggiato(sorgente, c.errata));
            EXPECT_TRUE(motivo.startsWith(shell::PercorsoMostrato(shell::PercorsoNativo(sorgente)) + QStringLiteral(", line ")
                                          + QString::number(c.errata) + u' '))
                << motivo.toStdString();
            // A damaged image is not a system error: the reason is given, the system's text stays
            // empty and no output appears.
            EXPECT_TRUE(errore.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(ulp));
        } else {
            // Here the system's reason must be present, since it is also the second argument of
            // the expected message.
            ASSERT_FALSE(errore.isEmpty());
            EXPECT_EQ(motivo, shell::TestoSegnalazioni("FILE_NON_SCRITTO")
                                  .arg(shell::PercorsoMostrato(shell::PercorsoNativo(ulp)), errore));
            EXPECT_TRUE(motivo.contains(QLatin1String(ecu::images::NomeFileULP))) << motivo.toStdString();
        }
    }
    QDir(ulp).removeRecursively();
}

// The independent S-record tools, when installed (Debian srecord and binutils).
class StrumentiS19 : public FileULPTest
{
protected:
    // The image's data from 0xE0000 with the identifier at 0xE0004.
    static QByteArray DatiAttesi()
    {
        QByteArray dati;
        // Skips the 10 characters of type, count and address; the 12 taken off the length are
        // those 10 and the two checksum digits.
        for (const QString &riga : RecordImmagine())
            dati += QByteArray::fromHex(riga.mid(10, riga.size() - 12).toLatin1());
        return dati.replace(4, Identificativo.size(), Identificativo.toLatin1());
    }
};

TEST_F(StrumentiS19, SrecInfoReadsTheFileWithOnlyTheExpectedWarning)
{
    const QString srecInfo = supporto::Strumento("srec_info");
    if (srecInfo.isEmpty())
        GTEST_SKIP() << "srec_info (srecord) is not installed";
    struct Caso { const char *software; const char *avviso; };
    // The warning depends on the last line. An S8 record holds a 3-byte address, and the check
    // record has four bytes after the count, so the tool reports surplus data. With a software
    // name there is no end line at all, and the missing start address is reported instead.
    for (const Caso &c : {Caso{"", "data in termination record ignored"}, Caso{"SW.S19", "no execution start address record"}}) {
        ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + RecordImmagine() + QStringList{FineULP}, QString::fromLatin1(c.software)));
        const supporto::Esito esito = supporto::Eseguo(srecInfo, {Destinazione()});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        // srec_info folds long messages over several lines.
        const QString avvisi = esito.errori.simplified();
        EXPECT_EQ(avvisi.count(QStringLiteral("warning:")), 1) << esito.errori.toStdString();
        EXPECT_TRUE(avvisi.contains(QString::fromLatin1(c.avviso))) << esito.errori.toStdString();
    }
}

TEST_F(StrumentiS19, SrecCatAndObjcopyGiveTheImageDataWithTheIdentifier)
{
    ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + RecordImmagine() + QStringList{FineULP}));
    QStringList righe = Scritte();
    // The check record is taken off, so the tools receive only the header and the data records.
    righe.removeLast();
    cartella.write(QStringLiteral("SENZA.ULP"), supporto::Testo(righe));
    const QString senza = cartella.file(QStringLiteral("SENZA.ULP"));
    bool provato = false;
    if (const QString srecCat = supporto::Strumento("srec_cat"); !srecCat.isEmpty()) {
        // The offset moves the data from 0xE0000 to address 0; without it the binary file would
        // begin with 0xE0000 bytes of filling. objcopy needs no such step, as its binary output
        // starts from the lowest address present.
        const supporto::Esito esito = supporto::Eseguo(srecCat, {senza, QStringLiteral("-offset"), QStringLiteral("-0xE0000"), QStringLiteral("-o"),
                                             cartella.file(QStringLiteral("cat.bin")), QStringLiteral("-binary")});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("cat.bin")), DatiAttesi());
        provato = true;
    }
    if (const QString objcopy = supporto::Strumento("objcopy"); !objcopy.isEmpty()) {
        const supporto::Esito esito = supporto::Eseguo(objcopy, {QStringLiteral("-I"), QStringLiteral("srec"), QStringLiteral("-O"),
                                             QStringLiteral("binary"), senza, cartella.file(QStringLiteral("objcopy.bin"))});
        EXPECT_EQ(esito.codice, 0) << esito.errori.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("objcopy.bin")), DatiAttesi());
        provato = true;
    }
    // One of the two tools is enough for the test to count; it is skipped only when neither could
    // be run.
    if (!provato)
        GTEST_SKIP() << "neither srec_cat (srecord) nor objcopy (binutils) is installed";
}

} // namespace

// What docs/settings.md says of TEMP/FILEULP.ULP, played: the image's end record is left out,
// so the file has no end line; the S805 check record closes it only when no software goes
// with it.
TEST_F(FileULPTest, TheSettingsGuide_NoEndRecord_TheCheckRecordOnlyWithoutSoftware)
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    // simplified() turns the line breaks of the guide into single blanks, so the sentence is found
    // wherever the text wraps.
    const QString testo = QString::fromUtf8(guida.readAll()).simplified();
    EXPECT_TRUE(testo.contains(QStringLiteral("without the image's end record: it has no S8 (or S9) end line. When no software "
                                              "file goes with it, its last line is an `S805` check record")));
    const QStringList immagine = RecordImmagine();
    // Both kinds of end record are tried, S8 with a 3-byte address and S9 with a 2-byte one, each
    // with and without a software name.
    for (const QString &fine : {FineULP, QStringLiteral("S9030000FC")}) {
        for (const QString &software : {QStringLiteral("STD.S19"), QString()}) {
            SCOPED_TRACE((fine + u' ' + software).toStdString());
            ASSERT_TRUE(Preparo(QStringList{IntestazioneULP} + immagine + QStringList{fine}, software));
            const QStringList scritte = Scritte();
            ASSERT_FALSE(scritte.isEmpty());
            EXPECT_FALSE(scritte.contains(fine)) << "the image's end record left out";
            for (const QString &riga : scritte)
                EXPECT_FALSE(riga.startsWith(QStringLiteral("S9")) || riga.startsWith(QStringLiteral("S804"))) << riga.toStdString();
            // The last line must be the check record exactly when the software name is empty;
            // otherwise it is the last data record.
            EXPECT_EQ(scritte.back().startsWith(QStringLiteral("S805")), software.isEmpty()) << scritte.back().toStdString();
        }
    }
}
