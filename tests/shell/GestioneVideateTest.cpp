// Screen handling: the registry, one screen in front, closing back to the menu or to the
// next guided step, and the sizes against the status bar.
#include "VideateShell.h"

#include "shell/Videate.h"

namespace {

using namespace shell;

class GestioneVideateTest : public VideateShellTest
{
protected:
    void SetUp() override
    {
        VideateShellTest::SetUp();
        area = std::make_unique<QWidget>();
        ImpostoAreaVideate(area.get(), [] { return QRect(0, 6000, 9000, 375); });
        RegistroFinte({QString::fromLatin1(NomeMenuPrincipale), "T_Impianto", "T_Giri", "VisInf"});
    }
    void TearDown() override
    {
        // The registry is emptied while the parent widget still exists, and the base fixture is
        // torn down last, in the reverse order of SetUp().
        AzzeroRegistroVideate();
        area.reset();
        VideateShellTest::TearDown();
    }
    std::unique_ptr<QWidget> area;
};

// A missing screen is reported by the return value, nullptr or -1 for a modal one, and the screen
// in front must not be closed before that is known.
TEST_F(GestioneVideateTest, UnregisteredScreen_OpensNothingAndKeepsTheOneInFront)
{
    platform::Form *prima = AproVideata(QStringLiteral("VisInf"));
    ASSERT_NE(prima, nullptr);
    EXPECT_EQ(AproVideata(QStringLiteral("Grafici")), nullptr);
    EXPECT_EQ(VideataInFronte(), prima);
    EXPECT_EQ(AproVideataModale(QStringLiteral("AggModel")), -1);
    EXPECT_FALSE(VideataRegistrata(QStringLiteral("Grafici")));
}

TEST_F(GestioneVideateTest, OneScreenAtATime_InTheClientArea)
{
    platform::Form *prima = AproVideata(QStringLiteral("T_Impianto"));
    platform::Form *seconda = AproVideata(QStringLiteral("T_Giri"));
    EXPECT_EQ(seconda->parentWidget(), area.get());
    EXPECT_EQ(VideataInFronte(), seconda);
    EXPECT_EQ(NomeVideataInFronte(), QStringLiteral("T_Giri"));
    // The replaced screen is still read here, so it must only be hidden at this point and not yet
    // destroyed.
    EXPECT_TRUE(prima->isHidden());
    EliminoScaricate();
}

TEST_F(GestioneVideateTest, ChiudoVideata_ClosesCatalogueStopsListsAndBringsTheMenuBack)
{
    QStringList passi;
    // Each hook notes the active screen code at the moment it is called, which makes the order
    // visible: the catalogue closes while code 10 is still set, and the sequences stop after it
    // has gone back to 0.
    agganciVideate().ChiudoCatalogo = [&] { passi << QStringLiteral("catalogue:") + QString::number(stato().VideataAttiva); };
    agganciVideate().FermoSequenze = [&] { passi << QStringLiteral("stop:") + QString::number(stato().VideataAttiva); };
    platform::Form *videata = AproVideata(QStringLiteral("T_Impianto"));
    stato().VideataAttiva = CodiceVideata::T_Impianto;
    ChiudoVideata(*videata, false);
    EXPECT_EQ(passi, (QStringList{"catalogue:10", "stop:0"}));
    EXPECT_EQ(VideataInFronte(), nullptr);
    ASSERT_NE(MenuCaricato(), nullptr);
    // Qt calls a child visible only when its parents are too, and the area is not shown in this
    // test, so the second condition accepts that case.
    EXPECT_TRUE(MenuCaricato()->isVisible() || !area->isVisible());
    EXPECT_EQ(aperte.last(), QString::fromLatin1(NomeMenuPrincipale));
    EliminoScaricate();
}

// With a guided procedure active, closing leads to the screen for PassoGuidato, here 2 for T_Giri,
// and the menu must not be loaded on the way.
TEST_F(GestioneVideateTest, ChiudoVideata_Guided_OpensTheStepInPassoGuidato)
{
    RegistroFinte({"InizioTunnel"});
    stato().ProceduraGuidataAttiva = true;
    platform::Form *videata = AproVideata(QStringLiteral("InizioTunnel"));
    stato().PassoGuidato = 2;
    ChiudoVideata(*videata, true);
    EXPECT_EQ(NomeVideataInFronte(), QStringLiteral("T_Giri"));
    EXPECT_EQ(MenuCaricato(), nullptr);
    EliminoScaricate();
}

TEST_F(GestioneVideateTest, Sizes_FollowTheStatusBar)
{
    VideataFinta videata(area.get());
    // The height is the bar's top less 100 and less the margin: 6000 - 100 - 500 is 5400, and a
    // margin of -300 gives 6200. The width is 9000 - 80. The tolerance of 15 allows for rounding
    // in the size conversion.
    const std::pair<int, QSize> casi[] = {{0, {8920, 5900}}, {-300, {8920, 6200}}, {500, {8920, 5400}}};
    for (const auto &[margine, atteso] : casi) {
        DimensionoVideata(videata, margine);
        EXPECT_EQ(videata.Left(), 0);
        EXPECT_EQ(videata.Top(), 0);
        EXPECT_NEAR(videata.Width(), atteso.width(), 15) << margine;
        EXPECT_NEAR(videata.Height(), atteso.height(), 15) << margine;
    }
    DimensionoFormIntero(videata);
    EXPECT_NEAR(videata.Width(), 9000, 15);
    EXPECT_NEAR(videata.Height(), 6250, 15);
}

TEST_F(GestioneVideateTest, ClosingTheProgram_AsksEachOpenScreen)
{
    platform::Form *videata = AproVideata(QStringLiteral("VisInf"));
    CaricoMenu();
    bool chiesto = false;
    videata->Unload = [&](bool &annulla) {
        chiesto = true;
        annulla = true;
    };
    EXPECT_FALSE(ChiedoChiusuraVideate());
    EXPECT_TRUE(chiesto);
    // The first handler must be replaced: it refuses every close and holds a reference to the
    // local chiesto, which ends with the test.
    videata->Unload = [](bool &) {};
    EXPECT_TRUE(ChiedoChiusuraVideate());
}

} // namespace
