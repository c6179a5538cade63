// The orders panel's table of working orders. Finished orders leave the table; the route's
// registry keeps their history.
#pragma once

#include "trading/route/OrderStatus.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace quorvane {

struct OrderRow {
    QString orderId;
    QString symbol;
    int side = 0; // 0 "BUY", 1 "SELL", 2 "SHORT"
    OrderStatus status = OrderStatus::PendingNew;
    double qty = 0;
    double filledQty = 0;
    double limitPrice = 0;
    double stopPrice = 0;
    double avgPrice = 0;
};

class OrdersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColId, ColSymbol, ColSide, ColQty, ColFilled, ColPrice, ColStatus, ColCount };

    explicit OrdersModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Adds the row or replaces the one with the same id.
    void upsert(const OrderRow& row);
    void applyModifyAck(const QString& id, double qty, double limit, double stop);
    // Open statuses update the row; filled, cancelled and rejected remove it; unknown ids
    // change nothing.
    void applyStatusUpdate(const QString& id, OrderStatus status, double filled, double avgPx);
    const OrderRow* rowByOrderId(const QString& id) const;
    const QList<OrderRow>& rows() const { return rows_; }

    static QString sideText(int side);

private:
    int indexOf(const QString& id) const;
    QList<OrderRow> rows_;
};

} // namespace quorvane
