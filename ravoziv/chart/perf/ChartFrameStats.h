// What a chart's frames cost: counters of the work each frame did, time accumulated per stage,
// the last 256 frame times and finish stamps, and a frame rate over one-second windows. The
// heads-up box, the log line and the performance scenarios all read these.
#pragma once

#include <array>
#include <cstdint>

namespace quorvane {

struct ChartFrameStats {
    static constexpr int kRing = 256;

    uint64_t paints = 0;
    uint64_t draws = 0;
    uint64_t blits = 0;
    uint64_t layerRec = 0;
    uint64_t imgRaster = 0;
    uint64_t studyCompute = 0;
    uint64_t chromeHit = 0;
    uint64_t chromeMiss = 0;

    // Nanoseconds per stage.
    double geometryNs = 0;
    double recordNs = 0;
    double rasterNs = 0;
    double blitNs = 0;
    double gridNs = 0;
    double layerNs = 0;
    double overlayNs = 0;
    double chromeNs = 0;
    double dynamicNs = 0;

    std::array<double, kRing> frameTimesMs{};
    uint32_t frameTimeCount = 0;
    uint32_t frameTimeNext = 0;
    std::array<double, kRing> frameStampsMs{};
    uint32_t frameStampCount = 0;
    uint32_t frameStampNext = 0;
    double lastFrameMs = 0;
    int64_t fpsWindowStartMs = 0;
    int32_t fpsFrames = 0;
    double fps = 0;

    // One finished frame of `ms`, finished at wall-clock `nowMs`.
    void recordFrame(double ms, int64_t nowMs);
    // Nearest-rank percentile (0..100) of the held frame times; 0 without samples.
    double percentile(double p) const;
    // The spread of the intervals between finished frames in ms; -1 with fewer than 20 stamps.
    double jitterMs() const;
    void reset() { *this = ChartFrameStats{}; }
};

} // namespace quorvane
