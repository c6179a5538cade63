// Fuzzes the chart workspace: the first byte picks a tick size (including zero, negative,
// NaN and infinite ones), the rest is the document. A result must be self-consistent; a
// failure must leave a "chart_v2: " text.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {
double tickOf(std::uint8_t b) {
    static const double ticks[] = {
        0.25,  0.01, 1.0, 0.0, -0.25, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        1e-300};
    return ticks[b % (sizeof ticks / sizeof ticks[0])];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const double tick = tickOf(data[0]);
    const std::string json = engine_fuzz::text_of(data, size, 1);
    QuorvaneChartV2Workspace* ws = quorvane_chart_v2_compute_workspace_from_json("FUZZ", json.c_str(), tick);
    if (!ws) {
        engine_fuzz::require_failure_text("chart_v2: ");
        return 0;
    }
    if (!(tick > 0) || !std::isfinite(tick) || ws->bar_count == 0 || !ws->bars || std::strcmp(ws->symbol, "FUZZ") != 0)
        std::abort();
    if ((ws->cluster_count == 0) != (ws->clusters == nullptr))
        std::abort();
    for (std::size_t i = 0; i < ws->cluster_count; ++i)
        if (ws->clusters[i].bar_index >= ws->bar_count || ws->clusters[i].sell_dominant > 1)
            std::abort();
    for (std::size_t i = 0; i < ws->bar_count; ++i)
        if (ws->bars[i].climax_tier > 6 || (i < 30 && ws->bars[i].climax_tier != 0))
            std::abort();
    quorvane_chart_v2_free_workspace(ws);
    return 0;
}
