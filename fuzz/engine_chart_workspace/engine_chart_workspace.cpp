// Fuzzes the chart workspace: the first byte picks a tick size (including zero, negative,
// NaN and infinite ones), the rest is the document. A result must be self-consistent; a
// failure must leave a "chart_v2: " text. A document read whole is also read as its head and a
// tail: its own, and one cut out of it further on, each giving what the head and that tail read
// whole give, or failing where that fails.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {
bool sameWorkspace(const QuorvaneChartV2Workspace* a, const QuorvaneChartV2Workspace* b) {
    return a->bar_count == b->bar_count && a->cluster_count == b->cluster_count &&
           std::memcmp(a->bars, b->bars, a->bar_count * sizeof(QuorvaneChartV2HaBar)) == 0 &&
           (a->cluster_count == 0 ||
            std::memcmp(a->clusters, b->clusters, a->cluster_count * sizeof(QuorvaneChartV2Cluster)) == 0) &&
           std::memcmp(&a->price_min, &b->price_min, sizeof(double)) == 0 &&
           std::memcmp(&a->price_max, &b->price_max, sizeof(double)) == 0 &&
           quorvane_chart_v2_workspace_last_bar_at(a) == quorvane_chart_v2_workspace_last_bar_at(b);
}

// The head of `json` up to `base`'s last bar followed by `tail`, read from the tail and whole.
void checkTail(const QuorvaneChartV2Workspace* base, const std::string& json, const std::string& tail, double tick) {
    const std::size_t at = quorvane_chart_v2_workspace_last_bar_at(base);
    const std::string doc = json.substr(0, at) + tail;
    QuorvaneChartV2Workspace* whole = quorvane_chart_v2_compute_workspace_from_json("FUZZ", doc.c_str(), tick);
    QuorvaneChartV2Workspace* part =
        quorvane_chart_v2_compute_workspace_from_json_tail(base, "FUZZ", tail.c_str(), tick);
    if (!part)
        engine_fuzz::require_failure_text("chart_v2: ");
    if ((whole == nullptr) != (part == nullptr) || (whole && !sameWorkspace(whole, part)))
        std::abort();
    quorvane_chart_v2_free_workspace(whole);
    quorvane_chart_v2_free_workspace(part);
}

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
    const std::size_t at = quorvane_chart_v2_workspace_last_bar_at(ws);
    if (at > 0) {
        if (at >= json.size())
            std::abort();
        checkTail(ws, json, json.substr(at), tick);
        const std::size_t from = at + std::size_t(data[0] >> 3) % (json.size() - at + 1);
        checkTail(ws, json, json.substr(from), tick);
    }
    quorvane_chart_v2_free_workspace(ws);
    return 0;
}
