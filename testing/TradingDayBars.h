// Bars placed on New York's wall clock across the 18:00 reopen, the UTC midnight and a change of
// summer time: the cases where a symbol's trading day and the UTC date part, for every figure that
// measures against "the previous day's close".
#pragma once

#include <QDate>
#include <QTime>

#include <vector>

#include "market/NewYorkClock.h"
#include "quorvane_engine.h"

namespace quorvane::testkit {

struct NyClose {
    QDate date;
    QTime time; // New York wall clock
    double close = 0.0;
};

// One flat bar a close (open, high, low and close the same, volume 1), stamped in seconds.
inline std::vector<QuorvaneBar> nyCloseBars(const std::vector<NyClose>& closes) {
    std::vector<QuorvaneBar> bars;
    for (const NyClose& c : closes) {
        QuorvaneBar b{};
        b.time = newYorkMs(c.date, c.time) / 1000;
        b.open = b.high = b.low = b.close = c.close;
        b.volume = 1;
        bars.push_back(b);
    }
    return bars;
}

struct TradingDayCase {
    const char* name;
    const char* symbol;
    std::vector<NyClose> bars; // oldest first
    double reference;          // the previous trading day's last close
};

inline const std::vector<TradingDayCase>& tradingDayCases() {
    const QDate fri(2027, 1, 1), mon(2027, 1, 4), summer(2026, 7, 6);
    const QDate dstFri(2026, 3, 6), dstSun(2026, 3, 8); // summer time starts that Sunday
    static const std::vector<TradingDayCase> cases = {
        {"ES at 21:00 New York: against Monday's close, not the 18:00 reopen",
         "ES",
         {{mon, QTime(16, 59), 100}, {mon, QTime(18, 0), 101}, {mon, QTime(19, 0), 102}, {mon, QTime(21, 0), 103}},
         100},
        {"ES in summer time, past the UTC midnight",
         "ES",
         {{summer, QTime(17, 0), 100}, {summer, QTime(18, 30), 99}, {summer, QTime(20, 30), 98}},
         100},
        {"ES on the Sunday summer time starts: against Friday's close",
         "ES",
         {{dstFri, QTime(16, 59), 100}, {dstSun, QTime(18, 0), 101}, {dstSun, QTime(20, 0), 102}},
         100},
        {"a stock's evening bar past the UTC midnight is still its day",
         "AAPL",
         {{fri, regularCloseTime(), 180}, {mon, QTime(15, 59), 200}, {mon, QTime(19, 30), 210}},
         180},
        {"a coin's day is the UTC date",
         "BTC-USD",
         {{mon, QTime(10, 0), 50}, {mon, QTime(18, 30), 100}, {mon, QTime(19, 30), 110}},
         100},
    };
    return cases;
}

} // namespace quorvane::testkit
