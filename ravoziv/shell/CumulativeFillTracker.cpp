// Cumulative fill clips; see CumulativeFillTracker.h.
#include "shell/CumulativeFillTracker.h"

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// Growth at or below this share of the order's size is floating-point noise from the
// broker's own sums, not a fill.
constexpr double kRelativeNoise = 1e-9;

bool isGrowth(double prevQty, double newQty) {
    const double delta = newQty - prevQty;
    const double noise = kRelativeNoise * std::max(1.0, std::abs(newQty));
    return std::isfinite(delta) && delta > noise;
}

double clipPrice(double prevQty, double prevAvg, double newQty, double newAvg) {
    if (prevQty > 0.0 && prevAvg > 0.0)
        return std::fma(newAvg, newQty, -(prevQty * prevAvg)) / (newQty - prevQty);
    return newAvg;
}

} // namespace

bool fillClipFromCumulative(double prevQty, double prevAvg, double newQty, double newAvg, double* outQty,
                            double* outPrice) {
    if (!isGrowth(prevQty, newQty) || !(newAvg > 0.0))
        return false;
    const double price = clipPrice(prevQty, prevAvg, newQty, newAvg);
    if (!(price > 0.0) || !std::isfinite(price))
        return false;
    if (outQty)
        *outQty = newQty - prevQty;
    if (outPrice)
        *outPrice = price;
    return true;
}

FillClip CumulativeFillTracker::onCumulative(const QString& orderId, double cumQty, double avgPrice) {
    if (orderId.isEmpty())
        return {};
    Cum& entry = m_orders[orderId];
    double qty = 0.0;
    double price = 0.0;
    if (!fillClipFromCumulative(entry.filledQty, entry.avgPrice, cumQty, avgPrice, &qty, &price))
        return {};
    entry.filledQty = cumQty;
    entry.avgPrice = avgPrice;
    return FillClip{qty, price};
}

void CumulativeFillTracker::forget(const QString& orderId) { m_orders.remove(orderId); }

int64_t processPrivateBytesKb() { return 0; }

} // namespace quorvane
