/*
 * Keeps a line as two end points in container pixels and paints it in a widget just large enough
 * to hold it. Points given in the container's units are converted as they are set, and the getters
 * convert back with the scale in force when they are called, so after a change of a picture box's
 * scale they give other numbers for the same line.
 */
#include "LineShape.h"

#include "PictureBox.h"

#include <QPainter>
#include <cmath>

namespace platform {

LineShape::LineShape(QWidget *parent) : Control<QWidget>(parent)
{
    // The line is a drawing, not a target: clicks go to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    place();
}

double LineShape::X1() const
{
    return fromContainer(start_).x();
}

double LineShape::Y1() const
{
    return fromContainer(start_).y();
}

double LineShape::X2() const
{
    return fromContainer(end_).x();
}

double LineShape::Y2() const
{
    return fromContainer(end_).y();
}

void LineShape::setPoints(double x1, double y1, double x2, double y2)
{
    start_ = toContainer(x1, y1);
    end_ = toContainer(x2, y2);
    place();
}

void LineShape::setBorderColor(Colour colour)
{
    borderColour_ = colour;
    update();
}

void LineShape::setBorderWidth(int pixels)
{
    // place() derives its margin from this width, so a new width must lay the widget out again and
    // not only repaint it.
    borderWidth_ = pixels < 1 ? 1 : pixels;
    place();
}

void LineShape::setBorderStyle(LineStyle style)
{
    borderStyle_ = style;
    update();
}

QPointF LineShape::toContainer(double x, double y) const
{
    if (const auto *picture = dynamic_cast<const PictureBox *>(parentWidget()))
        return picture->toPixels(x, y);
    return {x / TwipsPerPixel, y / TwipsPerPixel};
}

QPointF LineShape::fromContainer(QPointF pixel) const
{
    if (const auto *picture = dynamic_cast<const PictureBox *>(parentWidget()))
        return picture->fromPixels(pixel);
    return {pixel.x() * TwipsPerPixel, pixel.y() * TwipsPerPixel};
}

void LineShape::place()
{
    // The widget covers the line's bounding box with room for its width.
    const int margin = borderWidth_ + 1;
    // Normalizing lets the end points come in either order, and aligning rounds outwards: x from
    // 10.4 to 2.6 gives 2 to 11. A level line has a box of height 0, which the margin turns into 4
    // pixels at width 1.
    const QRect box = QRectF(start_, end_).normalized().toAlignedRect();
    setGeometry(box.adjusted(-margin, -margin, margin, margin));
    update();
}

void LineShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QPen pen(toQColor(borderColour_));
    pen.setWidth(borderWidth_);
    pen.setStyle(borderStyle_ == LineStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    // The painter counts from the widget's own corner: at width 1, a line from (10, 20) to (50,
    // 20) has its widget at (8, 18) and starts at (2, 2).
    const QPointF origin = geometry().topLeft();
    p.drawLine(start_ - origin, end_ - origin);
}

} // namespace platform
