// The watchlist's table: one row per symbol with its last price, the change against a
// reference price, the current bar and a short flash when the last price moves; the sort
// proxy that sorts numbers by their raw values; and the frozen first column.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

class QTableView;
class QTimer;

namespace quorvane {

struct WatchlistRow {
    QString symbol;
    double basis = 0.0;
    double last = 0.0;
    double change = 0.0;
    double changePct = 0.0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double volume = 0.0;
    double delta = 0.0;
    int64_t flashStartMs = 0;
    int32_t flashDir = 0;
    bool hasLast = false;
    bool hasBar = false;
    int flashAlpha = 0; // the wash the row was last reported with
};

class WatchlistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRawRole = Qt::UserRole + 1;
    static constexpr int kFlashRole = Qt::UserRole + 2;

    explicit WatchlistModel(QObject* parent = nullptr);

    void setRows(QVector<WatchlistRow> rows);
    void appendRow(WatchlistRow row);
    void removeRow(int32_t row);
    QStringList symbols() const;
    int rowForSymbol(const QString& symbol) const;
    const WatchlistRow* rowAt(int row) const;

    void setLast(int32_t row, double price);
    void setBasis(int32_t row, double price);
    void setBar(int32_t row, double open, double high, double low, double volume, double delta);
    bool flashTimerActive() const;
    // The clock the flash is timed by (the wall clock, which the cells' painter reads too).
    void setClock(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    void onFlashDecay();

private:
    void reportRow(int row, int first, int last, const QList<int>& roles);

    QVector<WatchlistRow> m_rows;
    QTimer* m_flashTimer = nullptr;
    std::function<int64_t()> m_nowMs;
};

// Sorts every numeric column by its raw value, the symbol column by its text.
class WatchlistSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Pins the first column of a table while the others scroll sideways.
void installFrozenColumn(QTableView* view);

} // namespace quorvane
