// Reads two patterns off one ladder's depth frames and prints: a level that keeps refilling
// while much more prints against it than it ever showed (IB), and an inside that runs
// through levels that emptied without matching prints (SR). It names a pattern in the data,
// not a participant; the ladder draws its marks beside the depth.
#pragma once

#include <QHash>

#include <cstdint>
#include <deque>
#include <vector>

namespace quorvane {

struct DomFlowConfig {
    bool enabled = true;
    int32_t ibMinRefills = 3;
    double ibConsumedMult = 2.5;
    int32_t ibWindowMs = 30000;
    double ibMinShow = 5.0;
    int32_t ibHoldMs = 8000;
    double ibDrawFrac = 0.4;
    double ibRefillFrac = 0.8;
    int32_t ibRefillGapMs = 4000;
    double ibTradedFrac = 0.5;
    int32_t srMinLevels = 4;
    int32_t srWindowMs = 1500;
    int32_t srPulledPct = 50;
    double srFilledFrac = 0.5;
    int32_t srHoldMs = 2500;
    int32_t fadeMs = 4000;
    int32_t maxMarks = 8;

    void clamp();
    // The seventeen "dom/flow/" keys, read with their defaults and clamped; and written back.
    static DomFlowConfig load();
    void save() const;
};

struct DomFlowMark {
    uint8_t kind = 0;  // 0 iceberg, 1 stop run
    uint8_t stage = 0; // 0 forming, 1 confirmed, 2 faded
    bool bidSide = true;
    double price = 0.0;
    double price2 = 0.0;
    int32_t count = 0;
    double strength = 0.0;
    int64_t atMs = 0;
    int64_t fadeFromMs = 0;
};

class DomFlowDetector {
public:
    struct Track {
        double peak = 0.0;
        double prevSize = 0.0;
        double lastShownSize = 0.0;
        int64_t lastShownMs = 0;
        double printedEpisode = 0.0;
        double printedBurst = 0.0;
        int64_t lastPrintMs = 0;
        double printedSinceUpdate = 0.0;
        bool drawing = false;
        int64_t drawStartMs = 0;
        double sizeAtDrawStart = 0.0;
        double drawLow = 0.0;
        double printedInDraw = 0.0;
        int32_t refills = 0;
        int64_t lastRefillMs = 0;
        int32_t updates = 0;
        int64_t episodeStartMs = 0;
        int64_t lastUpdateMs = 0;
        int64_t emptiedMs = 0;
        bool fading = false;
        uint64_t seenFrame = 0;
    };
    struct InsideSample {
        int64_t atMs = 0;
        double bid = 0.0;
        double ask = 0.0;
    };
    struct SweepState {
        bool active = false;
        double extreme = 0.0;
        double inside = 0.0;
        int32_t levels = 0;
        int32_t pulled = 0;
        int32_t evaluations = 0;
        int64_t startMs = 0;
        int64_t extendedMs = 0;
        bool confirmed = false;
    };

    static int64_t trackKey(int64_t priceKey, bool bidSide) { return (priceKey << 1) | (bidSide ? 0 : 1); }

    // One frame: beginFrame, observeLevel for every level with size, endFrame.
    void beginFrame() { ++frameId; }
    void observeLevel(int64_t priceKey, bool bidSide, double size, int64_t nowMs);
    void endFrame(double bestBid, double bestAsk, double tick, int64_t nowMs);
    // A buy prints against the ask track of its price, a sell against the bid track.
    void observeTrade(int64_t priceKey, double size, bool buy, int64_t nowMs);
    void clear();

    DomFlowConfig config;
    QHash<int64_t, Track> tracks;
    std::vector<DomFlowMark> marks;
    std::deque<InsideSample> insideSamples;
    SweepState bidSweep;
    SweepState askSweep;
    uint64_t frameId = 0;
    int64_t lastMarksMs = 0; // the last frame that left marks (0 none since the last clear)
    int64_t lastPruneMs = 0;

private:
    void applySize(Track& t, double s, int64_t now);
    void updateSweeps(double bid, double ask, double tick, int64_t now);
    void evaluateSweep(SweepState& state, bool bidSide, double extreme, double inside, double tick, int64_t now);
    void rebuildMarks(int64_t now);
    void prune(int64_t now);
};

} // namespace quorvane
