/*
 * Holds a symbol's prints for a table view and turns them into cell text, colours and raw values
 * on request. Live prints collect in a waiting deque, and a single-shot timer moves them to the
 * top of the shown rows in one insert, then trims the tail. Both deques run newest first, so a
 * batch goes across without reordering. A stored snapshot or a clear empties both deques inside a
 * model reset, so prints queued before it do not turn up afterwards.
 */
#include "trading/panels/TimeSalesModel.h"

#include <QFont>
#include <QTimer>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "engine_bridge/TimeSalesV2Workspace.h"
#include "market/PriceText.h"

namespace quorvane {

// A capacity below 1 becomes 1000, so the trims below have a bound of at least one row.
TimeSalesModel::TimeSalesModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent), m_capacity(capacity < 1 ? 1000 : capacity) {}

int TimeSalesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int TimeSalesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

Qt::ItemFlags TimeSalesModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// The pointer leads into the tape itself, so use it at once: a trim or a reset can destroy the
// row.
const TradeRow* TimeSalesModel::rowAt(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[std::size_t(row)] : nullptr;
}

// Lower bounds are inclusive: 25 is Large, 24.5 still Medium.
TimeSalesModel::SizeTier TimeSalesModel::tierFor(double size) {
    if (size >= 100)
        return SizeTier::Huge;
    if (size >= 25)
        return SizeTier::Large;
    if (size >= 5)
        return SizeTier::Medium;
    return SizeTier::Small;
}

QColor TimeSalesModel::sideColor(TradeSide side) {
    const bool dark = currentThemeRef() == Theme::Dark;
    switch (side) {
    case TradeSide::Buy:
        return dark ? QColor(0x3b, 0x82, 0xf6) : kLong;
    case TradeSide::Sell:
        return dark ? QColor(0xef, 0x44, 0x44) : kShort;
    default:
        return dark ? QColor(0x90, 0x90, 0x90) : kTextMuted;
    }
}

// Huge and Large share one hue and differ in alpha; Medium and Small get alpha 0, which data()
// reads as no tint.
QColor TimeSalesModel::tierTint(SizeTier tier) {
    const bool dark = currentThemeRef() == Theme::Dark;
    QColor c = dark ? QColor(0xf8, 0xc8, 0x50) : kAccentDim;
    if (tier == SizeTier::Huge)
        c.setAlpha(dark ? 60 : 64);
    else if (tier == SizeTier::Large)
        c.setAlpha(dark ? 26 : 30);
    else
        c.setAlpha(0);
    return c;
}

QVariant TimeSalesModel::data(const QModelIndex& index, int role) const {
    const TradeRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r || index.column() > 4)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case 0:
            return displayDateTime(r->time).toString(QStringLiteral("HH:mm:ss.zzz"));
        case 1:
            return r->symbol;
        case 2:
            return priceStrForSymbol(r->price, r->symbol);
        case 3:
            return sizeStr(r->size);
        default:
            // "Lift" and "Hit" alone read as other words to a translator; their senses say which.
            return r->side == TradeSide::Buy
                       ? trSense(QStringLiteral("Lift"), QStringLiteral("Lift: a buyer took the offer"))
                   : r->side == TradeSide::Sell
                       ? trSense(QStringLiteral("Hit"), QStringLiteral("Hit: a seller hit the bid"))
                   : r->side == TradeSide::Unknown ? QStringLiteral("\u2014")
                                                   : QString();
        }
    case Qt::FontRole:
        // The same 25 starts the Large tier in tierFor; change both together to keep weight and
        // tint in step.
        if (col == 3 && r->size >= 25) {
            QFont f;
            f.setWeight(QFont::Bold);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue((col == 2 || col == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        const QColor tint = tierTint(tierFor(r->size));
        return tint.alpha() == 0 ? QVariant() : QVariant(tint);
    }
    case Qt::ForegroundRole:
        if (col == 2) {
            QColor c = sideColor(r->side);
            c.setAlpha(220);
            return c;
        }
        if (col == 4)
            return sideColor(r->side);
        return {};
    // The raw values ignore the column, so a filter can ask through whichever cell of the row it
    // likes.
    case kSideRole:
        return int(r->side);
    case kPriceRole:
        return r->price;
    case kSizeRole:
        return r->size;
    default:
        return {};
    }
}

QVariant TimeSalesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr_("Time (%1)").arg(displayZoneHeaderToken());
    case 1:
        return tr_("Symbol");
    case 2:
        return tr_("Price");
    case 3:
        return tr_("Size");
    case 4:
        return tr_("Side");
    default:
        return {};
    }
}

void TimeSalesModel::addTrade(const QString& symbol, double price, double size, TradeSide side, int64_t timeMs) {
    // The print's own time: a backlog delivered after a reconnect keeps when it traded.
    const QDateTime when = timeMs > 0 ? QDateTime::fromMSecsSinceEpoch(timeMs) : QDateTime::currentDateTime();
    m_pending.push_front(TradeRow{when, symbol, price, size, side});
    // A burst (a reconnect's backlog, a sweep) can bring more prints before the next flush than
    // the tape keeps: the oldest waiting ones would be dropped by the flush anyway, so they go
    // now, and the wait holds no more than the tape shows.
    if (int(m_pending.size()) > m_capacity)
        m_pending.pop_back();
    // The first waiting print starts the timer and later ones join its batch without restarting
    // it, so a steady stream cannot put the flush off.
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QTimer::singleShot(50, Qt::PreciseTimer, this, &TimeSalesModel::flushPending);
}

void TimeSalesModel::flushPending() {
    // Lowered before the early return: left set by a flush that found nothing, it would keep later
    // prints from starting a timer.
    m_flushScheduled = false;
    // clear() and seedFromWorkspace() empty the wait but leave the timer running; without this
    // check it would announce rows 0 to -1.
    if (m_pending.empty())
        return;
    const int k = int(m_pending.size());
    beginInsertRows({}, 0, k - 1);
    m_rows.insert(m_rows.begin(), m_pending.begin(), m_pending.end());
    endInsertRows();
    m_pending.clear();
    // A separate removal, announced once the insert is finished: with capacity 1000, 998 rows and
    // 5 waiting, the tape grows to 1003 and rows 1000 to 1002 go.
    if (int(m_rows.size()) > m_capacity) {
        beginRemoveRows({}, m_capacity, int(m_rows.size()) - 1);
        m_rows.erase(m_rows.begin() + m_capacity, m_rows.end());
        endRemoveRows();
    }
}

// Each stored print is pushed to the front, so the last in the array ends on top: prints 1 to 5 at
// capacity 3 leave 5, 4, 3. A null workspace pointer leaves the tape empty.
void TimeSalesModel::seedFromWorkspace(const TimeSalesV2Workspace& ws) {
    beginResetModel();
    m_rows.clear();
    m_pending.clear();
    if (const QuorvaneTimeSalesV2Workspace* w = ws.get()) {
        const QString symbol = ws.symbol();
        for (std::size_t i = 0; i < w->print_count; ++i) {
            const QuorvaneTimeSalesV2Print& p = w->prints[i];
            if (int(m_rows.size()) >= m_capacity)
                m_rows.pop_back();
            const TradeSide side = p.side == 0 ? TradeSide::Buy : (p.side == 1 ? TradeSide::Sell : TradeSide::Unknown);
            // exact_sizes may be null; where present it runs parallel to prints and wins over the
            // print's own size.
            const double size = w->exact_sizes ? w->exact_sizes[i] : double(p.size);
            m_rows.push_front(TradeRow{QDateTime::fromMSecsSinceEpoch(p.ts), symbol, p.price, size, side});
        }
    }
    endResetModel();
}

void TimeSalesModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_pending.clear();
    endResetModel();
}

// Rows keep the moment and data() makes its text, so a changed display zone needs column 0 and its
// header redrawn, not new rows.
void TimeSalesModel::refreshTimeColumn() {
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::DisplayRole});
}

} // namespace quorvane
