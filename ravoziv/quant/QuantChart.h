// The line charts of the quant windows: a point i of n at left + floor(i / (n - 1) * width)
// and a value at bottom - floor((v - lo) / (hi - lo) * height), truncated toward zero, as each
// window's chart is laid out.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace quorvane::quantchart {

struct Frame {
    QRect box;
    double lo = 0.0;
    double hi = 1.0;
    int x(std::size_t i, std::size_t n) const;
    int y(double v) const;
};

// Background and a 1-pixel frame.
void chartBox(QPainter& p, const QRect& box, const QColor& fill, const QColor& frame);
// Segments between consecutive points (nothing for fewer than two), from the point `from` on;
// the points keep their places among all the values.
void line(QPainter& p, const Frame& f, const std::vector<double>& values, const QColor& colour, double width,
          std::size_t from = 0);
// A dashed 1-pixel line across the chart at the value.
void rail(QPainter& p, const Frame& f, double v, const QColor& colour);
// A filled dot without outline centred on the last value (x = right + 1).
void endDot(QPainter& p, const Frame& f, double v, const QColor& colour, double diameter);
// Normal-weight 8-point caption at a baseline point.
void caption(QPainter& p, const QPoint& at, const QString& text, const QColor& colour);
// Where a chart's key `advance` pixels wide starts, `inset` in from the side of the box the desk
// reads first: the left, or the right on a right-to-left desk (the chart keeps time left to
// right, its key is read first).
int keyLeft(const QPainter& p, const QRect& box, int inset, int advance);
// The caption as a chart's key: `inset` from the box's reading side, its baseline `baseline`
// below the box's top; where it is drawn.
QRect keyCaption(QPainter& p, const QRect& box, int inset, int baseline, const QString& text, const QColor& colour);

} // namespace quorvane::quantchart
