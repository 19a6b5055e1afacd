// The own message box shown for real: each button set, its captions, its answers, the
// default button and closing without a button.
#include "VideateShell.h"

#include "shell/SceltaMappa.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace {

using namespace shell;

// Runs azione on the first visible form of type F once the modal loop is running.
template <class F>
void QuandoAperto(std::function<void(F &)> azione)
{
    // The zero timer fires only once an event loop runs, so this must be called before the call
    // that opens the modal form. The action is captured by copy because this function has returned
    // by the time it runs. If no visible F is found, the action is not run at all.
    QTimer::singleShot(0, [azione] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<F *>(w); form && form->isVisible()) {
                azione(*form);
                // Stops after the first match: the action usually closes its form, and the walk
                // must not go on to widgets that closing may have changed.
                return;
            }
    });
}

class MsgBox1Test : public VideateShellTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that nothing it installs can replace the empty viewer set
        // after it.
        VideateShellTest::SetUp();
        shell::prove::ImpostoVisualizzatore({});   // the real box
    }
};

// One message code with the captions its box must show, from left to right, and the answer of each
// button. The two lists run in step: didascalie[i] belongs to the button that answers risposte[i].
struct CasoTasti
{
    int codice;
    QStringList didascalie;
    QList<int> risposte;
};

// An answer belongs to the caption, not to the position: Cancel gives 2 as second button (code 1)
// and as third (code 3). The set comes from the low bits, so 35 = 32 + 3 shows the buttons of 3,
// and 64 those of 0.
const CasoTasti casiTasti[] = {
    {0, {"&OK"}, {1}},
    {1, {"&OK", "&Cancel"}, {1, 2}},
    {2, {"&Abort", "&Retry", "&Ignore"}, {3, 4, 5}},
    {3, {"&Yes", "&No", "&Cancel"}, {6, 7, 2}},
    {4, {"&Yes", "&No"}, {6, 7}},
    {5, {"&Retry", "&Cancel"}, {4, 2}},
    {35, {"&Yes", "&No", "&Cancel"}, {6, 7, 2}},   // higher bits only choose the icon
    {64, {"&OK"}, {1}},
};

TEST_F(MsgBox1Test, EachButtonSet_ShowsItsCaptionsAndAnswersEachButton)
{
    // A click closes the box, so each button needs a box of its own: code 3 opens three, answered
    // 6, 7 and 2.
    for (const CasoTasti &caso : casiTasti) {
        for (int i = 0; i < caso.risposte.size(); ++i) {
            QStringList visti;
            // The captions are gathered before the click, while the box still stands. Hidden
            // buttons are skipped, so one button too many or too few changes the list. Capturing
            // visti by reference works because VisualizzoMessaggio returns only after the box is
            // closed.
            QuandoAperto<MsgBox1>([&visti, i](MsgBox1 &box) {
                for (int k = 0; k < 3; ++k)
                    if (box.Tasto[k].Visible())
                        visti << box.Tasto[k].Caption();
                QTest::mouseClick(&box.Tasto[i], Qt::LeftButton);
            });
            const int risposta = VisualizzoMessaggio(QStringLiteral("Text"), caso.codice, QStringLiteral("Title"), 0);
            EXPECT_EQ(visti, caso.didascalie) << "code " << caso.codice;
            EXPECT_EQ(risposta, caso.risposte[i]) << "code " << caso.codice << " button " << i;
            // The answer is also left in the shared state, where it must agree with the returned
            // one.
            EXPECT_EQ(stato().RispostaMessaggio, caso.risposte[i]);
        }
    }
}

TEST_F(MsgBox1Test, TitleAndText_AreShownOnTheBox)
{
    QString titolo, testo;
    QuandoAperto<MsgBox1>([&](MsgBox1 &box) {
        titolo = box.Caption();
        testo = box.Messaggio.Caption();
        box.Tasto[0].Click();
    });
    // 36 is 32 + 4, the question icon with Yes and No. The passed title "Information" therefore
    // gives way to "Question", while the text is shown as it was passed.
    VisualizzoMessaggio(QStringLiteral("Save the changes?"), 36, QStringLiteral("Information"), 0);
    EXPECT_EQ(titolo, QStringLiteral("Question"));
    EXPECT_EQ(testo, QStringLiteral("Save the changes?"));
}

// The title says what the box is, whatever title the caller passed.
TEST_F(MsgBox1Test, Title_FollowsWhatTheBoxIs)
{
    struct Caso { int codice; const char *titolo; };
    const Caso casi[] = {{Tasti::OK, "Information"},         {Tasti::IconaInformazione, "Information"},
                         {Tasti::SiNo, "Question"},          {Tasti::SiNoAnnulla | Tasti::IconaDomanda, "Question"},
                         {Tasti::IconaDomanda, "Question"},  {Tasti::OKAnnulla | Tasti::IconaInformazione, "Information"}};
    for (const Caso &c : casi)
        EXPECT_EQ(TitoloDelCodice(c.codice, QStringLiteral("Save changes")), QString::fromLatin1(c.titolo)) << c.codice;
    // With no language set, the passed title comes back unchanged, even for a code that would
    // otherwise be a question.
    stato().Lingua.clear();
    EXPECT_EQ(TitoloDelCodice(Tasti::SiNo, QStringLiteral("Save changes")), QStringLiteral("Save changes"));
}

TEST_F(MsgBox1Test, DefaultIndex_PicksTheButtonThatEnterPresses)
{
    // Code 3 shows Yes, No and Cancel, so the default indexes 0, 1 and 2 must answer 6, 7 and 2.
    for (int predefinito : {0, 1, 2}) {
        QuandoAperto<MsgBox1>([](MsgBox1 &box) {
            for (int k = 0; k < 3; ++k)
                if (box.Tasto[k].isDefault())
                    box.Tasto[k].animateClick();
        });
        EXPECT_EQ(VisualizzoMessaggio(QStringLiteral("?"), 3, QString(), predefinito), (QList<int>{6, 7, 2}[predefinito]));
    }
}

// The box answers for the window below it: over one that disabled itself while it works it
// is usable all the same, and it opens centred over it, also when no window is active.
TEST_F(MsgBox1Test, OverTheWindowBelow_TheBoxIsUsableAndCentred)
{
    for (const bool attiva : {true, false}) {
        SCOPED_TRACE(attiva ? "active window disabled" : "no active window");
        platform::Form finestra;
        finestra.setGeometry(240, 160, 640, 420);
        finestra.show();
        QApplication::setActiveWindow(attiva ? &finestra : nullptr);
        // In the first round the window is active but disabled, in the second it is enabled but
        // not active. The box must cope with both.
        finestra.setEnabled(!attiva);
        bool abilitato = false;
        QPoint centro;
        QuandoAperto<MsgBox1>([&](MsgBox1 &box) {
            // Read before the click, since afterwards the box is closed and its state no longer
            // tells whether it could be used.
            abilitato = box.isEnabled() && box.Tasto[1].isEnabled();
            centro = box.geometry().center();
            QTest::mouseClick(&box.Tasto[1], Qt::LeftButton);
        });
        EXPECT_EQ(VisualizzoMessaggio(QStringLiteral("Replace it?"), Tasti::SiNo, QString(), 1), Risposta::No);
        EXPECT_TRUE(abilitato);
        // The distance is the sum of both axes: 2 pixels across and 2 down pass, 3 and 2 do not.
        // The slack is needed because the box is measured without its frame and the window with
        // it.
        EXPECT_LE((centro - finestra.frameGeometry().center()).manhattanLength(), 4)
            << centro.x() << "," << centro.y();
    }
}

TEST_F(MsgBox1Test, ClosedWithoutAButton_Answers99)
{
    // Code 4 has no Cancel button, so closing the box cannot be taken for the answer of one. Both
    // ways out, close() and Esc, must give the separate value for a closed box.
    QuandoAperto<MsgBox1>([](MsgBox1 &box) { box.close(); });
    EXPECT_EQ(VisualizzoMessaggio(QStringLiteral("?"), 4, QString(), 0), Risposta::Chiuso);
    QuandoAperto<MsgBox1>([](MsgBox1 &box) {
        // The key is sent to the widget that has the focus, and focusWidget() reports one only in
        // the active window. The box is therefore activated before its button takes the focus.
        QApplication::setActiveWindow(&box);
        box.Tasto[0].setFocus();
        QWidget *fuoco = QApplication::focusWidget();
        EXPECT_EQ(fuoco, &box.Tasto[0]);
        if (fuoco)
            QTest::keyClick(fuoco, Qt::Key_Escape);
    });
    EXPECT_EQ(VisualizzoMessaggio(QStringLiteral("?"), 4, QString(), 0), Risposta::Chiuso);
    EXPECT_EQ(stato().RispostaMessaggio, Risposta::Chiuso);
}

TEST_F(MsgBox1Test, Icon_FollowsTheQuestionAndInformationBits)
{
    const std::pair<int, bool> casi[] = {{0, false}, {32 + 4, true}, {64, true}, {4, false}};
    for (const auto &[codice, icona] : casi) {
        MsgBox1 box;
        // Preparo alone decides the icon, so the box is neither shown nor answered here. Code 4
        // asks a question but has no icon bit, and so no icon; 32 + 4 has one.
        box.Preparo(QStringLiteral("?"), codice, QString(), 0);
        EXPECT_EQ(box.Icona.Visible(), icona) << codice;
    }
}

TEST_F(MsgBox1Test, SceltaMappa_AnswersSixOrSevenByButton)
{
    for (int i : {0, 1}) {
        QStringList didascalie;
        QuandoAperto<SceltaMappa>([&didascalie, i](SceltaMappa &d) {
            didascalie << d.Caption() << d.TastoSINO[0].Caption() << d.TastoSINO[1].Caption();
            QTest::mouseClick(&d.TastoSINO[i], Qt::LeftButton);
        });
        // The two buttons answer like Yes and No of the message box: the current map is Si, the
        // map from the engine size is No.
        EXPECT_EQ(MostroSceltaMappa(), i == 0 ? Risposta::Si : Risposta::No);
        EXPECT_EQ(didascalie, (QStringList{"Map choice", "Current map", "Map from the engine size"}));
    }
}

// The window the choice was asked over has the keys again once it is answered (no window
// manager gives them back): its control with the focus takes the next key.
TEST_F(MsgBox1Test, SceltaMappa_Answered_TheWindowBelowHasTheKeysAgain)
{
    QWidget finestra;
    finestra.setObjectName(QStringLiteral("Finestra"));
    auto *casella = new QLineEdit(&finestra);
    finestra.show();
    finestra.activateWindow();
    // The focus can be checked only in an active window, and activation may arrive late. Without
    // this wait the check on casella below could fail for reasons unrelated to the choice.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    casella->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), casella);
    QuandoAperto<SceltaMappa>([](SceltaMappa &d) {
        d.TastoSINO[0].setFocus();
        QTest::keyClick(&d.TastoSINO[0], Qt::Key_Space);
    });
    EXPECT_EQ(MostroSceltaMappa(), Risposta::Si);
    // The window system may hand the activation back after the call has returned, so it is waited
    // for before the focus is compared.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&finestra));
    EXPECT_EQ(QApplication::activeWindow(), &finestra);
    EXPECT_EQ(QApplication::focusWidget(), casella);
}

// Asked over a window, the choice stands at its centre, and Esc closes it without a choice.
TEST_F(MsgBox1Test, SceltaMappa_CentredOverTheWindow_EscClosesItWith99)
{
    QWidget finestra;
    finestra.setGeometry(100, 80, 900, 700);
    finestra.show();
    finestra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    QPoint centro, atteso = finestra.frameGeometry().center();
    bool chiusa = false;
    QuandoAperto<SceltaMappa>([&centro](SceltaMappa &d) {
        centro = d.frameGeometry().center();
        QWidget *fuoco = QApplication::focusWidget();
        // Esc goes to the focused control if it lies inside the choice, otherwise to the choice
        // itself, so the test does not depend on which control has the focus at that moment.
        QTest::keyClick(fuoco && d.isAncestorOf(fuoco) ? fuoco : static_cast<QWidget *>(&d), Qt::Key_Escape);
    });
    // Keeps a choice that ignores Esc from blocking the test: after two seconds it is ended from
    // here. That way out answers Chiuso as well, so the answer alone could not show the
    // difference, and chiusa records it.
    QTimer::singleShot(2000, [&chiusa] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<SceltaMappa *>(w); d && d->isVisible()) {
                chiusa = true;
                d->endModal(0);
            }
    });
    EXPECT_EQ(MostroSceltaMappa(), Risposta::Chiuso);
    EXPECT_FALSE(chiusa) << "Esc did not close the choice";
    // Within the window decoration of a pixel or two each way.
    EXPECT_LE((centro - atteso).manhattanLength(), 8) << centro.x() << "," << centro.y();
}

TEST_F(MsgBox1Test, SceltaMappa_ClosedOtherwise_Leaves99)
{
    // The 0 given to endModal does not become the answer: with neither button pressed, the result
    // stays at Chiuso.
    QuandoAperto<SceltaMappa>([](SceltaMappa &d) { d.endModal(0); });
    EXPECT_EQ(MostroSceltaMappa(), Risposta::Chiuso);
}

} // namespace
