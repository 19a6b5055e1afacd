// Where the sensor screens are reached: the tuning group's options 3, 5 and 6, the MAP step of
// the guided installation when the installation has the sensor fitted and calibrated by the
// installer, and the throttle step when the throttle sensor is fitted.
#include "AmbienteSensori.h"

#include "screens/shell/Preparazione.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/sensors/T_MAP.h"
#include "screens/sensors/T_PressBenz.h"
#include "screens/sensors/T_TPS.h"
#include "shell/GestioneVideate.h"
#include "shell/SequenzaGuidata.h"

using namespace screens;
using namespace provasensori;

namespace {

// Each test starts from a screen registry that holds just the two pressure screens. T_TPS is left
// out, so a test that needs the throttle screen registers it itself.
class RegistroSensori : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // The registry and the menu entries outlive a test, so they are emptied first. Emptying
        // them after the two registrations below would drop the screens again.
        shell::AzzeroRegistroVideate();
        AzzeroVociMenu();
        RegistroT_MAP();
        RegistroT_PressBenz();
    }
    void TearDown() override
    {
        // A test's lambda would otherwise go on giving its installation words to the tests that
        // run after it.
        shell::ImpostoLettoreParole({});
        shell::AzzeroRegistroVideate();
        AmbienteSensori::TearDown();
    }
};

} // namespace

TEST_F(RegistroSensori, TuningOptions5And6OpenTheScreensOnceTheImageIsRead)
{
    Contesto c;
    c.collegato = true;
    c.datiLetti = c.mappeLette = true;
    for (auto [opzione, nome] : {std::pair{5, "T_MAP"}, std::pair{6, "T_PressBenz"}}) {
        // The decision is tested without opening a screen: with the ECU connected and both data
        // and maps read, group 1 must answer with the screen's registered name.
        const Azione a = DecidoOpzione(1, opzione, c);
        EXPECT_EQ(a.tipo, Azione::Tipo::Videata) << opzione;
        EXPECT_EQ(a.videata, QString::fromLatin1(nome)) << opzione;
    }
}

TEST_F(RegistroSensori, GuidedInstallationOpensT_MAPAsItsMapStep)
{
    // 0x22 sets bits 1 and 5 of the second word, which makes the MAP step due. The first word is
    // 0, so no throttle sensor competes for the same step.
    shell::ImpostoLettoreParole([] { return shell::ParoleInstallazione{0x00, 0x22}; });
    auto &s = shell::stato();
    // The guided state is set before the step opens, because the screen takes its guided look from
    // it: the forward button in place of Esci, and the step caption.
    s.ProceduraGuidataAttiva = true;
    s.PassoGuidato = 3;
    shell::AproPassoGuidato(3);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_MAP"));
    EXPECT_EQ(s.VideataAttiva, CodiceT_MAP);
    auto *v = dynamic_cast<T_MAP *>(shell::VideataInFronte());
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->AvantiTar.Visible());
    EXPECT_FALSE(v->Esci.Visible());
    // Steps count from 0 in the state and from 1 on screen, so PassoGuidato 3 is shown as 4.
    EXPECT_EQ(v->Caption(), Testo("T_MAP", "CAPTION.1").replace(QStringLiteral("xx"), QStringLiteral("4"))
                                .replace(QStringLiteral("yy"), QString::number(s.NumeroPassi)));
}

TEST_F(RegistroSensori, TheOptionChosenBeforeTheReadOpensInTheMenusPlace)
{
    // A plain form stands in for the main menu, so that a menu is loaded when the option opens its
    // screen.
    shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                           [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
    ASSERT_NE(shell::CaricoMenu(), nullptr);
    // Group 1, option 6, the same pair that the decision test above maps to T_PressBenz.
    AproVoceScelta(1, 6);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_PressBenz"));
    EXPECT_EQ(shell::MenuCaricato(), nullptr);   // no menu left under the screen, with its keys
}

TEST_F(RegistroSensori, TuningOption3AndTheGuidedThrottleStepOpenT_TPS)
{
    RegistroT_TPS();
    Contesto c;
    c.collegato = true;
    c.datiLetti = c.mappeLette = true;
    const Azione azione = DecidoOpzione(1, 3, c);
    EXPECT_EQ(azione.tipo, Azione::Tipo::Videata);
    EXPECT_EQ(azione.videata, QStringLiteral("T_TPS"));

    // Sensor fitted, no MAP calibrated by the installer: the throttle step follows T_Giri.
    shell::ImpostoLettoreParole([] { return shell::ParoleInstallazione{0x01, 0x00}; });
    // The step index is 3 again, as in the MAP test. The installation words alone decide which
    // screen it opens.
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.PassoGuidato = 3;
    shell::AproPassoGuidato(3);
    EXPECT_EQ(shell::NomeVideataInFronte(), QStringLiteral("T_TPS"));
    EXPECT_EQ(s.VideataAttiva, CodiceT_TPS);
    auto *v = dynamic_cast<T_TPS *>(shell::VideataInFronte());
    // A null pointer here must stop the test, since the next lines dereference it.
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->AvantiTar.Visible());
    EXPECT_FALSE(v->Esci.Visible());
    EXPECT_EQ(v->Caption(), Testo("T_TPS", "CAPTION.1").replace(QStringLiteral("xx"), QStringLiteral("4"))
                                .replace(QStringLiteral("yy"), QString::number(s.NumeroPassi)));
}
