/*
 * Numbers the pages of a QTabWidget from 0 and raises Click with the tab that was left. Qt reports
 * only the new tab, so previous_ remembers the old one between changes. Calls that take a tab
 * number go through check() first.
 */
#include "TabStrip.h"

#include <stdexcept>

namespace platform {

TabStrip::TabStrip(QWidget *parent) : Control<QTabWidget>(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int now) {
        // previous_ is updated before Click, so a handler that switches tabs again reports the
        // right one.
        const int before = previous_;
        previous_ = now;
        // The first tab moves the index from -1 to 0, which raises no Click.
        if (before >= 0)
            Click(before);
    });
}

Panel &TabStrip::AddTab(const QString &caption)
{
    auto *page = new Panel(this);
    addTab(page, caption);
    if (previous_ < 0)
        previous_ = currentIndex();
    return *page;
}

Panel &TabStrip::Page(int tab) const
{
    check(tab);
    return *static_cast<Panel *>(widget(tab));
}

void TabStrip::setTab(int tab)
{
    check(tab);
    setCurrentIndex(tab);
}

QString TabStrip::TabCaption(int tab) const
{
    check(tab);
    return tabText(tab);
}

void TabStrip::setTabCaption(int tab, const QString &caption)
{
    check(tab);
    setTabText(tab, caption);
}

bool TabStrip::TabEnabled(int tab) const
{
    check(tab);
    return isTabEnabled(tab);
}

void TabStrip::setTabEnabled(int tab, bool enabled)
{
    check(tab);
    QTabWidget::setTabEnabled(tab, enabled);
}

bool TabStrip::TabVisible(int tab) const
{
    check(tab);
    return isTabVisible(tab);
}

void TabStrip::setTabVisible(int tab, bool visible)
{
    check(tab);
    QTabWidget::setTabVisible(tab, visible);
}

void TabStrip::check(int tab) const
{
    if (tab < 0 || tab >= count())
        throw std::out_of_range("TabStrip: no such tab");
}

} // namespace platform
