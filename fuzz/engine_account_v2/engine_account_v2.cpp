// Fuzzes the account record computation with arbitrary text: it must answer a result or a
// failure text and never crash, leak or read past its input.
#include "../engine_fuzz_common.h"
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = engine_fuzz::text_of(data, size);
    auto* w = quorvane_account_v2_compute_workspace_from_json(text.c_str());
    if (w)
        engine_fuzz::consume(w->open_positions + w->text_cut);
    quorvane_account_v2_free_workspace(w);
    return 0;
}
