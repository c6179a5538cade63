// Fuzzes the time-and-sales table computation: the first line is the symbol argument, the rest the
// document. It must answer a result or a failure text and never crash or leak.
#include "quorvane_engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = in.find('\n');
    const std::string symbol = nl == std::string::npos ? std::string() : in.substr(0, nl);
    const std::string doc = nl == std::string::npos ? in : in.substr(nl + 1);
    auto* w = quorvane_time_sales_v2_compute_workspace_from_json(symbol.c_str(), doc.c_str());
    volatile double sink = 0;
    if (w)
        sink += w->print_count + w->net_delta + (w->symbol ? w->symbol[0] : 0);
    quorvane_time_sales_v2_free_workspace(w);
    return 0;
}
