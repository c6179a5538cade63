// Painting of the payoff curve; see PnlCurveWidget.h.
#include "options/windows/PnlCurveWidget.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Scales a price grid with its P&L values into the widget's rectangle and paints them from back to
// front: background, zero line, shaded areas, curve, markers, axis figures. The owner fills the
// public vectors and asks for an update; paintEvent reads them afresh and keeps nothing between
// paints. Prices must ascend and pnl must match them one to one, otherwise a placeholder text is
// drawn. The colours are also chosen per paint, so a theme change shows at the next repaint.
struct PnlCurveColours {
    QColor background, frame, zero, curve, axis, empty;
};

// The dark theme keeps its own fixed shades; the light one follows the palette.
PnlCurveColours pnlCurveColours() {
    if (currentThemeRef() == Theme::Light)
        return {kBg, kBorder, kBorderStrong, kTextPrimary, kTextMuted, kTextDimmed};
    return {QColor(0x12, 0x14, 0x18), kBorder, QColor(0x3A, 0x40, 0x48), QColor(0xE8, 0xEC, 0xF2),
            QColor(0x80, 0x86, 0x90), QColor(0x70, 0x76, 0x80)};
}

// Qt's default square cap would lengthen every dash and overshoot the line's ends; the flat cap
// keeps both exact.
QPen pnlCurvePen(const QColor& colour, double width, Qt::PenStyle style) {
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QFont pnlCurveFont(const QFont& base, double points) {
    QFont f(base);
    f.setPointSizeF(points);
    return f;
}

} // namespace

PnlCurveWidget::PnlCurveWidget(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(280);
    setAutoFillBackground(false);
    // This promises Qt that each paint covers the whole widget, so nothing is erased beforehand.
    // The fillRect in paintEvent must therefore stay ahead of its early return.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PnlCurveWidget::~PnlCurveWidget() = default;

void PnlCurveWidget::paintEvent(QPaintEvent*) {
    const PnlCurveColours c = pnlCurveColours();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect r(0, 0, width(), height());
    p.fillRect(r, c.background);
    p.setPen(pnlCurvePen(c.frame, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel larger than its size, so without the adjustment
    // the right and bottom edges would fall outside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));

    // One point makes no line, and vectors of unequal length would be indexed past the end below.
    if (prices.size() < 2 || pnl.size() != prices.size()) {
        p.setPen(c.empty);
        p.drawText(r, Qt::AlignCenter, tr_("Configure strategy"));
        return;
    }

    // Both bounds start at 0, which keeps the zero line on the scale even when all values have one
    // sign.
    double lo = 0, hi = 0;
    for (double v : pnl) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A tenth of the range is added at both ends, at least 1: values from -500 to 1500 are drawn
    // on -700 to 1700, and a flat zero curve on -1 to 1.
    const double pad = std::max((hi - lo) * 0.1, 1.0);
    lo -= pad;
    hi += pad;
    if (std::fabs(hi - lo) < 1e-9)
        hi = lo + 1;
    const double first = prices.front(), last = prices.back();
    // The margins are 54 left for the axis figures, 14 right, 16 top for the spot label and 30
    // bottom for the rows of breakevens and end prices.
    const double left = 54, top = 16, w = r.width() - 68, h = r.height() - 46;
    const double span = last - first;
    auto xOf = [&](double price) { return left + (span != 0 ? (price - first) / span : 0) * w; };
    auto yOf = [&](double v) { return top + h - (v - lo) / (hi - lo) * h; };
    const double zeroY = yOf(0);

    p.setPen(pnlCurvePen(c.zero, 1, Qt::DashLine));
    p.drawLine(QPointF(left, zeroY), QPointF(left + w, zeroY));

    // Each area is closed on the zero line at the first point outside it, not at the crossing.
    auto area = [&](bool profit) {
        QPainterPath path;
        bool inside = false;
        for (size_t i = 0; i < prices.size(); ++i) {
            const double x = xOf(prices[i]), y = yOf(pnl[i]);
            // A value of exactly 0 belongs to neither area, so it ends a run of either sign.
            const bool in = profit ? pnl[i] > 0 : pnl[i] < 0;
            if (in && !inside) {
                path.moveTo(x, zeroY);
                path.lineTo(x, y);
            } else if (in) {
                path.lineTo(x, y);
            } else if (inside) {
                path.lineTo(x, zeroY);
                path.closeSubpath();
            }
            inside = in;
        }
        // A run that lasts to the end of the grid has no outside point to close it, so it is
        // closed under the last price.
        if (inside) {
            path.lineTo(xOf(prices.back()), zeroY);
            path.closeSubpath();
        }
        return path;
    };
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x82, 0xF6, 64));
    p.drawPath(area(true));
    p.setBrush(QColor(0xCC, 0x55, 0x55, 64));
    p.drawPath(area(false));

    QPolygonF curve;
    curve.reserve(qsizetype(prices.size()));
    for (size_t i = 0; i < prices.size(); ++i)
        curve.append(QPointF(xOf(prices[i]), yOf(pnl[i])));
    p.setBrush(Qt::NoBrush);
    p.setPen(pnlCurvePen(c.curve, 1.8, Qt::SolidLine));
    p.drawPolyline(curve);

    // Both label sizes derive from this saved font; the 8.5 set further down also serves the axis
    // figures.
    const QFont base = p.font();
    // A spot outside the grid gets no marker, which covers the default 0 on a grid of positive
    // prices.
    if (spot >= first && spot <= last) {
        const double x = xOf(spot);
        p.setPen(pnlCurvePen(kAccent, 1.2, Qt::DashLine));
        p.drawLine(QPointF(x, top), QPointF(x, top + h));
        p.setFont(pnlCurveFont(base, 9));
        p.setPen(kAccent);
        // The spot's word is longer than "S=" in most languages: the box grows around the text.
        const QString spotText = tr_("S=%1").arg(numtext::number(spot, 'f', 1));
        const double half = std::max(30.0, QFontMetricsF(p.font()).horizontalAdvance(spotText) / 2.0 + 4.0);
        p.drawText(QRectF(x - half, top - 14, 2 * half, 14), Qt::AlignCenter, spotText);
    }
    const QColor beColour(0x55, 0xC0, 0xE8);
    p.setFont(pnlCurveFont(base, 8.5));
    for (double be : breakevens) {
        // Written as a negation so that a NaN breakeven is skipped too.
        if (!(be >= first && be <= last))
            continue;
        const double x = xOf(be);
        p.setPen(pnlCurvePen(beColour, 1.2, Qt::DotLine));
        p.drawLine(QPointF(x, top), QPointF(x, top + h));
        p.setPen(beColour);
        const QString beText = tr_("BE %1").arg(numtext::number(be, 'f', 1));
        const double beHalf = std::max(32.0, QFontMetricsF(p.font()).horizontalAdvance(beText) / 2.0 + 4.0);
        p.drawText(QRectF(x - beHalf, top + h + 2, 2 * beHalf, 14), Qt::AlignCenter, beText);
    }

    p.setPen(c.axis);
    // The figures are the padded bounds and quarters, not the curve's extremes: on -700 to 1700
    // they read 1700, 1100, 500, -100 and -700.
    for (double v : {hi, lo + 0.75 * (hi - lo), lo + 0.5 * (hi - lo), lo + 0.25 * (hi - lo), lo})
        p.drawText(QRectF(2, yOf(v) - 8, 48, 14), Qt::AlignRight | Qt::AlignVCenter,
                   numtext::leftToRight(numtext::asprintfPlusOnZero("%+.0f", v)));
    p.drawText(QRectF(left, top + h + 14, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, numtext::asprintf("%.1f", first));
    p.drawText(QRectF(left + w - 60, top + h + 14, 60, 14), Qt::AlignRight | Qt::AlignVCenter,
               numtext::asprintf("%.1f", last));
}

} // namespace quorvane
