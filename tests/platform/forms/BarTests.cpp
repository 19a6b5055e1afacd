// The toolbar with keyed buttons and the menu bar of item arrays.
#include "ShownForm.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Menu.h"
#include "platform/forms/Toolbar.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Toolbars, KeyedButtonsLaidOutFromTheLeftWithSeparatorsAndOneGroupPressed)
{
    Form form;
    Toolbar bar(&form);
    bar.Move(0, 0, 6000, 420);
    bar.Add("Start_Mem");
    bar.Add("", ToolbarButton::Style::Separator);
    // The references from Add are used after more buttons were added, so a button must keep its
    // address as the bar grows.
    ToolbarButton &inizio = bar.Add("Inizio", ToolbarButton::Style::Group);
    ToolbarButton &pausa = bar.Add("Pausa", ToolbarButton::Style::Group);
    ToolbarButton &fine = bar.Add("Fine", ToolbarButton::Style::Group);
    ToolbarButton &esci = bar.Add("Esci");
    ASSERT_TRUE(formtests::showActive(form));

    EXPECT_EQ(&bar.Buttons("Pausa"), &pausa);
    EXPECT_THROW(bar.Buttons("Nessuno"), std::out_of_range);
    // The separator was added with an empty key, so a lookup by that key must fail rather than
    // return it.
    EXPECT_THROW(bar.Buttons(""), std::out_of_range) << "a separator has no key";
    // One button width for Start_Mem plus a quarter of a width for the separator.
    EXPECT_NEAR(inizio.Left(), bar.Buttons("Start_Mem").Left() + bar.ButtonWidth() + bar.ButtonWidth() / 4, 15);
    const int esciPrima = esci.Left();
    pausa.setVisible(false);
    EXPECT_NEAR(esci.Left(), esciPrima - bar.ButtonWidth(), 15) << "a hidden button takes no room";
    EXPECT_NEAR(fine.Left(), inizio.Left() + bar.ButtonWidth(), 15);

    // Pressing one button of the group releases the one pressed before it.
    fine.setValue(true);
    inizio.setValue(true);
    EXPECT_FALSE(fine.Value());
    EXPECT_TRUE(inizio.Value());

    esci.setToolTipText("Exit");
    EXPECT_EQ(esci.ToolTipText(), "Exit");
    std::vector<QString> premuti;
    bar.ButtonClick = [&](const QString &key) { premuti.push_back(key); };
    QTest::mouseClick(&esci, Qt::LeftButton);
    // The click that follows must go unreported, which is why Esci appears once in the list.
    esci.setEnabled(false);
    QTest::mouseClick(&esci, Qt::LeftButton);
    QTest::mouseClick(&fine, Qt::LeftButton);
    EXPECT_EQ(premuti, (std::vector<QString>{"Esci", "Fine"}));
    // A click on a group button presses it as well as reporting its key.
    EXPECT_TRUE(fine.Value());
}

TEST(Menus, TitlesAndEntriesAsArraysWithCaptionsSeparatorsEnablingAndShortcuts)
{
    Form form;
    MenuBar bar(&form);
    ControlArray<MenuItem> titoli("MenuP"), voci("MenuReg");
    MenuItem &titolo = bar.AddTitle(titoli, 0);
    for (int i = 0; i < 3; ++i)
        bar.AddItem(titolo, voci, i);
    // The parent must be a title, and voci(0) is an entry. The count of 3 below shows that the
    // refused call added nothing to the drop-down.
    EXPECT_THROW(bar.AddItem(voci(0), voci, 5), std::invalid_argument);
    titolo.setCaption("&Registrazione");
    voci(0).setCaption("&Inizio");
    // A caption of a single hyphen makes the entry a separator, yet Caption still gives the hyphen
    // back.
    voci(1).setCaption("-");
    voci(2).setCaption("&Fine");
    voci(2).setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
    // Shortcuts are delivered to the active window, so the form has to be shown and active before
    // the key presses.
    ASSERT_TRUE(formtests::showActive(form));

    EXPECT_EQ(titoli(0).menu()->actions().size(), 3);
    EXPECT_TRUE(voci(1).IsSeparator());
    EXPECT_EQ(voci(1).Caption(), "-");
    EXPECT_TRUE(voci(1).action().text().isEmpty()) << "drawn as a line, not as a heading \"-\"";
    EXPECT_EQ(voci(2).Caption(), "&Fine");
    int fine = 0, inizio = 0;
    voci(2).Click = [&] { ++fine; };
    voci(0).Click = [&] { ++inizio; };
    QTest::keyClick(&form, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(fine, 1) << "the shortcut with the drop-down closed";
    voci(2).setEnabled(false);
    QTest::keyClick(&form, Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(fine, 1) << "not while disabled";
    // Triggers the action directly, so the drop-down need not be opened to check that Click runs.
    voci(0).action().trigger();
    EXPECT_EQ(inizio, 1);
    voci(0).setVisible(false);
    EXPECT_FALSE(voci(0).Visible());
}

} // namespace
