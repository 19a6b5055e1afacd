// The throttle screen's live record decoded into the live sample by its selection: the
// throttle counts and the engine speed right-aligned in their slots, other channels passed
// over by their width, a short answer shown as missing, and the opening in % with the
// calibration in force.
#include "ecu/Ambiente.h"

#include "ecu/live/DatiLive.h"
#include "ecu/live/DatiTPS.h"

using namespace ecu;

namespace {

class DatiTPS : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoLive().reset();
        InizializzoCanali();
    }
    CampioneLive campione;
};

} // namespace

TEST_F(DatiTPS, SelectionOfTheScreen_CountsThenEngineSpeed)
{
    const LetturaTPS l = DecodificoDatiTPS(Risposta(Byte({0x61, 0x38, 0x84, 0x03, 0x2C, 0x03})), SelezioneTPS(), campione);
    EXPECT_EQ(campione.Dato[0], QStringLiteral("     900"));
    EXPECT_EQ(campione.Dato[1], QStringLiteral("     812"));
    ASSERT_TRUE(l.conteggi.has_value());
    EXPECT_EQ(*l.conteggi, 900u);
    EXPECT_EQ(l.slotGiri, 1);
}

TEST_F(DatiTPS, OtherChannelsArePassedOverByTheirWidth)
{
    auto selezione = SelezioneTPS();
    selezione[1] = {Canale::STATOCOM, 0, 1};   // one byte
    selezione[2] = {Canale::GIRI, 0, 1};
    campione.Dato[1] = QStringLiteral("old");
    const LetturaTPS l = DecodificoDatiTPS(Risposta(Byte({0x61, 0x38, 0x64, 0x00, 0x07, 0x20, 0x03})), selezione, campione);
    EXPECT_EQ(campione.Dato[0].trimmed(), QStringLiteral("100"));
    EXPECT_EQ(campione.Dato[1], QStringLiteral("old"));
    EXPECT_EQ(campione.Dato[2].trimmed(), QStringLiteral("800"));
    EXPECT_EQ(l.slotGiri, 2);
}

TEST_F(DatiTPS, ShortAnswerShowsWhatIsMissing)
{
    LetturaTPS l = DecodificoDatiTPS(Risposta(Byte({0x61, 0x38, 0x84, 0x03, 0x2C})), SelezioneTPS(), campione);
    EXPECT_EQ(campione.Dato[0].trimmed(), QStringLiteral("900"));
    EXPECT_EQ(campione.Dato[1], QStringLiteral("--------"));
    l = DecodificoDatiTPS(Risposta(Byte({0x61, 0x38, 0x84})), SelezioneTPS(), campione);
    EXPECT_FALSE(l.conteggi.has_value());
    EXPECT_EQ(campione.Dato[0], QStringLiteral("--------"));
}

TEST_F(DatiTPS, OpeningInPercentWithTheCalibrationInForce)
{
    Parametri &p = parametri();
    p.OffsetTPS.Valore = 800;
    p.AmplTPS.Valore = 4864;
    p.CostanteTPS.Valore = 5600;
    EXPECT_EQ(AperturaTPS(900), QStringLiteral("100"));
    EXPECT_EQ(AperturaTPS(100), QStringLiteral("0"));
    EXPECT_EQ(AperturaTPS(500), QStringLiteral("50"));
}
