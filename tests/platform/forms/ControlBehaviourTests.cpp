// The behaviour every control shares: own Enabled and Visible, twips geometry, colours, and
// the focus and key events.
#include "ShownForm.h"
#include "platform/forms/Controls.h"
#include "support/Leggibilita.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

TEST(ControlFlags, EnabledIsTheControlsOwnFlagUnderADisabledFrame)
{
    Form form;
    Frame frame(&form);
    TextBox inside(&frame);
    TextBox disabledInside(&frame);
    disabledInside.setEnabled(false);
    frame.setEnabled(false);

    EXPECT_FALSE(frame.Enabled());
    EXPECT_TRUE(inside.Enabled()) << "own flag kept while the container is disabled";
    EXPECT_FALSE(inside.isEnabled()) << "the widget itself still cannot be used";
    EXPECT_FALSE(disabledInside.Enabled());

    frame.setEnabled(true);
    EXPECT_TRUE(inside.isEnabled());
    EXPECT_FALSE(disabledInside.isEnabled()) << "a control disabled by itself stays disabled";
}

TEST(ControlFlags, VisibleIsTheControlsOwnFlagBeforeAndAfterTheFormIsShown)
{
    Form form;
    Frame frame(&form);
    Label shown(&frame);
    Label hidden(&frame);
    hidden.setVisible(false);
    EXPECT_TRUE(shown.Visible()) << "not hidden by code, though its form is not shown yet";
    EXPECT_FALSE(hidden.Visible());

    ASSERT_TRUE(formtests::showActive(form));
    frame.setVisible(false);
    EXPECT_TRUE(shown.Visible());
    EXPECT_FALSE(shown.isVisible());
    frame.setVisible(true);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
}

TEST(ControlGeometry, TwipsAreFifteenToThePixel)
{
    Form form;
    CommandButton button(&form);
    button.Move(1500, 300, 1200, 375);
    EXPECT_EQ(button.geometry(), QRect(100, 20, 80, 25));
    EXPECT_EQ(button.Left(), 1500);
    EXPECT_EQ(button.Top(), 300);
    EXPECT_EQ(button.Width(), 1200);
    EXPECT_EQ(button.Height(), 375);

    button.setLeft(45);
    button.setTop(22); // 1.47 px rounds to 1
    button.setWidth(1207); // 80.47 px rounds to 80
    button.setHeight(382); // 25.47 px rounds to 25, 383 would give 26
    EXPECT_EQ(button.geometry(), QRect(3, 1, 80, 25));
    button.Move(0, 0); // width and height kept
    EXPECT_EQ(button.size(), QSize(80, 25));
}

TEST(ControlColours, RedIsInTheLowByte)
{
    struct Case { Colour colour; QColor expected; };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)},   {0x00FF00, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},   {0x00FFFF, QColor(255, 255, 0)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    Label label;
    for (const Case &c : cases) {
        EXPECT_EQ(toQColor(c.colour), c.expected) << std::hex << c.colour;
        label.setBackColor(c.colour);
        label.setForeColor(c.colour ^ 0xFFFFFF);
        EXPECT_EQ(label.palette().color(label.backgroundRole()), c.expected);
        EXPECT_EQ(label.BackColor(), c.colour);
        EXPECT_EQ(label.ForeColor(), c.colour ^ 0xFFFFFF);
    }
    EXPECT_EQ(Rgb(0, 0, 255), colour::Blue);
    EXPECT_EQ(fromQColor(QColor(255, 0, 0)), colour::Red);
}

class FocusEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        first.Move(0, 0, 1500, 300);
        second.Move(0, 450, 1500, 300);
        button.Move(0, 900, 1500, 300);
        ASSERT_TRUE(formtests::showActive(form));
        first.setFocus();
        ASSERT_TRUE(first.hasFocus());
        first.GotFocus = [this] { log += "first+ "; };
        first.LostFocus = [this] { log += "first- "; };
        second.GotFocus = [this] { log += "second+ "; };
        second.LostFocus = [this] { log += "second- "; };
    }

    Form form;
    TextBox first{&form};
    TextBox second{&form};
    CommandButton button{&form};
    std::string log;
};

TEST_F(FocusEvents, TabRaisesLostFocusThenGotFocus)
{
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_TRUE(second.hasFocus());
    EXPECT_EQ(log, "first- second+ ");
}

TEST_F(FocusEvents, ValidateCancelKeepsTheFocusAndTheOtherControlSeesNothing)
{
    int validations = 0;
    bool refuse = true;
    first.Validate = [&](bool &cancel) {
        ++validations;
        cancel = refuse;
    };
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_TRUE(first.hasFocus());
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(log, "") << "no LostFocus for the kept control, no GotFocus for the other";

    second.setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(first.hasFocus()) << "a move by code is validated too";

    refuse = false;
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_TRUE(second.hasFocus());
    EXPECT_EQ(log, "first- second+ ");
}

TEST_F(FocusEvents, ValidateCancelAlsoRefusesTheClickOnAButton)
{
    int clicks = 0;
    button.Click = [&] { ++clicks; };
    first.Validate = [](bool &cancel) { cancel = true; };
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(first.hasFocus());
    EXPECT_EQ(clicks, 0);

    first.Validate = [](bool &) {};
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.hasFocus());
    EXPECT_EQ(clicks, 1);
}

TEST_F(FocusEvents, AFocusedControlDisabledByCodeLosesTheFocusWithoutValidate)
{
    int validations = 0;
    first.Validate = [&](bool &cancel) {
        ++validations;
        cancel = true;
    };
    first.setEnabled(false);
    EXPECT_FALSE(first.hasFocus());
    EXPECT_EQ(validations, 0);
    EXPECT_EQ(log, "first- second+ ");
}

TEST_F(FocusEvents, AControlWithoutCausesValidationTakesTheFocusWithoutValidate)
{
    int validations = 0;
    first.Validate = [&](bool &cancel) {
        ++validations;
        cancel = true;
    };
    button.setCausesValidation(false);
    button.setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(button.hasFocus());
    EXPECT_EQ(validations, 0);
}

TEST_F(FocusEvents, TheFocusTheWindowSystemTakesAndGivesBack_RaisesNothing)
{
    // The window deactivated and activated again, a popup opened and closed: the focus never
    // left for the installer.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&first, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(&first, &in);
    }
    EXPECT_EQ(log, "");
    // The first focus of a window that never had one is its opening: that one is told.
    Form other;
    TextBox box(&other);
    int gotFocus = 0;
    box.GotFocus = [&] { ++gotFocus; };
    QFocusEvent opening(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&box, &opening);
    EXPECT_EQ(gotFocus, 1);
    QFocusEvent again(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&box, &again);
    EXPECT_EQ(gotFocus, 1);
}

TEST_F(FocusEvents, AContainerDisabledWhileTheProgramWaits_GivesTheFocusBackWithoutEvents)
{
    Frame frame(&form);
    frame.Move(2000, 0, 1500, 1500);
    TextBox inside(&frame);
    inside.Move(0, 0, 1500, 300);
    frame.show();
    inside.show();
    inside.setFocus();
    ASSERT_TRUE(inside.hasFocus());
    log.clear();
    int events = 0;
    inside.GotFocus = [&] { ++events; };
    inside.LostFocus = [&] { ++events; };
    inside.Validate = [&](bool &) { ++events; };
    QPointer<QWidget> kept;
    disableKeepingFocus(frame, kept);
    EXPECT_FALSE(inside.hasFocus());
    EXPECT_EQ(kept.data(), &inside);
    disableKeepingFocus(frame, kept);
    EXPECT_EQ(kept.data(), &inside) << "disabled twice, it keeps what it had";
    EXPECT_TRUE(enableGivingFocusBack(frame, kept));
    EXPECT_TRUE(inside.hasFocus());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(log, "") << "the other controls saw nothing either";

    // Moved by the system in a FocusMuted scope: nothing raised; afterwards the events are back.
    {
        const FocusMuted muted;
        first.setFocus(Qt::OtherFocusReason);
    }
    EXPECT_TRUE(first.hasFocus());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(log, "");
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(log, "first- second+ ");
}

TEST_F(FocusEvents, AListTakingTheKeyboard_ChoosesNoLineByItself_TheKeysAndTheMouseDo)
{
    ListBox list(&form);
    list.Move(0, 1350, 1500, 1200);
    list.show();
    for (const char *item : {"one", "two", "three"})
        list.AddItem(QString::fromLatin1(item));
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    second.setFocus(Qt::TabFocusReason);
    list.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ListIndex(), 0) << "the first line chosen with the keys";
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks, 2);
    const QRect third = list.visualItemRect(list.item(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(clicks, 3);
    list.setListIndex(0);
    EXPECT_EQ(clicks, 4) << "set by code, as the screens rely on";
}

TEST_F(FocusEvents, EnterMovesTheFocusWhereAsked)
{
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_TRUE(first.hasFocus()) << "Enter stays put by default";
    first.setEnterMovesFocus(true);
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_TRUE(second.hasFocus());
}

TEST_F(FocusEvents, KeyPressReplacesCancelsOrTurnsAKeyIntoTab)
{
    first.KeyPress = [](int &ascii) {
        if (ascii >= 'a' && ascii <= 'z')
            ascii -= 32; // upper case
        else if (ascii == ' ')
            ascii = 0; // swallowed
        else if (ascii == key::Return)
            ascii = key::Tab;
    };
    QTest::keyClicks(&first, "ab c1");
    EXPECT_EQ(first.Text(), "ABC1");
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_TRUE(second.hasFocus());
}

TEST_F(FocusEvents, KeyDownGivesTheKeyCodeAndShiftAndMayCancel)
{
    std::vector<std::pair<int, int>> seen;
    first.KeyDown = [&](int &code, int shiftMask) {
        if (code == key::Shift || code == key::Control || code == key::Menu)
            return; // the modifier keys go down too
        seen.emplace_back(code, shiftMask);
        if (code == 'X')
            code = 0;
    };
    int typed = 0;
    first.KeyPress = [&](int &) { ++typed; };
    QTest::keyClick(&first, Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(&first, Qt::Key_PageUp);
    QTest::keyClick(&first, 'x', Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&first, 'x');
    const std::vector<std::pair<int, int>> expected = {
        {key::F1 + 2, shift::Shift}, {key::PageUp, 0}, {'X', shift::Ctrl | shift::Alt}, {'X', 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(typed, 0) << "a key cancelled in KeyDown reaches no KeyPress";
    EXPECT_EQ(first.Text(), "");
}

TEST_F(FocusEvents, FormKeyPreviewSeesKeysFirstAndMaySwallowThem)
{
    form.setKeyPreview(true);
    std::vector<int> formKeys;
    form.KeyDown = [&](int &code, int) {
        formKeys.push_back(code);
        if (code == key::Escape)
            code = 0;
    };
    int controlEscapes = 0;
    first.KeyDown = [&](int &code, int) { controlEscapes += code == key::Escape; };
    QTest::keyClick(&first, Qt::Key_Escape);
    QTest::keyClick(&first, Qt::Key_PageDown);
    EXPECT_EQ(formKeys, (std::vector<int>{key::Escape, key::PageDown}));
    EXPECT_EQ(controlEscapes, 0);

    form.setKeyPreview(false);
    QTest::keyClick(&first, Qt::Key_PageDown);
    EXPECT_EQ(formKeys.size(), 2u) << "without preview a form with a focused control sees nothing";
}

// A window disabled for a run, or all its controls, loses the keyboard: none of its controls
// has it once it is enabled again, and the window system sends the keys to the window itself.
// With key preview the form's key handlers still see them (Esc, the function keys); without
// it, or on a form inside another window, they do not.
TEST_F(FocusEvents, AWindowWhoseControlsLostTheKeyboard_PreviewsTheKeysItGets)
{
    form.setKeyPreview(true);
    std::vector<int> formKeys;
    form.KeyDown = [&](int &code, int) {
        formKeys.push_back(code);
        if (code == key::Escape)
            code = 0;
    };
    for (const bool wholeWindow : {true, false}) {
        formKeys.clear();
        first.setFocus();
        if (wholeWindow) {
            form.setEnabled(false);
            form.setEnabled(true);
        } else {
            for (QWidget *w : {static_cast<QWidget *>(&first), static_cast<QWidget *>(&second), static_cast<QWidget *>(&button)})
                w->setEnabled(false);
            for (QWidget *w : {static_cast<QWidget *>(&first), static_cast<QWidget *>(&second), static_cast<QWidget *>(&button)})
                w->setEnabled(true);
        }
        ASSERT_EQ(QApplication::focusWidget(), nullptr) << wholeWindow;
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::keyClick(&form, Qt::Key_F2);
        EXPECT_EQ(formKeys, (std::vector<int>{key::Escape, key::F1 + 1})) << wholeWindow;
    }
    // A key a control passes up to the window, its handler having taken the keyboard away
    // meanwhile, is previewed once.
    formKeys.clear();
    button.setFocus();
    form.KeyDown = [&](int &code, int) {
        formKeys.push_back(code);
        form.setEnabled(false);
        form.setEnabled(true);
    };
    QTest::keyClick(&button, Qt::Key_Delete);
    EXPECT_EQ(formKeys, (std::vector<int>{key::Delete}));
    // Without preview the form sees nothing, as with a control holding the keyboard.
    formKeys.clear();
    form.setKeyPreview(false);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(formKeys.empty());
    // A form inside the window takes none of the window's keys.
    form.setKeyPreview(true);
    Form inside(&form);
    inside.setKeyPreview(true);
    int insideKeys = 0;
    inside.KeyDown = [&](int &, int) { ++insideKeys; };
    inside.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(formKeys, (std::vector<int>{key::Escape}));
    EXPECT_EQ(insideKeys, 0);
}

} // namespace

namespace {

// A control that reports a wait stays readable while its form is disabled, in its own colours
// and in those it inherits; another control is drawn disabled as ever.
TEST(ReadableWhenDisabled, TheTextAndTheBarKeepTheirColoursWhileTheFormIsDisabled)
{
    Form form;
    Label stato(&form), altra(&form);
    ProgressBar barra(&form);
    for (Label *l : {&stato, &altra}) {
        l->setCaption(QStringLiteral("Programming the ECU, please wait... MMMMMMMM"));
        l->setGeometry(0, 0, 380, 30);
    }
    altra.move(0, 40);
    barra.setGeometry(0, 80, 380, 24);
    barra.setValue(50);
    keepReadableWhenDisabled(stato);
    keepReadableWhenDisabled(barra);
    ASSERT_TRUE(formtests::showActive(form));
    const double attivo = testsupport::ContrastoDisegnato(stato);
    const QColor evidenza = barra.palette().color(QPalette::Active, QPalette::Highlight);
    const double barraAttiva = testsupport::QuotaColore(barra, evidenza);
    EXPECT_GE(attivo, 4.5);
    EXPECT_GT(barraAttiva, 0.2) << "half the bar in the highlight colour";

    form.setEnabled(false);
    EXPECT_GE(testsupport::ContrastoDisegnato(stato), 4.5);
    EXPECT_NEAR(testsupport::QuotaColore(barra, evidenza), barraAttiva, 0.05);
    EXPECT_LT(testsupport::ContrastoDisegnato(altra), 4.5) << "the others are drawn disabled";
    EXPECT_FALSE(stato.isEnabled()) << "it still takes no input";

    // Colours given later, and inherited ones, are followed.
    stato.setForeColor(Rgb(0, 0, 160));
    EXPECT_EQ(stato.palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 160));
    QPalette p = form.palette();
    p.setColor(QPalette::WindowText, QColor(90, 0, 0));
    form.setPalette(p);
    EXPECT_EQ(barra.palette().color(QPalette::Disabled, QPalette::WindowText), barra.palette().color(QPalette::Active, QPalette::WindowText));
}

} // namespace

// A text box the focus is moved to by the keyboard or the program, or that a window opens on,
// has its whole text selected once GotFocus has run (which may change the text), so typing
// replaces it; a click leaves the cursor where it fell, and the focus given back leaves the
// selection as the installer left it.
TEST(TextBoxFocus, TheFocusMovedInSelectsTheTextAClickOrTheFocusGivenBackDoesNot)
{
    struct Caso { const char *nome; std::vector<Qt::FocusReason> ingressi; bool selezionato; };
    const Caso casi[] = {
        {"Tab", {Qt::TabFocusReason}, true},
        {"Backtab", {Qt::BacktabFocusReason}, true},
        {"Shortcut", {Qt::ShortcutFocusReason}, true},
        {"Program", {Qt::OtherFocusReason}, true},
        {"WindowOpening", {Qt::ActiveWindowFocusReason}, true},
        {"Click", {Qt::MouseFocusReason}, false},
        {"WindowActivatedAgain", {Qt::MouseFocusReason, Qt::ActiveWindowFocusReason}, false},
        {"PopupClosed", {Qt::MouseFocusReason, Qt::PopupFocusReason}, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Form form;
        TextBox box(&form);
        box.setText(QStringLiteral(" 350 "));
        box.GotFocus = [&box] { box.setText(box.Text().trimmed()); };
        for (Qt::FocusReason reason : c.ingressi) {
            box.setCursorPosition(1);
            QFocusEvent in(QEvent::FocusIn, reason);
            QApplication::sendEvent(&box, &in);
        }
        if (c.selezionato) {
            EXPECT_EQ(box.SelText(), QStringLiteral("350"));
        } else {
            EXPECT_EQ(box.SelLength(), 0);
        }
    }
}

// The program filling the box the focus is in (a value read from the ECU after the screen
// opened on the box) keeps its text selected while nothing was typed over it; once the
// installer typed, a text set by the program is not selected.
TEST(TextBoxFocus, ATextSetWhileNothingIsTypedComesInSelected)
{
    Form form;
    TextBox box(&form);
    box.show();
    ASSERT_TRUE(formtests::showActive(form));
    for (const char *prima : {"", "350"}) {
        SCOPED_TRACE(prima);
        box.setText(QString::fromLatin1(prima));
        box.clearFocus();
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        box.setText(QStringLiteral("400"));
        EXPECT_EQ(box.SelText(), QStringLiteral("400"));
        QTest::keyClicks(&box, QStringLiteral("5"));
        box.setText(QStringLiteral("420"));
        EXPECT_EQ(box.SelLength(), 0);
        EXPECT_EQ(box.Text(), QStringLiteral("420"));
    }
}

// A message box takes the keyboard from the window; the focus the program moves meanwhile
// (a refused value's box, a grid's bad cell) comes when the window is active again, and it is
// a focus moved to the control: GotFocus runs (a grid opens its editor there) and the text is
// selected. The control that had the focus when the box opened gets it back as it left it.
TEST(TextBoxFocus, TheFocusMovedBehindAMessageBox_IsTakenAsMoved_TheFocusKeptIsGivenBack)
{
    struct Caso { const char *nome; bool spostato; };
    for (const Caso &c : {Caso{"the focus kept", false}, Caso{"the focus moved meanwhile", true}}) {
        SCOPED_TRACE(c.nome);
        Form form;
        TextBox digitata(&form);
        TextBox rifiutata(&form);
        digitata.Move(0, 0, 1500, 300);
        rifiutata.Move(0, 600, 1500, 300);
        int entrate = 0, uscite = 0;
        rifiutata.GotFocus = [&] { ++entrate; };
        digitata.LostFocus = [&] { ++uscite; };
        ASSERT_TRUE(formtests::showActive(form));
        rifiutata.setText(QStringLiteral("26"));
        digitata.setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(&digitata, QStringLiteral("5"));
        ASSERT_EQ(digitata.SelLength(), 0);

        Form messaggio;
        ASSERT_TRUE(formtests::showActive(messaggio));
        ASSERT_FALSE(form.isActiveWindow());
        if (c.spostato)
            rifiutata.setFocus(Qt::OtherFocusReason);
        messaggio.hide();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

        if (c.spostato) {
            EXPECT_TRUE(rifiutata.hasFocus());
            EXPECT_EQ(entrate, 1);
            EXPECT_EQ(rifiutata.SelText(), QStringLiteral("26"));
        } else {
            EXPECT_TRUE(digitata.hasFocus());
            EXPECT_EQ(entrate, 0);
            EXPECT_EQ(uscite, 0);
            EXPECT_EQ(digitata.SelLength(), 0) << "what was typed is left as it was";
        }
    }
}

// The screen disabled while a read runs and enabled again gives the focus back to the box it
// opened on: the value read meanwhile comes in selected while nothing was typed; what the
// installer typed is left as it was.
TEST(TextBoxFocus, TheFocusGivenBackAfterARead_FindsTheValueReadSelected)
{
    for (bool digitato : {false, true}) {
        SCOPED_TRACE(digitato ? "typed before the read" : "nothing typed");
        Form form;
        Frame frame(&form);
        frame.Move(0, 0, 3000, 1500);
        TextBox box(&frame);
        box.Move(0, 0, 1500, 300);
        TextBox altra(&form);
        altra.Move(0, 2000, 1500, 300);
        ASSERT_TRUE(formtests::showActive(form));
        box.setText(QStringLiteral("7"));
        box.setFocus();
        if (digitato)
            QTest::keyClicks(&box, QStringLiteral("5"));
        QPointer<QWidget> kept;
        disableKeepingFocus(frame, kept);
        box.setText(QStringLiteral("9"));
        ASSERT_TRUE(enableGivingFocusBack(frame, kept));
        ASSERT_TRUE(box.hasFocus());
        EXPECT_EQ(box.SelText(), digitato ? QString() : QStringLiteral("9"));
    }
}
