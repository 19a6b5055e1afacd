#pragma once
// A line control: a line standing over its container, moved by its end points. The points
// are in the container's units: the user scale inside a picture box, twips anywhere else,
// taken when they are set (a later change of the picture's scale does not move the line).
// Being a control of its own, the line stands over the drawing of a picture box and stays
// through its clearing and redrawing.
#include "Control.h"

namespace platform {

class LineShape : public Control<QWidget>
{
public:
    enum class LineStyle { Solid, Dot };

    explicit LineShape(QWidget *parent);

    double X1() const;
    double Y1() const;
    double X2() const;
    double Y2() const;
    void setX1(double x) { setPoints(x, Y1(), X2(), Y2()); }
    void setY1(double y) { setPoints(X1(), y, X2(), Y2()); }
    void setX2(double x) { setPoints(X1(), Y1(), x, Y2()); }
    void setY2(double y) { setPoints(X1(), Y1(), X2(), y); }
    void setPoints(double x1, double y1, double x2, double y2);

    Colour BorderColor() const { return borderColour_; }
    void setBorderColor(Colour colour);
    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);
    LineStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(LineStyle style);

    // The end points in pixels of the container.
    QPointF start() const { return start_; }
    QPointF end() const { return end_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF toContainer(double x, double y) const;
    QPointF fromContainer(QPointF pixel) const;
    void place();

    QPointF start_;
    QPointF end_;
    Colour borderColour_ = 0x000000;
    int borderWidth_ = 1;
    LineStyle borderStyle_ = LineStyle::Solid;
};

} // namespace platform
