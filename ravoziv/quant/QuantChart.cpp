// The quant windows' line charts; see QuantChart.h.
#include "quant/QuantChart.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/Theme.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane::quantchart {

// Turns series positions and values into whole pixels of a box and draws lines, rails, dots and
// captions there. The line, rail and dot functions all place values through Frame, so marks given
// the same frame line up with each other. Callers must keep hi different from lo, because y
// divides by their difference. Each drawing function restores the painter, so its pen, brush and
// font do not reach the next one.
int Frame::x(std::size_t i, std::size_t n) const {
    if (n < 2)
        return box.left();
    // With a box from 10 to 109 and five points, point 2 lands at 60 and point 4 at 110, one pixel
    // past the right edge.
    return box.left() + int(double(i) / double(n - 1) * double(box.right() - box.left() + 1));
}

// Values outside lo to hi are not clamped and land outside the box; hi itself falls one pixel
// above the top.
int Frame::y(double v) const {
    const double range = hi - lo;
    return box.bottom() - int((v - lo) / range * double(box.bottom() - box.top() + 1));
}

void chartBox(QPainter& p, const QRect& box, const QColor& fill, const QColor& frame) {
    p.save();
    p.fillRect(box, fill);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.restore();
}

void line(QPainter& p, const Frame& f, const std::vector<double>& values, const QColor& colour, double width,
          std::size_t from) {
    const std::size_t n = values.size();
    if (n < 2)
        return;
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A `from` at or past the last point draws nothing.
    for (std::size_t i = from + 1; i < n; ++i)
        p.drawLine(QPoint(f.x(i - 1, n), f.y(values[i - 1])), QPoint(f.x(i, n), f.y(values[i])));
    p.restore();
}

void rail(QPainter& p, const Frame& f, double v, const QColor& colour) {
    p.save();
    p.setPen(QPen(colour, 1, Qt::DashLine));
    const int y = f.y(v);
    p.drawLine(f.box.left(), y, f.box.right(), y);
    p.restore();
}

void endDot(QPainter& p, const Frame& f, double v, const QColor& colour, double diameter) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One past the right edge is where Frame::x puts the last point, so the dot sits on the line's
    // end.
    const QPointF c(f.box.right() + 1, f.y(v));
    p.drawEllipse(c, diameter / 2, diameter / 2);
    p.restore();
}

int keyLeft(const QPainter& p, const QRect& box, int inset, int advance) {
    return dense::tableSpan(p, box.left(), box.width()).left(box.left() + inset, advance);
}

QRect keyCaption(QPainter& p, const QRect& box, int inset, int baseline, const QString& given, const QColor& colour) {
    // A key's "±1σ" keeps its sign in front in an Arabic key.
    const QString text = numtext::figuresLeftToRight(given);
    p.save();
    // The font must be set before measuring, and the text measured is the converted one that is
    // drawn; otherwise the position and the returned rectangle would not fit it.
    p.setFont(uiFont(8, QFont::Normal));
    const QFontMetrics fm = p.fontMetrics();
    const int advance = fm.horizontalAdvance(text);
    const QPoint at(keyLeft(p, box, inset, advance), box.top() + baseline);
    p.setPen(colour);
    p.drawText(at, text);
    p.restore();
    return QRect(at.x(), at.y() - fm.ascent(), advance, fm.height());
}

// Draws from the given point as it stands; unlike keyCaption, it does not choose a reading side.
void caption(QPainter& p, const QPoint& at, const QString& text, const QColor& colour) {
    p.save();
    p.setFont(uiFont(8, QFont::Normal));
    p.setPen(colour);
    p.drawText(at, numtext::figuresLeftToRight(text));
    p.restore();
}

} // namespace quorvane::quantchart
