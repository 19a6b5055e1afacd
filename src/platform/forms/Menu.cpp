#include "Menu.h"

#include <QMenu>

#include <stdexcept>

namespace platform {

MenuItem::MenuItem(QWidget *parent) : QObject(parent), action_(new QAction(this))
{
    action_->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action_, &QAction::triggered, this, [this] {
        if (action_->isEnabled() && !action_->isSeparator())
            Click();
    });
}

void MenuItem::setCaption(const QString &caption)
{
    caption_ = caption;
    // A separator carries no text: styles draw a separator with a text as a section heading.
    const bool separator = caption == QStringLiteral("-");
    action_->setSeparator(separator);
    action_->setText(separator ? QString() : caption);
}

MenuBar::MenuBar(QWidget *parent) : Control<QMenuBar>(parent)
{
    setNativeMenuBar(false);
}

MenuItem &MenuBar::AddTitle(ControlArray<MenuItem> &titles, int index)
{
    MenuItem &title = titles.Load(index, this);
    title.menu_ = new QMenu(this);
    title.action_->setMenu(title.menu_);
    addAction(title.action_);
    return title;
}

MenuItem &MenuBar::AddItem(MenuItem &title, ControlArray<MenuItem> &items, int index)
{
    if (!title.menu_)
        throw std::invalid_argument("MenuBar::AddItem: not a title");
    MenuItem &item = items.Load(index, this);
    // Its shortcut works while the form's window is active, with the drop-down closed.
    title.menu_->addAction(item.action_);
    return item;
}

} // namespace platform
