// The option-chain document both broker handles publish (the application reads it as the options
// chain), and the error payload they share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace quorvane_engine_core::chain {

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

// [first, last) of the `half` strikes on either side of the one nearest `centre`, in a list of
// `n` sorted strikes read through `strike_at(i)`. A strike at a NaN distance is never nearest.
template <class StrikeAt>
std::pair<std::size_t, std::size_t> strike_window(std::size_t n, std::size_t half, double centre, StrikeAt strike_at) {
    std::size_t b = 0;
    double best = std::nan("");
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::fabs(strike_at(i) - centre);
        if (std::isnan(d))
            continue;
        if (std::isnan(best) || d < best) {
            best = d;
            b = i;
        }
    }
    return {b > half ? b - half : 0, std::min(n, b + half + 1)};
}

// Volume and open interest: the value truncated toward zero when above 0 (saturating), else 0.
std::uint64_t count_of(double v);
// Implied volatility in percent: v × 100 when finite, above 0 and at most 200; else 0.
double iv_percent(double v);
std::int64_t now_ms();

} // namespace quorvane_engine_core::chain
