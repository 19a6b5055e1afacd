// The simulated ECU's pressure calibration sets: served from the memory image at their
// records, so that a write reads back in a block read of the parameter area.
#include "../../simulator/TaratureSimulate.h"

#include <gtest/gtest.h>
#include "support/Hex.h"

namespace {

TEST(TaratureSimulate, ReadsTheSetsFromTheirRecords)
{
    ecusim::MemoriaEcu m;
    ecusim::TaratureSimulate t(m);
    // MAP: 0, 1109, 1069, the low bytes of 163, 164, 161, then 200, 350, 800, 1000.
    EXPECT_EQ(t.Rispondo(Hex("21d9")), Hex("61d9" "0000" "5504" "2d04" "19" "22" "00" "c800" "5e01" "2003" "e803"));
    EXPECT_EQ(t.Rispondo(Hex("21da"))->size(), 19);
    EXPECT_FALSE(t.Rispondo(Hex("21c5")).has_value());
}

TEST(TaratureSimulate, AWriteGoesToTheRecordsAndReadsBackInABlockRead)
{
    ecusim::MemoriaEcu m;
    ecusim::TaratureSimulate t(m);
    t.Scrivo(163, 0x1219);
    const QByteArray scrittura = Hex("3bda" "0100" "0223" "58b7" "08" "02" "01" "6c02" "1c0c" "7c01" "e803");
    EXPECT_EQ(t.Rispondo(scrittura), Hex("7bda"));
    EXPECT_EQ(t.scritture, QList<QByteArray>{scrittura});
    EXPECT_EQ(t.Record(150), 0x2302);
    EXPECT_EQ(t.Record(151), -18600);
    EXPECT_EQ(t.Record(163), 0x1208);   // the low byte only
    EXPECT_EQ(t.Record(413), 380);
    EXPECT_EQ(t.Record(414), 3100);
    // Records 149..151 in a block read of the parameter area (address 0xE0128, 3 words).
    EXPECT_EQ(m.Servo(Hex("21f028010e03")), Hex("61f0" "0100" "0223" "58b7"));
    EXPECT_EQ(t.Rispondo(Hex("21da")), Hex("61da") + scrittura.mid(2));
}

TEST(TaratureSimulate, AWriteOfAnotherLengthIsRefusedAndStoresNothing)
{
    ecusim::MemoriaEcu m;
    ecusim::TaratureSimulate t(m);
    EXPECT_EQ(t.Rispondo(Hex("3bd90000")), Hex("7f3b13"));
    EXPECT_TRUE(t.scritture.isEmpty());
    EXPECT_EQ(t.Record(119), 0);
}

TEST(TaratureSimulate, RpmSignalSetFromTheLowBytesOf161To164And370ThenTheWordsOf371To380)
{
    ecusim::MemoriaEcu m;
    ecusim::TaratureSimulate t(m);
    t.Scrivo(162, 0x0301);   // only the low byte travels
    EXPECT_EQ(t.Rispondo(Hex("21c8")), Hex("61c8" "00" "01" "19" "22" "02" "f401" "0400" "e600" "4000" "490a"
                                           "0300" "0b00" "1600" "2100" "2c00"));
    const QByteArray scrittura = Hex("3bc8" "08" "02" "19" "22" "04" "e803" "0700" "1200" "8000" "2505"
                                     "0500" "feff" "ff7f" "0000" "2c01");
    EXPECT_EQ(t.Rispondo(scrittura), Hex("7bc8"));
    EXPECT_EQ(t.Record(161), 0x08);
    EXPECT_EQ(t.Record(162), 0x0302);
    EXPECT_EQ(t.Record(370), 4);
    EXPECT_EQ(t.Record(375), 0x0525);
    EXPECT_EQ(t.Record(377), -2);
    EXPECT_EQ(t.Record(380), 300);
    EXPECT_EQ(t.Rispondo(Hex("21c8")), Hex("61c8") + scrittura.mid(2));
    EXPECT_EQ(t.Rispondo(Hex("3bc8" "08")), Hex("7f3b13"));
    EXPECT_EQ(t.scritture, QList<QByteArray>{scrittura});
}

TEST(TaratureSimulate, EngineHeldInAStateGivesItsSpeedAndState)
{
    const ecusim::ValoriLive minimo = ecusim::MotoreInStato(ecusim::ValoriGenerati(7), ecusim::StatoMotore::Minimo);
    const ecusim::ValoriLive spento = ecusim::MotoreInStato(ecusim::ValoriGenerati(7), ecusim::StatoMotore::Spento);
    EXPECT_EQ(minimo.giri, 800);
    EXPECT_EQ(minimo.statoAlimentazione, 1);
    EXPECT_EQ(spento.giri, 0);
    EXPECT_EQ(spento.statoAlimentazione, 0);
    EXPECT_NE(minimo.map, spento.map);
}

} // namespace

TEST(TaratureSimulate, ThrottleSetFrom137To139ThenTheLowBytesOf163And164)
{
    ecusim::MemoriaEcu m;
    ecusim::TaratureSimulate t(m);
    // Calibrated from 100 to 900 counts: offset 800, gain 4864, constant 5600.
    EXPECT_EQ(t.Rispondo(Hex("21cc")), Hex("61cc" "2003" "0013" "e015" "19" "22"));
    const QByteArray scrittura = Hex("3bcc" "401f" "00ed" "e015" "18" "22");
    EXPECT_EQ(t.Rispondo(scrittura), Hex("7bcc"));
    EXPECT_EQ(t.Record(137), 8000);
    EXPECT_EQ(t.Record(138), -4864);
    EXPECT_EQ(t.Record(163), 0x18);
    EXPECT_EQ(t.Rispondo(Hex("21cc")), Hex("61cc") + scrittura.mid(2));
    EXPECT_EQ(t.Rispondo(Hex("3bcc" "4000")), Hex("7f3b13"));
}

TEST(TaratureSimulate, ThrottleLiveRecordCarriesTheSensorCountsThenTheEngineSpeed)
{
    ecusim::DatiLive live;
    live.copione = [](int) {
        ecusim::ValoriLive v;
        v.tpsConteggi = 900;
        v.giri = 812;
        return v;
    };
    EXPECT_EQ(live.Rispondo(Hex("2138")), Hex("6138" "8403" "2c03"));
    // The ECU status polled beside it: the engine running, nothing locked, then as set.
    EXPECT_EQ(live.RispondoStato(Hex("21a7")), Hex("61a7" "02" "00" "00000000"));
    live.statoCentralina = {1, 1, 0, 0, 0, 7};
    EXPECT_EQ(live.Rispondo(Hex("21a7")), Hex("61a7" "01" "01" "000000" "07"));
    EXPECT_FALSE(live.RispondoStato(Hex("2138")).has_value());
    // The default run: the counts follow the throttle value on a 100..900 sensor.
    EXPECT_EQ(ecusim::ValoriGenerati(0).tpsConteggi, 100);
    EXPECT_EQ(ecusim::ValoriGenerati(30).tpsConteggi, ecusim::ConteggiTPS(ecusim::ValoriGenerati(30).tps));
    EXPECT_EQ(ecusim::ConteggiTPS(4500), 900);
}
