#include "trading/panels/OrdersModel.h"

namespace quorvane {

OrdersModel::OrdersModel(QObject* parent) : QAbstractTableModel(parent) {}

int OrdersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int OrdersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColCount; }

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

QVariant OrdersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    const OrderRow& r = rows_.at(index.row());
    switch (index.column()) {
    case ColId:
        return r.orderId;
    case ColSymbol:
        return r.symbol;
    case ColSide:
        return sideText(r.side);
    case ColQty:
        return r.qty;
    case ColFilled:
        return r.filledQty;
    case ColPrice:
        return r.limitPrice > 0 ? QVariant(r.limitPrice) : QVariant(r.stopPrice);
    case ColStatus:
        return orderStatusText(r.status);
    default:
        return {};
    }
}

QVariant OrdersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Order", "Symbol", "Side", "Qty", "Filled", "Price", "Status"};
    return section >= 0 && section < ColCount ? QString::fromLatin1(names[section]) : QVariant();
}

int OrdersModel::indexOf(const QString& id) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).orderId == id)
            return i;
    return -1;
}

void OrdersModel::upsert(const OrderRow& row) {
    const int i = indexOf(row.orderId);
    if (i >= 0) {
        rows_[i] = row;
        emit dataChanged(index(i, 0), index(i, ColCount - 1));
        return;
    }
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(row);
    endInsertRows();
}

void OrdersModel::applyModifyAck(const QString& id, double qty, double limit, double stop) {
    const int i = indexOf(id);
    if (i < 0)
        return;
    OrderRow& r = rows_[i];
    if (qty >= 0)
        r.qty = qty;
    if (limit >= 0)
        r.limitPrice = limit;
    if (stop >= 0)
        r.stopPrice = stop;
    emit dataChanged(index(i, 0), index(i, ColCount - 1));
}

void OrdersModel::applyStatusUpdate(const QString& id, OrderStatus status, double filled, double avgPx) {
    const int i = indexOf(id);
    if (i < 0)
        return;
    if (status == OrderStatus::Filled || status == OrderStatus::Cancelled || status == OrderStatus::Rejected) {
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
        return;
    }
    OrderRow& r = rows_[i];
    r.status = status;
    if (filled >= 0)
        r.filledQty = filled;
    if (avgPx > 0)
        r.avgPrice = avgPx;
    emit dataChanged(index(i, 0), index(i, ColCount - 1));
}

const OrderRow* OrdersModel::rowByOrderId(const QString& id) const {
    const int i = indexOf(id);
    return i >= 0 ? &rows_.at(i) : nullptr;
}

} // namespace quorvane
