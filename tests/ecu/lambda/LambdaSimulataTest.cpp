// The lambda sets of the simulated ECU: served from its memory image at their records, the
// writes of the right length stored there, the others refused, the live record scripted.
#include "simulator/EcuSimulata.h"
#include "simulator/LambdaSimulata.h"

#include <gtest/gtest.h>

namespace {

using ecusim::LambdaSimulata;

class LambdaSimulataTest : public ::testing::Test
{
protected:
    // Declared before lambda, which is built on it: members are constructed in the order of their
    // declaration.
    ecusim::MemoriaEcu memoria;
    LambdaSimulata lambda{memoria};

    // Rispondo may return no answer at all; that becomes the text "none", which fails a comparison
    // instead of reading an empty optional.
    QByteArray Chiedo(const char *esadecimale) { return lambda.Rispondo(QByteArray::fromHex(esadecimale)).value_or("none"); }
};

TEST_F(LambdaSimulataTest, ProbeSettingsFromTheirRecords_WithoutAProbeByteProbe0)
{
    lambda.Scrivo(163, 0x1234);
    lambda.Scrivo(268, -2);
    // The first four bytes are the low bytes of records 163, 164, 162 and 266, so 0x1234 is served
    // as 34. The words of 267 to 270 follow, low byte first, with -2 as FE FF.
    EXPECT_EQ(Chiedo("21ba01").toHex(), QByteArray("61ba01") + "34" + QByteArray::number(lambda.Record(164) & 0xFF, 16).rightJustified(2, '0')
                                            + QByteArray::number(lambda.Record(162) & 0xFF, 16).rightJustified(2, '0')
                                            + "00" "6e00" "feff" "9a01" "fe01");
    EXPECT_EQ(Chiedo("21ba"), Chiedo("21ba00"));
    EXPECT_EQ(Chiedo("21ba02"), QByteArray::fromHex("7f2112"));
}

TEST_F(LambdaSimulataTest, AxesAndRowsFromTheirRecords)
{
    const QByteArray asse = Chiedo("21b9");
    // Two header bytes and 16 words.
    ASSERT_EQ(asse.size(), 34);
    EXPECT_EQ(asse.mid(2, 2), QByteArray::fromHex("2003"));   // 800 at 993
    // The byte 0x53 asks for row 3 of the fourth block of 256 cells: 1027 + 768 + 3 x 16 + 5 =
    // 1848, which is column 5 and so starts 10 bytes after the three-byte header.
    lambda.Scrivo(1848, 40000);
    const QByteArray riga = Chiedo("21b553");
    ASSERT_EQ(riga.size(), 35);
    EXPECT_EQ(riga.left(3), QByteArray::fromHex("61b553"));
    EXPECT_EQ(riga.mid(3 + 10, 2), QByteArray::fromHex("409c"));
    EXPECT_EQ(Chiedo("21b523"), QByteArray::fromHex("7f2112"));
    EXPECT_EQ(Chiedo("21b5"), QByteArray::fromHex("7f2112"));
}

TEST_F(LambdaSimulataTest, WritesOfTheRightLengthStoredAndConfirmed_OthersRefused)
{
    QByteArray riga = QByteArray::fromHex("3bb50f");
    for (int c = 0; c < 16; ++c)
        riga += QByteArray::fromHex("fdff");
    EXPECT_EQ(lambda.Rispondo(riga), QByteArray::fromHex("7bb5"));
    // Row 15, column 15 of the first block, the last word sent: FD FF is -3.
    EXPECT_EQ(lambda.Record(1027 + 240 + 15), -3);
    EXPECT_EQ(lambda.Rispondo(riga.left(34)), QByteArray::fromHex("7f3b13"));
    const QByteArray sonda = QByteArray::fromHex("3bba01" "30" "22" "01" "0c" "9cff" "2003" "9001" "f401");
    EXPECT_EQ(lambda.Rispondo(sonda), QByteArray::fromHex("7bba"));
    EXPECT_EQ(lambda.Record(267), -100);
    EXPECT_EQ(lambda.Record(266) & 0xFF, 0x0C);
    EXPECT_EQ(lambda.Record(163) & 0xFF, 0x30);
    // A write has the same layout as the read answer from the second byte on, so what was written
    // comes back unchanged.
    EXPECT_EQ(Chiedo("21ba01").mid(2), sonda.mid(2));
    EXPECT_EQ(lambda.Rispondo(sonda + '\0'), QByteArray::fromHex("7f3b13"));
    EXPECT_EQ(lambda.Rispondo(QByteArray::fromHex("3bba02") + sonda.mid(3)), QByteArray::fromHex("7f3b13"));
    // Only the row and the first probe write were taken; the three refused requests leave no
    // entry.
    EXPECT_EQ(lambda.scritture.size(), 2);
}

TEST_F(LambdaSimulataTest, LiveRecordFromTheScriptWithTheProbesWord)
{
    // k counts the requests from 0, so the speed is 1000 (E8 03) in the first answer and 1001 (E9
    // 03) in the second.
    lambda.copione = [](int k, int sonda) { return ecusim::CampioneDeformazione{1000 + k, 400, 3, 20, -200, 36864 + sonda}; };
    lambda.Scrivo(266, 0x05);
    const QByteArray r = Chiedo("21a501");
    EXPECT_EQ(r.toHex(), QByteArray("61a5" "000000" "01" "05" "e803" "9001" "0300" "1400" "38ff" "0190"));
    EXPECT_EQ(Chiedo("21a501").mid(7, 2), QByteArray::fromHex("e903"));
}

TEST(EcuSimulataLambda, ServesTheSetsOnTheLineFromItsOwnMemory)
{
    ecusim::EcuSimulata ecu;
    ecu.lambda().Scrivo(1010, 321);
    auto chiedo = [&ecu](const QByteArray &richiesta) {
        const auto consegne = ecu.ricevo(ecusim::Incornicio(richiesta, ecu.indirizzo(), ecusim::Tester));
        // An expectation and not an assertion, because the latter returns without a value and
        // cannot be used in this lambda; the next line copes with an empty list.
        EXPECT_FALSE(consegne.empty());
        const QByteArray trama = consegne.empty() ? QByteArray() : consegne.back().byte;
        // Strips the three header bytes and the checksum that frame the payload.
        return trama.mid(3, trama.size() - 4);
    };
    // The KWP2000 request that starts communication, sent ahead of the reads.
    chiedo(QByteArray("\x81", 1));
    EXPECT_EQ(chiedo(QByteArray::fromHex("21b8")).mid(0, 4), QByteArray::fromHex("61b84101"));
    EXPECT_EQ(chiedo(QByteArray::fromHex("21a500")).size(), 19);
    EXPECT_EQ(ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(1010)), 321);
}

} // namespace
