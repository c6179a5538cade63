// The simulated market's trading days, read from the terminal's exchange-time rules.
#include "StandinTradeDay.h"

#include <chrono>

#include "market/FloorDiv.h"
#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

namespace quorvane::standin {

// Chooses the day's bounds by asset kind; crypto leaves the switch for the plain UTC day at the
// end.
TradeDay tradeDayOf(AssetKind kind, int64_t utcSec) {
    using namespace std::chrono;
    switch (kind) {
    case AssetKind::Future: {
        const int64_t tradeDate = sys_days(futuresTradeDay(utcSec)).time_since_epoch().count();
        return {floorDiv(futuresTradeDayStartMs(utcSec * 1000), int64_t(1000)),
                newYorkInstant(tradeDate, kFuturesReopenMinute)};
    }
    case AssetKind::Equity: {
        // Both midnights come from the New York clock; adding 86400 would miss a clock change.
        const int64_t date = newYorkDayNumber(utcSec);
        return {newYorkInstant(date, 0), newYorkInstant(date + 1, 0)};
    }
    case AssetKind::Crypto:
        break;
    }
    // Flooring keeps instants before 1970 in their own day: -1 gives -86400 to 0.
    const int64_t start = floorDiv(utcSec, int64_t(86400)) * 86400;
    return {start, start + 86400};
}

} // namespace quorvane::standin
