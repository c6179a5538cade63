// Fuzzes the time-and-sales table computation: the first line is the symbol argument, the rest the
// document. It must answer a result or a failure text and never crash or leak.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [symbol, doc] = engine_fuzz::split_symbol_line(data, size);
    auto* w = quorvane_time_sales_v2_compute_workspace_from_json(symbol.c_str(), doc.c_str());
    if (w)
        engine_fuzz::consume(w->print_count + w->net_delta + (w->symbol ? w->symbol[0] : 0));
    quorvane_time_sales_v2_free_workspace(w);
    return 0;
}
