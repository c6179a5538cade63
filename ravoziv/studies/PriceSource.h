// The shared price-source input and the rule that turns one bar into one number for it.
#pragma once

#include "studies/StudyTypes.h"

namespace quorvane::studies {

// A fresh copy of the "Source" declaration; studies append it as their last input.
InputSpec sourceInput();

// 0 close, 1 open, 2 high, 3 low, 4 HL2, 5 HLC3, 6 OHLC4, 7 volume, 8 buy volume,
// 9 sell volume, 10 delta; anything above 10 reads the close. NaN passes through.
inline double sourceValue(const Bar& b, uint8_t source) {
    switch (source) {
    case 1:
        return b.open;
    case 2:
        return b.high;
    case 3:
        return b.low;
    case 4:
        return (b.high + b.low) * 0.5;
    case 5:
        return (b.high + b.low + b.close) / 3.0;
    case 6:
        return (b.open + b.high + b.low + b.close) * 0.25;
    case 7:
        return b.volume;
    case 8:
        return b.buyVolume;
    case 9:
        return b.sellVolume;
    case 10:
        return b.buyVolume - b.sellVolume;
    default:
        return b.close;
    }
}

} // namespace quorvane::studies
