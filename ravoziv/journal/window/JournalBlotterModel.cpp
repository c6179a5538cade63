// See JournalBlotterModel.h.
#include "journal/window/JournalBlotterModel.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "journal/TradeStore.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

const char* const kHeaders[JournalBlotterModel::kColumns] = {"TIME", "SYMBOL", "SIDE",    "QTY", "ENTRY", "EXIT",
                                                             "HOLD", "NET P&L", "FEE", "R",   "RATE",  "TAGS"};

QColor signColour(double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextMuted; }

qint64 closedHoldMs(const RoundTripTrade& t) { return t.openMs < 1 ? 0 : t.closeMs - t.openMs; }

QString ratingStars(int rating) {
    if (rating < 1)
        return QStringLiteral("·");
    QString s(QChar(0x2605));
    s += rating >= 2 ? QChar(0x2605) : QChar(0x2606);
    s += rating >= 3 ? QChar(0x2605) : QChar(0x2606);
    return s;
}

} // namespace

QString fmtSignedDollars(double value) {
    if (hideTradeModeLabels())
        return kMaskedMoneyGlyph;
    const QString sign = value > 0 ? QStringLiteral("+") : value < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1$%2").arg(sign, QString::number(std::fabs(value), 'f', 2));
}

JournalBlotterModel::JournalBlotterModel(QObject* parent) : JournalBlotterModel(TradeStore::instance(), parent) {}

JournalBlotterModel::JournalBlotterModel(TradeStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {
    connect(&store_, &TradeStore::tradeOpened, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::tradeUpdated, this, &JournalBlotterModel::onTradeUpdated);
    connect(&store_, &TradeStore::tradeClosed, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::tagsChanged, this, &JournalBlotterModel::refresh);
    connect(&store_, &TradeStore::storeReset, this, &JournalBlotterModel::refresh);
    refresh();
}

void JournalBlotterModel::refresh() {
    refreshMs_ = QDateTime::currentMSecsSinceEpoch();
    beginResetModel();
    trades_ = store_.trades(filter_);
    endResetModel();
}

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
    if (!found || !filter_.matches(fresh)) {
        refresh();
        return;
    }
    trades_[row] = fresh;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void JournalBlotterModel::setFilter(const TradeFilter& filter) {
    filter_ = filter;
    refresh();
}

int JournalBlotterModel::rowForTradeId(qint64 id) const {
    for (int r = 0; r < trades_.size(); ++r)
        if (trades_.at(r).id == id)
            return r;
    return -1;
}

int JournalBlotterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(trades_.size());
}

int JournalBlotterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant JournalBlotterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= trades_.size())
        return {};
    const RoundTripTrade& t = trades_.at(index.row());
    const bool open = t.closeMs < 1;
    const int c = index.column();
    switch (role) {
    case TagIdsRole:
        return QVariant::fromValue(t.tagIds);
    case TradeIdRole:
        return QVariant::fromValue<qint64>(t.id);
    case IsOpenRole:
        return open;
    case FeeStateRole:
        return feeStateFor(t);
    case Qt::ToolTipRole:
        return c == 7 || c == 8 ? QVariant(feeTooltip(t)) : QVariant();
    case Qt::TextAlignmentRole: {
        static const int kAlign[kColumns] = {kLeft, kLeft,  kLeft,  kRight, kRight, kRight,
                                             kLeft, kRight, kCentre, kRight, kLeft, kLeft};
        return kAlign[c];
    }
    case Qt::ForegroundRole:
        switch (c) {
        case 2:
            return t.direction >= 1 ? kLong : kShort;
        case 6:
            return open ? kAccent : kTextSecondary;
        case 7:
        case 9:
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
    case SortValueRole:
        switch (c) {
        case 0:
            return double(t.openMs);
        case 1:
            return t.symbol;
        case 2:
            return t.direction;
        case 3:
            return t.qtyMax;
        case 4:
            return t.avgEntryPx();
        case 5:
            return t.exitFills.isEmpty() ? kLowest : t.avgExitPx();
        case 6:
            return double(open ? refreshMs_ - t.openMs : closedHoldMs(t));
        case 7:
            return t.netPnl;
        case 8:
            return double(feeStateFor(t));
        case 9:
            return std::isnan(t.rMultiple) ? kLowest : t.rMultiple;
        case 10:
            return t.rating;
        default:
            return int(t.tagIds.size());
        }
    case Qt::DisplayRole:
        switch (c) {
        case 0:
            return QDateTime::fromMSecsSinceEpoch(t.openMs).toString(QStringLiteral("MM-dd HH:mm:ss"));
        case 1:
            return t.symbol;
        case 2:
            return t.direction >= 1 ? tr_("LONG") : tr_("SHORT");
        case 3:
            return QString::number(t.qtyMax, 'f', 0);
        case 4:
            return QString::number(t.avgEntryPx(), 'f', 2);
        case 5:
            return t.exitFills.isEmpty() ? QStringLiteral("—") : QString::number(t.avgExitPx(), 'f', 2);
        case 6:
            return open ? tr_("LIVE") : fmtHold(closedHoldMs(t));
        case 7: {
            const QString sign = t.netPnl > 0 ? QStringLiteral("+") : t.netPnl < 0 ? QStringLiteral("-") : QString();
            return QStringLiteral("%1$%2").arg(sign, QString::number(std::fabs(t.netPnl), 'f', 2));
        }
        case 8: {
            const int state = feeStateFor(t);
            return state == 2 ? QStringLiteral("?") : state == 1 ? QStringLiteral("≈") : QStringLiteral("·");
        }
        case 9:
            return std::isnan(t.rMultiple) ? QStringLiteral("—")
                                           : QStringLiteral("%1R").arg(QString::number(t.rMultiple, 'f', 2));
        case 10:
            return ratingStars(t.rating);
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
        if (trade.fees > 0)
            return tr_("Commission: $%1 recorded, but at least one fill doesn't say where its number came "
                       "from (journaled before provenance was tracked). This NET is not one the journal can "
                       "certify.")
                .arg(QString::number(trade.fees, 'f', 2));
        if (trade.feesEstimated)
            return tr_("Commission: at least one fill has NO fee data (others are estimated from your "
                       "schedule). This NET is really a gross.");
        return tr_("Commission: at least one fill has NO fee data — no broker number came with it and no "
                   "rate is configured for the symbol. This NET is really a gross.");
    }
}

JournalBlotterProxy::JournalBlotterProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(JournalBlotterModel::SortValueRole);
    setDynamicSortFilter(true);
}

bool JournalBlotterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool leftOpen = left.data(JournalBlotterModel::IsOpenRole).toBool();
    const bool rightOpen = right.data(JournalBlotterModel::IsOpenRole).toBool();
    if (leftOpen != rightOpen)
        return sortOrder() == Qt::AscendingOrder ? leftOpen : rightOpen;
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    const bool text = a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString;
    if (!text)
        return a.toDouble() < b.toDouble();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace quorvane
