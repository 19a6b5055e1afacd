#pragma once
// A tab control: tabs numbered from 0, each with a page that holds its controls. Click is
// raised whenever the current tab changes (by the user or by code) with the tab before.
#include "Controls.h"

#include <QTabWidget>

namespace platform {

class TabStrip : public Control<QTabWidget>
{
public:
    explicit TabStrip(QWidget *parent = nullptr);

    // Adds a tab at the end and returns its page.
    Panel &AddTab(const QString &caption);
    int Tabs() const { return count(); }
    Panel &Page(int tab) const;

    int Tab() const { return currentIndex(); }
    // A tab outside the strip throws std::out_of_range.
    void setTab(int tab);
    QString TabCaption(int tab) const;
    void setTabCaption(int tab, const QString &caption);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool enabled);
    bool TabVisible(int tab) const;
    void setTabVisible(int tab, bool visible);

    Event<int /*PreviousTab*/> Click;

private:
    void check(int tab) const;

    int previous_ = -1;
};

} // namespace platform
