// See JournalBlotterModel.h.
#include "journal/window/JournalBlotterModel.h"

#include "market/PriceText.h"

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "journal/TradeStatsOf.h"
#include "journal/TradeStore.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// Stands in for a missing exit price or a NaN R when sorting, which puts such rows at the low end.
// NaN itself must not reach the comparison: it is neither below nor above any number and would
// break the ordering std::stable_sort relies on.
constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

const char* const kHeaders[JournalBlotterModel::kColumns] = {"TIME", "SYMBOL",  "SIDE", "QTY", "ENTRY", "EXIT",
                                                             "HOLD", "NET P&L", "FEE",  "R",   "RATE",  "TAGS"};

// Zero and NaN both fall through to the muted colour, as neither comparison holds for them.
QColor signColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

// Without an open time the hold is 0, which fmtHold writes as a dash. Meant for closed trades: an
// open one has no closeMs to subtract from.
qint64 closedHoldMs(const RoundTripTrade& t) { return t.openMs < 1 ? 0 : t.closeMs - t.openMs; }

// Draws three places, filled up to the rating: 2 gives two full stars and a hollow one. Anything
// below 1 is a single dot, so unrated rows stay quiet.
QString ratingStars(int rating) {
    if (rating < 1)
        return QStringLiteral("·");
    QString s(QChar(0x2605));
    s += rating >= 2 ? QChar(0x2605) : QChar(0x2606);
    s += rating >= 3 ? QChar(0x2605) : QChar(0x2606);
    return s;
}

// A column's sort value as a number; the symbol's text is ranked by SortKeys.
double sortNumber(const RoundTripTrade& t, int c, qint64 refreshMs) {
    const bool open = t.closeMs < 1;
    switch (c) {
    case 0:
        return double(t.openMs);
    case 2:
        return t.direction;
    case 3:
        return t.qtyMax;
    case 4:
        return t.avgEntryPx();
    case 5:
        return t.exitFills.isEmpty() ? kLowest : t.avgExitPx();
    case 6:
        // An open trade's age is taken against the time of the last refresh and not the current
        // time, so all keys of one sort share the same instant.
        return double(open ? refreshMs - t.openMs : closedHoldMs(t));
    case 7:
        return t.netPnl;
    case 8:
        return double(JournalBlotterModel::feeStateFor(t));
    case 9:
        return std::isnan(t.rMultiple) ? kLowest : t.rMultiple;
    case 10:
        return t.rating;
    default:
        // The tags column sorts by how many tags a trade carries, not by which.
        return int(t.tagIds.size());
    }
}

// The sort values of a walk's trades, 8 bytes a row: a symbol is first held as its place among
// the few distinct symbols, then as its rank in the case-blind order the view compares texts in.
class SortKeys {
public:
    SortKeys(int column, qint64 refreshMs) : column_(column), refreshMs_(refreshMs) {}
    void add(const RoundTripTrade& t) {
        if (column_ != 1) {
            keys_.push_back(sortNumber(t, column_, refreshMs_));
            return;
        }
        // Each distinct symbol is stored once and the key is its index in symbols_, in order of
        // first appearance; take() later turns that index into a rank.
        auto it = symbolAt_.constFind(t.symbol);
        if (it == symbolAt_.constEnd()) {
            it = symbolAt_.insert(t.symbol, int(symbols_.size()));
            symbols_ << t.symbol;
        }
        keys_.push_back(*it);
    }
    // For symbols first seen as ES, btc, es, the indexes are 0, 1, 2 and the sorted order is btc,
    // ES, es; btc gets rank 0 and both spellings of ES get rank 1. The keys are moved out, so call
    // this once, after the last add().
    std::vector<double> take() {
        if (column_ == 1 && !symbols_.isEmpty()) {
            std::vector<int> order(size_t(symbols_.size()));
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            std::sort(order.begin(), order.end(),
                      [this](int a, int b) { return symbols_.at(a).compare(symbols_.at(b), Qt::CaseInsensitive) < 0; });
            // Texts that compare equal share a rank, so the sort keeps their order.
            std::vector<double> rank(order.size());
            int r = 0;
            for (size_t i = 0; i < order.size(); ++i) {
                if (i > 0 && symbols_.at(order[i - 1]).compare(symbols_.at(order[i]), Qt::CaseInsensitive) != 0)
                    ++r;
                rank[size_t(order[i])] = r;
            }
            for (double& k : keys_)
                k = rank[size_t(k)];
        }
        return std::move(keys_);
    }

private:
    int column_;
    qint64 refreshMs_;
    std::vector<double> keys_;
    QHash<QString, int> symbolAt_;
    QStringList symbols_;
};

// Adds two sums over separate sets of trades; a trade counted in both would count twice. A member
// added to TradeStats has to be added here too, or restat loses it.
TradeStats sumOf(TradeStats a, const TradeStats& b) {
    a.trades += b.trades;
    a.wins += b.wins;
    a.losses += b.losses;
    a.net += b.net;
    a.grossWin += b.grossWin;
    a.grossLoss += b.grossLoss;
    a.sumR += b.sumR;
    a.countR += b.countR;
    a.totalHoldMs += b.totalHoldMs;
    a.closed += b.closed;
    return a;
}

// Tells onTradeUpdated whether a closed trade's totals can stay as they are. Two NaN multiples
// count as equal; with plain == a trade without an R would look changed at every update and force
// a walk of the whole book.
bool sameFigures(const RoundTripTrade& a, const RoundTripTrade& b) {
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.netPnl == b.netPnl && same(a.rMultiple, b.rMultiple) && a.openMs == b.openMs && a.closeMs == b.closeMs;
}

} // namespace

QString fmtSignedDollars(double value) {
    if (hideTradeModeLabels())
        return kMaskedMoneyGlyph;
    // The sign is read after this step, so sign and digits come from the same two-decimal value.
    value = numtext::asShown(value, 2);
    const QString sign = value > 0 ? QStringLiteral("+") : value < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1$%2").arg(sign, numtext::number(std::fabs(value), 'f', 2));
}

QString fmtSignedMoney(const MoneyByCurrency& amount) {
    return hideTradeModeLabels() ? kMaskedMoneyGlyph : numtext::money(amount);
}

JournalBlotterModel::JournalBlotterModel(QObject* parent) : JournalBlotterModel(TradeStore::instance(), parent) {}

JournalBlotterModel::JournalBlotterModel(TradeStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {
    // Trades opening or closing, tag changes and store resets rebuild the table. An update has its
    // own slot, because it often touches one row and need not cost a full walk.
    connect(&store_, &TradeStore::tradeOpened, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::tradeUpdated, this, &JournalBlotterModel::onTradeUpdated);
    connect(&store_, &TradeStore::tradeClosed, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::tagsChanged, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::storeReset, this, &JournalBlotterModel::refresh);
    refresh();
}

// Hands out open trips first, then closed trades. That sequence is the "store position" the rest
// of the class counts in: a position below openRows_ is an open trade, and sort keys are indexed
// by it.
void JournalBlotterModel::walk(const std::function<void(const RoundTripTrade&)>& visit) const {
    const auto& open = store_.openTrips();
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        if (filter_.matches(it->trade)) {
            // The open trip is copied before applyFeeHonesty changes it, so the store's own record
            // is left alone.
            RoundTripTrade t = it->trade;
            TradeStore::applyFeeHonesty(&t);
            visit(t);
        }
    store_.forEachClosed(filter_, true, [&visit](const RoundTripTrade& t) {
        visit(t);
        return true;
    });
}

// Rebuilds the table in one walk that collects ids, totals and sort keys together; full trades are
// not kept, cached() reads them when rows are asked for. refreshMs_ is set first because the keys
// of open trades are measured from it.
void JournalBlotterModel::refresh() {
    refreshMs_ = QDateTime::currentMSecsSinceEpoch();
    beginResetModel();
    cache_.clear();
    ids_.clear();
    storePos_.clear();
    openRows_ = 0;
    stats_ = TradeStats();
    closedStats_ = TradeStats();
    const bool keyed = sortColumn_ >= 0 && sortColumn_ < kColumns;
    // SortKeys needs a real column, so 0 is passed when there is no sort; nothing is added to it
    // in that case.
    SortKeys keys(keyed ? sortColumn_ : 0, refreshMs_);
    walk([&](const RoundTripTrade& t) {
        ids_.push_back(t.id);
        addToTradeStats(&stats_, t);
        if (t.closeMs < 1)
            ++openRows_;
        else
            addToTradeStats(&closedStats_, t);
        if (keyed)
            keys.add(t);
    });
    // The view sorted the rows it was given again: the model does the same from the store's order.
    if (keyed)
        applySort(keys.take(), sortColumn_, sortOrder_, false);
    else if (sortColumn_ >= 0 || sortOrder_ == Qt::DescendingOrder)
        applySort({}, -1, sortOrder_, false);
    endResetModel();
}

// Keys come back in the walk's order, so they are indexed by store position and not by the row now
// shown.
std::vector<double> JournalBlotterModel::sortKeys(int column) const {
    SortKeys keys(column, refreshMs_);
    walk([&keys](const RoundTripTrade& t) { keys.add(t); });
    return keys.take();
}

// Builds `rows`, where rows[new] is the old row that moves there, then carries ids_ and storePos_
// over together. With `signal` set it also runs Qt's layout-change sequence; refresh leaves it
// off.
void JournalBlotterModel::applySort(const std::vector<double>& keys, int column, Qt::SortOrder order, bool signal) {
    const int n = int(ids_.size());
    std::vector<int> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        rows[size_t(r)] = r;
    if (column < 0) {
        // No column: the store's order, or its reverse, as a view gives back its source's rows.
        std::sort(rows.begin(), rows.end(), [this, order](int a, int b) {
            return order == Qt::AscendingOrder ? storePosition(a) < storePosition(b)
                                               : storePosition(a) > storePosition(b);
        });
    } else {
        // A count mismatch would index past the keys. The check stands before
        // layoutAboutToBeChanged, so returning here leaves no signal without its partner.
        if (keys.size() != size_t(n))
            return; // the book moved between the walks: its reset sorts it again
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int pa = storePosition(a);
            const int pb = storePosition(b);
            const bool openA = pa < openRows_;
            const bool openB = pb < openRows_;
            // Open trades stay on top in both directions; the chosen order applies within the open
            // and within the closed group.
            if (openA != openB)
                return openA;
            // Descending swaps the operands and does not negate the result: negating would make
            // equal keys count as "less" both ways. Ties keep the order the rows had.
            return order == Qt::AscendingOrder ? keys[size_t(pa)] < keys[size_t(pb)]
                                               : keys[size_t(pb)] < keys[size_t(pa)];
        });
    }
    // Qt requires this before any row moves, so that views can save persistent indexes for the old
    // layout.
    if (signal)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qint64> ids(static_cast<size_t>(n));
    std::vector<int> positions(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        ids[size_t(r)] = ids_[size_t(rows[size_t(r)])];
        positions[size_t(r)] = storePosition(rows[size_t(r)]);
    }
    ids_ = std::move(ids);
    bool inStoreOrder = true;
    for (int r = 0; r < n && inStoreOrder; ++r)
        inStoreOrder = positions[size_t(r)] == r;
    // An empty storePos_ means that row and store position are the same, which visitRows and
    // resortOpenRows also rely on; the list is held only when it says something.
    if (inStoreOrder)
        storePos_.clear();
    else
        storePos_ = std::move(positions);
    // Blocks are found by their first row, so after a move they would answer with other rows'
    // trades.
    cache_.clear();
    if (!signal)
        return;
    const QModelIndexList from = persistentIndexList();
    if (!from.isEmpty()) {
        // Inverts `rows`: for {2, 0, 1}, old row 2 is now 0, old row 0 is now 1 and old row 1 is
        // now 2. Selections held as persistent indexes follow their trades through this.
        std::vector<int> rowNow(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            rowNow[size_t(rows[size_t(r)])] = r;
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to << index(rowNow[size_t(i.row())], i.column());
        changePersistentIndexList(from, to);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A column past the last is treated as no column. Asking for the store's order again does nothing
// when the rows already stand in it, while a real column is sorted afresh each time, since its
// values may have changed.
void JournalBlotterModel::sort(int column, Qt::SortOrder order) {
    if (column >= kColumns)
        column = -1;
    const bool same = column == sortColumn_ && order == sortOrder_;
    sortColumn_ = column;
    sortOrder_ = order;
    if (column < 0) {
        if (!same || !storePos_.empty())
            applySort({}, -1, order, true);
        return;
    }
    applySort(sortKeys(column), column, order, true);
}

// Finds the row's block by rounding down: with blocks of 100, row 250 is entry 50 of the block
// starting at 200. The reference points into the cache, and a later call may evict its block, so
// copy whatever must outlast the next call.
const RoundTripTrade& JournalBlotterModel::cached(int row) const {
    const int first = row - row % kBlockRows;
    for (Block& b : cache_)
        if (b.first == first) {
            b.used = ++cacheClock_;
            return b.trades.at(row - first);
        }
    // When full, the block with the smallest `used` stamp goes, which is the one read longest ago;
    // every hit above renews the stamp.
    if (cache_.size() >= size_t(kCachedRows / kBlockRows)) {
        const auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                             [](const Block& a, const Block& b) { return a.used < b.used; });
        cache_.erase(oldest);
    }
    Block b;
    b.first = first;
    b.used = ++cacheClock_;
    const int last = std::min(int(ids_.size()), first + kBlockRows);
    b.trades.reserve(last - first);
    for (int r = first; r < last; ++r) {
        RoundTripTrade t;
        // A trade the store no longer finds still takes its place, blank but for its id; leaving
        // it out would shift every later row of the block.
        if (!store_.trade(ids_[size_t(r)], &t))
            t.id = ids_[size_t(r)];
        b.trades << std::move(t);
    }
    cache_.push_back(std::move(b));
    return cache_.back().trades.at(row - first);
}

// Returns 0 for a row outside the table, so callers need not check the range first.
qint64 JournalBlotterModel::tradeIdAt(int row) const {
    return row >= 0 && row < int(ids_.size()) ? ids_[size_t(row)] : 0;
}

RoundTripTrade JournalBlotterModel::tradeAt(int row) const {
    if (row < 0 || row >= int(ids_.size()))
        return {};
    return cached(row);
}

qsizetype JournalBlotterModel::tradesHeld() const {
    qsizetype n = 0;
    for (const Block& b : cache_)
        n += b.trades.size();
    return n;
}

// Calls `visit` for the rows `first` to `last`, with a negative or too large `last` meaning the
// final row. A narrow range comes in row order; a wide one comes in store order, so a visitor must
// go by the row it is given and not by the sequence of calls.
void JournalBlotterModel::visitRows(int first, int last, const RowVisitor& visit) const {
    const int n = int(ids_.size());
    if (last < 0 || last >= n)
        last = n - 1;
    first = std::max(0, first);
    if (first > last)
        return;
    // Below half the cache's rows, reading through cached() is enough; a wider range would push
    // out the blocks the view is using.
    if (last - first < kCachedRows / 2) {
        for (int r = first; r <= last; ++r)
            visit(r, cached(r));
        return;
    }
    // Wide: one walk of the file in the store's order, each trade handed with the row it shows in.
    std::vector<int> rowOf;
    // Inverts storePos_ from row-to-position to position-to-row: {2, 0, 1} becomes {1, 2, 0}, so
    // the trade at position 0 shows in row 1.
    if (!storePos_.empty()) {
        rowOf.resize(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            rowOf[size_t(storePos_[size_t(r)])] = r;
    }
    int position = 0;
    walk([&](const RoundTripTrade& t) {
        const int at = position++;
        if (at >= n)
            return;
        const int row = rowOf.empty() ? at : rowOf[size_t(at)];
        // The store may have moved since the last refresh. Comparing ids skips a trade that no
        // longer lines up with its row, and the bound above stops at the rows the table knows.
        if (row >= first && row <= last && ids_[size_t(row)] == t.id)
            visit(row, t);
    });
}

void JournalBlotterModel::restat() {
    // The open trips are few and in memory: summed afresh, beside the closed rows' sum.
    TradeStats open;
    // Every row is checked, because in the reversed store order the open trips stand at the end
    // and not in the first rows.
    for (int r = 0; r < int(ids_.size()); ++r)
        if (storePosition(r) < openRows_)
            addToTradeStats(&open, cached(r));
    stats_ = sumOf(open, closedStats_);
}

// Chooses the cheapest step that keeps rows and totals right: nothing for a trade outside the
// filter, a refresh when the set of rows changes, otherwise one row's data with the sums redone as
// needed.
void JournalBlotterModel::onTradeUpdated(qint64 id) {
    const int row = rowForTradeId(id);
    RoundTripTrade fresh;
    const bool found = store_.trade(id, &fresh);
    if (row < 0) {
        // Not shown: only a trade that now passes the filter changes the table.
        if (found && filter_.matches(fresh))
            refresh();
        return;
    }
    // The row must go, or the trade has crossed between open and closed. Either changes openRows_
    // or the row set, which a change to a single row cannot express.
    if (!found || !filter_.matches(fresh) || (fresh.closeMs < 1) != (storePosition(row) < openRows_)) {
        refresh();
        return;
    }
    const int first = row - row % kBlockRows;
    // Stays false when the row's block is not cached: the old figures are then unknown, and the
    // totals are computed again to be sure.
    bool figuresKept = false;
    for (Block& b : cache_)
        if (b.first == first) {
            figuresKept = sameFigures(b.trades.at(row - first), fresh);
            b.trades[row - first] = fresh;
        }
    if (fresh.closeMs < 1) {
        restat();
        // Emitted before the re-sort, while `row` is still where this trade stands.
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
        resortOpenRows();
        return;
    }
    // The totals hold no per-trade parts to take out, so a changed closed trade means summing the
    // book again. An edit that leaves the figures alone, such as a new rating, skips the walk.
    if (!figuresKept) {
        closedStats_ = TradeStats();
        TradeStats all;
        walk([&](const RoundTripTrade& t) {
            addToTradeStats(&all, t);
            if (t.closeMs >= 1)
                addToTradeStats(&closedStats_, t);
        });
        stats_ = all;
    }
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void JournalBlotterModel::resortOpenRows() {
    // Sorted by a column, the open trips are the first rows: a tick can move one among them and
    // never past a closed trade, so only they are sorted again.
    if (sortColumn_ < 0 || openRows_ < 2)
        return;
    std::vector<int> rows(static_cast<size_t>(openRows_));
    // Copies, not references: a call to cached() for a later row can evict the block of an earlier
    // one.
    std::vector<RoundTripTrade> trips;
    trips.reserve(rows.size());
    for (int r = 0; r < openRows_; ++r) {
        rows[size_t(r)] = r;
        trips.push_back(cached(r));
    }
    const auto less = [this, &trips](int a, int b) {
        const RoundTripTrade& x = trips[size_t(a)];
        const RoundTripTrade& y = trips[size_t(b)];
        if (sortColumn_ == 1)
            return x.symbol.compare(y.symbol, Qt::CaseInsensitive) < 0;
        // Open holds are compared at refreshMs_, so the mere passing of time between ticks does
        // not reorder them.
        return sortNumber(x, sortColumn_, refreshMs_) < sortNumber(y, sortColumn_, refreshMs_);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a); });
    bool moved = false;
    for (int r = 0; r < openRows_ && !moved; ++r)
        moved = rows[size_t(r)] != r;
    // Most of the work ends here if the order held: no signals, and the cache is kept.
    if (!moved)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<qint64> ids(rows.size());
    std::vector<int> positions(rows.size());
    std::vector<int> rowNow(rows.size());
    for (int r = 0; r < openRows_; ++r) {
        ids[size_t(r)] = ids_[size_t(rows[size_t(r)])];
        positions[size_t(r)] = storePosition(rows[size_t(r)]);
        rowNow[size_t(rows[size_t(r)])] = r;
    }
    // Only the first rows are about to be written, so the implied row-equals-position list must be
    // spelled out in full first; otherwise the closed rows would have no position.
    if (storePos_.empty()) {
        storePos_.resize(ids_.size());
        for (size_t r = 0; r < storePos_.size(); ++r)
            storePos_[r] = int(r);
    }
    // The open rows are permuted among their own slots, so ids and positions from openRows_ onward
    // stay valid.
    for (int r = 0; r < openRows_; ++r) {
        ids_[size_t(r)] = ids[size_t(r)];
        storePos_[size_t(r)] = positions[size_t(r)];
    }
    cache_.clear();
    QModelIndexList from;
    QModelIndexList to;
    // Indexes on closed rows are left out because those rows did not move.
    for (const QModelIndex& i : persistentIndexList())
        if (i.row() < openRows_) {
            from << i;
            to << index(rowNow[size_t(i.row())], i.column());
        }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void JournalBlotterModel::setFilter(const TradeFilter& filter) {
    filter_ = filter;
    refresh();
}

// Searches the ids in order, so the cost grows with the table; -1 means the trade is not shown
// under the current filter.
int JournalBlotterModel::rowForTradeId(qint64 id) const {
    const auto it = std::find(ids_.cbegin(), ids_.cend(), id);
    return it == ids_.cend() ? -1 : int(it - ids_.cbegin());
}

// A valid parent means a cell, and cells of a table have no children.
int JournalBlotterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(ids_.size()); }

int JournalBlotterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant JournalBlotterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(ids_.size()))
        return {};
    // What the view asks of every row (ids, open or not) is held; the rest is read for the rows shown.
    if (role == TradeIdRole)
        return QVariant::fromValue<qint64>(ids_[size_t(index.row())]);
    if (role == IsOpenRole)
        return storePosition(index.row()) < openRows_;
    // From here on a trade is needed, which may read a whole block from the store. The reference
    // is used only within this call, before another cached() could drop it.
    const RoundTripTrade& t = cached(index.row());
    const bool open = t.closeMs < 1;
    const int c = index.column();
    switch (role) {
    case TagIdsRole:
        return QVariant::fromValue(t.tagIds);
    case FeeStateRole:
        return feeStateFor(t);
    case Qt::ToolTipRole:
        // No point value: the result is unknown, and no result figure counts the trade.
        if (c == 7 && !tripMoneyKnown(t))
            return tr_("%1 contract unknown — net and risk unknown").arg(t.symbol);
        return c == 7 || c == 8 ? QVariant(feeTooltip(t)) : QVariant();
    case Qt::TextAlignmentRole: {
        static const int kAlign[kColumns] = {kLeft, kLeft,  kLeft,   kRight, kRight, kRight,
                                             kLeft, kRight, kCentre, kRight, kLeft,  kLeft};
        return kAlign[c];
    }
    case Qt::ForegroundRole:
        switch (c) {
        case 2:
            return t.direction >= 1 ? kLong : kShort;
        case 6:
            return open ? kAccent : kTextSecondary;
        case 7:
            return tripMoneyKnown(t) ? signColour(t.netPnl) : kTextDimmed;
        case 9:
            // The R figure takes its colour from the net result, not from its own sign.
            return signColour(t.netPnl);
        case 8: {
            const int state = feeStateFor(t);
            return state == 2 ? kAccent : state == 1 ? kAccentDim : kTextDimmed;
        }
        case 10:
            return kAccent;
        default:
            return kTextPrimary;
        }
    // Gives raw values in place of display text, through the same sortNumber the model sorts by,
    // so a missing exit yields kLowest here too. Side, rating and tag count are handed out as
    // whole numbers.
    case SortValueRole:
        switch (c) {
        case 1:
            return t.symbol;
        case 2:
        case 10:
        case 11:
            return int(sortNumber(t, c, refreshMs_));
        default:
            return sortNumber(t, c, refreshMs_);
        }
    case Qt::DisplayRole:
        switch (c) {
        case 0:
            // On the desk's clock, as the journal's days are: a Tokyo machine's own time put a New
            // York morning's trade under the next day's date.
            return displayDateTime(QDateTime::fromMSecsSinceEpoch(t.openMs, QTimeZone::utc()))
                .toString(QStringLiteral("MM-dd HH:mm:ss"));
        case 1:
            return t.symbol;
        case 2:
            return t.direction >= 1 ? tr_("LONG") : tr_("SHORT");
        case 3:
            return numtext::number(t.qtyMax, 'f', 0);
        case 4:
            return priceStrForSymbol(t.avgEntryPx(), t.symbol);
        case 5:
            return t.exitFills.isEmpty() ? QStringLiteral("—") : priceStrForSymbol(t.avgExitPx(), t.symbol);
        case 6:
            return open ? tr_("LIVE") : fmtHold(closedHoldMs(t));
        case 7: {
            // A trip of a future whose point value nobody knows has no money result to show.
            if (!tripMoneyKnown(t))
                return tr_("unknown");
            return numtext::money(tripNetMoney(t));
        }
        case 8: {
            const int state = feeStateFor(t);
            return state == 2 ? QStringLiteral("?") : state == 1 ? QStringLiteral("≈") : QStringLiteral("·");
        }
        case 9:
            return fmtRMultiple(t.rMultiple);
        case 10:
            return ratingStars(t.rating);
        // The tags column has no text; its ids travel through TagIdsRole.
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant JournalBlotterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole) {
        if (section == 9)
            return QStringLiteral("R");
        if (section == 6)
            return trSense(QStringLiteral("HOLD"), QStringLiteral("HOLD TIME"));
        // The trader's stars: read alone, "RATE" is an interest rate in every other language.
        if (section == 10)
            return trSense(QStringLiteral("RATE"), QStringLiteral("TRADE RATING"));
        return tr_(QString::fromUtf8(kHeaders[section]));
    }
    if (role == Qt::ToolTipRole && (section == 7 || section == 8))
        return tr_(
            "FEE — where this row's commission came from:\n    ·    your broker's own number on every fill\n    ≈    "
            "estimated from your commission schedule\n    ?    at least one fill's commission is unverified — that "
            "NET is not one this journal can certify\nA trade whose fills disagree shows the worst of them.");
    return {};
}

Qt::ItemFlags JournalBlotterModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QString JournalBlotterModel::fmtRMultiple(double r) { return numtext::rMultiple(r, 2); }

// Shows the two largest units and cuts off the rest: 59,999 ms is "59s", 125,000 is "2m 05s",
// 3,725,000 is "1h 02m" and 90,000,000 is "1d 1h". Under one second but above zero reads "0s";
// zero or less is a dash.
QString JournalBlotterModel::fmtHold(qint64 ms) {
    if (ms < 1)
        return QStringLiteral("—");
    if (ms < 60000)
        return QStringLiteral("%1s").arg(ms / 1000);
    if (ms <= 3599999)
        return QStringLiteral("%1m %2s").arg(ms / 60000).arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
    if (ms <= 86399999)
        return QStringLiteral("%1h %2m").arg(ms / 3600000).arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1d %2h").arg(ms / 86400000).arg((ms / 3600000) % 24);
}

// Unverified outranks estimated, so a trade with both flags is 2. The numbers rise with doubt,
// which is what lets the fee column sort by them.
int JournalBlotterModel::feeStateFor(const RoundTripTrade& trade) {
    return trade.feesUnverified ? 2 : trade.feesEstimated ? 1 : 0;
}

QString JournalBlotterModel::feeTooltip(const RoundTripTrade& trade) {
    switch (feeStateFor(trade)) {
    case 0:
        return tr_("Commission: your broker's own number on every fill. This NET is a net.");
    case 1:
        return tr_("Commission: estimated from your schedule (Settings > Risk > Commission schedule) — no "
                   "broker number came with these fills. This NET is an estimate.");
    default:
        // State 2 has three wordings. A recorded amount is named first, so the two below are
        // reached only when the fee is not above zero.
        if (trade.fees > 0)
            return tr_("Commission: $%1 recorded, but at least one fill doesn't say where its number came "
                       "from (journaled before provenance was tracked). This NET is not one the journal can "
                       "certify.")
                .arg(numtext::number(trade.fees, 'f', 2));
        if (trade.feesEstimated)
            return tr_("Commission: at least one fill has NO fee data (others are estimated from your "
                       "schedule). This NET is really a gross.");
        return tr_("Commission: at least one fill has NO fee data — no broker number came with it and no "
                   "rate is configured for the symbol. This NET is really a gross.");
    }
}

JournalBlotterProxy::JournalBlotterProxy(QObject* parent) : QIdentityProxyModel(parent) {}

// Hands the sort to the source model, which reorders its own rows; the identity mapping then shows
// them unchanged. Without a source the call does nothing.
void JournalBlotterProxy::sort(int column, Qt::SortOrder order) {
    if (QAbstractItemModel* source = sourceModel())
        source->sort(column, order);
}

} // namespace quorvane
