// The paint times of the Skia-painted views, kept for the performance overlay: a ring of the
// last 256 ladder paints. GUI thread only.
#pragma once

#include <array>

namespace quorvane {

class PerfOverlay {
public:
    static constexpr int kDomSamples = 256;
    // Stores one ladder paint time; never fails.
    static void recordDomPaint(double ms);
    static double latestDomPaintMs();
    // Samples stored so far, at most kDomSamples.
    static int domPaintCount();
    static std::array<double, kDomSamples> domPaintSamples();
};

} // namespace quorvane
