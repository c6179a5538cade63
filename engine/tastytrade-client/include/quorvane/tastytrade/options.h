// A tastytrade option chain apart from its stream: the strikes around the money, the market
// events folded into each leg, and the chain document ("stale" while the stream is down).
#pragma once

#include "quorvane/engine/option_chain_doc.h"
#include "quorvane/tastytrade/replies.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tastytrade_client::options {

struct OptLeg {
    std::string call_symbol, put_symbol;
    double strike = 0;
};
struct ActiveChain {
    std::string symbol;     // as the subscribe carried it
    std::string underlying; // the underlying's streamer symbol
    std::string expiration;
    std::vector<OptLeg> legs;
};
struct LegData {
    double bid = 0, ask = 0, last = 0, volume = 0, iv = 0, delta = 0, gamma = 0, theta = 0, vega = 0;
};
using LegTable = std::unordered_map<std::string, LegData>;

// The strikes within `half` places of the one nearest `centre` (the first on ties).
std::vector<NestedStrike> window_strikes(const std::vector<NestedStrike>& strikes, std::size_t half, double centre);
void apply_event(LegTable& legs, const dxlink::MarketEvent& event);
// The document of the chain; "stale" while its stream is down.
quorvane_engine_core::chain::ChainOut build_chain(const ActiveChain& chain, const LegTable& legs, bool stale,
                                                  std::int64_t now_ms);

} // namespace tastytrade_client::options
