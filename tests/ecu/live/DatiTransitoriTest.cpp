// The transient screen's live records decoded without a display: the selection walk with its
// one-byte ids, the signed and held derivatives by model, the state keys, the cylinders, a
// short answer, the probe not fitted; the engine-speed sections and positions.
#include "ecu/Ambiente.h"

#include "simulator/LiveData.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DatiTransitori.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>

using namespace ecu;

namespace {

// Decodes answers built by the simulator, so the byte layout is not repeated here. In the results,
// visto tells that the walk reached an item and valore holds a value only if its bytes were all
// there.
class DatiTransitoriTest : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoLive().reset();
        InizializzoCanali();
        // The decoder takes its selection from the shared state and not from an argument, so it
        // must be stored before any answer is decoded.
        stato().CanaliSelezionati = SelezioneTransitori();
    }
    // The simulator's 0xA3 answer of one sample.
    static QByteArray Risposta0xA3(const ecusim::ValoriLive &v)
    {
        ecusim::DatiLive live;
        // Gives the same values whatever sample number the simulator asks for.
        live.copione = [v](int) { return v; };
        return *live.Rispondo(QByteArray("\x21\xA3", 2));
    }
    // With the default sensor mask 0x11 the first probe is decoded. The tests below show that 0x10
    // is enough for it and that 0x01 leaves it out.
    static DatiTransitori Decodifico(const ecusim::ValoriLive &v, int sensori = 0x11, bool film = false)
    {
        return DecodificoDatiTransitori(Risposta(Risposta0xA3(v)), sensori, film);
    }
};

} // namespace

TEST_F(DatiTransitoriTest, TheSimulatorsRecordWalksToItsLastByte_TextsStoredAtTheirSlots)
{
    ecusim::ValoriLive v;
    v.giri = 2500;
    // The throttle has 38 counts per percent above 700, so 1650 counts give 25.
    v.tps = 700 + 38 * 25;      // 25 %
    v.lambda1 = 65530;          // -6 mV
    // The supply state is the last byte of the record, so reading 71 shows that all the widths
    // before it were stepped over correctly.
    v.statoAlimentazione = 71;
    const QByteArray r = Risposta0xA3(v);
    EXPECT_EQ(r.size(), 35);
    const DatiTransitori d = DecodificoDatiTransitori(Risposta(r), 0x10, false);
    EXPECT_EQ(d.giri.valore, 2500);
    EXPECT_EQ(d.tps.valore, 25);
    EXPECT_EQ(d.lambda1.valore, -6);
    EXPECT_EQ(d.statoAlimentazione.valore, 71);
    const auto &dato = stato().DatiTempoReale[0].Dato;
    EXPECT_EQ(dato[0], QStringLiteral("    2500"));
    EXPECT_EQ(dato[2].trimmed(), QStringLiteral("25"));
    // The probe text is aligned to the left, unlike the engine speed in slot 0.
    EXPECT_EQ(dato[12], QStringLiteral("-6      "));
    EXPECT_EQ(d.testoGiri, dato[0]);
}

// The same number gives a different key in each column. The transient state has its own keys for
// 0, 2, 3 and 5, the descent state for 0 and 5, and both fall back to 99. The two return states
// give 0 except for 17 in one and 73 in the other.
TEST_F(DatiTransitoriTest, StatesAsKeys)
{
    const struct { int valore; const char *trans; const char *discesa; const char *minimo; const char *rilascio; } casi[] = {
        {0, "STATOT.0", "STATO.0", "STATO.0", "STATO.0"},
        {3, "STATOT.3", "STATO.99", "STATO.0", "STATO.0"},
        {1, "STATOT.99", "STATO.99", "STATO.0", "STATO.0"},
        {6, "STATOT.99", "STATO.99", "STATO.0", "STATO.0"},
        {5, "STATOT.5", "STATO.5", "STATO.0", "STATO.0"},
        {2, "STATOT.2", "STATO.99", "STATO.0", "STATO.0"},
        {17, "STATOT.99", "STATO.99", "STATO.4", "STATO.0"},
        {73, "STATOT.99", "STATO.99", "STATO.0", "STATO.4"},
    };
    for (const auto &c : casi) {
        EXPECT_EQ(ChiaveStatoTransitorio(c.valore), QLatin1String(c.trans)) << c.valore;
        EXPECT_EQ(ChiaveStatoDiscesa(c.valore), QLatin1String(c.discesa)) << c.valore;
        EXPECT_EQ(ChiaveRitornoMinimo(c.valore), QLatin1String(c.minimo)) << c.valore;
        EXPECT_EQ(ChiaveRitornoRilascio(c.valore), QLatin1String(c.rilascio)) << c.valore;
    }
}

TEST_F(DatiTransitoriTest, Derivatives_SignedHeldOutsideTheFilmModel_ScaledInIt)
{
    // Words are read as signed: 40000 is 40000 - 65536 = -25536, which is held at -1000. In the
    // film model the positive derivative is scaled by 100 / 1024 instead, so 1024 becomes 100.
    const struct { int parola; bool film; double pos; } casi[] = {
        {0xFFFF, false, -1}, {40000, false, -1000}, {900, false, 900}, {1024, true, 100}, {0xFFFF, true, -100.0 / 1024},
    };
    for (const auto &c : casi) {
        ecusim::ValoriLive v;
        v.derivataPositiva = c.parola;
        v.derivataNegativa = c.parola;
        v.derivataGiri = c.parola;
        v.correzioneTransitori = 1126;
        const DatiTransitori d = Decodifico(v, 0x11, c.film);
        EXPECT_DOUBLE_EQ(*d.tpsfhpos.valore, c.pos) << c.parola;
        // The negative derivative is held at 1000 either way in both models, and the engine-speed
        // derivative is not held at all, so -25536 passes through unchanged.
        EXPECT_EQ(*d.tpsfhneg.valore, std::clamp(shell::ConvertoConSegno16(c.parola), -1000.0, 1000.0));
        EXPECT_EQ(*d.rpmfh.valore, shell::ConvertoConSegno16(c.parola));
        EXPECT_DOUBLE_EQ(*d.correzione.valore, shell::ConvertoFattoreInPerc(1126));
    }
}

TEST_F(DatiTransitoriTest, Cylinders_CountOutsideOneToEightIsNone)
{
    // A count of 9 or 0 becomes 0, yet the item still has a value and its mask is passed on as
    // received.
    const struct { int numero; int maschera; int atteso; } casi[] = {{4, 0x05, 4}, {9, 0xFF, 0}, {0, 0x01, 0}, {8, 0x80, 8}};
    for (const auto &c : casi) {
        ecusim::ValoriLive v;
        v.cilindri = c.numero;
        v.mascheraCilindri = c.maschera;
        const DatiTransitori d = Decodifico(v);
        ASSERT_TRUE(d.cilindri.valore) << c.numero;
        EXPECT_EQ(d.cilindri.valore->numero, c.atteso);
        EXPECT_EQ(d.cilindri.valore->maschera, c.maschera);
    }
}

TEST_F(DatiTransitoriTest, ProbeNotFitted_ItsBytesSteppedOver_TheRestInPlace)
{
    ecusim::ValoriLive v;
    v.statoDiscesa = 4;
    v.statoAlimentazione = 18;
    // A text from before the decoding, which must survive: a probe that is not fitted leaves its
    // slot untouched and does not show dashes.
    stato().DatiTempoReale[0].Dato[12] = QStringLiteral("before");
    const DatiTransitori d = Decodifico(v, 0x01);
    EXPECT_FALSE(d.lambda1.visto);
    EXPECT_EQ(stato().DatiTempoReale[0].Dato[12], QStringLiteral("before"));
    // The probe's bytes are in the record even when it is not fitted. If they were not stepped
    // over, the states behind them would be read from the wrong place.
    EXPECT_EQ(d.statoDiscesa.valore, 4);
    EXPECT_EQ(d.statoAlimentazione.valore, 18);
}

TEST_F(DatiTransitoriTest, ShortAnswer_MissingItemsSeenWithoutValue)
{
    ecusim::ValoriLive v;
    v.giri = 1800;
    // Up to the throttle's first byte, then up to the cylinder count without its mask.
    const QByteArray intera = Risposta0xA3(v);
    // Seven bytes hold the engine speed whole but the throttle by half. The walk still goes on to
    // the end of the selection, so later items count as seen but have no value.
    const DatiTransitori corta = DecodificoDatiTransitori(Risposta(intera.left(7)), 0x11, false);
    EXPECT_EQ(corta.giri.valore, 1800);
    EXPECT_TRUE(corta.tps.visto);
    EXPECT_FALSE(corta.tps.valore);
    EXPECT_EQ(corta.testoTPS, QStringLiteral("--------"));
    EXPECT_TRUE(corta.cilindri.visto);
    EXPECT_FALSE(corta.cilindri.valore);
    // With 33 of 35 bytes the mask and the supply state are missing. A count without its mask
    // gives no cylinder value at all.
    const DatiTransitori senzaMaschera = DecodificoDatiTransitori(Risposta(intera.left(33)), 0x11, false);
    EXPECT_TRUE(senzaMaschera.statoDiscesa.valore);
    EXPECT_FALSE(senzaMaschera.cilindri.valore);
    EXPECT_FALSE(senzaMaschera.statoAlimentazione.valore);
}

TEST_F(DatiTransitoriTest, AnIdOutsideTheCatalogueEndsTheWalk)
{
    auto &s = stato().CanaliSelezionati;
    // The catalogue has no width for such an id, so the position of what follows is unknown. Later
    // items are therefore not even seen, unlike in a short answer.
    s[1].Canale = 60;
    ecusim::ValoriLive v;
    const DatiTransitori d = Decodifico(v);
    EXPECT_TRUE(d.giri.valore);
    EXPECT_FALSE(d.tps.visto);
    EXPECT_FALSE(d.cilindri.visto);
}

TEST_F(DatiTransitoriTest, SecondRecord_FourWords)
{
    // The length is given because the data contains a zero byte, which would otherwise end the
    // string. The words, low byte first, are 1024, 600, 1000 and 1100, and 1024 stands for a
    // leaning of 0.
    const QByteArray r("\x61\xAB\x00\x04\x58\x02\xE8\x03\x4C\x04", 10);
    const DatiTransitori2 d = DecodificoDatiTransitori2(Risposta(r));
    EXPECT_EQ(d.smagrimento, 0);
    EXPECT_EQ(d.acqua, shell::ConvertoGrezzoInTemperatura(600));
    EXPECT_EQ(d.tempoBenzina, shell::ConvertoTickInMs(1000));
    EXPECT_EQ(d.tempoGas, shell::ConvertoTickInMs(1100));
    // Seven bytes leave the third word with one byte, so it and the fourth have no value.
    const DatiTransitori2 corta = DecodificoDatiTransitori2(Risposta(r.left(7)));
    EXPECT_TRUE(corta.acqua);
    EXPECT_FALSE(corta.tempoBenzina);
    EXPECT_FALSE(corta.tempoGas);
}

TEST(SezioniGiri, SectionAndPosition)
{
    std::array<std::int32_t, 17> b{};
    for (int i = 0; i < 17; ++i)
        b[std::size_t(i)] = 800 + 200 * i;
    // A speed on a boundary belongs to the section below it, so 1200 is the end of section 1 and
    // not the start of section 2. The lowest boundary, 800, opens section 0. For 1300 the fraction
    // is (1300 - 1200) / 200 = 0.5.
    const struct { double giri; std::optional<int> indice; double frazione; } casi[] = {
        {800, 0, 0}, {1200, 1, 1}, {1300, 2, 0.5}, {4000, 15, 1}, {4001, std::nullopt, 0}, {799, std::nullopt, 0},
    };
    for (const auto &c : casi) {
        const auto s = CercoSezioneGiri(b, c.giri);
        ASSERT_EQ(s.has_value(), c.indice.has_value()) << c.giri;
        if (s) {
            EXPECT_EQ(s->indice, *c.indice) << c.giri;
            EXPECT_DOUBLE_EQ(s->frazione, c.frazione) << c.giri;
        }
    }
    // Section 2 now runs from 1000 to 1200. A width of 1600 over 16 sections gives 100 for each,
    // so 1100 lies at (2 + 0.5) * 100 = 250.
    b[2] = 1000;
    b[3] = 1200;
    EXPECT_DOUBLE_EQ(CalcoloPosizioneGiri(b, 1600, 16, 2, 1100), 250);
    EXPECT_DOUBLE_EQ(CalcoloPosizioneGiri(b, 1600, 16, 0, 800), 0);
    // Section 16 would need an 18th boundary, and zero sections would mean a division by zero.
    EXPECT_THROW(CalcoloPosizioneGiri(b, 1600, 16, 16, 800), std::out_of_range);
    EXPECT_THROW(CalcoloPosizioneGiri(b, 1600, 0, 1, 800), std::invalid_argument);
}

TEST(SezioniGiri, EqualNeighbours_TheFirstSectionOfWidthHoldsTheSpeed_NoDivision)
{
    std::array<std::int32_t, 17> b{};
    for (int i = 0; i < 17; ++i)
        b[std::size_t(i)] = 800 + 200 * i;
    b[4] = b[5] = 1600;     // section 4 has no width
    const auto s = CercoSezioneGiri(b, 1600);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->indice, 3);
    EXPECT_DOUBLE_EQ(s->frazione, 1);
    // A section without width places the speed at its start, 4 * 100 = 400, which is also where
    // section 3 ends, so the position does not jump.
    EXPECT_DOUBLE_EQ(CalcoloPosizioneGiri(b, 1600, 16, 4, 1600), 400);
    std::array<std::int32_t, 17> piatti{};
    piatti.fill(1000);
    // When all boundaries are equal no section has a width, so none is found even for the very
    // speed they hold.
    EXPECT_FALSE(CercoSezioneGiri(piatti, 1000));
}
