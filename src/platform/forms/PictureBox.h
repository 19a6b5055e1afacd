#pragma once
// A picture box that keeps what is drawn on it (the drawing survives covering and
// repainting) and draws in a user scale: Scale(x1, y1, x2, y2) makes (x1, y1) the top-left
// corner and (x2, y2) the bottom-right, so Scale(0, 1024, 300, 0) puts 0 at the bottom. With
// no scale set the units are twips from the top-left corner. Colours of -1 mean ForeColor.
// A background picture, when set, lies under the drawing: setting it replaces what was
// drawn, and Cls comes back to it.
#include "Controls.h"

#include <QImage>

namespace platform {

// A picture clip: a picture kept aside (a chart's blank background, a scroll buffer) and
// the parts of it that are asked for, in pixels. Clip() hands out the clip rectangle
// (ClipX, ClipY, ClipWidth, ClipHeight) stretched to StretchX by StretchY.
class PictureClip
{
public:
    QImage Picture() const { return picture_; }
    void setPicture(const QImage &picture) { picture_ = picture; }
    // The size of the picture in pixels.
    int Width() const { return picture_.width(); }
    int Height() const { return picture_.height(); }

    int ClipX = 0;
    int ClipY = 0;
    int ClipWidth = 0;
    int ClipHeight = 0;
    int StretchX = 0;
    int StretchY = 0;

    // The clip rectangle stretched to the stretch size. A rectangle that is empty or leaves
    // the picture, or a stretch size of no area, throws std::out_of_range.
    QImage Clip() const;
    // The part of the picture with that top-left corner and size; parts outside are empty.
    QImage Clip(int x, int y, int width, int height) const { return picture_.copy(x, y, width, height); }

private:
    QImage picture_;
};

class PictureBox : public Control<QWidget>
{
public:
    enum class DrawStyle { Solid, Dash, Dot };
    enum class ScaleModes { User, Twips, Pixels };

    explicit PictureBox(QWidget *parent = nullptr);

    // The user scale.
    void Scale(double x1, double y1, double x2, double y2);
    // Back to twips from the top-left corner.
    void ScaleTwips();
    // Pixels from the top-left corner.
    void ScalePixels();
    // User takes back the last user scale (the one set by Scale or the setScale* calls);
    // Twips and Pixels count from the top-left corner and keep the user scale aside.
    ScaleModes ScaleMode() const { return units_; }
    void setScaleMode(ScaleModes mode);
    double ScaleLeft() const { return units_ == ScaleModes::User ? scaleLeft_ : 0; }
    double ScaleTop() const { return units_ == ScaleModes::User ? scaleTop_ : 0; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    void setScaleLeft(double value);
    void setScaleTop(double value);
    void setScaleWidth(double value);
    void setScaleHeight(double value);

    // A point of the scale in pixels of the picture, and back.
    QPointF toPixels(double x, double y) const;
    QPointF fromPixels(QPointF pixel) const;
    // The pixel that holds the point.
    QPoint pixelAt(double x, double y) const;

    double CurrentX = 0;
    double CurrentY = 0;
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }
    DrawStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(DrawStyle style) { drawStyle_ = style; }

    // The background picture, drawn at the top-left corner over BackColor. Setting it
    // replaces the drawing with it; a null image leaves BackColor alone.
    QImage Picture() const { return picture_; }
    void setPicture(const QImage &picture);

    // Clears the picture to BackColor and the background picture; CurrentX and CurrentY go
    // back to 0.
    void Cls();
    // A line from (x1, y1) to (x2, y2); CurrentX, CurrentY move to its end.
    void Line(double x1, double y1, double x2, double y2, qint64 colour = -1);
    // A line from CurrentX, CurrentY to (x, y).
    void LineTo(double x, double y, qint64 colour = -1);
    // A rectangle with corners (x1, y1) and (x2, y2), filled or outlined.
    void Box(double x1, double y1, double x2, double y2, qint64 colour = -1, bool filled = false);
    void PSet(double x, double y, qint64 colour = -1);
    // The colour of the point, -1 outside the picture.
    qint64 Point(double x, double y) const;
    // Writes the text with its top-left corner at CurrentX, CurrentY in ForeColor; CurrentY
    // moves down one line and CurrentX back to ScaleLeft.
    void Print(const QString &text);
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    // The drawing as it is, and a picture drawn on it with its top-left corner at (x, y),
    // at its own size or stretched to the width and height given in the scale.
    QImage Image() const { return surface(); }
    void PaintPicture(const QImage &picture, double x, double y);
    void PaintPicture(const QImage &picture, double x, double y, double width, double height);

    Event<> Click;
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseDown;
    Event<int /*Button*/, int /*Shift*/, double /*X*/, double /*Y*/> MouseMove;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor colourOf(qint64 colour) const;
    QPen pen(qint64 colour) const;
    void mouseEvent(Event<int, int, double, double> &event, QMouseEvent *mouse);

    // The drawing, grown or shrunk to the box's size before any use (a hidden box gets no
    // resize events).
    QImage &surface() const;

    mutable QImage image_;
    QImage picture_;
    ScaleModes units_ = ScaleModes::Twips;
    double scaleLeft_ = 0;
    double scaleTop_ = 0;
    double scaleWidth_ = 1;
    double scaleHeight_ = 1;
    int drawWidth_ = 1;
    DrawStyle drawStyle_ = DrawStyle::Solid;
};

} // namespace platform
