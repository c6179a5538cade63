// The stacked oscillator plots; see IndicatorPlots.h.
#include "panels/indicators/IndicatorPlots.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "panels/indicators/IndicatorWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Stacks two plots below a header and draws the frame the oscillator windows share. split must run
// first and return true, because closePanel and fillValueBand draw into the rectangles it leaves
// in upper and lower. closePanel then replaces the upper plot's 0 to 1 range with that of the
// closes, so anything drawn on upper afterwards uses prices. Height 300, header 24, divisor 3 and
// subtract 0 give room 248, an upper plot of 165 and a lower one of 68.
bool IndicatorPlots::split(const QRect& rect, int h, int minRoom, int divisor, int subtract, double lowerLo,
                           double lowerHi) {
    const int room = rect.height() - (h + IndicatorWindow::kStripHeight);
    if (room < minRoom || rect.width() < 76)
        return false;
    const int d = (2 * room - subtract) / divisor;
    const int lowerHeight = rect.height() - h - d - 43;
    if (lowerHeight < 50)
        return false;
    m_upperRect = QRectF(8, h + IndicatorWindow::kStripHeight, rect.width() - 16, d);
    upper = graph::layout(m_upperRect, 0, 1, 4, 6);
    lower = graph::layout(QRectF(8, h + d + 35, rect.width() - 16, lowerHeight), lowerLo, lowerHi, 4, 6);
    return upper.w >= 50;
}

void IndicatorPlots::closePanel(QPainter& p, const std::vector<double>& closes, const QString& caption, int decimals) {
    double lo = 1e300, hi = -1e300;
    for (double c : closes)
        lo = std::min(lo, c), hi = std::max(hi, c);
    // Closes all at 100 get the range 100 to 101, which puts their line on the plot's bottom edge.
    if (IndicatorWindow::flatSpan(lo, hi))
        hi = lo + 1;
    // Set before the grid, line and labels, which all take their scale from upper.
    upper.lo = lo;
    upper.hi = hi;
    p.fillRect(QRectF(upper.x, upper.y, upper.w, upper.h), QColor(5, 5, 8));
    p.fillRect(QRectF(lower.x, lower.y, lower.w, lower.h), QColor(5, 5, 8));
    upperGrid = graph::drawGrid(p, upper, 0);
    const int n = int(closes.size());
    IndicatorWindow::drawLine(p, upper, closes, 0, n - 1, n, kTextMuted, 1);
    if (!caption.isEmpty()) {
        p.save();
        p.setFont(monoFont(8, false));
        p.setPen(kTextDimmed);
        // An Arabic desk reads the caption at the plot's right edge, clear of the newest closes.
        const QRectF box = IndicatorWindow::legendBox(p, upper, caption, {5, 13}, {{&closes, upper, n}});
        p.drawText(QPointF(box.x(), box.y() + p.fontMetrics().ascent()), caption);
        p.restore();
    }
    graph::drawSpine(p, upper);
    graph::drawValueLabels(p, upper, upperGrid, decimals);
}

void IndicatorPlots::fillValueBand(QPainter& p, double from, double to, const QColor& colour) const {
    // Larger values have smaller y, and the band comes out the same with from and to swapped.
    const double y0 = IndicatorWindow::valueY(lower, to), y1 = IndicatorWindow::valueY(lower, from);
    p.fillRect(QRectF(lower.x, std::min(y0, y1), lower.w, std::fabs(y1 - y0)), colour);
}

} // namespace quorvane
