// The engine's JSON reader against simdjson on the same chart documents. Two pairs:
// typed reading into the same records (engine binding vs simdjson on-demand with a key
// switch), and syntax-only validation of the whole text (engine skip vs simdjson DOM).
#include "quorvane/engine/json_reader.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace json = quorvane_engine_core::json;

namespace benchrec {

struct Level {
    double p = 0, bv = 0, sv = 0;
    std::uint32_t tc = 0;
};
// The unnamed pointer only selects the overload for its type and is never read. The table and the
// descriptor are static, so they are built on the first call and the returned reference stays
// valid. Only p is marked required.
const json::RecordDesc& json_record(Level*) {
    static const json::FieldDesc f[] = {json::field<&Level::p>("p", json::required), json::field<&Level::bv>("bv"),
                                        json::field<&Level::sv>("sv"), json::field<&Level::tc>("tc")};
    static const json::RecordDesc d("ChartJsonLevel", f);
    return d;
}

struct Bar {
    std::int64_t time = 0;
    double open = 0, high = 0, low = 0, close = 0, volume = 0, buy_volume = 0, sell_volume = 0;
    std::vector<Level> levels;
};
// The keys here must match those chartDocument() writes and simdBar() compares; a field added to
// one side only would make the two typed readers do different work.
const json::RecordDesc& json_record(Bar*) {
    static const json::FieldDesc f[] = {
        json::field<&Bar::time>("time", json::required),
        json::field<&Bar::open>("open", json::required),
        json::field<&Bar::high>("high", json::required),
        json::field<&Bar::low>("low", json::required),
        json::field<&Bar::close>("close", json::required),
        json::field<&Bar::volume>("volume", json::required),
        json::field<&Bar::buy_volume>("buy_volume"),
        json::field<&Bar::sell_volume>("sell_volume"),
        json::field<&Bar::levels>("levels"),
    };
    static const json::RecordDesc d("ChartJsonBar", f);
    return d;
}

struct Root {
    std::optional<std::string> symbol;
    std::vector<Bar> ohlc;
};
// The symbol may be absent, hence the optional member, while a document without the ohlc array
// lacks a required field.
const json::RecordDesc& json_record(Root*) {
    static const json::FieldDesc f[] = {json::field<&Root::symbol>("symbol"),
                                        json::field<&Root::ohlc>("ohlc", json::required)};
    static const json::RecordDesc d("ChartJsonRoot", f);
    return d;
}

} // namespace benchrec

namespace {

// Writes the same text for the same arguments. Bar 0 opens at 5800.00 with high 5802.75, low
// 5798.50 and close 5800.50. Its levels start at the low and rise by 0.25, so 12 of them end at
// 5801.25. With levelsPerBar 0 each bar still carries an empty levels array.
std::string chartDocument(int bars, int levelsPerBar) {
    std::string s = "{\"symbol\":\"ESZ5\",\"ohlc\":[";
    // The longest piece, a bar's head, takes about 140 characters. snprintf cuts off what doesn't
    // fit, so a much longer format would need a larger buffer to stay valid JSON.
    char buf[256];
    for (int i = 0; i < bars; ++i) {
        const double o = 5800.0 + (i % 200) * 0.25;
        std::snprintf(buf, sizeof buf,
                      "%s{\"time\":%d,\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,\"close\":%.2f,\"volume\":%d,"
                      "\"buy_volume\":%d,\"sell_volume\":%d,\"levels\":[",
                      i ? "," : "", 1700000000 + i * 60, o, o + 2.75, o - 1.5, o + 0.5, 1000 + i % 777, 600 + i % 333,
                      400 + i % 444);
        s += buf;
        for (int k = 0; k < levelsPerBar; ++k) {
            std::snprintf(buf, sizeof buf, "%s{\"p\":%.2f,\"bv\":%d,\"sv\":%d,\"tc\":%d}", k ? "," : "",
                          o - 1.5 + k * 0.25, 10 + (i + k) % 50, 7 + (i * k) % 40, 1 + k % 9);
            s += buf;
        }
        s += "]}";
    }
    s += "]}";
    return s;
}

// The first call builds all three texts, whichever is asked for, and later calls return references
// to them. The benchmarks call it before their loops, so the building is not timed. A value other
// than 0 or 1 selects the flat document.
const std::string& document(int which) {
    static const std::string small = chartDocument(500, 12);   // ~0.4 MB
    static const std::string large = chartDocument(10000, 16); // ~10 MB
    static const std::string flat = chartDocument(50000, 0);   // bars only
    return which == 0 ? small : which == 1 ? large : flat;
}

// Uses the same selector as document(), so a change of sizes there has to be repeated here.
const char* docLabel(int which) {
    return which == 0 ? "500 bars x 12 levels" : which == 1 ? "10000 bars x 16 levels" : "50000 bars, no levels";
}

void BM_EngineReaderTyped(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    for (auto _ : state) {
        // A fresh root in each iteration makes the growth of its vectors from empty part of the
        // time, as in the simdjson counterpart.
        benchrec::Root root;
        json::Error e;
        if (!json::read_document(doc, root, e))
            state.SkipWithError(e.description.c_str());
        benchmark::DoNotOptimize(root.ohlc.data());
    }
    // Counted on the text's own length, without simdjson's padding, so the bytes per second of the
    // four benchmarks compare directly.
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
    state.SetLabel(docLabel(int(state.range(0))));
}
BENCHMARK(BM_EngineReaderTyped)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Walks the fields in the order of the text and accepts the keys in any order; an unknown key
// matches no branch and is passed over. The casts throw simdjson_error when a value has the wrong
// type, which the calling benchmark catches.
bool simdLevel(simdjson::ondemand::object obj, benchrec::Level& l) {
    for (auto field : obj) {
        const std::string_view k = field.unescaped_key();
        auto v = field.value();
        if (k == "p")
            l.p = double(v);
        else if (k == "bv")
            l.bv = double(v);
        else if (k == "sv")
            l.sv = double(v);
        else if (k == "tc")
            l.tc = std::uint32_t(std::uint64_t(v));
    }
    return true;
}

// The comparisons run from the top, so "time" matches at once while "levels" is reached after
// eight misses. A key that is absent leaves the member at its initializer.
void simdBar(simdjson::ondemand::object obj, benchrec::Bar& b) {
    for (auto field : obj) {
        const std::string_view k = field.unescaped_key();
        auto v = field.value();
        if (k == "time")
            b.time = std::int64_t(v);
        else if (k == "open")
            b.open = double(v);
        else if (k == "high")
            b.high = double(v);
        else if (k == "low")
            b.low = double(v);
        else if (k == "close")
            b.close = double(v);
        else if (k == "volume")
            b.volume = double(v);
        else if (k == "buy_volume")
            b.buy_volume = double(v);
        else if (k == "sell_volume")
            b.sell_volume = double(v);
        else if (k == "levels") {
            for (auto lv : v.get_array()) {
                // The level is appended first and filled in place, which saves a copy. The
                // reference from back() holds only until the next append, which may move the
                // storage.
                b.levels.emplace_back();
                simdLevel(lv.get_object(), b.levels.back());
            }
        }
    }
}

void BM_SimdjsonOnDemandTyped(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    // simdjson may read past the end of the text and so needs a padded copy. It is made once,
    // outside the timed loop, and must outlive the iteration, since on-demand parsing reads values
    // from it as they are asked for.
    const simdjson::padded_string padded(doc);
    // Kept across iterations so that its internal buffers are reused instead of allocated for each
    // parse.
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        benchrec::Root root;
        // Errors surface as exceptions from the casts and iterations, including those inside
        // simdBar() and simdLevel(), so one handler covers the whole read.
        try {
            auto d = parser.iterate(padded);
            for (auto field : d.get_object()) {
                const std::string_view k = field.unescaped_key();
                if (k == "symbol") {
                    // The view points into the parser's memory, which the next parse reuses, so
                    // the record takes a copy of its own.
                    root.symbol = std::string(std::string_view(field.value()));
                } else if (k == "ohlc") {
                    for (auto bar : field.value().get_array()) {
                        root.ohlc.emplace_back();
                        simdBar(bar.get_object(), root.ohlc.back());
                    }
                }
            }
        } catch (const simdjson::simdjson_error& e) {
            state.SkipWithError(e.what());
        }
        benchmark::DoNotOptimize(root.ohlc.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
    state.SetLabel(docLabel(int(state.range(0))));
}
BENCHMARK(BM_SimdjsonOnDemandTyped)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_EngineReaderValidate(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    for (auto _ : state) {
        // A reader moves forward through its text, so each iteration needs a new one. finish()
        // runs only when the value was skipped successfully.
        json::Reader r(doc);
        const bool ok = r.skip_value() && r.finish();
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
    state.SetLabel(docLabel(int(state.range(0))));
}
BENCHMARK(BM_EngineReaderValidate)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The DOM parser goes through the whole document at once, numbers and strings included, so nothing
// has to be read from the element for the work to be done.
void BM_SimdjsonDomParse(benchmark::State& state) {
    const std::string& doc = document(int(state.range(0)));
    const simdjson::padded_string padded(doc);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element e;
        // This form of get() returns an error code instead of throwing, so no try block is needed.
        // The element refers to the parser's memory and is valid only until the next parse.
        const auto err = parser.parse(padded).get(e);
        benchmark::DoNotOptimize(err);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(doc.size()));
    state.SetLabel(docLabel(int(state.range(0))));
}
BENCHMARK(BM_SimdjsonDomParse)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
