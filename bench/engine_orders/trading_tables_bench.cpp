// Orders and time-and-sales tables at 10,000 and 100,000 rows and the options chain at 500
// strikes, each beside simdjson reading the same document and touching the same fields, so
// the figure to watch is the ratio of the engine's full computation to a bare parse; "per_row"
// says whether the 100,000-row figure is ten times the 10,000-row one.
//
// Only the per-row work is timed. A document is built once per size and kept (a 100,000-row
// document and its padded copy are about 35 MB, and Google Benchmark calls each function several
// times), the parsers' buffers are sized before the loop, and one untimed round first touches
// the memory each side reuses: fresh pages fault on first use, and on a loaded machine, or with
// transparent huge pages waiting for compaction, those faults cost more than the parse itself
// and grow faster than the row count.
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <map>
#include <string>

#include "trading_docs.h"
#include <string_view>

namespace {

const std::string& ordersDoc(int n) {
    static std::map<int, std::string> docs;
    auto it = docs.find(n);
    return it != docs.end() ? it->second : docs.emplace(n, trading_docs::ordersDoc(n)).first->second;
}

const std::string& tapeDoc(int n) {
    static std::map<int, std::string> docs;
    auto it = docs.find(n);
    return it != docs.end() ? it->second : docs.emplace(n, trading_docs::tapeDoc(n)).first->second;
}

// The untimed first round, then the timed ones; rows and bytes per iteration for the counters.
template <class Body>
void timedRows(benchmark::State& state, std::size_t bytes, Body&& body) {
    body();
    for (auto _ : state)
        body();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
    // Seconds per row, shown with its prefix ("380n" is 380 ns).
    state.counters["per_row"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string chainDoc(int strikes) {
    std::string s = "{\"underlying\":\"SPY\",\"underlying_price\":600.3,\"expiries\":[\"2026-12-18\"],\"entries\":[";
    for (int i = 0; i < strikes; ++i) {
        if (i)
            s += ',';
        const int k = 350 + ((i * 37) % strikes); // shuffled strikes, so the sort has work
        s += "{\"strike\":" + std::to_string(k) +
             ",\"call_bid\":1.1,\"call_ask\":1.2,\"call_last\":1.15,"
             "\"call_volume\":10,\"call_oi\":200,\"call_iv\":0.21,\"call_delta\":0.5,\"call_gamma\":0.01,"
             "\"call_theta\":-0.2,\"call_vega\":0.3,\"put_bid\":1.0,\"put_ask\":1.1,\"put_last\":1.05,"
             "\"put_volume\":12,\"put_oi\":210,\"put_iv\":0.23,\"put_delta\":-0.5,\"put_gamma\":0.01,"
             "\"put_theta\":-0.21,\"put_vega\":0.31}";
    }
    return s + "]}";
}

void BM_OrdersWorkspace(benchmark::State& state) {
    const std::string& doc = ordersDoc(int(state.range(0)));
    timedRows(state, doc.size(), [&] {
        auto* w = quorvane_orders_v2_compute_workspace_from_json(doc.c_str());
        benchmark::DoNotOptimize(w->working_count);
        quorvane_orders_v2_free_workspace(w);
    });
}
BENCHMARK(BM_OrdersWorkspace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OrdersSimdjsonPeer(benchmark::State& state) {
    const std::string& doc = ordersDoc(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::ondemand::parser parser;
    if (parser.allocate(padded.size()))
        state.SkipWithError("simdjson could not size its parser");
    timedRows(state, doc.size(), [&] {
        auto d = parser.iterate(padded);
        std::size_t n = 0;
        for (auto row : d["orders"].get_array()) {
            std::string_view status = row["status"].get_string();
            double qty = row["qty"].get_double();
            n += status.size() + std::size_t(qty);
        }
        benchmark::DoNotOptimize(n);
    });
}
BENCHMARK(BM_OrdersSimdjsonPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// simdjson's plain full parse: the whole document into its tree, then every field the table
// reads taken from each row by key, as an ordinary caller of simdjson would write it.
void BM_OrdersSimdjsonDomPeer(benchmark::State& state) {
    const std::string& doc = ordersDoc(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::dom::parser parser;
    if (parser.allocate(padded.size()))
        state.SkipWithError("simdjson could not size its parser");
    timedRows(state, doc.size(), [&] {
        simdjson::dom::element d = parser.parse(padded);
        std::size_t n = 0;
        double sum = 0;
        for (simdjson::dom::object row : d["orders"].get_array()) {
            const std::string_view id = row["id"], symbol = row["symbol"], side = row["side"], type = row["type"],
                                   status = row["status"], tif = row["tif"];
            n += id.size() + symbol.size() + side.size() + type.size() + status.size() + tif.size();
            sum += double(row["qty"]) + double(row["filled"]) + double(row["limit"]) + double(row["stop"]) +
                   double(row["avg_fill"]);
            n += std::size_t(std::int64_t(row["placed_ms"]));
        }
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_OrdersSimdjsonDomPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TimeSalesWorkspace(benchmark::State& state) {
    const std::string& doc = tapeDoc(int(state.range(0)));
    timedRows(state, doc.size(), [&] {
        auto* w = quorvane_time_sales_v2_compute_workspace_from_json("ES", doc.c_str());
        benchmark::DoNotOptimize(w->net_delta);
        quorvane_time_sales_v2_free_workspace(w);
    });
}
BENCHMARK(BM_TimeSalesWorkspace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TimeSalesSimdjsonPeer(benchmark::State& state) {
    const std::string& doc = tapeDoc(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::ondemand::parser parser;
    if (parser.allocate(padded.size()))
        state.SkipWithError("simdjson could not size its parser");
    timedRows(state, doc.size(), [&] {
        auto d = parser.iterate(padded);
        double net = 0;
        for (auto p : d["prints"].get_array()) {
            std::int64_t ts = p["ts"].get_int64();
            double price = p["p"].get_double();
            std::uint64_t size = p["s"].get_uint64();
            std::string_view side = p["side"].get_string();
            net += side == "buy" ? double(size) : -double(size);
            benchmark::DoNotOptimize(ts + price);
        }
        benchmark::DoNotOptimize(net);
    });
}
BENCHMARK(BM_TimeSalesSimdjsonPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// simdjson's plain full parse of the tape, every field the table reads taken by key.
void BM_TimeSalesSimdjsonDomPeer(benchmark::State& state) {
    const std::string& doc = tapeDoc(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::dom::parser parser;
    if (parser.allocate(padded.size()))
        state.SkipWithError("simdjson could not size its parser");
    timedRows(state, doc.size(), [&] {
        simdjson::dom::element d = parser.parse(padded);
        const std::string_view symbol = d["symbol"];
        double net = 0;
        for (simdjson::dom::object p : d["prints"].get_array()) {
            const std::int64_t ts = p["ts"];
            const double price = p["p"];
            const double size = p["s"];
            const std::string_view side = p["side"];
            net += side == "buy" ? size : -size;
            benchmark::DoNotOptimize(ts + price);
        }
        benchmark::DoNotOptimize(net + double(symbol.size()));
    });
}
BENCHMARK(BM_TimeSalesSimdjsonDomPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OptionsChainWorkspace(benchmark::State& state) {
    const std::string doc = chainDoc(int(state.range(0)));
    for (auto _ : state) {
        auto* w = quorvane_options_chain_v2_compute_workspace_from_json("SPY", doc.c_str());
        benchmark::DoNotOptimize(w->atm_iv);
        quorvane_options_chain_v2_free_workspace(w);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OptionsChainWorkspace)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_OptionsChainSimdjsonPeer(benchmark::State& state) {
    const std::string doc = chainDoc(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element d = parser.parse(padded);
        double sum = 0;
        for (auto e : d["entries"].get_array())
            sum += double(e["strike"]) + double(e["call_iv"]) + double(e["put_iv"]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OptionsChainSimdjsonPeer)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
