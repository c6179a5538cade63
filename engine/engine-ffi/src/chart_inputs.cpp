// Argument checks and the document read the chart-history exports have in common.
#include "chart_inputs.h"

#include "quorvane/engine/civil_date.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace quorvane_engine_ffi::chart_inputs {

bool check_tick_size(const frame::Failure& fail, double tick_size) {
    if (!(tick_size > 0)) {
        fail("tick_size must be > 0");
        return false;
    }
    if (!std::isfinite(tick_size)) {
        fail("tick_size must be finite");
        return false;
    }
    return true;
}

namespace {

namespace json = quorvane_engine_core::json;
namespace cv2 = quorvane_engine_core::chart_v2;

// The root record read as json_record(ChartJsonRoot*) reads it, noting where its bars and their
// last one begin: the same fields, keys and readers, so the same documents read and fail alike.
struct TrackedRoot {
    cv2::ChartJsonRoot* root = nullptr;
    std::string_view text;
    bool symbol_seen = false;
    bool symbol_before_bars = false;
    bool bars_in_object = false;
    std::size_t last_bar_at = 0;
};

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

const json::RecordDesc& tracked_root() {
    static const json::FieldDesc f[] = {
        {"symbol", false,
         [](json::Reader& r, void* record) {
             auto* t = static_cast<TrackedRoot*>(record);
             t->symbol_seen = true;
             return json::read_into(r, t->root->symbol);
         }},
        {"ohlc", true,
         [](json::Reader& r, void* record) {
             auto* t = static_cast<TrackedRoot*>(record);
             r.peek();
             // A member's value follows its ':'; a field of the positional form follows ',' or '['.
             std::size_t before = r.offset();
             while (before > 0 && is_space(t->text[before - 1]))
                 --before;
             t->bars_in_object = before > 0 && t->text[before - 1] == ':' && r.depth() == 1;
             t->symbol_before_bars = t->symbol_seen;
             std::vector<cv2::ChartJsonBar>& bars = t->root->ohlc;
             bars.clear();
             return json::read_array(r, [&] {
                 r.peek();
                 t->last_bar_at = r.offset();
                 return json::read_into(r, bars.emplace_back());
             });
         }},
    };
    static const json::RecordDesc d("ChartJsonRoot", f);
    return d;
}

// Reads `text` whole as the root; false with `error` set when it does not read.
bool read_tracked(std::string_view text, ChartDocument& out, json::Error& error) {
    TrackedRoot t;
    t.root = &out.root;
    t.text = text;
    json::Reader r(text);
    if (!json::read_record(r, tracked_root(), &t) || !r.finish()) {
        error = r.take_error();
        return false;
    }
    out.symbol_before_bars = t.symbol_before_bars;
    out.last_bar_at = t.bars_in_object && !out.root.ohlc.empty() ? t.last_bar_at : 0;
    return true;
}

} // namespace

bool read_chart_document(const frame::Failure& fail, std::string_view symbol, std::string_view chart_json,
                         ChartDocument& out) {
    json::Error error;
    if (!read_tracked(chart_json, out, error)) {
        fail.read_failed(error);
        return false;
    }
    if (out.root.ohlc.empty()) {
        fail("chart response has zero bars");
        return false;
    }
    out.symbol = symbol;
    return true;
}

bool read_chart_tail(std::string_view tail, bool symbol_before_bars, ChartDocument& out) {
    // The reader stands where the head left it: inside the root object's bars, at an element,
    // with "ohlc" read and "symbol" too when the head named it. A head that named it is given a
    // null symbol here, which reads the same and refuses a second one after the bars alike.
    const std::string_view open =
        symbol_before_bars ? std::string_view("{\"symbol\":null,\"ohlc\":[") : std::string_view("{\"ohlc\":[");
    std::string text;
    text.reserve(open.size() + tail.size());
    text.append(open);
    text.append(tail);
    json::Error error;
    // The tail must hold a bar: a head ending at a bar's place before a ']' would be a trailing comma.
    if (!read_tracked(text, out, error) || out.root.ohlc.empty() || out.last_bar_at < open.size())
        return false;
    out.last_bar_at -= open.size();
    return true;
}

bool check_bar_times(const frame::Failure& fail, const ChartDocument& doc) {
    namespace civil_date = quorvane_engine_core::civil_date;
    for (const auto& b : doc.root.ohlc)
        if (!civil_date::chart_bar_time_in_calendar_range(b.time)) {
            fail(civil_date::bar_time_outside_calendar_range(b.time));
            return false;
        }
    return true;
}

char* copy_symbol(std::string_view symbol) {
    char* p = frame::alloc_array<char>(symbol.size() + 1); // zero-filled: the NUL is already there
    std::memcpy(p, symbol.data(), symbol.size());
    return p;
}

} // namespace quorvane_engine_ffi::chart_inputs
