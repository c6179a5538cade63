// The TPO's live volume: the prints since the profile was built, by row key, buyer- and
// seller-initiated, with their total and price range. Set aside while a re-layout builds and
// added back to the prints that came in meanwhile.
#pragma once

#include <QHash>

#include <algorithm>

namespace quorvane {

struct TpoLiveVolume {
    QHash<long long, double> buy, sell;
    double total = 0, low = 0, high = 0;
    bool valid = false; // at least one print, so low and high hold

    void addPrint(long long key, double price, double size, bool isBuy) {
        (isBuy ? buy : sell)[key] += size;
        total += size;
        low = valid ? std::min(low, price) : price;
        high = valid ? std::max(high, price) : price;
        valid = true;
    }

    void add(const TpoLiveVolume& other) {
        if (!other.valid)
            return;
        for (auto it = other.buy.cbegin(); it != other.buy.cend(); ++it)
            buy[it.key()] += it.value();
        for (auto it = other.sell.cbegin(); it != other.sell.cend(); ++it)
            sell[it.key()] += it.value();
        total += other.total;
        low = valid ? std::min(low, other.low) : other.low;
        high = valid ? std::max(high, other.high) : other.high;
        valid = true;
    }

    void clear() { *this = TpoLiveVolume(); }
};

} // namespace quorvane
