// Fuzzes the scanner workspace: counts must add up to the rows and texts stay terminated.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json = engine_fuzz::text_of(data, size);
    QuorvaneScannerV2Workspace* ws = quorvane_scanner_v2_compute_workspace_from_json(json.c_str());
    if (!ws) {
        engine_fuzz::require_failure_text("scanner_v2: ");
        return 0;
    }
    if (ws->up_count + ws->down_count != ws->row_count || ws->oversold_count + ws->overbought_count > ws->row_count)
        std::abort();
    for (std::size_t i = 0; i < ws->row_count; ++i)
        if (ws->rows[i].symbol[15] != 0 || ws->rows[i].sector[11] != 0 || ws->rows[i].reserved != 0)
            std::abort();
    quorvane_scanner_v2_free_workspace(ws);
    return 0;
}
