// The simulated ECU's memory: writes read back, one memory in the image's byte order read as
// words, the breakpoints and the identity in it, the image file round trip, refused requests.
#include "../../simulator/Memoria.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include "support/Hex.h"

namespace {

TEST(MemoriaSimulata, WritesAreReadBack)
{
    ecusim::MemoriaEcu m;
    QByteArray riga = Hex("3bbc25");
    for (int c = 0; c < 16; ++c)
        riga.append(char(c)).append(char(0x10));
    EXPECT_EQ(m.Servo(riga), Hex("7bbc"));
    const QByteArray letta = *m.Servo(Hex("21bc25"));
    EXPECT_EQ(letta.mid(3), riga.mid(3));
    EXPECT_EQ(m.Servo(Hex("3bbc40aa")), Hex("7bbc"));
    EXPECT_EQ(m.Servo(Hex("21bc40")), Hex("61bc40aa"));
}

// One memory in the image's byte order: a map-memory write brings each word high byte first,
// a download programs the bytes as the S-record carries them; the block reads answer each word
// least significant byte first, so the words read are the words written.
TEST(MemoriaSimulata, WordsWrittenHighByteFirstReadBackAsTheSameValues)
{
    ecusim::MemoriaEcu m;
    EXPECT_EQ(m.Servo(Hex("3bb7700904aabbccdd")), Hex("7bb7"));
    EXPECT_EQ(m.Parola(0x970), 0xAABB);
    EXPECT_EQ(m.Parola(0x972), 0xCCDD);
    EXPECT_EQ(m.Servo(Hex("21b7700904")), Hex("61b7" "bbaa" "ddcc"));
    EXPECT_EQ(m.Servo(Hex("21b7700903")), Hex("7f2131")) << "half a word";

    m.Scrivo(0xE0010, 0x12);
    m.Scrivo(0xE0011, 0x34);
    EXPECT_EQ(m.Parola(0xE0010), 0x1234);
    EXPECT_EQ(m.Servo(Hex("21f010000e01")), Hex("61f0" "3412"));

    // A one-byte field of a set is the word's low byte; a two-byte field comes low byte first.
    m.ScrivoCampo(0xE0010, Hex("56"), 0, 1);
    EXPECT_EQ(m.Parola(0xE0010), 0x1256);
    m.ScrivoCampo(0xE0010, Hex("7856"), 0, 2);
    EXPECT_EQ(m.Parola(0xE0010), 0x5678);
    EXPECT_EQ(m.Basso(0xE0010), 0x78);
}

// The breakpoints of the installation set 0xB4 are the map-area words of records 30 to 80, so
// a map image read from the memory carries the axes the screens show online.
TEST(MemoriaSimulata, TheBreakpointsAreTheMapAreaRecords30To80)
{
    ecusim::MemoriaEcu m;
    const QByteArray letti = *m.Servo(Hex("21b4"));
    ASSERT_EQ(letti.size(), 2 + 102);
    EXPECT_EQ(letti.left(2), Hex("61b4"));
    struct Caso { int record; int parola; };
    for (const Caso c : {Caso{30, 800}, Caso{46, 6800}, Caso{47, 300}, Caso{63, 1900}, Caso{64, 700}, Caso{80, 4348}}) {
        const int i = 2 + 2 * (c.record - 30);
        EXPECT_EQ(std::uint8_t(letti[i]) | std::uint8_t(letti[i + 1]) << 8, c.parola) << c.record;
        EXPECT_EQ(m.Parola(ecusim::MemoriaEcu::IndirizzoMappa(c.record)), c.parola) << c.record;
    }
    // The block read of the same words.
    EXPECT_EQ(m.Servo(Hex("21b79a0904"))->mid(2), letti.mid(2, 4));

    QByteArray scrittura = Hex("3bb4") + letti.mid(2);
    scrittura[2] = char(0x52);   // 850 rpm
    scrittura[3] = char(0x03);
    EXPECT_EQ(m.Servo(scrittura), Hex("7bb4"));
    EXPECT_EQ(m.Parola(0x99A), 850);
    EXPECT_EQ(m.Servo(Hex("21b4"))->mid(2), scrittura.mid(2));
    EXPECT_EQ(m.scrittureConfermate.back(), scrittura);
    EXPECT_EQ(m.Servo(Hex("3bb40102")), Hex("7f3b13"));
    EXPECT_EQ(m.Parola(0x99A), 850) << "a write of another length stores nothing";
}

// The identity of the image: the ECU code at 0xE0000, the software identifier at 0xE0004 one
// character a byte, and the same identifier as the map image's name (records 24 to 29).
TEST(MemoriaSimulata, TheIdentityLiesInTheImageAsTheSetsCarryIt)
{
    ecusim::MemoriaEcu m;
    m.ScrivoIdentita(Hex("93101234"), "V93AA024A01");
    EXPECT_EQ(m.Software(), QByteArray("V93AA024A01"));
    // Records 1 to 8 as the block read answers them, each word low byte first: the code's two
    // words, then "V9", "3A", "A0", "24", "A0" and "1" in the high byte of record 8.
    const QByteArray parametri = m.Servo(Hex("21f000000e08"))->mid(2);
    EXPECT_EQ(parametri.left(14).toHex(), QByteArray("1093" "3412" "3956" "4133" "3041" "3432" "3041"));
    EXPECT_EQ(parametri[15], '1');
    std::vector<std::uint16_t> nome;
    for (int r = 24; r <= 29; ++r)
        nome.push_back(m.Parola(ecusim::MemoriaEcu::IndirizzoMappa(r)));
    EXPECT_EQ(nome, (std::vector<std::uint16_t>{0x5639, 0x3341, 0x4130, 0x3234, 0x4130, 0x3100}));
}

TEST(MemoriaSimulata, RequestsOutsideTheAreasAreRefused)
{
    ecusim::MemoriaEcu m;
    for (const char *r : {"21f038180e18", "21f0feff0d32", "21f000000e00", "21b7f80910", "21bc50", "21bc", "21f000000e"})
        EXPECT_EQ(m.Servo(Hex(r)), Hex("7f2131")) << r;
    EXPECT_EQ(m.Servo(Hex("21f038180e17"))->size(), 2 + 46);
    EXPECT_FALSE(m.Servo(Hex("21a7")).has_value());
}

TEST(MemoriaSimulata, TheImageFileRoundTripsAndABadLineChangesNothing)
{
    testsupport::TempFolder cartella;
    ecusim::MemoriaEcu m;
    m.Semino(42);
    ASSERT_TRUE(m.SalvoFile(cartella.file("immagine.txt")));
    ecusim::MemoriaEcu n;
    ASSERT_TRUE(n.CaricoFile(cartella.file("immagine.txt")));
    for (std::uint32_t a = ecusim::MemoriaEcu::InizioParametri; a <= ecusim::MemoriaEcu::FineParametri; a += 2)
        ASSERT_EQ(n.Parola(a), m.Parola(a)) << a;
    EXPECT_EQ(n.mappe, m.mappe);
    EXPECT_EQ(n.Servo(Hex("21b7600910")), m.Servo(Hex("21b7600910")));

    cartella.write("rotta.txt", "e0000=12\nmappa 9 0 0=1\n");
    ecusim::MemoriaEcu o;
    const std::uint16_t prima = o.Parola(0xE0000);
    EXPECT_FALSE(o.CaricoFile(cartella.file("rotta.txt")));
    EXPECT_EQ(o.Parola(0xE0000), prima);
}

} // namespace
