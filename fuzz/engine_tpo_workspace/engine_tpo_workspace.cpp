// Fuzzes the TPO workspace: the first bytes pick the tick size, session count, display size
// and session kind; the rest is the document. Results must index their own rows, and any
// document must finish quickly (absurd bar ranges fail instead of building endless rows).
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    static const double ticks[] = {0.25, 0.01, 1.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-300, 5.0};
    const double tick = ticks[data[0] % 8];
    const std::uint32_t sessions = data[1] % 12;
    const float height = (data[2] & 1) ? 468.0f : 0.0f;
    const float minRow = (data[2] & 2) ? 8.0f : 0.0f;
    const std::uint32_t kind = (data[2] >> 2) % 4;
    const std::string json = engine_fuzz::text_of(data, size, 3);
    QuorvaneTpoV2Workspace* ws =
        quorvane_tpo_v2_compute_workspace_from_json("FUZZ", json.c_str(), tick, sessions, height, minRow, kind);
    if (!ws) {
        engine_fuzz::require_failure_text("tpo_v2: ");
        return 0;
    }
    if (ws->session_count < 1 || ws->session_count > 8 || ws->aggregation < 1 || ws->aggregation > 32)
        std::abort();
    for (std::size_t i = 0; i < ws->session_count; ++i) {
        const QuorvaneTpoV2Session& s = ws->sessions[i];
        if (s.vap_row_count == 0 || s.poc_index >= s.vap_row_count || s.val_index > s.poc_index ||
            s.vah_index < s.poc_index || s.vah_index >= s.vap_row_count || s.value_area_fraction != 0.7)
            std::abort();
        if ((s.tpo_row_count == 0) != (s.tpo_rows == nullptr) || s.tpo_period_count > 52)
            std::abort();
        for (std::size_t r = 0; r < s.tpo_row_count; ++r)
            if (static_cast<std::uint32_t>(__builtin_popcountll(s.tpo_rows[r].period_mask)) != s.tpo_rows[r].tpo_count)
                std::abort();
        // The written figures agree with the written rows: the largest row, never 0 when the
        // session has volume, and the total as the rows' (saturating) sum.
        std::uint64_t sum = 0, largest = 0;
        for (std::size_t r = 0; r < s.vap_row_count; ++r) {
            const std::uint64_t v = s.vap_rows[r].volume;
            sum = v > std::numeric_limits<std::uint64_t>::max() - sum ? std::numeric_limits<std::uint64_t>::max()
                                                                      : sum + v;
            largest = v > largest ? v : largest;
        }
        if (s.max_row_volume != largest || s.total_volume != sum || s.vap_rows[s.poc_index].volume != largest ||
            largest == 0)
            std::abort();
    }
    quorvane_tpo_v2_free_workspace(ws);
    return 0;
}
