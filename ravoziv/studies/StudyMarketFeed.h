// Live market data for plug-in studies: a process-wide store the shell fills with depth
// books, trade prints and gamma profiles, and the callbacks through which a plug-in reads the
// instrument bound to its computing thread. Nothing is stored until a plug-in study type was
// registered (the consumer gate). The feed mutex and an entry's mutex are never held together.
#pragma once

#include "quorvane_study_sdk.h"

#include <QString>
#include <QtCore/qcontainerfwd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {
struct GexStrike;
struct GexSummary;
struct RavozivGexLevel;
} // namespace quorvane

namespace quorvane::studies {

// The feed's own copy of a parsed book (the shell converts its depth frames into it).
struct MarketDepthBook {
    std::vector<std::pair<double, double>> bids; // best first as parsed
    std::vector<std::pair<double, double>> asks;
    double bestBid = 0.0;
    double bestAsk = 0.0;
    double mid = 0.0;
    double tick = 0.0;
    bool sidesFixed = false;
    bool crossed = false;
};
using MarketDepthBookPtr = std::shared_ptr<const MarketDepthBook>;

struct MarketTrade {
    QString symbol;
    double price = 0.0;
    double size = 0.0;
    bool buy = false;
};

struct MarketTapePrint {
    int64_t timeMs = 0;
    double price = 0.0;
    double size = 0.0;
    bool buy = false;
};

struct MarketGammaStrike {
    double strike = 0, netGex = 0, callGex = 0, putGex = 0, netGexVol = 0, zeroDteGex = 0;
};
struct MarketGammaLevel {
    double price = 0.0;
    int32_t kind = 0;
    QString label;
};

// The publisher's view of a gamma payload.
struct MarketGammaInput {
    struct Strike {
        double strike = 0, netGex = 0, callGex = 0, putGex = 0, callGexVol = 0, putGexVol = 0, netGexVol = 0,
               zeroDteGex = 0;
    };
    std::vector<Strike> strikes;
    std::vector<MarketGammaLevel> levels;
    QString regime;
    double zeroDteShare = -1.0;
    double spot = 0.0;
    double totalGex = 0.0;
    bool hasTotalGex = false;
    QString updatedAt;
};

struct MarketGamma {
    std::vector<MarketGammaStrike> strikes;
    std::vector<MarketGammaLevel> lines;
    uint32_t strikesDropped = 0;
    uint32_t linesDropped = 0;
    double totalGex = 0.0;
    bool hasTotalGex = false;
    double zeroDteShare = -1.0;
    double spot = 0.0;
    int32_t regime = 0;
    bool perSide = false;
    bool volumeLeg = false;
    bool zeroDteLeg = false;
    int64_t asOfMs = 0;
    int64_t receivedMs = 0;
};
using MarketGammaPtr = std::shared_ptr<const MarketGamma>;

struct MarketDepthRead {
    bool found = false;
    QString symbol;
    MarketDepthBookPtr book;
    int64_t receivedMs = 0;
};
struct MarketTapeRead {
    bool found = false;
    QString symbol;
    uint64_t agedOut = 0;
    uint64_t ringCount = 0;
    bool gap = false;
    std::vector<MarketTapePrint> prints;
};
struct MarketGammaRead {
    bool found = false;
    QString symbol;
    MarketGammaPtr gamma;
    size_t windowStart = 0;
    size_t windowCount = 0;
    uint32_t dropped = 0;
};

// One plug-in study's per-compute snapshot of the three streams.
struct StudyMarketArena {
    QString symbol;
    bool hasSymbol = false;
    bool depthTaken = false;
    int depthStatus = XQ_NO_DATA;
    int64_t depthAgeMs = -1;
    MarketDepthRead depth;
    std::vector<XqDepthLevel> bids, asks;
    bool tapeTaken = false;
    MarketTapeRead tape;
    std::vector<XqTapePrint> prints;
    bool gammaTaken = false;
    double gammaSpot = 0.0;
    MarketGammaRead gamma;
    std::vector<XqGammaStrike> strikes;
    std::vector<XqGammaLevel> lines;

    void begin();
};

class StudyMarketFeed {
public:
    static constexpr size_t kRing = 4096;
    static constexpr size_t kMaxEntries = 32;

    struct SymbolEntry {
        QString symbol;
        bool gap = false;
        int64_t lastTouchMs = 0;
        std::atomic<uint8_t> depthPresent{0}, tapePresent{0}, gammaPresent{0};
        std::mutex lock;
        MarketDepthBookPtr book;
        int64_t bookReceivedMs = 0;
        std::vector<MarketTapePrint> ring;
        size_t next = 0;
        size_t fill = 0;
        uint64_t agedOut = 0;
        MarketGammaPtr gamma;
        // Publish order per stream, so a lookup by root takes the most recently fed contract.
        uint64_t published[3] = {0, 0, 0};
    };
    enum class Stream { Depth, Tape, Gamma };

    static StudyMarketFeed& instance();

    void openGate() { m_gate.store(true); }
    void closeGate() { m_gate.store(false); }
    bool gateOpen() const { return m_gate.load(); }
    // Empties the table and the flags (self-check and tests).
    void reset();

    void publishDepthBook(const QString& symbol, MarketDepthBookPtr book, int64_t receivedMs);
    void publishTradeBatch(const std::vector<MarketTrade>& ticks, int64_t batchMs);
    void publishGamma(const QString& symbol, const MarketGammaInput& gamma, int64_t receivedMs);
    // The gamma fan-out's form: the shared records of one decoded document.
    void publishGamma(const QString& symbol, const QList<GexStrike>& strikes, const QList<RavozivGexLevel>& levels,
                      const GexSummary& summary, int64_t receivedMs);

    MarketDepthRead readDepth(const QString& symbol);
    void readTape(const QString& symbol, size_t maxPrints, MarketTapeRead& out);
    void readGamma(const QString& symbol, size_t maxStrikes, MarketGammaRead& out);

    uint32_t fedBits() const;
    uint64_t evictions() const;

private:
    StudyMarketFeed() = default;
    std::shared_ptr<SymbolEntry> entryFor(const QString& symbol, int64_t publishMs);
    std::shared_ptr<SymbolEntry> findEntry(const QString& symbol, Stream stream);

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<SymbolEntry>> m_table;
    uint64_t m_evicted = 0;
    uint64_t m_order = 0;
    std::atomic<bool> m_gate{false};
    std::atomic<bool> m_depthFed{false}, m_tapeFed{false}, m_gammaFed{false};
};

size_t gammaWindowStart(size_t count, size_t window, const MarketGammaStrike* strikes, double spot);

// The market-data callbacks of the table (host info, depth, tape, gamma).
int marketSinkHostInfo(XqSink* sink, XqHostInfo* out);
int marketSinkDepth(XqSink* sink, XqDepth* out, uint32_t maxLevels);
int marketSinkTape(XqSink* sink, XqTape* out, uint32_t maxPrints);
int marketSinkGamma(XqSink* sink, XqGamma* out, uint32_t maxStrikes);

// Wall clock in ms, or the fixed test clock when one is set.
int64_t marketNowMs();
void setMarketNowMsForTest(int64_t ms);

} // namespace quorvane::studies
