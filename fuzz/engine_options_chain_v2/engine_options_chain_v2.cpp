// Fuzzes the options-chain table computation: the first line is the symbol argument, the rest the
// document. It must answer a result or a failure text and never crash or leak.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [symbol, doc] = engine_fuzz::split_symbol_line(data, size);
    auto* w = quorvane_options_chain_v2_compute_workspace_from_json(symbol.c_str(), doc.c_str());
    if (w)
        engine_fuzz::consume(w->row_count + w->atm_iv + w->expiry + (w->symbol ? w->symbol[0] : 0));
    quorvane_options_chain_v2_free_workspace(w);
    return 0;
}
