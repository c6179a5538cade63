// The inputs the chart, footprint and TPO exports share: the tick size, the symbol and the
// chart history document, checked in the same order and with the same failure texts.
#pragma once

#include "quorvane/engine/chart_json.h"
#include "ffi_frame.h"

#include <string_view>

namespace quorvane_engine_ffi::chart_inputs {

// A tick size the price grid can be built on (> 0 and finite); otherwise sets the failure
// and returns false.
bool check_tick_size(const frame::Failure& fail, double tick_size);

struct ChartDocument {
    std::string_view symbol; // points into the caller's argument
    quorvane_engine_core::chart_v2::ChartJsonRoot root;
};

// The text arguments of a chart-history export, checked by the workspace prologue.
inline frame::TextArg symbol_arg(const char* symbol) { return {"symbol", symbol}; }
inline frame::TextArg chart_json_arg(const char* chart_json) { return {"chart_json", chart_json}; }

// Reads the chart document; false with the failure set when it does not parse or holds no bars.
bool read_chart_document(const frame::Failure& fail, std::string_view symbol, std::string_view chart_json,
                         ChartDocument& out);

// Refuses the document when a bar's time lies outside the calendar range, read as the chart's
// readers take it (seconds, or milliseconds when large): such a time is hostile input, not a
// bar to draw. False with the failure set, naming the first such time.
bool check_bar_times(const frame::Failure& fail, const ChartDocument& doc);

// The workspace's own NUL-terminated copy of the symbol, on the engine heap.
char* copy_symbol(std::string_view symbol);

} // namespace quorvane_engine_ffi::chart_inputs
