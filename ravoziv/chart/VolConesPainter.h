// Statistical envelopes computed from the chart's own bars when it paints: the realised
// volatility cone, the forecast cone (GARCH(1,1) or EWMA variance term structure) and the sigma
// bands around the current price. The statistics are kept by data generation and window, so the
// layer's fill, the overlay's lines and every redraw share one computation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SkCanvas;

namespace quorvane {

struct CoordinateMapper;
struct StudyOverlayFrame;

class VolConesPainter {
public:
    // The realised cone over the visible window: its first bar, its length, the deviation of a
    // bar's log return and the close it starts from.
    bool volConeStats(const StudyOverlayFrame& frame, size_t& start, int& count, double& sigma, double& anchor);
    void drawVolConeFill(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame);
    void drawVolCone(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame);
    // The forecast cone of a model (1 EWMA, else GARCH(1,1)): the spread after each bar.
    bool algoConeStats(const StudyOverlayFrame& frame, int model, size_t& start, int& count, double& anchor,
                       const std::vector<double>** cumSigma);
    void drawAlgoConeFill(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame, int model);
    void drawAlgoCone(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame, int model);
    // The deviation of the visible closes.
    bool sigmaStats(const StudyOverlayFrame& frame, double& stdDev);
    void drawSigmaBands(SkCanvas* canvas, const CoordinateMapper& mapper, const StudyOverlayFrame& frame);
    // What a pass draws from besides the frame's plot and shown prices: the cones their
    // statistics of the bars (kept by data generation), the sigma bands those and the price they
    // stand about. A print at the price drawn leaves them as they were.
    static uint64_t coneKey(const StudyOverlayFrame& frame);
    static uint64_t sigmaBandsKey(const StudyOverlayFrame& frame);

private:
    struct VolConeCache {
        uint64_t generation = ~0ull, window = 0;
        bool valid = false;
        double sigma = 0, anchor = 0;
    } m_volConeCache;
    struct AlgoConeCache {
        uint64_t generation = ~0ull, window = 0;
        int32_t model = -1;
        bool valid = false;
        double anchor = 0;
        std::vector<double> cumSigma;
    } m_algoConeCache;
    struct SigmaStatsCache {
        uint64_t generation = ~0ull, first = 0, count = 0;
        bool valid = false;
        double stdDev = 0;
    } m_sigmaStatsCache;
};

} // namespace quorvane
