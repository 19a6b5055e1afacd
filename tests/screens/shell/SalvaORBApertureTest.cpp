// The openers of the real save screen: every row of the menu's rules, the fault-memory
// screen's leaving and the guided installation's steps bring SalvaORB in front with the
// labels of its row, the menu disabled where the menu opened it.
#include "AmbienteMenu.h"

#include "screens/archive/SalvaORB.h"
#include "shell/SequenzaGuidata.h"

#include <QLabel>

#include <functional>

namespace {

// Registers the real SalvaORB on top of the base set-up, so that the dynamic_cast in the tests
// finds that class in front.
class AperturaSalvaORB : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        screens::RegistroSalvaORB();
    }
    static QString Etichetta(platform::Form &videata, const char *nome)
    {
        auto *l = qobject_cast<QLabel *>(platform::findControl(&videata, QLatin1String(nome)));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(AperturaSalvaORB, EachOpenerRow_ShowsTheScreenWithItsLabels)
{
    // One way of opening the screen: apro drives the menu, the two labels are what the screen must
    // then show, and uscita is the expected UscitaRichiesta.
    struct Caso
    {
        const char *nome;
        std::function<void(screens::SeqFasato &)> apro;
        const char *labMenu, *opzMenu;
        bool uscita = false;
    };
    // The lambdas hold this reference and run inside the loop, after the reset of the same state,
    // so the flags they raise are not wiped before the menu sees them.
    auto &s = shell::stato();
    const Caso casi[] = {
        {"GroupChangeFromTuning",
         [&](screens::SeqFasato &m) {
             // The change flag goes up only once group 1 is chosen, so it is the move to group 0
             // that meets it. LabMenu then carries the group asked for, "0", not the one being
             // left.
             m.ScelgoGruppo(1);
             s.ParametriModificati = true;
             m.ScelgoGruppo(0);
         },
         "0", ""},
        {"GroupChangeFromDiagnostics",
         [&](screens::SeqFasato &m) {
             m.ScelgoGruppo(2);
             s.DiagnosiModificata = true;
             m.ScelgoGruppo(3);
         },
         "3", ""},
        {"ActuatorTest",
         [&](screens::SeqFasato &m) {
             m.ScelgoGruppo(2);
             s.MappeModificate = true;
             m.ScelgoOpzione(1);
         },
         "1", ""},
        {"FaultMemory",
         [&](screens::SeqFasato &m) {
             kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN231002");
             kline::stato().IdentificazioneECU.SoftwareCentralina = QStringLiteral("VAR93001001");
             m.ScelgoGruppo(2);
             s.ParametriModificati = true;
             // The label is a code of its own here: option 3 of group 2 is expected to give "2".
             m.ScelgoOpzione(3);
         },
         "2", ""},
        {"TuningOption9",
         [&](screens::SeqFasato &m) {
             s.DatiLetti = s.MappeLette = true;
             m.ScelgoGruppo(1);
             s.ParametriModificati = true;
             s.VideataModificata[0] = true;
             // An option of the tuning group fills both labels: the group "1" in LabMenu and the
             // option "9" in OpzMenu.
             m.ScelgoOpzione(9);
         },
         "1", "9"},
        {"TuningOption10",
         [&](screens::SeqFasato &m) {
             s.DatiLetti = s.MappeLette = true;
             m.ScelgoGruppo(1);
             s.MappeModificate = true;
             s.VideataModificata[0] = true;
             m.ScelgoOpzione(10);
         },
         "1", "10"},
        {"CtrlF5Online",
         [&](screens::SeqFasato &m) {
             s.ParametriModificati = true;
             m.CambioModo();
         },
         "90", ""},
        {"ExitOnline",
         [&](screens::SeqFasato &m) {
             // The previous group is set directly, with no call to ScelgoGruppo. This is the one
             // row that expects the exit request to be raised.
             s.GruppoPrecedente = 1;
             s.ParametriModificati = true;
             m.Uscita();
         },
         "99", "", true},
        // The fault-memory screen leaving with its calibration kept.
        {"FaultMemoryScreenLeaves", [](screens::SeqFasato &) { screens::AproSalvataggio(QStringLiteral("2"), QString()); },
         "2", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Both states outlive a row, so they are cleared before each one. The reset comes before
        // the path, the language and the link are set, and all of these before the window is
        // opened.
        shell::stato().reset();
        shell::stato().PercorsoApp = programma.path();
        shell::stato().Lingua = QStringLiteral("INGLESE");
        kline::stato().reset();
        kline::stato().Collegato = true;
        kline::stato().Fase = kline::FaseCollegamento::Collegato;
        // The old window goes first, then the deletions Qt has put off are delivered by hand,
        // since no event loop runs here to do it. The next row so starts without screens of the
        // row before.
        finestra.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screens::SeqFasato &menu = AproFinestra();
        c.apro(menu);
        // A failed ASSERT ends the whole test, so the rows after it are not run; the EXPECT lines
        // let the loop go on.
        ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB"));
        auto *salva = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
        ASSERT_NE(salva, nullptr) << "the real screen";
        EXPECT_EQ(Etichetta(*salva, "LabMenu"), QLatin1String(c.labMenu));
        EXPECT_EQ(Etichetta(*salva, "OpzMenu"), QLatin1String(c.opzMenu));
        // The numeric code must agree with the label's text: "90" gives 90.
        EXPECT_EQ(salva->CodiceMenu(), QByteArray(c.labMenu).toInt());
        EXPECT_FALSE(menu.Enabled());
        EXPECT_FALSE(menu.isVisible()) << "the menu out of sight behind the screen";
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::SalvaORB);
        EXPECT_EQ(shell::stato().UscitaRichiesta, c.uscita);
        // Holds for the exit row too: the request is noted while the screen is open, but fini has
        // not moved.
        EXPECT_EQ(fini, 0);
        // Cancel goes back to the menu, enabled.
        salva->EsciF.Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell::VideataInFronte(), nullptr);
        ASSERT_NE(screens::MenuPrincipale(), nullptr);
        EXPECT_TRUE(screens::MenuPrincipale()->Enabled());
        EXPECT_TRUE(screens::MenuPrincipale()->isVisible());
    }
}

TEST_F(AperturaSalvaORB, GuidedSteps_OpenTheScreenWithoutLabels)
{
    AproFinestra();
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    // The step names in order; an index in this list is the position that PassoGuidato and
    // AproPassoGuidato take.
    const std::vector<QString> passi = shell::ElencoPassiGuidati(shell::LeggoParoleInstallazione());
    int aperte = 0;
    for (int posizione = 0; posizione < int(passi.size()); ++posizione) {
        if (passi[std::size_t(posizione)] != QLatin1String("SalvaORB"))
            continue;
        // The current step is set to the same position before the opening, and PassoCorrente must
        // give it back.
        s.PassoGuidato = posizione;
        shell::AproPassoGuidato(posizione);
        ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB")) << posizione;
        auto *salva = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
        ASSERT_NE(salva, nullptr);
        EXPECT_TRUE(Etichetta(*salva, "LabMenu").isEmpty());
        EXPECT_TRUE(Etichetta(*salva, "OpzMenu").isEmpty());
        EXPECT_EQ(salva->PassoCorrente(), posizione);
        // isVisibleTo asks whether the button would show if the screen did, so the answer does not
        // depend on the window being visible.
        EXPECT_FALSE(salva->NoF.isVisibleTo(salva));
        ++aperte;
    }
    // Without this count a list that lacks the name would pass with nothing checked. The screen
    // must come up at two positions.
    EXPECT_EQ(aperte, 2);
}

} // namespace
