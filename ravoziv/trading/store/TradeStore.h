// The trade journal's store: every fill, paper or live, booked into the open trip of its
// account and symbol, trips closed into round trips when the position returns to flat, and
// the entry snapshot and black box kept with each trip. One SQLite file, shared with the
// live route (TradingDatabase), so a live fill and its ExecID commit together.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quorvane {

class TradingDatabase;

struct TradeFill {
    double price = 0;
    int qty = 0; // signed: positive bought
    qint64 timeMs = 0;
    double fee = 0;
};

struct RoundTripTrade {
    qint64 id = 0;
    QString account;
    QString symbol;
    QString tag;
    int direction = 0; // negative for short
    int maxQty = 0;
    int openQty = 0; // signed position still open (0 once closed)
    double avgPrice = 0;
    double grossPnl = 0;
    double fees = 0;
    double netPnl = 0;
    qint64 openMs = 0;
    qint64 closeMs = 0;
    bool open = true;
    double plannedStop = 0;
    double plannedTarget = 0;
    QList<TradeFill> entryFills;
    QList<TradeFill> exitFills;
};

struct TradeFilter {
    QString excludedAccount;
    bool includeOpen = true;
};

class TradeStore : public QObject {
    Q_OBJECT
public:
    explicit TradeStore(TradingDatabase& db, QObject* parent = nullptr);
    ~TradeStore() override;

    static TradeStore& instance();

    TradingDatabase& database() const { return db_; }

    // Stamped now; the account is the source.
    bool recordFill(const QString& symbol, const QString& side, int qty, double price, double fee,
                    const QString& orderId, double intentPrice, const QString& source, int feeSource,
                    const QString& importKey);
    // False when nothing was booked: bad arguments, a known import key, or a storage failure.
    bool recordFillAt(const QString& symbol, const QString& side, int qty, double price, double fee,
                      const QString& orderId, double intentPrice, const QString& account, qint64 timeMs,
                      const QString& source, const QString& importKey, int feeSource, const QString& tripTag);
    bool hasImportKey(const QString& importKey) const;

    void recordBracket(const QString& symbol, double stop, double target, const QString& account,
                       const QString& strategy);

    double openRealizedNet(const QString& excludedAccount) const;
    void setBlackBox(qint64 id, const QStringList& screenshots, const QString& json);
    void setEntryContext(qint64 id, const QString& json);
    // The entry text of the trip closed last and whether it was lost to a restart; once.
    QPair<QString, bool> takeEntryContext(qint64 id);
    bool trade(qint64 id, RoundTripTrade* out) const;
    QList<RoundTripTrade> trades(const TradeFilter& filter) const;
    QString blackBoxOf(qint64 id) const;

signals:
    void tradeOpened(qint64 id);
    void tradeClosed(qint64 id);

private:
    void ensureSchema();
    void flushSignals();
    bool bookInto(const QString& account, const QString& symbol, const QString& tag, int signedQty, double price,
                  double fee, qint64 timeMs, qint64* tripOut, bool* closedOut, int* restOut);

    TradingDatabase& db_;
    QList<QPair<bool, qint64>> pendingSignals_; // (closed, id), emitted once committed
    qint64 lastClosedId_ = 0;
    struct PendingBracket {
        QString account;
        QString symbol;
        double stop = 0;
        double target = 0;
    };
    QList<PendingBracket> pendingBrackets_;
};

} // namespace quorvane
