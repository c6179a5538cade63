// The credit panels' category table; see HeatTable.h.
#include "panels/economy/HeatTable.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "render/dense.h"

namespace quorvane::pulse {

// Reads a category's label and three figures from JSON, finds the magnitude that scales a heat
// column, and draws finished rows under a banner. The painter does no number formatting: it takes
// its row texts and change colours ready made and passes range on to the heat cells. Nothing is
// stored between calls, so range has to be worked out before painting.
CategoryFigures categoryOf(const QJsonValue& value, const char* first, const char* second, const char* third) {
    const QJsonObject o = value.toObject();
    return {o.value(QLatin1String("label")).toString(), numberOf(o, first), numberOf(o, second), numberOf(o, third)};
}

// Starting at 1 keeps small changes from filling the scale: {0.3, -0.4} gives 1, while {2, -5}
// gives 5. An empty list gives 1 too, and a NaN is passed over because std::max keeps its first
// argument when the comparison fails.
double heatRange(const QList<double>& presentValues) {
    double range = 1;
    for (double v : presentValues)
        range = std::max(range, std::fabs(v));
    return range;
}

int paintHeatTable(QPainter& p, int W, int b, const std::array<QString, 4>& headings, const QList<HeatTableRow>& rows,
                   double range) {
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const QFont base = p.font();
    p.setFont(fontOf(base, 700, 7.5));
    p.setPen(kAccentDim);
    p.drawText(side.box(QRect(16, b + 2, 160, 13)), side.align(Qt::AlignLeft | Qt::AlignVCenter), headings[0]);
    p.drawText(side.box(QRect(10, b + 2, W - 170, 13)), side.align(Qt::AlignRight | Qt::AlignVCenter), headings[1]);
    p.drawText(side.box(QRect(10, b + 2, W - 98, 13)), side.align(Qt::AlignRight | Qt::AlignVCenter), headings[2]);
    p.drawText(side.box(QRect(10, b + 2, W - 24, 13)), side.align(Qt::AlignRight | Qt::AlignVCenter), headings[3]);
    for (int i = 0; i < rows.size(); ++i) {
        const HeatTableRow& row = rows.at(i);
        // The headings take 16 px under the banner and a row takes 18, so the third row starts at
        // b + 52. The returned position uses the same two numbers.
        const int t = b + 16 + 18 * i;
        dense::zebraRow(p, side.box(QRect(10, t, W - 20, 18)), i, 0, 0);
        p.setFont(fontOf(base, 400, 8.5));
        p.setPen(kTextMuted);
        p.drawText(side.box(QRect(16, t, W - 26, 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter), row.label);
        p.setFont(fontOf(base, 700, 9));
        p.setPen(kTextPrimary);
        // This box starts at 10 and ends at W - 156, which leaves 5 px before the change box at W
        // - 151.
        p.drawText(side.box(QRect(10, t, W - 166, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter), row.level);
        p.setFont(fontOf(base, 400, 8));
        p.setPen(row.changeColour);
        p.drawText(side.box(QRect(W - 151, t, 64, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter), row.change);
        // The heat cell goes down before the annual figure, whose box overlaps it; the other order
        // would cover the text.
        if (row.heat)
            dense::heatCellSigned(p, side.box(QRect(W - 81, t + 2, 68, 14)), row.heatValue, range);
        p.setFont(fontOf(base, 700, 8.5));
        p.setPen(kTextPrimary);
        p.drawText(side.box(QRect(W - 83, t, 68, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter), row.annual);
    }
    p.setFont(base);
    return b + 16 + 18 * int(rows.size());
}

} // namespace quorvane::pulse
