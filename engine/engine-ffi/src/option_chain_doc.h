// The option-chain document both broker drivers publish, and the error payload they share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane_engine_ffi::chain {

struct ChainEntryOut {
    double strike = 0;
    double call_bid = 0, call_ask = 0, call_last = 0;
    std::uint64_t call_volume = 0, call_oi = 0;
    double call_iv = 0, call_delta = 0, call_gamma = 0, call_theta = 0, call_vega = 0;
    double put_bid = 0, put_ask = 0, put_last = 0;
    std::uint64_t put_volume = 0, put_oi = 0;
    double put_iv = 0, put_delta = 0, put_gamma = 0, put_theta = 0, put_vega = 0;
};

struct ChainOut {
    std::string underlying;
    double underlying_price = 0;
    std::vector<std::string> expiries;
    std::uint64_t selected_expiry = 0;
    std::int64_t last_updated_ms = 0;
    std::string data_state = "live";
    std::vector<ChainEntryOut> entries;
};

// Compact JSON, keys in their fixed order; doubles shortest with ".0" on whole numbers and
// null when not finite.
std::string write_chain(const ChainOut& c);
void write_chain(std::string& out, const ChainOut& c);
// {"kind":"options","error":text}
std::string error_payload(std::string_view text);

// Volume and open interest: the value truncated toward zero when above 0 (saturating), else 0.
std::uint64_t count_of(double v);
// Implied volatility in percent: v × 100 when finite, above 0 and at most 200; else 0.
double iv_percent(double v);
std::int64_t now_ms();

} // namespace quorvane_engine_ffi::chain
