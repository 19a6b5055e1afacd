#pragma once
// Menus of a form: a menu bar whose titles and entries are control arrays of menu items
// (MenuP(0) the first title, MenuFile(2) an entry of it). An item has a caption ("&" marks
// its access key; "-" makes it a separator), Enabled, Visible, a shortcut and a Click event,
// raised when it is chosen or its shortcut typed while it is enabled.
#include "Control.h"
#include "ControlArray.h"
#include "Event.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QString>

class QMenu;

namespace platform {

class MenuItem : public QObject
{
public:
    explicit MenuItem(QWidget *parent);

    QString Caption() const { return caption_; }
    void setCaption(const QString &caption);
    bool Enabled() const { return action_->isEnabled(); }
    void setEnabled(bool enabled) { action_->setEnabled(enabled); }
    bool Visible() const { return action_->isVisible(); }
    void setVisible(bool visible) { action_->setVisible(visible); }
    void show() { setVisible(true); }
    QKeySequence Shortcut() const { return action_->shortcut(); }
    void setShortcut(const QKeySequence &keys) { action_->setShortcut(keys); }
    bool IsSeparator() const { return action_->isSeparator(); }

    QAction &action() const { return *action_; }
    // The drop-down of a title; nullptr for an entry.
    QMenu *menu() const { return menu_; }

    Event<> Click;

private:
    friend class MenuBar;
    QAction *action_;
    QMenu *menu_ = nullptr;
    QString caption_;
};

class MenuBar : public Control<QMenuBar>
{
public:
    explicit MenuBar(QWidget *parent = nullptr);

    // A title at the end of the bar, loaded as element index of the array.
    MenuItem &AddTitle(ControlArray<MenuItem> &titles, int index);
    // An entry at the end of a title's drop-down.
    MenuItem &AddItem(MenuItem &title, ControlArray<MenuItem> &items, int index);
};

} // namespace platform
