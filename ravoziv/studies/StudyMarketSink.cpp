// The market-data callbacks. Each builds its whole reply on the host side and copies no more
// than the caller's size over the caller's record, so a plug-in built against an older,
// shorter record gets the leading fields and nothing beyond them.
#include "studies/PluginSink.h"
#include "studies/StudyMarketFeed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace quorvane::studies {
namespace {

// Answers a plug-in's requests for host facts, depth, tape and gamma. The first ask for a stream
// reads the feed, converts the result into buffers in the sink's arena and marks the stream as
// taken. Later asks in the same compute only narrow that take, so they agree with each other and
// pointers handed out earlier keep their place. Invalid calls are refused before anything is
// written; other outcomes put a status in the record and return the same value. A price or gamma
// figure the host does not have goes out as NaN.
constexpr double kMarketNaN = std::numeric_limits<double>::quiet_NaN();

// The caller's size is read first because the copy overwrites it, and is put back afterwards so
// the record can be used for another call. If the caller's record is longer than the host's, its
// tail is left as it was.
template <class Reply>
int marketReply(Reply* out, Reply& reply, int status) {
    const uint32_t callerSize = out->size;
    reply.status = static_cast<uint32_t>(status);
    std::memcpy(out, &reply, std::min<size_t>(callerSize, sizeof(Reply)));
    out->size = callerSize;
    return status;
}

// Cuts by UTF-8 bytes, not characters, and always ends the text with a zero byte. The capacity
// must be at least 1, since the subtraction is unsigned and would wrap at 0.
void marketSymbolInto(char* dst, size_t cap, const QString& symbol) {
    const QByteArray utf8 = symbol.toUtf8();
    const size_t n = std::min<size_t>(static_cast<size_t>(utf8.size()), cap - 1);
    std::memcpy(dst, utf8.constData(), n);
    dst[n] = 0;
}

// Zero and negative values count as missing. NaN fails the comparison too and stays NaN.
double marketPositiveOrNaN(double v) { return v > 0.0 ? v : kMarketNaN; }

// Touches nothing but the status, so the rest of the caller's record keeps what it held before the
// call.
template <class Reply>
int marketHostFailed(Reply* out) {
    if (out->size >= 8)
        out->status = XQ_HOST_FAILED;
    return XQ_HOST_FAILED;
}

} // namespace

int marketSinkHostInfo(XqSink* sink, XqHostInfo* out) {
    // Host info needs neither an arena nor a symbol, so it can be asked with no instrument bound.
    // Its smallest accepted record is 16 bytes, against 8 for the streams.
    if (!sinkIsLive(sink) || !out || out->size < 16)
        return XQ_INVALID;
    XqHostInfo r{};
    r.abi_major = 1;
    r.abi_minor = 2;
    r.features = StudyMarketFeed::instance().fedBits();
#ifdef QUORVANE_APP_VERSION
    const char* version = QUORVANE_APP_VERSION;
#else
    const char* version = "dev";
#endif
    // The record starts zeroed and the copy stops one byte short, so a long version text is still
    // terminated.
    std::strncpy(r.app_version, version, sizeof r.app_version - 1);
    // These must match the limits the callbacks below apply to an ask, because a plug-in may size
    // its requests by them.
    r.depth_cap = 256;
    r.tape_cap = StudyMarketFeed::kRing;
    r.gamma_cap = 512;
    const uint32_t callerSize = out->size;
    std::memcpy(out, &r, std::min<size_t>(callerSize, sizeof r));
    out->size = callerSize;
    return XQ_OK;
}

int marketSinkDepth(XqSink* sink, XqDepth* out, uint32_t maxLevels) {
    if (!sinkIsLive(sink) || !out || out->size < 8)
        return XQ_INVALID;
    try {
        XqDepth r{};
        r.size = sizeof r;
        r.best_bid = r.best_ask = r.mid = r.tick = kMarketNaN;
        r.age_ms = -1;
        StudyMarketArena* a = sink->arena;
        if (!a)
            return marketReply(out, r, XQ_NO_ARENA);
        if (!a->hasSymbol)
            return marketReply(out, r, XQ_NO_SYMBOL);
        // An ask of 0 or above 256 is treated as 256, so 300 gives 256 and 10 stays 10.
        const size_t cap = maxLevels >= 1 && maxLevels <= 256 ? maxLevels : 256;
        if (!a->depthTaken) {
            // Set before the read, so a miss is also remembered and the feed is not asked again in
            // this compute.
            a->depthTaken = true;
            a->depth = StudyMarketFeed::instance().readDepth(a->symbol);
            if (!a->depth.found || !a->depth.book) {
                a->depthStatus = XQ_NO_DATA;
            } else if (a->depth.receivedMs <= 0) {
                a->depthAgeMs = -1;
                a->depthStatus = XQ_STALE;
            } else {
                a->depthAgeMs = marketNowMs() - a->depth.receivedMs;
                const MarketDepthBook& b = *a->depth.book;
                // Exactly 5000 ms is still current and 5001 is stale. Age is tested before the
                // crossed mark, so an old crossed book is reported as stale.
                if (a->depthAgeMs > 5000) {
                    a->depthStatus = XQ_STALE;
                } else if (b.crossed) {
                    a->depthStatus = XQ_CROSSED;
                } else {
                    a->depthStatus = XQ_OK;
                    const size_t nb = std::min(cap, b.bids.size());
                    const size_t na = std::min(cap, b.asks.size());
                    for (size_t i = 0; i < nb; ++i)
                        a->bids.push_back({b.bids[i].first, b.bids[i].second});
                    for (size_t i = 0; i < na; ++i)
                        a->asks.push_back({b.asks[i].first, b.asks[i].second});
                    // Strict comparisons let equal prices pass as ordered. A side that is already
                    // in order skips the sort, and a sorted one keeps equal prices in their
                    // original sequence.
                    auto desc = [](const XqDepthLevel& x, const XqDepthLevel& y) { return x.price > y.price; };
                    auto asc = [](const XqDepthLevel& x, const XqDepthLevel& y) { return x.price < y.price; };
                    if (!std::is_sorted(a->bids.begin(), a->bids.end(), desc))
                        std::stable_sort(a->bids.begin(), a->bids.end(), desc);
                    if (!std::is_sorted(a->asks.begin(), a->asks.end(), asc))
                        std::stable_sort(a->asks.begin(), a->asks.end(), asc);
                }
            }
        }
        if (a->depthStatus == XQ_NO_DATA)
            return marketReply(out, r, XQ_NO_DATA);
        const MarketDepthBook* b = a->depth.book.get();
        marketSymbolInto(r.symbol, sizeof r.symbol, a->depth.symbol);
        r.age_ms = a->depthAgeMs;
        if (b && b->sidesFixed)
            r.flags |= 2u;
        if (b && b->crossed)
            r.flags |= 4u;
        // Stale and crossed replies end here with symbol, age and flags filled in, but with no
        // levels and with prices still NaN. Past this point the book pointer is not null, because
        // the good status is set only when a book was found.
        if (a->depthStatus != XQ_OK)
            return marketReply(out, r, a->depthStatus);
        // The first take sets the upper bound: after a take of 10, an ask for 3 gets 3 and an ask
        // for 256 gets 10.
        r.bid_count = std::min(a->bids.size(), cap);
        r.ask_count = std::min(a->asks.size(), cap);
        r.bids = r.bid_count ? a->bids.data() : nullptr;
        r.asks = r.ask_count ? a->asks.data() : nullptr;
        r.best_bid = marketPositiveOrNaN(b->bestBid);
        r.best_ask = marketPositiveOrNaN(b->bestAsk);
        r.mid = marketPositiveOrNaN(b->mid);
        r.tick = marketPositiveOrNaN(b->tick);
        // Counted against the full book, not the arena's copy. With 400 bids, 6 asks and a cap of
        // 10 that is 390 + 0 = 390.
        r.withheld = static_cast<uint32_t>((b->bids.size() - r.bid_count) + (b->asks.size() - r.ask_count));
        if (r.withheld != 0)
            r.flags |= 1u;
        return marketReply(out, r, XQ_OK);
    } catch (const std::bad_alloc&) {
        return marketHostFailed(out);
    }
}

int marketSinkTape(XqSink* sink, XqTape* out, uint32_t maxPrints) {
    if (!sinkIsLive(sink) || !out || out->size < 8)
        return XQ_INVALID;
    try {
        XqTape r{};
        r.size = sizeof r;
        r.age_ms = -1;
        StudyMarketArena* a = sink->arena;
        if (!a)
            return marketReply(out, r, XQ_NO_ARENA);
        if (!a->hasSymbol)
            return marketReply(out, r, XQ_NO_SYMBOL);
        const size_t cap = maxPrints >= 1 && maxPrints <= StudyMarketFeed::kRing ? maxPrints : StudyMarketFeed::kRing;
        if (!a->tapeTaken) {
            a->tapeTaken = true;
            StudyMarketFeed::instance().readTape(a->symbol, cap, a->tape);
            for (const MarketTapePrint& p : a->tape.prints)
                a->prints.push_back({p.timeMs, p.price, p.size, p.buy ? 1u : 2u, 0u});
        }
        if (!a->tape.found)
            return marketReply(out, r, XQ_NO_DATA);
        const size_t n = std::min(a->prints.size(), cap);
        // A narrower ask than the take gets the newest prints of the same buffer.
        r.prints = n ? a->prints.data() + (a->prints.size() - n) : nullptr;
        r.count = n;
        r.aged_out = a->tape.agedOut;
        r.withheld = a->tape.ringCount - n;
        if (r.withheld)
            r.flags |= 1u;
        if (a->tape.gap)
            r.flags |= 2u;
        // Dated by the last print, which is the newest. A print stamped ahead of the clock gives
        // age 0 instead of a negative one, and with no usable time the age stays -1.
        if (n && a->prints.back().time_ms > 0)
            r.age_ms = std::max<int64_t>(0, marketNowMs() - a->prints.back().time_ms);
        marketSymbolInto(r.symbol, sizeof r.symbol, a->tape.symbol);
        return marketReply(out, r, XQ_OK);
    } catch (const std::bad_alloc&) {
        return marketHostFailed(out);
    }
}

int marketSinkGamma(XqSink* sink, XqGamma* out, uint32_t maxStrikes) {
    if (!sinkIsLive(sink) || !out || out->size < 8)
        return XQ_INVALID;
    try {
        XqGamma r{};
        r.size = sizeof r;
        r.total_gex = r.zero_dte_share = r.spot = kMarketNaN;
        r.as_of_age_ms = r.copy_age_ms = -1;
        StudyMarketArena* a = sink->arena;
        if (!a)
            return marketReply(out, r, XQ_NO_ARENA);
        if (!a->hasSymbol)
            return marketReply(out, r, XQ_NO_SYMBOL);
        const size_t cap = maxStrikes >= 1 && maxStrikes <= 512 ? maxStrikes : 512;
        if (!a->gammaTaken) {
            a->gammaTaken = true;
            StudyMarketFeed::instance().readGamma(a->symbol, cap, a->gamma);
            if (a->gamma.found) {
                const MarketGamma& g = *a->gamma.gamma;
                a->gammaSpot = g.spot > 0 ? g.spot : 0.0;
                for (size_t i = 0; i < a->gamma.windowCount; ++i) {
                    const MarketGammaStrike& s = g.strikes[a->gamma.windowStart + i];
                    // The leg marks apply to the whole profile. In a present leg a 0 is passed on
                    // as measured; in an absent leg every strike gets NaN.
                    a->strikes.push_back({s.strike, s.netGex, g.perSide ? s.callGex : kMarketNaN,
                                          g.perSide ? s.putGex : kMarketNaN, g.volumeLeg ? s.netGexVol : kMarketNaN,
                                          g.zeroDteLeg ? s.zeroDteGex : kMarketNaN});
                }
                for (const MarketGammaLevel& l : g.lines) {
                    XqGammaLevel x{};
                    x.price = l.price;
                    // Kinds 0 to 4 pass through and any other value, negative ones included,
                    // becomes 9.
                    x.kind = l.kind >= 0 && l.kind <= 4 ? static_cast<uint32_t>(l.kind) : 9u;
                    marketSymbolInto(x.name, sizeof x.name, l.label);
                    a->lines.push_back(x);
                }
            }
        }
        if (!a->gamma.found)
            return marketReply(out, r, XQ_NO_DATA);
        const MarketGamma& g = *a->gamma.gamma;
        const size_t m = std::min(a->strikes.size(), cap);
        size_t start = 0;
        // A narrower ask than the take places a smaller window around spot within the kept
        // strikes. The temporary list carries strike prices alone, with the gamma fields set to 0.
        if (m != a->strikes.size()) {
            std::vector<MarketGammaStrike> view;
            view.reserve(a->strikes.size());
            for (const XqGammaStrike& s : a->strikes)
                view.push_back({s.strike, 0, 0, 0, 0, 0});
            start = gammaWindowStart(view.size(), m, view.data(), a->gammaSpot);
        }
        // Points into the arena's buffer and copies nothing, so a narrowed reply shares its
        // strikes with the earlier ones.
        r.strikes = m ? a->strikes.data() + start : nullptr;
        r.strike_count = m;
        r.levels = a->lines.empty() ? nullptr : a->lines.data();
        r.level_count = a->lines.size();
        if (g.hasTotalGex)
            r.total_gex = g.totalGex;
        if (g.zeroDteShare >= 0)
            r.zero_dte_share = g.zeroDteShare;
        r.spot = marketPositiveOrNaN(g.spot);
        r.regime = static_cast<uint32_t>(g.regime);
        const int64_t now = marketNowMs();
        r.as_of_ms = g.asOfMs;
        r.as_of_age_ms = g.asOfMs > 0 ? now - g.asOfMs : -1;
        r.copy_age_ms = g.receivedMs > 0 ? std::max<int64_t>(0, now - g.receivedMs) : -1;
        // Adds what this ask leaves out of the take to what was already dropped before it. A take
        // of 10 from 40 strikes, then narrowed to 4, reports 6 + 30 = 36.
        r.strikes_dropped = static_cast<uint32_t>(a->strikes.size() - m) + a->gamma.dropped;
        r.lines_dropped = g.linesDropped;
        // One flag covers both kinds of loss, so the two counts are needed to tell dropped strikes
        // from dropped lines.
        if (r.strikes_dropped || r.lines_dropped)
            r.flags |= 1u;
        if (g.volumeLeg)
            r.flags |= 2u;
        if (g.zeroDteLeg)
            r.flags |= 4u;
        if (g.perSide)
            r.flags |= 8u;
        marketSymbolInto(r.symbol, sizeof r.symbol, a->gamma.symbol);
        return marketReply(out, r, XQ_OK);
    } catch (const std::bad_alloc&) {
        return marketHostFailed(out);
    }
}

} // namespace quorvane::studies
