// Overlay layout of the chart chrome: offsets and visibility per overlay name, kept so the
// application can snapshot and restore it as JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane_engine_core::json {
struct Error;
}

namespace quorvane_engine_core::chrome_state {

struct OverlayState {
    float dx = 0;
    float dy = 0;
    bool hidden = false;
};

// One compact object, one member per overlay: {"name":{"dx":..,"dy":..,"hidden":..}}.
std::string snapshot_json();
// Replaces the whole state from a snapshot; on any error the state is unchanged, `error`
// is filled and false returned. `count` receives the number of overlays restored.
bool restore_from_json(std::string_view text, std::size_t& count, json::Error& error);

void set_overlay(std::string name, OverlayState state); // for producers and tests
void clear();

} // namespace quorvane_engine_core::chrome_state
