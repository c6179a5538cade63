// The automated desk's decision core: prints, the clock and paper fills in, lists of orders
// (place a bracketed limit entry, cancel an entry, flatten) out, with one state per session
// and per traded level and the trade record. No timers, signals, files or network.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "trading/autodesk/DeskConfig.h"
#include "trading/autodesk/DeskTrade.h"

namespace quorvane {

struct DeskLevel {
    QString key;
    QString label;
    double price = 0.0;
    bool buy = true;
};

struct DaySnapshot {
    QString date; // empty: the session has not begun
    QString regime;
    QList<DeskLevel> levels;
    double rangeHigh = 0.0;
    double rangeLow = 0.0;
};

class AutoDeskCore {
public:
    static constexpr int kIbStartGraceMin = 2;

    struct LevelState {
        int legIdx = 0;
        DeskLevel level;
        double entryPx = 0.0;
        int touches = 0;
        bool resting = false;
        uint64_t orderId = 0;
        bool inTrade = false;
        int tradeIdx = -1;
        bool needAway = false;
        int awayFrom = -1;
        int awayMinute = -1;
        double awayHigh = 0.0;
        double awayLow = 0.0;
        bool done = false;
        QString reason;
        // The bracket sent with the resting entry, kept so the trade it opens exits by it.
        double placedTarget = 0.0;
        double placedStop = 0.0;
    };

    struct SessionState {
        int sessionIdx = 0;
        DaySnapshot day;
        QList<LevelState> levelStates;
        bool closed = false;
        double ibHigh = 0.0;
        double ibLow = 0.0;
        bool ibDone = false;
        int ibFirstMinute = -1;
        bool ibLate = false;
    };

    struct Order {
        enum Kind : int { Place = 0, Cancel = 1, Flatten = 2 };
        int kind = Place;
        int sessionIdx = 0;
        int levelIdx = -1;
        bool buy = true;
        int qty = 1;
        double price = 0.0;
        double target = 0.0;
        double stop = 0.0;
        uint64_t orderId = 0;
    };

    DeskConfig config = DeskConfig::defaults();
    QList<SessionState> states;
    QList<DeskTrade> trades;
    bool armed = false;

    void setConfig(const DeskConfig& rules);
    void beginSession(int sessionIdx, const DaySnapshot& snapshot);
    QList<Order> onPrint(double price, int minute, int64_t timeMs);
    void orderPlaced(int sessionIdx, int levelIdx, uint64_t orderId);
    // `orderId`, when the book names the resting order that filled, finds the entry by its id:
    // a limit the market gapped through fills at the better print, away from its price.
    bool onFill(bool buy, int qty, double price, const QString& kind, bool bracketLeg, int positionAfter,
                int64_t timeMs, uint64_t orderId = 0);
    QList<Order> onClock(int minute, int64_t timeMs);
    // Ends a begun session's day now, as its close minute does: its resting entries cancelled and
    // an open trade flattened. Nothing for a session not begun or already closed.
    QList<Order> closeSession(int sessionIdx);

    static int sessMinute(const DeskSession& session, int minute);
    int activeSession(int minute) const;
    bool sessionBegun(int sessionIdx, const QString& date) const;
    static double stopFor(const DeskLevel& level, const DeskLeg& leg, double tick, double range);
    double targetFor(const LevelState& state, const DeskLeg& leg) const;
    bool legAllowed(const DeskSession& session, const DeskLeg& leg, const SessionState& state, int minute,
                    QString* reason) const;
    bool dayAllowsNewTrades(const QString& date, QString* reason) const;
    double dayPts(const QString& date, int* count) const;
    int openTradeIdx() const;
    void applyRangeFilter(SessionState& state);
    // The overnight range of a day: high − low when both are known and ordered, else 0.
    double rangeOf(const DaySnapshot& day) const;
    // A price of the desk's market: crude's prints, levels and brackets below zero are prices;
    // 0 stays every field's "none".
    bool isDeskPrice(double price) const;

    static QString noteFor(const DeskTrade& trade, const QString& regime);
    static QString pointsInWords(double points);

private:
    void appendLevelStates(SessionState& state, const DeskLevel& level);
    void closeTradeAt(int tradeIdx, double price, const QString& result, double stop, int64_t timeMs,
                      const QString& regime);
    void closeTrade(LevelState& ls, const DeskLeg& leg, double price, const QString& result, double stop,
                    int64_t timeMs, const QString& regime);
};

} // namespace quorvane
