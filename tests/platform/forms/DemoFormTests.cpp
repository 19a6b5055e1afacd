// A small screen built with the toolkit as the screens are, driven by QTest through every
// event kind: Click from the user and from code, Change, KeyPress, KeyDown with Shift and the
// form's key preview, GotFocus, LostFocus, Validate, Enter moving on, Resize, Unload, a timer
// and a modal answer.
#include "ShownForm.h"
#include "platform/forms/Forms.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds a small screen whose handlers append a line to a shared log, then drives it with
// simulated input and compares that log and the controls' state. The constructor wires every
// handler before the screen is shown; the fixture shows it, puts the focus on Cilindrata and
// empties the log, so each test starts from a known point. Leaving that field goes through
// Validate first, and only an accepted value reaches LostFocus. Click handlers also run for values
// set by code, and tell the two apart by the control's own Enabled.
class DemoScreen : public Form
{
public:
    DemoScreen()
    {
        // Without preview the form's KeyDown below would see no key while a control has the focus.
        setKeyPreview(true);
        BoxImpianto.Move(150, 150, 4500, 3000);
        GPLMetano.Move(150, 300, 2000, 300);
        Cilindrata.Move(150, 750, 1000, 300);
        Giri.Move(150, 1200, 1000, 300);
        for (int k = 0; k < 2; ++k) {
            AbilSens.Load(k, &BoxImpianto).Move(150 + 1500 * k, 1650, 1400, 300);
            AbilSens(k).setCaption(k == 0 ? "NO" : "SI");
        }
        AbilDiagnosi.Move(150, 2100, 2000, 300);
        Segnalazione.Move(150, 3300, 4500, 300);
        Esci.setCaption("ESCI");
        Esci.setHeight(375);

        GPLMetano.AddItem("GPL");
        GPLMetano.AddItem("METANO");
        // The handler logs item data in decimal, so choosing item 0 gives "fuel 16" and item 1
        // "fuel 32".
        GPLMetano.setItemData(0, 0x10);
        GPLMetano.setItemData(1, 0x20);
        GPLMetano.Click = [this] {
            // A value set from code with the control disabled does not count as a choice.
            if (GPLMetano.Enabled())
                log.push_back("fuel " + QString::number(GPLMetano.ItemData(GPLMetano.ListIndex())));
        };

        // A numeric field: digits and Backspace pass, a blank empties it, Enter moves on.
        Cilindrata.setMaxLength(4);
        Cilindrata.setEnterMovesFocus(true);
        // Setting ascii to 0 swallows the key. The blank is swallowed as well, after emptying the
        // field, so it leaves no character behind.
        Cilindrata.KeyPress = [this](int &ascii) {
            if (ascii == ' ') {
                Cilindrata.setText("");
                ascii = 0;
            } else if (!(ascii >= '0' && ascii <= '9') && ascii != key::Back && ascii != key::Return) {
                ascii = 0;
            }
        };
        Cilindrata.Change = [this] { ++changes; };
        // Takes off the padding LostFocus adds; a blank left in " 998" would use one of the four
        // places allowed.
        Cilindrata.GotFocus = [this] {
            Cilindrata.setText(Cilindrata.Text().trimmed());
            log.push_back("got cilindrata");
        };
        // Both limits are accepted: 500 and 8000 pass. Empty text converts to 0 and is refused
        // like any number that is too small.
        Cilindrata.Validate = [this](bool &cancel) {
            const int cc = Cilindrata.Text().toInt();
            if (cc < 500 || cc > 8000) {
                beep();
                Cilindrata.setBackColor(colour::Red);
                // With the refused text selected, the next digits replace it instead of being
                // added to it.
                Cilindrata.selectAllText();
                cancel = true;
            }
        };
        // Pads to four places, so "998" becomes " 998" and "1200" is unchanged. White clears the
        // red a refusal may have left.
        Cilindrata.LostFocus = [this] {
            Cilindrata.setText(formatNumber(Cilindrata.Text().toDouble(), u"#0").rightJustified(4));
            Cilindrata.setBackColor(colour::White);
            log.push_back("lost cilindrata");
        };

        AbilSens.connect(&OptionButton::Click, [this](int index) {
            log.push_back("sensor " + QString::number(index) + (AbilSens(index).Enabled() ? "" : " quiet"));
        });
        AbilDiagnosi.Click = [this] { log.push_back("diagnosis " + QString::number(AbilDiagnosi.Value())); };

        Esci.Click = [this] { log.push_back("esci"); };
        // Any modifier ends the handler at once. Escape is zeroed so the focused control does not
        // get it too, and Enabled is checked here because Click is called directly; PageUp is only
        // logged and goes on to the control.
        KeyDown = [this](int &code, int shiftMask) {
            if (shiftMask != 0)
                return;
            if (code == key::Escape && Esci.Enabled()) {
                code = 0;
                Esci.Click();
            } else if (code == key::PageUp) {
                log.push_back("avanti");
            }
        };
        Resize = [this] {
            // Esci centred, its top 1.2 times its height above the bottom.
            Esci.Move((ScaleWidth() - Esci.Width()) / 2, ScaleHeight() - Esci.Height() * 6 / 5);
        };
        InAutomatico.setEnabled(false);
        InAutomatico.setInterval(500);
        // Turning itself off first makes this a single tick each time the timer is enabled.
        InAutomatico.Tick = [this] {
            InAutomatico.setEnabled(false);
            Segnalazione.setCaption("AUTO");
            Segnalazione.setForeColor(Rgb(0, 0, 255));
        };
        Unload = [this](bool &cancel) { cancel = !Esci.Enabled(); };
    }

    // Shows the saved choices without running their handlers' actions.
    void showSaved(int fuel, int sensor)
    {
        // The order matters: Click runs inside setListIndex and setValue, so each control must be
        // disabled before its value is set and enabled only afterwards. The fuel handler then logs
        // nothing, while the sensor handler still logs, with "quiet" added.
        GPLMetano.setEnabled(false);
        GPLMetano.setListIndex(fuel);
        GPLMetano.setEnabled(true);
        AbilSens(sensor).setEnabled(false);
        AbilSens(sensor).setValue(true);
        AbilSens(sensor).setEnabled(true);
    }

    // The frame is declared before the controls that take it as parent. Members are destroyed in
    // reverse order, so those controls are gone before the frame could delete them as its
    // children.
    Frame BoxImpianto{this};
    ComboBox GPLMetano{&BoxImpianto};
    TextBox Cilindrata{&BoxImpianto};
    TextBox Giri{&BoxImpianto};
    ControlArray<OptionButton> AbilSens{"AbilSens"};
    CheckBox AbilDiagnosi{&BoxImpianto};
    Label Segnalazione{this};
    CommandButton Esci{this};
    Timer InAutomatico{this};

    std::vector<QString> log;
    int changes = 0;
};

class DemoScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen.Cilindrata.setText("1200");
        ASSERT_TRUE(formtests::showActive(screen));
        // The starting value 1200 passes Validate, so a test can leave the field without
        // correcting it. The log is cleared last, or "got cilindrata" would head the expected
        // lists.
        screen.Cilindrata.setFocus();
        QCoreApplication::processEvents(); // the focus the show gives arrives
        screen.log.clear();
    }

    // An empty text only moves the focus.
    void typeInto(QWidget &w, const char *text)
    {
        w.setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(&w, text);
    }

    DemoScreen screen;
};

TEST_F(DemoScreenTest, ResizeLaysOutInTwips)
{
    screen.resize(600, 400); // 9000 x 6000 twips
    // Dividing and multiplying by 15 drops the part of a pixel that centring can leave, since
    // positions are kept in whole pixels.
    EXPECT_EQ(screen.Esci.Left(), (9000 - screen.Esci.Width()) / 2 / 15 * 15);
    // Esci is 375 high, and 375 * 6 / 5 = 450.
    EXPECT_EQ(screen.Esci.Top(), 6000 - 450);
}

TEST_F(DemoScreenTest, ValuesFromCodeRaiseClickThatTheHandlerSeesDisabled)
{
    screen.showSaved(1, 1);
    EXPECT_EQ(screen.log, (std::vector<QString>{"sensor 1 quiet"}));
    // The click takes the focus from Cilindrata, so "lost cilindrata" is logged before "sensor 0".
    QTest::mouseClick(&screen.AbilSens(0), Qt::LeftButton, {}, QPoint(6, 10)); // on its circle
    screen.GPLMetano.setFocus();
    // showSaved left item 1 chosen; Up moves to item 0, whose data is 16.
    QTest::keyClick(&screen.GPLMetano, Qt::Key_Up);
    screen.AbilDiagnosi.setValue(1);
    EXPECT_EQ(screen.log, (std::vector<QString>{"sensor 1 quiet", "lost cilindrata", "sensor 0", "fuel 16",
                                      "diagnosis 1"}));
}

TEST_F(DemoScreenTest, KeyPressFiltersTheNumericFieldAndEnterMovesOn)
{
    typeInto(screen.Cilindrata, "1a2 9");
    EXPECT_EQ(screen.Cilindrata.Text(), "9") << "the letter swallowed, the blank emptied the field";
    // From "9" the field goes to "999", Backspace leaves "99", and the 8 makes "998".
    QTest::keyClicks(&screen.Cilindrata, "99");
    QTest::keyClick(&screen.Cilindrata, Qt::Key_Backspace);
    QTest::keyClicks(&screen.Cilindrata, "8");
    EXPECT_EQ(screen.Cilindrata.Text(), "998");
    screen.Cilindrata.setText("1598");
    QTest::keyClick(&screen.Cilindrata, Qt::Key_Return);
    EXPECT_TRUE(screen.Giri.hasFocus());
    EXPECT_GE(screen.changes, 5);
}

TEST_F(DemoScreenTest, ValidateRefusesABadValueKeepingTheFocusThenLostFocusReformats)
{
    // Only the difference is checked, so beeps made earlier do not count.
    const int beepsBefore = beepCount();
    screen.Cilindrata.setText("");
    typeInto(screen.Cilindrata, "80");
    // 80 is under 500, so the click on Giri is refused.
    QTest::mouseClick(&screen.Giri, Qt::LeftButton);
    EXPECT_TRUE(screen.Cilindrata.hasFocus());
    EXPECT_EQ(screen.Cilindrata.BackColor(), colour::Red);
    EXPECT_EQ(screen.Cilindrata.SelText(), "80");
    EXPECT_EQ(beepCount(), beepsBefore + 1);

    QTest::keyClicks(&screen.Cilindrata, "1200");
    QTest::keyClick(&screen.Cilindrata, Qt::Key_Tab);
    EXPECT_TRUE(screen.Giri.hasFocus());
    EXPECT_EQ(screen.Cilindrata.Text(), "1200");
    EXPECT_EQ(screen.Cilindrata.BackColor(), colour::White);
    EXPECT_EQ(screen.log, (std::vector<QString>{"lost cilindrata"}))
        << "no focus events while the focus was kept";
}

TEST_F(DemoScreenTest, KeyPreviewRunsTheFormsKeysWithTheShiftState)
{
    // Moves the focus to Giri, which accounts for the "lost cilindrata" at the head of the log.
    typeInto(screen.Giri, "");
    QTest::keyClick(&screen.Giri, Qt::Key_PageUp);
    QTest::keyClick(&screen.Giri, Qt::Key_PageUp, Qt::ShiftModifier); // with Shift: nothing
    QTest::keyClick(&screen.Giri, Qt::Key_Escape);
    screen.Esci.setEnabled(false);
    // With Esci disabled this second Escape logs nothing, hence a single "esci" below.
    QTest::keyClick(&screen.Giri, Qt::Key_Escape);
    EXPECT_EQ(screen.log, (std::vector<QString>{"lost cilindrata", "avanti", "esci"}));
}

TEST_F(DemoScreenTest, TheTimerTicksWithoutWaitingAndStopsItself)
{
    EXPECT_FALSE(screen.InAutomatico.elapse());
    screen.InAutomatico.setEnabled(true);
    // Runs Tick at once instead of after the 500 ms interval; while disabled, the same call
    // returned false.
    EXPECT_TRUE(screen.InAutomatico.elapse());
    EXPECT_FALSE(screen.InAutomatico.isRunning());
    EXPECT_EQ(screen.Segnalazione.Caption(), "AUTO");
    EXPECT_EQ(screen.Segnalazione.palette().color(QPalette::WindowText), QColor(0, 0, 255)) << "blue";
}

TEST_F(DemoScreenTest, UnloadIsRefusedWhileEsciIsDisabledAndAModalAnswerComesBack)
{
    screen.Esci.setEnabled(false);
    EXPECT_FALSE(screen.close());
    EXPECT_TRUE(screen.isVisible());
    screen.Esci.setEnabled(true);

    Form question;
    CommandButton si(&question);
    si.Click = [&] { question.endModal(6); };
    // Queued beforehand because showModal does not return until the question is answered; the
    // click happens while it waits. Getting 6 and not 99 shows that the answer came from endModal.
    QTimer::singleShot(0, &question, [&] { QTest::mouseClick(&si, Qt::LeftButton); });
    EXPECT_EQ(question.showModal(99), 6);
    EXPECT_TRUE(screen.close());
}

TEST_F(DemoScreenTest, OwnEnabledSurvivesTheFrameBeingDisabled)
{
    screen.AbilDiagnosi.setEnabled(false);
    screen.BoxImpianto.setEnabled(false);
    EXPECT_TRUE(screen.GPLMetano.Enabled());
    EXPECT_FALSE(screen.GPLMetano.isEnabled());
    EXPECT_FALSE(screen.AbilDiagnosi.Enabled());
    screen.BoxImpianto.setEnabled(true);
    EXPECT_TRUE(screen.GPLMetano.isEnabled());
    EXPECT_FALSE(screen.AbilDiagnosi.isEnabled());
    // The array's name and an index lead to the very same control object.
    EXPECT_EQ(findControl(&screen, "AbilSens", 1), &screen.AbilSens(1));
}

} // namespace
