#pragma once
// A toolbar: buttons found by key, laid out from the left in the order they were added, each
// with a picture and a tooltip; separators between groups; buttons of the group style pressed
// one at a time (pressing one releases the others). Hidden buttons take no room. Other
// controls (a text box) may be placed on the bar by the form. ButtonClick receives the key of
// the button clicked; clicks of disabled buttons never come.
#include "Control.h"
#include "Event.h"

#include <QButtonGroup>
#include <QIcon>
#include <QString>
#include <QToolButton>

#include <vector>

namespace platform {

class ToolbarButton : public Control<QToolButton>
{
public:
    enum class Style { Default, Separator, Group };

    ToolbarButton(const QString &key, Style style, QWidget *parent);

    const QString &Key() const { return key_; }
    Style ButtonStyle() const { return style_; }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString &text) { setToolTip(text); }
    // Pressed (group buttons only). Releasing the pressed button of the group leaves none
    // pressed.
    bool Value() const { return isChecked(); }
    void setValue(bool pressed);

private:
    QString key_;
    Style style_;
};

class Toolbar : public Control<QWidget>
{
public:
    explicit Toolbar(QWidget *parent = nullptr);

    // Appends a button (a separator needs no key of its own: "" is fine).
    ToolbarButton &Add(const QString &key, ToolbarButton::Style style = ToolbarButton::Style::Default,
                       const QIcon &picture = QIcon());
    // The button of that key; a missing key throws std::out_of_range.
    ToolbarButton &Buttons(const QString &key) const;
    int Count() const { return int(buttons_.size()); }

    // Size of every button in twips; separators are a quarter as wide.
    int ButtonWidth() const { return buttonWidth_; }
    int ButtonHeight() const { return buttonHeight_; }
    void setButtonSize(int width, int height);

    // Lays the buttons out (done by itself when one is shown or hidden, and on a resize).
    void Arrange();

    Event<const QString & /*key*/> ButtonClick;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<ToolbarButton *> buttons_;
    QButtonGroup group_;
    int buttonWidth_ = 390;
    int buttonHeight_ = 390;
};

} // namespace platform
