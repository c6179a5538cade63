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
    // Where the last bar's text begins in the document when the bars are a member of the root
    // object, 0 otherwise: a document whose text up to there is this one's reads the same bars
    // before it, so only what follows needs reading (read_chart_tail).
    std::size_t last_bar_at = 0;
    // Whether the root named its "symbol" before its bars.
    bool symbol_before_bars = false;
};

// The text arguments of a chart-history export, checked by the workspace prologue.
inline frame::TextArg symbol_arg(const char* symbol) { return {"symbol", symbol}; }
inline frame::TextArg chart_json_arg(const char* chart_json) { return {"chart_json", chart_json}; }

// Reads the chart document; false with the failure set when it does not parse or holds no bars.
bool read_chart_document(const frame::Failure& fail, std::string_view symbol, std::string_view chart_json,
                         ChartDocument& out);

// Reads the rest of a document whose text up to its last bar's start is that of a document
// read before (`last_bar_at`, `symbol_before_bars` as that read left them): `tail` from there
// on. `out.root.ohlc` gets the bars the tail holds (at least one), `out.last_bar_at` where the
// last of them begins in `tail`. False, without a failure set, when the whole document would
// not read so; the caller then reads it whole, which names the fault.
bool read_chart_tail(std::string_view tail, bool symbol_before_bars, ChartDocument& out);

// Refuses the document when a bar's time lies outside the calendar range, read as the chart's
// readers take it (seconds, or milliseconds when large): such a time is hostile input, not a
// bar to draw. False with the failure set, naming the first such time.
bool check_bar_times(const frame::Failure& fail, const ChartDocument& doc);

// The workspace's own NUL-terminated copy of the symbol, on the engine heap.
char* copy_symbol(std::string_view symbol);

} // namespace quorvane_engine_ffi::chart_inputs
