#pragma once
// A tree of nodes named by unique keys, each with a label and a picture from the tree's image
// list. Adding a node with a key already used, under a parent that does not exist, or with a
// picture not in the list throws std::invalid_argument, which the caller answers. A node's
// children may be kept sorted by label, without regard to case. Nodes also have an index,
// their place in the order of addition. With automatic label editing a click on the selected
// node edits its label; with manual editing only startLabelEdit() does. AfterLabelEdit
// receives the new text and may change it or cancel the edit.
#include "Controls.h"

#include <QHash>
#include <QIcon>
#include <QTreeWidget>

namespace platform {

class TreeView : public Control<QTreeWidget>
{
public:
    explicit TreeView(QWidget *parent = nullptr);

    // The image list: pictures by key.
    void addImage(const QString &key, const QIcon &picture);
    void clearImages() { images_.clear(); }

    // Adds a node under parentKey (empty for a root node) at the end of its siblings, or in
    // label order when the parent's children are sorted.
    void addNode(const QString &parentKey, const QString &key, const QString &text,
                 const QString &imageKey = {});
    // Removes the node with all its descendants; a missing key throws std::out_of_range.
    void removeNode(const QString &key);
    void clearNodes();

    bool hasNode(const QString &key) const { return nodes_.contains(key); }
    int nodeCount() const { return int(nodes_.size()); }
    // Nodes by index, 1 for the first added, in the order of addition whatever the order
    // shown; a removed node's followers move up. "" / -1 when there is none.
    QString keyAt(int index) const;
    int indexOf(const QString &key) const;
    bool hasImage(const QString &key) const { return images_.contains(key); }
    QString nodeText(const QString &key) const;
    void setNodeText(const QString &key, const QString &text);
    // Gives the node the picture of that key (none for an empty key); a picture not in the
    // list throws std::invalid_argument.
    void setNodeImage(const QString &key, const QString &imageKey);
    QString parentKey(const QString &key) const;
    QStringList childKeys(const QString &key) const;
    QStringList rootKeys() const;
    // The labels from the root down to the node, joined by "\".
    QString fullPath(const QString &key) const;

    QString selectedKey() const;
    // Selects the node (an empty key clears the selection) and shows it.
    void selectNode(const QString &key);
    bool isExpanded(const QString &key) const;
    void setExpanded(const QString &key, bool expanded);
    // Keeps the node's children (the root nodes for an empty key) in label order.
    void setSorted(const QString &key, bool sorted);

    bool labelEditManual() const { return manualEdit_; }
    void setLabelEditManual(bool manual);
    void startLabelEdit(const QString &key);

    // A node clicked, or reached with the keyboard (the arrows, Home, End, a letter); never a
    // node selected from code.
    Event<const QString & /*key*/> NodeClick;
    Event<const QString & /*key*/, QString & /*newText*/, bool & /*Cancel*/> AfterLabelEdit;
    Event<const QString & /*key*/> Expand;

protected:
    void takeKey(QKeyEvent *event) override;

private:
    QTreeWidgetItem *node(const QString &key) const;
    QString keyOf(const QTreeWidgetItem *item) const;
    void sortChildrenOf(QTreeWidgetItem *parent);
    void forget(QTreeWidgetItem *item);

    QHash<QString, QIcon> images_;
    QHash<QString, QTreeWidgetItem *> nodes_;
    QStringList order_;
    bool manualEdit_ = false;
    bool sortedRoots_ = false;
    bool settingText_ = false;
};

} // namespace platform
