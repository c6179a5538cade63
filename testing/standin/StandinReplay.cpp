// The stand-in's recorded market for replays: the seeded prints of a synthetic minute, the
// books kept each second from the live book, the seeded books of the minutes before it, and
// the "/replay/depth" and "/replay/depth/episodes" answers built from them on request.
#include "StandinServer.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <numbers>

#include "HttpService.h"
#include "market/FloorDiv.h"
#include "market/SessionClock.h"

namespace quorvane::standin {

namespace {

using testkit::HttpReply;
using testkit::HttpRequestRecord;

constexpr int64_t kNsPerSec = 1000000000;
constexpr int64_t kSecondMs = 1000;
// Four is the least minutePrints can work with: the open, and one print to end each of its three
// legs.
constexpr int kMinPrintsPerMinute = 4;
constexpr int kMaxPrintsPerMinute = 240;
// One request of depth covers at most the service's 15 minutes; the episodes a whole drill.
constexpr int64_t kDepthWindowCapMs = 900000;
constexpr int64_t kEpisodeWindowCapMs = int64_t(kRegularSessionMinutes) * 60000;
constexpr size_t kMaxDepthSnapshots = 5000;
constexpr int64_t kEpisodeGapMs = 5000;

int64_t replayWallNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

// The message is put between the quotes as it stands, without escaping, so it must hold no quote
// or backslash.
HttpReply replayError(int status, const QString& message) {
    return HttpReply::json("{\"error\":\"" + message.toUtf8() + "\"}", status);
}

// The window is half open: a book at fromMs belongs to it, one at toMs does not.
struct ReplayWindow {
    QString symbol;
    int64_t fromMs = 0;
    int64_t toMs = 0;
    bool clamped = false;
};

// The symbol and window of a replay request, the window held to `capMs`; false with the reply
// to send when the request is unusable.
bool readReplayWindow(const HttpRequestRecord& request, int64_t capMs, ReplayWindow* out, HttpReply* refusal) {
    out->symbol = request.queryItem(QStringLiteral("symbol"));
    if (out->symbol.isEmpty()) {
        *refusal = replayError(400, QStringLiteral("missing symbol"));
        return false;
    }
    // A missing parameter reads as empty text, which fails the number parse and so gets the same
    // 400 as a malformed one.
    bool fromOk = false, toOk = false;
    out->fromMs = request.queryItem(QStringLiteral("from")).toLongLong(&fromOk);
    out->toMs = request.queryItem(QStringLiteral("to")).toLongLong(&toOk);
    if (!fromOk || !toOk || out->fromMs <= 0 || out->toMs <= out->fromMs) {
        *refusal = replayError(400, QStringLiteral("bad window"));
        return false;
    }
    // The start is kept and the end pulled in. With a cap of 900000, a window from 1000000 to
    // 3000000 becomes 1000000 to 1900000 and is marked clamped, which the reply passes on.
    if (out->toMs - out->fromMs > capMs) {
        out->toMs = out->fromMs + capMs;
        out->clamped = true;
    }
    return true;
}

// Levels arrive as price steps and lots. They become prices and sizes here, so the integer form is
// kept up to the last moment.
QByteArray bookSideJson(const std::vector<std::pair<int64_t, int64_t>>& levels, const SymbolMarket& m) {
    QByteArray out = "[";
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i)
            out += ',';
        out += "{\"price\":" + decimalText(m.priceOf(levels[i].first), m.priceDecimals()) +
               ",\"size\":" + decimalText(double(levels[i].second) * m.lotSize(), m.sizeDecimals()) + "}";
    }
    return out + "]";
}

} // namespace

// Builds a minute's trades from its bar alone: a path in whole price steps from the open through
// both extremes to the close, then sizes, times and sides laid over it. The prints are appended to
// out, so a caller that reuses the vector clears it first.
void SymbolMarket::minutePrints(const Bar& b, std::vector<Trade>& out) const {
    const auto steps = [this](double price) { return int64_t(std::llround(price / m_step)); };
    // The high is held to at least the low because std::clamp below is undefined when its bounds
    // are crossed.
    const int64_t lo = steps(b.low), hi = std::max(lo, steps(b.high));
    const int64_t first = std::clamp(steps(b.open), lo, hi), last = std::clamp(steps(b.close), lo, hi);
    const bool up = last >= first;
    // A rising minute visits the low before the high, a falling one the high before the low. Open
    // 100, low 98, high 105 and close 103 give the leg ends 98, 105, 103.
    const int64_t legEnds[3] = {up ? lo : hi, up ? hi : lo, last};
    const int64_t lots = std::max<int64_t>(1, std::llround(b.volume / m_spec.lotSize));
    const double lotsPerPrint = std::max(1.0, m_spec.meanLots * 0.9);
    const int n =
        int(std::clamp<int64_t>(std::llround(double(lots) / lotsPerPrint), kMinPrintsPerMinute, kMaxPrintsPerMinute));
    // The generator is seeded from the symbol's key and the minute, so asking for the same bar
    // again yields the same prints. bookSnapshots relies on this when it rebuilds a path on
    // request.
    SplitMix r(SplitMix::mix(m_key ^ 0x7A9E5C3B1D2F4E68ULL, static_cast<uint64_t>(b.time)));

    // The prints after the open, shared by the three legs by their length, one at least each.
    int perLeg[3];
    // The extra 1 per leg keeps total above zero in a flat minute. In the example the legs measure
    // 3, 8 and 3, total 14.
    int64_t from = first, total = 0;
    for (int i = 0; i < 3; ++i) {
        total += std::llabs(legEnds[i] - from) + 1;
        from = legEnds[i];
    }
    int given = 0;
    from = first;
    for (int i = 0; i < 3; ++i) {
        perLeg[i] = std::max(1, int(double(n - 1) * double(std::llabs(legEnds[i] - from) + 1) / double(total)));
        given += perLeg[i];
        from = legEnds[i];
    }
    // Rounding down leaves prints over, and lifting a leg to one print can use too many; the
    // longest leg absorbs either. With n = 21 the example gives 4, 11 and 4, and the one left
    // makes 12.
    int* longest = std::max_element(perLeg, perLeg + 3);
    *longest = std::max(1, *longest + (n - 1 - given));
    const int count = 1 + perLeg[0] + perLeg[1] + perLeg[2];

    std::vector<int64_t> path;
    path.reserve(size_t(count));
    path.push_back(first);
    from = first;
    for (int leg = 0; leg < 3; ++leg) {
        const int64_t to = legEnds[leg];
        const double amplitude = 0.35 * double(std::llabs(to - from)) + 1.0;
        for (int j = 1; j <= perLeg[leg]; ++j) {
            // The last print of a leg lands exactly on its end, so the bar's low, high and close
            // are each printed whatever the noise did before.
            if (j == perLeg[leg]) {
                path.push_back(to);
                break;
            }
            const double f = double(j) / double(perLeg[leg]);
            // The sine is near zero at both ends of the leg and largest in the middle, so the
            // noise fades out as the path nears a turning point.
            const double wander = (2.0 * r.uniform() - 1.0) * amplitude * std::sin(std::numbers::pi * f);
            path.push_back(std::clamp<int64_t>(std::llround(double(from) + double(to - from) * f + wander), lo, hi));
        }
        from = to;
    }

    // Sizes add up to the minute's volume, each print at least one lot.
    std::vector<double> weights(path.size());
    double weightSum = 0;
    for (double& w : weights)
        weightSum += (w = r.exponential() + 0.2);
    // With fewer lots than prints nothing is spare and each print keeps its single lot, so the
    // sizes then add up to the number of prints.
    const int64_t spare = std::max<int64_t>(0, lots - int64_t(path.size()));
    int64_t handed = 0;
    const int64_t base = b.time * kNsPerSec;
    // The jitter uses at most 0.8 of a slot, so times rise from print to print. At 240 prints a
    // slot is 250 ms, leaving at least about 50 ms between neighbours.
    const double slot = 60.0 * double(kNsPerSec) / double(path.size());
    bool lastBuy = up;
    for (size_t k = 0; k < path.size(); ++k) {
        int64_t extra = int64_t(std::floor(double(spare) * weights[k] / weightSum));
        // Shares are rounded down, so the last print takes what remains: 10 spare lots over three
        // equal weights go out as 3, 3 and 4.
        if (k + 1 == path.size())
            extra = spare - handed;
        handed += extra;
        // Microsecond times, one print per slot of the minute, never two at one instant.
        const int64_t t = (base + int64_t((double(k) + 0.8 * r.uniform()) * slot)) / 1000 * 1000;
        // The side follows the tick: up is a buy, down a sale, and an unchanged price repeats the
        // side before it.
        if (k > 0)
            lastBuy = path[k] > path[k - 1] ? true : (path[k] < path[k - 1] ? false : lastBuy);
        out.push_back({t, priceOf(path[k]), double(1 + extra) * m_spec.lotSize, lastBuy});
    }
}

BookSnapshot SymbolMarket::seededBook(const Bar& minute, const std::vector<Trade>& prints, int64_t secondMs) const {
    // The touch sits where the path last printed: a buy lifted the offer, a sale hit the bid.
    const Trade* last = nullptr;
    // Stopping at the first later print requires the prints in time order, as minutePrints
    // delivers them. A print within the millisecond of secondMs still counts.
    for (const Trade& t : prints) {
        if (t.timeNs / 1000000 > secondMs)
            break;
        last = &t;
    }
    // Before the first print the book is centred on the open, and the direction of the whole
    // minute decides which side of it is the touch.
    const int64_t centre = std::llround((last ? last->price : minute.open) / m_step);
    const bool lifted = last ? last->buy : minute.close >= minute.open;
    const int64_t bestBid = lifted ? centre - 1 : centre;
    const int64_t bestAsk = lifted ? centre : centre + 1;
    const uint64_t minuteKey = SplitMix::mix(m_key ^ 0x3C6EF372FE94F82BULL, static_cast<uint64_t>(minute.time));
    // The level draw depends on minute and price, so a price keeps its character for the minute,
    // while the moment draw varies it by up to 15 percent each second. With a mean of 10 lots, the
    // touch shows about 4 to 22.
    const auto lotsAt = [&](int64_t price, int depth) {
        SplitMix level(SplitMix::mix(minuteKey, static_cast<uint64_t>(price)));
        SplitMix moment(SplitMix::mix(minuteKey ^ static_cast<uint64_t>(secondMs), static_cast<uint64_t>(price)));
        const double lots =
            m_spec.meanLots * (1.2 + 0.3 * depth) * (0.4 + 1.2 * level.uniform()) * (0.85 + 0.3 * moment.uniform());
        return std::max<int64_t>(1, std::llround(lots));
    };
    BookSnapshot s;
    s.timeMs = secondMs;
    for (int i = 0; i < kBookLevels; ++i) {
        // Bids stop at one price step, so a very low price gives a shorter bid side and no zero or
        // negative levels.
        if (bestBid - i >= 1)
            s.bids.emplace_back(bestBid - i, lotsAt(bestBid - i, i));
        s.asks.emplace_back(bestAsk + i, lotsAt(bestAsk + i, i));
    }
    return s;
}

std::vector<BookSnapshot> SymbolMarket::bookSnapshots(int64_t fromMs, int64_t toMs, int64_t nowMs, size_t maxBooks,
                                                      bool* truncated) const {
    std::vector<BookSnapshot> out;
    if (truncated)
        *truncated = false;
    if (m_spec.kind != AssetKind::Future)
        return out;
    // Rounds the start up to a whole second: 12001 becomes 13000, while 12000 stays, which is why
    // 1 is taken off before the division.
    const int64_t first = (floorDiv(std::max(fromMs, nowMs - kBookRetentionMs) - 1, kSecondMs) + 1) * kSecondMs;
    // The end is exclusive, so 1 is added to let a book at the clock's current millisecond in.
    // Seconds beyond the symbol's clock are left out.
    const int64_t end = std::min(toMs, m_clockNs / 1000000 + 1);
    if (first >= end)
        return out;
    std::map<int64_t, Bar> minutes;
    forEachMinute(floorDiv(first, 60000), floorDiv(end - 1, 60000) + 1,
                  [&minutes](const Bar& b) { minutes.emplace(floorDiv(b.time, 60), b); });
    // No real minute has this value, so the first seeded second builds a path. Later seconds of
    // that minute reuse it.
    int64_t pathMinute = INT64_MIN;
    std::vector<Trade> path;
    // The live book comes from the one record the depth service also answers from; a second
    // the record does not hold is seeded from the minute's path.
    auto recorded = std::lower_bound(m_books.cbegin(), m_books.cend(), first,
                                     [](const BookRecord& r, int64_t t) { return r.timeMs < t; });
    for (int64_t t = first; t < end; t += kSecondMs) {
        // Records and seconds both move forward, so one cursor serves the whole loop. A record
        // counts only if its time is exactly the second asked for.
        while (recorded != m_books.cend() && recorded->timeMs < t)
            ++recorded;
        const bool kept = recorded != m_books.cend() && recorded->timeMs == t;
        const auto bar = minutes.find(floorDiv(t, 60000));
        if (!kept && bar == minutes.end())
            continue;
        // Tested after a book is known to be due, so truncated means at least one was left out,
        // not merely that the limit was reached.
        if (out.size() >= maxBooks) {
            if (truncated)
                *truncated = true;
            break;
        }
        if (kept) {
            BookSnapshot snap;
            snap.timeMs = t;
            for (int i = 0; i < std::min<int>(recorded->bidCount, kBookLevels); ++i)
                snap.bids.emplace_back(recorded->bidSteps[i], recorded->bidLots[i]);
            for (int i = 0; i < std::min<int>(recorded->askCount, kBookLevels); ++i)
                snap.asks.emplace_back(recorded->askSteps[i], recorded->askLots[i]);
            out.push_back(std::move(snap));
            continue;
        }
        if (bar->first != pathMinute) {
            pathMinute = bar->first;
            path.clear();
            minutePrints(bar->second, path);
        }
        out.push_back(seededBook(bar->second, path, t));
    }
    return out;
}

HttpReply StandinServer::replayDepthReply(const HttpRequestRecord& request) {
    // This option turns away requests that carry an authorization header; those without one go on.
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return replayError(401, QStringLiteral("invalid or expired token"));
    ReplayWindow w;
    HttpReply refusal;
    if (!readReplayWindow(request, kDepthWindowCapMs, &w, &refusal))
        return refusal;
    pump();
    const int64_t nowNs = replayWallNowNs();
    SymbolMarket& m = m_market->symbol(w.symbol);
    // bookSnapshots stops at the symbol's own clock, so the symbol is brought up to the present
    // before it is asked.
    m.advanceTo(nowNs, nullptr);
    bool truncated = false;
    const std::vector<BookSnapshot> books =
        m.bookSnapshots(w.fromMs, w.toMs, nowNs / 1000000, kMaxDepthSnapshots, &truncated);
    QByteArray body = "{\"symbol\":" + jsonString(w.symbol) + ",\"from\":" + QByteArray::number(qlonglong(w.fromMs)) +
                      ",\"to\":" + QByteArray::number(qlonglong(w.toMs)) + ",\"snapshots\":[";
    for (size_t i = 0; i < books.size(); ++i) {
        if (i)
            body += ',';
        body += "{\"t\":" + QByteArray::number(qlonglong(books[i].timeMs)) +
                ",\"bids\":" + bookSideJson(books[i].bids, m) + ",\"asks\":" + bookSideJson(books[i].asks, m) + "}";
    }
    body += "],\"count\":" + QByteArray::number(qulonglong(books.size())) +
            ",\"truncated\":" + (truncated ? "true" : "false") + ",\"clamped\":" + (w.clamped ? "true" : "false") + "}";
    return HttpReply::json(body);
}

// The resting liquidity of the window as episodes: one per price and run of snapshots that
// show it without a gap of more than five seconds, with the largest size it showed.
HttpReply StandinServer::replayDepthEpisodesReply(const HttpRequestRecord& request) {
    if (m_options.refuseAuth && request.hasHeader("authorization"))
        return replayError(401, QStringLiteral("invalid or expired token"));
    ReplayWindow w;
    HttpReply refusal;
    if (!readReplayWindow(request, kEpisodeWindowCapMs, &w, &refusal))
        return refusal;
    pump();
    const int64_t nowNs = replayWallNowNs();
    SymbolMarket& m = m_market->symbol(w.symbol);
    m.advanceTo(nowNs, nullptr);
    // The limit is one book per second of the largest window, so it cannot cut the list short and
    // no truncated flag is needed.
    const std::vector<BookSnapshot> books =
        m.bookSnapshots(w.fromMs, w.toMs, nowNs / 1000000, size_t(kEpisodeWindowCapMs / kSecondMs), nullptr);
    // A t0 of zero marks an episode not yet begun. Snapshot times are above zero because the
    // window's start is.
    struct Open {
        int64_t t0 = 0, t1 = 0, lots = 0;
    };
    // Bids and asks share this map, so a price that passes from one side to the other within the
    // gap stays one episode.
    std::map<int64_t, Open> open;
    QByteArray episodes;
    int count = 0;
    const auto emitEpisode = [&](int64_t price, const Open& e) {
        if (count++)
            episodes += ',';
        episodes += "{\"p\":" + decimalText(m.priceOf(price), m.priceDecimals()) +
                    ",\"s\":" + QByteArray::number(qlonglong(std::llround(double(e.lots) * m.lotSize()))) +
                    ",\"t0\":" + QByteArray::number(qlonglong(e.t0)) +
                    ",\"t1\":" + QByteArray::number(qlonglong(e.t1)) + "}";
    };
    for (const BookSnapshot& s : books)
        for (const auto* side : {&s.bids, &s.asks})
            for (const auto& [price, lots] : *side) {
                Open& e = open[price];
                // A price last seen at 10000 and again at 15000 continues; if it returns at 16000,
                // the old episode is written out and a new one starts.
                if (e.t0 != 0 && s.timeMs - e.t1 > kEpisodeGapMs) {
                    emitEpisode(price, e);
                    e = Open{};
                }
                if (e.t0 == 0)
                    e.t0 = s.timeMs;
                e.t1 = s.timeMs;
                e.lots = std::max(e.lots, lots);
            }
    // Episodes still open at the end of the window are written last, in price order, after those
    // closed along the way.
    for (const auto& [price, e] : open)
        emitEpisode(price, e);
    return HttpReply::json(
        "{\"symbol\":" + jsonString(w.symbol) + ",\"from\":" + QByteArray::number(qlonglong(w.fromMs)) +
        ",\"to\":" + QByteArray::number(qlonglong(w.toMs)) + ",\"episodes\":[" + episodes +
        "],\"count\":" + QByteArray::number(count) + ",\"clamped\":" + (w.clamped ? "true" : "false") + "}");
}

} // namespace quorvane::standin
