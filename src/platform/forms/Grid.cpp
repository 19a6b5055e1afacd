/*
 * Keeps a cell cursor (row_, col_) and the far corner of a selected block (rowSel_, colSel_) on
 * top of a table widget, and redraws the widget's own selection from them in showSelection. A move
 * by mouse, key or code raises LeaveCell, changes the fields, then raises EnterCell, RowColChange
 * and SelChange. The first fixedRows_ rows and fixedCols_ columns are headings, which mouse and
 * keys do not enter. Items are reached through cell(), which throws outside the grid and makes an
 * item where there is none.
 */
#include "Grid.h"

#include <QHeaderView>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace platform {

Grid::Grid(QWidget *parent) : Control<QTableWidget>(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setRowCount(2);
    setColumnCount(2);
    paintFixed();
    showSelection();
}

void Grid::setRows(int rows)
{
    setRowCount(std::max(rows, 0));
    paintFixed();
    // Cursor and far corner are brought back inside without a cell event: with 5 rows left, row_ 7
    // becomes 4. With no rows it becomes 0, which check() still refuses.
    row_ = std::clamp(row_, 0, std::max(rows - 1, 0));
    rowSel_ = std::clamp(rowSel_, 0, std::max(rows - 1, 0));
}

void Grid::setCols(int cols)
{
    setColumnCount(std::max(cols, 0));
    paintFixed();
    col_ = std::clamp(col_, 0, std::max(cols - 1, 0));
    colSel_ = std::clamp(colSel_, 0, std::max(cols - 1, 0));
}

void Grid::setFixedRows(int rows)
{
    // Held to the rows that exist, so the row count is set first: asking for 3 in a grid of 2 rows
    // gives 2.
    fixedRows_ = std::clamp(rows, 0, rowCount());
    paintFixed();
}

void Grid::setFixedCols(int cols)
{
    fixedCols_ = std::clamp(cols, 0, columnCount());
    paintFixed();
}

QString Grid::TextMatrix(int row, int col) const
{
    return cell(row, col)->text();
}

void Grid::setTextMatrix(int row, int col, const QString &text)
{
    cell(row, col)->setText(text);
}

void Grid::setText(const QString &text)
{
    forTargetCells([&](QTableWidgetItem *item) { item->setText(text); });
}

void Grid::setRow(int row)
{
    // Checked before the first event, so a row outside the grid throws with nothing changed.
    // Afterwards both corners sit on the cursor: the selection shrinks to one cell.
    check(row, col_);
    leavingFor(row, col_);
    const int before = row_;
    row_ = rowSel_ = row;
    colSel_ = col_;
    moved(before, col_);
}

void Grid::setCol(int col)
{
    check(row_, col);
    leavingFor(row_, col);
    const int before = col_;
    col_ = colSel_ = col;
    rowSel_ = row_;
    moved(row_, before);
}

// Takes the position before the move. The fields already hold the new one, so an EnterCell handler
// reads the cell entered. The selection is shown even when the cursor stayed, as a block may have
// shrunk to it.
void Grid::moved(int row, int col)
{
    if (row_ != row || col_ != col) {
        EnterCell();
        RowColChange();
    }
    showSelection();
}

void Grid::setRowSel(int row)
{
    check(row, colSel_);
    rowSel_ = row;
    showSelection();
}

void Grid::setColSel(int col)
{
    check(rowSel_, col);
    colSel_ = col;
    showSelection();
}

Colour Grid::CellBackColor() const
{
    return cellBackColor(row_, col_);
}

Colour Grid::CellForeColor() const
{
    return cellForeColor(row_, col_);
}

void Grid::setCellBackColor(Colour colour)
{
    forTargetCells([&](QTableWidgetItem *item) { item->setBackground(toQColor(colour)); });
}

void Grid::setCellForeColor(Colour colour)
{
    forTargetCells([&](QTableWidgetItem *item) { item->setForeground(toQColor(colour)); });
}

Colour Grid::cellBackColor(int row, int col) const
{
    // A cell with no colour set has an empty brush, whose colour would read as black; the
    // palette's colour is answered instead.
    const QBrush brush = cell(row, col)->background();
    return fromQColor(brush.style() == Qt::NoBrush ? palette().color(QPalette::Base) : brush.color());
}

Colour Grid::cellForeColor(int row, int col) const
{
    const QBrush brush = cell(row, col)->foreground();
    return fromQColor(brush.style() == Qt::NoBrush ? palette().color(QPalette::Text) : brush.color());
}

void Grid::setCellBackColor(int row, int col, Colour colour)
{
    cell(row, col)->setBackground(toQColor(colour));
}

void Grid::setCellForeColor(int row, int col, Colour colour)
{
    cell(row, col)->setForeground(toQColor(colour));
}

void Grid::setCellAlignment(int row, int col, Qt::Alignment alignment)
{
    // Holds until the cell is aligned anew from its column's setting, as setRows, setFixedRows or
    // setColAlignment do, so it is set after them.
    cell(row, col)->setTextAlignment(alignment);
}

int Grid::ColWidth(int col) const
{
    check(0, col);
    return pixelsToTwips(columnWidth(col));
}

int Grid::RowHeight(int row) const
{
    check(row, 0);
    return pixelsToTwips(rowHeight(row));
}

void Grid::setColWidth(int col, int twips)
{
    check(0, col);
    const int pixels = twipsToPixels(twips);
    // The header's minimum would otherwise widen a narrow column.
    horizontalHeader()->setMinimumSectionSize(std::min(horizontalHeader()->minimumSectionSize(), pixels));
    setColumnWidth(col, pixels);
}

void Grid::setRowHeight(int row, int twips)
{
    check(row, 0);
    const int pixels = twipsToPixels(twips);
    verticalHeader()->setMinimumSectionSize(std::min(verticalHeader()->minimumSectionSize(), pixels));
    // Qualified, since the plain name is this very method, which would call itself without end.
    QTableWidget::setRowHeight(row, pixels);
}

QRect Grid::cellRect() const
{
    check(row_, col_);
    // visualRect counts from the viewport's corner, the callers from the grid's: with the viewport
    // at (1, 1), a cell at (0, 0) is answered as (1, 1).
    return visualRect(model()->index(row_, col_)).translated(viewport()->pos());
}

int Grid::CellLeft() const
{
    return pixelsToTwips(cellRect().left());
}

int Grid::CellTop() const
{
    return pixelsToTwips(cellRect().top());
}

int Grid::CellWidth() const
{
    return pixelsToTwips(cellRect().width());
}

int Grid::CellHeight() const
{
    return pixelsToTwips(cellRect().height());
}

void Grid::focusInEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::MouseFocusReason || detail::focusEventsMuted()) {
        Control<QTableWidget>::focusInEvent(event);
        return;
    }
    // The press that brought the focus comes next and moves the current cell; should none
    // come, the focus is told all the same once the events of the moment are done.
    detail::focusGivenBack(this, event->reason());
    // Goes past Control's handler: for a focus brought by the mouse, GotFocus comes from
    // raiseMouseFocus, once the press has moved the cursor to the cell clicked.
    QTableWidget::focusInEvent(event);
    mouseFocus_ = true;
    QTimer::singleShot(0, this, [this] { raiseMouseFocus(); });
}

void Grid::raiseMouseFocus()
{
    if (!mouseFocus_)
        return;
    // Both the press and the timer come here; the first to come clears the mark, so GotFocus is
    // raised once for one focus.
    mouseFocus_ = false;
    if (hasFocus())
        GotFocus();
}

namespace {

Qt::Alignment toQt(Grid::Alignment a)
{
    const int code = int(a);
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The code counts vertical places within horizontal ones: 5 gives 5 / 3 = 1, AlignHCenter, and
    // 5 % 3 = 2, AlignBottom. It must lie in 0 to 8, the reach of the two arrays.
    return horizontal[code / 3] | vertical[code % 3];
}

} // namespace

Grid::Alignment Grid::ColAlignment(int col) const
{
    check(0, col);
    const auto it = colAlignment_.find(col);
    return it == colAlignment_.end() ? Alignment::LeftCenter : it->second;
}

Grid::Alignment Grid::FixedAlignment(int col) const
{
    check(0, col);
    const auto it = fixedAlignment_.find(col);
    return it == fixedAlignment_.end() ? Alignment::LeftCenter : it->second;
}

void Grid::setColAlignment(int col, Alignment alignment)
{
    check(0, col);
    colAlignment_[col] = alignment;
    // Heading rows are passed over. In a fixed column the loop changes nothing, since align picks
    // the fixed alignment there.
    for (int r = fixedRows_; r < rowCount(); ++r)
        align(cell(r, col), r, col);
}

void Grid::setFixedAlignment(int col, Alignment alignment)
{
    check(0, col);
    fixedAlignment_[col] = alignment;
    for (int r = 0; r < rowCount(); ++r)
        align(cell(r, col), r, col);
}

Grid::Alignment Grid::cellAlignment(int row, int col) const
{
    const bool fixed = row < fixedRows_ || col < fixedCols_;
    return fixed ? FixedAlignment(col) : ColAlignment(col);
}

void Grid::align(QTableWidgetItem *item, int row, int col) const
{
    item->setTextAlignment(toQt(cellAlignment(row, col)));
}

QTableWidgetItem *Grid::cell(int row, int col) const
{
    check(row, col);
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        const bool fixed = row < fixedRows_ || col < fixedCols_;
        it->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (fixed)
            it->setBackground(palette().color(QPalette::Button));
        align(it, row, col);
        // The table owns the item from here on. The cast lets const readers such as TextMatrix
        // make the item they ask for.
        const_cast<Grid *>(this)->setItem(row, col, it);
    }
    return it;
}

void Grid::check(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw std::out_of_range("Grid: cell outside the grid");
}

// Run after each change of size or of the fixed counts, because a cell's flags and alignment
// depend on whether it is a heading. It visits the whole grid, so it also makes the missing items.
void Grid::paintFixed()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem *it = cell(r, c);
            const bool fixed = r < fixedRows_ || c < fixedCols_;
            it->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (fixed)
                it->setBackground(palette().color(QPalette::Button));
            align(it, r, c);
        }
    }
}

void Grid::showSelection()
{
    if (rowCount() == 0 || columnCount() == 0)
        return;
    showing_ = true;
    clearSelection();
    // The current index is the moving corner, as after a drag of the user.
    setCurrentCell(rowSel_, colSel_, QItemSelectionModel::NoUpdate);
    // The far corner may lie above or left of the cursor: row_ 5 with rowSel_ 2 selects rows 2 to
    // 5.
    setRangeSelected(QTableWidgetSelectionRange(std::min(row_, rowSel_), std::min(col_, colSel_),
                                                std::max(row_, rowSel_), std::max(col_, colSel_)),
                     true);
    showing_ = false;
    SelChange();
}

// Called before the fields change, so a LeaveCell handler still reads the cell being left.
void Grid::leavingFor(int row, int col)
{
    if (row != row_ || col != col_)
        LeaveCell();
}

bool Grid::isValueCell(int row, int col) const
{
    return row >= fixedRows_ && row < rowCount() && col >= fixedCols_ && col < columnCount();
}

std::pair<int, int> Grid::valueCellAt(const QPoint &at) const
{
    // With 10 rows, 1 of them fixed, the heading row 0 gives 1. Where no row is found, a negative
    // coordinate gives 1 and another gives 9. There must be at least one value cell, which
    // mouseMoveEvent makes sure of.
    auto held = [](int index, int coordinate, int first, int count) {
        if (index >= 0)
            return std::max(index, first);
        return coordinate < 0 ? first : count - 1;
    };
    return {held(rowAt(at.y()), at.y(), fixedRows_, rowCount()), held(columnAt(at.x()), at.x(), fixedCols_, columnCount())};
}

// Sets row and column together, so a diagonal move raises the cell events once, where setRow and
// then setCol would raise them twice. The range is not checked here: callers pass a value cell.
void Grid::moveTo(int row, int col)
{
    leavingFor(row, col);
    const int beforeRow = row_, beforeCol = col_;
    row_ = rowSel_ = row;
    col_ = colSel_ = col;
    moved(beforeRow, beforeCol);
}

void Grid::moveCorner(int row, int col)
{
    rowSel_ = row;
    colSel_ = col;
    showSelection();
}

void Grid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const detail::MouseArgs a = detail::mouseArgsOf(*event, at);
    MouseDown(a.button, a.shift, a.x, a.y);
    event->accept();
    if (detail::takeRefusedClick(this))
        return;
    // Looked up after MouseDown, whose handler still sees the old cursor and may change the grid.
    const QModelIndex index = indexAt(at);
    if (event->button() == Qt::LeftButton && index.isValid() && isValueCell(index.row(), index.column())) {
        if (event->modifiers() & Qt::ShiftModifier)
            moveCorner(index.row(), index.column());
        else
            moveTo(index.row(), index.column());
        dragging_ = true;
        pressed_ = {index.row(), index.column()};
    }
    // Comes after the move, so a GotFocus handler reads the new cell; a press on a heading raises
    // it too.
    raiseMouseFocus();
}

void Grid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const detail::MouseArgs a = detail::mouseArgsOf(*event, at, true);
    MouseMove(a.button, a.shift, a.x, a.y);
    event->accept();
    if (!dragging_ || !(event->buttons() & Qt::LeftButton) || rowCount() <= fixedRows_ || columnCount() <= fixedCols_)
        return;
    const auto [row, col] = valueCellAt(at);
    // Without this test SelChange would be raised for each small movement inside one cell.
    if (row != rowSel_ || col != colSel_)
        moveCorner(row, col);
}

void Grid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const detail::MouseArgs a = detail::mouseArgsOf(*event, at);
    MouseUp(a.button, a.shift, a.x, a.y);
    event->accept();
    if (!dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    const QModelIndex index = indexAt(at);
    // Click needs the release on the cell pressed; a drag that ends elsewhere only selects. A
    // press on a heading does not set dragging_, so it gives no Click.
    if (index.isValid() && std::pair{index.row(), index.column()} == pressed_)
        Click();
}

void Grid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(event);
}

void Grid::takeKey(QKeyEvent *event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Shift moves the far corner and leaves the cursor: with row_ 3 and rowSel_ 5, Shift+Down
    // selects rows 3 to 6, while Down alone goes to row 4.
    int row = extend ? rowSel_ : row_;
    int col = extend ? colSel_ : col_;
    // The rows that fit the view, judged by the first value row: 200 pixels with rows of 20 give
    // 10. The inner limits keep the index to the last row when all are fixed, and avoid dividing
    // by a height of 0.
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(std::min(fixedRows_, rowCount() - 1))));
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home:
        col = fixedCols_;
        if (ctrl)
            row = fixedRows_;
        break;
    case Qt::Key_End:
        col = columnCount() - 1;
        if (ctrl)
            row = rowCount() - 1;
        break;
    default: {
        // No search by typing, no editor: a typed character was the key events' alone; other
        // keys go on to the grid's container, as the item views leave them.
        const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        event->setAccepted(typed);
        return;
    }
    }
    // Accepted even where no move is possible, so these keys do not go on to the container.
    event->accept();
    if (rowCount() <= fixedRows_ || columnCount() <= fixedCols_)
        return;
    // Steps past an edge stop at it: Up on the first value row stays there and raises no
    // LeaveCell. The test above ensures that the lower limit does not exceed the upper.
    row = std::clamp(row, fixedRows_, rowCount() - 1);
    col = std::clamp(col, fixedCols_, columnCount() - 1);
    if (extend)
        moveCorner(row, col);
    else
        moveTo(row, col);
    scrollTo(model()->index(row, col));
}

template <class F>
void Grid::forTargetCells(F f)
{
    // Single touches the cursor's cell alone, even while a block is selected; otherwise the whole
    // block is visited, whichever way its corners lie.
    if (fillStyle_ == FillStyle::Single) {
        f(cell(row_, col_));
        return;
    }
    for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r)
        for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c)
            f(cell(r, c));
}

} // namespace platform
