// Tab strips, grids, tree views, file and drive lists, folder trees, picture boxes and lines.
#include "ShownForm.h"
#include "support/TempFolder.h"
#include "platform/forms/FileControls.h"
#include "platform/forms/Grid.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TabStrip.h"
#include "platform/forms/TreeView.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Drives the richer controls both from code and with synthesised mouse and key input, then
// compares their state with the ordered record written by the handlers. The handlers are lambdas
// assigned to members, mostly after the setup so that setup calls leave no entries. Tests that
// send input to a form require showActive to succeed first, because focus and keys need an active
// window. The drawing tests set a user scale on a picture box, draw in it and read single pixels
// back with Point, while grids and frames report mouse positions in twips.
TEST(TabStrips, ChangingTheTabRaisesClickWithThePreviousTab)
{
    TabStrip tabs;
    Panel &petrol = tabs.AddTab("BENZINA");
    tabs.AddTab("ARRICCHIMENTO");
    tabs.AddTab("STATO");
    std::vector<int> previous;
    tabs.Click = [&](int before) { previous.push_back(before); };
    EXPECT_EQ(tabs.Tab(), 0);
    // Click carries the tab that was left, not the new one: going from 0 to 2 reports 0, and from
    // 2 to 1 reports 2. Hiding tab 0 in between reports nothing, as tab 2 is current.
    tabs.setTab(2);
    tabs.setTabEnabled(1, false);
    EXPECT_FALSE(tabs.TabEnabled(1));
    tabs.setTabVisible(0, false);
    EXPECT_FALSE(tabs.TabVisible(0));
    // A disabled tab can still be chosen from code.
    tabs.setTab(1);
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    // Hiding a tab does not renumber the others, so index 0 still leads to the panel returned by
    // AddTab.
    EXPECT_EQ(&tabs.Page(0), &petrol);
    EXPECT_EQ(tabs.TabCaption(2), "STATO");
    EXPECT_THROW(tabs.setTab(3), std::out_of_range);
}

TEST(Grids, CellTextColoursAndTheSelectedRange)
{
    Grid grid;
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.setRows(5);
    grid.setCols(4);
    grid.setTextMatrix(0, 1, "500");
    grid.setTextMatrix(3, 2, "12.5");
    EXPECT_EQ(grid.TextMatrix(3, 2), "12.5");
    EXPECT_THROW(grid.TextMatrix(5, 0), std::out_of_range);

    // The current cell has to be set before the far corner: setting Row collapses the block, so a
    // setRow after setRowSel would throw the range away.
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(3);
    grid.setColSel(2);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.selectedItems().size(), 6) << "rows 1-3, columns 1-2";

    grid.setCellBackColor(colour::Red); // one cell: the current one
    EXPECT_EQ(grid.cellBackColor(1, 1), colour::Red);
    EXPECT_NE(grid.cellBackColor(3, 2), colour::Red);
    // With Repeat a cell colour goes to the whole block, rows 1-3 and columns 1-2, instead of the
    // current cell alone; cell (4,3) lies outside it and keeps its colour.
    grid.setFillStyle(Grid::FillStyle::Repeat);
    grid.setCellForeColor(colour::Green);
    EXPECT_EQ(grid.cellForeColor(3, 2), colour::Green);
    EXPECT_EQ(grid.cellForeColor(2, 1), colour::Green);
    EXPECT_NE(grid.cellForeColor(4, 3), colour::Green);

    grid.setRow(2); // setting Row collapses the range
    EXPECT_EQ(grid.RowSel(), 2);
    // Setting only the row also pulls the column end back, from 2 to the current column 1.
    EXPECT_EQ(grid.ColSel(), 1);
    grid.setColWidth(0, 1500);
    EXPECT_EQ(grid.ColWidth(0), 1500);
}

TEST(Grids, CellAlignment_ValuesAndFixedCellsByColumn_AlsoForRowsAddedLater)
{
    Grid grid;
    grid.setCols(3);
    EXPECT_EQ(grid.cellAlignment(1, 1), Grid::Alignment::LeftCenter);
    // Both alignments are set while the grid has two rows. Row 2 is added afterwards, so the grid
    // must remember them by column and apply them to new cells.
    grid.setColAlignment(1, Grid::Alignment::RightCenter);
    grid.setFixedAlignment(1, Grid::Alignment::CenterCenter);
    grid.setRows(3);
    EXPECT_EQ(grid.cellAlignment(0, 1), Grid::Alignment::CenterCenter);
    EXPECT_EQ(grid.cellAlignment(2, 1), Grid::Alignment::RightCenter);
    // Column 0 is fixed, so the fixed alignment reaches its value rows too, not just the header
    // row.
    grid.setFixedAlignment(0, Grid::Alignment::CenterCenter);
    EXPECT_EQ(grid.cellAlignment(2, 0), Grid::Alignment::CenterCenter) << "a fixed column";
    EXPECT_EQ(grid.cellAlignment(2, 2), Grid::Alignment::LeftCenter);
    // The item itself is checked as well, because the view paints from the item's Qt alignment and
    // not from the grid's own value.
    EXPECT_EQ(grid.item(2, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(grid.item(0, 1)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_THROW(grid.setColAlignment(3, Grid::Alignment::RightTop), std::out_of_range);
}

// A 4 x 4 grid on a form, for the user's clicks.
struct GridOnForm
{
    // The form must be declared before the grid: members are destroyed in reverse order, so the
    // grid leaves its parent first. The other way round the form would try to delete a child that
    // is not on the heap.
    Form form;
    Grid grid{&form};
    GridOnForm()
    {
        grid.setRows(4);
        grid.setCols(4);
        // The cells the tests click must lie within this size, since a click is sent to the centre
        // of a cell's visible rectangle.
        grid.resize(380, 280);
    }
};

TEST(Grids, TheUsersClickMovesTheCurrentCellAndRaisesClick)
{
    GridOnForm g;
    Grid &grid = g.grid;
    ASSERT_TRUE(formtests::showActive(g.form));
    int clicks = 0;
    grid.Click = [&] { ++clicks; };
    const QRect cell = grid.visualItemRect(grid.item(2, 3));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport; sent to the
    // grid itself it would be off by the frame.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.RowSel(), 2);
}

TEST(Grids, RowColChangeComesWithEveryMoveOfTheCurrentCell_ByCodeOrByTheUser)
{
    GridOnForm g;
    Grid &grid = g.grid;
    ASSERT_TRUE(formtests::showActive(g.form));
    std::vector<std::pair<int, int>> moves;
    int selections = 0;
    // The handler reads the grid back, so each entry also proves that the new cell is already
    // current when the event comes.
    grid.RowColChange = [&] { moves.push_back({grid.Row(), grid.Col()}); };
    grid.SelChange = [&] { ++selections; };
    grid.setRow(2);
    grid.setRow(2);       // no move
    grid.setCol(3);
    grid.setRowSel(3);    // the range grows, the current cell stays
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(1, 2)).center());
    // The moves start from cell (1,1). The click changes row and column together and still makes
    // one entry, (1,2), with no halfway cell such as (1,3).
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 1}, {2, 3}, {1, 2}}));
    // Growing the range counts as a selection change although it is no move. Only a lower bound is
    // checked, so extra SelChange events do not fail the test.
    EXPECT_GE(selections, 4);
    grid.setCellAlignment(0, 1, Qt::AlignCenter);
    EXPECT_EQ(grid.item(0, 1)->textAlignment(), int(Qt::AlignCenter));
}

TEST(Grids, AClickThatGivesTheFocus_MakesTheClickedCellCurrentBeforeGotFocus_WithItsPlace)
{
    GridOnForm g;
    Grid &grid = g.grid;
    QLineEdit elsewhere(&g.form);
    // Placed below the grid's 280 pixels, so that it covers no cell.
    elsewhere.move(0, 300);
    ASSERT_TRUE(formtests::showActive(g.form));
    elsewhere.setFocus();
    std::vector<std::pair<int, int>> seen;
    // Qt passes the focus on before the view handles the mouse press, so a focus event simply
    // forwarded would still show the old cell. Code that places an editor over the current cell in
    // GotFocus depends on this order.
    grid.GotFocus = [&] { seen.push_back({grid.Row(), grid.Col()}); };
    const QRect cell = grid.visualItemRect(grid.item(3, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 2}}));
    // The current cell's place in twips, from the grid's own edge.
    const QRect place = cell.translated(grid.viewport()->pos());
    EXPECT_EQ(grid.CellLeft(), pixelsToTwips(place.left()));
    EXPECT_EQ(grid.CellTop(), pixelsToTwips(place.top()));
    EXPECT_EQ(grid.CellWidth(), pixelsToTwips(place.width()));
    EXPECT_EQ(grid.CellHeight(), pixelsToTwips(place.height()));
    // The focus given by code is told at once, on the cell set.
    elsewhere.setFocus();
    // The cell is moved while the grid is without focus, which raises no GotFocus; the setFocus
    // that follows adds the one entry that brings the count to 2.
    grid.setRow(1);
    grid.setCol(1);
    grid.setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(seen.back(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(Grids, ADragOfTheUser_TheSelectionEndFollowsTheCellUnderTheMouse)
{
    GridOnForm g;
    Grid &grid = g.grid;
    ASSERT_TRUE(formtests::showActive(g.form));
    QWidget *v = grid.viewport();
    auto centre = [&](int row, int col) { return grid.visualItemRect(grid.item(row, col)).center(); };
    QTest::mousePress(v, Qt::LeftButton, {}, centre(1, 1));
    for (int col : {2, 3}) {
        // A move has no button of its own, hence NoButton; the held left button goes in the
        // buttons argument, and without it the view would take this for hovering and not for a
        // drag.
        QMouseEvent move(QEvent::MouseMove, centre(1, col), v->mapToGlobal(centre(1, col)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(v, &move);
    }
    QTest::mouseRelease(v, Qt::LeftButton, {}, centre(1, 3));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    // The drag stays in row 1, so only the column end moves, from 1 through 2 to 3, while the
    // current cell remains where the press was.
    EXPECT_EQ(grid.RowSel(), 1);
    EXPECT_EQ(grid.ColSel(), 3);
}

TEST(TextAreas, LinesSetWithEitherLineEndReadBackWithNewLines)
{
    TextArea box;
    box.setText("- P1105 -\r\nGas 100.0 mbar\r\nCount 3");
    EXPECT_EQ(box.Text(), "- P1105 -\nGas 100.0 mbar\nCount 3");
    // Each carriage return and line feed pair makes one break: three lines give three blocks, with
    // no empty ones between them.
    EXPECT_EQ(box.document()->blockCount(), 3);
    box.setLocked(true);
    EXPECT_TRUE(box.Locked());
}

TEST(Grids, LeaveCellComesBeforeTheCurrentCellMoves_ByTheUserOrByCode_MouseDownFirst)
{
    Form form;
    Grid grid(&form);
    // Without fixed cells, row 0 and column 0 are ordinary ones, which lets the test move the
    // current cell to column 0 at the end.
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setRows(4);
    grid.setCols(4);
    grid.resize(380, 280);
    ASSERT_TRUE(formtests::showActive(form));
    grid.setRow(1);
    grid.setCol(1);
    grid.setTextMatrix(1, 1, QStringLiteral("left"));
    std::vector<std::string> events;
    // The handler reads position and text from the grid, so the record shows when it ran: at
    // LeaveCell the old cell must still be current, with its text readable.
    grid.LeaveCell = [&] {
        events.push_back("leave " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()) + " "
                         + grid.Text().toStdString());
    };
    // This records the cell current at the moment of the press, which must still be the old one:
    // code may use MouseDown to act on the cell about to be left.
    grid.MouseDown = [&](int button, int shift, double x, double y) {
        events.push_back("down " + std::to_string(button) + " " + std::to_string(shift) + " at "
                         + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()));
        EXPECT_GT(x, 0);
        EXPECT_GT(y, 0);
    };
    const QRect cell = grid.visualItemRect(grid.item(2, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(grid.Row(), 2);
    // Extending the block keeps the current cell: nothing is left.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, grid.visualItemRect(grid.item(3, 3)).center());
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.RowSel(), 3);
    // From code: the same cell again leaves nothing, another does.
    grid.setRow(2);
    grid.setCol(0);
    // Traced: the first click gives a press at 1,1 and then the leaving of 1,1; the Shift click
    // gives only a press, with shift 1; setRow(2) gives nothing; setCol(0) leaves 2,3, whose empty
    // text accounts for the trailing blank.
    EXPECT_EQ(events, (std::vector<std::string>{"down 1 0 at 1,1", "leave 1,1 left", "down 1 1 at 2,3",
                                                "leave 2,3 "}));
}

TEST(TreeViews, NodesByKeyWithPicturesSortingAndErrors)
{
    TreeView tree;
    QPixmap square(8, 8);
    square.fill(Qt::red);
    tree.addImage("MARCA", QIcon(square));
    // Sorting is switched on level by level, here before the nodes arrive: ALFA is added second
    // yet listed first. The children of FIAT need a call of their own, possible only once FIAT
    // exists.
    tree.setSorted("", true);
    tree.addNode("", "FIAT", "FIAT", "MARCA");
    tree.addNode("", "ALFA", "ALFA ROMEO", "MARCA");
    tree.setSorted("FIAT", true);
    tree.addNode("FIAT", "FIAT\\PUNTO", "PUNTO");
    tree.addNode("FIAT", "FIAT\\PANDA", "PANDA");
    EXPECT_EQ(tree.rootKeys(), (QStringList{"ALFA", "FIAT"}));
    EXPECT_EQ(tree.childKeys("FIAT"), (QStringList{"FIAT\\PANDA", "FIAT\\PUNTO"}));
    EXPECT_EQ(tree.fullPath("FIAT\\PUNTO"), "FIAT\\PUNTO");
    EXPECT_EQ(tree.parentKey("FIAT\\PANDA"), "FIAT");
    // Indexes follow the order of addition, not the order shown.
    EXPECT_EQ(tree.keyAt(1), "FIAT");
    EXPECT_EQ(tree.keyAt(4), "FIAT\\PANDA");
    EXPECT_EQ(tree.indexOf("ALFA"), 2);
    EXPECT_EQ(tree.keyAt(0), "");
    EXPECT_EQ(tree.keyAt(5), "");
    EXPECT_EQ(tree.indexOf("NONE"), -1);

    // A duplicate key, an unknown parent and an unknown picture are each refused before anything
    // is added, which the unchanged count of 4 confirms.
    EXPECT_THROW(tree.addNode("", "FIAT", "again"), std::invalid_argument);
    EXPECT_THROW(tree.addNode("NONE", "X", "x"), std::invalid_argument);
    EXPECT_THROW(tree.addNode("", "Y", "y", "NOPICTURE"), std::invalid_argument);
    EXPECT_EQ(tree.nodeCount(), 4);

    tree.selectNode("FIAT\\PANDA");
    EXPECT_EQ(tree.selectedKey(), "FIAT\\PANDA");
    tree.setExpanded("FIAT", true);
    EXPECT_TRUE(tree.isExpanded("FIAT"));
    tree.removeNode("FIAT");
    EXPECT_FALSE(tree.hasNode("FIAT\\PUNTO"));
    // Removing a node takes its children along, so 4 nodes become 1, and ALFA slides from index 2
    // to 1. An index is therefore not to be kept across a removal; a key may be.
    EXPECT_EQ(tree.nodeCount(), 1);
    EXPECT_EQ(tree.keyAt(1), "ALFA");
    EXPECT_EQ(tree.keyAt(2), "");
}

TEST(TreeViews, AfterLabelEditMayChangeOrCancelTheNewText)
{
    Form form;
    TreeView tree(&form);
    tree.addNode("", "A", "OLD");
    tree.setLabelEditManual(true);
    ASSERT_TRUE(formtests::showActive(form));
    std::vector<QString> offered;
    bool cancel = true;
    // text and cancelEdit are references: the handler answers by changing them. It upper-cases the
    // text in both rounds, so a refused edit must drop the changed text as well as the typed one.
    tree.AfterLabelEdit = [&](const QString &key, QString &text, bool &cancelEdit) {
        offered.push_back(key + "=" + text);
        cancelEdit = cancel;
        text = text.toUpper();
    };
    for (bool refuse : {true, false}) {
        cancel = refuse;
        tree.startLabelEdit("A");
        // The editor exists only during an edit, so it has to be looked up again in each round.
        auto *editor = tree.findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "new");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits an edit through its queue
        // processEvents does not promise to carry out deferred deletes. Were the old editor still
        // there, findChild in the second round could return it instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // and drops the editor
    }
    EXPECT_EQ(offered, (std::vector<QString>{"A=new", "A=new"}));
    EXPECT_EQ(tree.nodeText("A"), "NEW") << "the first edit was cancelled, the second upper-cased";
}

TEST(TreeViews, ANodesPictureChangesToOneOfTheListOnly)
{
    TreeView tree;
    QPixmap rosso(8, 8);
    rosso.fill(Qt::red);
    tree.addImage("ROSSO", QIcon(rosso));
    tree.addNode("", "A", "A");
    std::vector<QString> edited;
    // Qt's tree widget reports a changed icon with the same signal as a changed text, so the
    // control has to tell the two apart; this handler catches a mix-up.
    tree.AfterLabelEdit = [&](const QString &key, QString &, bool &) { edited.push_back(key); };
    tree.setNodeImage("A", "ROSSO");
    EXPECT_EQ(tree.topLevelItem(0)->icon(0).pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
    // A picture must have been registered with addImage first; an unknown name throws instead of
    // leaving the node without one.
    EXPECT_THROW(tree.setNodeImage("A", "MANCA"), std::invalid_argument);
    tree.setNodeImage("A", "");
    EXPECT_TRUE(tree.topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(edited.empty()) << "a picture is no label edit";
}

TEST(TreeViews, ANodeReachedWithTheKeyboardRaisesNodeClick_ASelectionFromCodeDoesNot)
{
    Form form;
    TreeView tree(&form);
    tree.addNode("", "A", "A");
    tree.addNode("A", "A\\B", "B");
    tree.addNode("", "C", "C");
    // B can be reached with the arrow keys only while its parent is expanded.
    tree.setExpanded("A", true);
    ASSERT_TRUE(formtests::showActive(form));
    std::vector<QString> clicked;
    tree.NodeClick = [&](const QString &key) { clicked.push_back(key); };
    tree.selectNode("A");
    tree.setFocus();
    EXPECT_TRUE(clicked.empty()) << "selected from code";
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_Down);   // already on the last node: no move, no event
    QTest::keyClick(&tree, Qt::Key_Home);
    // Four keys make three events: Down to B, Down to C, a Down that cannot move, then Home back
    // to A.
    EXPECT_EQ(clicked, (std::vector<QString>{"A\\B", "C", "A"}));
}

TEST(FileLists, FilesOfAFolderMatchingThePatternWithoutRegardToCase)
{
    testsupport::TempFolder folder;
    for (const char *name : {"b.M93", "a.m93", "c.F93", "d.A93", "sub/e.M93"})
        folder.write(name, "x");
    FileListBox files;
    // Patterns are separated by semicolons and each is matched without regard to case. d.A93 fits
    // neither, and e.M93 is left out because the list does not descend into subfolders.
    files.setPattern("*.M93;*.f93");
    files.setPath(folder.path());
    QStringList names;
    for (int i = 0; i < files.ListCount(); ++i)
        names << files.List(i);
    EXPECT_EQ(names, (QStringList{"a.m93", "b.M93", "c.F93"}));
    int clicks = 0;
    files.Click = [&] { ++clicks; };
    EXPECT_TRUE(files.setFileName("B.m93"));
    // The name is found in any case, but FileName gives the spelling on disk.
    EXPECT_EQ(files.FileName(), "b.M93");
    folder.write("aa.M93", "x");
    files.Refresh();
    // aa.M93 sorts in ahead of it, so b.M93 moves from row 1 to row 2: the choice has to be
    // restored by name, as the old row would now select the new file.
    EXPECT_EQ(files.FileName(), "b.M93") << "the choice survives a refresh";
    EXPECT_EQ(files.ListCount(), 4);
    EXPECT_FALSE(files.setFileName("none.M93"));
    EXPECT_GE(clicks, 1);
    // Names equal but for their case in one order, whatever the folder's.
    folder.write("B.M93", "x");
    files.Refresh();
    // The capital comes first when only the case differs. This needs a file system that keeps the
    // two names as separate files.
    EXPECT_EQ(files.List(2), "B.M93");
    EXPECT_EQ(files.List(3), "b.M93");
}

TEST(FolderTrees, ThePathOfTheChosenFolderAndChange)
{
    testsupport::TempFolder folder;
    QDir(folder.path()).mkpath("LPG/FIAT/PUNTO");
    QDir(folder.path()).mkpath("CNG");
    FolderTree tree;
    tree.setRoot(folder.path());
    int changes = 0;
    tree.Change = [&] { ++changes; };
    const QString punto = QDir(folder.path()).filePath("LPG/FIAT/PUNTO");
    ASSERT_TRUE(tree.setPath(punto));
    EXPECT_EQ(tree.Path(), QDir::cleanPath(punto));
    // The target lies three levels down, yet the whole descent counts as one Change and not one
    // for each folder opened on the way.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(tree.setPath(QDir(folder.path()).filePath("LPG/NONE")));
    EXPECT_FALSE(tree.setPath(QDir::tempPath() + "/../"));
    QDir(folder.path()).mkpath("LPG/FIAT/PANDA");
    tree.Refresh();
    // Neither the refused paths nor the refresh may lose the chosen folder, while PANDA, created
    // after the tree was set up, can then be chosen.
    EXPECT_EQ(tree.Path(), QDir::cleanPath(punto));
    EXPECT_TRUE(tree.setPath(QDir(folder.path()).filePath("LPG/FIAT/PANDA")));
}

TEST(PictureBoxes, DrawsInTheUserScaleWithZeroAtTheBottom)
{
    PictureBox chart;
    chart.resize(300, 100);
    chart.setBackColor(colour::Black);
    chart.Cls();
    // The arguments are left, top, right and bottom, so the height is 0 - 100 = -100. A y of 25
    // then lands at (25 - 100) / -100 * 100 = pixel 75.
    chart.Scale(0, 100, 300, 0); // y grows upward
    EXPECT_EQ(chart.ScaleLeft(), 0);
    EXPECT_EQ(chart.ScaleTop(), 100);
    EXPECT_EQ(chart.ScaleHeight(), -100);
    EXPECT_EQ(chart.toPixels(0, 0), QPointF(0, 100));
    EXPECT_EQ(chart.toPixels(150, 25), QPointF(150, 75));

    chart.PSet(10, 90, colour::Yellow);
    EXPECT_EQ(chart.Point(10, 90), colour::Yellow);
    // Read from the image as well, so that an error made alike in PSet and Point cannot cancel
    // itself out.
    EXPECT_EQ(chart.Image().pixelColor(chart.toPixels(10, 90).toPoint()), QColor(255, 255, 0));
    chart.setForeColor(colour::Green);
    chart.Line(0, 50, 200, 50);
    EXPECT_EQ(chart.Point(100, 50), colour::Green);
    EXPECT_EQ(chart.Point(250, 50), colour::Black);
    EXPECT_EQ(chart.CurrentX, 200);
    // LineTo starts from the current point, which Line left at its end (200,50), and so draws
    // straight down to y 10.
    chart.LineTo(200, 10, colour::Red);
    EXPECT_EQ(chart.Point(200, 25), colour::Red);
    EXPECT_EQ(chart.Point(100, 10), colour::Black);
    // x 400 lies beyond the scale's right edge at 300; -1 is no colour, so callers can tell
    // outside from black.
    EXPECT_EQ(chart.Point(400, 10), -1);

    chart.CurrentX = 5;
    chart.CurrentY = 95;
    chart.setForeColor(colour::White);
    chart.Print("8");
    // Print behaves like a typewriter: after the text, x returns to 0 and y goes one line down,
    // which in this scale means a smaller value.
    EXPECT_EQ(chart.CurrentX, 0);
    EXPECT_LT(chart.CurrentY, 95) << "one line further down is lower in this scale";
    bool anyWhite = false;
    const QImage drawn = chart.Image();
    // The text starts at pixel (5,5). Which pixels a glyph covers depends on the font, so one
    // white pixel in this corner is enough.
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 25; ++y)
            anyWhite |= drawn.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(anyWhite) << "the text is drawn near the top-left corner";

    chart.Cls();
    EXPECT_EQ(chart.Point(100, 50), colour::Black);
    EXPECT_EQ(chart.CurrentX, 0);
}

TEST(PictureBoxes, TheDrawingSurvivesAResizeAndAPictureCopy)
{
    PictureBox chart;
    chart.resize(100, 100);
    chart.ScalePixels();
    chart.Cls();
    chart.Box(10, 10, 20, 20, colour::Blue, true);
    const QImage saved = chart.Image();
    chart.resize(200, 150);
    EXPECT_EQ(chart.Point(15, 15), colour::Blue);
    // In pixel mode the scale follows the control's size, unlike a user scale, which is stretched
    // over it.
    EXPECT_EQ(chart.ScaleWidth(), 200);
    chart.Cls();
    // Without a size the picture keeps its own, so the box around pixel 15 turns up at 115; pixel
    // 15 itself was cleared by Cls and stays white.
    chart.PaintPicture(saved.copy(0, 0, 50, 50), 100, 0);
    EXPECT_EQ(chart.Point(115, 15), colour::Blue);
    EXPECT_EQ(chart.Point(15, 15), colour::White);
}

} // namespace

namespace {

TEST(LineShapes, EndPointsInThePictureScaleOrInTwips)
{
    PictureBox chart;
    chart.resize(300, 100);
    chart.Scale(0, 1024, 300, 0);
    LineShape threshold(&chart);
    // Given in the box's own scale: 512 is half of 1024 and so pixel 50 of 100.
    threshold.setPoints(0, 512, 300, 512);
    EXPECT_EQ(threshold.start(), QPointF(0, 50));
    EXPECT_EQ(threshold.end(), QPointF(300, 50));
    EXPECT_DOUBLE_EQ(threshold.Y1(), 512);
    threshold.setY2(1024);
    EXPECT_EQ(threshold.end(), QPointF(300, 0));
    // The line now rises from (0,50) to (300,0), and its widget must have grown to hold the
    // middle, or part of the line would be clipped.
    EXPECT_TRUE(threshold.geometry().contains(QPoint(150, 25)));
    // The line is a widget lying over its parent, so without this it would swallow clicks meant
    // for the chart.
    EXPECT_TRUE(threshold.testAttribute(Qt::WA_TransparentForMouseEvents));

    Form form;
    LineShape axis(&form);
    // A form has no user scale here, so the values are twips at 15 to the pixel: 150 gives 10 and
    // 300 gives 20.
    axis.setPoints(150, 300, 1650, 300);
    EXPECT_EQ(axis.start(), QPointF(10, 20));
    EXPECT_DOUBLE_EQ(axis.X2(), 1650);
}

TEST(DriveLists, TheRootOfTheFileSystemIsListed)
{
    DriveListBox drives;
    ASSERT_GT(drives.ListCount(), 0);
    EXPECT_TRUE(drives.setDrive(QDir::rootPath()));
    EXPECT_EQ(drives.Drive(), QDir::rootPath());
    drives.Refresh();
    EXPECT_EQ(drives.Drive(), QDir::rootPath());
    // An unknown drive is refused with false and not with an exception.
    EXPECT_FALSE(drives.setDrive("no such drive"));
}

} // namespace

namespace {

TEST(PictureClips, AClipStretchedOverTheChartAndTheRightHalfMovedLeft)
{
    PictureBox chart;
    chart.resize(100, 50);
    chart.Scale(0, 1024, 300, 0);
    QImage blank(10, 10, QImage::Format_RGB32);
    blank.fill(toQColor(colour::Black));
    PictureClip cancella;
    cancella.setPicture(blank);
    // The target rectangle is in the user scale, so top 1024 with height -1024 runs downward over
    // the whole box, and the 10 x 10 picture is stretched to fill it.
    chart.PaintPicture(cancella.Picture(), chart.ScaleLeft(), chart.ScaleTop(), chart.ScaleWidth(),
                       chart.ScaleHeight());
    EXPECT_EQ(chart.Point(1, 1), colour::Black);
    EXPECT_EQ(chart.Point(299, 1023), colour::Black) << "stretched over the whole chart";

    chart.PSet(225, 512, colour::Green); // in the right half
    PictureClip scroll;
    scroll.setPicture(chart.Image());
    // Clip counts in picture pixels, not in the user scale. The dot at 225 of 300 is pixel 75,
    // thus column 25 of this half; pasted at the left edge it reads back at 75 of 300. The half
    // must be cut out before the erasing below.
    const QImage right = scroll.Clip(50, 0, 50, 50);
    chart.PaintPicture(cancella.Picture(), 150, 1024, 150, -1024);
    chart.PaintPicture(right, 0, 1024);
    EXPECT_EQ(chart.Point(75, 512), colour::Green);
    EXPECT_EQ(chart.Point(225, 512), colour::Black);
    EXPECT_EQ(scroll.Clip(40, 0, 20, 10).size(), QSize(20, 10));
}

} // namespace

namespace {

TEST(PictureBoxes, ABackgroundPictureReplacesTheDrawingAndClsComesBackToIt)
{
    PictureBox chart;
    chart.resize(100, 50);
    chart.setBackColor(colour::Black);
    chart.Scale(0, 1024, 300, 0);
    chart.PSet(150, 512, colour::Yellow);
    QImage half(50, 50, QImage::Format_RGB32);
    half.fill(toQColor(colour::Green));
    chart.setPicture(half);
    // The picture is 50 pixels wide in a box of 100. x 150 maps to pixel 50, the first column
    // beyond it, and x 30 to pixel 10 inside it.
    EXPECT_EQ(chart.Point(150, 512), colour::Black) << "the drawing is gone, the right half is back colour";
    EXPECT_EQ(chart.Point(30, 512), colour::Green);
    chart.PSet(30, 100, colour::Red);
    chart.Cls();
    // With a picture set, Cls goes back to the picture and not to the plain back colour.
    EXPECT_EQ(chart.Point(30, 100), colour::Green);

    // Pixels and back: the user scale is kept aside.
    chart.ScalePixels();
    EXPECT_EQ(chart.ScaleMode(), PictureBox::ScaleModes::Pixels);
    EXPECT_EQ(chart.ScaleLeft(), 0);
    EXPECT_EQ(chart.ScaleWidth(), 100);
    // ScalePixels must not overwrite the user scale, since switching the mode back brings it up
    // again without another Scale call.
    chart.setScaleMode(PictureBox::ScaleModes::User);
    EXPECT_EQ(chart.ScaleTop(), 1024);
    EXPECT_EQ(chart.ScaleHeight(), -1024);
    EXPECT_EQ(chart.ScaleWidth(), 300);
}

TEST(PictureClips, TheClipRectangleStretchedToTheStretchSize_OutsideThePictureThrows)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(toQColor(colour::Black));
    // Only the last column is green, which marks the picture's right edge and shows exactly where
    // it ends up after stretching.
    for (int y = 0; y < 10; ++y)
        picture.setPixelColor(19, y, toQColor(colour::Green));
    PictureClip clip;
    clip.setPicture(picture);
    EXPECT_EQ(clip.Width(), 20);
    clip.ClipX = 10;
    clip.ClipWidth = 10;
    clip.ClipHeight = 10;
    clip.StretchX = 40;
    clip.StretchY = 5;
    const QImage stretched = clip.Clip();
    ASSERT_EQ(stretched.size(), QSize(40, 5));
    // Ten columns become 40, so each is four wide: column 19 fills 36 to 39. Column 35 still
    // belongs to column 18 and must be pure black, so no blending at the edge is accepted.
    EXPECT_EQ(fromQColor(stretched.pixelColor(39, 4)), colour::Green);
    EXPECT_EQ(fromQColor(stretched.pixelColor(35, 0)), colour::Black);

    // 11 + 10 = 21 exceeds the width of 20. ClipX is then set back to 0, so that the zero stretch
    // height alone causes the second throw.
    clip.ClipX = 11;   // one pixel past the picture's right edge
    EXPECT_THROW(clip.Clip(), std::out_of_range);
    clip.ClipX = 0;
    clip.StretchY = 0;
    EXPECT_THROW(clip.Clip(), std::out_of_range);
}

TEST(LineShapes, ADottedLineLeavesGapsInItsColour)
{
    PictureBox chart;
    chart.resize(100, 20);
    chart.setBackColor(colour::Black);
    chart.Cls();
    chart.ScalePixels();
    LineShape grid(&chart);
    grid.setBorderColor(colour::White);
    grid.setBorderStyle(LineShape::LineStyle::Dot);
    grid.setPoints(0, 10, 100, 10);
    // grab() renders the child widgets too, so the line is in the picture together with its
    // parent's background.
    const QImage shown = chart.grab().toImage();
    int white = 0;
    for (int x = 0; x < 100; ++x)
        white += fromQColor(shown.pixelColor(x, 10)) == colour::White;
    // A solid line would give about 100 white pixels and a missing one none; the wide bounds leave
    // the exact dot pattern to Qt.
    EXPECT_GT(white, 20);
    EXPECT_LT(white, 80);
}

} // namespace

namespace {

TEST(Grids, ShiftWithArrowsOrAClick_MovesOnlyTheCorner_FromAnAnchorSetByCode_PlainKeysMoveTheCell)
{
    GridOnForm g;
    Grid &grid = g.grid;
    ASSERT_TRUE(formtests::showActive(g.form));
    grid.setFocus();
    // Bait for the type-ahead search of Qt's item views, which would jump to this cell when 5 is
    // typed.
    grid.setTextMatrix(3, 3, QStringLiteral("5"));
    grid.setRow(1);
    grid.setCol(1);
    std::vector<std::string> events;
    // Writes the anchor and then the far corner, so one string shows which of the two an event or
    // key has moved.
    auto at = [&](const char *what) {
        return std::string(what) + " " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col()) + "-"
               + std::to_string(grid.RowSel()) + "," + std::to_string(grid.ColSel());
    };
    grid.LeaveCell = [&] { events.push_back(at("leave")); };
    grid.EnterCell = [&] { events.push_back(at("enter")); };
    int selections = 0;
    grid.SelChange = [&] { ++selections; };
    std::vector<int> typed;
    grid.KeyPress = [&](int &k) { typed.push_back(k); };

    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(at("now"), "now 1,1-3,2");
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);   // held at the last row
    EXPECT_EQ(grid.RowSel(), 3);
    // Four key presses give four SelChange, although the last press is held at row 3.
    EXPECT_EQ(selections, 4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, grid.visualItemRect(grid.item(2, 3)).center());
    EXPECT_EQ(at("now"), "now 1,1-2,3");
    // The block runs from the anchor (1,1) to (2,3): two rows by three columns.
    EXPECT_EQ(grid.selectedItems().size(), 6);
    EXPECT_TRUE(events.empty()) << "the anchor never moved";

    // A typed character reaches the key events only: no search moves to the cell "5".
    QTest::keyClick(&grid, Qt::Key_5);
    // The arrow keys pressed before left no entry: KeyPress is for characters only.
    EXPECT_EQ(typed, (std::vector<int>{'5'}));
    EXPECT_EQ(at("now"), "now 1,1-2,3");

    // A plain arrow moves the current cell from the anchor and collapses the block; the cell
    // left is still current at LeaveCell, the new one at EnterCell.
    QTest::keyClick(&grid, Qt::Key_Down);
    // The plain arrow counts from the anchor and not from the corner: Down from 1,1 gives 2,1,
    // where counting from 2,3 would have given 3,3.
    EXPECT_EQ(events, (std::vector<std::string>{"leave 1,1-2,3", "enter 2,1-2,1"}));
    // Home with Control stops at 1,1 because row 0 and column 0 are fixed; End then stays in the
    // row and goes to its last column.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at("now"), "now 1,1-1,1") << "the first value cell";
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(at("now"), "now 1,3-1,3");
}

TEST(Grids, ADragReportsItsMovesAndItsReleaseInTwips_TheCornerFollowsHeldWithinTheGrid)
{
    GridOnForm g;
    Grid &grid = g.grid;
    ASSERT_TRUE(formtests::showActive(g.form));
    QWidget *v = grid.viewport();
    std::vector<std::string> mouse;
    auto record = [&](const char *what) {
        // mouse is captured by reference because it outlives the handlers; what is a parameter
        // that ends with this call, so the returned lambda needs its own copy.
        return [&mouse, what](int button, int shift, double x, double y) {
            mouse.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(shift) + " "
                            + std::to_string(int(x)) + " " + std::to_string(int(y)));
        };
    };
    grid.MouseMove = record("move");
    grid.MouseUp = record("up");
    int clicks = 0;
    grid.Click = [&] { ++clicks; };
    const QPoint from = grid.visualItemRect(grid.item(1, 1)).center();
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    const QPoint outside(v->width() + 40, v->height() + 40);
    // The event names no button of its own, yet MouseMove is expected to report 1, so the number
    // must come from the buttons held.
    QMouseEvent move(QEvent::MouseMove, outside, v->mapToGlobal(outside), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(v, &move);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::ShiftModifier, outside);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 3) << "held at the last row";
    EXPECT_EQ(grid.ColSel(), 3);
    EXPECT_EQ(clicks, 0) << "released elsewhere: no click";
    const std::string x = std::to_string(pixelsToTwips(outside.x())), y = std::to_string(pixelsToTwips(outside.y()));
    // The reported point is the real one, 40 pixels beyond the viewport, although the selection
    // corner is held at the last cell: a handler must be ready for positions outside the grid.
    EXPECT_EQ(mouse, (std::vector<std::string>{"move 1 0 " + x + " " + y, "up 1 1 " + x + " " + y}));
}

TEST(Frames, MouseDownAndUpOnTheFrame_ButtonShiftAndPointInTwips)
{
    Form form;
    Frame frame(&form);
    frame.resize(200, 120);
    ASSERT_TRUE(formtests::showActive(form));
    std::vector<std::vector<int>> seen;
    frame.MouseDown = [&](int b, int s, double x, double y) { seen.push_back({0, b, s, int(x), int(y)}); };
    frame.MouseUp = [&](int b, int s, double x, double y) { seen.push_back({1, b, s, int(x), int(y)}); };
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(30, 20));
    // Released with another button than the one pressed, to show that each event reports its own:
    // 1 for left, 2 for right, with the Shift state of that moment.
    QTest::mouseRelease(&frame, Qt::RightButton, Qt::ShiftModifier, QPoint(70, 40));
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 1, 0, pixelsToTwips(30), pixelsToTwips(20)},
                                                   {1, 2, 1, pixelsToTwips(70), pixelsToTwips(40)}}));
}

} // namespace
