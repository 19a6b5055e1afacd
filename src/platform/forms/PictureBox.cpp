/*
 * Drawing methods paint into an image held by surface(), and paintEvent only copies that image to
 * the screen, so a drawing lasts through repaints. Coordinates come in the current scale and pass
 * through toPixels; mouse positions and the text position go back through fromPixels. Line, Box,
 * PSet and Print also move CurrentX and CurrentY, from which LineTo and Print start.
 */
#include "PictureBox.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <stdexcept>

namespace platform {

PictureBox::PictureBox(QWidget *parent) : Control<QWidget>(parent)
{
    setBackColor(colour::White);
    setForeColor(colour::Black);
    surface().fill(toQColor(BackColor()));
}

QImage PictureClip::Clip() const
{
    const QRect rect(ClipX, ClipY, ClipWidth, ClipHeight);
    // The rectangle must lie wholly inside the picture: 20 columns from column 90 of a 100-pixel
    // picture throw, and so does any clip of a null picture. The fast scaling picks existing
    // pixels, so no blended colours appear.
    if (rect.isEmpty() || !picture_.rect().contains(rect) || StretchX <= 0 || StretchY <= 0)
        throw std::out_of_range("PictureClip::Clip: clip rectangle outside the picture");
    return picture_.copy(rect).scaled(StretchX, StretchY, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void PictureBox::Scale(double x1, double y1, double x2, double y2)
{
    units_ = ScaleModes::User;
    scaleLeft_ = x1;
    scaleTop_ = y1;
    // The extents keep their sign, so an axis may run backwards. Scale(0, 100, 200, 0) gives a
    // height of -100: in a box 50 pixels high, y = 100 lands on pixel 0 and y = 0 on pixel 50.
    scaleWidth_ = x2 - x1;
    scaleHeight_ = y2 - y1;
}

void PictureBox::ScaleTwips()
{
    units_ = ScaleModes::Twips;
}

void PictureBox::ScalePixels()
{
    units_ = ScaleModes::Pixels;
}

void PictureBox::setScaleMode(ScaleModes mode)
{
    // Only the unit changes. The stored user extents stay and count again once the mode returns to
    // User.
    units_ = mode;
}

double PictureBox::ScaleWidth() const
{
    switch (units_) {
    case ScaleModes::Twips: return pixelsToTwips(width());
    case ScaleModes::Pixels: return width();
    case ScaleModes::User: return scaleWidth_;
    }
    return scaleWidth_;
}

double PictureBox::ScaleHeight() const
{
    switch (units_) {
    case ScaleModes::Twips: return pixelsToTwips(height());
    case ScaleModes::Pixels: return height();
    case ScaleModes::User: return scaleHeight_;
    }
    return scaleHeight_;
}

void PictureBox::setScaleLeft(double value)
{
    // Passing through Scale switches the box to user units while keeping the present extent: a box
    // 100 pixels wide in pixel units then runs from value to value + 100. The other three setters
    // work the same way.
    Scale(value, ScaleTop(), value + ScaleWidth(), ScaleTop() + ScaleHeight());
}

void PictureBox::setScaleTop(double value)
{
    Scale(ScaleLeft(), value, ScaleLeft() + ScaleWidth(), value + ScaleHeight());
}

void PictureBox::setScaleWidth(double value)
{
    Scale(ScaleLeft(), ScaleTop(), ScaleLeft() + value, ScaleTop() + ScaleHeight());
}

void PictureBox::setScaleHeight(double value)
{
    Scale(ScaleLeft(), ScaleTop(), ScaleLeft() + ScaleWidth(), ScaleTop() + value);
}

QPointF PictureBox::toPixels(double x, double y) const
{
    const double w = ScaleWidth();
    const double h = ScaleHeight();
    // An extent of 0 maps every coordinate to pixel 0 instead of dividing by zero.
    return {w == 0 ? 0 : (x - ScaleLeft()) * width() / w, h == 0 ? 0 : (y - ScaleTop()) * height() / h};
}

QPoint PictureBox::pixelAt(double x, double y) const
{
    const QPointF at = toPixels(x, y);
    // Floor, not a plain cast: -0.5 must become pixel -1, outside the image, where a cast would
    // give 0 and hit the first column.
    return {int(std::floor(at.x())), int(std::floor(at.y()))};
}

QPointF PictureBox::fromPixels(QPointF pixel) const
{
    const double w = width() > 0 ? ScaleWidth() / width() : 0;
    const double h = height() > 0 ? ScaleHeight() / height() : 0;
    return {ScaleLeft() + pixel.x() * w, ScaleTop() + pixel.y() * h};
}

void PictureBox::setPicture(const QImage &picture)
{
    picture_ = picture;
    QImage &drawing = surface();
    // Filling first wipes everything drawn so far; the picture then goes in at the top left corner
    // in its own size, without regard to the scale.
    drawing.fill(toQColor(BackColor()));
    if (!picture_.isNull())
        QPainter(&drawing).drawImage(0, 0, picture_);
    update();
}

void PictureBox::Cls()
{
    // Setting the same picture again drops the drawings but keeps the background picture.
    setPicture(picture_);
    CurrentX = CurrentY = 0;
}

void PictureBox::Line(double x1, double y1, double x2, double y2, qint64 colour)
{
    QPainter p(&surface());
    p.setPen(pen(colour));
    p.drawLine(toPixels(x1, y1), toPixels(x2, y2));
    CurrentX = x2;
    CurrentY = y2;
    update();
}

void PictureBox::LineTo(double x, double y, qint64 colour)
{
    Line(CurrentX, CurrentY, x, y, colour);
}

void PictureBox::Box(double x1, double y1, double x2, double y2, qint64 colour, bool filled)
{
    QPainter p(&surface());
    // The corners may come in any order, and a backwards scale swaps them too.
    const QRectF r = QRectF(toPixels(x1, y1), toPixels(x2, y2)).normalized();
    if (filled) {
        p.fillRect(r, colourOf(colour));
    } else {
        p.setPen(pen(colour));
        p.drawRect(r);
    }
    CurrentX = x2;
    CurrentY = y2;
    update();
}

void PictureBox::PSet(double x, double y, qint64 colour)
{
    const QPointF at = toPixels(x, y);
    // Up to width 1 exactly one pixel is set, and a point outside the image is skipped though
    // CurrentX and CurrentY still move. A wider point is a square centred on the spot: width 4 at
    // pixel 10 covers 8 to 12.
    if (drawWidth_ <= 1) {
        const QPoint pixel = pixelAt(x, y);
        if (surface().rect().contains(pixel))
            surface().setPixelColor(pixel, colourOf(colour));
    } else {
        QPainter p(&surface());
        p.fillRect(QRectF(at.x() - drawWidth_ / 2.0, at.y() - drawWidth_ / 2.0, drawWidth_, drawWidth_),
                   colourOf(colour));
    }
    CurrentX = x;
    CurrentY = y;
    update();
}

qint64 PictureBox::Point(double x, double y) const
{
    const QPoint at = pixelAt(x, y);
    // -1 marks a point outside the image; handed on to a drawing method, it would select the fore
    // colour.
    if (!surface().rect().contains(at))
        return -1;
    return fromQColor(surface().pixelColor(at));
}

void PictureBox::Print(const QString &text)
{
    QPainter p(&surface());
    p.setFont(font());
    p.setPen(toQColor(ForeColor()));
    const QPointF at = toPixels(CurrentX, CurrentY);
    const QFontMetricsF metrics(font());
    // drawText places the baseline, so the ascent is added to make CurrentY the top of the text.
    p.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
    CurrentX = ScaleLeft();
    // The next text starts one line lower at the left edge: with 16-pixel lines in a box 100
    // pixels high and 50 units tall, CurrentY grows by 8.
    CurrentY = fromPixels(QPointF(0, at.y() + metrics.height())).y();
    update();
}

double PictureBox::TextWidth(const QString &text) const
{
    const double pixels = QFontMetricsF(font()).horizontalAdvance(text);
    // A length takes only the ratio, without the ScaleLeft offset fromPixels would add: 40 pixels
    // in a 200-pixel box 10 units wide are 2 units.
    return width() > 0 ? pixels * ScaleWidth() / width() : 0;
}

double PictureBox::TextHeight(const QString &) const
{
    // The text is ignored: the result is the font's height for one line.
    const double pixels = QFontMetricsF(font()).height();
    return height() > 0 ? pixels * ScaleHeight() / height() : 0;
}

void PictureBox::PaintPicture(const QImage &picture, double x, double y)
{
    QPainter p(&surface());
    p.drawImage(toPixels(x, y), picture);
    update();
}

void PictureBox::PaintPicture(const QImage &picture, double x, double y, double width, double height)
{
    QPainter p(&surface());
    // Both corners are converted, so the picture stretches with the scale; normalizing keeps it
    // unmirrored when an axis runs backwards.
    p.drawImage(QRectF(toPixels(x, y), toPixels(x + width, y + height)).normalized(), picture);
    update();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, surface());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    // Called for its effect: it fits the image to the new size at once.
    surface();
    Control<QWidget>::resizeEvent(event);
}

QImage &PictureBox::surface() const
{
    // At least one pixel each way, so that a painter can open on the image even when the box has
    // no size.
    const QSize wanted = size().expandedTo(QSize(1, 1));
    if (image_.size() != wanted) {
        // The drawing is kept; new room is filled with the back colour.
        QImage resized(wanted, QImage::Format_RGB32);
        resized.fill(toQColor(BackColor()));
        // Copied from the top left without scaling, so what a smaller size cuts off is gone when
        // the box grows again.
        QPainter(&resized).drawImage(0, 0, image_);
        image_ = resized;
    }
    return image_;
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    Control<QWidget>::mousePressEvent(event);
    mouseEvent(MouseDown, event);
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    Control<QWidget>::mouseMoveEvent(event);
    mouseEvent(MouseMove, event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    Control<QWidget>::mouseReleaseEvent(event);
    // A press that is dragged out of the box and released there raises no Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

QColor PictureBox::colourOf(qint64 colour) const
{
    // Any negative colour stands for the current ForeColor, which is why colours travel as qint64
    // here.
    return toQColor(colour < 0 ? ForeColor() : Colour(colour));
}

QPen PictureBox::pen(qint64 colour) const
{
    QPen p(colourOf(colour));
    p.setWidth(drawWidth_);
    p.setStyle(drawStyle_ == DrawStyle::Dash ? Qt::DashLine
               : drawStyle_ == DrawStyle::Dot ? Qt::DotLine
                                              : Qt::SolidLine);
    return p;
}

void PictureBox::mouseEvent(Event<int, int, double, double> &event, QMouseEvent *mouse)
{
    int button = 0;
    // A move event has no button of its own, so the held ones are read, and left and right
    // together give 3. A press reports just the button that caused it.
    const Qt::MouseButtons buttons = mouse->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button();
    if (buttons & Qt::LeftButton)
        button |= 1;
    if (buttons & Qt::RightButton)
        button |= 2;
    if (buttons & Qt::MiddleButton)
        button |= 4;
    const QPointF at = fromPixels(mouse->position());
    event(button, shiftMaskOf(mouse->modifiers()), at.x(), at.y());
}

} // namespace platform
