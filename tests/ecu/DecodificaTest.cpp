/*
 * Checks the decoding of an ECU answer into numbers. A reader walks the fields after the two head
 * bytes, low byte first, with positions counted from 1, and LeggoVettore uses it to fill a group
 * of parameters.
 */
#include "ecu/Decodifica.h"
#include "ecu/Parametri.h"

#include <gtest/gtest.h>

namespace {

TEST(Decodifica, ReaderWalksFieldsByWidthAndStopsAtTheEnd)
{
    const ecu::Risposta r(QByteArray::fromHex("61B0FF0080FFFF00000080"));
    ecu::LettoreRisposta l(r);
    // A single byte is not sign-extended, even by ConSegno: FF is 255, not -1.
    EXPECT_EQ(l.ConSegno(1), 255);
    EXPECT_EQ(l.ConSegno(2), -32768);
    EXPECT_EQ(l.SenzaSegno(2), 0xFFFFu);
    EXPECT_EQ(l.ConSegno(4), -2147483648.0);
    // The answer has 11 bytes, so 12 is one past the end and the next read throws.
    EXPECT_EQ(l.Posizione(), 12);
    EXPECT_THROW(l.ConSegno(1), ecu::ErroreRisposta);
}

TEST(Decodifica, VectorSetUsesEachRecordsWidthAndFillsTheNamedCopies)
{
    std::array<ecu::ParametroEsteso, 3> gruppo{};
    gruppo[0].NumByte = 2;
    gruppo[1].NumByte = 1;
    gruppo[2].NumByte = 2;
    gruppo[2].ValoreFile = 77;
    const ecu::Risposta r(QByteArray::fromHex("61B0E80305FEFF"));
    ecu::LettoreRisposta l(r);
    // E8 03 is 1000 and doubles to 2000; FE FF is -2 and gives -4. The mask leaves ValoreFile out,
    // so its 77 stays.
    ecu::LeggoVettore(l, gruppo, 0, 3, ecu::Salvato | ecu::Memorizzato, [](double v) { return v * 2; });
    EXPECT_EQ(gruppo[0].Valore, 2000);
    EXPECT_EQ(gruppo[1].Valore, 10);
    EXPECT_EQ(gruppo[2].Valore, -4);
    EXPECT_EQ(gruppo[2].ValoreSalvato, -4);
    EXPECT_EQ(gruppo[2].ValoreMemorizzato, -4);
    EXPECT_EQ(gruppo[2].ValoreFile, 77);
    EXPECT_EQ(l.Posizione(), 8);

    std::array<ecu::ParametroCentralina, 1> corto{};
    corto[0].NumByte = 2;
    // Position 7 is the last byte, too little for a field of 2, and the failed read must leave
    // Valore at 0.
    ecu::LettoreRisposta fine(r, 7);
    EXPECT_THROW(ecu::LeggoVettore(fine, corto, 0, 1, ecu::TutteLeCopie), ecu::ErroreRisposta);
    EXPECT_EQ(corto[0].Valore, 0);
}

} // namespace
