/*
 * Builds a bar of keyed buttons and places them from left to right. Add() appends to buttons_,
 * whose order is the order on screen, and Arrange() works out every position afresh from that
 * list. It runs again after a button is added, shown or hidden, and after a resize or a change of
 * button size.
 */
#include "Toolbar.h"

#include <QEvent>

#include <stdexcept>

namespace platform {

ToolbarButton::ToolbarButton(const QString &key, Style style, QWidget *parent)
    : Control<QToolButton>(parent), key_(key), style_(style)
{
    setObjectName(key);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (style == Style::Group)
        setCheckable(true);
    if (style == Style::Separator) {
        setEnabled(false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ToolbarButton::setValue(bool pressed)
{
    QButtonGroup *g = group();
    if (pressed || !g || !g->exclusive()) {
        setChecked(pressed);
        return;
    }
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // moment of release.
    g->setExclusive(false);
    setChecked(false);
    g->setExclusive(true);
}

Toolbar::Toolbar(QWidget *parent) : Control<QWidget>(parent)
{
    group_.setExclusive(true);
    setAutoFillBackground(true);
}

ToolbarButton &Toolbar::Add(const QString &key, ToolbarButton::Style style, const QIcon &picture)
{
    auto *button = new ToolbarButton(key, style, this);
    button->setIcon(picture);
    if (style == ToolbarButton::Style::Group)
        group_.addButton(button);
    if (style != ToolbarButton::Style::Separator)
        QObject::connect(button, &QToolButton::clicked, button, [this, key] { ButtonClick(key); });
    // Qt leaves a child added to a visible parent hidden until it is shown.
    if (isVisible())
        button->show();
    button->installEventFilter(this);
    buttons_.push_back(button);
    Arrange();
    return *button;
}

ToolbarButton &Toolbar::Buttons(const QString &key) const
{
    for (ToolbarButton *button : buttons_)
        if (button->Key() == key && button->ButtonStyle() != ToolbarButton::Style::Separator)
            return *button;
    throw std::out_of_range("Toolbar: no button of that key");
}

void Toolbar::setButtonSize(int width, int height)
{
    buttonWidth_ = width;
    buttonHeight_ = height;
    Arrange();
}

void Toolbar::Arrange()
{
    // Centres the buttons: a bar 450 high with buttons of 390 gives 30, and a lower bar gives 0.
    const int cima = std::max(0, (Height() - buttonHeight_) / 2);
    int sinistra = 60;
    for (ToolbarButton *button : buttons_) {
        if (!button->Visible())
            continue;
        // With the default width a button, a separator and a button start at 60, 450 and 547,
        // since 390 / 4 is 97.
        const int larghezza = button->ButtonStyle() == ToolbarButton::Style::Separator ? buttonWidth_ / 4 : buttonWidth_;
        button->Move(sinistra, cima, larghezza, buttonHeight_);
        sinistra += larghezza;
    }
}

bool Toolbar::event(QEvent *event)
{
    const bool handled = Control<QWidget>::event(event);
    if (event->type() == QEvent::Resize)
        Arrange();
    return handled;
}

bool Toolbar::eventFilter(QObject *watched, QEvent *event)
{
    // These events tell of a button's own showing or hiding, which opens or closes its gap.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        Arrange();
    return Control<QWidget>::eventFilter(watched, event);
}

} // namespace platform
