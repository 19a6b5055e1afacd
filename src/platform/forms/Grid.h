#pragma once
// A grid of text cells. Rows and columns count from 0; the first FixedRows rows and
// FixedCols columns are the grey headings, part of the grid's cells. Row and Col are the
// current cell; RowSel and ColSel the other corner of the selected range (setting Row or Col
// makes the current cell the whole range). The Cell... properties act on the current cell,
// or with FillStyle Repeat on every cell of the selected range. Like the grid control of the
// forms it starts with 2 rows, 2 columns and one fixed row and column. Cells are not edited
// in place: a screen lays its own text box over the current cell (CellLeft.. give where it
// lies). A click that gives the grid the focus makes the clicked cell current before GotFocus
// is raised, so that a GotFocus handler sees the cell the user clicked.
//
// The user's selection: a click makes the cell current (Row, Col) and the whole range; a drag
// from it, a Shift+click or Shift with an arrow, Home, End, Page Up or Page Down moves only the
// other corner (RowSel, ColSel), so Row and Col stay the anchor where the range began. The
// plain navigation keys move the current cell. Every other key reaches the grid's key events
// only: the grid has no editor of its own and no search by typing.
#include "Controls.h"

#include <QTableWidget>

#include <map>

namespace platform {

class Grid : public Control<QTableWidget>
{
public:
    enum class FillStyle { Single, Repeat };
    // Where a cell's text stands, with the codes of the grid control (horizontal x 3 +
    // vertical).
    enum class Alignment {
        LeftTop = 0, LeftCenter = 1, LeftBottom = 2,
        CenterTop = 3, CenterCenter = 4, CenterBottom = 5,
        RightTop = 6, RightCenter = 7, RightBottom = 8,
    };

    explicit Grid(QWidget *parent = nullptr);

    int Rows() const { return rowCount(); }
    int Cols() const { return columnCount(); }
    void setRows(int rows);
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    int FixedCols() const { return fixedCols_; }
    void setFixedRows(int rows);
    void setFixedCols(int cols);

    // Cell text anywhere; a cell outside the grid throws std::out_of_range.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The current cell's text.
    QString Text() const { return TextMatrix(row_, col_); }
    void setText(const QString &text);

    int Row() const { return row_; }
    int Col() const { return col_; }
    int RowSel() const { return rowSel_; }
    int ColSel() const { return colSel_; }
    void setRow(int row);
    void setCol(int col);
    void setRowSel(int row);
    void setColSel(int col);

    FillStyle fillStyle() const { return fillStyle_; }
    void setFillStyle(FillStyle style) { fillStyle_ = style; }
    Colour CellBackColor() const;
    Colour CellForeColor() const;
    void setCellBackColor(Colour colour);
    void setCellForeColor(Colour colour);
    // The colours of one given cell.
    Colour cellBackColor(int row, int col) const;
    Colour cellForeColor(int row, int col) const;
    void setCellBackColor(int row, int col, Colour colour);
    void setCellForeColor(int row, int col, Colour colour);

    // The alignment of one cell's text.
    void setCellAlignment(int row, int col, Qt::Alignment alignment);

    // The current cell's place in twips: its left and top edge from the grid's own left and
    // top edge, its width and height.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // Column widths and row heights in twips.
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void setColWidth(int col, int twips);
    void setRowHeight(int row, int twips);

    // The alignment of a column's value cells and of its fixed cells, also for cells the
    // column gains later (rows added); LeftCenter until set. A column outside the grid throws
    // std::out_of_range.
    Alignment ColAlignment(int col) const;
    Alignment FixedAlignment(int col) const;
    void setColAlignment(int col, Alignment alignment);
    void setFixedAlignment(int col, Alignment alignment);
    // The alignment one cell shows.
    Alignment cellAlignment(int row, int col) const;

    // A cell clicked by the user (Row and Col already moved to it).
    Event<> Click;
    // The current cell or the selected range changed, by the user or by code.
    Event<> SelChange;
    // The current cell moved to another row or column, by the user or by code (raised
    // before the SelChange of the same move).
    Event<> RowColChange;
    // The current cell has just moved, by the user or by code: Row and Col name the cell
    // entered (raised after the LeaveCell of the same move, before its RowColChange).
    Event<> EnterCell;
    // The current cell is about to move, by the user or by code: Row, Col, RowSel, ColSel and
    // Text still name the cell (and the block) being left.
    Event<> LeaveCell;
    // A mouse button pressed on the grid, before the current cell follows it: the button (1
    // left, 2 right, 4 middle), the Shift state (1 Shift, 2 Ctrl, 4 Alt) and the point in
    // twips.
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseDown;
    // The pointer moved over the grid (Button: the buttons held) and a button released, with
    // the same arguments.
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseMove;
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseUp;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void takeKey(QKeyEvent *event) override;

private:
    // The value cell at a point of the viewport, held within the value cells.
    std::pair<int, int> valueCellAt(const QPoint &at) const;
    bool isValueCell(int row, int col) const;
    // The user's moves: the current cell (and the whole range), or the other corner only.
    void moveTo(int row, int col);
    void moveCorner(int row, int col);
    QRect cellRect() const;
    void raiseMouseFocus();
    QTableWidgetItem *cell(int row, int col) const;
    void check(int row, int col) const;
    void align(QTableWidgetItem *item, int row, int col) const;
    void paintFixed();
    void showSelection();
    // Shows the selection; raises RowColChange first when the current cell is no longer
    // (row, col).
    void moved(int row, int col);
    // LeaveCell raised when the current cell is about to become (row, col).
    void leavingFor(int row, int col);
    template <class F>
    void forTargetCells(F f);

    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int col_ = 1;
    int rowSel_ = 1;
    int colSel_ = 1;
    FillStyle fillStyle_ = FillStyle::Single;
    bool showing_ = false;
    // The focus came with a mouse press: GotFocus waits until the press has moved the cell.
    bool mouseFocus_ = false;
    // A left-button press on a value cell, until its release: the drag moves the corner.
    bool dragging_ = false;
    std::pair<int, int> pressed_{-1, -1};
    std::map<int, Alignment> colAlignment_;
    std::map<int, Alignment> fixedAlignment_;
};

} // namespace platform
