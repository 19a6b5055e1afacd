// The light set's writes through the write queue: the correction then the line, under one
// code, the list ended and started, the run state moved; a refused value queues nothing.
#include "AmbienteLight.h"

#include "ecu/ErroreValore.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "screens/automapping/ScrittureLight.h"

#include <limits>

using namespace screens;
using namespace provalight;

namespace {

// Adds a known line to the light environment. The tests then call the write functions and read
// back three things: the request list, the starts recorded in coda.avvii, and the run state in s.
class ScrittureLight : public AmbienteLight
{
protected:
    // Both copies of each slot get the same value, so a test that needs the current line to differ
    // from the saved one changes Valore alone afterwards.
    void Linea(double m, double q, double ton)
    {
        // Displacement and sensor bytes stay fixed, so the tail of a line write is 3e06 (1598 =
        // 0x063E, low byte first), then 19 and 22.
        const std::pair<int, double> valori[] = {{ecu::SlotLight::M, m},         {ecu::SlotLight::Q, q},
                                                 {ecu::SlotLight::TonMin, ton},  {ecu::SlotLight::Cilindrata, 1598},
                                                 {ecu::SlotLight::AbilSensori, 0x19}, {ecu::SlotLight::ConfigSensori, 0x22}};
        for (auto [slot, v] : valori)
            Slot(slot).Valore = Slot(slot).ValoreSalvato = v;
    }
};

} // namespace

TEST_F(ScrittureLight, Correction1024_TheCorrectionThenTheLine_OneCode_ListEndedAndStarted)
{
    Linea(70000, -100000, 350);
    // A value other than -1, so that the reset of the phase time by the write shows.
    s.TempoFase = 12.5;
    MandoCorrezioneLight(90, 271, 1024);
    const kline::ListaRichieste &q = codaMessaggi();
    // The factor travels as a 16-bit word, low byte first: 1024 = 0x0400 gives 00 04.
    EXPECT_EQ(q.MessaggioLista[0], Hex("3b7c0004"));
    // After 3bd0 come M and Q as four bytes each, low byte first and signed: 70000 = 0x00011170
    // gives 70110100, -100000 = 0xFFFE7960 gives 6079feff. TonMin follows in two bytes, 350 =
    // 0x015E.
    EXPECT_EQ(q.MessaggioLista[1], Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "1922"));
    EXPECT_EQ(q.CodiceLista[0], 271);
    EXPECT_EQ(q.CodiceLista[1], 271);
    // A code of -1 marks the end of the list, right after the last entry used.
    EXPECT_EQ(q.CodiceLista[2], -1);
    EXPECT_EQ(q.TimeOutLista[0], 2000);
    EXPECT_EQ(q.TimeOutLista[1], 2000);
    EXPECT_EQ(q.PosizioneLista, 0);
    // Just the first entry is started; the line write waits its turn in the list with
    // PosizioneLista at 0.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, Hex("3b7c0004"));
    EXPECT_EQ(coda.avvii[0].codice, 271);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    EXPECT_EQ(s.FaseLight, 90);
    EXPECT_EQ(s.TempoFase, -1);
    EXPECT_EQ(s.FattoreCorrezioneLight, 1024);
    // The answer time-out was held while the queue was filled and given back.
    EXPECT_TRUE(coda.timeOut);
}

TEST_F(ScrittureLight, Correction_TheFactorKeptAsComputed_WithinTheWritesRange)
{
    Linea(1000, 0, 100);
    MandoCorrezioneLight(104, 271, 1085.44);
    // The frame carries a whole number, 1085 = 0x043D, while the state keeps the fraction 1085.44.
    EXPECT_EQ(codaMessaggi().MessaggioLista[0], Hex("3b7c3d04"));
    EXPECT_EQ(s.FattoreCorrezioneLight, 1085.44);
    // Zero is below the range and becomes 1, both in the frame and in the kept factor. The second
    // call fills the list from entry 0 again.
    MandoCorrezioneLight(114, 271, 0);
    EXPECT_EQ(codaMessaggi().MessaggioLista[0], Hex("3b7c0100"));
    EXPECT_EQ(s.FattoreCorrezioneLight, 1);
}

TEST_F(ScrittureLight, Correction_AValueRefused_QueuesNothing_RunStateUntouched)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first pass refuses the factor, the second a NaN M in the line. In the second the
    // correction itself is valid, yet it must not stay queued without its line.
    for (int caso = 0; caso < 2; ++caso) {
        Linea(caso == 0 ? 1000 : nan, 0, 100);
        s.FaseLight = 9;
        s.TempoFase = 3;
        EXPECT_THROW(MandoCorrezioneLight(90, 271, caso == 0 ? nan : 1024), ecu::ErroreValore);
        EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
        EXPECT_EQ(codaMessaggi().PosizioneLista, -1);
        EXPECT_TRUE(coda.avvii.empty());
        EXPECT_EQ(s.FaseLight, 9);
        EXPECT_EQ(s.TempoFase, 3);
        EXPECT_EQ(s.FattoreCorrezioneLight, 1024);
    }
}

TEST_F(ScrittureLight, LineWrite_OfTheChosenCopy_IntoItsEntry_NotStarted)
{
    Linea(70000, -100000, 350);
    // M now differs between the copies: 2048 (00080000) is current, 70000 (70110100) is saved.
    Slot(ecu::SlotLight::M).Valore = 2048;
    // The first argument picks the copy, false for the saved one and true for the current one; the
    // second is the list entry to fill. mid(2, 4) below skips the 3bd0 header and takes M.
    MandoParametriLight(false, 0, 273);
    MandoParametriLight(true, 1, 273);
    const kline::ListaRichieste &q = codaMessaggi();
    EXPECT_EQ(q.MessaggioLista[0].mid(2, 4), Hex("70110100"));
    EXPECT_EQ(q.MessaggioLista[1].mid(2, 4), Hex("00080000"));
    EXPECT_EQ(q.CodiceLista[1], 273);
    EXPECT_EQ(q.CodiceLista[2], -1);
    EXPECT_TRUE(coda.avvii.empty());
    // An entry index outside the list throws instead of being written.
    EXPECT_THROW(MandoParametriLight(true, 120, 273), std::out_of_range);
}

TEST_F(ScrittureLight, ExitWrites_KeepTheCurrentLineOrRestoreTheSavedOne)
{
    // Keeping sends one write, the current line; restoring sends two, the correction back to 1024
    // and then the saved line. The fixture lives through both passes, so the recorded starts are
    // cleared each time.
    for (const bool tengo : {true, false}) {
        SCOPED_TRACE(tengo);
        coda.avvii.clear();
        Linea(70000, -100000, 350);
        Slot(ecu::SlotLight::M).Valore = 2048;
        MandoUscitaLight(tengo);
        const kline::ListaRichieste &q = codaMessaggi();
        const QByteArray corrente = Hex("3bd0" "00080000" "6079feff" "5e01" "3e06" "1922");
        const QByteArray salvata = Hex("3bd0" "70110100" "6079feff" "5e01" "3e06" "1922");
        const QByteArray primo = tengo ? corrente : Hex("3b7c0004");
        EXPECT_EQ(q.MessaggioLista[0], primo);
        EXPECT_EQ(q.CodiceLista[0], 273);
        if (!tengo) {
            EXPECT_EQ(q.MessaggioLista[1], salvata);
            EXPECT_EQ(q.CodiceLista[1], 273);
        }
        // The end mark moves with the number of writes: entry 1 after one, entry 2 after two.
        EXPECT_EQ(q.CodiceLista[tengo ? 1 : 2], -1);
        ASSERT_EQ(coda.avvii.size(), 1u);
        EXPECT_EQ(coda.avvii[0].payload, primo);
        EXPECT_EQ(coda.avvii[0].codice, 273);
    }
}

TEST_F(ScrittureLight, MapSensor_DeclaredThenTakenBack_TheBitInTheWrittenLine)
{
    Linea(70000, -100000, 350);
    // Bit 0x02 starts clear in both copies. Declaring sets it in the current one, 0x20 | 0x02 =
    // 0x22, and the saved copy still has 0x20 to go back to.
    Slot(ecu::SlotLight::ConfigSensori).Valore = Slot(ecu::SlotLight::ConfigSensori).ValoreSalvato = 0x20;
    EXPECT_FALSE(SensoreMAPDichiaratoLight());
    DichiaroSensoreMAPLight();
    EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).Valore, 0x22);
    EXPECT_TRUE(SensoreMAPDichiaratoLight());
    // The sensor configuration is the last byte of the line write, so right(1) isolates it.
    EXPECT_EQ(codaMessaggi().MessaggioLista[0].right(1), Hex("22"));
    EXPECT_EQ(codaMessaggi().CodiceLista[0], 274);
    EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
    ASSERT_EQ(coda.avvii.size(), 1u);

    // Taken back after a No: no correction, then the saved line (without the bit).
    RitiroSensoreMAPLight(false);
    EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).Valore, 0x20);
    EXPECT_FALSE(SensoreMAPDichiaratoLight());
    EXPECT_EQ(codaMessaggi().MessaggioLista[0], Hex("3b7c0004"));
    EXPECT_EQ(codaMessaggi().MessaggioLista[1].right(1), Hex("20"));
    // After a Yes: the current line, the bit cleared.
    DichiaroSensoreMAPLight();
    // With M changed, the first bytes of the write tell the current line from the saved one, which
    // still holds 70000.
    Slot(ecu::SlotLight::M).Valore = 2048;
    RitiroSensoreMAPLight(true);
    EXPECT_EQ(codaMessaggi().MessaggioLista[0].mid(2, 4), Hex("00080000"));
    EXPECT_EQ(codaMessaggi().MessaggioLista[0].right(1), Hex("20"));
    EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
}

TEST_F(ScrittureLight, MapSensor_AValueRefused_BitAsItWas_NothingQueued)
{
    // The NaN in M makes the line write throw after a sensor change is asked for. The bit must end
    // as it was in both directions, 0x20 when declaring and 0x22 when taking back, or the screen
    // would show a state that was not sent.
    Linea(std::numeric_limits<double>::quiet_NaN(), 0, 100);
    Slot(ecu::SlotLight::ConfigSensori).Valore = 0x20;
    EXPECT_THROW(DichiaroSensoreMAPLight(), ecu::ErroreValore);
    EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).Valore, 0x20);
    Slot(ecu::SlotLight::ConfigSensori).Valore = 0x22;
    EXPECT_THROW(RitiroSensoreMAPLight(true), ecu::ErroreValore);
    EXPECT_EQ(Slot(ecu::SlotLight::ConfigSensori).Valore, 0x22);
    EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
    EXPECT_TRUE(coda.avvii.empty());
}

TEST_F(ScrittureLight, Opening_PeriodicLiveReadsInTurn_StartReadsListedAndStarted)
{
    kline::StatoLink &l = kline::stato();
    // Leftovers of an earlier write, position 3 and code 271, so that the emptying of the write
    // queue at opening can be seen.
    l.CodaMessaggi.PosizioneLista = 3;
    l.CodaMessaggi.CodiceLista[0] = 271;
    AvvioLettureMappaLight();
    // The periodic requests are stored as complete frames built by CreoTrama, unlike the lists,
    // which hold bare payloads. An empty entry follows the last one.
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(Hex("21a8")));
    EXPECT_EQ(l.MessaggiCiclici[1], kline::CreoTrama(Hex("21a9")));
    EXPECT_TRUE(l.MessaggiCiclici[2].isEmpty());
    EXPECT_EQ(l.PosCiclico, 0);
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(l.CodaMessaggi.CodiceLista[0], -1);
    // The start reads go in a list of their own, apart from the write queue just emptied; only the
    // first is started here.
    const kline::ListaRichieste &letture = l.SequenzaMessaggi;
    EXPECT_EQ(letture.MessaggioLista[0], Hex("21bc40"));
    EXPECT_EQ(letture.MessaggioLista[1], Hex("21d0"));
    EXPECT_EQ(letture.CodiceLista[0], 272);
    EXPECT_EQ(letture.CodiceLista[1], 272);
    EXPECT_EQ(letture.CodiceLista[2], -1);
    EXPECT_EQ(letture.TimeOutLista[1], 2000);
    EXPECT_EQ(letture.PosizioneLista, 0);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, Hex("21bc40"));
    EXPECT_EQ(coda.avvii[0].codice, 272);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
}
