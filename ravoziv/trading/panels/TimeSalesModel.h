// The tape of one symbol: prints newest first, at most `capacity` rows, inserted in batches at
// most every 50 ms so a busy tape never notifies a view per print; seeded from a stored
// time-and-sales snapshot. Each row carries the print's own time.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <deque>

namespace quorvane {

class TimeSalesV2Workspace;

enum class TradeSide : uint8_t { Buy = 0, Sell = 1, Unknown = 4 };

struct TradeRow {
    QDateTime time;
    QString symbol;
    double price = 0.0;
    double size = 0.0;
    TradeSide side = TradeSide::Unknown;
};

class TimeSalesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class SizeTier { Small, Medium, Large, Huge };
    static constexpr int kSideRole = Qt::UserRole + 1;
    static constexpr int kPriceRole = Qt::UserRole + 2;
    static constexpr int kSizeRole = Qt::UserRole + 3;

    explicit TimeSalesModel(int capacity, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Queues a print; `timeMs` is the print's own time (ms since the epoch), and a print
    // without one (0) is stamped with its arrival. A flush follows within 50 ms.
    void addTrade(const QString& symbol, double price, double size, TradeSide side, int64_t timeMs = 0);
    void flushPending();
    void seedFromWorkspace(const TimeSalesV2Workspace& ws);
    void clear();
    void refreshTimeColumn();

    int capacity() const { return m_capacity; }
    int pendingCount() const { return int(m_pending.size()); }
    const TradeRow* rowAt(int row) const;

    static SizeTier tierFor(double size);
    static QColor sideColor(TradeSide side);
    static QColor tierTint(SizeTier tier);

private:
    std::deque<TradeRow> m_rows;
    std::deque<TradeRow> m_pending;
    int m_capacity = 1000;
    bool m_flushScheduled = false;
};

} // namespace quorvane
