// The calibration live record of the pressure screens decoded into the live sample: items
// walked by the slot assignment, values right-aligned in their slots, status words, and an
// answer that stops short.
#include "ecu/Ambiente.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DatiTaratura.h"

using namespace ecu;

namespace {

class DatiTaratura : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoLive().reset();
        InizializzoCanali();
        campione.Stato = {7, 7, 7};
    }
    // MAP 812, petrol pressure 4100, 840 rpm, engine state 1, changeover 2, third byte 3.
    static QByteArray Risposta11() { return Byte({0x61, 0xC7, 0x2C, 0x03, 0x04, 0x10, 0x48, 0x03, 1, 2, 3}); }
    CampioneLive campione;
};

} // namespace

TEST_F(DatiTaratura, FullAnswer_ValuesInSlots0To2_StatusBytesInWords0To2)
{
    DecodificoDatiTaratura(Risposta(Risposta11()), SlotTaratura(), campione);
    EXPECT_EQ(campione.Dato[0], QStringLiteral("     812"));
    EXPECT_EQ(campione.Dato[1], QStringLiteral("    4100"));
    EXPECT_EQ(campione.Dato[2], QStringLiteral("     840"));
    EXPECT_EQ(campione.Stato[0], 1);
    EXPECT_EQ(campione.Stato[1], 2);
    EXPECT_EQ(campione.Stato[2], 3);
}

TEST_F(DatiTaratura, TheWireFollowsTheSlotOrder)
{
    // Engine speed first, then MAP, then petrol pressure.
    SlotLive slot = SlotTaratura();
    slot[Grandezza::Giri] = 0;
    slot[Grandezza::MAP] = 1;
    slot[Grandezza::PressBenzina] = 2;
    DecodificoDatiTaratura(Risposta(Risposta11()), slot, campione);
    EXPECT_EQ(campione.Dato[0].trimmed(), QStringLiteral("812"));    // slot 0 now holds the speed
    EXPECT_EQ(campione.Dato[1].trimmed(), QStringLiteral("4100"));
    EXPECT_EQ(campione.Dato[2].trimmed(), QStringLiteral("840"));
}

struct CasoCorto
{
    int lunghezza;
    std::array<const char *, 3> testi;
    std::array<std::int16_t, 3> stati;
};

void PrintTo(const CasoCorto &c, std::ostream *os)
{
    *os << "answer of " << c.lunghezza << " bytes";
}

class RispostaCorta : public DatiTaratura, public ::testing::WithParamInterface<CasoCorto>
{
};

TEST_P(RispostaCorta, MissingValuesShowDashes_MissingStatusBytesKeepTheirWords)
{
    DecodificoDatiTaratura(Risposta(Risposta11().left(GetParam().lunghezza)), SlotTaratura(), campione);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(campione.Dato[std::size_t(i)].trimmed(), QString::fromLatin1(GetParam().testi[std::size_t(i)])) << i;
        EXPECT_EQ(campione.Stato[std::size_t(i)], GetParam().stati[std::size_t(i)]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lunghezze, RispostaCorta,
                         ::testing::Values(CasoCorto{10, {"812", "4100", "840"}, {1, 2, 7}},
                                           CasoCorto{8, {"812", "4100", "840"}, {7, 7, 7}},
                                           CasoCorto{7, {"812", "4100", "--------"}, {7, 7, 7}},
                                           CasoCorto{2, {"--------", "--------", "--------"}, {7, 7, 7}}));
