// The map file for programming: the write requests of parts A and B with their byte orders and
// checksum, their slots in the write queue, the failures that leave the queue empty, the
// check against the archive root, and the stored name.
#include "AmbienteDownload.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/Stato.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace mappaimmaginetest {

using namespace programming;

namespace provamappa {

// 848 record values, all 0.
std::vector<std::int32_t> Zeri()
{
    return std::vector<std::int32_t>(ecu::images::RecordFileMappa, 0);
}

// The file of the values, one 8-byte record each.
QByteArray TestoMappa(const std::vector<std::int32_t> &record)
{
    // FormaStandard gives six characters and CR LF two more, so record n starts at byte 8 * (n -
    // 1): record 300 is at byte 2392. The tests below patch, insert and cut text at offsets worked
    // out this way.
    QByteArray t;
    for (std::int32_t v : record)
        t += ecu::FormaStandard(v) + "\r\n";
    return t;
}

// RigaCella counts records from 1 and the vector from 0, hence the - 1. The map runs from 1 to 3,
// the row and the column from 0 to 15.
int Cella(int mappa, int r, int c)
{
    return ecu::FileMappe::RigaCella(mappa, r, c) - 1;
}

} // namespace provamappa

namespace {

using namespace provamappa;

class MappaImmagine : public provadownload::AmbienteDownload
{
protected:
    // The queue sits in the link state and not in the fixture, so it is emptied before each test;
    // entries from an earlier one could otherwise pass for this one's.
    MappaImmagine() { kline::stato().CodaMessaggi.Svuoto(); }

    QString Mappa(const std::vector<std::int32_t> &record, const QString &nome = QStringLiteral("MAPPE.A93"))
    {
        ambiente.cartella.write(nome, TestoMappa(record));
        return ambiente.cartella.file(nome);
    }
    const kline::ListaRichieste &Coda() const { return kline::stato().CodaMessaggi; }
    bool CodaVuota() const { return Coda().PosizioneLista == -1 && Coda().CodiceLista[0] == -1; }
};

TEST_F(MappaImmagine, AnAllZeroFileGivesTheFirstBlockWithAZeroChecksumAndEndsPartAAtSlot58)
{
    // The arguments after the file are the request code stored with the entries, whether parts A
    // and B are wanted, the first slot, and whether to start sending at once.
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(Zeri()), 158, true, false, 0, false));
    // Service 3B, identifier B7, the address 0x0960 low byte first, the length 0x10 and 16 data
    // bytes. The data are records 1 to 8, with the checksum in the place of record 1.
    EXPECT_EQ(Coda().MessaggioLista[0].toHex(), (QByteArray::fromHex("3BB7600910") + QByteArray(16, '\0')).toHex());
    EXPECT_EQ(ecu::stato().ChecksumImmagine, 0);
    EXPECT_EQ(Coda().PosizioneLista, 0);
    for (int i = 0; i < ecu::images::VociParteA; ++i) {
        EXPECT_EQ(Coda().CodiceLista[i], 158) << "slot " << i;
        EXPECT_EQ(Coda().TimeOutLista[i], 2000) << "slot " << i;
    }
    // Part A is 10 blocks and 48 map rows, 58 entries in slots 0 to 57, so the end mark -1 falls
    // in slot 58.
    EXPECT_EQ(Coda().CodiceLista[58], -1);
    // The bytes of the requests: 10 blocks of 21 make 210 and 48 rows of 35 make 1680, together
    // 1890.
    EXPECT_EQ(ecu::statoLettura().TotaleTrasferimento, 1890);
    EXPECT_FALSE(kline::stato().MessaggioDifferito.Codice == 158) << "nothing started";
    EXPECT_TRUE(Inviate().isEmpty());
}

// Part B follows part A without a gap: one breakpoint request in slot 58, then 48 rows in slots 59
// to 106. The end mark that part A alone leaves in slot 58 must give way to the breakpoints. Part
// B counts 104 + 48 * 35 = 1784 bytes.
TEST_F(MappaImmagine, BothPartsPutTheBreakpointsAtSlot58AndEndAt107)
{
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(Zeri()), 650, true, true, 0, false));
    EXPECT_EQ(Coda().MessaggioLista[58].left(2).toHex(), "3bb4");
    EXPECT_EQ(Coda().MessaggioLista[58].size(), 104);
    // The third byte holds the map in its high half and the row in its low half, so 0x10 is map 1,
    // row 0 and 0x3F is map 3, row 15.
    EXPECT_EQ(Coda().MessaggioLista[59].left(3).toHex(), "3bbc10");
    EXPECT_EQ(Coda().MessaggioLista[106].left(3).toHex(), "3bbc3f");
    EXPECT_EQ(Coda().CodiceLista[106], 650);
    EXPECT_EQ(Coda().CodiceLista[107], -1);
    EXPECT_EQ(ecu::statoLettura().TotaleTrasferimento, 3674);

    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(Zeri()), 650, false, true, 0, false));
    EXPECT_EQ(Coda().MessaggioLista[0].left(2).toHex(), "3bb4");
    EXPECT_EQ(Coda().CodiceLista[49], -1);
    EXPECT_EQ(ecu::statoLettura().TotaleTrasferimento, 1784);
}

// The marked records have two different bytes, so a swap shows. Breakpoints and map cells travel
// twice, high byte first in part A and low byte first in part B: 0x0708 goes as 07 08 and then as
// 08 07.
TEST_F(MappaImmagine, WordsGoHighFirstInPartAAndLowFirstInPartB)
{
    std::vector<std::int32_t> r = Zeri();
    r[2 - 1] = 0x0102;
    r[9 - 1] = 0x0304;
    r[30 - 1] = 0x0506;
    r[80 - 1] = 0x0708;
    r[std::size_t(Cella(2, 3, 15))] = 0x090A;   // enrichment row 3, column 15
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(r), 848, true, true, 0, false));
    const auto &m = Coda().MessaggioLista;
    EXPECT_EQ(m[0].mid(7, 2).toHex(), "0102") << "record 2 after the checksum";
    for (int b = 0; b < 9; ++b) {
        // Block b starts at record 9 + 8 * b, and a record takes 2 bytes from 0x960 on: b = 0
        // gives record 9 at 0x970, b = 8 gives record 73 at 0x9F0. The address goes low byte
        // first, unlike the data.
        const int k = 9 + 8 * b;
        const int indirizzo = 0x960 + 2 * (k - 1);
        EXPECT_EQ(m[1 + b].left(5).toHex(), QByteArray::fromHex("3BB7") .append(char(indirizzo & 0xFF)).append(char(indirizzo >> 8)).append('\x10').toHex());
        EXPECT_EQ(m[1 + b].size(), 21);
    }
    EXPECT_EQ(m[1].left(4).toHex(), "3bb77009");
    EXPECT_EQ(m[9].left(4).toHex(), "3bb7f009");
    EXPECT_EQ(m[1].mid(5, 2).toHex(), "0304");
    EXPECT_EQ(m[9].mid(19, 2).toHex(), "0708") << "record 80 closes the last block";
    const QByteArray rigaA = m[10 + 16 + 3];   // 0xBD, enrichment row 3
    EXPECT_EQ(rigaA.left(3).toHex(), "3bbd23");
    EXPECT_EQ(rigaA.size(), 35);
    EXPECT_EQ(rigaA.mid(3 + 30, 2).toHex(), "090a");
    EXPECT_EQ(m[58].mid(2, 2).toHex(), "0605") << "record 30 first in the breakpoints";
    // Record 80 is the 51st word counted from record 30, at 2 + 2 * 50 = 102.
    EXPECT_EQ(m[58].mid(102, 2).toHex(), "0807");
    const QByteArray rigaB = m[59 + 16 + 3];
    EXPECT_EQ(rigaB.left(3).toHex(), "3bbc23");
    EXPECT_EQ(rigaB.mid(3 + 30, 2).toHex(), "0a09");
}

struct CasoChecksum
{
    const char *nome;
    std::vector<std::pair<int, std::int32_t>> record;   // record number (from 1), value
    std::uint16_t checksum;
};

void PrintTo(const CasoChecksum &c, std::ostream *os)
{
    *os << c.nome;
}

// States 1 to 15 and then 0 in the first row of map 3. The sum takes four states as one word, the
// first in the highest four bits: 0x1234 + 0x5678 + 0x9ABC + 0xDEF0 = 0x1E258, of which 0xE258
// stays.
std::vector<std::pair<int, std::int32_t>> RigaStati()
{
    std::vector<std::pair<int, std::int32_t>> r;
    for (int c = 0; c < 16; ++c)
        r.emplace_back(ecu::FileMappe::RigaCella(3, 0, c), (c + 1) % 16);
    return r;
}

class ChecksumMappe : public MappaImmagine, public testing::WithParamInterface<CasoChecksum>
{};

// Holds one sum against three users of it: bytes 5 and 6 of the first request, the file check
// against record 1, and AggiornoChecksumMappa. A change to the rule in one of them alone fails
// here.
TEST_P(ChecksumMappe, PartACarriesTheSumThatTheCheckAccepts)
{
    const CasoChecksum &c = GetParam();
    std::vector<std::int32_t> r = Zeri();
    for (const auto &[n, v] : c.record)
        r[std::size_t(n - 1)] = v;
    // Record 1 carries the expected sum and is itself left out of it, so it can be filled in last.
    r[0] = c.checksum;
    // The type flag must be 0 for the USER_MAPS root used below, or the file check would fail
    // whatever the sum.
    r[ecu::FileMappe::RigaTipo - 1] = 0;
    const QString file = Mappa(r);
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(file, 158, true, false, 0, false));
    EXPECT_EQ(ecu::stato().ChecksumImmagine, c.checksum);
    const QByteArray &primo = Coda().MessaggioLista[0];
    EXPECT_EQ(std::uint8_t(primo[5]) << 8 | std::uint8_t(primo[6]), c.checksum);
    EXPECT_TRUE(ecu::images::ControlloFileMappa(file, QStringLiteral("USER_MAPS")));
    ecu::AggiornoChecksumMappa(file);
    EXPECT_EQ(ecu::stato().ChecksumImmagine, c.checksum) << "the working files' own sum agrees";
}

// LightWordsAreLeftOut sets records 17 and 22, which do not count, and record 16, which does, so
// the sum is 3. EveryPartOfTheSum uses 1, 2, 4, 8 and 16, so a part left out can be told from the
// result; record 848 is the last state of map 3, in the lowest four bits of its word, and adds 1.
INSTANTIATE_TEST_SUITE_P(
    Casi, ChecksumMappe,
    testing::Values(CasoChecksum{"AllZero", {}, 0},
                    CasoChecksum{"StateRowOneToFifteenThenZero", RigaStati(), 0xE258},
                    CasoChecksum{"MinusOneAddsFFFF", {{5, -1}}, 0xFFFF},
                    CasoChecksum{"LightWordsAreLeftOut", {{17, 100}, {22, 7}, {16, 3}}, 3},
                    CasoChecksum{"EveryPartOfTheSum", {{2, 1}, {24, 2}, {80, 4}, {81, 8}, {592, 16}, {848, 1}}, 31 + 1}),
    [](const testing::TestParamInfo<CasoChecksum> &info) { return std::string(info.param.nome); });

TEST_F(MappaImmagine, MinusOneGoesAsFFFFInEveryEntry)
{
    std::vector<std::int32_t> r = Zeri();
    r[40 - 1] = -1;                                   // a breakpoint, in block 33..40
    r[std::size_t(Cella(1, 0, 0))] = -1;
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(r), 650, true, true, 0, false));
    const auto &m = Coda().MessaggioLista;
    // Record 40 is the eighth word of entry 4, at 5 + 2 * 7 = 19; in entry 58 it is the eleventh,
    // at 2 + 2 * 10 = 22.
    EXPECT_EQ(m[4].mid(5 + 14, 2).toHex(), "ffff");
    EXPECT_EQ(m[10].mid(3, 2).toHex(), "ffff");
    EXPECT_EQ(m[58].mid(2 + 20, 2).toHex(), "ffff");
    EXPECT_EQ(m[59].mid(3, 2).toHex(), "ffff");
    EXPECT_EQ(ecu::stato().ChecksumImmagine, (65535 + 65535) % 65536);
}

struct CasoSlot
{
    const char *nome;
    bool a, b;
    int inizio;
    bool riuscita;
};

void PrintTo(const CasoSlot &c, std::ostream *os)
{
    *os << c.nome;
}

class SlotMappe : public MappaImmagine, public testing::WithParamInterface<CasoSlot>
{};

// The end mark needs a slot too, and slot 120 is the last that takes it. Both parts from 13 put it
// at 13 + 107 = 120 and succeed; from 14 it would fall at 121, and nothing at all is queued. Part
// A alone reaches 120 from 62, part B alone from 71.
TEST_P(SlotMappe, EntriesAndEndMarkFitInTheQueueOrItStaysEmpty)
{
    const CasoSlot &c = GetParam();
    const bool esito = ecu::images::PreparoInvioMappa(Mappa(Zeri()), 158, c.a, c.b, c.inizio, false);
    EXPECT_EQ(esito, c.riuscita);
    if (c.riuscita) {
        EXPECT_EQ(Coda().PosizioneLista, 0);
        EXPECT_EQ(Coda().CodiceLista[std::size_t(c.inizio)], 158);
        EXPECT_EQ(Coda().CodiceLista[std::size_t(c.inizio + (c.a ? ecu::images::VociParteA : 0) + (c.b ? ecu::images::VociParteB : 0))], -1);
    } else {
        EXPECT_TRUE(CodaVuota());
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, SlotMappe,
                         testing::Values(CasoSlot{"BothFrom13", true, true, 13, true},
                                         CasoSlot{"BothFrom14Fails", true, true, 14, false},
                                         CasoSlot{"PartAFrom62", true, false, 62, true},
                                         CasoSlot{"PartAFrom63Fails", true, false, 63, false},
                                         CasoSlot{"PartBFrom71", false, true, 71, true},
                                         CasoSlot{"PartBFrom72Fails", false, true, 72, false}),
                         [](const testing::TestParamInfo<CasoSlot> &info) { return std::string(info.param.nome); });

TEST_F(MappaImmagine, ADamagedFileLeavesTheQueueEmpty)
{
    struct Caso
    {
        const char *nome;
        int record;
        QByteArray testo;
    };
    // A record must fit 16 bits, signed or unsigned, so from -32768 to 65535; the last two cases
    // are one step outside. Record 700 is a map cell, so its failure comes after many good records
    // and must still leave nothing queued.
    const Caso casi[] = {
        {"not a number", 300, "0001a2"},
        {"two signs", 3, "-0-012"},
        {"above a word", 700, "065536"},
        {"below a word", 31, "-32769"},
    };
    for (const Caso &c : casi) {
        kline::stato().CodaMessaggi.Svuoto();
        // A good map is queued first, so an empty queue after the failure shows that it was
        // cleared and not just left untouched.
        ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(Zeri()), 158, true, true, 0, false));
        QByteArray testo = TestoMappa(Zeri());
        testo.replace((c.record - 1) * 8, 6, c.testo);
        ambiente.cartella.write(QStringLiteral("ROTTA.A93"), testo);
        // The last argument asks for an immediate start, so the check on the pending request below
        // has something to catch.
        EXPECT_FALSE(ecu::images::PreparoInvioMappa(ambiente.cartella.file(QStringLiteral("ROTTA.A93")), 158, true, true, 0, true)) << c.nome;
        EXPECT_TRUE(CodaVuota()) << c.nome;
        EXPECT_NE(kline::stato().MessaggioDifferito.Codice, 158) << c.nome << ": nothing started";
    }
    EXPECT_FALSE(ecu::images::PreparoInvioMappa(ambiente.cartella.file(QStringLiteral("MANCA.A93")), 158, true, false, 0, false));
    EXPECT_TRUE(CodaVuota());
    ambiente.cartella.write(QStringLiteral("CORTA.A93"), TestoMappa(Zeri()).left(8 * 847));
    EXPECT_FALSE(ecu::images::PreparoInvioMappa(ambiente.cartella.file(QStringLiteral("CORTA.A93")), 158, true, false, 0, false));
    EXPECT_TRUE(Inviate().isEmpty());
}

// A map read whole is queued from its records: the file removed after the read changes
// nothing queued; a value no reader made (an empty one) queues nothing.
TEST_F(MappaImmagine, AMapReadWholeIsQueuedFromItsRecordsNotFromTheFile)
{
    std::vector<std::int32_t> record = Zeri();
    record[99] = 1234;
    record[0] = ecu::images::ChecksumMappa(record);
    const QString file = Mappa(record);
    const ecu::images::MappaLetta letta = ecu::images::LeggoMappa(file);
    ASSERT_TRUE(letta.letta());
    // From here a second read of the file would fail, so the entries queued below must come from
    // letta.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(letta, 158, true, true, 0, false));
    const std::optional<ecu::images::InvioMappa> attese = ecu::images::CostruiscoInvioMappa(record, true, true);
    ASSERT_TRUE(attese);
    const QList<QByteArray> voci = attese->parteA + attese->parteB;
    for (int i = 0; i < voci.size(); ++i)
        EXPECT_EQ(Coda().MessaggioLista[std::size_t(i)].toHex(), voci[i].toHex()) << "entry " << i;
    EXPECT_EQ(ecu::stato().ChecksumImmagine, attese->checksum);

    EXPECT_FALSE(ecu::images::PreparoInvioMappa(ecu::images::MappaLetta{}, 158, true, true, 0, false));
    EXPECT_TRUE(CodaVuota());
}

// With the last argument true, entry 0 is also copied to the pending request with its code and
// time-out, and the InvioMessaggio timer is set to 100 ms. With false the queue is filled and
// nothing is started.
TEST_F(MappaImmagine, StartingNowMakesEntryZeroThePendingRequest)
{
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(Zeri()), 848, true, false, 0, true));
    const kline::RichiestaDifferita &d = kline::stato().MessaggioDifferito;
    EXPECT_EQ(d.Messaggio, Coda().MessaggioLista[0]);
    EXPECT_EQ(d.Codice, 848);
    EXPECT_EQ(d.TimeOut, 2000);
    EXPECT_EQ(kline::stato().InvioMessaggio.interval(), 100);
}

struct CasoControllo
{
    const char *nome;
    bool radiceEdizione;
    std::int32_t tipo;
    int scartoChecksum;       // added to the right checksum in record 1
    bool commento;            // "*" lines among the records
    bool riuscita;
};

void PrintTo(const CasoControllo &c, std::ostream *os)
{
    *os << c.nome;
}

class ControlloMappe : public MappaImmagine, public testing::WithParamInterface<CasoControllo>
{};

// The flag must be 1 for the edition's own root and 0 for USER_MAPS; either mismatch fails even
// with a right sum. WrongChecksumFails has a matching flag, so it fails on the sum alone.
TEST_P(ControlloMappe, TheTypeFlagMustAgreeWithTheRootAndTheChecksumWithRecordOne)
{
    const CasoControllo &c = GetParam();
    std::vector<std::int32_t> r = Zeri();
    r[100] = 1234;
    r[ecu::FileMappe::RigaTipo - 1] = c.tipo;
    // Taken after the flag and record 101 are set, so the sum covers the values as they will be
    // written.
    r[0] = (ecu::images::ChecksumMappa(r) + c.scartoChecksum) % 65536;
    QByteArray testo = TestoMappa(r);
    // The insert further on comes first, because it leaves the offset after record 50 as it was.
    // The other way round, the 18 bytes of the longer comment would shift the records, and "*X"
    // would land inside one.
    if (c.commento)
        testo.insert(8 * 700, "*X\r\n").insert(8 * 50, "* a comment line\r\n");
    ambiente.cartella.write(QStringLiteral("C.A93"), testo);
    const QString radice = c.radiceEdizione ? QStringLiteral(" %1 ").arg(shell::edizione().CartellaMappe.toLower())
                                            : QStringLiteral("USER_MAPS");
    EXPECT_EQ(ecu::images::ControlloFileMappa(ambiente.cartella.file(QStringLiteral("C.A93")), radice), c.riuscita);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloMappe,
    testing::Values(CasoControllo{"EditionRootWithFlag", true, 1, 0, false, true},
                    CasoControllo{"EditionRootWithoutFlagFails", true, 0, 0, false, false},
                    CasoControllo{"UserRootWithoutFlag", false, 0, 0, false, true},
                    CasoControllo{"UserRootWithFlagFails", false, 1, 0, false, false},
                    CasoControllo{"WrongChecksumFails", false, 0, 1, false, false},
                    CasoControllo{"CommentLinesAreSkipped", false, 0, 0, true, true}),
    [](const testing::TestParamInfo<CasoControllo> &info) { return std::string(info.param.nome); });

TEST_F(MappaImmagine, TheCheckFailsOnARecordThatIsNotANumber)
{
    std::vector<std::int32_t> r = Zeri();
    QByteArray testo = TestoMappa(r);
    testo.replace(0, 6, "abcdef");
    ambiente.cartella.write(QStringLiteral("A.A93"), testo);
    EXPECT_FALSE(ecu::images::ControlloFileMappa(ambiente.cartella.file(QStringLiteral("A.A93")), QStringLiteral("USER_MAPS")));
    testo = TestoMappa(r);
    testo.replace(8 * 400, 6, "12x456");
    ambiente.cartella.write(QStringLiteral("B.A93"), testo);
    EXPECT_FALSE(ecu::images::ControlloFileMappa(ambiente.cartella.file(QStringLiteral("B.A93")), QStringLiteral("USER_MAPS")));
    EXPECT_FALSE(ecu::images::ControlloFileMappa(ambiente.cartella.file(QStringLiteral("NONE.A93")), QStringLiteral("USER_MAPS")));
}

// The name is 12 characters in records 24 to 29, two a record with the first in the high byte:
// "V9" is 0x5639. A zero byte does not end it but stays in the string as a character.
TEST_F(MappaImmagine, TheNameKeepsItsZeroBytes)
{
    std::vector<std::int32_t> r = Zeri();
    const char testo[] = "V93AA024A01";
    // The 11 letters fill five records and half of the sixth: for i = 5 the second index is 11,
    // past the text, so the low byte is 0.
    for (int i = 0; i < 6; ++i)
        r[std::size_t(23 + i)] = (std::uint8_t(testo[2 * i]) << 8) | (2 * i + 1 < 11 ? std::uint8_t(testo[2 * i + 1]) : 0);
    EXPECT_EQ(ecu::images::LeggoNomeMappa(Mappa(r)), QString::fromLatin1("V93AA024A01", 11) + QChar(0));

    r = Zeri();
    r[23] = 0x5600;
    r[24] = -1;
    const QString nome = ecu::images::LeggoNomeMappa(Mappa(r));
    ASSERT_EQ(nome.size(), 12);
    EXPECT_EQ(nome.left(4), QString(QChar(u'V')) + QChar(0) + QChar(0xFF) + QChar(0xFF));

    // Record 27 is inside the name. A hexadecimal prefix is not taken as a number, and one bad
    // record gives an empty name, not a shortened one.
    QByteArray rotto = TestoMappa(Zeri());
    rotto.replace(8 * 26, 6, "0x0000");
    ambiente.cartella.write(QStringLiteral("N.A93"), rotto);
    EXPECT_EQ(ecu::images::LeggoNomeMappa(ambiente.cartella.file(QStringLiteral("N.A93"))), QString());
    EXPECT_EQ(ecu::images::LeggoNomeMappa(ambiente.cartella.file(QStringLiteral("NONE.A93"))), QString());
}

// One reader for the check and every sender: each form a map file may come in is taken by the
// whole-file check, the write queue, the programming check and the name alike, giving the
// same records; a form refused is refused by all of them, at the same line.
TEST_F(MappaImmagine, EveryFormIsReadAlikeByTheCheckAndEverySender)
{
    std::vector<std::int32_t> r = Zeri();
    r[1] = 5;
    r[23] = 0x5639;
    r[24] = 0x3341;
    r[40] = -7;
    r[Cella(1, 2, 3)] = 1200;
    r[Cella(3, 0, 0)] = 2;
    r[0] = ecu::images::ChecksumMappa(r);
    const QByteArray crlf = TestoMappa(r);
    const QByteArray lf = QByteArray(crlf).replace("\r\n", "\n");

    struct Caso
    {
        const char *nome;
        QByteArray testo;
        // True when record n can be read straight at byte 8 * (n - 1), which needs CR LF ends and
        // no comment lines; blank lines after the last record do not disturb it.
        bool perNumero;
        int riga;   // the line refused, 0 when taken
        ecu::images::MotivoScarto motivo;
    };
    const Caso casi[] = {
        {"records with CR LF", crlf, true, 0, ecu::images::MotivoScarto::Nessuno},
        {"a blank last line", crlf + "\r\n", true, 0, ecu::images::MotivoScarto::Nessuno},
        {"blank lines after the records", crlf + "\r\n   \r\n\n", true, 0, ecu::images::MotivoScarto::Nessuno},
        {"LF ends", lf, false, 0, ecu::images::MotivoScarto::Nessuno},
        {"LF ends and a blank last line", lf + "\n", false, 0, ecu::images::MotivoScarto::Nessuno},
        {"the last line without its end", crlf.chopped(2), false, 0, ecu::images::MotivoScarto::Nessuno},
        {"comment lines", "* MAPS\r\n" + QByteArray(crlf).insert(8 * 100, "* A COMMENT\r\n"), false, 0, ecu::images::MotivoScarto::Nessuno},
        {"a letter", QByteArray(crlf).replace(8 * 20, 6, "00A000"), false, 21, ecu::images::MotivoScarto::RecordMappa},
        {"a letter after a comment line", "* MAPS\r\n" + QByteArray(crlf).replace(8 * 20, 6, "00A000"), false, 22,
         ecu::images::MotivoScarto::RecordMappa},
        // A blank line among the records stands where a record was lost.
        {"a record blanked", QByteArray(crlf).replace(8 * 299, 6, "      "), false, 300, ecu::images::MotivoScarto::RecordMappa},
        {"a blank line among the records", QByteArray(crlf).insert(8 * 300, "\r\n"), false, 301, ecu::images::MotivoScarto::RecordMappa},
        {"a blank first line", "\r\n" + crlf, false, 1, ecu::images::MotivoScarto::RecordMappa},
        {"a letter in LF form", QByteArray(lf).replace(7 * 20, 6, "00A000"), false, 21, ecu::images::MotivoScarto::RecordMappa},
        {"a record of five characters", QByteArray(crlf).replace(8 * 20, 6, "00000"), false, 21, ecu::images::MotivoScarto::RecordMappa},
        {"a record with blanks", QByteArray(crlf).replace(8 * 20, 6, "  1200"), false, 21, ecu::images::MotivoScarto::RecordMappa},
        {"a record more", crlf + "000000\r\n", false, 0, ecu::images::MotivoScarto::NumeroRecordMappa},
        {"a record lost", crlf.left(8 * 847), false, 0, ecu::images::MotivoScarto::NumeroRecordMappa},
    };
    kline::stato().CodaMessaggi.Svuoto();
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(Mappa(r, QStringLiteral("CRLF.A93")), 158, true, true, 0, false));
    // A copy of the 107 requests, not a reference, because the loop refills the same queue for
    // each form.
    const QList<QByteArray> coda(Coda().MessaggioLista.begin(), Coda().MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ambiente.cartella.write(QStringLiteral("FORMA.A93"), c.testo);
        const QString file = ambiente.cartella.file(QStringLiteral("FORMA.A93"));
        const ecu::images::MappaLetta letta = ecu::images::LeggoMappa(file);
        const ecu::images::EsitoControllo intera = ecu::images::ControlloMappaIntera(file);
        EXPECT_EQ(intera.motivo, c.motivo) << ecu::images::DescrivoEsito(intera).toStdString();
        EXPECT_EQ(intera.riga, c.riga);
        EXPECT_EQ(letta.esito.riga, intera.riga);
        kline::stato().CodaMessaggi.Svuoto();
        const bool accodata = ecu::images::PreparoInvioMappa(file, 158, true, true, 0, false);
        EXPECT_EQ(accodata, intera.valido());
        EXPECT_EQ(ecu::images::ControlloFileMappa(file, QStringLiteral("USER_MAPS")), intera.valido());
        // A refusal reaches the queue and the name too, even where the damage lies far from
        // records 24 to 29.
        if (!intera.valido()) {
            EXPECT_TRUE(CodaVuota());
            EXPECT_EQ(ecu::images::LeggoNomeMappa(file), QString());
            continue;
        }
        EXPECT_EQ(letta.valori, r);
        EXPECT_EQ(letta.perNumero, c.perNumero);
        EXPECT_EQ(QList<QByteArray>(Coda().MessaggioLista.begin(), Coda().MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB), coda);
        EXPECT_EQ(ecu::images::LeggoNomeMappa(file).left(4), QStringLiteral("V93A"));
        // The copy the programming runs read by number: the records alone, 8 bytes each.
        const QString copia = ambiente.cartella.file(QStringLiteral("COPIA.TMP"));
        ASSERT_TRUE(ecu::images::ScrivoMappaPerNumero(letta, copia));
        EXPECT_EQ(ambiente.cartella.read(QStringLiteral("COPIA.TMP")), crlf);
        EXPECT_TRUE(ecu::images::LeggoMappa(copia).perNumero);
    }
}

// A whole number no 16-bit word holds is a record the whole-file check sums, yet no write
// request carries: named with its line and text, and the queue stays empty.
TEST_F(MappaImmagine, AValueNoWordHoldsIsNamedWithItsLine)
{
    std::vector<std::int32_t> r = Zeri();
    r[100] = 70000;
    r[0] = ecu::images::ChecksumMappa(r);
    QByteArray testo = "* NOTE\r\n" + TestoMappa(r);
    ambiente.cartella.write(QStringLiteral("FUORI.A93"), testo);
    const QString file = ambiente.cartella.file(QStringLiteral("FUORI.A93"));
    EXPECT_TRUE(ecu::images::ControlloMappaIntera(file).valido());
    const std::optional<ecu::images::RecordFuoriParola> fuori = ecu::images::PrimoFuoriParola(ecu::images::LeggoMappa(file));
    ASSERT_TRUE(fuori);
    EXPECT_EQ(fuori->riga, 102);
    EXPECT_EQ(fuori->testo, "070000");
    EXPECT_FALSE(ecu::images::PreparoInvioMappa(file, 158, true, true, 0, false));
    EXPECT_TRUE(CodaVuota());
    EXPECT_FALSE(ecu::images::PrimoFuoriParola(ecu::images::LeggoMappa(Mappa(Zeri()))));
}

} // namespace

}  // namespace mappaimmaginetest
