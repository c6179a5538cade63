// The positions table: one row per symbol from the service snapshot, paper fills or a live
// broker, valued at the last trade price. Broker-owned rows keep the broker's P&L as their
// anchor; a broker push never overwrites a row it did not create.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QMap>
#include <QVector>

#include <cstdint>
#include <functional>

class QTimer;

namespace quorvane {

class EngineHandle;
class WashSteps;
class PositionsV2Workspace;

struct PositionRow {
    QString symbol;
    // Net quantity, long above 0. A coin position keeps its fraction: 0.00012 BTC is no flat
    // row and 0.5 ETH no whole coin.
    double qty = 0;
    double avgPrice = 0.0;
    double last = 0.0;
    double multiplier = 1.0;
    double openPnl = 0.0;
    double openPnlPct = 0.0;
    bool hasMark = false;
    // A future of no known point value: its open P&L is unknown, never figured at a guess.
    bool valueUnknown = false;
    uint8_t optionKind = 0; // 0 none, 1 call, 2 put
    double strike = 0.0;
    double daysToExpiry = 0.0;
    double impliedVol = 0.0;
    double underlying = 0.0;
    double rate = 0.05;
    double delta = 0.0;
    double gamma = 0.0;
    double thetaPerDay = 0.0;
    // False for a live option whose greeks could not be worked out (no volatility, no spot, the
    // engine refused): its figures are unknown, never a flat 0 that reads as delta-neutral.
    bool greeksKnown = true;
    int64_t flashStartMs = 0;
    int32_t flashDir = 0;
    int flashAlpha = 0; // the wash the row was last reported with
    bool brokerOwned = false;
    bool brokerPnlKnown = false;
    double brokerUnrealizedPnl = 0.0;
    double brokerMark = 0.0;
};

struct PositionLegSnapshot {
    QString symbol;
    double qty = 0;
    uint8_t optionKind = 0;
    bool isOption = false;
    double delta = 0.0;
    double gamma = 0.0;
    double thetaPerDay = 0.0;
    bool greeksKnown = true; // false: no greek of this leg holds, so no sum of the book may count it
    double underlying = 0.0;
    double multiplier = 1.0;
    double last = 0.0;
    bool valueUnknown = false; // a future of no known point value: no dollar figure of it holds
};

struct PositionPnl {
    bool hasPosition = false;
    double qty = 0;
    bool pnlValid = false;
    double openPnl = 0.0;
    double avgPrice = 0.0;
    double last = 0.0;
    double multiplier = 1.0;
    bool isOption = false;
};

class PositionsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRawRole = Qt::UserRole + 1;
    static constexpr int kFlashRole = Qt::UserRole + 2;
    static constexpr int kColumnCount = 9;
    // A quantity this close to zero, relative to the one before it, is flat: what fractions
    // that net out leave behind.
    static constexpr double kFlatQty = 1e-9;

    explicit PositionsModel(EngineHandle* engine, QObject* parent = nullptr);

    void setRows(QVector<PositionRow> rows);
    void setRowsFromWorkspace(const PositionsV2Workspace& ws);

    int applyFill(const QString& symbol, const QString& side, double qty, double price, double multiplier);
    void setLast(int32_t row, double price);
    int applyBrokerPosition(const QString& symbol, double qty, double avg, double multiplier, bool pnlKnown,
                            double unrealized);

    int rowForSymbol(const QString& symbol) const;
    double positionQtyFor(const QString& symbol) const;
    double lastFor(const QString& symbol) const;
    bool isBrokerOwned(const QString& symbol) const;
    PositionPnl openPnlFor(const QString& symbol) const;
    // The open P&L of the rows counted in dollars. A contract priced in another currency
    // (FDAX's euros) is summed apart, per currency, never into the dollars.
    double aggregatePnl() const;
    QMap<QString, double> foreignAggregatePnl() const;
    // The paper rows' dollars alone, by the same currency rule as aggregatePnl.
    double aggregatePnlExcludingBroker() const;
    QVector<PositionLegSnapshot> legSnapshot() const;
    const QVector<PositionRow>& rows() const { return m_rows; }
    const PositionRow* rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts of the cells, shared with tests.
    static QString fmtQty(double qty);
    static QString fmtPnlDollars(double v);
    // The same in the symbol's currency when it is not the dollar ("+€243.75").
    static QString fmtPnl(double v, const QString& symbol);
    static QString fmtPnlPct(double v);

    bool flashTimerActive() const;
    // Which rows a trader can see a wash on (every row until a view says): the wash fades on a
    // timer only while one of them flashes.
    void setFlashInSight(std::function<bool(int row)> inSight);
    // The rows in sight changed: a flash now in sight fades on from where it stands.
    void flashSightChanged();
    // The clock the flash and an option's time to its close are read from (the wall clock unless
    // set); the cells' painter reads it too.
    void setClock(std::function<int64_t()> nowMs) { m_nowMs = std::move(nowMs); }
    int64_t nowMs() const { return m_nowMs(); }

    // Wakes at the next close among the option rows (at least hourly): an option whose last day
    // has closed leaves the book's greeks then, tick or no tick.
    QTimer* expiryTimer() const { return m_expiryTimer; }

public slots:
    void onFlashDecay();
    // Recomputes the option rows' greeks from the time left now and reports the rows they moved.
    void onExpiryClose();

private:
    void revalue(PositionRow& row) const;
    // Values the row and appends it; returns its index.
    int appendRow(PositionRow row);
    void recomputeGreeks(PositionRow& row) const;
    void reportRow(int row, int firstCol, int lastCol, const QList<int>& roles);
    void armExpiryTimer();

    EngineHandle* m_engine = nullptr;
    QVector<PositionRow> m_rows;
    WashSteps* m_flashTimer = nullptr;
    QTimer* m_expiryTimer = nullptr;
    std::function<int64_t()> m_nowMs;
};

} // namespace quorvane
