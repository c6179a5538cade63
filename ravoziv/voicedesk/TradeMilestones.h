// Short spoken encouragements from the trader's closed trades: the first win of the day, an R
// multiple, a run to target, a loss kept within plan, three in a row, a new high, a recovery,
// back to even, the day turning green, and a scratch day at the close. At most one per trade, by
// a fixed precedence; some once a day; repeats spaced by a cool-down; spoken at P2.
#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvane {

class TradeMilestones : public QObject {
    Q_OBJECT
public:
    struct TradeFacts {
        QDate day;
        double netPnl = 0;
        double rMultiple = 0;
        double initialRisk = 0;
        double plannedStop = 0;
        double plannedTarget = 0;
        double exitPrice = 0;
        int direction = 0;
        bool rKnown = false;
        bool stopKnown = false;
        bool targetKnown = false;
    };
    struct DayState {
        QDate day;
        int trades = 0;
        int wins = 0;
        int streak = 0;
        double total = 0;
        double peak = 0;
        double trough = 0;
        double gross = 0;
        QSet<QString> said;
    };

    static TradeMilestones* instance();
    explicit TradeMilestones(QObject* parent = nullptr);

    void arm();
    static bool accountCounts(const QString& account);
    static bool isDayCapped(const QString& id);
    static TradeFacts factsFrom(const QDate& day, double netPnl, double rMultiple, double initialRisk,
                                double plannedStop, double plannedTarget, double exitPrice, int direction);
    static QString evaluate(const TradeFacts& facts, DayState* state);
    static QString evaluateSessionClose(DayState* state);
    void noteClosedTrade(const TradeFacts& facts);
    void resetForTest();
    QString lastSpokenId() const { return lastId; }
    const DayState& dayStateForTest() const { return state; }
    void setClockForTest(std::function<qint64()> nowMs) { clockOverride = std::move(nowMs); }

public slots:
    void onTradeClosed(qint64 tradeId);
    void onSessionMark(const QString& markId);

private:
    void speak(const QString& id);
    qint64 nowMs() const { return clockOverride ? clockOverride() : clock.elapsed(); }

    bool armed = false;
    DayState state;
    QHash<QString, qint64> cooldowns;
    QElapsedTimer clock;
    std::function<qint64()> clockOverride;
    QString lastId;
};

} // namespace quorvane
