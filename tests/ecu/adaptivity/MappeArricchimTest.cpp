// The self-adaptivity writes and row answers without a display: each map's row payload and
// request code, the enable byte's payload, a row answer against the row asked, the start list.
#include "ecu/adaptivity/LetturaArricchim.h"
#include "ecu/adaptivity/MappeArricchim.h"

#include <gtest/gtest.h>

#include <array>

using namespace ecu;

namespace {

struct CasoRiga
{
    // The high digit of the sub-identifier picks the map and the low digit the row: row 3 of
    // Arricchimento is 0x20 + 3 = 0x23. The request code depends on the map alone, so rows 0 and
    // 15 of Benzina share 207.
    MappaArricchim mappa;
    int riga;
    std::uint8_t sottoId;
    int codice;
};

TEST(MappeArricchim, RowPayload_SubIdentifierAndCodeOfEachMap_WordsLowByteFirst)
{
    const CasoRiga casi[] = {
        {MappaArricchim::Benzina, 0, 0x10, 207},
        {MappaArricchim::Benzina, 15, 0x1F, 207},
        {MappaArricchim::Arricchimento, 3, 0x23, 206},
        {MappaArricchim::Stato, 9, 0x39, 208},
    };
    std::array<std::uint16_t, LatoMappa> parole{};
    // The two bytes of each word differ, so a swapped order would show: column 0 holds 0x0102 and
    // must travel as 02 01.
    for (int c = 0; c < LatoMappa; ++c)
        parole[std::size_t(c)] = std::uint16_t(0x0102 * (c + 1));
    for (const CasoRiga &k : casi) {
        EXPECT_EQ(SottoIdRiga(k.mappa, k.riga), k.sottoId) << k.riga;
        EXPECT_EQ(CodiceRiga(k.mappa), k.codice) << k.riga;
        const QByteArray p = PayloadRiga(k.mappa, k.riga, parole);
        // Three leading bytes and two per column; the size is asserted first because the loop
        // below indexes up to the last byte.
        ASSERT_EQ(p.size(), 3 + 2 * LatoMappa);
        EXPECT_EQ(p.left(3), QByteArray("\x3B\xBC", 2) + char(k.sottoId));
        for (int c = 0; c < LatoMappa; ++c) {
            EXPECT_EQ(std::uint8_t(p[3 + 2 * c]), parole[std::size_t(c)] & 0xFF) << c;
            EXPECT_EQ(std::uint8_t(p[4 + 2 * c]), parole[std::size_t(c)] >> 8) << c;
        }
    }
}

TEST(MappeArricchim, EnablePayload_TheByteOfBothFlags)
{
    // Each flag contributes its own bits, 0x05 and 0x0A, and both together give their union, 0x0F.
    const struct
    {
        bool tabella, autoadattativita;
        char byte;
    } casi[] = {{false, false, 0x00}, {true, false, 0x05}, {false, true, 0x0A}, {true, true, 0x0F}};
    for (const auto &k : casi)
        EXPECT_EQ(PayloadAbilitazione(ByteAbilitazione(k.tabella, k.autoadattativita)),
                  QByteArray("\x3B\xBC\x40", 3) + k.byte)
            << int(k.byte);
}

TEST(MappeArricchim, RowAnswer_TheRowAsked_TheEnableByte_AnotherRowRefused)
{
    // Every word has its top bit set, so column 5, sent as 05 80, must read back as 0x8005 and not
    // as a negative number.
    QByteArray riga("\x61\xBC\x21", 3);
    for (int c = 0; c < LatoMappa; ++c)
        riga.append(char(c)).append(char(0x80));
    const RigaArricchim letta = DecodificoRigaArricchim(Risposta(riga), 0x21);
    EXPECT_EQ(letta.SottoId, 0x21);
    EXPECT_EQ(letta.Parole[5], 0x8005);
    // -1 marks an answer that carried no enable byte.
    EXPECT_EQ(letta.Abilitazione, -1);

    EXPECT_EQ(DecodificoRigaArricchim(Risposta(QByteArray("\x61\xBC\x40\x0A", 4)), SottoIdAbilitazione).Abilitazione, 0x0A);

    // The answer is well formed, but it is for 0x21 while 0x22 was asked.
    EXPECT_THROW(DecodificoRigaArricchim(Risposta(riga), 0x22), ErroreRisposta);
    // Twenty bytes leave 17 after the leading three, eight words and a half, so the row is
    // incomplete.
    EXPECT_THROW(DecodificoRigaArricchim(Risposta(riga.left(20)), 0x21), ErroreRisposta);
}

TEST(MappeArricchim, StartList_AxesThenTheRowsTheEnableByteAndTheThreeSets)
{
    const std::vector<VoceLista> voci = ListaLettureArricchim();
    // Asserted before the fixed indexes below are used. The axes take index 0, the three maps of
    // 16 rows take 1 to 48, sub-identifiers 0x10 to 0x3F, and the enable byte follows at 49.
    ASSERT_EQ(int(voci.size()), VociLetturaArricchim);
    EXPECT_EQ(voci.front().messaggio, QByteArray("\x21\xB4", 2));
    EXPECT_EQ(voci[1].messaggio, QByteArray("\x21\xBC\x10", 3));
    EXPECT_EQ(voci[48].messaggio, QByteArray("\x21\xBC\x3F", 3));
    EXPECT_EQ(voci[49].messaggio, QByteArray("\x21\xBC\x40", 3));
    EXPECT_EQ(voci.back().messaggio, QByteArray("\x21\xBA", 2));
    EXPECT_EQ(voci.front().codice, CodiceLetturaArricchim::Assi);
    // Only the axes request has a code of its own; the rest share one, so the code alone cannot
    // tell which row was asked.
    for (std::size_t i = 1; i < voci.size(); ++i)
        EXPECT_EQ(voci[i].codice, CodiceLetturaArricchim::Letture) << i;
}

} // namespace
