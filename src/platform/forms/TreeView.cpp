/*
 * Shows a tree whose nodes are reached by key: nodes_ maps a key to its item, order_ holds the
 * keys as they were added, and each item carries its key, last accepted label and sort setting in
 * data roles. Adding, removing and clearing nodes must update both containers along with the
 * widget. Qt's signals are turned into events that carry the key. Writes from code either raise
 * settingText_ or leave the stored label equal to the shown one, which is how the itemChanged
 * handler tells a user's edit from the rest.
 */
#include "TreeView.h"

#include <stdexcept>

namespace platform {
namespace {

constexpr int KeyRole = Qt::UserRole;
constexpr int SortedRole = Qt::UserRole + 1;
constexpr int LabelRole = Qt::UserRole + 2; // the label before an edit

// A node sorts by its label without regard to case, then as written.
class Node final : public QTreeWidgetItem
{
public:
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const QString a = text(0), b = other.text(0);
        const int order = a.compare(b, Qt::CaseInsensitive);
        // "alpha" and "Alpha" tie without regard to case, so the exact comparison decides and puts
        // "Alpha" first.
        return order != 0 ? order < 0 : a < b;
    }
};

} // namespace

TreeView::TreeView(QWidget *parent) : Control<QTreeWidget>(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setLabelEditManual(false);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { NodeClick(keyOf(item)); });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { Expand(keyOf(item)); });
    // itemChanged comes for any change of an item's data, not just its text. setSorted() writes
    // its role without the flag, and the label comparison is what lets that pass.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (settingText_ || item->text(0) == item->data(0, LabelRole).toString())
            return; // not an edit of the label
        // An edit of the user ended: the handler may change the new text or cancel it.
        const QString key = keyOf(item);
        QString text = item->text(0);
        bool cancel = false;
        AfterLabelEdit(key, text, cancel);
        // The writes below would otherwise come back here as another edit. Both text and stored
        // label are set, so the next edit is compared with, and cancelled back to, what was kept
        // here.
        settingText_ = true;
        const QString kept = cancel ? item->data(0, LabelRole).toString() : text;
        item->setText(0, kept);
        item->setData(0, LabelRole, kept);
        settingText_ = false;
        sortChildrenOf(item->parent());
    });
}

void TreeView::takeKey(QKeyEvent *event)
{
    // NodeClick is raised only if the key moved the current item; an arrow pressed at the end of
    // the tree raises nothing.
    const QTreeWidgetItem *before = currentItem();
    Control<QTreeWidget>::takeKey(event);
    if (QTreeWidgetItem *now = currentItem(); now && now != before)
        NodeClick(keyOf(now));
}

void TreeView::addImage(const QString &key, const QIcon &picture)
{
    images_.insert(key, picture);
}

void TreeView::addNode(const QString &parentKey, const QString &key, const QString &text,
                       const QString &imageKey)
{
    // All checks come before the item is created, so a throw leaves the tree and both containers
    // as they were.
    if (key.isEmpty() || nodes_.contains(key))
        throw std::invalid_argument("TreeView::addNode: key empty or already used");
    QTreeWidgetItem *parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = nodes_.value(parentKey);
        if (!parent)
            throw std::invalid_argument("TreeView::addNode: no such parent");
    }
    if (!imageKey.isEmpty() && !images_.contains(imageKey))
        throw std::invalid_argument("TreeView::addNode: no such picture");

    settingText_ = true;
    auto *item = new Node;
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, LabelRole, text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!imageKey.isEmpty())
        item->setIcon(0, images_.value(imageKey));
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    settingText_ = false;
    nodes_.insert(key, item);
    order_.append(key);
    // Sorting waits until the item is in the tree, and moves it from the end to its place if the
    // siblings are sorted.
    sortChildrenOf(parent);
}

void TreeView::removeNode(const QString &key)
{
    QTreeWidgetItem *item = node(key);
    // forget() reads the keys from the item and its descendants, so it must run before the delete,
    // which destroys them all.
    forget(item);
    delete item;
}

void TreeView::clearNodes()
{
    // The images and the sort setting of the root nodes stay for the nodes added next.
    nodes_.clear();
    order_.clear();
    clear();
}

QString TreeView::keyAt(int index) const
{
    // Indexes count from 1: index 1 is order_.at(0), while 0 or anything past the size gives an
    // empty key.
    return index >= 1 && index <= order_.size() ? order_.at(index - 1) : QString();
}

int TreeView::indexOf(const QString &key) const
{
    const qsizetype i = order_.indexOf(key);
    return i < 0 ? -1 : int(i) + 1;
}

QString TreeView::nodeText(const QString &key) const
{
    return node(key)->text(0);
}

void TreeView::setNodeText(const QString &key, const QString &text)
{
    QTreeWidgetItem *item = node(key);
    settingText_ = true;
    item->setText(0, text);
    item->setData(0, LabelRole, text);
    settingText_ = false;
    sortChildrenOf(item->parent());
}

void TreeView::setNodeImage(const QString &key, const QString &imageKey)
{
    QTreeWidgetItem *item = node(key);
    if (!imageKey.isEmpty() && !images_.contains(imageKey))
        throw std::invalid_argument("TreeView::setNodeImage: no such picture");
    settingText_ = true;
    item->setIcon(0, imageKey.isEmpty() ? QIcon() : images_.value(imageKey));
    settingText_ = false;
}

QString TreeView::parentKey(const QString &key) const
{
    // A root node's parent() is null, which keyOf() turns into an empty key.
    return keyOf(node(key)->parent());
}

QStringList TreeView::childKeys(const QString &key) const
{
    const QTreeWidgetItem *item = node(key);
    QStringList keys;
    for (int i = 0; i < item->childCount(); ++i)
        keys << keyOf(item->child(i));
    return keys;
}

QStringList TreeView::rootKeys() const
{
    QStringList keys;
    for (int i = 0; i < topLevelItemCount(); ++i)
        keys << keyOf(topLevelItem(i));
    return keys;
}

QString TreeView::fullPath(const QString &key) const
{
    QStringList parts;
    // Walks up from the node, putting each label in front: C under B under A gives A\B\C.
    for (const QTreeWidgetItem *item = node(key); item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(u'\\');
}

QString TreeView::selectedKey() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? QString() : keyOf(items.first());
}

void TreeView::selectNode(const QString &key)
{
    if (key.isEmpty()) {
        clearSelection();
        return;
    }
    QTreeWidgetItem *item = node(key);
    // Raises no NodeClick by itself, since that event comes from the mouse signal and takeKey().
    setCurrentItem(item);
    scrollToItem(item);
}

bool TreeView::isExpanded(const QString &key) const
{
    return node(key)->isExpanded();
}

void TreeView::setExpanded(const QString &key, bool expanded)
{
    // Expanding a collapsed node from code raises Expand too, through the itemExpanded signal.
    node(key)->setExpanded(expanded);
}

void TreeView::setSorted(const QString &key, bool sorted)
{
    if (key.isEmpty()) {
        // Switching sorting off leaves the nodes in their present order; only later additions go
        // to the end.
        sortedRoots_ = sorted;
        sortChildrenOf(nullptr);
        return;
    }
    QTreeWidgetItem *item = node(key);
    item->setData(0, SortedRole, sorted);
    sortChildrenOf(item);
}

void TreeView::setLabelEditManual(bool manual)
{
    manualEdit_ = manual;
    setEditTriggers(manual ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void TreeView::startLabelEdit(const QString &key)
{
    QTreeWidgetItem *item = node(key);
    setCurrentItem(item);
    // editItem() opens the editor whatever the edit triggers are, so it works in manual mode too.
    editItem(item, 0);
}

QTreeWidgetItem *TreeView::node(const QString &key) const
{
    QTreeWidgetItem *item = nodes_.value(key);
    if (!item)
        throw std::out_of_range("TreeView: no node of that key");
    return item;
}

QString TreeView::keyOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

// Sorts once, and only if sorting is on for that parent; null stands for the root nodes. It leaves
// settingText_ false, so callers finish their own guarded writes before calling it.
void TreeView::sortChildrenOf(QTreeWidgetItem *parent)
{
    settingText_ = true;
    if (!parent) {
        if (sortedRoots_)
            invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
    } else if (parent->data(0, SortedRole).toBool()) {
        parent->sortChildren(0, Qt::AscendingOrder);
    }
    settingText_ = false;
}

void TreeView::forget(QTreeWidgetItem *item)
{
    // Goes through the whole subtree, as each descendant has its own entries. Taking a key out of
    // order_ moves the later indexes down by one: without node 2, node 3 becomes 2.
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    nodes_.remove(keyOf(item));
    order_.removeOne(keyOf(item));
}

} // namespace platform
