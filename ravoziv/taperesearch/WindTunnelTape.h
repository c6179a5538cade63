// The wind tunnel's recorded tape: which timeframes it reads and in what page spans, how a
// lookback is cut into pages (newest first, never the bar still forming), how one page reply is
// read, and how the pages merge into one series of the recorded feed's own bars.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

#include "studies/StudyTypes.h"

namespace quorvane::windtunnel {

struct PageSpan {
    const char* timeframe;
    int64_t seconds;
};
// The timeframes the tunnel runs on and the span one page request covers.
inline constexpr PageSpan kTfPages[] = {
    {"1m", 604800}, {"5m", 5184000}, {"15m", 5184000}, {"30m", 5184000}, {"1h", 63072000}, {"4h", 63072000},
};
// The page span of a timeframe text (exact), 0 for one the tunnel does not read.
int64_t pageSpanFor(const QString& timeframe);

using Page = std::pair<int64_t, int64_t>; // [from, to) in seconds
// The pages of `weeks` back from the start of the bar forming at `nowSec`, newest first.
std::vector<Page> layOutPages(int64_t nowSec, int64_t barSeconds, int weeks, int64_t pageSpan);

// A bar of a page and whether it came from the recorded trades themselves.
using PendingBar = std::pair<studies::Bar, bool>;
// Appends the bars of one page reply inside its [from, to); clears `firstHand` when a page with
// bars says they are not first-hand. False, with nothing appended, for a body that is not a
// JSON object.
bool readPage(const QByteArray& body, const Page& page, std::vector<PendingBar>& pending, bool& firstHand);
// Sorts the pending bars by time (stably, the first of equal times kept), keeps the recorded
// feed's bars and, before its first one, any other feed's; then drops bars of another
// instrument's prices. `leftOut` counts everything not kept. `pending` is emptied.
std::vector<studies::Bar> mergePages(std::vector<PendingBar>& pending, int64_t& leftOut);

} // namespace quorvane::windtunnel
