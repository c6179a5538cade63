// Fuzzes the alerts table computation with arbitrary text: it must answer a result or a
// failure text and never crash, leak or read past its input.
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at an inner NUL, as C callers do
    auto* w = quorvane_alerts_v2_compute_workspace_from_json(text.c_str());
    volatile double sink = 0;
    if (w)
        for (size_t i = 0; i < w->row_count; ++i)
            sink += w->rows[i].state + w->rows[i].op + w->rows[i].conditional;
    quorvane_alerts_v2_free_workspace(w);
    return 0;
}
