// The simulated ECU's memory: writes read back, the image file round trip, refused requests.
#include "../../simulator/Memoria.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include "support/Hex.h"

namespace {

TEST(MemoriaSimulata, WritesAreReadBack)
{
    ecusim::MemoriaEcu m;
    QByteArray riga = Hex("3bbc25");
    // Each cell gets its own low byte, so a shifted or swapped cell would be noticed.
    for (int c = 0; c < 16; ++c)
        riga.append(char(c)).append(char(0x10));
    EXPECT_EQ(m.Servo(riga), Hex("7bbc"));
    const QByteArray letta = *m.Servo(Hex("21bc25"));
    // The first three bytes differ only in the service, so the data is compared from byte 3 on.
    EXPECT_EQ(letta.mid(3), riga.mid(3));
    EXPECT_EQ(m.Servo(Hex("3bb7700904aabbccdd")), Hex("7bb7"));
    EXPECT_EQ(m.Servo(Hex("21b7700904")), Hex("61b7aabbccdd"));
    EXPECT_EQ(m.Servo(Hex("3bbc40aa")), Hex("7bbc"));
    EXPECT_EQ(m.Servo(Hex("21bc40")), Hex("61bc40aa"));
}

TEST(MemoriaSimulata, RequestsOutsideTheAreasAreRefused)
{
    ecusim::MemoriaEcu m;
    // Addresses come least significant byte first. The first request asks for one word more than
    // the accepted one below, the second starts just under 0xE0000, and others have a zero count
    // or a missing byte.
    for (const char *r : {"21f038180e18", "21f0feff0d32", "21f000000e00", "21b7f80910", "21bc50", "21bc", "21f000000e"})
        EXPECT_EQ(m.Servo(Hex(r)), Hex("7f2131")) << r;
    EXPECT_EQ(m.Servo(Hex("21f038180e17"))->size(), 2 + 46);
    // An unknown identifier gets no answer at all, which differs from a refusal.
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

    // The first line is valid and the second is not. Loading is all or nothing, so even the valid
    // line must leave no trace.
    cartella.write("rotta.txt", "e0000=12\nmappa 9 0 0=1\n");
    ecusim::MemoriaEcu o;
    const std::uint16_t prima = o.Parola(0xE0000);
    EXPECT_FALSE(o.CaricoFile(cartella.file("rotta.txt")));
    EXPECT_EQ(o.Parola(0xE0000), prima);
}

} // namespace
