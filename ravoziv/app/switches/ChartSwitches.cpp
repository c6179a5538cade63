// The chart's self-test switches; see ChartSwitches.h.
#include "app/switches/ChartSwitches.h"

#include "chart/ChartCanvasV3.h"

#include <cstdio>

namespace quorvane::switches {

namespace {

struct ChartPollCall {
    int64_t now, bar, lastPoll, lastBucket;
    int trades;
};

struct ChartPollCheck {
    const char* label;
    ChartPollCall first; // must be due when `second` is absent, else not due
    bool hasSecond;
    int64_t secondNow; // the same call a little later, which must be due
};

constexpr ChartPollCheck kChartPollChecks[] = {
    {"first poll is always due", {1789999210000, 60000, 0, -1, 0}, false, 0},
    {"clockless bar families keep the 2 s cadence", {1789999211900, 0, 1789999210000, -1, 5}, true, 1789999212000},
    {"1m inside a bucket, trading: every 3 s", {1789999212900, 60000, 1789999210000, 29833320, 9}, true, 1789999213000},
    {"a bucket roll is due at once, traded or not", {1789999261500, 60000, 1789999260500, 29833320, 0}, false, 0},
    {"5m with no trades: a one-minute heartbeat",
     {1789999240000, 300000, 1789999210000, 5966664, 0},
     true,
     1789999270000},
    {"5m trading: every 15 s", {1789999224000, 300000, 1789999210000, 5966664, 3}, true, 1789999225000},
    {"1h trading: capped at 30 s", {1789999239000, 3600000, 1789999210000, 497222, 3}, true, 1789999240000},
};

bool chartPollDue(const ChartPollCall& c, int64_t now) {
    return ChartCanvasV3::livePollDue(now, c.bar, c.lastPoll, c.lastBucket, c.trades != 0);
}

} // namespace

int runChartPollTest(const SelfTestRun&) {
    int fails = 0;
    for (const ChartPollCheck& check : kChartPollChecks) {
        bool ok;
        if (!check.hasSecond)
            ok = chartPollDue(check.first, check.first.now);
        else
            ok = !chartPollDue(check.first, check.first.now) && chartPollDue(check.first, check.secondNow);
        fails += ok ? 0 : 1;
        std::fprintf(stderr, "chartpoll: %s %s\n", ok ? "PASS" : "FAIL", check.label);
    }
    std::fprintf(stderr, "CHARTPOLLTEST fails=%d\n", fails);
    return fails;
}

} // namespace quorvane::switches
