/*
 * Keeps the orders in one list, rows_, and answers a table view's questions from it. A view asks
 * data() for each cell by role: the display role gives text, kRawRole the number behind it, and
 * the id, can-cancel and can-modify roles give the same answer in every column of a row. Changes
 * come in as a whole list through setRows, or for one order, which indexOf finds by its id. Each
 * change is announced with the matching model signal, so attached views follow without a reload.
 * The codes in an OrderRow are positions in the text tables below.
 */
#include "trading/panels/OrdersModel.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QTimeZone>

#include <cmath>
#include <iterator>

#include "core/DisplayClock.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/numtext.h"
#include "engine_bridge/OrdersV2Workspace.h"
#include "market/Instruments.h"
#include "market/PriceText.h"

namespace quorvane {

namespace {

// English in the tables (the tests and the order code read them); translated where a cell shows them.
const char* const kOrdersTypeTexts[] = {QT_TR_NOOP("MKT"), QT_TR_NOOP("LMT"), QT_TR_NOOP("STP"), QT_TR_NOOP("STP LMT")};
// The position is the code held in OrderRow::tif, so 2 reads IOC. data() passes 4 as the size of
// this table and of the type table, so an added entry needs that number raised as well.
const char* const kOrdersTifTexts[] = {QT_TR_NOOP("DAY"), QT_TR_NOOP("GTC"), QT_TR_NOOP("IOC"), QT_TR_NOOP("FOK")};
// Unknown is written apart from the states a broker reports, so it never reads as one of them.
const char* const kOrdersStatusTexts[] = {
    QT_TR_NOOP("WORKING"),  QT_TR_NOOP("PARTIAL"),     QT_TR_NOOP("FILLED"),      QT_TR_NOOP("CANCELLED"),
    QT_TR_NOOP("REJECTED"), QT_TR_NOOP("PENDING NEW"), QT_TR_NOOP("PENDING CXL"), QT_TR_NOOP("PENDING MOD"),
    QT_TR_NOOP("Unknown")};
// statusText uses the enum value as the position, with Unknown last. A state added before Unknown
// without its text here stops the build instead of shifting the texts after it.
static_assert(std::size(kOrdersStatusTexts) == static_cast<std::size_t>(OrderStatus::Unknown) + 1,
              "every order status has its text");
// In the order of OrdersModel::Column, because headerData uses the section number as the position.
// A column moved in the enum has to move here too.
const char* const kOrdersHeaders[] = {QT_TR_NOOP("Time"),  QT_TR_NOOP("Symbol"), QT_TR_NOOP("Side"),
                                      QT_TR_NOOP("Type"),  QT_TR_NOOP("Qty"),    QT_TR_NOOP("Filled"),
                                      QT_TR_NOOP("Limit"), QT_TR_NOOP("Stop"),   QT_TR_NOOP("Status"),
                                      QT_TR_NOOP("TIF"),   QT_TR_NOOP("Actions")};

// A quantity as ordered: whole contracts as they always read, a coin's fraction kept (an order
// of 0.25 BTC is no order of 0).
QString ordersQtyText(double qty) { return std::isfinite(qty) ? sizeStr(qty) : numtext::missing(); }

// The 0 of an unset limit or stop shows as a dash, not as a price. The test takes the symbol
// because the sign alone does not decide: a negative price is real for an instrument such as CL.
QString ordersPriceText(double price, const QString& symbol) {
    return isMarketPriceOf(price, symbol) ? priceStrForSymbol(price, symbol) : QStringLiteral("\u2014");
}

// The weight is set only for bold. Left unset, it is taken from the view's own font when the
// delegate merges the two, so a slanted cell keeps the table's normal weight.
QFont ordersFont(bool bold, bool italic) {
    QFont f;
    if (bold)
        f.setWeight(QFont::Bold);
    f.setItalic(italic);
    return f;
}

// A code outside the table gives an empty text instead of a read past its end: with size 4, code 3
// is the last that has one.
QString ordersTableText(const char* const* table, int size, int code) {
    return code >= 0 && code < size ? QString::fromLatin1(table[code]) : QString();
}

} // namespace

OrdersModel::OrdersModel(QObject* parent) : QAbstractTableModel(parent) {}

// A valid parent is a cell, and cells have no children. Answering 0 there keeps the model a flat
// table, as Qt expects.
int OrdersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int OrdersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColCount; }

Qt::ItemFlags OrdersModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColActions)
        f |= Qt::ItemIsEditable;
    return f;
}

QString OrdersModel::sideText(int side) {
    switch (side) {
    case 0:
        return QStringLiteral("BUY");
    case 1:
        return QStringLiteral("SELL");
    case 2:
        return QStringLiteral("SHORT");
    default:
        return QString();
    }
}

QString OrdersModel::statusText(OrderStatus status) {
    return ordersTableText(kOrdersStatusTexts, int(std::size(kOrdersStatusTexts)), int(status));
}

// An unknown order may be working at the broker: asking to take it off is always safe.
bool OrdersModel::canCancel(OrderStatus s) {
    return s == OrderStatus::Working || s == OrderStatus::PartiallyFilled || s == OrderStatus::PendingNew ||
           s == OrderStatus::Unknown;
}

// Narrower than canCancel: an order in PENDING NEW or of unknown state can be cancelled but not
// changed. PENDING CXL and PENDING MOD allow neither, as a request is already under way.
bool OrdersModel::canModify(OrderStatus s) { return s == OrderStatus::Working || s == OrderStatus::PartiallyFilled; }

QVariant OrdersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const OrderRow& r = rows_.at(index.row());
    const int col = index.column();
    switch (role) {
    case kCanCancelRole:
        return canCancel(r.status);
    case kOrderIdRole:
        return r.orderId;
    case kCanModifyRole:
        return canModify(r.status);
    // The range test relies on Qty, Filled, Limit and Stop standing side by side in Column. A
    // column inserted between them would be right-aligned as well.
    case Qt::TextAlignmentRole: {
        Qt::Alignment h = Qt::AlignHCenter;
        if (col == ColTime)
            h = Qt::AlignLeft;
        else if (col >= ColQty && col <= ColStop)
            h = Qt::AlignRight;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::FontRole: {
        // An order whose fate is unknown is written slanted across its whole row.
        const bool bold = col == ColSymbol || col == ColSide || col == ColStatus;
        const bool unknown = r.status == OrderStatus::Unknown;
        if (bold || unknown)
            return ordersFont(bold, unknown);
        return {};
    }
    case Qt::ForegroundRole:
        if (col == ColSide)
            return r.side == 0 ? kLong : (r.side == 1 || r.side == 2 ? kShort : kTextMuted);
        if (col == ColStatus) {
            // Filled, cancelled and rejected need colours although applyStatusUpdate removes such
            // rows: setRows and applyOrderAdd take rows of any status, so a stored snapshot can
            // still show them.
            switch (r.status) {
            case OrderStatus::PartiallyFilled:
            case OrderStatus::Filled:
                return kLong;
            case OrderStatus::Cancelled:
                return kTextDimmed;
            case OrderStatus::Rejected:
                return kShort;
            case OrderStatus::Unknown:
                return kWarning;
            default:
                return kTextMuted;
            }
        }
        return {};
    // The values before formatting. An order without a limit gives 0 here and a dash under the
    // display role; columns without a number of their own give an invalid variant.
    case kRawRole:
        switch (col) {
        case ColTime:
            return qint64(r.placedMs);
        case ColQty:
            return r.qty;
        case ColFilled:
            return r.filledQty;
        case ColLimit:
            return r.limitPrice;
        case ColStop:
            return r.stopPrice;
        case ColStatus:
            return int(r.status);
        default:
            return {};
        }
    case Qt::DisplayRole:
        switch (col) {
        case ColTime:
            // placedMs counts milliseconds from 1970 in UTC, and displayDateTime turns that into
            // the clock the user reads. Without the test a row with no time would show the clock
            // time of the epoch itself, which looks like a real one.
            return r.placedMs < 1 ? QStringLiteral("\u2014")
                                  : displayDateTime(QDateTime::fromMSecsSinceEpoch(r.placedMs, Qt::UTC))
                                        .toString(QStringLiteral("HH:mm:ss"));
        case ColSymbol:
            return r.symbol;
        case ColSide:
            return tr_(sideText(r.side));
        case ColType:
            return tr_(ordersTableText(kOrdersTypeTexts, 4, r.type));
        case ColQty:
            return ordersQtyText(r.qty);
        case ColFilled:
            return ordersQtyText(r.filledQty);
        case ColLimit:
            return ordersPriceText(r.limitPrice, r.symbol);
        case ColStop:
            return ordersPriceText(r.stopPrice, r.symbol);
        case ColStatus:
            return tr_(statusText(r.status));
        case ColTif:
            return tr_(ordersTableText(kOrdersTifTexts, 4, r.tif));
        default:
            return {};
        }
    default:
        return {};
    }
}

QVariant OrdersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColCount)
        return {};
    // The limit and stop columns hold the order's prices: the order-type words, not "a limit"
    // or a halt button's Stop.
    if (section == ColLimit)
        return trSense(QStringLiteral("Limit"), QStringLiteral("Limit order type"));
    if (section == ColStop)
        return trSense(QStringLiteral("Stop"), QStringLiteral("Stop order type"));
    return tr_(kOrdersHeaders[section]);
}

// A reset makes views drop their selection and any index they hold, so single changes go through
// the methods below, which keep both.
void OrdersModel::setRows(QList<OrderRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Builds the complete list first and swaps it in with one reset. A null workspace leaves the list
// empty and so clears the table; rows added since the last snapshot go too unless the workspace
// holds them.
void OrdersModel::setRowsFromWorkspace(const OrdersV2Workspace& ws) {
    QList<OrderRow> rows;
    const QuorvaneOrdersV2Workspace* w = ws.get();
    if (w) {
        rows.reserve(qsizetype(w->row_count));
        for (std::size_t i = 0; i < w->row_count; ++i) {
            const QuorvaneOrdersV2Row& in = w->rows[i];
            OrderRow r;
            // strnlen stops at the end of the field, so an id that fills it with no closing zero
            // is still read within bounds.
            r.orderId = QString::fromUtf8(in.id, qsizetype(strnlen(in.id, sizeof in.id)));
            r.symbol = QString::fromUtf8(in.symbol, qsizetype(strnlen(in.symbol, sizeof in.symbol)));
            r.side = in.side == 1 || in.side == 2 ? in.side : 0;
            // A state the table does not know is not a working order: it is shown as unknown.
            r.status = in.status <= int(OrderStatus::Unknown) ? OrderStatus(in.status) : OrderStatus::Unknown;
            // A code past the tables takes the default of OrderRow: a type of 7 becomes 1, LMT,
            // and a tif of 7 becomes 0, DAY.
            r.type = in.type < 4 ? in.type : 1;
            r.tif = in.tif < 4 ? in.tif : 0;
            r.qty = in.qty;
            r.filledQty = in.filled;
            r.limitPrice = in.limit;
            r.stopPrice = in.stop;
            r.avgPrice = in.avg_fill;
            r.placedMs = in.placed_ms;
            rows.append(r);
        }
    }
    setRows(std::move(rows));
}

// Searches from the top and returns the first match. Positions shift when a row is removed, so
// callers look the id up again for each change and do not keep the number.
int OrdersModel::indexOf(const QString& id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).orderId == id)
            return i;
    return -1;
}

// A row with an empty id is always appended: a search for the empty id would find some other row
// without one and overwrite it.
void OrdersModel::applyOrderAdd(OrderRow row) {
    const int i = row.orderId.isEmpty() ? -1 : indexOf(row.orderId);
    if (i >= 0) {
        rows_[i] = std::move(row);
        emit dataChanged(index(i, 0), index(i, ColCount - 1));
        return;
    }
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(std::move(row));
    endInsertRows();
}

void OrdersModel::upsert(const OrderRow& row) { applyOrderAdd(row); }

// Qty, Filled, Limit and Stop are announced as one block, though the filled quantity stays as it
// is. The status does not change here, so the cancel and modify roles need no refresh.
int OrdersModel::applyModifyAck(const QString& id, double qty, double limit, double stop) {
    const int i = indexOf(id);
    if (i < 0)
        return -1;
    OrderRow& r = rows_[i];
    if (qty >= 0)
        r.qty = qty;
    if (limit >= 0)
        r.limitPrice = limit;
    if (stop >= 0)
        r.stopPrice = stop;
    emit dataChanged(index(i, ColQty), index(i, ColStop), {Qt::DisplayRole, kRawRole});
    return i;
}

int OrdersModel::applyStatusUpdate(const QString& id, OrderStatus status, double filled, double avgPx) {
    const int i = indexOf(id);
    if (i < 0)
        return -1;
    // A final status takes the row out before the filled quantity and price are looked at, so
    // those arguments have no effect here. The reference to the row is taken only after this
    // branch, since a removal would leave it dangling.
    if (status == OrderStatus::Filled || status == OrderStatus::Cancelled || status == OrderStatus::Rejected) {
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
        return -1;
    }
    OrderRow& r = rows_[i];
    r.status = status;
    if (filled >= 0)
        r.filledQty = filled;
    // 0 is "no fill price yet"; a CL order filled at -12.50 has one.
    if (isMarketPriceOf(avgPx, r.symbol))
        r.avgPrice = avgPx;
    // The whole row: an order leaving or entering the unknown state changes its look everywhere.
    emit dataChanged(index(i, 0), index(i, ColActions),
                     {Qt::DisplayRole, Qt::ForegroundRole, Qt::FontRole, kRawRole, kCanCancelRole, kCanModifyRole});
    return i;
}

// The pointer leads into rows_ and holds only until the list next changes. Read what is needed at
// once, or copy the row; null means the id is not listed.
const OrderRow* OrdersModel::rowByOrderId(const QString& id) const {
    const int i = indexOf(id);
    return i >= 0 ? &rows_.at(i) : nullptr;
}

} // namespace quorvane
