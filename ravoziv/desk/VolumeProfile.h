// The volume of a symbol's bars spread over 30 price buckets, with the point of control (ties to
// the lowest bucket) and the value area grown from it to 70% of the volume (ties grow upwards).
#pragma once

#include <array>
#include <vector>

#include "quorvane_engine.h"

namespace quorvane {

struct VolumeProfile {
    static constexpr int kBuckets = 30;
    std::array<double, kBuckets> buckets{};
    double low = 0.0;
    double high = 0.0; // low + 1 for a range of no height (under a millionth of the price)
    int poc = -1;
    int valueHigh = -1;
    int valueLow = -1;
    double total = 0.0;

    double width() const { return (high - low) / kBuckets; }
    double pocPrice() const { return low + (poc + 0.5) * width(); }
};

// Empty bars leave the reset profile (indices -1, total 0).
VolumeProfile computeVolumeProfile(const std::vector<QuorvaneBar>& bars);

} // namespace quorvane
