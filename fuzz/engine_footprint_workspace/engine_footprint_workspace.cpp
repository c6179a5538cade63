// Fuzzes the footprint workspace: rows must come out ascending and merged, the point of
// control must index a row, and a failure must leave a "footprint_v2: " text.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
double tickOf(std::uint8_t b) {
    // The byte wraps modulo the eight entries, so every value picks a tick: 11 % 8 = 3 gives 0.0.
    static const double ticks[] = {
        0.25,  0.01, 1.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1e-300};
    return ticks[b % (sizeof ticks / sizeof ticks[0])];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte is spent on the tick and the document starts at offset 1, so a one-byte input
    // tests an empty document.
    const double tick = tickOf(data[0]);
    const std::string json = engine_fuzz::text_of(data, size, 1);
    QuorvaneFootprintV2Workspace* ws = quorvane_footprint_v2_compute_workspace_from_json("FUZZ", json.c_str(), tick);
    if (!ws) {
        engine_fuzz::require_failure_text("footprint_v2: ");
        return 0;
    }
    std::size_t rows = 0;
    for (std::size_t i = 0; i < ws->bar_count; ++i) {
        const QuorvaneFootprintV2Bar& b = ws->bars[i];
        rows += b.row_count;
        // A bar without rows must have a null pointer and index 0.
        if ((b.row_count == 0) != (b.rows == nullptr) || (b.row_count && b.poc_index >= b.row_count) ||
            (!b.row_count && b.poc_index != 0))
            std::abort();
        // The strict comparison also rejects equal neighbours, which is how unmerged rows show up.
        // Pairs with a NaN or infinite price are exempt, as NaN compares false with everything.
        for (std::size_t r = 1; r < b.row_count; ++r)
            if (!(b.rows[r - 1].price < b.rows[r].price) && std::isfinite(b.rows[r].price) &&
                std::isfinite(b.rows[r - 1].price))
                std::abort();
    }
    // Single bars may be empty, but a result without any row must be a failure instead.
    if (rows == 0)
        std::abort();
    quorvane_footprint_v2_free_workspace(ws);
    return 0;
}
