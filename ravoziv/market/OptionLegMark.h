#pragma once

namespace quorvane {

// What a listed option leg is worth on the screen, from its quote: the middle of a two-sided
// quote; with a bid but no offer behind it (ask 0), the bid itself, since the leg is worth at
// least what is bid for it and the middle of the bid and a missing ask would halve it; with an
// offer and no bid, the middle of 0 and the ask (the usual reading of a "0 bid"); with no quote
// at all, the last price. A crossed quote (bid above ask) is no market, as for an order below:
// its middle is no worth either, so it marks at the last price as an unquoted leg does.
inline double optionLegMark(double bid, double ask, double last) {
    if (bid > 0 && ask > 0 && bid > ask)
        return last;
    if (bid > 0 && !(ask > 0))
        return bid;
    return bid > 0 || ask > 0 ? (bid + ask) / 2 : last;
}

// The price a limit order on a listed leg goes in at, and a resting one fills at: the middle of a
// two-sided quote, or 0 for none. A quote with its bid above its ask (a side left stale, a feed
// out of step) is no market; its middle is no price to trade at. A locked quote is one.
inline double tradableMid(double bid, double ask) {
    return bid > 0 && ask > 0 && bid <= ask ? (bid + ask) / 2 : 0;
}

} // namespace quorvane
