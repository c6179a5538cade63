// The paint times of the Skia-painted views, kept for the performance overlay: a ring of the
// last 256 ladder paints and one of the last 256 chart paints. GUI thread only.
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

    static constexpr int kChartSamples = 256;
    // Stores one chart frame time (CPU paint or GPU scene render); never fails.
    static void recordChartPaint(double ms);
    static double latestChartPaintMs();
    // Samples stored so far, at most kChartSamples; the ring's slots in storage order.
    static int chartPaintCount();
    static std::array<double, kChartSamples> chartPaintSamples();
};

} // namespace quorvane
