/*
 * Stores each frame's duration and finish time in two rings and derives figures from them on
 * request. recordFrame writes one slot in each; percentile and jitterMs work on copies and leave
 * the rings alone. The frame rate is set when a window closes and stands until the next one does.
 */
#include "chart/perf/ChartFrameStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

void ChartFrameStats::recordFrame(double ms, int64_t nowMs) {
    lastFrameMs = ms;
    frameTimesMs[frameTimeNext] = ms;
    frameTimeNext = (frameTimeNext + 1) % kRing;
    frameTimeCount = std::min<uint32_t>(frameTimeCount + 1, kRing);
    frameStampsMs[frameStampNext] = double(nowMs);
    frameStampNext = (frameStampNext + 1) % kRing;
    frameStampCount = std::min<uint32_t>(frameStampCount + 1, kRing);
    // Zero means that no window is open yet.
    if (fpsWindowStartMs == 0)
        fpsWindowStartMs = nowMs;
    ++fpsFrames;
    if (nowMs - fpsWindowStartMs >= 1000) {
        // Divides by the real length of the window: 61 frames in 1016 ms give about 60.0.
        fps = double(fpsFrames) * 1000.0 / double(nowMs - fpsWindowStartMs);
        fpsWindowStartMs = nowMs;
        fpsFrames = 0;
    }
}

double ChartFrameStats::percentile(double p) const {
    const int n = int(frameTimeCount);
    if (n == 0)
        return 0.0;
    std::vector<double> sorted(frameTimesMs.begin(), frameTimesMs.begin() + n);
    std::sort(sorted.begin(), sorted.end());
    // With 256 samples, p = 95 gives 242.25, so index 242.
    const long at = std::lround(p / 100.0 * double(n - 1));
    return sorted[std::size_t(std::clamp<long>(at, 0, n - 1))];
}

double ChartFrameStats::jitterMs() const {
    const int n = int(frameStampCount);
    if (n < 20)
        return -1.0;
    // The held stamps in time order: the oldest sits at the next write slot once the ring is full.
    std::vector<double> stamps;
    stamps.reserve(std::size_t(n));
    const int start = n < kRing ? 0 : int(frameStampNext);
    for (int i = 0; i < n; ++i)
        stamps.push_back(frameStampsMs[std::size_t((start + i) % kRing)]);
    double sum = 0, sumSq = 0;
    for (int i = 1; i < n; ++i) {
        const double d = stamps[std::size_t(i)] - stamps[std::size_t(i - 1)];
        sum += d;
        sumSq += d * d;
    }
    const double count = double(n - 1);
    const double mean = sum / count;
    // Rounding can push the variance just below zero, hence the max.
    return std::sqrt(std::max(sumSq / count - mean * mean, 0.0));
}

} // namespace quorvane
