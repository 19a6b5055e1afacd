// The S-record line: fields, the strict check of records sent to the ECU, both from one
// reading, the checksum, the whole-file check, the walk through a file's records and the
// lines split with their ends.
#include "Supporto.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "AmbienteTaratura.h"
#include "ecu/images/RecordS19.h"
#include "kline/Ambiente.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "support/TempFolder.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ecu::images;

namespace {

// The address width decides where the data begin, so the same reader is tried with three address
// bytes (S2) and two (S1). A width taken wrongly would move digits between address and data
// without making the line unreadable.
TEST(RecordS19, FieldsFollowTheAddressWidthOfTheType)
{
    // The count takes in address, data and checksum: 3 + 2 + 1 = 6 here, which leaves 2 data bytes
    // once address and checksum are taken off. The address field is kept as its written digits,
    // leading zero included, beside its numeric value.
    const QString s2 = supporto::S2(0xE0000, QByteArray::fromHex("1234"));
    const std::optional<ecu::images::RigaS19> r = ecu::images::LeggoRigaS19(s2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tipo, ecu::images::TipoRecord::S2);
    EXPECT_EQ(r->conteggio, 6);
    EXPECT_EQ(r->indirizzo, 0xE0000u);
    EXPECT_EQ(r->campoIndirizzo, QStringLiteral("0E0000"));
    EXPECT_EQ(r->dati, QStringLiteral("1234"));
    EXPECT_EQ(r->byteDati(), 2);

    // An S1 address is two bytes, so ABCD is the whole address and the next pair, 01, is already
    // data.
    const std::optional<RigaS19> s1 = LeggoRigaS19(supporto::Record('1', 0xABCD, "\x01"));
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->indirizzo, 0xABCDu);
    EXPECT_EQ(s1->dati, QStringLiteral("01"));

    // Lines with no fields to give. "S2060E0000" stops right after its address: an S2 needs at
    // least 12 characters, 2 for the type, 2 for the count, 6 for the address and 2 for the
    // checksum. The last three fail by their type: lower case, reserved, or not an S at all.
    for (const char *riga : {"", "S2", "S2060E0000", "s1050000FA", "S4030000FC", "X1030000FC"})
        EXPECT_FALSE(LeggoRigaS19(QString::fromLatin1(riga))) << riga;
}

TEST(RecordS19, TheTypeIsTheDigitAfterTheS)
{
    // An empty tipo means that the text names no record type; the 0 beside it fills the column and
    // is not compared.
    struct Caso { const char *riga; std::optional<ecu::images::TipoRecord> tipo; int larghezza; };
    const Caso casi[] = {
        {"S0", ecu::images::TipoRecord::S0, 2}, {"S1", ecu::images::TipoRecord::S1, 2}, {"S2", ecu::images::TipoRecord::S2, 3}, {"S3", ecu::images::TipoRecord::S3, 4},
        {"S5", ecu::images::TipoRecord::S5, 2}, {"S7", ecu::images::TipoRecord::S7, 4}, {"S8", ecu::images::TipoRecord::S8, 3}, {"S9", ecu::images::TipoRecord::S9, 2},
        {"S4", std::nullopt, 0}, {"s2", std::nullopt, 0}, {"S", std::nullopt, 0}, {"", std::nullopt, 0},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(ecu::images::TipoRecordDi(QString::fromLatin1(c.riga)), c.tipo) << c.riga;
        // The width is asked for a known type alone; without this test the rows with no type would
        // dereference an empty optional.
        if (c.tipo) {
            EXPECT_EQ(ecu::images::LarghezzaIndirizzo(*c.tipo), c.larghezza) << c.riga;
        }
    }
}

// Bytes meant for addresses from 0xE0004 go into whatever part of a record's data covers them:
// the record's type, count and address as written, its checksum made again.
TEST(RecordS19, BytesAreWrittenWhereTheRecordsDataCoversTheirAddresses)
{
    // Five bytes meant for 0xE0004 to 0xE0008, all different, so that a shift by one place shows
    // in the expected record.
    const QByteArray byte("ABCDE");
    // primo is the address of the record's first data byte, given apart from the line because an
    // S1 holds 16 bits: the record written at 0x0005 stands for 0xE0005. scritti has one bit for
    // each byte, bit 0 for the first. A record from 0xE0006 takes C, D and E, bytes 2 to 4, so
    // 0x04 + 0x08 + 0x10 = 0x1C; one from 0xE0000 with six data bytes ends at 0xE0005 and takes A
    // and B, 0x03.
    struct Caso { const char *nome; QString riga; std::uint32_t primo; QString attesa; std::uint64_t scritti; };
    const Caso casi[] = {
        {"the record covers them all", supporto::S2(0xE0000, QByteArray(12, 0)), 0xE0000,
         supporto::S2(0xE0000, QByteArray(4, 0) + "ABCDE" + QByteArray(3, 0)), 0x1F},
        {"the record ends inside them", supporto::S2(0xE0000, QByteArray(6, 0)), 0xE0000,
         supporto::S2(0xE0000, QByteArray(4, 0) + "AB"), 0x03},
        {"the record starts inside them", supporto::S2(0xE0006, QByteArray(6, 0)), 0xE0006,
         supporto::S2(0xE0006, QByteArray("CDE") + QByteArray(3, 0)), 0x1C},
        {"an S1 record at its flash address", supporto::Record('1', 0x0005, QByteArray(2, 0)), 0xE0005,
         supporto::Record('1', 0x0005, "BC"), 0x06},
        {"a record before them", supporto::S2(0xE0000, QByteArray(4, 0)), 0xE0000, supporto::S2(0xE0000, QByteArray(4, 0)), 0},
        {"lower-case digits kept outside them", QStringLiteral("S2090e0000ab00000000") + ecu::images::CalcoloChecksumRigaS19(u"090e0000ab00000000"),
         0xE0000, QStringLiteral("S2090e0000ab000000") + QStringLiteral("41") + CalcoloChecksumRigaS19(u"090e0000ab00000041"),
         0x01},
    };
    for (const Caso &c : casi) {
        // Set to zero for each case, so that bits of an earlier record cannot pass for bytes
        // written in this one.
        std::uint64_t scritti = 0;
        EXPECT_EQ(ecu::images::ScrivoByteS19(c.riga, c.primo, 0xE0004, byte, &scritti), c.attesa) << c.nome;
        EXPECT_EQ(scritti, c.scritti) << c.nome;
    }
}

// Reading stops at the first character that is not a hexadecimal digit and keeps what came before:
// "0E00G0" gives 0xE00, and "G3" gives 0 since nothing precedes the G. No error is reported, so a
// caller that needs sound digits has to check them itself.
TEST(RecordS19, NonHexPairsReadAsTheirLeadingDigits)
{
    struct Caso { const char *testo; std::uint32_t valore; };
    const Caso casi[] = {{"3G", 3}, {"G3", 0}, {"", 0}, {"ff", 255}, {"0E0000", 0xE0000}, {"0E00G0", 0xE00}};
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::images::ValoreEsadecimale(QString::fromLatin1(c.testo)), c.valore) << c.testo;
}

// The body handed over starts at the count and leaves out both the type and the checksum. Its
// pairs are summed, the low byte of the sum is kept and its bits are inverted: 0x08 alone gives
// 0xF7.
TEST(RecordS19, ChecksumIsTheComplementOfTheByteSum)
{
    struct Caso { const char *corpo, *checksum; };
    const Caso casi[] = {
        {"0800000000", "F7"},      // count 8, zero address, one zero data byte
        {"04000000", "FB"},        // the end record of a parameter image
        {"05000000000", "FA"},     // a final single digit counts as a value of its own
        {"FF01", "FF"},            // 0x100 wraps to 0
        {"1G", "FE"},              // a damaged pair reads as its leading digit
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::images::CalcoloChecksumRigaS19(QString::fromLatin1(c.corpo)), QString::fromLatin1(c.checksum)) << c.corpo;
}

TEST(RecordS19, OnlyWholeCorrectRecordsPassTheCheck)
{
    // Built as S207010000A1B2C3E1: the count is 3 + 3 + 1 = 7, the bytes from the count on add up
    // to 0x21E, and the complement of 0x1E is E1. The damaged cases below are cut from this line,
    // with the data at characters 10 to 15 and the checksum at 16 and 17.
    const QString buono = supporto::S2(0x10000, QByteArray::fromHex("A1B2C3"));
    struct Caso { QString riga; bool valida; const char *perche; };
    // Each refused line should fail for the reason it names. "S2030000FC" has a right count and a
    // right checksum, so it is its two bytes, too few for a three-byte address and a checksum,
    // that refuse it; "S4030000FC" is sound but for its type. Cutting the C3 from the good record
    // leaves six bytes under a count of 7. Lower case is accepted in the digits, checksum
    // included, and refused in the type letter.
    const Caso casi[] = {
        {buono, true, "S2 record"},
        {buono.toLower().replace(0, 1, u'S'), true, "lower-case digits"},
        {supporto::Record('0', 0, "HDR"), true, "S0 header"},
        {supporto::Record('1', 0x1234, "\x55"), true, "S1 record"},
        {QStringLiteral("S804000000FB"), true, "S8 end record"},
        {QStringLiteral("S80500000000FA"), true, "S8 with a data word"},
        {supporto::ChecksumErrato(buono), false, "wrong checksum"},
        {buono.left(buono.size() - 4) + buono.right(2), false, "count larger than the bytes"},
        {QString(buono).replace(12, 1, u'G'), false, "non-hex digit"},
        {buono + u'0', false, "odd number of digits"},
        {buono + u' ', false, "trailing blank"},
        {QStringLiteral("S2030000FC"), false, "too short for its address"},
        {QStringLiteral("s2") + buono.mid(2), false, "lower-case type"},
        {QStringLiteral("S4030000FC"), false, "reserved type"},
        {QString(), false, "empty line"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::images::ControlloRigaS19(c.riga), c.valida) << c.perche << ": " << c.riga.toStdString();
}

// Having fields and being sound are two separate answers. A record with a wrong checksum or one
// digit too many still gives its fields, so a caller that looks at campi alone has not checked the
// line.
TEST(RecordS19, OneReadingAgreesWithTheFieldReaderAndTheLineCheck)
{
    const QString buono = supporto::S2(0x10000, QByteArray::fromHex("A1B2C3"));
    struct Caso { QString riga; bool campi, integro; const char *perche; };
    const Caso casi[] = {
        {buono, true, true, "sound record"},
        {supporto::ChecksumErrato(buono), true, false, "bad checksum"},
        {buono + u'0', true, false, "odd number of digits"},
        {QStringLiteral("S2030000FC"), false, false, "too short for its address"},
        {QStringLiteral("S4030000FC"), false, false, "unknown type"},
        {buono.toLower().replace(0, 1, u'S'), true, true, "lower-case digits"},
    };
    // Besides the expected values, the single reading is compared with the two separate functions
    // on the same line. A change to the rules in one of them that is not made in the others shows
    // up here.
    for (const Caso &c : casi) {
        const ecu::images::RecordLetto letto = LeggoRecordS19(c.riga);
        EXPECT_EQ(letto.campi.has_value(), c.campi) << c.perche;
        EXPECT_EQ(letto.integro, c.integro) << c.perche;
        EXPECT_TRUE(letto.campi == ecu::images::LeggoRigaS19(c.riga)) << c.perche;
        EXPECT_EQ(letto.integro, ecu::images::ControlloRigaS19(c.riga)) << c.perche;
    }
}

// The check every run makes of its files finds the first line that may not go: the records of
// an image (blank lines pass, as the download passes them) or a name line and its data lines.
TEST(RecordS19, FileCheckFindsTheFirstBadLine)
{
    testsupport::TempFolder cartella;
    const QString a = supporto::S2(0xE0000, "\x01\x02"), b = supporto::S2(0xE0002, "\x03\x04");
    const QString nome = supporto::Intestazione("V93AA011002");
    // nome is also the name of the file written for the case, so it must be usable as a file name.
    // riga counts from 1; 0 means that no single line is to blame, which holds for a good file and
    // also for one refused because it has no data.
    struct Caso { const char *nome; QByteArray testo; ecu::images::TipoFileDownload tipo; int riga; ecu::images::MotivoScarto motivo; };
    const Caso casi[] = {
        {"buono", supporto::Testo({a, b, "S804000000FB"}), ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::Nessuno},
        {"lf", (a + "\n" + b + "\n").toLatin1(), ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::Nessuno},
        {"intestazione", supporto::Testo({nome, QStringLiteral("0102")}), ecu::images::TipoFileDownload::Software, 0, ecu::images::MotivoScarto::Nessuno},
        {"intestazione non attesa", supporto::Testo({nome, a}), ecu::images::TipoFileDownload::Parametri, 1, ecu::images::MotivoScarto::RecordErrato},
        {"checksum", supporto::Testo({a, supporto::ChecksumErrato(b)}), ecu::images::TipoFileDownload::Parametri, 2, ecu::images::MotivoScarto::RecordErrato},
        {"riga vuota", supporto::Testo({a, "", b}), ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::Nessuno},
        {"nota", supporto::Testo({a, "nota", b}), ecu::images::TipoFileDownload::Parametri, 2, ecu::images::MotivoScarto::RecordErrato},
        {"solo intestazione", supporto::Testo({nome}), ecu::images::TipoFileDownload::Software, 0, ecu::images::MotivoScarto::SenzaDati},
        {"vuoto", QByteArray(), ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::SenzaDati},
    };
    for (const Caso &c : casi) {
        // Every case keeps a file of its own, and none is called "manca", which the last check
        // relies on.
        cartella.write(QString::fromLatin1(c.nome), c.testo);
        const ecu::images::EsitoControllo esito = ControlloFileDownload(cartella.file(QString::fromLatin1(c.nome)), c.tipo);
        EXPECT_EQ(esito.riga, c.riga) << c.nome;
        EXPECT_EQ(esito.motivo, c.motivo) << c.nome;
    }
    // A file that cannot be read has a reason of its own, apart from a file that is read and holds
    // no data.
    EXPECT_EQ(ecu::images::ControlloFileDownload(cartella.file(QStringLiteral("manca")), ecu::images::TipoFileDownload::Parametri).motivo,
              ecu::images::MotivoScarto::FileIllegibile);
}

// A file walked record by record: the lines of the file and, for a damaged one, its line.
struct CasoScorrimento
{
    const char *nome;
    QByteArray testo;
    int errata;                // 0: every record sound
    // The damaged cases leave it out: for them the number of visits is worked out from the text
    // itself.
    QStringList tipi = {};     // the types visited, in order
};

TEST(ScorroRecordS19, SoundFormsAreWalkedAndADamagedLineIsRefusedWithItsLine)
{
    provalink::Ambiente ambiente{QStringLiteral("93")};
    provataratura::CopioTesti(ambiente.cartella);
    const QString s0 = supporto::Record('0', 0, "HDR"), s1 = supporto::Record('1', 0x1000, "\x01\x02");
    const QString s2 = supporto::S2(0xE0000, "\x01\x02"), fine = QStringLiteral("S804000000FB");
    const QString lf = s0 + u'\n' + s2 + u'\n' + fine + u'\n';
    const CasoScorrimento casi[] = {
        {"S2 records, CR LF", supporto::Testo({s0, s2, fine}), 0, {"S0", "S2", "S8"}},
        {"S1 records", supporto::Testo({s0, s1, s1, fine}), 0, {"S0", "S1", "S1", "S8"}},
        {"LF line ends", lf.toLatin1(), 0, {"S0", "S2", "S8"}},
        {"no line end after the last", lf.chopped(1).toLatin1(), 0, {"S0", "S2", "S8"}},
        {"blank lines after the end record", supporto::Testo({s2, fine, "", "  "}), 0, {"S2", "S8"}},
        {"a note passed over", supporto::Testo({"; a note", s2}), 0, {"S2"}},
        {"lower-case digits", supporto::Testo({s2.toLower().replace(0, 1, u'S')}), 0, {"S2"}},
        {"too short for its fields", supporto::Testo({s0, "S2060E00", s2}), 2},
        {"type alone", supporto::Testo({s2, "S2"}), 2},
        {"character not hexadecimal", supporto::Testo({s0, s2, QString(s2).replace(12, 1, u'G')}), 3},
        {"wrong checksum", supporto::Testo({supporto::ChecksumErrato(s0), s2}), 1},
        {"wrong count", supporto::Testo({QString(s2).replace(2, 2, QStringLiteral("07"))}), 1},
        {"unknown type", supporto::Testo({s2, "S4030000FC"}), 2},
        {"damaged end record after a blank line", supporto::Testo({s2, "", supporto::ChecksumErrato(fine)}), 3},
    };
    for (const CasoScorrimento &c : casi) {
        SCOPED_TRACE(c.nome);
        // The same name is written again for each case, so a path read here always holds the text
        // of the case at hand.
        ambiente.cartella.write(QStringLiteral("IMG.F93"), c.testo);
        const QString percorso = ambiente.cartella.file(QStringLiteral("IMG.F93"));
        QStringList tipi;
        QString motivo;
        // The visit receives the line and its fields already read. Both are checked against the
        // separate readers, so a visitor may use r.campi without reading r.testo again. Returning
        // true asks for the next record.
        const bool letto = ScorroRecordS19(percorso, [&](const ecu::images::RecordDelFile &r) {
            EXPECT_EQ(r.campi, LeggoRigaS19(r.testo));
            EXPECT_EQ(TipoRecordDi(r.testo), r.campi.tipo);
            tipi << r.testo.left(2);
            return true;
        }, &motivo);
        EXPECT_EQ(letto, c.errata == 0);
        if (c.errata == 0) {
            EXPECT_EQ(tipi, c.tipi);
            EXPECT_TRUE(motivo.isEmpty());
            continue;
        }
        // Nothing after the damaged line is visited, and the text names the file and the line.
        EXPECT_EQ(tipi.size(), supporto::Righe(c.testo).mid(0, c.errata - 1).filter(QRegularExpression("^S")).size());
        EXPECT_EQ(motivo, ecu::images::TestoRecordDanneggiato(percorso, c.errata));
        EXPECT_TRUE(motivo.startsWith(shell::PercorsoMostrato(shell::PercorsoNativo(percorso)) + QStringLiteral(", line ")
                                      + QString::number(c.errata) + u' '))
            << motivo.toStdString();
    }
    QString motivo;
    // No such file was written in the folder. The walk fails with the text for a file that could
    // not be read, not with the one for a damaged record, since there is no line to name.
    EXPECT_FALSE(ecu::images::ScorroRecordS19(ambiente.cartella.file(QStringLiteral("NONE.F93")), [](const ecu::images::RecordDelFile &) { return true; },
                                 &motivo));
    EXPECT_EQ(motivo, shell::MotivoNonLetto(ambiente.cartella.file(QStringLiteral("NONE.F93")), QString()));
}

TEST(ScorroRecordS19, WalkEndsWhereTheVisitStopsAndReadsNothingAfter)
{
    const QString a = supporto::S2(0xE0000, "\x01\x02");
    const QStringList righe{a, a, QStringLiteral("S2"), a};
    int visti = 0;
    EXPECT_EQ(ecu::images::ScorroRecord(righe, [&](const ecu::images::RecordDelFile &r) { return ++visti < 2 || r.riga != 2; }), 0);
    EXPECT_EQ(visti, 2);
    visti = 0;
    // This visit never stops, so the walk meets the damaged third line and returns its number. The
    // count stays at 2: neither that line nor the sound one after it is visited.
    EXPECT_EQ(ecu::images::ScorroRecord(righe, [&](const ecu::images::RecordDelFile &) { return ++visti > 0; }), 3);
    EXPECT_EQ(visti, 2);
}

TEST(RigheConFine, LinesGoBackByteForByteWithTheirOwnEnds)
{
    struct Caso { const char *nome; QByteArray dati; QStringList testi; };
    // The end of a line is LF with at most one CR before it. In "S1\r\r\n" the first CR therefore
    // stays in the text, and in the mixed case the bare LF gives an empty line of its own. Bytes
    // above 0x7F must be read as Latin-1, one character each, or they would not come back the
    // same.
    const Caso casi[] = {
        {"CR LF", "S1\r\nS2\r\n", {"S1", "S2"}},
        {"LF", "S1\nS2\n", {"S1", "S2"}},
        {"mixed, no end after the last", "S1\r\n\nS2", {"S1", "", "S2"}},
        {"CR before CR LF and Latin-1 bytes", "S1\r\r\n\xE8\xFF\n", {"S1\r", QString::fromLatin1("\xE8\xFF")}},
        {"empty", "", {}},
    };
    for (const Caso &c : casi) {
        const QList<ecu::images::RigaConFine> righe = ecu::images::DivisoInRighe(c.dati);
        QStringList testi;
        for (const ecu::images::RigaConFine &r : righe)
            testi << r.testo;
        EXPECT_EQ(testi, c.testi) << c.nome;
        // Joining has to give back the very same bytes, with mixed ends and a last line without
        // one. A single line end chosen for the whole file would fail the mixed case.
        EXPECT_EQ(ecu::images::UniscoRighe(righe), c.dati) << c.nome;
    }
}

// An S2 record at 0xE0000 written in lower-case digits but its type, with an upper-case
// checksum.
QString Minuscolo(const QByteArray &dati)
{
    // The checksum is cut off before the digits are lowered and put back as it was, and the S is
    // restored because a lower-case type would no longer be a record. The lowered digits have the
    // same values, so the checksum still holds.
    const QString riga = supporto::S2(0xE0000, dati);
    return riga.chopped(2).toLower().replace(0, 1, u'S') + riga.right(2);
}

TEST(RecordS19, DataWrittenOverKeepTheFieldsAsWrittenAndMakeTheChecksumAgain)
{
    const QString s2 = supporto::S2(0xE0000, QByteArray::fromHex("0102030405"));
    struct Caso { const char *nome; QString riga; std::uint32_t indirizzo; const char *cifre; QString attesa; };
    // The five data bytes of s2 lie at 0xE0000 to 0xE0004. From 0xE0003 there is room for AA and
    // BB, and CC and DD are dropped instead of making the record longer. At 0xE0005 nothing is
    // written, yet the checksum is made again, so the damaged record comes back sound. An address
    // before the record, or a line without fields, gives the line back unchanged. The new digits
    // keep the case they are given in.
    const Caso casi[] = {
        {"inside the data", s2, 0xE0001, "AABB", supporto::S2(0xE0000, QByteArray::fromHex("01AABB0405"))},
        {"never past the data", s2, 0xE0003, "AABBCCDD", supporto::S2(0xE0000, QByteArray::fromHex("010203AABB"))},
        {"an odd digit left out", s2, 0xE0000, "AAB", supporto::S2(0xE0000, QByteArray::fromHex("AA02030405"))},
        {"past the data: the checksum alone", supporto::ChecksumErrato(s2), 0xE0005, "AA", s2},
        {"lower-case count and address kept", Minuscolo(QByteArray::fromHex("01020304050607")), 0xE0004, "aa",
         Minuscolo(QByteArray::fromHex("01020304AA0607"))},
        {"before the address", s2, 0xDFFFF, "AA", s2},
        {"no record", QStringLiteral("S2060E00"), 0xE0000, "AA", QStringLiteral("S2060E00")},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::images::ScrivoSuDatiS19(c.riga, c.indirizzo, QString::fromLatin1(c.cifre)), c.attesa) << c.nome;
}

} // namespace

// One rule for what a record line is: one that begins with "S" or "s", whatever follows.
// Records are written with an upper-case "S" and a type digit, so a record line in lower case,
// one whose type is damaged or a text that opens with the letter is refused at its line by
// every reader of images, the file and the line named, never passed over as a note (a data
// record passed over would give a shorter image without a word); a line of other text is a
// note to the readers and refused by the check of what is sent.
TEST(RigaRecord, ALineOpeningWithTheLetterIsARecordLineRefusedAtItsLineByEveryReader)
{
    struct CasoRiga { QString riga; bool record; };
    // The first character alone decides, not whether the line can be read: "s" and "Software 1.0"
    // count as records, while "1.0 Software" does not, its S coming later.
    const CasoRiga righe[] = {
        {supporto::S2(0xE0000, "\x01\x02"), true},
        {supporto::S2(0xE0000, "\x01\x02").toLower(), true},
        {QStringLiteral("s9030000FC"), true},
        {QStringLiteral("SZ14000000FB"), true},
        {QStringLiteral("Software 1.0"), true},
        {QStringLiteral("s"), true},
        {QStringLiteral("S"), true},
        {QStringLiteral("; a note"), false},
        {QStringLiteral("1.0 Software"), false},
        {QString(), false},
    };
    for (const CasoRiga &c : righe)
        EXPECT_EQ(ecu::images::RigaRecord(c.riga), c.record) << c.riga.toStdString();

    provalink::Ambiente ambiente{QStringLiteral("93")};
    provataratura::CopioTesti(ambiente.cartella);
    const QString s0 = supporto::Record('0', 0, "HDR"), s2 = supporto::S2(0xE0000, "\x01\x02");
    const QString fine = QStringLiteral("S804000000FB");
    const QString seconda = supporto::S2(0xE0002, "\x03\x04");
    struct Caso
    {
        const char *nome;
        QStringList righe;
        int errataLettura;   // the line the readers refuse (0: none)
        int errataInvio;     // the line the check of what is sent refuses (0: none)
    };
    const Caso casi[] = {
        {"upper-case records", {s0, s2, fine}, 0, 0},
        {"lower-case header record", {s0.toLower(), s2, fine}, 1, 1},
        {"lower-case data record", {s0, s2.toLower(), fine}, 2, 2},
        {"lower-case type alone", {s0, u's' + s2.mid(1), fine}, 2, 2},
        {"lower-case end record", {s0, s2, fine.toLower()}, 3, 3},
        {"a note of other text", {s0, QStringLiteral("; a note"), s2, fine}, 0, 2},
        {"a text opening with S", {s0, QStringLiteral("Software 1.0"), s2, fine}, 2, 2},
        {"damaged type", {s0, QStringLiteral("SZ") + s2.mid(2), fine}, 2, 2},
        {"damaged type of the last data record", {s0, s2, QStringLiteral("SZ") + seconda.mid(2), fine}, 3, 3},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("IMG.F93"), supporto::Testo(c.righe));
        const QString percorso = ambiente.cartella.file(QStringLiteral("IMG.F93"));
        // A visit that never stops, so a 0 from the walk can only mean that every line was
        // accepted.
        const auto ognuno = [](const ecu::images::RecordDelFile &) { return true; };
        // The same lines are walked twice, first with notes passed over, as by default, then with
        // Rifiutate, which refuses them. The second result must agree with the whole-file check
        // made on the written file further down.
        EXPECT_EQ(ecu::images::ScorroRecord(c.righe, ognuno), c.errataLettura);
        EXPECT_EQ(ecu::images::ScorroRecord(c.righe, ognuno, ecu::images::RigheAltre::Rifiutate), c.errataInvio);
        QString motivo;
        EXPECT_EQ(ecu::images::ScorroRecordS19(percorso, ognuno, &motivo), c.errataLettura == 0);
        EXPECT_EQ(motivo, c.errataLettura == 0 ? QString() : ecu::images::TestoRecordDanneggiato(percorso, c.errataLettura));
        // The reader of an image's words must stop at the same line as the walk.
        const ecu::images::ParoleLette parole = ecu::images::LeggoParoleImmagine(percorso);
        EXPECT_EQ(parole.esito.valido(), c.errataLettura == 0);
        // A refused image hands over no words at all, not even those of the sound records before
        // the damaged line, so a caller cannot take a part of it for the whole.
        if (c.errataLettura != 0) {
            EXPECT_EQ(parole.esito.riga, c.errataLettura);
            EXPECT_EQ(parole.esito.motivo, ecu::images::MotivoScarto::RecordErrato);
            EXPECT_TRUE(parole.parole.empty());
        }
        // The note case is valid for the readers above and refused here: being readable does not
        // make a file fit to be sent.
        const ecu::images::EsitoControllo esito = ControlloFileDownload(percorso, TipoFileDownload::Parametri);
        EXPECT_EQ(esito.valido(), c.errataInvio == 0);
        if (c.errataInvio != 0) {
            EXPECT_EQ(esito.riga, c.errataInvio);
            EXPECT_EQ(esito.motivo, ecu::images::MotivoScarto::RecordErrato);
        }
    }
}
