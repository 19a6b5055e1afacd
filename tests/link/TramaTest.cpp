/*
 * Checks both directions of the framing code: CreoTrama turns a payload into a frame, and
 * TaglioTrama cuts frames out of a receive buffer. The cutter's cases are data: pieces to append,
 * the outcomes expected in order, and the number of bytes left over. One buffer lives through a
 * whole case, so a frame begun in one piece can be finished by the next.
 */
#include "link/Trama.h"

#include <gtest/gtest.h>

#include <QList>

using namespace kline;

namespace {

QByteArray Hex(const char *testo)
{
    return QByteArray::fromHex(QByteArray(testo).replace(' ', ""));
}

struct CasoTrama { const char *payload; const char *trama; };

// The first byte is 0x80 plus the payload length, and the last is the low byte of the sum of those
// before it: 81+91+F1+3E = 241 hex, so 41.
const CasoTrama CasiTrama[] = {
    {"3E", "81 91 F1 3E 41"},
    {"21 A7", "82 91 F1 21 A7 CC"},
    {"81", "81 91 F1 81 84"},
};

} // namespace

TEST(CreoTrama, WorkedFramesHaveLengthAddressesAndChecksum)
{
    for (const auto &c : CasiTrama) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(TestoEsadecimale(CreoTrama(Hex(c.payload), 0x91)), QString::fromLatin1(c.trama));
    }
}

TEST(CreoTrama, PayloadOf127BytesIsFramedAndLongerOrEmptyIsAnError)
{
    const QByteArray massimo(127, '\x01');
    const QByteArray trama = CreoTrama(massimo, 0x91);
    // Three header bytes, 127 of payload and one checksum make 131. The length byte is then 0x80 +
    // 127 = 0xFF, the largest a byte holds.
    EXPECT_EQ(trama.size(), 131);
    EXPECT_EQ(std::uint8_t(trama[0]), 0xFF);
    EXPECT_THROW(CreoTrama(QByteArray(128, '\x01'), 0x91), ErroreTrama);
    EXPECT_THROW(CreoTrama(QByteArray(), 0x91), ErroreTrama);
}

namespace {

// One case of the answer cutter: the bytes arriving in pieces, and what comes out in order
// ("R:<payload hex>" for an answer, otherwise the outcome's name).
struct CasoTaglio
{
    const char *nome;
    QList<QByteArray> pezzi;
    QStringList attesi;
    int restano;   // bytes left waiting in the buffer
};

QString Nome(const Taglio &t)
{
    switch (t.esito) {
    case EsitoTaglio::Risposta: return "R:" + TestoEsadecimale(t.payload);
    case EsitoTaglio::Eco: return "eco";
    case EsitoTaglio::ChecksumErrato: return "checksum";
    case EsitoTaglio::IndirizzoErrato: return "indirizzo";
    case EsitoTaglio::ByteScartati: return "scarto";
    }
    return {};
}

// Keep these two above CasiTaglio: objects at namespace scope in one source file are initialised
// in order of definition, and the table copies their bytes.
const QByteArray Mantenimento = CreoTramaRisposta(Hex("7E 00"), 0x91);
const QByteArray Stato = CreoTramaRisposta(Hex("61 A7 01 02 03 04 05 06"), 0x91);

// Takes the frame by value, so the shared one stays intact. XOR with a nonzero x is sure to change
// the byte, and so the sum.
QByteArray Guasto(QByteArray t, int i, char x)
{
    t[i] = char(t[i] ^ x);
    return t;
}

const CasoTaglio CasiTaglio[] = {
    {"whole answer", {Mantenimento}, {"R:7E 00"}, 0},
    {"split byte by byte", {Mantenimento.left(1), Mantenimento.mid(1, 1), Mantenimento.mid(2, 2), Mantenimento.mid(4)},
     {"R:7E 00"}, 0},
    {"two answers joined", {Mantenimento + Stato}, {"R:7E 00", "R:61 A7 01 02 03 04 05 06"}, 0},
    {"echo then answer", {CreoTrama(Hex("3E"), 0x91) + Mantenimento}, {"eco", "R:7E 00"}, 0},
    {"garbage before a header", {Hex("00 12 55") + Mantenimento}, {"scarto", "R:7E 00"}, 0},
    {"bad checksum dropped, next kept", {Guasto(Mantenimento, 4, 0x01) + Stato},
     {"checksum", "R:61 A7 01 02 03 04 05 06"}, 0},
    {"wrong source address", {CreoTramaRisposta(Hex("7E 00"), 0x92)}, {"indirizzo"}, 0},
    {"truncated frame waits", {Stato.left(7)}, {}, 7},
    {"truncated frame completed later", {Stato.left(7), Stato.mid(7)}, {"R:61 A7 01 02 03 04 05 06"}, 0},
};

} // namespace

TEST(TaglioTrama, CutsSplitJoinedEchoedCorruptedAndTruncatedInput)
{
    for (const auto &c : CasiTaglio) {
        SCOPED_TRACE(c.nome);
        QByteArray buffer;
        QStringList usciti;
        for (const QByteArray &pezzo : c.pezzi) {
            buffer += pezzo;
            // One piece can complete several frames, so cutting goes on until an empty result says
            // the rest must wait for more bytes.
            while (auto t = TaglioTrama(buffer, 0x91))
                usciti << Nome(*t);
        }
        EXPECT_EQ(usciti, c.attesi);
        EXPECT_EQ(buffer.size(), c.restano);
    }
}
