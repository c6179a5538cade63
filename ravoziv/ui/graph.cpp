/*
 * Draws small value graphs in separate steps that share one Plot: the pixel rectangle of the
 * drawing area plus the value range it stands for. rangeFor picks the range, layout fits it into a
 * rectangle and keeps a gutter free on the right, and the draw functions place values through
 * Plot::pixelOf, so lines, labels and series agree. Grid values are computed once by gridValues
 * and can be passed on to the labels. The drawing functions save and restore the painter where
 * they change its settings.
 */
#include "graph.h"
#include "core/numtext.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::graph {

namespace {

// Nearly transparent, so the grid tints what lies beneath it instead of covering it.
const QColor kGrid(96, 96, 96, 24);
const QColor kSpine(0x20, 0x20, 0x28);
const QColor kGraphMuted(0xa0, 0xa5, 0xaa);

// Labels are drawn and measured with this same font; valuesClearOf relies on that to find where
// drawValueLabels puts its text.
QFont labelFont(int pointSize) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
    f.setPointSize(pointSize);
    return f;
}

} // namespace

// Pixel rows grow downwards, so hi maps to the top edge and lo to the bottom: with y 10, h 200 and
// a range of 0 to 110, the value 55 lands on 110. Values outside the range are not clamped and
// land outside the plot. An empty range puts everything on the middle row instead of dividing by
// zero.
double Plot::pixelOf(double v) const {
    if (hi <= lo)
        return y + h / 2;
    return y + h - (v - lo) / (hi - lo) * h;
}

// Non-negative data gets a range from zero, data with a negative value one symmetric about zero.
// With a pad of 0.1, {2, 8} gives 0 to 8.8 and {-3, 5} gives -5.5 to 5.5. Non-finite values are
// ignored; if nothing is left, or all values are zero, the range is 0 to 1.
void rangeFor(const QList<double>& values, double* lo, double* hi, double pad) {
    if (!lo || !hi)
        return;
    double mn = std::numeric_limits<double>::infinity();
    double mx = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        any = true;
    }
    double l = 0;
    double h = 1;
    if (any) {
        if (mn < 0) {
            const double m = std::max(std::abs(mn), std::abs(mx)) * (1 + pad);
            l = -m;
            h = m;
        } else {
            l = 0;
            h = mx > 0 ? (1 + pad) * mx : 1;
        }
    }
    // Callers can rely on hi being above lo, even if the pad shrinks the range to nothing.
    if (h <= l)
        h = l + 1;
    *lo = l;
    *hi = h;
}

// The gutter is taken from the right side, where the value labels go. Sizes stop at zero, so a
// rectangle too small for the insets gives an empty plot and not a negative one.
Plot layout(const QRectF& r, double lo, double hi, double topInset, double bottomInset) {
    return {r.x(),
            r.y() + topInset,
            std::max(r.width() - kGutterWidth, 0.0),
            std::max(r.height() - topInset - bottomInset, 0.0),
            lo,
            hi};
}

// Picks a round distance between grid lines; zero means no grid. A positive step is the smallest
// unit allowed, and the result is then a multiple of it.
double tickStep(const Plot& p, double step) {
    if (p.h <= 0 || p.hi <= p.lo)
        return 0;
    // Aims at one line per 40 pixels: a height of 200 gives 5 intervals, and 60 gives 2, raised to
    // 3.
    const int n = std::clamp(static_cast<int>(std::lround(p.h / 40.0)), 3, 24);
    const double raw = (p.hi - p.lo) / n;
    // A range too wide or too narrow for a double makes the quotient infinite or zero, which the
    // logarithm below could not handle.
    if (!(raw > 0) || !std::isfinite(raw))
        return step > 0 ? step : 1;
    const double pw = std::pow(10.0, std::floor(std::log10(raw)));
    const double r = raw / pw;
    // Rounds up to 1, 2, 2.5, 5 or 10 times a power of ten. A range of 110 in 5 intervals gives
    // 22, that is 2.2 times 10, and so a distance of 25. With a step of 10 the next lines turn
    // that into 30.
    const double nice = r <= 1 ? 1 : r <= 2 ? 2 : r <= 2.5 ? 2.5 : r <= 5 ? 5 : 10;
    double t = nice * pw;
    if (step > 0)
        t = std::max(step, step * std::round(t / step));
    return t > 0 ? t : 0;
}

QList<double> gridValues(const Plot& p, double step) {
    QList<double> ticks;
    const double t = tickStep(p, step);
    if (!(t > 0) || !std::isfinite(t))
        return ticks;
    // A step far below the range would draw millions of invisible lines.
    if ((p.hi - p.lo) / t > 10000)
        return ticks;
    // Counted, not stepped: near 1e308 a step below the value's precision would never move it.
    const double first = t * std::ceil(p.lo / t);
    for (int k = 0; k <= 10000; ++k) {
        const double v = first + t * k;
        // The tolerance keeps a last line that rounding pushes just past the top: three steps of
        // 0.1 give 0.30000000000000004, which is above 0.3. Written as a negation, the test also
        // ends the loop on NaN.
        if (!(v <= p.hi + 0.001 * t))
            break;
        // Tested on the row drawGrid will use, with a pixel of leeway so that lines on the plot's
        // edges are kept.
        const double y = std::round(p.pixelOf(v)) + 0.5;
        if (y < p.y - 1 || y > p.y + p.h + 1)
            continue;
        ticks.append(v);
    }
    return ticks;
}

QList<double> drawGrid(QPainter& painter, const Plot& p, double step) {
    const QList<double> ticks = gridValues(p, step);
    if (ticks.isEmpty())
        return ticks;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kGrid, 1));
    // Unscaled, a line is the row of pixels from the column of its start to the column of its
    // end, and filled as such it is one span: Qt's stroker hands a translucent line over a span
    // a pixel, and blends a hundred of them or more on its image threads while the painter waits.
    const bool asRows = painter.deviceTransform().type() == QTransform::TxNone && p.w >= 1;
    const int left = asRows ? int(std::floor(p.x)) : 0;
    const int right = asRows ? int(std::floor(p.x + p.w)) : 0;
    for (const double v : ticks) {
        const double y = std::round(p.pixelOf(v)) + 0.5;
        // The half pixel belongs to the stroked line; taking it off again gives the row itself. A
        // value at 57.3 has y 57.5 and fills row 57, the same row in both branches.
        if (asRows)
            painter.fillRect(QRect(left, int(y - 0.5), right - left + 1, 1), kGrid);
        else
            painter.drawLine(QPointF(p.x, y), QPointF(p.x + p.w, y));
    }
    painter.restore();
    return ticks;
}

void fillTall(QPainter& painter, const QRectF& rect, const QColor& colour) {
    const QTransform& t = painter.deviceTransform();
    const QRectF device = t.mapRect(rect);
    // Rows per band: under the 96 spans from which Qt's raster engine splits a translucent or
    // smoothed fill over its image threads. A row is one span, or three when smoothed edges
    // fall inside pixels (the partly covered pixel at either end is a span of its own).
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1.0 / 256; };
    const bool splitRows =
        painter.testRenderHint(QPainter::Antialiasing) && !(whole(device.left()) && whole(device.right()));
    const double spansPerRow = splitRows ? 3 : 1;
    const double bandRows = splitRows ? 30 : 88;
    const double rows = std::ceil(device.bottom()) - std::floor(device.top());
    // Small fills need no bands. Rotated or sheared painters cannot use them, since a device row
    // is then no longer a row of the rectangle, and a zero vertical scale would divide by zero in
    // logical().
    if (t.type() > QTransform::TxScale || t.m22() == 0 || !(rows * spansPerRow >= 96)) {
        painter.fillRect(rect, colour);
        return;
    }
    // The bands meet on whole device rows, so each row gets what one fill gives it (a flipped
    // scale maps a band's device rows to logical ones the other way up).
    const auto logical = [&](double deviceY) { return (deviceY - t.dy()) / t.m22(); };
    // For a fill from 10.4 to 210.2 with 88 rows a band, the cuts are at 98, 186 and 210.2. Only
    // the first and last edge may lie inside a pixel; a cut there would blend that row twice and
    // show as a seam.
    for (double top = device.top(); top < device.bottom();) {
        const double cut = std::min(std::floor(top) + bandRows, device.bottom());
        const double a = logical(top), b = logical(cut);
        painter.fillRect(QRectF(rect.left(), std::min(a, b), rect.width(), std::abs(b - a)), colour);
        top = cut;
    }
}

void drawSpine(QPainter& painter, const Plot& p) {
    if (p.h <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kSpine, 1));
    // The spine stands at the right edge of the plot, between the series and the labels.
    const double x = std::round(p.x + p.w) + 0.5;
    painter.drawLine(QPointF(x, p.y), QPointF(x, p.y + p.h));
    painter.restore();
}

void drawValueLabels(QPainter& painter, const Plot& p, const QList<double>& values, int decimals) {
    if (values.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = labelFont(8);
    painter.setFont(font);
    painter.setPen(kGraphMuted);
    // Figures read left to right on an Arabic desk too: a right-to-left paragraph would move a
    // minus sign behind its digits ("2000-").
    painter.setLayoutDirection(Qt::LeftToRight);
    const QFontMetricsF fm(font);
    for (double v : values) {
        const double y = p.pixelOf(v);
        if (y < p.y - 1 || y > p.y + p.h + 1)
            continue;
        const QString text = numtext::number(v, 'f', decimals);
        // Right-aligned: the text ends 6 pixels before the outer edge of the gutter, so figures of
        // different length line up.
        const double left = p.x + p.w + kGutterWidth - 6 - fm.horizontalAdvance(text);
        painter.drawText(QPointF(left, y + fm.ascent() / 2 - 1), text);
    }
    painter.restore();
}

// Returns the values, in their order, whose labels would not overlap any of the given rectangles.
// The box repeats the placement in drawValueLabels, so font, margin, baseline and decimals must
// stay the same in both or the wrong labels are dropped.
QList<double> valuesClearOf(const Plot& p, const QList<double>& values, int decimals, const QList<QRectF>& covers) {
    const QFontMetricsF fm(labelFont(8));
    QList<double> out;
    for (double v : values) {
        const QString text = numtext::number(v, 'f', decimals);
        const double baseline = p.pixelOf(v) + fm.ascent() / 2 - 1;
        const QRectF box(p.x + p.w + kGutterWidth - 6 - fm.horizontalAdvance(text), baseline - fm.ascent(),
                         fm.horizontalAdvance(text), fm.height());
        if (std::none_of(covers.cbegin(), covers.cend(), [&box](const QRectF& c) { return c.intersects(box); }))
            out.append(v);
    }
    return out;
}

void drawZeroLine(QPainter& painter, const Plot& p) {
    // Needs zero strictly inside the range; on its edge the line would coincide with the border of
    // the plot.
    if (!(p.lo < 0 && 0 < p.hi))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QColor c = kGraphMuted;
    c.setAlpha(128);
    painter.setPen(QPen(c, 1));
    const double y = std::round(p.pixelOf(0)) + 0.5;
    painter.drawLine(QPointF(p.x, y), QPointF(p.x + p.w, y));
    painter.restore();
}

void drawSeries(QPainter& painter, const Plot& p, const QList<double>& values, const QColor& colour, Series style,
                double penWidth) {
    if (values.isEmpty() || p.w <= 0)
        return;
    const qsizetype n = values.size();
    painter.save();
    if (style == Series::Bars) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Bars grow from zero, or from the bottom of the plot if the range starts above zero.
        const double base = p.pixelOf(std::max(p.lo, 0.0));
        const double slot = p.w / static_cast<double>(n);
        // Leaves a gap of at least a pixel between bars until they get too narrow for one. 30
        // values on 200 pixels give slots of 6.67 and bars 5 wide, starting at 0, 7, 13 and so on;
        // rounding each start separately keeps the error from adding up.
        const int barW = std::max(static_cast<int>(std::floor(slot)) - 1, 1);
        for (qsizetype i = 0; i < n; ++i) {
            const double v = values.at(i);
            if (!std::isfinite(v))
                continue;
            const int left = static_cast<int>(std::lround(p.x + slot * static_cast<double>(i)));
            const int top = static_cast<int>(std::lround(p.pixelOf(v)));
            const int b = static_cast<int>(std::lround(base));
            // A value below the base has its top further down than the base, so the smaller row is
            // taken as the upper edge and the bar hangs downwards.
            painter.drawRect(QRect(left, std::min(top, b), barW, std::abs(b - top)));
        }
        painter.restore();
        return;
    }
    QPolygonF pts;
    for (qsizetype i = 0; i < n; ++i) {
        const double v = values.at(i);
        // A missing value leaves out its point but not its place: the others keep their x, and the
        // line runs straight across the gap.
        if (!std::isfinite(v))
            continue;
        const double x = n == 1 ? p.x : p.x + p.w * static_cast<double>(i) / static_cast<double>(n - 1);
        const QPointF pt(x, p.pixelOf(v));
        // A step first runs level to the new x and then jumps: (0, 50) to (10, 20) goes by way of
        // (10, 50).
        if (style == Series::Step && !pts.isEmpty())
            pts.append(QPointF(x, pts.last().y()));
        pts.append(pt);
    }
    // A single point makes no line, so nothing is drawn; the painter still has to be restored
    // before leaving.
    if (pts.size() < 2) {
        painter.restore();
        return;
    }
    if (style == Series::Area) {
        // The fill is closed along the bottom of the plot, not along the zero line, and the line
        // is drawn over it afterwards.
        QPolygonF fill = pts;
        fill.append(QPointF(pts.last().x(), p.y + p.h));
        fill.append(QPointF(pts.first().x(), p.y + p.h));
        QColor c = colour;
        c.setAlpha(34);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawPolygon(fill);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, penWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(pts);
    painter.restore();
}

// Draws a two-line card near the given point and returns the rectangle it took up, as its place
// depends on the text widths and the plot's edges.
QRectF hoverCard(QPainter& painter, const Plot& p, const QPointF& at, const QString& title, const QString& value,
                 const QColor& valueColour) {
    painter.save();
    QFont titleFont = labelFont(9);
    titleFont.setWeight(QFont::Bold);
    const QFont valueFont = labelFont(8);
    const double cw =
        std::max(QFontMetricsF(titleFont).horizontalAdvance(title), QFontMetricsF(valueFont).horizontalAdvance(value)) +
        14;
    const double ch = 30;
    double left = at.x() + 10;
    // Switches to the left of the point when the right side has no room: at x 150 in a plot 200
    // wide, a card of 80 would end at 240, so it starts at 60 instead.
    if (left + cw > p.x + p.w)
        left = at.x() - 10 - cw;
    double top = at.y() - 36;
    left = std::min(left, p.x + p.w - cw);
    top = std::min(top, p.y + p.h - ch);
    // The left and top limits come last so that they win: a card larger than the plot runs over
    // the right or bottom edge and keeps the start of its text in view.
    left = std::max(left, p.x);
    top = std::max(top, p.y);
    const QRectF card(left, top, cw, ch);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x2a, 0x2a, 0x32), 1));
    painter.setBrush(QColor(0x14, 0x14, 0x1a, 242));
    painter.drawRect(card);
    painter.setFont(titleFont);
    painter.setPen(QColor(0xc8, 0xcc, 0xd2));
    painter.drawText(QRectF(left + 7, top + 3, cw - 12, 14), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(valueFont);
    painter.setPen(valueColour);
    painter.drawText(QRectF(left + 7, top + 16, cw - 12, 12), Qt::AlignLeft | Qt::AlignVCenter, value);
    painter.restore();
    return card;
}

// Writes just the centred text, without grid or spine, in place of a graph.
void honestEmpty(QPainter& painter, const QRectF& r, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(labelFont(9));
    painter.setPen(kGraphMuted);
    painter.drawText(r, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace quorvane::graph
