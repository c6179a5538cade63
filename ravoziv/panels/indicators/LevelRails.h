// The close-and-rails box under a ledger of price levels (support and resistance, pivots):
// each level a dashed rail with its label over the close line, and the legend footer.
#pragma once

#include "render/dense.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace quorvane {

struct LevelRail {
    QString label; // drawn as written
    double price = 0;
    QColor colour;
};

// Paints below a ledger that ends at `ledgerBottom` (y0 + T) when there is room: the banner
// "CLOSE + RAILS", the box, the rails, the close line, then the legend footer.
void paintCloseAndRails(QPainter& painter, const QRect& rect, int ledgerBottom, const std::vector<double>& closes,
                        const QList<LevelRail>& rails, const QString& note, const QList<dense::LegendKey>& legend);

// The ledger's caption band: a caption per column span, then the rule under them.
struct LedgerColumn {
    QString caption;
    int left = 0, right = 0;
    Qt::Alignment align = Qt::AlignLeft;
};
// The columns as laid out left to right; a right-to-left desk reads them from the right, and a
// ledger's rows place their cells through the same `dense::tableSpan(p, 0, width)`.
void paintLedgerCaptions(QPainter& painter, int width, int y, const QList<LedgerColumn>& columns);

} // namespace quorvane
