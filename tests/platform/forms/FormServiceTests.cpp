// Control arrays, timers, modal answers, the hourglass and the beep.
#include "ShownForm.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Pointer.h"
#include "platform/forms/Timer.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks the form services by driving them from code. Control arrays are loaded and addressed by
// index, timers are ticked by hand through elapse() so that no test waits for real time, and
// handlers are lambdas assigned to members such as Tick and Unload. A modal test queues its answer
// with a zero-delay QTimer before it calls showModal, because that call returns only once the form
// is answered or closed, so the checks inside the callback run during it. The cursor and the beep
// counter outlive a single test, so their tests start from a reset or a baseline.
TEST(ControlArrays, ControlsAreFoundByNameAndIndex)
{
    Form form;
    ControlArray<Label> labels("LTarImpianto");
    // The indexes have gaps on purpose: four loads give Count 4 but UBound 41, so a loop from
    // LBound to UBound has to ask contains() first, as labels(2) throws.
    for (int k : {0, 1, 13, 41})
        labels.Load(k, &form).setCaption(QString::number(k));
    EXPECT_EQ(labels(13).Caption(), "13");
    EXPECT_EQ(labels(41).Index(), 41);
    EXPECT_EQ(labels.Count(), 4);
    EXPECT_EQ(labels.LBound(), 0);
    EXPECT_EQ(labels.UBound(), 41);
    EXPECT_THROW(labels(2), std::out_of_range);
    EXPECT_THROW(labels.Load(1, &form), std::invalid_argument);

    // findControl answers nullptr for a missing index, where the array's own call operator throws.
    EXPECT_EQ(findControl(&form, "LTarImpianto", 13), &labels(13));
    EXPECT_EQ(findControl(&form, "LTarImpianto", 7), nullptr);
    Label alone(&form);
    alone.setObjectName("Segnalazione");
    EXPECT_EQ(findControl(&form, "Segnalazione"), &alone);
    EXPECT_EQ(alone.Index(), -1);

    labels.Unload(13);
    EXPECT_FALSE(labels.contains(13));
    EXPECT_EQ(labels.indexes(), (std::vector<int>{0, 1, 41}));
}

TEST(ControlArrays, AControlLoadedOnAShownFormIsShownToo)
{
    Form form;
    ControlArray<Label> labels("LabInj");
    labels.Load(0, &form);
    ASSERT_TRUE(formtests::showActive(form));
    // Qt leaves a child added to a visible parent hidden until it is shown, so Load has to show
    // this one itself; index 0 came before the form was shown.
    labels.Load(1, &form);
    EXPECT_TRUE(labels(0).isVisible());
    EXPECT_TRUE(labels(1).isVisible());
    EXPECT_TRUE(labels(1).Visible());
}

TEST(ControlArrays, OneHandlerServesTheArrayWithTheIndex)
{
    Form form;
    ControlArray<OptionButton> options("AbilSensTPS");
    options.Load(0, &form);
    options.Load(1, &form);
    std::vector<int> clicked;
    // The handler gets the index first, then the event's own arguments; reference arguments must
    // stay references on the way, or the change to ascii below would be lost.
    options.connect(&OptionButton::Click, [&](int index) { clicked.push_back(index); });
    ControlArray<TextBox> fields("LimGiri");
    fields.Load(5, &form);
    std::vector<std::pair<int, int>> typed;
    fields.connect(&TextBox::KeyPress, [&](int index, int &ascii) {
        typed.emplace_back(index, ascii);
        ascii = 0;
    });

    options(1).setValue(true);
    options(0).setValue(true);
    int key = 'a';
    fields(5).KeyPress(key);
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    EXPECT_EQ(typed, (std::vector<std::pair<int, int>>{{5, 'a'}}));
    EXPECT_EQ(key, 0) << "the handler's change reaches the caller";
}

TEST(Timers, IntervalZeroStopsAndElapseTicksOnlyARunningTimer)
{
    Timer timer;
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    EXPECT_TRUE(timer.Enabled()) << "a new timer is enabled with interval 0";
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.elapse());

    timer.setInterval(500);
    EXPECT_TRUE(timer.isRunning());
    EXPECT_TRUE(timer.elapse());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.elapse());
    timer.setEnabled(true);
    timer.setInterval(0);
    // Enabled and the interval are independent: a timer runs only with both set. Of the four
    // elapse() calls here one ticks.
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.isRunning());
    EXPECT_FALSE(timer.elapse());
    EXPECT_EQ(ticks, 1);
}

TEST(Timers, ATickMayStopItsOwnTimer)
{
    Timer timer;
    timer.setInterval(100);
    int ticks = 0;
    timer.Tick = [&] {
        ++ticks;
        timer.setEnabled(false);
    };
    // The result says that the tick ran, not that the timer is still running after it.
    EXPECT_TRUE(timer.elapse());
    EXPECT_FALSE(timer.elapse());
    EXPECT_EQ(ticks, 1);
}

TEST(Events, AHandlerMayReplaceItselfWhileItRuns)
{
    Timer timer;
    timer.setInterval(10);
    std::vector<std::string> ran;
    const std::string name = "first";
    // name is captured by value and so lives inside the handler. The assignment in the body would
    // destroy it in mid-run if elapse() called the member directly instead of keeping the running
    // handler alive.
    timer.Tick = [&ran, &timer, name] {
        timer.Tick = [&ran] { ran.push_back("second"); };
        ran.push_back(name); // the running handler's captures are still there
    };
    timer.elapse();
    timer.elapse();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST(ModalForms, ShowModalReturnsTheAnswerGivenOrTheClosedAnswer)
{
    Form dialog;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isModalShown());
        EXPECT_TRUE(dialog.isVisible());
        dialog.endModal(6);
    });
    // The argument is the answer for a form closed without endModal: 6 was given here, while the
    // plain close below yields 99.
    EXPECT_EQ(dialog.showModal(99), 6);
    EXPECT_FALSE(dialog.isVisible());

    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.showModal(99), 99);

    bool keepOpen = true;
    int unloads = 0;
    // Unload is asked at each close. The refused close leaves showModal waiting, the second ends
    // it with 2, hence two unloads.
    dialog.Unload = [&](bool &cancel) {
        ++unloads;
        cancel = keepOpen;
    };
    QTimer::singleShot(0, &dialog, [&] {
        dialog.close(); // refused
        EXPECT_TRUE(dialog.isVisible());
        keepOpen = false;
        dialog.close();
    });
    EXPECT_EQ(dialog.showModal(2), 2);
    EXPECT_EQ(unloads, 2);
}

// With no window manager to give the keyboard back: a modal form gone, the keys go to the
// modal form still open under it, and once that one is gone to the window that had them, on
// the control that had the focus there; a window that took the keyboard meanwhile keeps it.
TEST(ModalForms, TheKeyboardGoesBackToTheModalBelow_ThenToTheWindowBefore)
{
    Form finestra;
    TextBox casella(&finestra);
    TextBox altra(&finestra);
    finestra.resize(400, 300);
    finestra.show();
    finestra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    casella.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &casella);

    Form sotto, sopra;
    TextBox casellaSotto(&sotto);
    QWidget *attivaDopoSopra = nullptr;
    QWidget *fuocoDopoSopra = nullptr;
    QTimer::singleShot(0, &sotto, [&] {
        casellaSotto.setFocus();
        QTimer::singleShot(0, &sopra, [&] { sopra.endModal(1); });
        sopra.showModal(0);
        // The window system takes the request in with the next events, as the next key.
        (void)QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 1000);
        // Sampled before sotto ends, since the active window changes again afterwards.
        attivaDopoSopra = QApplication::activeWindow();
        fuocoDopoSopra = QApplication::focusWidget();
        sotto.endModal(1);
    });
    sotto.showModal(0);
    EXPECT_EQ(attivaDopoSopra, &sotto);
    EXPECT_EQ(fuocoDopoSopra, &casellaSotto);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &finestra; }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), &casella);

    // A window active when the modal one goes keeps the keyboard.
    Form ancora;
    ancora.resize(100, 100);
    Form dialogo;
    QTimer::singleShot(0, &dialogo, [&] {
        ancora.show();
        ancora.activateWindow();
        dialogo.endModal(1);
    });
    dialogo.showModal(0);
    // A fixed wait, because the point is that nothing happens: a late return of the keyboard to
    // another window has 50 ms to show up and fail the check.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &ancora);
}

TEST(Pointer, HourglassShownTwiceNeedsOneReset)
{
    resetPointer();
    // Qt stacks override cursors, so two plain pushes would need two restores; one reset must
    // leave none.
    showHourglass();
    showHourglass();
    EXPECT_TRUE(hourglassShown());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    resetPointer();
    EXPECT_FALSE(hourglassShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Pointer, BeepsAreCounted)
{
    const int before = beepCount();
    beep();
    beep();
    EXPECT_EQ(beepCount(), before + 2);
}

} // namespace
