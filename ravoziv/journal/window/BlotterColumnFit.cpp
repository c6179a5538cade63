// See BlotterColumnFit.h.
#include "journal/window/BlotterColumnFit.h"

#include "journal/window/JournalBlotterModel.h"
#include "market/PriceText.h"

#include <QHash>

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::blotter_columns {

namespace {

// How many characters a price of the symbol is written with: its whole figures, a minus sign,
// and what the symbol's tick writes after them (decimals, or a bond's 32nds), asked once a
// symbol and never by formatting a row.
double priceChars(double price, const QString& symbol, QHash<QString, int>& tails) {
    auto tail = tails.constFind(symbol);
    if (tail == tails.constEnd())
        tail = tails.insert(symbol, int(priceStrForSymbol(1.0, symbol).size()) - 1);
    const double a = std::fabs(price);
    const int whole = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    return whole + *tail + (price < 0 ? 1 : 0);
}

// The value whose text is a column's widest: its figures grow with the value's size and a
// minus sign, so the largest and the most negative are the rows to measure.
double widthValue(const RoundTripTrade& t, int column, QHash<QString, int>& tails) {
    switch (column) {
    case 1:
        return t.symbol.size();
    case 3:
        return t.qtyMax;
    case 4:
        return priceChars(t.avgEntryPx(), t.symbol, tails);
    case 5:
        return t.exitFills.isEmpty() ? 0 : priceChars(t.avgExitPx(), t.symbol, tails);
    case 6:
        return t.closeMs > 0 && t.openMs > 0 ? double(t.closeMs - t.openMs) : 0;
    case 7:
        return t.netPnl;
    case 9:
        return std::isnan(t.rMultiple) ? 0 : t.rMultiple;
    default:
        return 0; // the time: one shape for every row
    }
}

} // namespace

void widenToValues(QTableView* view, const JournalBlotterModel& model, int first, int last) {
    if (!view || !view->model())
        return;
    const int rows = model.rowCount();
    if (last < 0 || last >= rows)
        last = rows - 1;
    first = std::max(0, first);
    if (first > last)
        return;
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(view->model());
    // A hundred thousand trades are read as numbers, never formatted: only the rows holding a
    // column's largest and most negative value (and the first, for a text such as LIVE) are
    // measured, each asked of the view as Qt sizes a column to its contents.
    constexpr int kColumnsSeen = JournalBlotterModel::kColumns;
    int largest[kColumnsSeen];
    int smallest[kColumnsSeen];
    double high[kColumnsSeen];
    double low[kColumnsSeen];
    std::fill(std::begin(largest), std::end(largest), first);
    std::fill(std::begin(smallest), std::end(smallest), first);
    std::fill(std::begin(high), std::end(high), -std::numeric_limits<double>::infinity());
    std::fill(std::begin(low), std::end(low), std::numeric_limits<double>::infinity());
    QHash<QString, int> tails;
    model.visitRows(first, last, [&](int r, const RoundTripTrade& t) {
        for (const int c : kNumberColumns) {
            const double v = widthValue(t, c, tails);
            if (v > high[c] || (v == high[c] && r < largest[c])) {
                high[c] = v;
                largest[c] = r;
            }
            if (v < low[c] || (v == low[c] && r < smallest[c])) {
                low[c] = v;
                smallest[c] = r;
            }
        }
    });
    // The style sheet decides the font and the padding the cells are drawn with.
    view->ensurePolished();
    QHeaderView* header = view->horizontalHeader();
    for (const int c : kNumberColumns) {
        int need = 0;
        const int candidates[] = {first, largest[c], smallest[c]};
        for (int i = 0; i < 3; ++i) {
            const int r = candidates[i];
            if ((i > 0 && r == candidates[0]) || (i > 1 && r == candidates[1]))
                continue;
            const QModelIndex source = model.index(r, c);
            const QModelIndex shown = proxy ? proxy->mapFromSource(source) : source;
            // A pixel more against a fractional advance.
            need = std::max(need, view->sizeHintForIndex(shown).width() + 1);
        }
        if (header->sectionSize(c) < need)
            header->resizeSection(c, need);
    }
}

void keepValuesWhole(QTableView* view, const JournalBlotterModel& model) {
    widenToValues(view, model);
    const JournalBlotterModel* m = &model;
    QObject::connect(m, &QAbstractItemModel::modelReset, view, [view, m] { widenToValues(view, *m); });
    QObject::connect(m, &QAbstractItemModel::rowsInserted, view,
                     [view, m](const QModelIndex&, int first, int last) { widenToValues(view, *m, first, last); });
    QObject::connect(m, &QAbstractItemModel::dataChanged, view,
                     [view, m](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         widenToValues(view, *m, topLeft.row(), bottomRight.row());
                     });
}

} // namespace quorvane::blotter_columns
