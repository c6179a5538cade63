// Fuzzes the scanner workspace: counts must add up to the rows, texts stay terminated and a
// cut symbol is marked with its whole text beside it.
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
    for (std::size_t i = 0; i < ws->row_count; ++i) {
        const QuorvaneScannerV2Row& r = ws->rows[i];
        if (r.symbol[15] != 0 || r.sector[11] != 0 || (r.text_cut & ~3u) != 0 ||
            (r.reserved[0] | r.reserved[1] | r.reserved[2]) != 0)
            std::abort();
        // The whole symbol starts with the field's bytes, and is longer exactly when marked cut.
        const std::string whole = ws->full_symbols[i];
        const std::string shown(r.symbol);
        if (whole.compare(0, shown.size(), shown) != 0 ||
            ((r.text_cut & 1) != 0) != (whole.size() > 15 && shown.size() == 15))
            std::abort();
    }
    quorvane_scanner_v2_free_workspace(ws);
    return 0;
}
