// Fuzzes the positions table computation with arbitrary text: it must answer a result or a
// failure text and never crash, leak or read past its input.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = engine_fuzz::text_of(data, size);
    auto* w = quorvane_positions_v2_compute_workspace_from_json(text.c_str());
    if (w)
        for (size_t i = 0; i < w->row_count; ++i)
            engine_fuzz::consume(w->rows[i].mult + w->rows[i].kind);
    quorvane_positions_v2_free_workspace(w);
    return 0;
}
