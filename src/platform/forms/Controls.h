#pragma once
// The simple controls: command buttons, labels, text boxes, check and option boxes, frames,
// combo and list boxes, scroll bars, sliders and progress bars.
//
// Click is raised by a user's click and also when code sets the value: setting ListIndex of
// a combo or list box, the Value of a check box, or an option's Value to true raises Click
// exactly as the user's choice would. Screens that must not react to their own settings
// disable the control around the setting and let the handler test Enabled().
#include "Control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

namespace platform {

// A button; Click comes from a mouse click, Space or Enter while it has the focus.
class CommandButton : public Control<QPushButton>
{
public:
    explicit CommandButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    Event<> Click;

protected:
    void takeKey(QKeyEvent *event) override;
};

class Label : public Control<QLabel>
{
public:
    explicit Label(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    Event<> Click;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A single-line text box. Change is raised whenever the text changes, typed or set by code.
// A Locked box takes the focus and lets its text be selected but not changed by the user.
class TextBox : public Control<QLineEdit>
{
public:
    explicit TextBox(QWidget *parent = nullptr);
    QString Text() const { return text(); }
    // A text set while the box has the focus with nothing typed over (its whole text, or an
    // empty text, selected) comes in selected in its turn, so that the first key typed still
    // replaces it.
    void setText(const QString &text);
    // 0 means no limit.
    int MaxLength() const { return maxLength() == 32767 ? 0 : maxLength(); }
    void setMaxLength(int length) { QLineEdit::setMaxLength(length <= 0 ? 32767 : length); }
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    // Selection: start (0-based), length and the selected text.
    int SelStart() const;
    int SelLength() const;
    QString SelText() const { return selectedText(); }
    void setSelStart(int start);
    void setSelLength(int length);
    // Selects the whole text (start 0, length = the text's length).
    void selectAllText() { setSelection(0, int(text().size())); }
    Event<> Change;

protected:
    // Focus moved here by the keyboard or by the program (a screen or a window opening on the
    // box, a refused value) selects the whole text, after GotFocus, so typing replaces it; a click
    // places the cursor where it falls.
    void focusTaken(Qt::FocusReason reason) override;
    // The focus given back (the screen enabled again after a read, a window activated
    // again) finds the text as the installer left it: still whole selected if nothing was
    // typed over it, the value the program set meanwhile included.
    void focusGivenBack() override;
    void focusLeaving() override;

private:
    bool nullaDigitato() const;
    bool interoSelezionato_ = false;   // the whole text selected when the focus left
};

// A multi-line text box with a vertical scroll bar. Its text is set and read with "\n" line
// ends; "\r\n" set from code shows as one line end. A Locked box lets its text be selected
// and copied but not changed by the user.
class TextArea : public Control<QPlainTextEdit>
{
public:
    explicit TextArea(QWidget *parent = nullptr);
    QString Text() const { return toPlainText(); }
    void setText(const QString &text);
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
};

// A check box of value 0 (cleared), 1 (checked) or 2 (greyed). A click of the user moves
// between 0 and 1 only; Click is raised on every change of the value, from code too.
class CheckBox : public Control<QCheckBox>
{
public:
    explicit CheckBox(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    int Value() const;
    void setValue(int value);
    Event<> Click;

protected:
    void nextCheckState() override;
};

// An option button. Options of one container form a group: setting one clears the others.
// Click is raised when the option becomes selected, by the user or by code.
class OptionButton : public Control<QRadioButton>
{
public:
    explicit OptionButton(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }
    Event<> Click;
};

// A frame with a caption, the container of a group of controls. MouseDown and MouseUp come
// with a button pressed or released on the frame itself: the button (1 left, 2 right, 4
// middle), the Shift mask and the point in twips from the frame's own edge.
class Frame : public Control<QGroupBox>
{
public:
    explicit Frame(QWidget *parent = nullptr);
    QString Caption() const { return title(); }
    void setCaption(const QString &caption) { setTitle(caption); }
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseDown;
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseUp;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A plain container without border or caption (a picture box used only to hold controls).
class Panel : public Control<QWidget>
{
public:
    explicit Panel(QWidget *parent = nullptr) : Control<QWidget>(parent) {}
};

// A drop-down list. ListIndex is -1 while nothing is chosen; adding items keeps it so. Each
// item carries a whole number, ItemData. A Locked list does not change on the user's mouse or
// keys but still takes the focus; code may set it.
class ComboBox : public Control<QComboBox>
{
public:
    explicit ComboBox(QWidget *parent = nullptr);
    // Adds at the end, or before the given position.
    void AddItem(const QString &text, int position = -1);
    void RemoveItem(int position);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int position) const { return itemText(position); }
    int ItemData(int position) const;
    void setItemData(int position, int data);
    int ListIndex() const { return currentIndex(); }
    // -1 clears the choice; a position outside the list throws std::out_of_range.
    void setListIndex(int position);
    QString Text() const { return currentText(); }
    bool Locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    Event<> Click;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void takeKey(QKeyEvent *event) override;
    void showPopup() override;

private:
    bool locked_ = false;
};

// A list of items, one chosen (ListIndex, -1 none) or, with MultiSelect, several (Selected).
// With CheckStyle every item carries a check box that the user toggles with the mouse or
// Space: ItemCheck(position) is raised on every change of a check, set by code too.
class ListBox : public Control<QListWidget>
{
public:
    explicit ListBox(QWidget *parent = nullptr);
    void AddItem(const QString &text, int position = -1);
    void RemoveItem(int position);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int position) const;
    int ItemData(int position) const;
    void setItemData(int position, int data);
    int ListIndex() const { return currentRow(); }
    // -1 clears the choice; a position outside the list throws std::out_of_range.
    void setListIndex(int position);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::MultiSelection; }
    void setMultiSelect(bool on);
    bool Selected(int position) const;
    void setSelected(int position, bool selected);
    QString Text() const { return ListIndex() < 0 ? QString() : List(ListIndex()); }
    bool CheckStyle() const { return checkStyle_; }
    // Set before the items are added: the items added afterwards carry a check, cleared.
    void setCheckStyle(bool on) { checkStyle_ = on; }
    // A position outside the list throws std::out_of_range.
    bool Checked(int position) const;
    void setChecked(int position, bool checked);
    Event<> Click;
    Event<> DblClick;
    Event<int> ItemCheck;

protected:
    // Qt makes the first line current when a list without one takes the keyboard other than
    // by a click: that line is nobody's choice, so the list keeps no current line and raises
    // no Click. A line chosen with the mouse or the keys raises it.
    void takeFocusIn(QFocusEvent *event) override;

private:
    void checkChanged(QListWidgetItem *item);
    bool checkStyle_ = false;
};

// Min, Max and Value of a scroll bar or slider. Change is raised whenever Value changes, by
// the user or by code; Scroll while the user drags the thumb. Min may lie above Max: the left
// (or top) end is always Min, and the values run down towards Max.
template <class W>
class RangeControl : public Control<W>
{
public:
    explicit RangeControl(Qt::Orientation orientation, QWidget *parent = nullptr)
        : Control<W>(parent)
    {
        this->setOrientation(orientation);
        QObject::connect(this, &W::valueChanged, this, [this] { Change(); });
        QObject::connect(this, &W::sliderMoved, this, [this] { Scroll(); });
    }
    int Min() const { return reversed_ ? -this->minimum() : this->minimum(); }
    int Max() const { return reversed_ ? -this->maximum() : this->maximum(); }
    int Value() const { return reversed_ ? -this->value() : this->value(); }
    void setMin(int value) { setRange(value, Max()); }
    void setMax(int value) { setRange(Min(), value); }
    // Values outside Min..Max are held at the nearer end.
    void setValue(int value) { W::setValue(reversed_ ? -value : value); }
    int SmallChange() const { return this->singleStep(); }
    int LargeChange() const { return this->pageStep(); }
    void setSmallChange(int step) { this->setSingleStep(step); }
    void setLargeChange(int step) { this->setPageStep(step); }
    Event<> Change;
    Event<> Scroll;

private:
    // A reversed range runs on the negated values, so that Min stays at the left end.
    void setRange(int min, int max)
    {
        const int value = Value();
        reversed_ = min > max;
        if (reversed_)
            W::setRange(-min, -max);
        else
            W::setRange(min, max);
        W::setValue(reversed_ ? -value : value);
    }

    bool reversed_ = false;
};

class ScrollBar : public RangeControl<QScrollBar>
{
public:
    explicit ScrollBar(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr)
        : RangeControl<QScrollBar>(orientation, parent) {}
};

class Slider : public RangeControl<QSlider>
{
public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr)
        : RangeControl<QSlider>(orientation, parent) {}
};

class ProgressBar : public Control<QProgressBar>
{
public:
    explicit ProgressBar(QWidget *parent = nullptr);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void setMin(int value) { setMinimum(value); }
    void setMax(int value) { setMaximum(value); }
    // Values outside Min..Max are held at the nearer end.
    void setValue(int value);
};

} // namespace platform
