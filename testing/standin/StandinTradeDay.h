// Where the simulated market's days begin: each instrument's trading day on the terminal's own
// clock for it, so that a quote's day, its previous close and the daily bars roll when the
// terminal's day does and not at midnight UTC.
#pragma once

#include <cstdint>

#include "StandinMarket.h"

namespace quorvane::standin {

// A trading day as UTC instants, [startSec, endSec).
struct TradeDay {
    int64_t startSec = 0;
    int64_t endSec = 0;
};

// The trading day an instant falls in: a future's runs from the 18:00 New York reopen (the futures
// trade day), a share's is the New York date, a coin's the UTC date. Across a daylight-saving
// change a day lasts 23 or 25 hours.
TradeDay tradeDayOf(AssetKind kind, int64_t utcSec);

} // namespace quorvane::standin
