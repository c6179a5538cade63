// The chart-open run: the request parser and timeframe functions, then the whole window
// surfacing, multiplying and feeding its charts.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_CHARTOPENTEST: "chartopentest: PASS|FAIL <check>" and information lines; the value
// names the report file unless empty or "1"; QUORVANE_DECKSHOT saves the window after the
// preset; QUORVANE_CHARTOPENTEST_REALWS replays the trader's own saved layout (read only).
// Exit 1 when any check failed, else 0.
int runChartOpenTest(const SelfTestRun& run);

} // namespace quorvane::switches
