// The chart colours the order-flow windows paint with. The chart's own theme record lives in
// a floor above this one, so the window that owns both copies the colours over; the
// signature lets a window skip an equal theme.
#pragma once

#include <cstdint>

namespace quorvane {

struct FlowTheme {
    uint32_t bgPanel = 0xFF0A0A0C;
    uint32_t fg = 0xFFF0F0F0;
    uint32_t fgMuted = 0xFFA0A5AA;
    uint32_t fgDimmed = 0xFF707780;
    uint32_t borderStrong = 0xFF2A2A32;
    uint32_t accent = 0xFFFF6B35;
    uint32_t up = 0xFF3B82F6;
    uint32_t down = 0xFFD03B3B;
    uint64_t signature = 0; // the chart theme's signature; 0 for the built-in default

    bool operator==(const FlowTheme&) const = default;
};

} // namespace quorvane
