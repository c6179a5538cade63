// Process-wide state slots of the engine core: documents handed over as text, flags, the
// best-bid-and-offer table and the text slots that the getters read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane_engine_core::store {

enum class Document {
    Fundamentals,
    Earnings,
    MacroIndices,
    VolSurface,
    OptionsChain,
    DomSnapshot,
    PendingWorkspace,
    PendingAlerts,
    GexLevels,
    Count
};

struct DocumentRule {
    const char* setter;     // exported setter name, for messages
    std::size_t max_bytes;  // 0 = any size
    const char* event_name; // "data_refreshed" payload, or null for no event
};
const DocumentRule& document_rule(Document d) noexcept;

enum class StoreResult { Stored, TooLarge };
// Replaces the slot with a copy (checked for size only; UTF-8 is the caller's check) and,
// for documents with an event, emits "data_refreshed" after the lock is released.
StoreResult store_document(Document d, std::string_view text);
std::optional<std::string> document(Document d); // for tests and diagnostics

// Text slots nothing in this interface fills; each getter's text while empty.
std::string drawings_json();
std::string frame_profile();
std::string replay_status();
std::string render_backend();
std::optional<std::string> demo_source(std::string_view name);

// Flags.
bool chart_gpu_candles() noexcept;
bool live_trading_armed();
bool heatmap_oi_mode() noexcept;
void toggle_heatmap_oi_mode() noexcept;
void toggle_help_panel();
bool help_panel_open();
void clear_chart_data();
bool chart_clear_requested();
void request_all_charts_refetch();
bool refetch_all_charts();
void reset_candle_render_stats();

// Best bid and offer by upper-case symbol.
void set_bbo(std::string_view symbol, double bid, double offer); // for producers and tests
std::optional<double> bbo_mid(std::string_view symbol);

} // namespace quorvane_engine_core::store
