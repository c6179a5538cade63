// The feed's table, its publishers and its readers. Books and gamma profiles are immutable
// once published and shared by reference, so a reader copies only the capped part it hands out,
// outside the entry lock; tape prints are copied under it.
#include "studies/StudyMarketFeed.h"

#include "market/FuturesSymbols.h"
#include "market/GexRecords.h"
#include "studies/StudySymbolScope.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::studies {
namespace {

// Zero means no override, so the clock cannot be pinned at 0 itself; any other value replaces the
// system time in marketNowMs.
std::atomic<int64_t> gMarketFixedNow{0};

int streamIndex(StudyMarketFeed::Stream s) { return static_cast<int>(s); }

} // namespace

int64_t marketNowMs() {
    const int64_t fixed = gMarketFixedNow.load();
    return fixed != 0 ? fixed : QDateTime::currentMSecsSinceEpoch();
}

void setMarketNowMsForTest(int64_t ms) { gMarketFixedNow.store(ms); }

// Rebinds the arena to the symbol bound at this moment and empties what an earlier round left.
// Depth goes back to "no data" with age -1, so an old status cannot pass for a fresh one.
void StudyMarketArena::begin() {
    symbol = studyBoundSymbolRef();
    hasSymbol = !symbol.isEmpty();
    depthTaken = tapeTaken = gammaTaken = false;
    depthStatus = XQ_NO_DATA;
    depthAgeMs = -1;
    depth = {};
    gammaSpot = 0.0;
    tape.found = false;
    tape.prints.clear();
    gamma.found = false;
    // Drops this arena's reference, so an old gamma profile is not kept alive from here.
    gamma.gamma.reset();
    bids.clear();
    asks.clear();
    prints.clear();
    strikes.clear();
    lines.clear();
}

StudyMarketFeed& StudyMarketFeed::instance() {
    static StudyMarketFeed feed;
    return feed;
}

// Entries are held by shared pointer, so one that a reader or publisher already holds outlives the
// clear, though later lookups no longer find it.
void StudyMarketFeed::reset() {
    std::lock_guard lock(m_lock);
    m_table.clear();
    m_evicted = 0;
    m_order = 0;
    m_depthFed = m_tapeFed = m_gammaFed = false;
}

// Bit 1 is depth, 2 is tape and 4 is gamma, so depth and gamma without tape give 5. A bit means
// the stream was stored at least once since the last reset; it stays set after an eviction or a
// withdrawn gamma profile.
uint32_t StudyMarketFeed::fedBits() const {
    return (m_depthFed.load() ? 1u : 0u) | (m_tapeFed.load() ? 2u : 0u) | (m_gammaFed.load() ? 4u : 0u);
}

uint64_t StudyMarketFeed::evictions() const {
    std::lock_guard lock(m_lock);
    return m_evicted;
}

// Finds the exact symbol or creates its entry, evicting the least recently touched one when the
// table is full. Search and insert share one lock, so two publishers cannot create the same symbol
// twice. The returned pointer stays valid even if the entry is evicted meanwhile.
std::shared_ptr<StudyMarketFeed::SymbolEntry> StudyMarketFeed::entryFor(const QString& symbol, int64_t publishMs) {
    std::lock_guard lock(m_lock);
    for (auto& e : m_table) {
        if (e->symbol == symbol) {
            e->lastTouchMs = publishMs;
            return e;
        }
    }
    if (m_table.size() >= kMaxEntries) {
        auto oldest = m_table.begin();
        for (auto it = m_table.begin(); it != m_table.end(); ++it)
            if ((*it)->lastTouchMs < (*oldest)->lastTouchMs)
                oldest = it;
        // Only evictions that lose tape prints count, because that count decides the gap mark of
        // later entries.
        if ((*oldest)->tapePresent.load())
            ++m_evicted;
        m_table.erase(oldest);
    }
    auto e = std::make_shared<SymbolEntry>();
    e->symbol = symbol;
    // The evicted symbols are not remembered, so once any tape has been lost, each new entry is
    // marked: its symbol may be one whose earlier prints are gone.
    e->gap = m_evicted != 0;
    e->lastTouchMs = publishMs;
    m_table.push_back(e);
    return e;
}

// A closed gate, empty symbol, non-positive time or null book leaves the previous book in place.
// The receive time also serves as the touch time for eviction.
void StudyMarketFeed::publishDepthBook(const QString& symbol, MarketDepthBookPtr book, int64_t receivedMs) {
    if (!gateOpen() || symbol.isEmpty() || receivedMs <= 0 || !book)
        return;
    auto e = entryFor(symbol, receivedMs);
    {
        std::lock_guard lock(e->lock);
        e->book = std::move(book);
        e->bookReceivedMs = receivedMs;
    }
    {
        // The order stamps are guarded by the table lock, not the entry lock, because findEntry
        // compares them across entries. The two locks are taken one after the other and never
        // nested, which rules out a deadlock between them.
        std::lock_guard lock(m_lock);
        e->published[streamIndex(Stream::Depth)] = ++m_order;
    }
    // Set last, with release order, so a lookup that sees the flag also sees the stored data.
    e->depthPresent.store(1, std::memory_order_release);
    m_depthFed = true;
}

// Handles the batch in runs of equal neighbouring symbols, so each run costs one lookup and one
// entry lock. A, A, B, A makes three runs; a run with an empty symbol is skipped.
void StudyMarketFeed::publishTradeBatch(const std::vector<MarketTrade>& ticks, int64_t batchMs) {
    if (!gateOpen() || batchMs <= 0 || ticks.empty())
        return;
    bool stored = false;
    size_t i = 0;
    while (i < ticks.size()) {
        size_t j = i + 1;
        while (j < ticks.size() && ticks[j].symbol == ticks[i].symbol)
            ++j;
        if (!ticks[i].symbol.isEmpty()) {
            auto e = entryFor(ticks[i].symbol, batchMs);
            {
                std::lock_guard lock(e->lock);
                // The ring is allocated on the first print, so symbols with only depth or gamma
                // carry none.
                if (e->ring.empty())
                    e->ring.resize(kRing);
                for (size_t k = i; k < j; ++k) {
                    if (e->fill == kRing)
                        ++e->agedOut;
                    else
                        ++e->fill;
                    // Each print takes the batch time, and next is the slot to write. Once the
                    // ring is full that slot holds the oldest print, which is overwritten and
                    // counted in agedOut.
                    e->ring[e->next] = MarketTapePrint{batchMs, ticks[k].price, ticks[k].size, ticks[k].buy};
                    e->next = (e->next + 1) % kRing;
                }
            }
            {
                std::lock_guard lock(m_lock);
                e->published[streamIndex(Stream::Tape)] = ++m_order;
            }
            e->tapePresent.store(1, std::memory_order_release);
            stored = true;
        }
        i = j;
    }
    if (stored)
        m_tapeFed = true;
}

// Picks the run of window strikes whose midpoint lies nearest to spot; strikes must be in
// ascending order. With 90, 95, 100, 105, 110, a window of 3 and spot 104, the midpoints 95, 100,
// 105 are 9, 4 and 1 away, so the start is 2. Ties keep the lower start.
size_t gammaWindowStart(size_t count, size_t window, const MarketGammaStrike* strikes, double spot) {
    // Written as a negated comparison so that a NaN spot also yields 0.
    if (window == 0 || window >= count || !(spot > 0.0))
        return 0;
    size_t best = 0;
    double bestDist = std::numeric_limits<double>::infinity();
    for (size_t s = 0; s + window <= count; ++s) {
        const double mid = (strikes[s].strike + strikes[s + window - 1].strike) / 2.0;
        const double d = std::abs(mid - spot);
        if (d < bestDist) {
            bestDist = d;
            best = s;
        }
    }
    return best;
}

// Builds the whole profile before taking any lock, then swaps the pointer in, so readers see
// either the old profile or the new one.
void StudyMarketFeed::publishGamma(const QString& symbol, const MarketGammaInput& in, int64_t receivedMs) {
    if (!gateOpen() || receivedMs <= 0 || symbol.isEmpty())
        return;
    auto g = std::make_shared<MarketGamma>();
    std::vector<MarketGammaStrike> all;
    all.reserve(in.strikes.size());
    // The leg flags are gathered over all strikes, before the cut below, so they may be set by a
    // strike that is not kept.
    for (const auto& s : in.strikes) {
        all.push_back({s.strike, s.netGex, s.callGex, s.putGex, s.netGexVol, s.zeroDteGex});
        g->perSide = g->perSide || s.callGex != 0.0 || s.putGex != 0.0;
        g->volumeLeg = g->volumeLeg || s.callGexVol != 0.0 || s.putGexVol != 0.0 || s.netGexVol != 0.0;
        g->zeroDteLeg = g->zeroDteLeg || s.zeroDteGex != 0.0;
    }
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.strike < b.strike; });
    constexpr size_t kKeep = 512;
    size_t start = 0;
    // With 600 strikes, 512 around spot stay and 88 count as dropped. Without a positive spot the
    // lowest 512 stay.
    if (all.size() > kKeep)
        start = gammaWindowStart(all.size(), kKeep, all.data(), in.spot);
    const size_t keep = std::min(all.size(), kKeep);
    g->strikes.assign(all.begin() + static_cast<ptrdiff_t>(start), all.begin() + static_cast<ptrdiff_t>(start + keep));
    g->strikesDropped = static_cast<uint32_t>(all.size() - keep);
    const size_t lines = std::min<size_t>(in.levels.size(), 64);
    g->lines.assign(in.levels.begin(), in.levels.begin() + static_cast<ptrdiff_t>(lines));
    g->linesDropped = static_cast<uint32_t>(in.levels.size() - lines);
    g->regime = in.regime == QLatin1String("positive") ? 1 : in.regime == QLatin1String("negative") ? 2 : 0;
    g->zeroDteShare = in.zeroDteShare;
    g->spot = in.spot;
    g->totalGex = in.totalGex;
    g->hasTotalGex = in.hasTotalGex;
    if (!in.updatedAt.isEmpty()) {
        // The format with milliseconds is tried first, then the one without; text that fits
        // neither gives 0.
        QDateTime t = QDateTime::fromString(in.updatedAt, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QDateTime::fromString(in.updatedAt, Qt::ISODate);
        g->asOfMs = t.isValid() ? t.toMSecsSinceEpoch() : 0;
    }
    g->receivedMs = receivedMs;

    // A profile with neither strikes nor lines withdraws the symbol's gamma. It looks for an
    // existing entry only, so it neither creates one nor evicts another.
    if (g->strikes.empty() && g->lines.empty()) {
        std::shared_ptr<SymbolEntry> e;
        {
            std::lock_guard lock(m_lock);
            for (auto& x : m_table)
                if (x->symbol == symbol)
                    e = x;
        }
        if (e) {
            // Later gamma lookups now pass over this entry and may settle on another contract of
            // the root. A reader that already found it can meet a null profile, which readGamma
            // checks for.
            e->gammaPresent.store(0, std::memory_order_release);
            std::lock_guard lock(e->lock);
            e->gamma.reset();
        }
        return;
    }
    auto e = entryFor(symbol, receivedMs);
    {
        std::lock_guard lock(e->lock);
        e->gamma = std::move(g);
    }
    {
        std::lock_guard lock(m_lock);
        e->published[streamIndex(Stream::Gamma)] = ++m_order;
    }
    e->gammaPresent.store(1, std::memory_order_release);
    m_gammaFed = true;
}

void StudyMarketFeed::publishGamma(const QString& symbol, const QList<GexStrike>& strikes,
                                   const QList<RavozivGexLevel>& levels, const GexSummary& summary,
                                   int64_t receivedMs) {
    if (!gateOpen())
        return; // nothing is converted for a feed no plug-in reads
    MarketGammaInput in;
    in.strikes.reserve(static_cast<size_t>(strikes.size()));
    for (const GexStrike& s : strikes)
        in.strikes.push_back(
            {s.strike, s.netGex, s.callGex, s.putGex, s.callGexVol, s.putGexVol, s.netGexVol, s.zeroDteGex});
    in.levels.reserve(static_cast<size_t>(levels.size()));
    for (const RavozivGexLevel& l : levels)
        in.levels.push_back({l.price, l.kind, l.label});
    in.regime = summary.regime;
    in.zeroDteShare = summary.zeroDtePct;
    in.spot = summary.spot;
    in.totalGex = summary.totalGex;
    in.hasTotalGex = summary.hasTotalGex;
    in.updatedAt = summary.updatedAt;
    publishGamma(symbol, in, receivedMs);
}

// Considers only entries that hold the wanted stream: the exact symbol first, then a
// case-insensitive match, then the same-root contract whose stream was published last. A symbol
// with tape but no depth can therefore get its depth from another contract, and the readers report
// the symbol actually used.
std::shared_ptr<StudyMarketFeed::SymbolEntry> StudyMarketFeed::findEntry(const QString& symbol, Stream stream) {
    if (symbol.isEmpty())
        return nullptr;
    auto present = [stream](const SymbolEntry& e) {
        switch (stream) {
        case Stream::Depth:
            return e.depthPresent.load(std::memory_order_acquire) != 0;
        case Stream::Tape:
            return e.tapePresent.load(std::memory_order_acquire) != 0;
        case Stream::Gamma:
            return e.gammaPresent.load(std::memory_order_acquire) != 0;
        }
        return false;
    };
    std::lock_guard lock(m_lock);
    std::shared_ptr<SymbolEntry> hit;
    for (auto& e : m_table)
        if (e->symbol == symbol && present(*e))
            hit = e;
    if (!hit) {
        std::shared_ptr<SymbolEntry> byRoot;
        for (auto& e : m_table) {
            if (!present(*e))
                continue;
            if (e->symbol.compare(symbol, Qt::CaseInsensitive) == 0) {
                hit = e;
                break;
            }
            // Several contracts of one root (an expiring and the next): the one fed last is
            // the one the trader is watching.
            if (tradeSymbolMatches(symbol, e->symbol) &&
                (!byRoot || e->published[streamIndex(stream)] > byRoot->published[streamIndex(stream)]))
                byRoot = e;
        }
        if (!hit)
            hit = byRoot;
    }
    // Reading counts as a touch, so a symbol still being read is not evicted merely because its
    // publisher went quiet.
    if (hit)
        hit->lastTouchMs = marketNowMs();
    return hit;
}

MarketDepthRead StudyMarketFeed::readDepth(const QString& symbol) {
    MarketDepthRead r;
    auto e = findEntry(symbol, Stream::Depth);
    if (!e)
        return r;
    std::lock_guard lock(e->lock);
    r.found = true;
    r.symbol = e->symbol;
    r.book = e->book;
    r.receivedMs = e->bookReceivedMs;
    return r;
}

// When nothing is found, only found and prints are reset; the other fields keep earlier values, so
// check found first.
void StudyMarketFeed::readTape(const QString& symbol, size_t maxPrints, MarketTapeRead& out) {
    out.found = false;
    out.prints.clear();
    auto e = findEntry(symbol, Stream::Tape);
    if (!e)
        return;
    std::lock_guard lock(e->lock);
    if (e->fill == 0)
        return;
    out.found = true;
    out.symbol = e->symbol;
    out.agedOut = e->agedOut;
    out.ringCount = e->fill;
    out.gap = e->gap;
    const size_t k = std::min(maxPrints, e->fill);
    // Steps back k slots from the next write position, adding kRing first so the unsigned
    // subtraction cannot wrap. In a ring of 8 with next 2 and k 3 it starts at 7 and reads 7, 0,
    // 1, oldest first.
    size_t at = (e->next + kRing - k) % kRing;
    for (size_t i = 0; i < k; ++i) {
        out.prints.push_back(e->ring[at]);
        at = (at + 1) % kRing;
    }
}

// Hands out the shared profile with a start and count into its strikes instead of copying them.
// Those indexes fit only this profile, not one read later.
void StudyMarketFeed::readGamma(const QString& symbol, size_t maxStrikes, MarketGammaRead& out) {
    out = {};
    auto e = findEntry(symbol, Stream::Gamma);
    if (!e)
        return;
    {
        std::lock_guard lock(e->lock);
        out.gamma = e->gamma;
        out.symbol = e->symbol;
    }
    if (!out.gamma)
        return;
    out.found = true;
    const size_t count = out.gamma->strikes.size();
    out.windowCount = std::min(maxStrikes, count);
    out.windowStart = 0;
    if (maxStrikes < count && out.windowCount > 0 && out.gamma->spot > 0)
        out.windowStart = gammaWindowStart(count, out.windowCount, out.gamma->strikes.data(), out.gamma->spot);
    // Adds the strikes cut at publishing to those outside this window: 600 published and 40 asked
    // for give 88 + 472 = 560.
    out.dropped = out.gamma->strikesDropped + static_cast<uint32_t>(count - out.windowCount);
}

} // namespace quorvane::studies
