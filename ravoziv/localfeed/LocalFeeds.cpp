// The loopback feeds and the payload rules; see LocalFeeds.h.
#include "localfeed/LocalFeeds.h"

#include "data/TradeJournalStore.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalMarketCache.h"
#include "market/NewYorkClock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>

namespace quorvane {

QJsonValue redactWalk(const QJsonValue& value, int& counter, int depth) {
    if (depth > kRedactMaxDepth) {
        ++counter;
        return QJsonValue::Null;
    }
    if (value.isObject()) {
        const QJsonObject in = value.toObject();
        QJsonObject out;
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (LocalDataServer::isCredentialKey(it.key())) {
                ++counter;
                continue;
            }
            out.insert(it.key(), redactWalk(it.value(), counter, depth + 1));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& element : value.toArray())
            out.append(redactWalk(element, counter, depth + 1));
        return out;
    }
    return value;
}

void stampAge(QJsonObject& object, int64_t asOfMs, int64_t nowMs, int staleAfterMs) {
    const int64_t age = nowMs - asOfMs;
    object.insert(QStringLiteral("asOfMs"), qint64(asOfMs));
    object.insert(QStringLiteral("ageMs"), qint64(age));
    if (staleAfterMs > 0) {
        object.insert(QStringLiteral("staleAfterMs"), staleAfterMs);
        object.insert(QStringLiteral("stale"), age < 0 || age > staleAfterMs);
    }
    if (age < 0)
        object.insert(QStringLiteral("clockDisagreement"), true);
}

void insertBestQuote(QJsonObject& object, const LocalQuote& q, const char* bidKey, const char* bidSizeKey,
                     const char* askKey, const char* askSizeKey) {
    if (q.bid > 0) {
        object.insert(QLatin1String(bidKey), q.bid);
        object.insert(QLatin1String(bidSizeKey), q.bidSize);
    }
    if (q.ask > 0) {
        object.insert(QLatin1String(askKey), q.ask);
        object.insert(QLatin1String(askSizeKey), q.askSize);
    }
}

QString localFeedProvenanceClass(const QString& account, const QString& source) {
    if (source.compare(QLatin1String("SIM_THEO"), Qt::CaseInsensitive) == 0 ||
        account.compare(QLatin1String("SIM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("simulated");
    if (!source.isEmpty())
        return QStringLiteral("imported");
    if (account.compare(QLatin1String("LIVE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("live");
    return QStringLiteral("paper");
}

bool localFeedIsSimulated(const QString& account, const QString& source) {
    const QString kind = localFeedProvenanceClass(account, source);
    return kind == QLatin1String("simulated") || kind == QLatin1String("paper");
}

LocalFeedResult produceQuotesFeed(const LocalMarketCache& cache, int64_t now) {
    LocalFeedResult r;
    const QStringList symbols = cache.symbols();
    if (symbols.isEmpty()) {
        r.reason = QStringLiteral("No prints or depth have reached the terminal yet. Open a chart or a DOM on the "
                                  "symbols you want and they show up here.");
        return r;
    }
    QJsonArray rows;
    int64_t oldest = 0;
    for (const QString& symbol : symbols) {
        LocalQuote q;
        if (!cache.quote(symbol, &q))
            continue;
        QJsonObject row{{QStringLiteral("symbol"), q.symbol}};
        int64_t asOf = 0;
        if (q.hasTrade) {
            row.insert(QStringLiteral("last"), q.lastPrice);
            row.insert(QStringLiteral("lastSize"), q.lastSize);
            row.insert(QStringLiteral("lastAggressor"), q.lastBuy ? QStringLiteral("buy") : QStringLiteral("sell"));
            row.insert(QStringLiteral("lastAtMs"), qint64(q.lastTradeMs));
            asOf = std::max<int64_t>(q.lastTradeMs, 0);
        }
        if (q.hasBook) {
            insertBestQuote(row, q, "bid", "bidSize", "ask", "askSize");
            row.insert(QStringLiteral("bookAtMs"), qint64(q.bookMs));
            if (q.crossed)
                row.insert(QStringLiteral("crossedFrame"), true);
            asOf = std::max(asOf, q.bookMs);
        }
        if (const LocalMarketCache::Entry* e = cache.entry(symbol); e && e->tapeStarted && e->prints > 0)
            row.insert(QStringLiteral("tape"),
                       QJsonObject{{QStringLiteral("delta"), e->buyVolume - e->sellVolume},
                                   {QStringLiteral("buyVolume"), e->buyVolume},
                                   {QStringLiteral("sellVolume"), e->sellVolume},
                                   {QStringLiteral("prints"), qint64(e->prints)},
                                   {QStringLiteral("sinceMs"), qint64(e->tapeSinceMs)},
                                   {QStringLiteral("windowMs"), qint64(now - e->tapeSinceMs)}});
        if (asOf != 0) {
            stampAge(row, asOf, now, kQuotesStaleAfterMs);
            oldest = oldest == 0 ? asOf : std::min(oldest, asOf);
        }
        rows.append(row);
    }
    if (rows.isEmpty()) {
        r.reason = QStringLiteral("Nothing has printed on the symbols the terminal is watching yet.");
        return r;
    }
    r.available = true;
    r.count = int(rows.size());
    r.data = rows;
    r.asOfMs = oldest;
    if (oldest > 0)
        r.asOfBasis = QStringLiteral("The OLDEST row in this set. The envelope reads fresh only when every symbol "
                                     "does; each row carries its own asOfMs, ageMs and stale verdict, so judge a "
                                     "symbol by its row.");
    return r;
}

TradeFilter fillsFeedFilter() {
    TradeFilter f;
    f.excludeAccount = QStringLiteral("SIM");
    f.excludeSource = QStringLiteral("SIM_THEO");
    f.includeOpen = true;
    return f;
}

LocalFeedResult produceFillsFeed(const TradeJournalStore& store, int64_t now) {
    const int64_t windowStart = futuresTradeDayStartMs(now);
    struct Row {
        int64_t unixMs;
        QJsonObject row;
    };
    QList<Row> rows;
    for (const RoundTripTrade& trip : store.trades(fillsFeedFilter())) {
        for (const bool entry : {true, false}) {
            for (const TradeFill& fill : entry ? trip.entryFills : trip.exitFills) {
                if (fill.unixMs < windowStart)
                    continue;
                QJsonObject row{
                    {QStringLiteral("tradeId"), trip.id},
                    {QStringLiteral("symbol"), trip.symbol},
                    {QStringLiteral("account"), trip.account},
                    {QStringLiteral("source"), fill.source.isEmpty() ? QJsonValue() : QJsonValue(fill.source)},
                    {QStringLiteral("provenance"), localFeedProvenanceClass(trip.account, fill.source)},
                    {QStringLiteral("simulated"), localFeedIsSimulated(trip.account, fill.source)},
                    {QStringLiteral("leg"), entry ? QStringLiteral("entry") : QStringLiteral("exit")},
                    {QStringLiteral("side"), fill.qty < 0 ? QStringLiteral("sell") : QStringLiteral("buy")},
                    {QStringLiteral("qty"), std::abs(fill.qty)},
                    {QStringLiteral("price"), fill.price},
                    {QStringLiteral("multiplier"), trip.multiplier},
                    {QStringLiteral("unixMs"), fill.unixMs},
                    {QStringLiteral("fee"),
                     fill.feeSource == FeeSource::Unverified ? QJsonValue() : QJsonValue(fill.fee)},
                    {QStringLiteral("feeBasis"), fill.feeSource == FeeSource::Reported    ? QStringLiteral("reported")
                                                 : fill.feeSource == FeeSource::Estimated ? QStringLiteral("estimated")
                                                                                          : QStringLiteral("unknown")},
                    {QStringLiteral("tripOpen"), trip.closeMs < 1},
                };
                if (fill.intentPrice > 0)
                    row.insert(QStringLiteral("intentPrice"), fill.intentPrice);
                if (!fill.orderId.isEmpty())
                    row.insert(QStringLiteral("orderId"), fill.orderId);
                rows.append({fill.unixMs, row});
            }
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.unixMs < b.unixMs; });
    const bool cut = rows.size() > kFillsRowCap;
    if (cut)
        rows.remove(0, rows.size() - kFillsRowCap);
    QJsonArray data;
    int64_t latest = 0;
    for (const Row& r : rows) {
        data.append(r.row);
        latest = std::max(latest, r.unixMs);
    }
    LocalFeedResult r;
    r.available = true;
    r.data = data;
    r.count = int(data.size());
    r.asOfMs = latest;
    if (latest > 0)
        r.asOfBasis = QStringLiteral("The most recent fill in the window. A quiet market and a dead feed look the "
                                     "same on this endpoint — check /quotes for a live tape.");
    r.excluded = {QStringLiteral("Sim Gym drill fills (account \"SIM\")."),
                  QStringLiteral("Synthetic option legs (fill source \"SIM_THEO\") — simulation, not fills."),
                  QStringLiteral("Any fill before this trade day started (windowStartMs %1).").arg(windowStart)};
    if (cut)
        r.excluded.append(QStringLiteral("This day ran past my cap: only the newest %1 fills are here.").arg(kFillsRowCap));
    return r;
}

} // namespace quorvane
