/*
 * Turns Qt's signals and virtual handlers into the events that screens attach to. A value set by
 * code goes through the Qt setter, whose signal raises Click or Change, so the user's action and
 * the program's share one path and setting an unchanged value raises nothing. Where Qt would move
 * the choice of a list by itself, the change is made with signals blocked, the choice is put
 * right, and Click follows once if a choice was lost. Keys and focus arrive through overrides such
 * as takeKey and focusTaken.
 */
#include "Controls.h"

#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>

namespace platform {
namespace {

// Accepts -1 up to count - 1. The AddItem methods pass count() + 1, so a list of 3 items takes -1
// to 3 there, but only -1 to 2 in setListIndex.
void checkPosition(int position, int count, const char *what)
{
    if (position < -1 || position >= count)
        throw std::out_of_range(what);
}

} // namespace

CommandButton::CommandButton(QWidget *parent) : Control<QPushButton>(parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

// Qt's button answers Enter only as a dialog's default or auto-default button, and auto-default is
// switched off in the constructor. click() takes the same route as the mouse, through clicked to
// Click.
void CommandButton::takeKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    Control<QPushButton>::takeKey(event);
}

Label::Label(QWidget *parent) : Control<QLabel>(parent)
{
}

// A left press that is dragged off the label and released outside it is no click.
void Label::mouseReleaseEvent(QMouseEvent *event)
{
    Control<QLabel>::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

TextBox::TextBox(QWidget *parent) : Control<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TextArea::TextArea(QWidget *parent) : Control<QPlainTextEdit>(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TextArea::setText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(t);
}

// True while the next key typed would replace everything: the box is empty or its whole text is
// selected.
bool TextBox::nullaDigitato() const
{
    return QLineEdit::text().isEmpty() || selectedText() == QLineEdit::text();
}

void TextBox::setText(const QString &text)
{
    // Read before the new text goes in, because QLineEdit::setText drops the selection. Change is
    // raised inside that call, so its handler runs before the text is selected again.
    const bool intero = hasFocus() && nullaDigitato();
    QLineEdit::setText(text);
    if (intero)
        selectAllText();
}

// Kept as a flag and not as a range: a text set while the focus is away may have another length,
// and focusGivenBack then selects all of it.
void TextBox::focusLeaving()
{
    interoSelezionato_ = nullaDigitato();
}

void TextBox::focusGivenBack()
{
    if (interoSelezionato_)
        selectAllText();
}

void TextBox::focusTaken(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
    case Qt::ActiveWindowFocusReason:   // a window's first focus: it opened on the box
        selectAllText();
        break;
    default:
        break;
    }
}

// With a selection the cursor may stand at either end of it, so the start is asked of the
// selection itself.
int TextBox::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TextBox::SelLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void TextBox::setSelStart(int start)
{
    // Moving the start drops the selection, as the length is set afterwards.
    deselect();
    setCursorPosition(std::clamp(start, 0, int(text().size())));
}

// The start stays and the length is cut to the text that follows: with 5 characters and start 3, a
// length of 10 selects 2.
void TextBox::setSelLength(int length)
{
    const int start = SelStart();
    const int available = int(text().size()) - start;
    setSelection(start, std::clamp(length, 0, available));
}

CheckBox::CheckBox(QWidget *parent) : Control<QCheckBox>(parent)
{
    setTristate(true);
    connect(this, &QCheckBox::stateChanged, this, [this] { Click(); });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    default: return 2;
    }
}

void CheckBox::setValue(int value)
{
    if (value < 0 || value > 2)
        throw std::out_of_range("CheckBox::setValue");
    setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

// Qt's own cycle for a tristate box passes through the greyed state. Here 0 goes to 1, 1 to 0 and
// a greyed 2 to 1, so only setValue gives 2.
void CheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

OptionButton::OptionButton(QWidget *parent) : Control<QRadioButton>(parent)
{
    // toggled also comes from the option that a newly chosen one clears; without the test one
    // choice would raise Click on both.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Click();
    });
}

Frame::Frame(QWidget *parent) : Control<QGroupBox>(parent)
{
}

void Frame::mousePressEvent(QMouseEvent *event)
{
    const detail::MouseArgs a = detail::mouseArgsOf(*event, event->position().toPoint());
    MouseDown(a.button, a.shift, a.x, a.y);
    Control<QGroupBox>::mousePressEvent(event);
}

void Frame::mouseReleaseEvent(QMouseEvent *event)
{
    const detail::MouseArgs a = detail::mouseArgsOf(*event, event->position().toPoint());
    MouseUp(a.button, a.shift, a.x, a.y);
    Control<QGroupBox>::mouseReleaseEvent(event);
}

ComboBox::ComboBox(QWidget *parent) : Control<QComboBox>(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] { Click(); });
}

void ComboBox::AddItem(const QString &text, int position)
{
    checkPosition(position, count() + 1, "ComboBox::AddItem");
    const int chosen = currentIndex();
    {
        // Qt chooses the first item added to an empty list; the choice stays as it was.
        const QSignalBlocker quiet(this);
        insertItem(position < 0 ? count() : position, text, 0);
        // Keeps the same item chosen: with item 1 chosen, an insertion at 0 moves the choice to 2,
        // and one at 2 leaves it at 1. Without a choice, -1 undoes the one Qt made.
        setCurrentIndex(chosen < 0 ? -1 : (position >= 0 && position <= chosen ? chosen + 1 : chosen));
    }
}

// Qt would pass the choice to a neighbouring item. It is cleared instead, and Click comes after
// the blocker is gone, so the handler sees the shortened list with ListIndex -1.
void ComboBox::RemoveItem(int position)
{
    if (position < 0 || position >= count())
        throw std::out_of_range("ComboBox::RemoveItem");
    const bool wasChosen = position == currentIndex();
    {
        const QSignalBlocker quiet(this);
        removeItem(position);
        if (wasChosen)
            setCurrentIndex(-1);
    }
    if (wasChosen)
        Click();
}

void ComboBox::Clear()
{
    const bool hadChoice = currentIndex() >= 0;
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    if (hadChoice)
        Click();
}

int ComboBox::ItemData(int position) const
{
    if (position < 0 || position >= count())
        throw std::out_of_range("ComboBox::ItemData");
    return itemData(position).toInt();
}

void ComboBox::setItemData(int position, int data)
{
    if (position < 0 || position >= count())
        throw std::out_of_range("ComboBox::setItemData");
    QComboBox::setItemData(position, data);
}

void ComboBox::setListIndex(int position)
{
    checkPosition(position, count(), "ComboBox::setListIndex");
    setCurrentIndex(position);
}

// The lock is enforced separately on each way in: mouse, wheel, keys and popup. The press never
// reaches Qt here, so the focus is set by hand.
void ComboBox::mousePressEvent(QMouseEvent *event)
{
    if (locked_) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    Control<QComboBox>::mousePressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent *event)
{
    if (locked_) {
        // Accepted, so that the wheel does not go on to scroll a parent.
        event->accept();
        return;
    }
    Control<QComboBox>::wheelEvent(event);
}

void ComboBox::takeKey(QKeyEvent *event)
{
    // Tab and Backtab still go through, or the keyboard could not leave a locked list. Other keys
    // are ignored and so offered to the parent.
    if (locked_ && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    Control<QComboBox>::takeKey(event);
}

void ComboBox::showPopup()
{
    if (!locked_)
        Control<QComboBox>::showPopup();
}

ListBox::ListBox(QWidget *parent) : Control<QListWidget>(parent)
{
    connect(this, &QListWidget::currentRowChanged, this, [this] { Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { DblClick(); });
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { checkChanged(item); });
}

void ListBox::takeFocusIn(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    // Silences only the list's own signals. The selection model still tells the view of both
    // moves, so the display follows while currentRowChanged, and with it Click, stays quiet.
    const QSignalBlocker quiet(this);
    QListWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

namespace {

// The check an item had when ItemCheck was last raised (or it was set quietly), so that a
// change of its text raises nothing.
constexpr int CheckShown = Qt::UserRole + 1;

} // namespace

void ListBox::AddItem(const QString &text, int position)
{
    checkPosition(position, count() + 1, "ListBox::AddItem");
    const QSignalBlocker quiet(this);
    // Worked out before the insertion, when count() is still the row that an appended item will
    // get.
    const int row = position < 0 ? count() : position;
    insertItem(row, text);
    if (checkStyle_) {
        QListWidgetItem *it = item(row);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
        it->setData(CheckShown, false);
    }
}

bool ListBox::Checked(int position) const
{
    const QListWidgetItem *it = item(position);
    if (!it)
        throw std::out_of_range("ListBox::Checked");
    return it->checkState() == Qt::Checked;
}

// The check is set with signals on, so checkChanged raises ItemCheck. If the caller has blocked
// them, checkChanged does not run, and the line at the end records the check so that a later
// change of text is not taken for a toggle.
void ListBox::setChecked(int position, bool checked)
{
    QListWidgetItem *it = item(position);
    if (!it)
        throw std::out_of_range("ListBox::setChecked");
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Set quietly (signals blocked), the check is shown without ItemCheck.
    const QSignalBlocker quiet(this);
    it->setData(CheckShown, checked);
}

// itemChanged comes for any change of an item, so the check is compared with the one stored under
// CheckShown. Ticking row 2 finds false stored, stores true and raises ItemCheck(2); renaming the
// row then finds both equal and stops.
void ListBox::checkChanged(QListWidgetItem *it)
{
    if (!checkStyle_ || !it)
        return;
    const bool checked = it->checkState() == Qt::Checked;
    if (it->data(CheckShown).toBool() == checked)
        return;
    {
        const QSignalBlocker quiet(this);
        // Stored before ItemCheck is raised, so a handler that changes the item's text does not
        // raise it again. The blocker keeps this write from coming back here through itemChanged.
        it->setData(CheckShown, checked);
    }
    ItemCheck(row(it));
}

void ListBox::RemoveItem(int position)
{
    if (position < 0 || position >= count())
        throw std::out_of_range("ListBox::RemoveItem");
    const bool wasChosen = position == currentRow();
    {
        const QSignalBlocker quiet(this);
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete takeItem(position);
        if (wasChosen)
            setCurrentRow(-1);
    }
    if (wasChosen)
        Click();
}

void ListBox::Clear()
{
    const bool hadChoice = currentRow() >= 0;
    {
        const QSignalBlocker quiet(this);
        clear();
    }
    if (hadChoice)
        Click();
}

// A position outside the list gives an empty text, where ItemData throws.
QString ListBox::List(int position) const
{
    const QListWidgetItem *it = item(position);
    return it ? it->text() : QString();
}

int ListBox::ItemData(int position) const
{
    const QListWidgetItem *it = item(position);
    if (!it)
        throw std::out_of_range("ListBox::ItemData");
    return it->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int position, int data)
{
    QListWidgetItem *it = item(position);
    if (!it)
        throw std::out_of_range("ListBox::setItemData");
    // This raises itemChanged too, but the check still equals the stored one, so no ItemCheck
    // follows.
    it->setData(Qt::UserRole, data);
}

void ListBox::setListIndex(int position)
{
    checkPosition(position, count(), "ListBox::setListIndex");
    setCurrentRow(position);
}

void ListBox::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

bool ListBox::Selected(int position) const
{
    const QListWidgetItem *it = item(position);
    return it && it->isSelected();
}

// Changes the selection and not the current row: ListIndex stays as it was and no Click is raised.
void ListBox::setSelected(int position, bool selected)
{
    QListWidgetItem *it = item(position);
    if (!it)
        throw std::out_of_range("ListBox::setSelected");
    it->setSelected(selected);
}

ProgressBar::ProgressBar(QWidget *parent) : Control<QProgressBar>(parent)
{
    setTextVisible(false);
}

void ProgressBar::setValue(int value)
{
    // QProgressBar ignores a value outside its range and would keep the old one; with 0 to 100,
    // 130 is shown as 100.
    QProgressBar::setValue(std::clamp(value, minimum(), std::max(minimum(), maximum())));
}

} // namespace platform
