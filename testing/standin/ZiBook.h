// A zero-intelligence limit order book for one instrument: random limit orders, market
// orders and cancellations arriving as a Poisson stream, their placement and cancellation
// rates falling with distance from the touch. Prices are whole ticks; every draw comes from
// one seeded generator, so a seed and a clock give one tape.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace quorvane::standin {

// splitmix64: small, fast, and the same sequence on every platform and library.
class SplitMix {
public:
    explicit SplitMix(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1): never exactly 0, so logarithms and powers stay finite.
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
    double exponential() { return -std::log1p(-uniform()); }
    static uint64_t mix(uint64_t a, uint64_t b) { return SplitMix(a ^ (b * 0xD6E8FEB86659FD93ULL)).next(); }

private:
    uint64_t m_state;
};

struct BookParams {
    int64_t startTicks = 10000;  // first mid, in ticks
    double depthScaleTicks = 2;  // typical distance of a new limit order from the touch
    int64_t maxDepthTicks = 400; // orders further from the touch are not kept
    double meanOrderLots = 4;    // mean size of a limit or market order, in lots
    double limitShare = 0.52;
    double marketShare = 0.11;    // the rest are cancellations
    double moodAmplitude = 0.1;   // how far the order flow may lean to one side
    double cancelFraction = 0.05; // the most of a queue one cancellation may take
};

struct Print {
    int64_t timeNs = 0;
    int64_t priceTicks = 0;
    int64_t lots = 0;
    bool buy = false; // the buyer was the aggressor
};

class ZiBook {
public:
    ZiBook(const BookParams& params, uint64_t seed);

    // Runs one event; appends the prints a market order makes (one per level it takes).
    void step(int64_t timeNs, std::vector<Print>& prints);
    // Leans the order flow towards a price (ticks) the book must stay near, harder the farther
    // the touch is from it; 0 lets the book wander freely.
    void leanTowards(int64_t ticks) { m_anchor = ticks; }

    int64_t bestBid() const { return m_bids.empty() ? 0 : m_bids.rbegin()->first; }
    int64_t bestAsk() const { return m_asks.empty() ? 0 : m_asks.begin()->first; }
    int64_t lastTicks() const { return m_last; }
    // Size resting at a price on one side (0 when none).
    int64_t sizeAt(bool bid, int64_t ticks) const;
    // The best n levels of a side, best first: (price in ticks, lots).
    std::vector<std::pair<int64_t, int64_t>> levels(bool bid, int n) const;
    uint64_t events() const { return m_events; }
    uint64_t changes() const { return m_changes; } // raised whenever a resting size changes

private:
    int64_t drawLots();
    int64_t drawDistance();
    int64_t reference(bool bidSide) const;
    void addLimit(bool bid);
    void marketOrder(bool buy, int64_t timeNs, std::vector<Print>& prints);
    void cancel(bool bid);
    void trim();

    BookParams m_p;
    SplitMix m_rng;
    std::map<int64_t, int64_t> m_bids; // price → lots, best at the end
    std::map<int64_t, int64_t> m_asks; // price → lots, best at the start
    int64_t m_last;
    double m_mood = 0;
    int64_t m_anchor = 0;
    uint64_t m_events = 0;
    uint64_t m_changes = 0;
};

} // namespace quorvane::standin
