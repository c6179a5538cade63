// The close-and-rails box; see LevelRails.h.
#include "panels/indicators/LevelRails.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/indicators/IndicatorWindow.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

void paintCloseAndRails(QPainter& p, const QRect& rect, int ledgerBottom, const std::vector<double>& closes,
                        const QList<LevelRail>& rails, const QString& note, const QList<dense::LegendKey>& legend) {
    const int w = rect.width(), ht = rect.height();
    if ((ht - 1) - ledgerBottom - 31 < 50 || closes.empty())
        return;
    const int yc = dense::sectionBanner(p, 8, ledgerBottom + 6, w - 16, QStringLiteral("CLOSE + RAILS"), 15);
    if (ht - 27 - yc >= 30) {
        const int left = 8, right = w - 9, top = yc, bottom = ht - 28;
        IndicatorWindow::framedBox(p, QRect(QPoint(left, top), QPoint(right, bottom)), kBgChart);
        double lo = 1e300, hi = -1e300;
        for (double c : closes)
            lo = std::min(lo, c), hi = std::max(hi, c);
        for (const LevelRail& r : rails)
            lo = std::min(lo, r.price), hi = std::max(hi, r.price);
        if (IndicatorWindow::flatSpan(lo, hi))
            hi = lo + 1;
        const double pad = (hi - lo) * 0.04;
        lo -= pad;
        hi += pad;
        const int boxHeight = bottom - top + 1, boxWidth = right - left + 1;
        const auto yOf = [&](double v) { return bottom - int(std::trunc((v - lo) / (hi - lo) * boxHeight)); };
        p.save();
        p.setFont(monoFont(7.5, true));
        // An Arabic desk reads a rail's name at the box's right edge; the closes keep time running
        // left to right, as charts on an Arabic desk draw it.
        const bool fromRight = dense::readsRightToLeft(p);
        for (const LevelRail& r : rails) {
            const int y = yOf(r.price);
            p.setPen(QPen(r.colour, 1, Qt::DashLine));
            p.drawLine(left, y, right, y);
            p.setPen(r.colour);
            const int x = fromRight ? right - 4 - p.fontMetrics().horizontalAdvance(r.label) : left + 4;
            p.drawText(QPoint(x, y - 2), r.label);
        }
        p.setPen(QPen(kTextMuted, 1));
        const int n = int(closes.size());
        const auto xOf = [&](int i) { return left + int(std::trunc(double(i) / double(n - 1) * boxWidth)); };
        for (int i = 0; i + 1 < n; ++i)
            p.drawLine(xOf(i), yOf(closes[std::size_t(i)]), xOf(i + 1), yOf(closes[std::size_t(i + 1)]));
        p.restore();
    }
    dense::legendFooter(p, rect, note, legend, false);
}

void paintLedgerCaptions(QPainter& p, int width, int y, const QList<LedgerColumn>& columns) {
    p.save();
    p.setFont(monoFont(7.5, true));
    p.setPen(kAccent);
    // A caption longer in the trader's language than its column is elided, never cut at its start.
    // An Arabic desk reads the columns from the right, as the ledger's rows place their cells.
    const dense::TableSpan side = dense::tableSpan(p, 0, width);
    for (const LedgerColumn& c : columns) {
        const QRect box = side.box(QRect(QPoint(c.left, y), QPoint(c.right, y + 13)));
        p.drawText(box, int(side.align(c.align | Qt::AlignVCenter)),
                   p.fontMetrics().elidedText(c.caption, Qt::ElideRight, box.width()));
    }
    p.setPen(QPen(kBorder, 1));
    p.drawLine(8, y + 14, width - 8, y + 14);
    p.restore();
}

} // namespace quorvane
