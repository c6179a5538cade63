// The blotter's table of round trips over the journal file: the model holds the ids of the
// trades passing the window's filter in the order shown (and, once sorted, where each stood in
// the store's order), never the trades themselves; the rows the view asks for are read from the
// store a block at a time into a bounded cache. Sorting happens here, on a column's sort values
// read in one walk of the file, stably from the order shown as a sorting view would. A tick or an
// edit of one trade changes its row in place; only a change of the book's shape resets the
// model, so a large journal is not re-read at every tick of an open trip.
#pragma once

#include "market/JournalRecords.h"

#include <QAbstractTableModel>
#include <QIdentityProxyModel>

#include <functional>
#include <vector>

namespace quorvane {

class TradeStore;

// "+$12.50", "-$3.00", "$0.00"; the masked glyph while trade-mode labels are hidden.
QString fmtSignedDollars(double value);
// A result kept by currency as numtext::money writes it ("+$50.00 +€500.00", "-$4.50 +€500.00");
// the masked glyph while trade-mode labels are hidden.
QString fmtSignedMoney(const MoneyByCurrency& amount);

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
    // The rows read from the store together, and the most the cache holds.
    static constexpr int kBlockRows = 64;
    static constexpr int kCachedRows = 512;

    explicit JournalBlotterModel(QObject* parent = nullptr);
    JournalBlotterModel(TradeStore& store, QObject* parent);

    void setFilter(const TradeFilter& filter);
    const TradeFilter& filter() const { return filter_; }
    int rowForTradeId(qint64 id) const;
    qint64 tradeIdAt(int row) const;
    // The trade shown at a row, read through the cache.
    RoundTripTrade tradeAt(int row) const;
    // The figures of the rows shown, summed as the store lists them.
    const TradeStats& stats() const { return stats_; }
    // Each trade of rows first to last (all when last is negative) with its row: a wide range is
    // read in one walk of the file rather than block by block.
    using RowVisitor = std::function<void(int row, const RoundTripTrade& trade)>;
    void visitRows(int first, int last, const RowVisitor& visit) const;
    // Open trips above closed trades in either order, then the column's sort value, equal values
    // in the order they stood; column -1 gives back the store's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // The trades held in memory by the model (the cache), bounded whatever the journal's size.
    qsizetype tradesHeld() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString fmtHold(qint64 ms);
    // A trade's R multiple ("-1.07R", "—" without one), its sign kept in front on a desk that
    // reads right to left.
    static QString fmtRMultiple(double r);
    static int feeStateFor(const RoundTripTrade& trade);
    static QString feeTooltip(const RoundTripTrade& trade);

public slots:
    void refresh();

private:
    struct Block {
        int first = 0;
        QList<RoundTripTrade> trades;
        quint64 used = 0;
    };
    // One trade changed: its row in place when it stays in the filter, else a full refresh.
    void onTradeUpdated(qint64 id);
    // The trades passing the filter in the store's order: its open trips, then the closed
    // history newest close first, read from the file a page at a time.
    void walk(const std::function<void(const RoundTripTrade&)>& visit) const;
    // The column's sort values of the trades in the store's order (texts as their ranks).
    std::vector<double> sortKeys(int column) const;
    // Reorders the rows shown by the keys (in the store's order), open trips first.
    void applySort(const std::vector<double>& keys, int column, Qt::SortOrder order, bool signal);
    int storePosition(int row) const { return storePos_.empty() ? row : storePos_[size_t(row)]; }
    const RoundTripTrade& cached(int row) const;
    void restat();
    void resortOpenRows();

    TradeStore& store_;
    std::vector<qint64> ids_;
    std::vector<int> storePos_;
    int openRows_ = 0;
    TradeStats stats_;
    TradeStats closedStats_;
    TradeFilter filter_;
    qint64 refreshMs_ = 0;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    mutable std::vector<Block> cache_;
    mutable quint64 cacheClock_ = 0;
};

// The view's side of the blotter: the rows as the model orders them; a sort the view asks for
// is the model's, which sorts without reading every trade into memory.
class JournalBlotterProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit JournalBlotterProxy(QObject* parent = nullptr);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
};

} // namespace quorvane
