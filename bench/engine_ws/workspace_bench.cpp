// Chart, footprint and TPO workspace computations against simdjson's plain parse of the same
// document, so that the ratio shows what the computation costs above reading the JSON.
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// `bars` bars of `step` seconds from `start`, each with `levels` price levels on a 0.25 grid.
std::string chartDocument(int bars, int levels, long long start, int step, int barsPerDay = 0) {
    // The reserve is only an estimate that saves regrowth; a longer text still appends correctly.
    std::string s = "{\"symbol\":\"ESZ4\",\"ohlc\":[";
    s.reserve(std::size_t(bars) * std::size_t(levels) * 48 + 64);
    double price = 5000;
    // A fixed seed makes the document identical in every run, so timings stay comparable; the
    // unsigned multiplication below wraps by definition.
    unsigned seed = 12345;
    for (int i = 0; i < bars; ++i) {
        seed = seed * 1103515245u + 12345u;
        price += ((seed >> 16) % 9 - 4) * 0.25;
        // The bar spans levels * 0.25: with 20 levels, 2.5 either side of price. The ladder climbs
        // from low, so its top level, low + 4.75, is one step under high.
        const double low = price - levels * 0.125, high = price + levels * 0.125;
        // With barsPerDay set, each day restarts at the same time of day: at 390 bars of 60 s, bar
        // 389 is at start + 23340 and bar 390 at start + 86400. Zero gives one unbroken run of
        // bars.
        const long long t = barsPerDay ? start + (i / barsPerDay) * 86400LL + (i % barsPerDay) * step
                                       : start + static_cast<long long>(i) * step;
        if (i)
            s += ',';
        // Bar volumes follow from the level count and are not sums of the levels below: 20 levels
        // give 2000, split 1100 bought and 900 sold.
        s += "{\"time\":" + std::to_string(t) + ",\"open\":" + num(price) + ",\"high\":" + num(high) +
             ",\"low\":" + num(low) + ",\"close\":" + num(price + 0.25) +
             ",\"volume\":" + std::to_string(100 * levels) + ",\"buy_volume\":" + std::to_string(55 * levels) +
             ",\"sell_volume\":" + std::to_string(45 * levels) + ",\"levels\":[";
        for (int l = 0; l < levels; ++l) {
            if (l)
                s += ',';
            // The remainders vary volumes by level and bar within fixed ranges, bv 50 to 62 and sv
            // 40 to 50. Level 3 of bar 5 gets bv 50 (26 % 13 is 0) and sv 49 (20 % 11 is 9).
            s += "{\"p\":" + num(low + l * 0.25) + ",\"bv\":" + std::to_string(50 + (l * 7 + i) % 13) +
                 ",\"sv\":" + std::to_string(40 + (l * 5 + i) % 11) + ",\"tc\":" + std::to_string(3 + l % 4) + "}";
        }
        s += "]}";
    }
    return s + "]}";
}

// Built on first call and then shared by the chart, footprint and parse benchmarks, which fetch it
// before their loops so that building it is not timed.
const std::string& chartDoc() {
    static const std::string doc = chartDocument(5000, 20, 1718582400, 60);
    return doc;
}

// Eight US sessions of 390 one-minute bars (13:30 UTC, June), 20 levels each.
const std::string& tpoDoc() {
    // 48600 s is 13 h 30 min after the UTC midnight in the first term; the last bar of a session
    // starts at 19:59.
    static const std::string doc = chartDocument(8 * 390, 20, 1718582400 + 48600, 60, 390);
    return doc;
}

// Both sides count the original document's size, without simdjson's padding, so their byte rates
// compare directly.
void setBytes(benchmark::State& state, const std::string& doc) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
    state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
}

// The padded copy, which simdjson needs because it reads past the end of the text, is made once
// outside the loop; the parser is kept too, so its buffers are reused between iterations.
void simdjsonParse(benchmark::State& state, const std::string& doc) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(doc);
    for (auto _ : state) {
        auto result = parser.parse(padded);
        if (result.error())
            state.SkipWithError("simdjson parse failed");
        benchmark::DoNotOptimize(result);
    }
    setBytes(state, doc);
}

void BM_ChartWorkspace(benchmark::State& state) {
    const std::string& doc = chartDoc();
    for (auto _ : state) {
        QuorvaneChartV2Workspace* ws = quorvane_chart_v2_compute_workspace_from_json("ESZ4", doc.c_str(), 0.25);
        if (!ws)
            state.SkipWithError(quorvane_last_error_message());
        benchmark::DoNotOptimize(ws);
        // Freeing is inside the timed loop, so the figure covers a workspace's whole life.
        quorvane_chart_v2_free_workspace(ws);
    }
    setBytes(state, doc);
}
BENCHMARK(BM_ChartWorkspace)->Unit(benchmark::kMillisecond);

void BM_ChartDocument_SimdjsonParse(benchmark::State& state) { simdjsonParse(state, chartDoc()); }
BENCHMARK(BM_ChartDocument_SimdjsonParse)->Unit(benchmark::kMillisecond);

void BM_FootprintWorkspace(benchmark::State& state) {
    const std::string& doc = chartDoc();
    for (auto _ : state) {
        QuorvaneFootprintV2Workspace* ws = quorvane_footprint_v2_compute_workspace_from_json("ESZ4", doc.c_str(), 0.25);
        if (!ws)
            state.SkipWithError(quorvane_last_error_message());
        benchmark::DoNotOptimize(ws);
        quorvane_footprint_v2_free_workspace(ws);
    }
    setBytes(state, doc);
}
BENCHMARK(BM_FootprintWorkspace)->Unit(benchmark::kMillisecond);

// Arg 0: no display size, one row per tick; arg 1: a 468 px profile with 8 px rows, which
// coarsens the grid.
void BM_TpoWorkspace(benchmark::State& state) {
    const std::string& doc = tpoDoc();
    const bool aggregate = state.range(0) != 0;
    // Declared outside the loop because the counter is set after the last workspace has been
    // freed; it stays 0 if the first computation fails.
    std::uint32_t aggregation = 0;
    for (auto _ : state) {
        QuorvaneTpoV2Workspace* ws = quorvane_tpo_v2_compute_workspace_from_json(
            "ESZ4", doc.c_str(), 0.25, 8, aggregate ? 468.0f : 0.0f, aggregate ? 8.0f : 0.0f, 0);
        // The break is needed as well as the skip: SkipWithError returns normally, and the next
        // statement reads through ws.
        if (!ws) {
            state.SkipWithError(quorvane_last_error_message());
            break;
        }
        aggregation = ws->aggregation;
        benchmark::DoNotOptimize(ws);
        quorvane_tpo_v2_free_workspace(ws);
    }
    state.counters["aggregation"] = aggregation;
    setBytes(state, doc);
}
BENCHMARK(BM_TpoWorkspace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TpoDocument_SimdjsonParse(benchmark::State& state) { simdjsonParse(state, tpoDoc()); }
BENCHMARK(BM_TpoDocument_SimdjsonParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
