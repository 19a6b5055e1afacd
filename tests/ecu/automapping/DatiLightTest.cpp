// The two light-mapping live records decoded into the live texts and the light copies: the
// fields walked by position with the sensors' catalogue widths, an absent sensor's dashes with
// its bytes passed over, the duty cycles, the progress values held within 0..100, signed
// words, and answers cut at every field (dashes, no copy refreshed from missing bytes).
#include "ecu/Ambiente.h"

#include "ecu/automapping/DatiLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "shell/Conversioni.h"

#include <QByteArray>

#include <ostream>
#include <stdexcept>
#include <vector>

using namespace ecu;

namespace {

namespace G = GrandezzaLight;

// Each value becomes two bytes, low byte first: 400 is 0x0190 and goes out as 90 01. Only the low
// 16 bits are kept, so 0x8000 and -32768 give the same bytes.
QByteArray Parole(std::initializer_list<int> valori)
{
    QByteArray b;
    for (int v : valori)
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}

// A whole 0xA8 answer of 22 bytes: two of header, four single bytes, then eight words. The
// defaults enable all three sensors (0x38), so the dashes a test sees come from a cut answer or a
// sensor bit it cleared.
struct A8
{
    int b161 = 0x00, b163 = 0x38, b164 = 0x22, carburante = 3;
    // 0x8000 and 65535 both have the top bit set and tell signed fields from unsigned ones:
    // lambda2 must come out as -32768, the closing word as 65535.
    int giri = 2000, map = 400, benzina = 1536, gas = 1600, lambda1 = 450, lambda2 = 0x8000, pressione = 3200,
        parola = 65535;

    QByteArray Risposta() const
    {
        QByteArray b("\x61\xA8", 2);
        for (int x : {b161, b163, b164, carburante})
            b.append(char(x));
        return b + Parole({giri, map, benzina, gas, lambda1, lambda2, pressione, parola});
    }
};

// A whole 0xA9 answer of 21 bytes: two of header, three single bytes, eight words. Each measured
// value is followed by its threshold, which feeds the slot copies and the progress values.
struct A9
{
    int carburante = 1, posizione = 1, stato = 70;
    int acqua = 584, sogliaAcqua = 562, tempo = 15, ritardo = 30, deltaP = 0x8000, sogliaDeltaP = 500, gas = 580,
        sogliaGas = 509;

    QByteArray Risposta() const
    {
        QByteArray b("\x61\xA9", 2);
        for (int x : {carburante, posizione, stato})
            b.append(char(x));
        return b + Parole({acqua, sogliaAcqua, tempo, ritardo, deltaP, sogliaDeltaP, gas, sogliaGas});
    }
};

class DatiLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        Edizione("V93M");
        statoLive().reset();
        InizializzoCanali();
        ImpostoLimiti(parametri(), false);
        PreparoDatiLight();
        // The slots the decoders copy into start at 99, a number none of the default answers
        // yields (0, 56, 34, about 35.4, 30, 500, about -20), so a slot still at 99 was not
        // written.
        for (int s = SlotLight::AbilSensori; s <= SlotLight::PrimaSoglia + 3; ++s)
            Slot(s).Valore = Prima;
    }
    static void Edizione(const char *testo) { shell::ImpostoEdizione(QString::fromLatin1(testo)); }
    static ParametroCentralina &Slot(int s) { return parametri().ParametriLight[std::size_t(s)]; }
    static QString Testo(int q) { return TestoLight(q).trimmed(); }
    static void DecodificoA8(const QByteArray &b) { DecodificoDatiLightA8(ecu::Risposta(b)); }
    static void DecodificoA9(const QByteArray &b) { DecodificoDatiLightA9(ecu::Risposta(b)); }

    static constexpr double Prima = 99.0;     // a slot's value before the answer
};

TEST_F(DatiLight, A8_FieldsByPosition_TextsRightAlignedInTheirSlots_CopiesIntoSlots6To8)
{
    // The quantities in other slots than their own number: the decoder goes through the table.
    statoLive().SlotDatiLive[G::Giri] = 29;
    DecodificoA8(A8{}.Risposta());
    EXPECT_EQ(stato().DatiTempoReale[0].Dato[29], QStringLiteral("    2000"));
    // The duties follow from the same answer: 1536 ticks of 8 microseconds are 12.288 ms, times
    // 2000 over 1200 gives 20.48, shown as 20.5; 1600 ticks are 12.8 ms and give 21.33, shown as
    // 21.3.
    const std::vector<std::pair<int, const char *>> attesi = {
        {G::StatoCarburante, "3"}, {G::MAP, "400"}, {G::TempoBenzina, "1536"}, {G::TempoGas, "1600"},
        {G::Lambda1, "450"}, {G::Lambda2, "-32768"}, {G::PressioneBenzina, "3200"}, {G::UltimaParola, "65535"},
        {G::DutyBenzina, "20.5"}, {G::DutyGas, "21.3"}};
    for (auto [q, testo] : attesi) {
        EXPECT_EQ(TestoLight(q).size(), 8) << q;
        EXPECT_EQ(Testo(q), QString::fromLatin1(testo)) << q;
    }
    EXPECT_EQ(Slot(SlotLight::TipoImpianto).Valore, 0x00);
    EXPECT_EQ(Slot(SlotLight::AbilSensori).Valore, 0x38);
    EXPECT_EQ(Slot(SlotLight::ConfigSensori).Valore, 0x22);
    EXPECT_EQ(Slot(SlotLight::AbilSensori).ValoreSalvato, 0) << "Valore only";
}

struct CasoSensori
{
    // Bit 4 enables lambda1, bit 5 lambda2 and bit 3 the petrol pressure: 0x28 has bits 5 and 3,
    // so lambda1 alone is absent.
    int b163;
    const char *lambda1, *lambda2, *pressione;
};

void PrintTo(const CasoSensori &c, std::ostream *os)
{
    *os << "byte 163 0x" << std::hex << c.b163;
}

class SensoriLight : public DatiLight, public ::testing::WithParamInterface<CasoSensori>
{
};

TEST_P(SensoriLight, AnAbsentSensorShowsDashes_ItsBytesArePassedOver)
{
    A8 a;
    a.b163 = GetParam().b163;
    DecodificoA8(a.Risposta());
    EXPECT_EQ(Testo(G::Lambda1), QString::fromLatin1(GetParam().lambda1));
    EXPECT_EQ(Testo(G::Lambda2), QString::fromLatin1(GetParam().lambda2));
    EXPECT_EQ(Testo(G::PressioneBenzina), QString::fromLatin1(GetParam().pressione));
    // The last word sits behind all three sensor fields, so it reads 65535 only if an absent
    // sensor's bytes were still stepped over.
    EXPECT_EQ(Testo(G::UltimaParola), QStringLiteral("65535"));
}

INSTANTIATE_TEST_SUITE_P(Bit, SensoriLight,
                         ::testing::Values(CasoSensori{0x28, "--------", "-32768", "3200"},
                                           CasoSensori{0x18, "450", "--------", "3200"},
                                           CasoSensori{0x30, "450", "-32768", "--------"},
                                           CasoSensori{0x00, "--------", "--------", "--------"}));

TEST_F(DatiLight, A8_TheSensorWidthsComeFromTheCatalogue)
{
    statoLive().CatalogoCanali[Canale::Lambda1].NumByte = 1;
    // Built by hand because A8 writes lambda1 as a word. The explicit length 6 is needed: the
    // literal holds a zero byte that would otherwise end it.
    QByteArray b("\x61\xA8\x00\x38\x22\x03", 6);
    b += Parole({2000, 400, 1536, 1600});
    b += char(200);
    b += Parole({0x8000, 3200, 7});
    DecodificoA8(b);
    EXPECT_EQ(Testo(G::Lambda1), QStringLiteral("200"));
    // This and the last word prove the width. Read as a word, lambda1 would still be 200, as the
    // next byte is 0, but lambda2 would then take the bytes 80 80 and show -32640.
    EXPECT_EQ(Testo(G::Lambda2), QStringLiteral("-32768"));
    EXPECT_EQ(Testo(G::UltimaParola), QStringLiteral("7"));
}

struct CasoDuty
{
    const char *edizione;
    int b161;
    const char *duty;
};

void PrintTo(const CasoDuty &c, std::ostream *os)
{
    *os << c.edizione << " byte 161 " << c.b161;
}

class DutyLight : public DatiLight, public ::testing::WithParamInterface<CasoDuty>
{
};

// 1536 ticks at 2000 rpm: 12.288 ms at 8 microseconds (20.48 %), 10.0 ms at 6.51 (16.67 %);
// bit 3 of byte 161 halves the divisor.
TEST_P(DutyLight, InjectionTimeInMsTimesSpeedOver1200)
{
    Edizione(GetParam().edizione);
    A8 a;
    a.b161 = GetParam().b161;
    a.gas = 1536;
    DecodificoA8(a.Risposta());
    EXPECT_EQ(Testo(G::DutyBenzina), QString::fromLatin1(GetParam().duty));
    EXPECT_EQ(Testo(G::DutyGas), QString::fromLatin1(GetParam().duty));
}

// 0xF7 sets every bit except bit 3, so the duty stays at 16.7: no other bit may halve the divisor.
// 0x08 in V93M makes it 600: 12.288 x 2000 / 600 = 40.96, shown as 41.0.
INSTANTIATE_TEST_SUITE_P(Tick, DutyLight,
                         ::testing::Values(CasoDuty{"V93M", 0x00, "20.5"}, CasoDuty{"V93M", 0x08, "41.0"},
                                           CasoDuty{"93", 0x00, "16.7"}, CasoDuty{"93", 0xF7, "16.7"}));

TEST_F(DatiLight, A8_DutyAtBit3_Is40_96)
{
    EXPECT_DOUBLE_EQ(CalcoloPortataGrezza(0x08, shell::ConvertoTickInMs(1536), 2000), 40.96);
}

// One A8 field's last position and whether it is there when the answer is cut after n bytes.
struct CampoLight
{
    int q;          // -1: a copy into slot
    int slot;
    // Counted from 1 with the header included, so the field is whole exactly when the answer has
    // at least this many bytes.
    int fine;       // last position
};

// A duty becomes available with its injection time, at 12 or 14: byte 161 and the speed, which it
// also needs, end earlier, at 3 and 8.
constexpr CampoLight CampiA8[] = {
    {-1, SlotLight::TipoImpianto, 3}, {-1, SlotLight::AbilSensori, 4}, {-1, SlotLight::ConfigSensori, 5},
    {G::StatoCarburante, 0, 6}, {G::Giri, 0, 8}, {G::MAP, 0, 10}, {G::TempoBenzina, 0, 12}, {G::TempoGas, 0, 14},
    {G::Lambda1, 0, 16}, {G::Lambda2, 0, 18}, {G::PressioneBenzina, 0, 20}, {G::UltimaParola, 0, 22},
    {G::DutyBenzina, 0, 12}, {G::DutyGas, 0, 14}};

// A progress needs both its value and its limit, so it appears with the limit: the coolant is
// there at 7 but its progress at 9, the time at 11 but its progress at 13.
constexpr CampoLight CampiA9[] = {
    {G::StatoCarburante, 0, 3}, {G::PosizioneCommutatore, 0, 4}, {G::StatoCommutatore, 0, 5},
    {G::TemperaturaAcqua, 0, 7}, {-1, SlotLight::PrimaSoglia, 9}, {G::ProgressoTemperatura, 0, 9},
    {G::TempoAvviamento, 0, 11}, {-1, SlotLight::PrimaSoglia + 1, 13}, {G::ProgressoTempo, 0, 13},
    {G::DeltaP, 0, 15}, {-1, SlotLight::PrimaSoglia + 2, 17}, {G::TemperaturaGas, 0, 19},
    {-1, SlotLight::PrimaSoglia + 3, 21}};

template <std::size_t N>
void ControlloTaglio(const CampoLight (&campi)[N], int lunghezza)
{
    for (const CampoLight &c : campi) {
        const bool presente = c.fine <= lunghezza;
        if (c.q < 0) {
            if (presente)
                EXPECT_NE(parametri().ParametriLight[std::size_t(c.slot)].Valore, 99.0) << "slot " << c.slot;
            else
                EXPECT_EQ(parametri().ParametriLight[std::size_t(c.slot)].Valore, 99.0) << "slot " << c.slot;
        } else if (presente) {
            EXPECT_NE(TestoLight(c.q), QStringLiteral("--------")) << "quantity " << c.q;
        } else {
            EXPECT_EQ(TestoLight(c.q), QStringLiteral("--------")) << "quantity " << c.q;
        }
    }
}

TEST_F(DatiLight, AnswersCutAtEveryField_MissingFieldsShowDashes_NoSlotFromMissingBytes)
{
    const QByteArray a8 = A8{}.Risposta();
    const QByteArray a9 = A9{}.Risposta();
    ASSERT_EQ(a8.size(), 22);
    ASSERT_EQ(a9.size(), 21);
    for (int n = 2; n <= a8.size(); ++n) {
        // Marks the slots again for each length. Otherwise a copy made from a shorter answer would
        // remain and hide a field the present length fails to decode.
        SetUp();
        DecodificoA8(a8.left(n));
        ControlloTaglio(CampiA8, n);
        if (HasFailure())
            FAIL() << "0xA8 cut after " << n << " bytes";
    }
    for (int n = 2; n <= a9.size(); ++n) {
        SetUp();
        DecodificoA9(a9.left(n));
        ControlloTaglio(CampiA9, n);
        if (HasFailure())
            FAIL() << "0xA9 cut after " << n << " bytes";
    }
}

TEST_F(DatiLight, A9_FieldsByPosition_ThresholdsIntoSlots9To12InDegreesAndAsRead)
{
    DecodificoA9(A9{}.Risposta());
    // The coolant is 60.1 degrees against a threshold of 35.4, so its progress is held at 100.0;
    // the time, 15 of 30, gives 50. The temperature progress has one decimal, the time progress
    // none.
    const std::vector<std::pair<int, const char *>> attesi = {
        {G::StatoCarburante, "1"}, {G::PosizioneCommutatore, "1"}, {G::StatoCommutatore, "70"},
        {G::TemperaturaAcqua, "60.1"}, {G::ProgressoTemperatura, "100.0"}, {G::TempoAvviamento, "15"},
        {G::ProgressoTempo, "50"}, {G::DeltaP, "-32768"}, {G::TemperaturaGas, "55.5"}};
    for (auto [q, testo] : attesi) {
        EXPECT_EQ(TestoLight(q).size(), 8) << q;
        EXPECT_EQ(Testo(q), QString::fromLatin1(testo)) << q;
    }
    EXPECT_DOUBLE_EQ(Slot(SlotLight::PrimaSoglia).Valore, shell::ConvertoGrezzoInTemperatura(562));
    EXPECT_EQ(Slot(SlotLight::PrimaSoglia + 1).Valore, 30);
    EXPECT_EQ(Slot(SlotLight::PrimaSoglia + 2).Valore, 500);
    EXPECT_NEAR(Slot(SlotLight::PrimaSoglia + 3).Valore, -20.0, 0.05);
}

struct CasoProgresso
{
    int acqua, sogliaAcqua, tempo, ritardo;
    const char *progressoAcqua, *progressoTempo;
};

void PrintTo(const CasoProgresso &c, std::ostream *os)
{
    *os << "water " << c.acqua << " / " << c.sogliaAcqua << ", time " << c.tempo << " / " << c.ritardo;
}

class ProgressoLight : public DatiLight, public ::testing::WithParamInterface<CasoProgresso>
{
};

// A zero delay cannot be divided by and must give 0. The coolant scale does not start at 0
// degrees: 1.3 of 35.4 would be under 4 %, while the case expects 54.7.
TEST_P(ProgressoLight, HeldWithin0To100_0ForAZeroDelay)
{
    A9 a;
    a.acqua = GetParam().acqua;
    a.sogliaAcqua = GetParam().sogliaAcqua;
    a.tempo = GetParam().tempo;
    a.ritardo = GetParam().ritardo;
    DecodificoA9(a.Risposta());
    EXPECT_EQ(Testo(G::ProgressoTemperatura), QString::fromLatin1(GetParam().progressoAcqua));
    EXPECT_EQ(Testo(G::ProgressoTempo), QString::fromLatin1(GetParam().progressoTempo));
}

// Raw 584 is 60.1 degrees, 562 35.4, 530 1.3, 512 -17.0, 488 -40.4; the progress takes the
// coolant's text as written.
INSTANTIATE_TEST_SUITE_P(Soglie, ProgressoLight,
                         ::testing::Values(CasoProgresso{584, 562, 45, 30, "100.0", "100"},
                                           CasoProgresso{488, 562, 0, 30, "0.0", "0"},
                                           CasoProgresso{530, 562, 15, 0, "54.7", "0"},
                                           CasoProgresso{512, 512, 30, 30, "100.0", "100"}));

TEST_F(DatiLight, ASlotBeyondTheTextsIsAFault)
{
    // Slot 29 still takes a text in the first 0xA8 test; 30 lies past the texts and must throw
    // rather than write outside them.
    statoLive().SlotDatiLive[G::Lambda1] = 30;
    EXPECT_THROW(DecodificoA8(A8{}.Risposta()), std::out_of_range);
    // Back to a slot that exists, which leaves TemperaturaGas the only quantity out of range for
    // the second answer.
    statoLive().SlotDatiLive[G::Lambda1] = 5;
    statoLive().SlotDatiLive[G::TemperaturaGas] = 30;
    EXPECT_THROW(DecodificoA9(A9{}.Risposta()), std::out_of_range);
}

TEST_F(DatiLight, TheScreensLoad_IdentitySlots_PreviousSwitchStateMinus1)
{
    // SetUp has already run PreparoDatiLight; without wiping the table the identity would be there
    // before the call and prove nothing.
    statoLive().SlotDatiLive.fill(0);
    PreparoDatiLight();
    for (int q = 0; q < G::Numero; ++q)
        EXPECT_EQ(statoLive().SlotDatiLive[std::size_t(q)], q);
    EXPECT_EQ(stato().DatiTempoReale[1].Dato[G::StatoCommutatore], QStringLiteral("-1"));
}

} // namespace
