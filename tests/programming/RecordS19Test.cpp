// The S-record line: fields, the strict check of records sent to the ECU, both from one
// reading, the checksum and the whole-file check.
#include "Supporto.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/RecordS19.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace programming;

namespace {

TEST(RecordS19, FieldsFollowTheAddressWidthOfTheType)
{
    const QString s2 = supporto::S2(0xE0000, QByteArray::fromHex("1234"));
    const std::optional<RigaS19> r = LeggoRigaS19(s2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tipo, QStringLiteral("S2"));
    EXPECT_EQ(r->conteggio, 6);
    EXPECT_EQ(r->indirizzo, 0xE0000u);
    EXPECT_EQ(r->campoIndirizzo, QStringLiteral("0E0000"));
    EXPECT_EQ(r->dati, QStringLiteral("1234"));
    EXPECT_EQ(r->byteDati(), 2);

    const std::optional<RigaS19> s1 = LeggoRigaS19(supporto::Record('1', 0xABCD, "\x01"));
    ASSERT_TRUE(s1);
    EXPECT_EQ(s1->indirizzo, 0xABCDu);
    EXPECT_EQ(s1->dati, QStringLiteral("01"));

    for (const char *riga : {"", "S2", "S2060E0000", "s1050000FA", "S4030000FC", "X1030000FC"})
        EXPECT_FALSE(LeggoRigaS19(QString::fromLatin1(riga))) << riga;
}

TEST(RecordS19, NonHexPairsReadAsTheirLeadingDigits)
{
    struct Caso { const char *testo; std::uint32_t valore; };
    const Caso casi[] = {{"3G", 3}, {"G3", 0}, {"", 0}, {"ff", 255}, {"0E0000", 0xE0000}, {"0E00G0", 0xE00}};
    for (const Caso &c : casi)
        EXPECT_EQ(ValoreEsadecimale(QString::fromLatin1(c.testo)), c.valore) << c.testo;
}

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
        EXPECT_EQ(CalcoloChecksumRigaS19(QString::fromLatin1(c.corpo)), QString::fromLatin1(c.checksum)) << c.corpo;
}

TEST(RecordS19, OnlyWholeCorrectRecordsPassTheCheck)
{
    const QString buono = supporto::S2(0x10000, QByteArray::fromHex("A1B2C3"));
    struct Caso { QString riga; bool valida; const char *perche; };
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
        EXPECT_EQ(ControlloRigaS19(c.riga), c.valida) << c.perche << ": " << c.riga.toStdString();
}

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
    for (const Caso &c : casi) {
        const RecordLetto letto = LeggoRecordS19(c.riga);
        EXPECT_EQ(letto.campi.has_value(), c.campi) << c.perche;
        EXPECT_EQ(letto.integro, c.integro) << c.perche;
        EXPECT_TRUE(letto.campi == LeggoRigaS19(c.riga)) << c.perche;
        EXPECT_EQ(letto.integro, ControlloRigaS19(c.riga)) << c.perche;
    }
}

TEST(RecordS19, FileCheckFindsTheFirstBadLine)
{
    testsupport::TempFolder cartella;
    const QString a = supporto::S2(0xE0000, "\x01\x02"), b = supporto::S2(0xE0002, "\x03\x04");
    struct Caso { const char *nome; QByteArray testo; Intestazione intestazione; int prima; };
    const Caso casi[] = {
        {"buono", supporto::Testo({a, b, "S804000000FB"}), Intestazione::Assente, 0},
        {"lf", (a + "\n" + b + "\n").toLatin1(), Intestazione::Assente, 0},
        {"intestazione", supporto::Testo({supporto::Intestazione("V93AA011002"), a}), Intestazione::Presente, 0},
        {"intestazione non attesa", supporto::Testo({supporto::Intestazione("V93AA011002"), a}), Intestazione::Assente, 1},
        {"checksum", supporto::Testo({a, supporto::ChecksumErrato(b)}), Intestazione::Assente, 2},
        {"riga vuota", supporto::Testo({a, "", b}), Intestazione::Assente, 2},
        {"solo intestazione", supporto::Testo({supporto::Intestazione("V93AA011002")}), Intestazione::Presente, -1},
        {"vuoto", QByteArray(), Intestazione::Assente, -1},
    };
    for (const Caso &c : casi) {
        cartella.write(QString::fromLatin1(c.nome), c.testo);
        EXPECT_EQ(PrimaRigaErrataS19(cartella.file(QString::fromLatin1(c.nome)), c.intestazione), c.prima) << c.nome;
        EXPECT_EQ(ControlloFileS19(cartella.file(QString::fromLatin1(c.nome)), c.intestazione), c.prima == 0) << c.nome;
    }
    EXPECT_EQ(PrimaRigaErrataS19(cartella.file(QStringLiteral("manca"))), -1);
}

} // namespace
