// The guided installation: the step run for the fitted sensors, the "xx of yy" captions,
// the start, the guided buttons and their keys.
#include "VideateShell.h"

#include "shell/PulsantiGuidati.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace {

using namespace shell;

// One pair of installation words and the optional steps they must add to the run, in the order
// they are shown.
struct CasoPassi
{
    int abilSensori;
    int configSensori;
    QStringList facoltativi;   // between T_Giri and SalvaORB
};

// In the first word 0x01 adds T_TPS, and either 0x10 or 0x20 adds T_Lambda, once even when both
// are set (0x31). T_MAP needs both bits of 0x22 in the second word; 0xDD sets every bit except
// those two and adds nothing.
const CasoPassi casiPassi[] = {
    {0x00, 0x00, {}},
    {0x01, 0x00, {"T_TPS"}},
    {0x10, 0x00, {"T_Lambda"}},
    {0x20, 0x00, {"T_Lambda"}},
    {0x00, 0x22, {"T_MAP"}},
    {0x00, 0x02, {}},              // bit 1 alone: no manifold-pressure step
    {0x00, 0x20, {}},
    {0x31, 0x22, {"T_MAP", "T_TPS", "T_Lambda"}},
    {0x11, 0x00, {"T_TPS", "T_Lambda"}},
    {0x0C, 0xDD, {}},              // other bits change nothing
};

TEST(SequenzaGuidata, StepList_HoldsTheMandatoryStepsAndTheFittedOnesInOrder)
{
    for (const CasoPassi &caso : casiPassi) {
        QStringList attesi{"InizioTunnel", "T_Impianto", "T_Giri"};
        // SalvaORB stands in the run twice, before and after MappaLight, so a step is identified
        // by its position and not by its name.
        attesi << caso.facoltativi << "SalvaORB" << "MappaLight" << "SalvaORB" << "FineTunnel";
        const ParoleInstallazione parole{caso.abilSensori, caso.configSensori};
        const std::vector<QString> passi = ElencoPassiGuidati(parole);
        EXPECT_EQ(QStringList(passi.begin(), passi.end()), attesi) << caso.abilSensori << "/" << caso.configSensori;
        // Seven steps are always there, the two SalvaORB included. The words 0x31 and 0x22 add
        // three, which makes 10. The count must agree with the list, since the captions show it as
        // the total.
        EXPECT_EQ(ContoPassi(parole), 7 + caso.facoltativi.size());
    }
}

using SequenzaGuidataSchermi = VideateShellTest;

TEST_F(SequenzaGuidataSchermi, Captions_ShowStepPlusOneOfNumeroPassi)
{
    // The stored step counts from 0 and the caption from 1, so step 4 of 9 reads "Step 5 of 9".
    // Only the first xx is replaced: the second one in "(xx/yy) xx" stays. A text without markers
    // comes back as it is.
    const std::tuple<int, int, const char *, const char *> casi[] = {
        {0, 10, "Step xx of yy", "Step 1 of 10"},
        {4, 9, "Step xx of yy", "Step 5 of 9"},
        {6, 7, "(xx/yy) xx", "(7/7) xx"},
        {2, 8, "No markers", "No markers"},
    };
    for (const auto &[passo, numero, testo, atteso] : casi) {
        stato().PassoGuidato = passo;
        stato().NumeroPassi = numero;
        EXPECT_EQ(SostituiscoPasso(QString::fromLatin1(testo)), QString::fromLatin1(atteso));
    }
}

TEST_F(SequenzaGuidataSchermi, Start_SetsTheFlagsAndOpensTheFirstStepInPlaceOfTheMenu)
{
    RegistroFinte({QString::fromLatin1(NomeMenuPrincipale), "InizioTunnel"});
    // The menu is loaded first, so that the null MenuCaricato() below proves the first step took
    // its place.
    CaricoMenu();
    AvvioProceduraGuidata();
    EXPECT_TRUE(stato().ProceduraGuidataAttiva);
    EXPECT_TRUE(stato().DirezioneAvanti);
    EXPECT_EQ(stato().PassoGuidato, 0);
    EXPECT_EQ(NomeVideataInFronte(), QStringLiteral("InizioTunnel"));
    EXPECT_EQ(MenuCaricato(), nullptr);
    EliminoScaricate();
}

TEST_F(SequenzaGuidataSchermi, StepPosition_ReadsTheInstallationWords)
{
    RegistroFinte({QString::fromLatin1(NomeMenuPrincipale), "T_MAP", "T_TPS", "T_Lambda"});
    // These words fit all three optional steps, which then follow InizioTunnel, T_Impianto and
    // T_Giri at positions 3, 4 and 5. With other words the same positions would open other
    // screens.
    ImpostoLettoreParole([] { return ParoleInstallazione{0x31, 0x22}; });
    stato().ProceduraGuidataAttiva = true;
    for (const auto &[posizione, nome] : std::vector<std::pair<int, QString>>{{3, "T_MAP"}, {4, "T_TPS"}, {5, "T_Lambda"}}) {
        AproPassoGuidato(posizione);
        EXPECT_EQ(NomeVideataInFronte(), nome);
    }
    EliminoScaricate();
}

TEST_F(SequenzaGuidataSchermi, PositionOutsideTheRunOrUnbuiltScreen_EndsTheGuidedInstallation)
{
    RegistroFinte({QString::fromLatin1(NomeMenuPrincipale)});
    // -1 lies before the run, and 10 lies beyond even the longest one, whose positions go from 0
    // to 9. Position 2 is valid, but its screen T_Giri is not registered here.
    for (int posizione : {-1, 10, 2}) {
        // Set again for each position, because the round before ended the installation and cleared
        // both flags.
        stato().ProceduraGuidataAttiva = true;
        stato().DirezioneAvanti = true;
        AproPassoGuidato(posizione);
        EXPECT_FALSE(stato().ProceduraGuidataAttiva) << posizione;
        EXPECT_FALSE(stato().DirezioneAvanti);
        EXPECT_NE(MenuCaricato(), nullptr);
    }
}

// A screen with the guided buttons.
class VideataGuidata : public platform::Form
{
public:
    VideataGuidata() : AvantiTar(this), IndietroTar(this), EsciTar(this), Esci(this), guida(*this, AvantiTar, IndietroTar, EsciTar, &Esci) {}
    platform::CommandButton AvantiTar, IndietroTar, EsciTar, Esci;
    // Declared after the buttons because members are built in the order of declaration: guida
    // receives buttons that already exist, and it is destroyed before them.
    PulsantiGuidati guida;
};

class PulsantiGuidatiTest : public VideateShellTest
{
protected:
    void SetUp() override
    {
        VideateShellTest::SetUp();
        // The run stands at step 1, T_Impianto. Its neighbours InizioTunnel (0) and T_Giri (2) are
        // registered too, so a move either way finds a screen.
        RegistroFinte({QString::fromLatin1(NomeMenuPrincipale), "T_Impianto", "T_Giri", "InizioTunnel"});
        stato().ProceduraGuidataAttiva = true;
        stato().PassoGuidato = 1;
    }
};

TEST_F(PulsantiGuidatiTest, Buttons_ReplaceTheExitOnlyInTheGuidedInstallation)
{
    for (bool guidata : {true, false}) {
        // Set before the form is built, since the buttons are checked right after construction and
        // the form is never shown. The captions do not depend on the flag.
        stato().ProceduraGuidataAttiva = guidata;
        VideataGuidata v;
        EXPECT_EQ(v.AvantiTar.Visible(), guidata);
        EXPECT_EQ(v.IndietroTar.Visible(), guidata);
        EXPECT_EQ(v.EsciTar.Visible(), guidata);
        EXPECT_EQ(v.Esci.Visible(), !guidata);
        EXPECT_EQ(v.AvantiTar.Caption(), QStringLiteral("&Next >"));
        EXPECT_EQ(v.IndietroTar.Caption(), QStringLiteral("< &Back"));
    }
}

TEST_F(PulsantiGuidatiTest, Keys_MoveTheStepAndRunTheScreensExit)
{
    struct Caso
    {
        int tasto;
        int maiuscole;
        bool preso;
        int passo;
        bool avanti;
    };
    // PageUp goes forward, from 1 to 2, and PageDown back, from 1 to 0. With Shift held, or with
    // another key, the step, the direction and the key code stay as they were.
    const Caso casi[] = {
        {platform::key::PageUp, 0, true, 2, true},
        {platform::key::PageDown, 0, true, 0, false},
        {platform::key::PageUp, platform::shift::Shift, false, 1, true},
        {platform::key::Home, 0, false, 1, true},
    };
    for (const Caso &caso : casi) {
        stato().PassoGuidato = 1;
        stato().DirezioneAvanti = true;
        VideataGuidata v;
        int uscite = 0;
        // No step has the value -9, so an exit that was not run cannot look like one that saw the
        // right step.
        int passoVisto = -9;
        v.guida.Uscita = [&] {
            ++uscite;
            passoVisto = stato().PassoGuidato;
            return true;
        };
        // KeyDown changes the code it is given, setting it to 0 when the key is taken, so it needs
        // a variable of its own for each case.
        int codice = caso.tasto;
        v.KeyDown(codice, caso.maiuscole);
        EXPECT_EQ(codice == 0, caso.preso) << caso.tasto;
        EXPECT_EQ(uscite, caso.preso ? 1 : 0);
        EXPECT_EQ(stato().PassoGuidato, caso.passo);
        if (caso.preso) {
            // The step has already moved when the exit runs, so the exit sees the new step and not
            // the one being left.
            EXPECT_EQ(passoVisto, caso.passo);
        }
        EXPECT_EQ(stato().DirezioneAvanti, caso.avanti);
    }
}

TEST_F(PulsantiGuidatiTest, RefusedExit_PutsTheStepBack)
{
    VideataGuidata v;
    // An exit that returns false refuses to leave. The step must then return to 1, both from 2
    // after Next and from 0 after Back.
    v.guida.Uscita = [] { return false; };
    v.AvantiTar.Click();
    EXPECT_EQ(stato().PassoGuidato, 1);
    v.IndietroTar.Click();
    EXPECT_EQ(stato().PassoGuidato, 1);
}

TEST_F(PulsantiGuidatiTest, WithoutAnExit_ClosesTowardsTheNextStep)
{
    // No Uscita is set, so Next closes the form itself and opens step 2, T_Giri. The form is on
    // the heap because it has to outlive this block's own handling of it.
    auto *v = new VideataGuidata;
    v->AvantiTar.Click();
    EXPECT_EQ(NomeVideataInFronte(), QStringLiteral("T_Giri"));
    EliminoScaricate();
}

TEST_F(PulsantiGuidatiTest, Esci_AsksWithNoTheDefaultAndOnYesEndsWithoutSavingBackToTheMenu)
{
    for (int r : {Risposta::No, Risposta::Si}) {
        stato().ProceduraGuidataAttiva = true;
        stato().DirezioneAvanti = true;
        auto *v = new VideataGuidata;
        bool uscita = false;
        // Records whether the screen's exit was run. Esc must leave it out for either answer,
        // unlike the Next and Back keys.
        v->guida.Uscita = [&] { return uscita = true; };
        risposta = r;
        // Emptied in each round, so that the comparison below sees only the question asked by this
        // Esc.
        messaggi.clear();
        int esc = platform::key::Escape;
        v->KeyDown(esc, 0);
        EXPECT_EQ(messaggi, QStringList{"Quit the guided installation?"});
        EXPECT_EQ(codici.last(), Tasti::SiNo | Tasti::IconaDomanda);
        EXPECT_EQ(predefiniti.last(), 1) << "No, the second button: a stray Enter keeps the installation";
        EXPECT_FALSE(uscita);
        EXPECT_EQ(stato().ProceduraGuidataAttiva, r != Risposta::Si);
        // No leaves the installation running with no menu loaded; Yes ends it and brings the menu
        // back.
        EXPECT_EQ(MenuCaricato() != nullptr, r == Risposta::Si);
        if (r != Risposta::Si)
            delete v;
    }
    EliminoScaricate();
    // The user guide says so.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    // The question is taken from the language text, so rewording it there without changing the
    // guide fails here. simplified() turns line breaks into single spaces, so the sentence is
    // found even where the guide wraps it.
    EXPECT_TRUE(QString::fromUtf8(guida.readAll()).simplified().contains(
        u'"' + LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_54")) + QStringLiteral("\" with No as the default button")));
}

} // namespace
