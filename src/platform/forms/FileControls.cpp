/*
 * Fills two lists and a tree from the disk: the files of one folder, the roots of the mounted
 * volumes, and the folders below a root. A list's Refresh gathers the names afresh and passes them
 * to refill, which finds the earlier choice again by its text. The tree is lazy: fill reads one
 * folder's children when its item opens or when setPath walks through it. setRoot comes before
 * setPath, which starts its walk at the top item.
 */
#include "FileControls.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace platform {
namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

// "*.M93; *.F93" gives "*.M93" and "*.F93"; an empty pattern, or one of semicolons alone, gives
// "*".
QStringList patternsOf(const QString &pattern)
{
    QStringList out;
    for (const QString &p : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        // "*.*" means every file, with or without an extension.
        out << (t == u"*.*" ? QStringLiteral("*") : t);
    }
    return out.isEmpty() ? QStringList{QStringLiteral("*")} : out;
}

QStringList sortedNames(QStringList names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names equal but for their case keep one order whatever the folder's own.
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Chooses the item of a list whose text is name, without regard to case.
template <class List>
bool chooseByText(List &list, const QString &name)
{
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i).compare(name, Qt::CaseInsensitive) == 0) {
            list.setListIndex(i);
            return true;
        }
    }
    return false;
}

// Fills a list with the names in order, choosing again the item chosen before.
template <class List>
void refill(List &list, const QStringList &names)
{
    // Taken before Clear, and as text, since new names ahead of it would change its index. A name
    // no longer listed is not chosen again.
    const QString chosen = list.Text();
    list.Clear();
    for (const QString &name : sortedNames(names))
        list.AddItem(name);
    if (!chosen.isEmpty())
        chooseByText(list, chosen);
}

} // namespace

FileListBox::FileListBox(QWidget *parent) : ListBox(parent)
{
}

void FileListBox::setPath(const QString &folder)
{
    path_ = folder;
    Refresh();
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    Refresh();
}

bool FileListBox::setFileName(const QString &name)
{
    return chooseByText(*this, name);
}

void FileListBox::Refresh()
{
    QStringList names;
    // An empty path would make QDir read the current directory; the list stays empty instead.
    if (!path_.isEmpty()) {
        QDir dir(path_);
        dir.setNameFilters(patternsOf(pattern_));
        // Without QDir::CaseSensitive the filters ignore case, so "*.M93" also finds "a.m93".
        dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
        names = dir.entryList();
    }
    refill(*this, names);
}

DriveListBox::DriveListBox(QWidget *parent) : ComboBox(parent)
{
    Refresh();
}

bool DriveListBox::setDrive(const QString &root)
{
    return chooseByText(*this, root);
}

void DriveListBox::Refresh()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    refill(*this, roots);
}

FolderTree::FolderTree(QWidget *parent) : Control<QTreeWidget>(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { fill(item); });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { Change(); });
}

void FolderTree::setRoot(const QString &folder)
{
    root_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    clear();
    if (QFileInfo(root_).isDir()) {
        QTreeWidgetItem *top = addFolder(nullptr, root_, QFileInfo(root_).fileName());
        // Filled first, so the itemExpanded that opening raises finds the mark and reads nothing
        // more.
        fill(top);
        top->setExpanded(true);
    }
}

QString FolderTree::Path() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, PathRole).toString() : QString();
}

bool FolderTree::setPath(const QString &folder)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (topLevelItemCount() == 0 || !QFileInfo(target).isDir())
        return false;
    QTreeWidgetItem *item = topLevelItem(0);
    // The added slash keeps out a neighbour that begins alike: with root "/data", "/data/a" passes
    // and "/database" does not.
    if (target != root_ && !target.startsWith(root_ + u'/'))
        return false;
    // Root "/data" and target "/data/a/b" give the steps "a" and "b"; the root itself gives none,
    // so the top item is chosen.
    const QStringList steps = target.mid(root_.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        fill(item);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == step)
                next = item->child(i);
        // A folder made since its parent was read is not found until Refresh. The choice stays,
        // though items opened on the way remain open.
        if (!next)
            return false;
        item->setExpanded(true);
        item = next;
    }
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void FolderTree::Refresh()
{
    // setRoot deletes the items, so the choice is carried over as a path. Branches away from it
    // come back closed.
    const QString chosen = Path();
    setRoot(root_);
    if (!chosen.isEmpty())
        setPath(chosen);
}

QTreeWidgetItem *FolderTree::addFolder(QTreeWidgetItem *parent, const QString &path,
                                       const QString &name)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, name.isEmpty() ? path : name);
    item->setData(0, PathRole, path);
    // An arrow to open it while its folders are not read yet.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

void FolderTree::fill(QTreeWidgetItem *item)
{
    if (item->data(0, FilledRole).toBool())
        return;
    // Marked whatever the reading yields, so an empty or unreadable folder is not read at each
    // opening.
    item->setData(0, FilledRole, true);
    const QString path = item->data(0, PathRole).toString();
    const QDir dir(path);
    const QStringList names = sortedNames(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    for (const QString &name : names)
        addFolder(item, dir.filePath(name), name);
    // With the folders known, an item without any loses the arrow addFolder gave it.
    item->setChildIndicatorPolicy(names.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                  : QTreeWidgetItem::ShowIndicator);
}

} // namespace platform
