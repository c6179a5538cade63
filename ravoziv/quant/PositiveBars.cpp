// The bars above zero; see PositiveBars.h.
#include "quant/PositiveBars.h"

namespace quorvane::quantmath {

PositiveBars positiveBars(const std::vector<QuorvaneBar>& bars) {
    PositiveBars out;
    out.read = int(bars.size());
    out.closes.reserve(bars.size());
    out.volumes.reserve(bars.size());
    out.at.reserve(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Not a number is no price either.
        if (!(bars[i].close > 0))
            continue;
        out.closes.push_back(bars[i].close);
        out.volumes.push_back(bars[i].volume);
        out.at.push_back(int(i));
    }
    return out;
}

} // namespace quorvane::quantmath
