// The orders panel's table: one row per order with its state. The order ticket adds a row for
// each order it sends, the routes apply status changes, fills and modify acknowledgements by
// order id, and a stored orders snapshot (the paper book's, a service's) replaces every row at
// once through the engine. A final status removes the row.
#pragma once

#include "trading/route/OrderStatus.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

class OrdersV2Workspace;

struct OrderRow {
    QString orderId;
    QString symbol;
    int side = 0; // 0 "BUY", 1 "SELL", 2 "SHORT"
    OrderStatus status = OrderStatus::Working;
    int type = 1; // 0 market, 1 limit, 2 stop, 3 stop limit
    int tif = 0;  // 0 day, 1 GTC, 2 IOC, 3 FOK
    double qty = 0;
    double filledQty = 0;
    double limitPrice = 0;
    double stopPrice = 0;
    double avgPrice = 0; // average fill price; 0 until a fill price arrives
    int64_t placedMs = 0;
};

class OrdersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColTime,
        ColSymbol,
        ColSide,
        ColType,
        ColQty,
        ColFilled,
        ColLimit,
        ColStop,
        ColStatus,
        ColTif,
        ColActions,
        ColCount
    };
    static constexpr int kRawRole = Qt::UserRole + 1;
    static constexpr int kCanCancelRole = Qt::UserRole + 2;
    static constexpr int kOrderIdRole = Qt::UserRole + 3;
    static constexpr int kCanModifyRole = Qt::UserRole + 4;

    explicit OrdersModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<OrderRow> rows);
    void setRowsFromWorkspace(const OrdersV2Workspace& ws);
    // A new order. An order already listed under the same id (the ticket's pending row, then
    // the book's row for it) is replaced in place: an order is never listed twice.
    void applyOrderAdd(OrderRow row);
    // Adds the row or replaces the one with the same id.
    void upsert(const OrderRow& row);
    // Each argument of 0 or more replaces its field; -1 leaves it. Returns the row or -1.
    int applyModifyAck(const QString& id, double qty, double limit, double stop);
    // Filled, cancelled and rejected remove the row (-1); other statuses update it; unknown
    // ids change nothing (-1).
    int applyStatusUpdate(const QString& id, OrderStatus status, double filled, double avgPx);
    const OrderRow* rowByOrderId(const QString& id) const;
    const QList<OrderRow>& rows() const { return rows_; }

    static QString sideText(int side);
    static QString statusText(OrderStatus status);
    static bool canCancel(OrderStatus status);
    static bool canModify(OrderStatus status);

private:
    int indexOf(const QString& id) const;
    QList<OrderRow> rows_;
};

} // namespace quorvane
