#include "FileControls.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace platform {
namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int FilledRole = Qt::UserRole + 1;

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
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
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
    for (int i = 0; i < ListCount(); ++i) {
        if (List(i).compare(name, Qt::CaseInsensitive) == 0) {
            setListIndex(i);
            return true;
        }
    }
    return false;
}

void FileListBox::Refresh()
{
    const QString chosen = FileName();
    Clear();
    if (path_.isEmpty())
        return;
    QDir dir(path_);
    dir.setNameFilters(patternsOf(pattern_));
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : sortedNames(dir.entryList()))
        AddItem(name);
    if (!chosen.isEmpty())
        setFileName(chosen);
}

DriveListBox::DriveListBox(QWidget *parent) : ComboBox(parent)
{
    Refresh();
}

bool DriveListBox::setDrive(const QString &root)
{
    for (int i = 0; i < ListCount(); ++i) {
        if (List(i).compare(root, Qt::CaseInsensitive) == 0) {
            setListIndex(i);
            return true;
        }
    }
    return false;
}

void DriveListBox::Refresh()
{
    const QString chosen = Drive();
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    Clear();
    for (const QString &root : sortedNames(roots))
        AddItem(root);
    if (!chosen.isEmpty())
        setDrive(chosen);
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
    if (target != root_ && !target.startsWith(root_ + u'/'))
        return false;
    const QStringList steps = target.mid(root_.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        fill(item);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (item->child(i)->text(0) == step)
                next = item->child(i);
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
    item->setData(0, FilledRole, true);
    const QString path = item->data(0, PathRole).toString();
    const QDir dir(path);
    const QStringList names = sortedNames(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    for (const QString &name : names)
        addFolder(item, dir.filePath(name), name);
    item->setChildIndicatorPolicy(names.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                  : QTreeWidgetItem::ShowIndicator);
}

} // namespace platform
