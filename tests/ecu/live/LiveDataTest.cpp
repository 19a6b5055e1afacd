// The simulated ECU's live records: the layouts the tool decodes, and scripted values.
#include "simulator/LiveData.h"

#include <gtest/gtest.h>

namespace {

// Builds requests and expected answers alike; each int is cut to one byte, so values above 127 can
// be written as plain hex.
QByteArray Richiesta(std::initializer_list<int> byte)
{
    QByteArray r;
    for (int b : byte)
        r.append(char(b));
    return r;
}

TEST(DatiLiveSimulati, EachLiveRecordHasTheLengthOfItsLayout)
{
    // byteDati leaves out the two leading bytes, 0x61 and the identifier, which the size check
    // adds back.
    struct Caso { int lid; int byteDati; };
    const Caso casi[] = {{0x37, 2}, {0x38, 4}, {0xA1, 38}, {0xA3, 33}, {0xA4, 21}, {0xA6, 12},
                         {0xA8, 20}, {0xA9, 19}, {0xAA, 38}, {0xAB, 8}, {0xC7, 9}};
    ecusim::DatiLive dati;
    for (const Caso &c : casi) {
        const auto risposta = dati.Rispondo(Richiesta({0x21, c.lid}));
        ASSERT_TRUE(risposta) << c.lid;
        EXPECT_EQ(risposta->size(), 2 + c.byteDati) << c.lid;
        EXPECT_EQ(std::uint8_t((*risposta)[0]), 0x61);
        EXPECT_EQ(std::uint8_t((*risposta)[1]), c.lid);
    }
    // The estimated pressure adds one 16-bit value, so the 38 data bytes become 40.
    dati.conPressioneStimata = true;
    EXPECT_EQ(dati.Rispondo(Richiesta({0x21, 0xA1}))->size(), 2 + 40);
    // The sample counter moves once per answered request: the eleven cases plus the 0xA1 request
    // just above make 12.
    EXPECT_EQ(dati.campione, int(std::size(casi)) + 1);
}

// An empty result tells the caller to try another service. It is expected for an unknown
// identifier, for a service other than 0x21 and for a request that has no identifier.
TEST(DatiLiveSimulati, OtherRequestsAreLeftToTheOtherServices)
{
    ecusim::DatiLive dati;
    EXPECT_FALSE(dati.Rispondo(Richiesta({0x21, 0xB4})));
    // The ECU status answer is served here: its six status bytes, engine running.
    EXPECT_EQ(dati.Rispondo(Richiesta({0x21, 0xA7})), Richiesta({0x61, 0xA7, 2, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(dati.Rispondo(Richiesta({0x3B, 0xA1})));
    EXPECT_FALSE(dati.Rispondo(Richiesta({0x21})));
}

TEST(DatiLiveSimulati, ScriptedValuesAreSentLeastSignificantByteFirst)
{
    ecusim::DatiLive dati;
    // The script receives the sample number, starting at 0, so the first answer carries 3000.
    dati.copione = [](int k) {
        ecusim::ValoriLive v;
        v.giri = 3000 + k;
        v.livello = 0x1234;
        return v;
    };
    const QByteArray grafici = *dati.Rispondo(Richiesta({0x21, 0xA1}));
    EXPECT_EQ(std::uint8_t(grafici[23]) | std::uint8_t(grafici[24]) << 8, 3000);   // GIRI at position 24
    const QByteArray serbatoio = *dati.Rispondo(Richiesta({0x21, 0x37}));
    EXPECT_EQ(serbatoio.mid(2), QByteArray("\x34\x12", 2));
}

// The words are 0x5234, 0x8010 and 0xC000, whose top bits 01, 10 and 11 ask for 1, 2 and 4 bytes.
// The first value 0x0102 is cut to 02, the second goes out as 04 03, and the third is the default
// 1500, DC 05 00 00.
TEST(DatiLiveSimulati, TestMessageAnswersOneValuePerRequestedWordInItsSize)
{
    ecusim::DatiLive dati;
    dati.copione = [](int) {
        ecusim::ValoriLive v;
        v.giri = 0x0102;
        v.map = 0x0304;
        return v;
    };
    // Sizes 1, 2 and 4 bytes by bits 14-15 of each word.
    const QByteArray risposta = *dati.Rispondo(Richiesta({0x21, 0xEF, 0x34, 0x52, 0x10, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(risposta.mid(2), Richiesta({0x02, 0x04, 0x03, 0xDC, 0x05, 0x00, 0x00}));
}

TEST(DatiLiveSimulati, TestMessageAnswersTheScriptedAddresses_SizeCodeZeroGivesThreeBytes_ShortOnRequest)
{
    ecusim::DatiLive dati;
    // The script sees the address without its size bits, so 0xD234 and 0x9234 both ask for 0x1234.
    // Adding the sample number makes the low byte 04, then 05, then 06 over the three requests.
    dati.valoreProva = [](int indirizzo, int campione) -> std::optional<std::uint32_t> {
        if (indirizzo == 0x1234)
            return 0x01020304u + std::uint32_t(campione);
        if (indirizzo == 0x0010)
            return 0xAABBu;
        return std::nullopt;
    };
    // 0x1234 in 4 bytes, 0x0010 in 2 and in 1, 0x0010 with code 00, 0x1234 in 2.
    const QByteArray richiesta = Richiesta({0x21, 0xEF, 0x34, 0xD2, 0x10, 0x80, 0x10, 0x40, 0x10, 0x00, 0x34, 0x92});
    EXPECT_EQ(dati.Rispondo(richiesta)->mid(2),
              Richiesta({0x04, 0x03, 0x02, 0x01, 0xBB, 0xAA, 0xBB, 0xBB, 0xAA, 0x00, 0x04, 0x03}));
    EXPECT_EQ(dati.Rispondo(richiesta)->mid(2, 1), Richiesta({0x05}));   // the next sample
    // Cuts the data to three bytes after the two leading ones, even though the request asks for
    // more.
    dati.byteProva = 3;
    EXPECT_EQ(*dati.Rispondo(richiesta), Richiesta({0x61, 0xEF, 0x06, 0x03, 0x02}));
}

} // namespace
