// An online screen's opening member: the open screen of its type, the screen in front and the
// further slots taken on opening and given back on closing, only while they are still its own.
#include "screens/AperturaVideata.h"

#include "ecu/Videata.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace aperturavideatatest {

using screens::AperturaVideata;

// A screen as the link's steps see it: its hooks count what reached it.
struct Videata : ecu::VideataParametri
{
    Videata() : apertura(*this) {}
    void TimeOutRichiesta(int codice) { timeOut.push_back(codice); }
    void RipresaCollegamento() { ++riprese; }
    std::vector<int> timeOut;
    int riprese = 0;
    AperturaVideata<Videata> apertura;
};

// Another screen type, with a view slot taken while it is open.
struct Vista
{
};
Vista *vistaRegistrata = nullptr;
void ImpostoVista(Vista *v)
{
    vistaRegistrata = v;
}

struct AltraVideata : ecu::VideataParametri
{
    AltraVideata() : apertura(*this, {screens::PostoVista(&ImpostoVista, &vista)}) {}
    Vista vista;
    AperturaVideata<AltraVideata> apertura;
};

// A registry keyed by operation, with a stand-in while nobody holds the slot.
Vista standIn;
Vista *registro[2] = {};
void ImpostoVistaChiave(int chiave, Vista *v)
{
    registro[chiave] = v;
}
Vista &VistaChiave(int chiave)
{
    return registro[chiave] ? *registro[chiave] : standIn;
}

class AperturaVideataTest : public ::testing::Test
{
protected:
    void TearDown() override { ecu::ImpostoVideataInFronte(nullptr); }
};

TEST_F(AperturaVideataTest, OpeningTakesThePlacesAndClosingGivesThemBack)
{
    auto v = std::make_unique<Videata>();
    EXPECT_EQ(AperturaVideata<Videata>::Aperta(), v.get());
    EXPECT_EQ(&ecu::videataInFronte(), v.get());
    const ecu::VideataParametri *chiusa = v.get();
    v.reset();
    EXPECT_EQ(AperturaVideata<Videata>::Aperta(), nullptr);
    EXPECT_NE(&ecu::videataInFronte(), chiusa);
}

TEST_F(AperturaVideataTest, GivenBackEarlyAtUnloadClosingGivesBackNothingMore)
{
    // A form whose hooks go at its unload: given back then, and what a screen opened after
    // the unload took stays that screen's when the form is deleted.
    auto v = std::make_unique<AltraVideata>();
    ASSERT_EQ(vistaRegistrata, &v->vista);
    v->apertura.Rilascio();
    EXPECT_EQ(vistaRegistrata, nullptr);
    EXPECT_EQ(AperturaVideata<AltraVideata>::Aperta(), nullptr);
    Vista altra;
    ImpostoVista(&altra);
    v->apertura.Rilascio();
    v.reset();
    EXPECT_EQ(vistaRegistrata, &altra);
    ImpostoVista(nullptr);
}

TEST_F(AperturaVideataTest, AClosingScreenLeavesWhatAnotherScreenTookMeanwhile)
{
    // Opened again before the first one went (the guided installation's next step): the
    // first one's closing clears neither the open pointer nor the screen in front.
    auto prima = std::make_unique<Videata>();
    auto seconda = std::make_unique<Videata>();
    prima.reset();
    EXPECT_EQ(AperturaVideata<Videata>::Aperta(), seconda.get());
    EXPECT_EQ(&ecu::videataInFronte(), seconda.get());

    // A screen of another type in front: the closing one keeps its open pointer's clearing
    // but not the screen in front, which is no longer its own.
    auto altra = std::make_unique<AltraVideata>();
    EXPECT_EQ(vistaRegistrata, &altra->vista);
    seconda.reset();
    EXPECT_EQ(AperturaVideata<Videata>::Aperta(), nullptr);
    EXPECT_EQ(&ecu::videataInFronte(), altra.get());
    EXPECT_EQ(AperturaVideata<AltraVideata>::Aperta(), altra.get());
    altra.reset();
    EXPECT_EQ(vistaRegistrata, nullptr);
    EXPECT_EQ(AperturaVideata<AltraVideata>::Aperta(), nullptr);
}

TEST_F(AperturaVideataTest, AViewSlotIsClearedOnlyWhileItIsStillTheScreens)
{
    // Without a way to ask: cleared while the screen is still the open one of its type.
    auto prima = std::make_unique<AltraVideata>();
    auto seconda = std::make_unique<AltraVideata>();
    prima.reset();
    EXPECT_EQ(vistaRegistrata, &seconda->vista);
    seconda.reset();
    EXPECT_EQ(vistaRegistrata, nullptr);

    // Keyed: cleared only while the registry still holds the screen's view.
    Vista mia, altra;
    {
        const std::vector<screens::PostoVideata> posti = {
            screens::PostoVista(&ImpostoVistaChiave, &VistaChiave, 0, &mia),
            screens::PostoVista(&ImpostoVistaChiave, &VistaChiave, 1, &mia)};
        for (const auto &p : posti)
            p.prendo();
        EXPECT_EQ(&VistaChiave(0), &mia);
        ImpostoVistaChiave(1, &altra);
        for (const auto &p : posti)
            p.lascio(true);
    }
    EXPECT_EQ(&VistaChiave(0), &standIn);
    EXPECT_EQ(&VistaChiave(1), &altra);
    ImpostoVistaChiave(1, nullptr);
}

TEST_F(AperturaVideataTest, TheLinksStepsReachTheOpenScreenOnly)
{
    const auto timeOut = screens::PassoAperta<Videata>(&Videata::TimeOutRichiesta);
    const auto ripresa = screens::PassoAperta<Videata>(&Videata::RipresaCollegamento);
    timeOut(301); // none open: nothing happens
    ripresa(0);
    auto v = std::make_unique<Videata>();
    timeOut(302);
    ripresa(7);
    EXPECT_EQ(v->timeOut, std::vector<int>{302});
    EXPECT_EQ(v->riprese, 1);
}

} // namespace aperturavideatatest
