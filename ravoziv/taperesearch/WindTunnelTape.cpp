// The wind tunnel's recorded tape; see WindTunnelTape.h.
#include "taperesearch/WindTunnelTape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

#include "studies/WindTunnel.h"

namespace quorvane::windtunnel {

// Turns a lookback into page requests and their replies into one bar series. The page span found
// here feeds layOutPages; readPage then adds each reply to a shared pending list, and mergePages
// sorts and filters that list once the replies are in. The caller owns the list and the first-hand
// flag between calls.
int64_t pageSpanFor(const QString& timeframe) {
    for (const PageSpan& row : kTfPages)
        if (timeframe == QLatin1String(row.timeframe))
            return row.seconds;
    return 0;
}

std::vector<Page> layOutPages(int64_t nowSec, int64_t barSeconds, int weeks, int64_t pageSpan) {
    std::vector<Page> pages;
    if (barSeconds <= 0 || pageSpan <= 0)
        return pages;
    // The bar now forming starts at `end`, so no page reaches it.
    const int64_t end = nowSec / barSeconds * barSeconds;
    // A lookback below one week counts as one; 604800 is a week in seconds.
    const int64_t start = end - int64_t(std::max(weeks, 1)) * 604800;
    // The oldest page is cut short at `start`. 13 weeks of 5m bars are 91 days, so they make one
    // page of 60 days and one of 31.
    for (int64_t to = end; to > start; to -= pageSpan)
        pages.emplace_back(std::max(to - pageSpan, start), to);
    return pages;
}

bool readPage(const QByteArray& body, const Page& page, std::vector<PendingBar>& pending, bool& firstHand) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QJsonArray ohlc = o.value(QLatin1String("ohlc")).toArray();
    const QJsonObject provenance = o.value(QLatin1String("provenance")).toObject();
    const QJsonValue stated = provenance.value(QLatin1String("first_hand"));
    // The flag is only ever cleared here, so the caller must set it to true before the first page.
    // A reply that states nothing leaves it alone; any stated value other than true clears it.
    if (!ohlc.isEmpty() && !stated.isUndefined() && !(stated.isBool() && stated.toBool()))
        firstHand = false;
    for (const QJsonValue& v : ohlc) {
        const QJsonObject e = v.toObject();
        int64_t t = int64_t(e.value(QLatin1String("time")).toDouble(0));
        // Times this large are taken as milliseconds: 1780000000000 becomes 1780000000.
        if (t > 100000000000LL)
            t /= 1000;
        // The end is excluded, so a bar on the border of two pages is taken from just one of them.
        if (t < page.first || t >= page.second)
            continue;
        studies::Bar b;
        b.time = t;
        b.open = e.value(QLatin1String("open")).toDouble(0);
        b.high = e.value(QLatin1String("high")).toDouble(0);
        b.low = e.value(QLatin1String("low")).toDouble(0);
        b.close = e.value(QLatin1String("close")).toDouble(0);
        // A missing or non-numeric price was read as 0 and is rejected here.
        if (!(b.open > 0 && b.high > 0 && b.low > 0 && b.close > 0 && b.high >= b.low))
            continue;
        b.rawClose = b.close;
        b.volume = e.value(QLatin1String("volume")).toDouble(0);
        b.buyVolume = e.value(QLatin1String("buy_volume")).toDouble(0);
        b.sellVolume = e.value(QLatin1String("sell_volume")).toDouble(0);
        pending.emplace_back(b, e.value(QLatin1String("source")).toString() == QLatin1String("trades"));
    }
    return true;
}

std::vector<studies::Bar> mergePages(std::vector<PendingBar>& pending, int64_t& leftOut) {
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingBar& a, const PendingBar& b) { return a.first.time < b.first.time; });
    pending.erase(std::unique(pending.begin(), pending.end(),
                              [](const PendingBar& a, const PendingBar& b) { return a.first.time == b.first.time; }),
                  pending.end());
    // With no first-hand bar this stays at the maximum, and the loop below keeps the whole series.
    int64_t firstHandStart = std::numeric_limits<int64_t>::max();
    for (const PendingBar& e : pending)
        if (e.second) {
            firstHandStart = e.first.time;
            break;
        }
    std::vector<studies::Bar> kept;
    kept.reserve(pending.size());
    int64_t dropped = 0;
    // Where the recorded feed has bars, another feed's are its fill-ins, not the tape.
    for (const PendingBar& e : pending) {
        // With another feed's bars at 100 and 220 and a first-hand bar at 160, 100 and 160 stay
        // and 220 is dropped.
        if (e.second || e.first.time < firstHandStart)
            kept.push_back(e.first);
        else
            ++dropped;
    }
    // Swapping with an empty vector also releases the memory, which clear() need not do.
    std::vector<PendingBar>().swap(pending);
    leftOut = dropped + int64_t(studies::tunnel::dropForeignBars(kept, 0.02));
    return kept;
}

} // namespace quorvane::windtunnel
