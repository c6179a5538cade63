// The engine's bars of one symbol cut into trading sessions (runs of bars on the same session
// day, the day rolling at the symbol's UTC hour), short sessions dropped against the median,
// and per session the high, low, range, VWAP and the first hour's balance, newest first.
#pragma once

#include <QDate>

#include <cstdint>
#include <vector>

#include "quorvane_engine.h"

namespace quorvane {

struct SessionLevels {
    std::int64_t day = 0; // the session day number
    QDate date;           // the UTC date of noon after the session opens
    bool today = false;
    double high = 0.0;
    double low = 0.0;
    double range = 0.0;
    double vwap = 0.0; // of the typical price; the last close when nothing traded
    double ibHigh = 0.0;
    double ibLow = 0.0;
};

// At most `maxRows` sessions, newest first; bar times may be seconds or milliseconds.
std::vector<SessionLevels> sessionLevels(const std::vector<QuorvaneBar>& bars, int dayStartHour, std::int64_t nowSeconds,
                                         std::size_t maxRows = 6);

} // namespace quorvane
