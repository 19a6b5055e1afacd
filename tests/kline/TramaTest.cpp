#include "kline/Trama.h"

#include "kline/StatoLink.h"

#include <gtest/gtest.h>

#include <QList>

#include <random>
#include <type_traits>

#include "support/Hex.h"

using namespace kline;

namespace {

struct CasoTrama { const char *payload; const char *trama; };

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
    EXPECT_EQ(trama.size(), 131);
    EXPECT_EQ(std::uint8_t(trama[0]), 0xFF);
    EXPECT_THROW(CreoTrama(QByteArray(128, '\x01'), 0x91), ErroreTrama);
    EXPECT_THROW(CreoTrama(QByteArray(), 0x91), ErroreTrama);
}

// A request list holds bare payloads, framed when sent: a frame put there would go out framed
// twice. CreoTrama's result does not compile as an entry; bytes with a request frame's shape
// are refused where they are put, and every payload the tool sends is taken.
static_assert(!std::is_assignable_v<PayloadLista &, Trama>);
static_assert(!std::is_constructible_v<PayloadLista, Trama>);
static_assert(std::is_assignable_v<PayloadLista &, QByteArray>);

TEST(ListaRichieste, AnEntryTakesPayloadsAndRefusesFramesWherePut)
{
    const char *payload[] = {"11 01", "3B CE 00", "27 01", "3E", "81", "21 F0 00 00 0E 32",
                             // a download line and a write long enough to hold a header's count
                             "36 02 06 0E 00 00 01 02 03", "3B B7 80 0E 08 00 00 00 00 00 00 00 00"};
    ListaRichieste lista;
    for (const char *p : payload) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(FormaTramaRichiesta(Hex(p)));
        EXPECT_NO_THROW(lista.MessaggioLista[0] = Hex(p));
        EXPECT_EQ(lista.MessaggioLista[0], Hex(p));
        const QByteArray trama = CreoTrama(Hex(p), 0x91);
        EXPECT_TRUE(FormaTramaRichiesta(trama));
        EXPECT_THROW(lista.MessaggioLista[1] = trama, ErroreTrama);
        EXPECT_THROW(PayloadLista{trama}, ErroreTrama);
        // At another ECU address too.
        EXPECT_THROW(lista.MessaggioLista[1] = QByteArray(CreoTrama(Hex(p), 0x33)), ErroreTrama);
        EXPECT_TRUE(lista.MessaggioLista[1].isEmpty()) << "nothing stored";
    }
    // An answer frame, or a frame with a wrong checksum, is not a request frame.
    EXPECT_FALSE(FormaTramaRichiesta(CreoTramaRisposta(Hex("51 01"), 0x91)));
    EXPECT_FALSE(FormaTramaRichiesta(Hex("82 91 F1 11 01 26")));
}

namespace {

// One case of the answer cutter: the bytes arriving in pieces, and what comes out in order
// ("R:<payload hex>" for an answer, otherwise the outcome's name).
// The request the cases have just written, unless one says otherwise.
const QByteArray RichiestaMantenimento = CreoTrama(Hex("3E"), 0x91);

struct CasoTaglio
{
    const char *nome;
    QList<QByteArray> pezzi;
    QStringList attesi;
    int restano;   // bytes left waiting in the buffer
    QByteArray richiesta = RichiestaMantenimento;   // the frame just written
};

QString Nome(const Taglio &t)
{
    switch (t.esito) {
    case EsitoTaglio::Risposta: return "R:" + TestoEsadecimale(t.payload);
    case EsitoTaglio::Eco: return "eco";
    case EsitoTaglio::EcoDiversa: return "eco diversa";
    case EsitoTaglio::ChecksumErrato: return "checksum";
    case EsitoTaglio::IndirizzoErrato: return "indirizzo";
    case EsitoTaglio::ByteScartati: return "scarto";
    case EsitoTaglio::TramaIncompleta: return "incompleta";
    }
    return {};
}

const QByteArray Mantenimento = CreoTramaRisposta(Hex("7E 00"), 0x91);
const QByteArray Stato = CreoTramaRisposta(Hex("61 A7 01 02 03 04 05 06"), 0x91);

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
    // Its checksum byte (0x83) may begin the next frame: it waits for what follows.
    {"wrong source address", {CreoTramaRisposta(Hex("7E 00"), 0x92)}, {"indirizzo"}, 1},
    {"wrong source address, answer after it", {CreoTramaRisposta(Hex("7E 00"), 0x92), Mantenimento},
     {"indirizzo", "checksum", "R:7E 00"}, 0},
    {"stray header byte before an answer", {Hex("85") + Stato}, {"checksum", "R:61 A7 01 02 03 04 05 06"}, 0},
    {"stray header with addresses before an answer", {Hex("83 F1 91") + Stato},
     {"checksum", "R:61 A7 01 02 03 04 05 06"}, 0},
    {"stray header claiming 127 bytes yields to the answer behind it", {Hex("FF F1 91") + Mantenimento},
     {"incompleta", "R:7E 00"}, 0},
    {"stray header claiming 127 bytes, answer arriving in pieces",
     {Hex("FF F1 91"), Mantenimento.left(3), Mantenimento.mid(3)}, {"incompleta", "R:7E 00"}, 0},
    {"corrupted frame does not swallow the sound one after it", {Guasto(Stato, 0, 0x02) + Mantenimento + Stato},
     {"checksum", "R:7E 00", "R:61 A7 01 02 03 04 05 06"}, 0},
    {"corrupted payload byte, next answer kept", {Guasto(Stato, 5, 0x40) + Mantenimento},
     {"checksum", "R:7E 00"}, 0},
    {"truncated frame waits", {Stato.left(7)}, {}, 7},
    {"truncated frame completed later", {Stato.left(7), Stato.mid(7)}, {"R:61 A7 01 02 03 04 05 06"}, 0},
    // The echo is the request just written, and nothing else that looks like one.
    {"echo arriving in pieces", {RichiestaMantenimento.left(2), RichiestaMantenimento.mid(2) + Mantenimento},
     {"eco", "R:7E 00"}, 0},
    {"long request's echo then answer", {CreoTrama(Hex("21 A7"), 0x91) + Stato},
     {"eco", "R:61 A7 01 02 03 04 05 06"}, 0, CreoTrama(Hex("21 A7"), 0x91)},
    {"tester frame of another request dropped, answer kept", {CreoTrama(Hex("21 A7"), 0x91) + Mantenimento},
     {"eco diversa", "R:7E 00"}, 0},
    {"echo with a byte changed and its checksum made again", {CreoTrama(Hex("3F"), 0x91) + Mantenimento},
     {"eco diversa", "R:7E 00"}, 0},
    {"tester frame when nothing was written", {RichiestaMantenimento + Mantenimento}, {"eco diversa", "R:7E 00"}, 0,
     QByteArray()},
    {"second tester frame after the echo dropped", {RichiestaMantenimento + CreoTrama(Hex("21 A7"), 0x91) + Stato},
     {"eco", "eco diversa", "R:61 A7 01 02 03 04 05 06"}, 0},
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
            while (auto t = TaglioTrama(buffer, 0x91, c.richiesta))
                usciti << Nome(*t);
        }
        EXPECT_EQ(usciti, c.attesi);
        EXPECT_EQ(buffer.size(), c.restano);
    }
}

namespace {

// A stream of sound answers with stray bytes and corrupted frames between them, fed to the
// cutter in pieces of random size.
struct Flusso
{
    QByteArray byte;
    QList<QByteArray> integre;   // payloads of the sound answers, in order
};

Flusso CreoFlusso(std::mt19937 &caso, int risposte)
{
    std::uniform_int_distribution<int> byteCasuale(0, 255), lunghezza(1, 60), scelta(0, 9), quanti(1, 3);
    auto payload = [&] {
        QByteArray p;
        p += char(0x61);
        const int n = lunghezza(caso);
        for (int i = 1; i < n; ++i)
            p += char(byteCasuale(caso));
        return p;
    };
    Flusso f;
    for (int k = 0; k < risposte; ++k) {
        const int s = scelta(caso);
        if (s < 3) {
            for (int i = quanti(caso); i > 0; --i)
                f.byte += char(byteCasuale(caso));
        } else if (s == 3) {
            QByteArray guasta = CreoTramaRisposta(payload(), 0x91);
            std::uniform_int_distribution<int> dove(0, int(guasta.size()) - 1);
            const int i = dove(caso);
            guasta[i] = char(guasta[i] ^ (1 << (byteCasuale(caso) % 8)));
            f.byte += guasta;
        }
        const QByteArray p = payload();
        f.integre << p;
        f.byte += CreoTramaRisposta(p, 0x91);
    }
    return f;
}

} // namespace

TEST(TaglioTrama, RandomStreamsOfStrayBytesAndCorruptedFrames_EverySoundAnswerComesOutInOrder)
{
    std::mt19937 caso(20240611);
    for (int giro = 0; giro < 20; ++giro) {
        SCOPED_TRACE(giro);
        const Flusso f = CreoFlusso(caso, 200);
        std::uniform_int_distribution<int> pezzo(1, 40);
        QByteArray buffer;
        QList<QByteArray> uscite;
        qsizetype presi = 0;
        for (qsizetype i = 0; i < f.byte.size();) {
            const int n = pezzo(caso);
            buffer += f.byte.mid(i, n);
            i += n;
            for (int passi = 0; auto t = TaglioTrama(buffer, 0x91, QByteArray()); ++passi) {
                ASSERT_LT(passi, 10000) << "the cutter loops";
                ASSERT_FALSE(t->trama.isEmpty());
                presi += t->trama.size();
                if (t->esito == EsitoTaglio::Risposta)
                    uscite << t->payload;
            }
        }
        // Every byte is either taken off exactly once or still waiting.
        EXPECT_EQ(presi + buffer.size(), f.byte.size());
        EXPECT_EQ(uscite, f.integre);
    }
}
