// Argument checks and the document read the chart-history exports have in common.
#include "chart_inputs.h"

#include "quorvane/engine/civil_date.h"

#include <cmath>
#include <cstring>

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

bool read_chart_document(const frame::Failure& fail, std::string_view symbol, std::string_view chart_json,
                         ChartDocument& out) {
    if (!fail.read_json(chart_json, out.root))
        return false;
    if (out.root.ohlc.empty()) {
        fail("chart response has zero bars");
        return false;
    }
    out.symbol = symbol;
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
