// The orders and time-and-sales documents the benchmarks read. The engine's tests hold the
// tables' outputs on these same documents, so both build them from here.
#pragma once

#include <string>

namespace trading_docs {

inline std::string ordersDoc(int n) {
    static const char* kStatus[] = {"Working", "Filled", "Cancelled", "PartiallyFilled", "PENDING_NEW"};
    static const char* kSide[] = {"BUY", "SELL", "SS"};
    static const char* kType[] = {"LMT", "MKT", "STP", "STP_LMT"};
    std::string s = "{\"orders\":[";
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += "{\"id\":\"ord-" + std::to_string(100000 + i) + "\",\"symbol\":\"ESZ6\",\"side\":\"" + kSide[i % 3] +
             "\",\"qty\":" + std::to_string(1 + i % 9) + ",\"filled\":0,\"type\":\"" + kType[i % 4] +
             "\",\"limit\":" + std::to_string(5000 + i % 100) + ".25,\"stop\":0,\"avg_fill\":0,\"status\":\"" +
             kStatus[i % 5] + "\",\"tif\":\"GTC\",\"placed_ms\":" + std::to_string(1700000000000LL + i) + "}";
    }
    return s + "]}";
}

inline std::string tapeDoc(int n) {
    std::string s = "{\"symbol\":\"ESZ6\",\"prints\":[";
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ',';
        s += "{\"ts\":" + std::to_string(1700000000000LL + i) + ",\"p\":" + std::to_string(5000 + i % 40) +
             ".25,\"s\":" + std::to_string(1 + i % 17) + ",\"side\":\"" + (i % 3 ? "buy" : "sell") + "\"}";
    }
    return s + "]}";
}

} // namespace trading_docs
