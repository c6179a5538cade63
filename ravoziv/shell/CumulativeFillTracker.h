// Turns brokers' cumulative order reports (filled so far, average price) into the single
// partial fills ("clips") the journal records, each exactly once and with its own price.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace quorvane {

// One clip derived from two cumulative states. Quantities stay fractional (crypto and
// some FX venues fill in fractions), so a clip is never rounded to whole units. Returns
// false, writing nothing, when there is no clip: no growth, a growth too small to be
// more than rounding noise, or a price that is not positive. Out-parameters may be null.
bool fillClipFromCumulative(double prevQty, double prevAvg, double newQty, double newAvg, double* outQty,
                            double* outPrice);

struct FillClip {
    double qty = 0.0;   // 0 when there is no clip
    double price = 0.0; // 0 when there is no clip
    bool isClip() const { return qty > 0.0; }
};

class CumulativeFillTracker {
public:
    struct Cum {
        double filledQty = 0.0;
        double avgPrice = 0.0;
    };

    // The clip since the last accepted report of the order; a repeated or regressed report
    // gives no clip and leaves the stored state as it was.
    FillClip onCumulative(const QString& orderId, double cumQty, double avgPrice);
    void forget(const QString& orderId);

    bool contains(const QString& orderId) const { return m_orders.contains(orderId); }
    Cum state(const QString& orderId) const { return m_orders.value(orderId); }

private:
    QHash<QString, Cum> m_orders;
};

// Private memory of the process in KiB (pages no other process shares); 0 where the platform
// cannot tell.
int64_t processPrivateBytesKb();

} // namespace quorvane
