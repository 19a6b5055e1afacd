// The installation set's write requests, byte for byte, and the write queue.
#include "AmbienteImpianto.h"

#include <functional>

using namespace screens;
using namespace provaimpianto;

namespace {

// Checks the bytes that the three payload builders make from the parameter set p, then how the
// three Mando functions place those payloads in the message queue and start it. A payload is two
// header bytes followed by the values, with words sent low byte first, so expected positions count
// from the header. The tick length, the Phi flag and the queue are shared state that the tests set
// before building. Out-of-range values and queue indexes must throw before anything is sent.
class Scritture : public AmbienteImpianto
{
};

// Builds a word as it travels, low byte first: Due(0x40, 0x06) is 0x0640, or 1600.
QByteArray Due(int basso, int alto)
{
    QByteArray b;
    b += char(basso);
    b += char(alto);
    return b;
}

} // namespace

TEST_F(Scritture, PayloadLengths)
{
    // Two header bytes come first in each: the breakpoints add 3 x 17 words (2 + 102 = 104) and
    // the injectors 21 words (2 + 42 = 44). Phi appends one more word, hence 46.
    EXPECT_EQ(PayloadImpianto(0).size(), 30);
    EXPECT_EQ(PayloadLimiti(0).size(), 104);
    EXPECT_EQ(PayloadIniettori(0).size(), 44);
    ecu::installazione().PhiPresente = true;
    EXPECT_EQ(PayloadIniettori(0).size(), 46);
    EXPECT_EQ(PayloadImpianto(0).left(2), Due(0x3B, 0xC5));
    EXPECT_EQ(PayloadLimiti(0).left(2), Due(0x3B, 0xB4));
    EXPECT_EQ(PayloadIniettori(0).left(2), Due(0x3B, 0xC6));
}

TEST_F(Scritture, InstallationFields_RoundedHalfUp_TwoComplementBelowZero)
{
    struct Caso { ecu::ParametroCentralina ecu::Parametri::*record; double valore; int posizione; QByteArray byte; };
    using P = ecu::Parametri;
    // Halves round towards plus infinity: 2.5 goes out as 3, but -2.5 as -2, which is 0xFFFE and
    // travels as FE FF.
    const Caso casi[] = {
        {&P::CilindrataMotore, 1600, 7, Due(0x40, 0x06)},
        {&P::OffsetCP1, -1, 12, Due(0xFF, 0xFF)},
        {&P::OffsetCP1, 2.5, 12, Due(0x03, 0x00)},
        {&P::OffsetCP1, -2.5, 12, Due(0xFE, 0xFF)},
        {&P::OffsetFAcqua, -32768, 28, Due(0x00, 0x80)},
        {&P::TipoCommutatore, 0x31, 6, QByteArray(1, char(0x31))},   // bit 0 goes out
        {&P::NumeroCilindri, 6, 9, QByteArray(1, char(6))},
    };
    for (const Caso &c : casi) {
        (p.*c.record).Valore = c.valore;
        EXPECT_EQ(PayloadImpianto(0).mid(c.posizione, c.byte.size()), c.byte) << c.valore;
    }
}

TEST_F(Scritture, ThrottleBreakpointsGoOutAsEcuValues)
{
    struct Caso { double percento; QByteArray byte; };
    // Percentages map to 700 + 38 per point: 0 gives 700 (0x02BC), 100 gives 4500 (0x1194) and -20
    // gives -60 (0xFFC4). 12.34 gives 1168.92, sent as 1169, which reads back as a whole 12.
    const Caso casi[] = {{-20, Due(0xC4, 0xFF)}, {0, Due(0xBC, 0x02)}, {100, Due(0x94, 0x11)}, {12.34, Due(0x91, 0x04)}};
    for (const Caso &c : casi) {
        p.LimitiTPS[3].Valore = c.percento;
        // The three groups of 17 words start at 2 (RPM), 36 (MAP) and 70 (throttle), so throttle
        // breakpoint 3 lies at 70 + 6.
        EXPECT_EQ(PayloadLimiti(0).mid(70 + 6, 2), c.byte) << c.percento;
    }
    EXPECT_EQ(ecu::PercentualeDaTPS(1169), 12);
    p.LimitiGiri[16].Valore = 6800;
    p.LimitiMAP[0].Valore = -1;
    EXPECT_EQ(PayloadLimiti(0).mid(34, 2), Due(0x90, 0x1A));
    EXPECT_EQ(PayloadLimiti(0).mid(36, 2), Due(0xFF, 0xFF));
}

TEST_F(Scritture, MillisecondFieldsGoOutAsTicks)
{
    struct Caso { double tick; double ms; QByteArray byte; };
    // 2.0 ms over 6.510417 us is 307.2, sent as 307 (0x0133). 2.5 ms over 8 us is exactly 312.5
    // and goes out as 312 (0x0138), so the half-up rule of the installation fields does not hold
    // here.
    const Caso casi[] = {{6.510417, 2.0, Due(0x33, 0x01)}, {8.0, 2.5, Due(0x38, 0x01)}, {8.0, 2.0, Due(0xFA, 0x00)}};
    for (const Caso &c : casi) {
        shell::edizione().TickCentralina = c.tick;
        p.ParametriIniettore[15].Valore = c.ms;
        p.ParametriIniettore[18].Valore = c.ms;
        p.ParametriIniettore[20].Valore = c.ms;
        const QByteArray b = PayloadIniettori(0);
        // Coefficient i lies at 2 + 2 x i, which puts fields 15, 18 and 20 at 32, 38 and 42.
        for (int posizione : {32, 38, 42})
            EXPECT_EQ(b.mid(posizione, 2), c.byte) << c.ms << " at " << posizione;
    }
    // Read back: 307 ticks of 6.510417 us are 2.00 ms.
    shell::edizione().TickCentralina = 6.510417;
    EXPECT_DOUBLE_EQ(ecu::MillisecondiDaTick(307), 2.0);
}

TEST_F(Scritture, CopyOneSendsTheSavedValues)
{
    // Valore and ValoreSalvato differ in each set, so a builder that ignores its copy argument
    // sends the wrong word: 1600 is 0x0640, where 1800 would be 0x0708.
    p.CilindrataMotore.Valore = 1800;
    p.CilindrataMotore.ValoreSalvato = 1600;
    p.LimitiGiri[0].Valore = 900;
    p.LimitiGiri[0].ValoreSalvato = 800;
    p.ParametriIniettore[0].Valore = 2;
    p.ParametriIniettore[0].ValoreSalvato = 1;
    EXPECT_EQ(PayloadImpianto(1).mid(7, 2), Due(0x40, 0x06));
    EXPECT_EQ(PayloadLimiti(1).mid(2, 2), Due(0x20, 0x03));
    EXPECT_EQ(PayloadIniettori(1).mid(2, 2), Due(0x01, 0x00));
}

TEST_F(Scritture, ThreeBuilders_QueueTheWritesAndOnlyTheLastStartsTheQueue)
{
    for (bool timeOutPrima : {true, false}) {
        coda.avvii.clear();
        coda.timeOut = timeOutPrima;
        codaMessaggi().Svuoto();
        // A leftover code just past the three entries shows that the last builder writes the end
        // mark itself; without the -1 the old entry would look like a fourth message.
        codaMessaggi().CodiceLista[3] = 999;
        // Entries go in by rising index because each call also marks the entry after its own as
        // the end, and the next call overwrites that mark. Passing true holds the start back;
        // false on the last call starts the queue.
        MandoLimiti(0, 0, true, 421);
        MandoParametriImpianto(0, 1, true, 421);
        EXPECT_TRUE(coda.avvii.empty());
        MandoParametriIniettore(0, 2, false, 421);
        const auto &v = codaMessaggi();
        EXPECT_EQ(v.MessaggioLista[0], PayloadLimiti(0));
        EXPECT_EQ(v.MessaggioLista[1], PayloadImpianto(0));
        EXPECT_EQ(v.MessaggioLista[2], PayloadIniettori(0));
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(v.CodiceLista[i], 421);
            EXPECT_EQ(v.TimeOutLista[i], 2000);
        }
        EXPECT_EQ(v.CodiceLista[3], -1);
        EXPECT_EQ(codaMessaggi().PosizioneLista, 0);
        ASSERT_EQ(coda.avvii.size(), 1u);
        EXPECT_EQ(coda.avvii[0].payload, PayloadLimiti(0));     // always from entry 0
        EXPECT_EQ(coda.avvii[0].codice, 421);
        EXPECT_EQ(coda.avvii[0].timeOut, 2000);
        EXPECT_EQ(coda.avvii[0].intervallo, 100);
        EXPECT_EQ(coda.timeOut, timeOutPrima);                  // its state given back
    }
}

TEST_F(Scritture, QueueIndexWithoutRoomForTheEndMark_IsRefused)
{
    // Index 119 is the last one taken, since its end mark needs entry 120.
    EXPECT_THROW(MandoLimiti(0, 120, true, 421), std::out_of_range);
    EXPECT_THROW(MandoLimiti(0, -1, true, 421), std::out_of_range);
    EXPECT_NO_THROW(MandoLimiti(0, 119, true, 421));
    EXPECT_EQ(codaMessaggi().CodiceLista[120], -1);
}

// A write never wraps: a value its word cannot carry back stops the payload, and nothing is
// queued; the edge values go out.
TEST_F(Scritture, ValueOutsideItsWord_StopsThePayloadAndQueuesNothing)
{
    using P = ecu::Parametri;
    struct Caso
    {
        const char *nome;
        std::function<void(P &, double)> imposto;
        double dentro, fuori;
        std::function<QByteArray()> payload;
    };
    // Each row holds the last value that fits and one that does not. Throttle 843 becomes 700 + 38
    // x 843 = 32734, while 844 becomes 32772, above 32767. The millisecond field is unsigned: at 8
    // us, 524.28 ms is 65535 ticks and 524.29 ms no longer fits.
    const Caso casi[] = {
        {"last RPM breakpoint", [](P &q, double v) { q.LimitiGiri[16].Valore = v; }, 32767, 32768, [] { return PayloadLimiti(0); }},
        {"filled RPM breakpoint", [](P &q, double v) { q.LimitiGiri[15].Valore = v; }, -32768, 85512, [] { return PayloadLimiti(0); }},
        {"MAP breakpoint", [](P &q, double v) { q.LimitiMAP[3].Valore = v; }, -32768, -32769, [] { return PayloadLimiti(0); }},
        {"throttle breakpoint", [](P &q, double v) { q.LimitiTPS[0].Valore = v; }, 843, 844, [] { return PayloadLimiti(0); }},
        {"installation byte", [](P &q, double v) { q.TipoImpianto.Valore = v; }, 255, 256, [] { return PayloadImpianto(0); }},
        {"displacement", [](P &q, double v) { q.CilindrataMotore.Valore = v; }, 32767, 99999, [] { return PayloadImpianto(0); }},
        {"injector coefficient", [](P &q, double v) { q.ParametriIniettore[3].Valore = v; }, -32768, 40000, [] { return PayloadIniettori(0); }},
        {"millisecond field", [](P &q, double v) { q.ParametriIniettore[20].Valore = v; }, 524.28, 524.29, [] { return PayloadIniettori(0); }},
    };
    shell::edizione().TickCentralina = 8.0;
    for (const Caso &c : casi) {
        // Without the reset, the bad value left by one row would make the next row's valid payload
        // throw.
        p.reset();
        ecu::ImpostoLimiti(p, true);
        c.imposto(p, c.dentro);
        EXPECT_NO_THROW(c.payload()) << c.nome;
        c.imposto(p, c.fuori);
        EXPECT_THROW(c.payload(), ValoreFuoriParola) << c.nome;
    }
    codaMessaggi().Svuoto();
    // Cut to 16 bits, 85512 would become 19976, which looks like an ordinary number. The throw
    // must come before the queue is touched, so entry 0 keeps its end mark.
    p.LimitiGiri[16].Valore = 85512;
    EXPECT_THROW(MandoLimiti(0, 0, false, 421), ValoreFuoriParola);
    EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
    EXPECT_TRUE(coda.avvii.empty());
}

// Phi travels unsigned: 40000 is its own word.
TEST_F(Scritture, PhiIsAnUnsignedWord)
{
    ecu::installazione().PhiPresente = true;
    // 40000 is 0x9C40, the same value that is refused for signed coefficient 3. Phi follows the 21
    // coefficients, at 44.
    p.ParametriIniettore[ecu::CampoPhi].Valore = 40000;
    EXPECT_EQ(PayloadIniettori(0).mid(44, 2), Due(0x40, 0x9C));
}
