// The simulated ECU's light set: served from the memory image at its records, so a block read
// of the parameter area and a 0xD0 read agree; the line write, the correction and the switch
// command; a request of another length refused.
#include "../../simulator/LightSimulata.h"

#include <gtest/gtest.h>
#include "support/Hex.h"

namespace {

TEST(LightSimulata, ReadsTheLineFromItsRecords)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 0x1219);
    m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x0022);
    // M 70000, Q -100000, TON min 350, 1598 cm3, 4 cylinders, factor 1024, the low bytes.
    EXPECT_EQ(l.Rispondo(Hex("21d0")),
              Hex("61d0" "70110100" "6079feff" "5e01" "3e06" "0400" "0004" "19" "22"));
    // Records 281..285 in a block read (address 0xE0230, 5 words): high word first.
    EXPECT_EQ(m.Servo(Hex("21f030020e05")), Hex("61f0" "0100" "7011" "feff" "6079" "5e01"));
    EXPECT_FALSE(l.Rispondo(Hex("21d9")).has_value());
}

TEST(LightSimulata, TheLineWriteGoesToTheRecords_CylindersAndCorrectionStay)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x1200);
    const QByteArray scrittura = Hex("3bd0" "00080000" "ffffffff" "9600" "4006" "08" "02");
    EXPECT_EQ(l.Rispondo(scrittura), Hex("7bd0"));
    EXPECT_EQ(l.scritture, QList<QByteArray>{scrittura});
    EXPECT_EQ(l.M(), 2048u);
    EXPECT_EQ(l.Q(), -1);
    EXPECT_EQ(l.TonMin(), 150);
    EXPECT_EQ(l.Record(166), 1600);
    EXPECT_EQ(l.Record(164), 0x1202);   // the low byte only
    EXPECT_EQ(l.Rispondo(Hex("21d0")), Hex("61d0" "00080000" "ffffffff" "9600" "4006" "0400" "0004" "08" "02"));
}

TEST(LightSimulata, CorrectionAndSwitchCommands_TheSwitchReportedByTheLiveRecord)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    EXPECT_EQ(l.Rispondo(Hex("3b7c" "3d04")), Hex("7b7c"));
    EXPECT_EQ(l.fattoreCorrezione, 1085);
    EXPECT_EQ(l.Rispondo(Hex("21d0")).value().mid(16, 2), Hex("3d04"));

    ecusim::DatiLive live;
    live.copione = [&l](int k) { return l.Applico(ecusim::ValoriGenerati(k)); };
    EXPECT_EQ(std::uint8_t(live.Rispondo(Hex("21a9")).value()[3]), 1);
    EXPECT_EQ(l.Rispondo(Hex("3bce00")), Hex("7bce"));
    EXPECT_EQ(std::uint8_t(live.Rispondo(Hex("21a9")).value()[3]), 0);
    EXPECT_EQ(l.Rispondo(Hex("3bce01")), Hex("7bce"));
    EXPECT_EQ(std::uint8_t(live.Rispondo(Hex("21a9")).value()[3]), 1);
}

// The two light-mapping live records: the installation bytes 161, 163 and 164 and the four
// changeover thresholds from the image, whatever the script holds, every other field from the
// script; so the line write declaring the MAP sensor shows next.
TEST(LightSimulata, LiveRecords_InstallationBytesAndThresholdsFromTheImage_TheRestFromTheScript)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    const std::pair<int, int> record[] = {{161, 0x1208}, {163, 0x1228}, {164, 0x1220}, {203, 566},
                                          {204, 52},     {217, 300},    {222, 509}};
    for (auto [n, v] : record)
        m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(n), std::uint16_t(v));
    ecusim::DatiLive live;
    live.copione = [&l](int) {
        ecusim::ValoriLive v = ecusim::ValoriLight();
        v.tipoImpianto = 0x03;
        v.abilSensori = 0x01FF;
        v.statoLight = 1;
        v.lambda2 = 0x8000;
        v.pressioneBenzina = 3200;
        v.parolaLight = 7;
        v.statoAlimentazione = 192;
        return l.Applico(v);
    };
    EXPECT_EQ(live.Rispondo(Hex("21a8")),
              Hex("61a8" "08" "28" "20" "01" "d007" "9001" "0006" "4006" "c201" "0080" "800c" "0700"));
    EXPECT_EQ(live.Rispondo(Hex("21a9")),
              Hex("61a9" "01" "01" "c0" "4802" "3602" "0f00" "3400" "4c04" "2c01" "4402" "fd01"));
    EXPECT_EQ(l.Rispondo(Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "19" "22")), Hex("7bd0"));
    EXPECT_EQ(l.Rispondo(Hex("3bce00")), Hex("7bce"));
    EXPECT_EQ(std::uint8_t(live.Rispondo(Hex("21a8")).value()[4]), 0x22);
    EXPECT_EQ(std::uint8_t(live.Rispondo(Hex("21a9")).value()[3]), 0);
}

// One memory: the sensor byte the 0xA8 record reports is record 163's, so a line write that
// carries the copy it read back leaves the record as it was; "light sensors" sets the record.
TEST(LightSimulata, TheSensorByteOf0xA8IsRecord163_ALineWriteOfTheCopyKeepsIt)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 25);
    m.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x22);
    ecusim::DatiLive live;
    live.copione = [&l](int k) { return l.Applico(ecusim::ValoriGenerati(k)); };
    const auto copie = [&] {
        const QByteArray a = live.Rispondo(Hex("21a8")).value();
        return std::pair<int, int>{std::uint8_t(a[3]), std::uint8_t(a[4])};
    };
    ASSERT_EQ(copie(), (std::pair<int, int>{25, 0x22}));
    QByteArray linea = Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "00" "00");
    linea[14] = char(copie().first);
    linea[15] = char(copie().second);
    ASSERT_EQ(l.Rispondo(linea), Hex("7bd0"));
    EXPECT_EQ(l.Record(163), 25);
    EXPECT_EQ(l.Record(164), 0x22);
    l.ImpostoSensori(0x28);
    EXPECT_EQ(copie().first, 0x28);
    EXPECT_EQ(l.Record(163), 0x28);
}

TEST(LightSimulata, ARequestOfAnotherLengthIsRefusedAndStoresNothing)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    for (const char *r : {"3bd0" "0008000000", "3b7c00", "3b7c000400", "3bce", "3bce0001"})
        EXPECT_EQ(l.Rispondo(Hex(r)), Hex("7f3b13")) << r;
    EXPECT_EQ(l.Rispondo(Hex("21d000")), Hex("7f2113"));
    EXPECT_TRUE(l.scritture.isEmpty());
    EXPECT_EQ(l.M(), 70000u);
    EXPECT_EQ(l.fattoreCorrezione, 1024);
    EXPECT_EQ(l.posizioneCommutatore, 1);
}

// The road of an auto-mapping run: the stop's engine speed and pressure, the petrol time a + b
// x MAP on petrol and scaled by the true factor over the one written on gas, the fuel state
// following the changeover command, the noise within its bounds.
TEST(LightSimulata, Road_PetrolTimeOfThePlant_OnGasScaledByTheFactorWritten)
{
    ecusim::MemoriaEcu m;
    ecusim::LightSimulata l(m);
    ecusim::DatiLive live;
    live.copione = [&l](int) { return l.Applico(ecusim::ValoriLight()); };
    const auto campione = [&] {
        const QByteArray a = live.Rispondo(Hex("21a8")).value();
        const auto parola = [&](int i) { return std::uint8_t(a[i]) | std::uint8_t(a[i + 1]) << 8; };
        return std::array<int, 4>{std::uint8_t(a[5]), parola(6), parola(8), parola(10)};
    };
    l.strada.Avvio();
    EXPECT_EQ(campione(), (std::array<int, 4>{1, 800, 300, 768}));
    l.strada.Prossima();
    EXPECT_EQ(campione(), (std::array<int, 4>{1, 900, 600, 1536}));
    l.strada.tappa = 3;
    EXPECT_EQ(l.Rispondo(Hex("3bce01")), Hex("7bce"));
    EXPECT_EQ(campione(), (std::array<int, 4>{3, 3000, 400, 1100}));
    l.Rispondo(Hex("3b7c" "4c04"));
    EXPECT_EQ(campione()[3], 1024) << "the loop's goal: the petrol time of the plant";
    l.Rispondo(Hex("3bce00"));
    EXPECT_EQ(campione()[0], 1);
    for (int i = 0; i < 10; ++i)
        l.strada.Prossima();
    EXPECT_EQ(l.strada.tappa, 5);

    l.strada.rumore = 3;
    bool mosso = false;
    for (int i = 0; i < 50; ++i) {
        const std::array<int, 4> c = campione();
        EXPECT_LE(std::abs(c[1] - 800), 30);
        EXPECT_LE(std::abs(c[2] - 300), 3);
        EXPECT_LE(std::abs(c[3] - 768), 3 + 8);
        mosso = mosso || c[3] != 768;
    }
    EXPECT_TRUE(mosso);
    l.strada.attiva = false;
    EXPECT_EQ(campione()[1], 2000) << "the script's sample again";
}

} // namespace
