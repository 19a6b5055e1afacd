#pragma once
// The file list box (the files of one folder matching a pattern), the drive list and the folder
// tree (the folders under a root, giving the chosen folder's full path).
#include "Controls.h"

#include <QTreeWidget>

namespace platform {

// Files of Path whose names match Pattern: one or more wildcards separated by ";"
// ("*.M93;*.F93"), matched without regard to case, listed in name order. Click is raised
// when the chosen file changes.
class FileListBox : public ListBox
{
public:
    explicit FileListBox(QWidget *parent = nullptr);
    QString Path() const { return path_; }
    void setPath(const QString &folder);
    QString Pattern() const { return pattern_; }
    void setPattern(const QString &pattern);
    // The chosen file's name, empty when none.
    QString FileName() const { return Text(); }
    // Chooses the file of that name (without regard to case); false when it is not listed.
    bool setFileName(const QString &name);
    // Reads the folder again.
    void Refresh();

private:
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
};

// The drives of the machine: the root folders of the mounted volumes that are ready, in name
// order. Drive is the chosen one's root; Click is raised when it changes.
class DriveListBox : public ComboBox
{
public:
    explicit DriveListBox(QWidget *parent = nullptr);
    QString Drive() const { return Text(); }
    // Chooses the drive of that root; false when it is not listed.
    bool setDrive(const QString &root);
    // Reads the drives again, keeping the chosen one where it is still there.
    void Refresh();
};

// The folders under Root, read as they are opened. Path is the chosen folder's full path;
// Change is raised when it changes, by the user or by code.
class FolderTree : public Control<QTreeWidget>
{
public:
    explicit FolderTree(QWidget *parent = nullptr);
    QString Root() const { return root_; }
    void setRoot(const QString &folder);
    QString Path() const;
    // Chooses a folder under the root, opening the tree down to it; false when it is not
    // under the root or does not exist.
    bool setPath(const QString &folder);
    // Reads the folders again, keeping the chosen one where it still exists.
    void Refresh();
    Event<> Change;

private:
    QTreeWidgetItem *addFolder(QTreeWidgetItem *parent, const QString &path, const QString &name);
    void fill(QTreeWidgetItem *item);

    QString root_;
};

} // namespace platform
