// Values of the simple controls and the Click they raise, from the user and from code.
#include "ShownForm.h"
#include "platform/forms/Controls.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// An insertion shifts the choice without choosing again: ListIndex moves with the chosen item,
// while Click is kept for a real change of choice.
TEST(ComboBoxValues, AddingItemsKeepsListIndexAtMinusOneAndRaisesNoClick)
{
    ComboBox combo;
    int clicks = 0;
    combo.Click = [&] { ++clicks; };
    combo.AddItem("LPG");
    combo.AddItem("CNG");
    combo.AddItem("LIQUID", 0);
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.ListCount(), 3);
    EXPECT_EQ(combo.List(0), "LIQUID");
    EXPECT_EQ(clicks, 0);

    // The list now reads LIQUID, LPG, CNG, so index 1 is LPG. HVP put in at 0 pushes LPG to 2, and
    // clicks stays at the 1 that setListIndex raised.
    combo.setListIndex(1);
    combo.AddItem("HVP", 0); // before the chosen item: the choice follows its item
    EXPECT_EQ(combo.ListIndex(), 2);
    EXPECT_EQ(combo.Text(), "LPG");
    EXPECT_EQ(clicks, 1);
}

TEST(ComboBoxValues, SettingListIndexFromCodeRaisesClickEvenWhileDisabled)
{
    ComboBox combo;
    combo.AddItem("a");
    combo.AddItem("b");
    std::vector<std::pair<int, bool>> seen; // index, Enabled at the time
    // Reading the index and Enabled inside the handler shows that the new index is already in
    // place when Click runs, and that a disabled combo still raises it.
    combo.Click = [&] { seen.emplace_back(combo.ListIndex(), combo.Enabled()); };
    combo.setListIndex(1);
    combo.setEnabled(false);
    combo.setListIndex(0);
    combo.setEnabled(true);
    combo.setListIndex(0); // no change, no Click
    combo.setListIndex(-1);
    // Five calls that could raise Click or look like it leave three entries: setEnabled raises
    // none, the second 0 changes nothing, and going to -1 counts as a change.
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {0, false}, {-1, true}};
    EXPECT_EQ(seen, expected);
    // With two items the highest index is 1, so 2 is the first value refused.
    EXPECT_THROW(combo.setListIndex(2), std::out_of_range);
}

TEST(ComboBoxValues, ItemDataTravelsWithItsItem)
{
    ComboBox combo;
    combo.AddItem("first");
    combo.setItemData(0, 0x40);
    // Inserting at 0 moves "first" to row 1 together with its 0x40. The 7 then goes to the new row
    // 0, and removing that row brings 0x40 back to 0.
    combo.AddItem("zero", 0);
    combo.setItemData(0, 7);
    EXPECT_EQ(combo.ItemData(0), 7);
    EXPECT_EQ(combo.ItemData(1), 0x40);
    combo.RemoveItem(0);
    EXPECT_EQ(combo.ItemData(0), 0x40);
    EXPECT_THROW(combo.ItemData(3), std::out_of_range);
}

TEST(ComboBoxValues, LockedListIgnoresTheUserButNotTheCode)
{
    // The form is declared before its child so that the child is destroyed first and leaves its
    // parent. In the reverse order Qt's parent would delete an object that lives on the stack.
    Form form;
    ComboBox combo(&form);
    combo.AddItem("a");
    combo.AddItem("b");
    combo.setListIndex(0);
    ASSERT_TRUE(formtests::showActive(form));
    // hasFocus below can hold only in the active window, so showActive has to succeed before this
    // call.
    combo.setFocus();
    combo.setLocked(true);
    QTest::keyClick(&combo, Qt::Key_Down);
    QTest::mouseClick(&combo, Qt::LeftButton);
    EXPECT_EQ(combo.ListIndex(), 0);
    EXPECT_TRUE(combo.hasFocus());
    combo.setListIndex(1);
    EXPECT_EQ(combo.ListIndex(), 1);
    // Key_Up moves the choice from 1 to 0 once unlocked, which shows that keys do reach the combo
    // and that the lock was what stopped Key_Down.
    combo.setLocked(false);
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.ListIndex(), 0);
}

TEST(ListBoxValues, ListIndexFromCodeRaisesClickAndMultiSelectKeepsSelections)
{
    ListBox list;
    int clicks = 0;
    list.Click = [&] { ++clicks; };
    for (const char *t : {"one", "two", "three"})
        list.AddItem(t);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    list.setListIndex(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.Text(), "three");
    list.setItemData(1, 99);
    EXPECT_EQ(list.ItemData(1), 99);
    // Row 2 is the chosen one, so its removal leaves no choice: ListIndex drops to -1 and that
    // change raises the second Click.
    list.RemoveItem(2);
    EXPECT_EQ(list.ListIndex(), -1) << "the chosen item went";
    EXPECT_EQ(clicks, 2);

    list.setMultiSelect(true);
    list.setSelected(0, true);
    // Selecting row 1 must leave row 0 selected, which a single-choice list would not do.
    list.setSelected(1, true);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_TRUE(list.Selected(1));
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(ListBoxValues, CheckStyle_ItemCheckOnEveryChangeOfACheck_NotWhenQuietOrForTheText)
{
    ListBox list;
    list.setCheckStyle(true);
    std::vector<std::pair<int, bool>> seen;
    // The handler reads the check back through Checked, so the new state has to be stored before
    // ItemCheck is raised.
    list.ItemCheck = [&](int row) { seen.emplace_back(row, list.Checked(row)); };
    for (const char *t : {"one", "two"})
        list.AddItem(t);
    EXPECT_FALSE(list.Checked(0));
    EXPECT_TRUE(seen.empty()) << "adding raises nothing";
    list.setChecked(1, true);
    // Row 1 is already checked, so this call adds nothing to seen.
    list.setChecked(1, true);
    list.item(0)->setCheckState(Qt::Checked);   // as the user's click does
    // Qt reports a changed text as an item change just like a changed check. The list has to tell
    // them apart, or a third entry would appear here.
    list.item(0)->setText(QStringLiteral("uno"));
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{1, true}, {0, true}}));
    {
        const QSignalBlocker quiet(&list);
        list.setChecked(0, false);
    }
    // This text change comes after row 0 was unchecked under the blocker. If the list still
    // remembered the old check, it would take the difference for a new change and raise ItemCheck
    // now.
    list.item(0)->setText(QStringLiteral("one"));
    EXPECT_FALSE(list.Checked(0));
    EXPECT_EQ(seen.size(), 2u) << "a check set quietly is not raised later";
    EXPECT_THROW(list.Checked(2), std::out_of_range);
    EXPECT_THROW(list.setChecked(-1, true), std::out_of_range);
}

TEST(CheckBoxValues, ValueFromCodeRaisesClickAndTheUserMovesBetweenZeroAndOne)
{
    Form form;
    CheckBox box(&form);
    std::vector<int> seen;
    box.Click = [&] { seen.push_back(box.Value()); };
    box.setValue(2);
    box.setValue(1);
    box.setValue(1); // unchanged: no Click
    ASSERT_TRUE(formtests::showActive(form));
    QTest::mouseClick(&box, Qt::LeftButton);
    QTest::mouseClick(&box, Qt::LeftButton);
    box.setValue(2);
    // From 2 the user's click goes to 1, not 0. The whole trace is 2 and 1 by code, 0 and 1 by two
    // clicks, 2 by code, 1 by the last click.
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 0, 1, 2, 1}));
    EXPECT_THROW(box.setValue(3), std::out_of_range);
}

TEST(OptionButtonValues, OptionsOfOneContainerFormAGroupAndCodeRaisesClick)
{
    Form form;
    Frame groupA(&form);
    Frame groupB(&form);
    OptionButton a0(&groupA), a1(&groupA), b0(&groupB);
    std::string log;
    a0.Click = [&] { log += "a0 "; };
    a1.Click = [&] { log += "a1 "; };
    b0.Click = [&] { log += "b0 "; };
    a0.setValue(true);
    b0.setValue(true);
    // Setting a1 clears a0 in the same frame, yet the log gains only "a1 ": an option that is
    // switched off by its group raises no Click.
    a1.setValue(true);
    EXPECT_FALSE(a0.Value());
    EXPECT_TRUE(b0.Value()) << "another container's group is untouched";
    a1.setValue(true); // already set: no Click
    EXPECT_EQ(log, "a0 b0 a1 ");
}

TEST(TextBoxValues, ChangeMaxLengthLockedAndSelection)
{
    Form form;
    TextBox box(&form);
    int changes = 0;
    box.Change = [&] { ++changes; };
    box.setText("1200");
    EXPECT_EQ(changes, 1) << "text set by code raises Change";
    // A MaxLength of 0 sets no limit, as the four characters already taken show.
    EXPECT_EQ(box.MaxLength(), 0);
    box.setMaxLength(4);
    ASSERT_TRUE(formtests::showActive(form));
    box.setFocus();
    // The cursor goes to the end of a box that is already full at 4 characters, so the typed 5 is
    // dropped.
    box.setSelStart(4);
    QTest::keyClicks(&box, "5");
    EXPECT_EQ(box.Text(), "1200") << "no room beyond MaxLength";

    // Two characters from position 1 of 1200 are "20". Typing 9 replaces them, giving 1, 9, 0.
    box.setSelStart(1);
    box.setSelLength(2);
    EXPECT_EQ(box.SelText(), "20");
    EXPECT_EQ(box.SelStart(), 1);
    EXPECT_EQ(box.SelLength(), 2);
    QTest::keyClicks(&box, "9");
    EXPECT_EQ(box.Text(), "190");

    box.setLocked(true);
    // Three characters leave room for one more under MaxLength 4, so it is the lock that refuses
    // the 7.
    QTest::keyClicks(&box, "7");
    EXPECT_EQ(box.Text(), "190");
    box.selectAllText();
    EXPECT_EQ(box.SelLength(), 3) << "a locked box still selects";
    box.setText("55");
    EXPECT_EQ(box.Text(), "55") << "code still writes a locked box";
}

TEST(RangeValues, ScrollBarSliderAndProgressHoldTheirLimits)
{
    ScrollBar bar;
    Slider slider(Qt::Vertical);
    ProgressBar progress;
    int changes = 0;
    bar.Change = [&] { ++changes; };
    // Raising Min to 10 pushes the value up to it and counts as the first Change. Setting Max
    // moves nothing, 15 is the second, and 99 held at 20 is the third.
    bar.setMin(10);
    bar.setMax(20);
    bar.setValue(15);
    bar.setValue(99);
    EXPECT_EQ(bar.Value(), 20);
    EXPECT_EQ(changes, 3) << "the Min move, 15 and the held 20";
    slider.setMin(0);
    slider.setMax(5);
    slider.setValue(-3);
    EXPECT_EQ(slider.Value(), 0);
    progress.setMin(0);
    progress.setMax(100);
    progress.setValue(140);
    EXPECT_EQ(progress.Value(), 100);
    progress.setValue(-1);
    EXPECT_EQ(progress.Value(), 0);
}

TEST(RangeValues, MinAboveMax_TheLeftEndIsMin_ValuesHeldBetweenThem)
{
    Slider slider;
    slider.setMin(900);
    slider.setMax(-900);
    EXPECT_EQ(slider.Min(), 900);
    EXPECT_EQ(slider.Max(), -900);
    // Each pair is the value set and the value held. With Min 900 and Max -900 the limits still
    // act as numbers: -950 stops at -900 and 1000 at 900.
    const struct { int valore; int tenuto; } casi[] = {{900, 900}, {-950, -900}, {450, 450}, {1000, 900}};
    for (const auto &c : casi) {
        slider.setValue(c.valore);
        EXPECT_EQ(slider.Value(), c.tenuto) << c.valore;
    }
    // The left end of the Qt range stands for Min.
    slider.setValue(900);
    // Value() speaks in the control's own Min and Max, value() in Qt's positions. Here the largest
    // number, 900, sits at Qt's minimum because it is Min.
    EXPECT_EQ(slider.value(), slider.minimum());
    // Back to a plain range.
    slider.setMin(-900);
    // Until this call both limits are -900. Afterwards Min is below Max, and Value() and value()
    // agree again.
    slider.setMax(900);
    slider.setValue(100);
    EXPECT_EQ(slider.Value(), 100);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(slider.minimum(), -900);
}

TEST(ButtonClicks, AButtonClickRaisesClickOnlyWhenEnabled)
{
    Form form;
    CommandButton button(&form);
    Label label(&form);
    int clicks = 0, labelClicks = 0;
    button.Click = [&] { ++clicks; };
    label.Click = [&] { ++labelClicks; };
    button.setCaption("&ESCI");
    // The ampersand marks the shortcut letter for Qt, and Caption gives it back as written.
    EXPECT_EQ(button.Caption(), "&ESCI");
    ASSERT_TRUE(formtests::showActive(form));
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Only the button was disabled, so the label in the same form still counts its click.
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(labelClicks, 1);
}

} // namespace

namespace {

TEST(ButtonClicks, EnterAndSpaceOnTheFocusedButtonClickIt)
{
    Form form;
    CommandButton button(&form);
    int clicks = 0;
    button.Click = [&] { ++clicks; };
    ASSERT_TRUE(formtests::showActive(form));
    // Both keys go to the focused button, and each must count as one click.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST(QuietSetting, AHandlerTestingEnabledDoesNothingForAValueSetQuietly)
{
    ComboBox combo;
    combo.AddItem("a");
    combo.AddItem("b");
    int actions = 0;
    combo.Click = [&] {
        // Click is raised on a disabled combo too, so this test in the handler is what makes a
        // quiet change do nothing.
        if (combo.Enabled())
            ++actions;
    };
    combo.setEnabled(false);
    // The combo is disabled before the call and enabled after it: setQuietly ends by enabling the
    // control, whatever its state was before.
    setQuietly(combo, [&] { combo.setListIndex(1); });
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(combo.Enabled()) << "enabled again afterwards";
    combo.setListIndex(0);
    EXPECT_EQ(actions, 1);
}

TEST(FormVisibility, AFormIsVisibleOnceShown)
{
    Form form;
    EXPECT_FALSE(form.Visible());
    form.show();
    EXPECT_TRUE(form.Visible());
    form.hide();
    EXPECT_FALSE(form.Visible());
}

} // namespace
