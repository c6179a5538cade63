// The stand-in's backtest runner on 20 000 and 200 000 recorded bars with the window's template
// (read the script, two rolling means, the crossover, next-open fills, statistics, the reply),
// against a plain C++ loop that computes the same crossover and fills over the same bars. The
// two must agree to the cent before either is timed, so the ratio compares equal work.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BacktestRunner.h"
#include "StandinMarket.h"

using namespace quorvane::standin;
using namespace quorvane::standin::backtest;

namespace {

// These values feed both templateRequest and plainLoop, so a change here reaches both sides of the
// comparison. The script's title and its 100000.0 are literal text and do not follow.
constexpr int kFast = 20;
constexpr int kSlow = 50;
constexpr double kMultiplier = 50;
constexpr double kEquity = 100000;
constexpr double kFee = 1.25;
constexpr double kSlippageBps = 1;

// The script takes its window lengths from the request's params. Its last call names
// limit_at_close while the request asks for next_open, and plainLoop counts by the request.
const char* const kTemplate = "// SMA 20/50 Crossover on ES (5m bars).\n"
                              "let bars = feed::bars(\"ES\", \"5m\", 250000);\n"
                              "let closes = bars.close;\n"
                              "let fast = ts::rolling_mean(closes, fast_len);\n"
                              "let slow = ts::rolling_mean(closes, slow_len);\n"
                              "let sig = fast > slow;\n"
                              "bt::backtest_with_bars(bars, sig, 100000.0, 5.0, \"limit_at_close\")\n";

// The stand-in's own recorded 5-minute ES bars, the newest `count` before its live start.
const std::vector<RunBar>& recordedBars(size_t count) {
    // Built once, on the first call, and shared by both benchmarks; they call this ahead of their
    // timing loops, so simulating the market is not timed.
    static std::vector<RunBar> all = [] {
        MarketOptions options;
        options.startNs = QDateTime(QDate(2026, 4, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000000;
        Market market(options);
        const int64_t to = options.startNs / 1000000000;
        // 200 010 bars of 300 seconds, about 694 days: ten bars more than the largest slice below,
        // which needs at least 200 000 in `all`.
        const int64_t from = to - int64_t(200000 + 10) * 300;
        std::vector<RunBar> bars;
        for (const Bar& b : market.symbol(QStringLiteral("ES")).timeBars(300, from, to))
            bars.push_back({b.time, b.open, b.high, b.low, b.close, b.volume});
        return bars;
    }();
    static std::vector<RunBar> small(all.end() - 20000, all.end());
    static std::vector<RunBar> large(all.end() - 200000, all.end());
    // Any count other than 20000 gets the large set.
    return count == 20000 ? small : large;
}

RunRequest templateRequest() {
    RunRequest r;
    r.source = kTemplate;
    r.params = {{"fast_len", kFast}, {"slow_len", kSlow}};
    r.symbol = "ES";
    r.timeframe = "5m";
    // Earlier than the oldest recorded bar, so the range spans the whole set.
    r.start = "2024-01-01";
    r.end = "2026-04-01";
    r.multiplier = kMultiplier;
    r.terms.hasInitialEquity = true;
    r.terms.initialEquity = kEquity;
    r.terms.hasFeesPerUnit = true;
    r.terms.feesPerUnit = kFee;
    r.terms.slippageBps = kSlippageBps;
    r.terms.hasFillModel = true;
    r.terms.fillModel = "next_open";
    return r;
}

struct PeerResult {
    double finalEquity = 0;
    // Closed round trips; an entry alone adds nothing.
    int trades = 0;
};

// What a trader would write by hand: running sums for both means, long while the fast one is
// above, filled at the next open with the slippage, closed at the last close.
PeerResult plainLoop(const std::vector<RunBar>& bars) {
    PeerResult r;
    double fastSum = 0, slowSum = 0, cash = kEquity, entry = 0;
    bool wanted = false, holding = false;
    // One basis point against the trader each way: an open of 6000 buys at 6000.6 and sells at
    // 5999.4.
    const double up = 1 + kSlippageBps / 10000, down = 1 - kSlippageBps / 10000;
    for (size_t i = 0; i < bars.size(); ++i) {
        // `wanted` still holds the decision from the previous bar's close, so the fill at this
        // open uses no later price. A signal on the last bar is never filled.
        if (i > 0 && wanted != holding) {
            if (wanted) {
                entry = bars[i].open * up;
                cash -= kFee;
            } else {
                // The entry took only its fee from cash; the price difference is booked here.
                // Bought at an open of 6000 and sold at one of 6010: (6009.399 - 6000.6) * 50 =
                // 439.95, less two fees of 1.25, nets 437.45.
                cash += (bars[i].open * down - entry) * kMultiplier - kFee;
                ++r.trades;
            }
            holding = wanted;
        }
        fastSum += bars[i].close;
        slowSum += bars[i].close;
        // At i = 20 the sum has just gained bar 20 and drops bar 0, leaving the 20 closes 1 to 20.
        if (i >= size_t(kFast))
            fastSum -= bars[i - kFast].close;
        if (i >= size_t(kSlow))
            slowSum -= bars[i - kSlow].close;
        // First possible at i = 49, when the slow sum holds 50 closes, so the earliest entry is at
        // bar 50's open. Equal means count as flat.
        wanted = i + 1 >= size_t(kSlow) && fastSum / kFast > slowSum / kSlow;
    }
    // Without this the runner's closing trade would have no counterpart. Empty input never gets
    // here, so back() is not reached and the result is the starting equity with no trades.
    if (holding) {
        cash += (bars.back().close * down - entry) * kMultiplier - kFee;
        ++r.trades;
    }
    r.finalEquity = cash;
    return r;
}

// Runs outside the timed loops; a mismatch aborts the whole program, so no ratio is reported for
// unequal work.
void agreeOrStop(const std::vector<RunBar>& bars) {
    const RunOutcome run = runBacktest(templateRequest(), bars);
    const PeerResult peer = plainLoop(bars);
    if (!run.ok || run.summary.trades != peer.trades ||
        std::fabs(run.summary.finalEquity - peer.finalEquity) >= 0.005) {
        std::fprintf(stderr, "backtest bench: runner %s %d trades %.4f, peer %d trades %.4f\n",
                     run.ok ? "ok" : run.error.text().c_str(), run.summary.trades, run.summary.finalEquity, peer.trades,
                     peer.finalEquity);
        std::abort();
    }
}

void BacktestRunnerTemplate(benchmark::State& state) {
    const std::vector<RunBar>& bars = recordedBars(size_t(state.range(0)));
    agreeOrStop(bars);
    const RunRequest request = templateRequest();
    int64_t trades = 0;
    for (auto _ : state) {
        const RunOutcome out = runBacktest(request, bars);
        // The reply text is part of the timed work here; the peer has no such step.
        const std::string reply = backtestReplyJson(request, out);
        benchmark::DoNotOptimize(reply.data());
        trades += out.summary.trades;
    }
    // Counts bars, not runs: 10 iterations over 200 000 bars are 2 000 000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars.size()));
    state.counters["bars/s"] = benchmark::Counter(double(state.iterations()) * double(bars.size()),
                                                  benchmark::Counter::kIsRate);
    state.counters["trades/s"] = benchmark::Counter(double(trades), benchmark::Counter::kIsRate);
}
BENCHMARK(BacktestRunnerTemplate)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BacktestPlainLoopPeer(benchmark::State& state) {
    const std::vector<RunBar>& bars = recordedBars(size_t(state.range(0)));
    agreeOrStop(bars);
    int64_t trades = 0;
    for (auto _ : state) {
        const PeerResult r = plainLoop(bars);
        // Keeps the result in use, so the compiler cannot drop the loop that computes it.
        benchmark::DoNotOptimize(r.finalEquity);
        trades += r.trades;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars.size()));
    state.counters["bars/s"] = benchmark::Counter(double(state.iterations()) * double(bars.size()),
                                                  benchmark::Counter::kIsRate);
    state.counters["trades/s"] = benchmark::Counter(double(trades), benchmark::Counter::kIsRate);
}
BENCHMARK(BacktestPlainLoopPeer)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
