#pragma once

namespace quorvane {

// What a listed option leg is worth on the screen, from its quote: the middle of a two-sided
// quote; with a bid but no offer behind it (ask 0), the bid itself, since the leg is worth at
// least what is bid for it and the middle of the bid and a missing ask would halve it; with an
// offer and no bid, the middle of 0 and the ask (the usual reading of a "0 bid"); with no quote
// at all, the last price.
inline double optionLegMark(double bid, double ask, double last) {
    if (bid > 0 && !(ask > 0))
        return bid;
    return bid > 0 || ask > 0 ? (bid + ask) / 2 : last;
}

} // namespace quorvane
