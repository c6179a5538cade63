// The blotter's table of round trips: a copy of the trades passing the window's filter,
// re-read when the store announces a change, with every cell's text, colour, alignment and
// sort value. A tick or an edit of one trade changes its row in place; only a change of the
// book's shape resets the model, so a large journal is not re-read at every tick of an open trip.
#pragma once

#include "market/JournalRecords.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace quorvane {

class TradeStore;

// "+$12.50", "-$3.00", "$0.00"; the masked glyph while trade-mode labels are hidden.
QString fmtSignedDollars(double value);

class JournalBlotterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        TagIdsRole = Qt::UserRole + 1,
        TradeIdRole = Qt::UserRole + 2,
        SortValueRole = Qt::UserRole + 3,
        IsOpenRole = Qt::UserRole + 4,
        FeeStateRole = Qt::UserRole + 5,
    };
    static constexpr int kColumns = 12;

    explicit JournalBlotterModel(QObject* parent = nullptr);
    JournalBlotterModel(TradeStore& store, QObject* parent);

    void setFilter(const TradeFilter& filter);
    const TradeFilter& filter() const { return filter_; }
    int rowForTradeId(qint64 id) const;
    const RoundTripTrade& tradeAt(int row) const { return trades_.at(row); }
    // The rows as held: the trades passing the filter, in the store's order.
    const QList<RoundTripTrade>& trades() const { return trades_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString fmtHold(qint64 ms);
    static int feeStateFor(const RoundTripTrade& trade);
    static QString feeTooltip(const RoundTripTrade& trade);

public slots:
    void refresh();

private:
    // One trade changed: its row in place when it stays in the filter, else a full refresh.
    void onTradeUpdated(qint64 id);

    TradeStore& store_;
    QList<RoundTripTrade> trades_;
    TradeFilter filter_;
    qint64 refreshMs_ = 0;
};

// Open trips above closed trades in either order, then the column's sort value.
class JournalBlotterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit JournalBlotterProxy(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace quorvane
