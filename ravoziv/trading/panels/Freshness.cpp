/*
 * Decides whether an arriving price stamp replaces the one held for a symbol, and keeps the held
 * ones in one process-wide table.
 */
#include "trading/panels/Freshness.h"

#include <algorithm>

#include "selftest/FixedClock.h"

namespace quorvane::freshness {

namespace {

constexpr int64_t kFreshAheadMs = 2000;
constexpr int64_t kFreshLiveHoldsMs = 10000;

} // namespace

bool apply(Mark& mark, Source source, int64_t stampMs, int64_t cadenceMs, int64_t nowMs) {
    if (isLive(source)) {
        mark = {stampMs, source, 0};
        return true;
    }
    if (isLive(mark.source)) {
        const int64_t age = nowMs - mark.stampMs;
        // A negative age, from a mark stamped ahead of the clock, does not hold off a periodic
        // source.
        if (age >= 0 && age <= kFreshLiveHoldsMs)
            return false;
    }
    // This also applies once the live hold has lapsed: after a print stamped 50000, a snapshot
    // stamped 49000 is refused even at 60001.
    if (stampMs <= mark.stampMs)
        return false;
    mark = {stampMs, source, std::max<int64_t>(cadenceMs, 0)};
    return true;
}

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

void Registry::record(const QString& symbol, Source source, int64_t stampMs, int64_t cadenceMs) {
    if (source == Source::None || stampMs < 1)
        return;
    recordKeyed(keyOf(symbol), source, stampMs, cadenceMs, fixedOrWallNowMs());
}

void Registry::recordKeyed(const QString& key, Source source, int64_t stampMs, int64_t cadenceMs, int64_t nowMs) {
    if (source == Source::None || stampMs < 1)
        return;
    // A stamp from the future beyond clock skew is a broken source, not a fresh price.
    if (stampMs - nowMs > kFreshAheadMs)
        return;
    if (key.isEmpty())
        return;
    // The stamp is at least 1 here, so a mark just inserted with stamp 0 is filled at once.
    apply(m_marks[key], source, stampMs, cadenceMs, nowMs);
}

Mark Registry::mark(const QString& symbol) const { return m_marks.value(keyOf(symbol)); }

} // namespace quorvane::freshness
