// The pure parts of a tastytrade option chain (see options.h).
#include "quorvane/tastytrade/options.h"

#include <type_traits>

namespace tastytrade_client::options {

namespace chain = quorvane_engine_core::chain;
namespace dx = tastytrade_client::dxlink;

// The window is a copy of the half-open range [lo, hi), so the caller may keep it after the source
// vector is gone. Strikes are looked up by position, and the input order is kept.
std::vector<NestedStrike> window_strikes(const std::vector<NestedStrike>& strikes, std::size_t half, double centre) {
    if (strikes.empty())
        return {};
    const auto [lo, hi] =
        chain::strike_window(strikes.size(), half, centre, [&](std::size_t i) { return strikes[i].strike; });
    return std::vector<NestedStrike>(strikes.begin() + static_cast<std::ptrdiff_t>(lo),
                                     strikes.begin() + static_cast<std::ptrdiff_t>(hi));
}

void apply_event(LegTable& legs, const dx::MarketEvent& event) {
    std::visit(
        [&](const auto& e) {
            // The first event for a symbol creates its entry. The underlying gets one the same
            // way, which is where build_chain finds its price.
            LegData& d = legs[e.symbol];
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, dx::Quote>) {
                // A side that is zero or less leaves the last good one standing: after 1.10 by
                // 1.30, a quote of 1.20 by 0 gives 1.20 by 1.30. The feed readers also turn
                // unreadable values into 0, so those change nothing here either.
                if (e.bid_price > 0)
                    d.bid = e.bid_price;
                if (e.ask_price > 0)
                    d.ask = e.ask_price;
            } else if constexpr (std::is_same_v<E, dx::Trade>) {
                if (e.price > 0)
                    d.last = e.price;
                if (e.day_volume > 0)
                    d.volume = e.day_volume;
            } else {
                // Greeks are taken without a sign test, since zero and negative values are valid,
                // as with a put's delta. A greek the feed reader could not read therefore arrives
                // as 0 and replaces the previous one.
                d.iv = e.volatility;
                d.delta = e.delta;
                d.gamma = e.gamma;
                d.theta = e.theta;
                d.vega = e.vega;
            }
        },
        event);
}

namespace {

// The underlying's spot: its last trade; before one, the middle of a two-sided quote, or the
// one side quoted. Half of a lone bid or offer is no price the underlying trades near (a bid of
// 600 with no offer put the spot at 300 and every strike twice as far from the money).
double spot_of(const LegData& u) {
    if (u.last > 0)
        return u.last;
    if (u.bid > 0 && u.ask > 0)
        return (u.bid + u.ask) * 0.5;
    if (u.bid > 0)
        return u.bid;
    return u.ask > 0 ? u.ask : 0;
}

} // namespace

chain::ChainOut build_chain(const ActiveChain& c, const LegTable& legs, bool stale, std::int64_t now_ms) {
    // Stands in for a leg that has had no event yet. It is static because the lambda returns a
    // reference to it.
    static const LegData none;
    const auto of = [&](const std::string& s) -> const LegData& {
        const auto it = legs.find(s);
        return it == legs.end() ? none : it->second;
    };
    chain::ChainOut out;
    out.underlying = c.symbol;
    // The lookup uses the symbol from the chain reply, while the output shows the one that was
    // asked for. Without an entry the price keeps its default.
    if (const auto it = legs.find(c.underlying); it != legs.end()) {
        out.underlying_price = spot_of(it->second);
    }
    if (!c.expiration.empty())
        out.expiries.push_back(c.expiration);
    out.last_updated_ms = now_ms;
    out.data_state = stale ? "stale" : "live";
    out.entries.reserve(c.legs.size());
    // Each leg gives one row, in window order, even before any data has arrived for it; such a row
    // has its strike and default values.
    for (const auto& leg : c.legs) {
        chain::ChainEntryOut e;
        e.strike = leg.strike;
        const LegData& call = of(leg.call_symbol);
        const LegData& put = of(leg.put_symbol);
        e.call_bid = call.bid;
        e.call_ask = call.ask;
        e.call_last = call.last;
        e.call_volume = chain::count_of(call.volume);
        e.call_iv = chain::iv_percent(call.iv);
        e.call_delta = call.delta;
        e.call_gamma = call.gamma;
        e.call_theta = call.theta;
        e.call_vega = call.vega;
        e.put_bid = put.bid;
        e.put_ask = put.ask;
        e.put_last = put.last;
        e.put_volume = chain::count_of(put.volume);
        e.put_iv = chain::iv_percent(put.iv);
        e.put_delta = put.delta;
        e.put_gamma = put.gamma;
        e.put_theta = put.theta;
        e.put_vega = put.vega;
        out.entries.push_back(e);
    }
    return out;
}

} // namespace tastytrade_client::options
