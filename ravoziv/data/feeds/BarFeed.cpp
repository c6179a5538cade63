// Daily bars and quote seeds for the engine's bar registry; see BarFeed.h.
#include "data/feeds/BarFeed.h"

#include "core/Logging.h"
#include "data/ServiceRequest.h"
#include "data/feeds/DailyBars.h"
#include "engine_bridge/EngineError.h"
#include "engine_bridge/EngineHandle.h"
#include "market/ChartFetchSymbol.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

namespace quorvane {

struct BarFeed::BatchQuote {
    QString symbol;
    double last = 0.0;
    double prevClose = 0.0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double volume = 0.0;
};

BarFeed::BarFeed(EngineHandle* engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_manager(sharedNetworkAccess()), m_refreshTimer(new QTimer(this)) {
    connect(m_refreshTimer, &QTimer::timeout, this, &BarFeed::refreshTick);
}

QString BarFeed::backendBaseUrl() { return serviceBaseUrl(); }

// The batch request still names these symbols, so quote seeds are their only bars; enqueue turns
// them away from the chart request.
bool BarFeed::isQuoteOnly(const QString& symbol) {
    static const QStringList quoteOnly = {QStringLiteral("DXY"), QStringLiteral("10Y"), QStringLiteral("GLD"),
                                          QStringLiteral("WTI"), QStringLiteral("BTC")};
    return quoteOnly.contains(symbol);
}

int64_t BarFeed::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

int64_t BarFeed::steadyNowMs() const { return m_steady(); }

void BarFeed::setTiming(const Timing& timing) {
    m_timing = timing;
    // Restarting applies the new interval at once, counted from now. A feed that was never started
    // stays stopped.
    if (m_refreshTimer->isActive())
        m_refreshTimer->start(m_timing.refreshMs);
}

bool BarFeed::isCoolingDown(const QString& symbol) const {
    const auto it = m_coolDownUntil.constFind(symbol);
    // The rest ends at the exact deadline, the same test enqueue makes, but an expired entry is
    // left in place here because this method is const.
    return it != m_coolDownUntil.constEnd() && steadyNowMs() < *it;
}

void BarFeed::setUniverse(const QStringList& symbols) {
    m_universe = symbols;
    // Repeats would be sent twice in the batch's symbol list. Symbols already queued or in flight
    // from an earlier universe are not withdrawn.
    m_universe.removeDuplicates();
}

void BarFeed::start() {
    if (m_universe.isEmpty())
        return;
    m_refreshTimer->start(m_timing.refreshMs);
    // The timer first fires only after a whole interval, so the first round is run by hand.
    refreshTick();
}

void BarFeed::refreshTick() {
    sendBatchQuotes();
    for (const QString& s : std::as_const(m_universe))
        enqueue(s);
    pump();
}

void BarFeed::ensureSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    // Joining the universe keeps the symbol in later refreshes; queuing it below fetches its
    // history without waiting for the next one.
    if (!m_universe.contains(symbol))
        m_universe.append(symbol);
    enqueue(symbol);
    pump();
}

void BarFeed::prepare(QNetworkRequest& request) const {
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("QuorvaneRavoziv/BarFeed"));
    attachBearer(request);
    request.setTransferTimeout(kTransferTimeoutMs);
}

void BarFeed::sendBatchQuotes() {
    if (m_universe.isEmpty())
        return;
    QUrl url(backendBaseUrl() + QStringLiteral("/api/panels/batch-quote"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbols"), m_universe.join(QLatin1Char(',')));
    url.setQuery(query);
    QNetworkRequest request(url);
    prepare(request);
    replyreader::readParsed(
        sharedGet(this, request), ReplyKind::BatchQuote, this, &BarFeed::parseBatchQuotes,
        [this](const ReplyEnd& end, const QList<BatchQuote>& quotes) { onBatchQuotes(end, quotes); });
}

void BarFeed::onBatchQuotes(const ReplyEnd& end, const QList<BatchQuote>& quotes) {
    if (!end.ok())
        return;
    // Bar times are in seconds, so the millisecond clock is divided here and a day below is 86400.
    const int64_t now = nowMs() / 1000;
    for (const BatchQuote& q : quotes) {
        // Written as a negated comparison so that a NaN price is refused along with zero and
        // negative ones.
        if (q.symbol.isEmpty() || !(q.last > 0.0) || !m_engine)
            continue;
        const uint64_t key = EngineHandle::seedForKey(q.symbol);
        size_t held = 0;
        try {
            held = m_engine->getDecimatedBars(3, key).size();
        } catch (...) {
            held = 0;
        }
        // A seed is at most two bars, so more than two means real history, which a quote must not
        // disturb. With two or fewer the seed is sent again with the newer quote.
        if (held > 2)
            continue;
        std::vector<QuorvaneBar> bars;
        // With prevClose 100, last 102 and no open, high or low, the seed is a flat bar at 100
        // dated a day back and a flat bar at 102 dated now. Without a previous close only the
        // second is sent.
        if (q.prevClose > 0.0)
            bars.push_back(feedBar(now - 86400, q.prevClose, q.prevClose, q.prevClose, q.prevClose, 0.0));
        bars.push_back(feedBar(now, q.open > 0.0 ? q.open : q.last, q.high > 0.0 ? q.high : q.last,
                                  q.low > 0.0 ? q.low : q.last, q.last, q.volume));
        try {
            m_engine->ingestBars(key, bars);
        } catch (...) {
            continue;
        }
        emit barsIngested(q.symbol, int(bars.size()));
    }
}

void BarFeed::enqueue(const QString& symbol) {
    if (symbol.isEmpty() || isQuoteOnly(symbol))
        return;
    // One symbol has at most one request waiting or running, so a refresh, a retry and
    // ensureSymbol may all ask for it freely.
    if (m_inFlight.contains(symbol) || m_queue.contains(symbol))
        return;
    const auto it = m_coolDownUntil.find(symbol);
    if (it != m_coolDownUntil.end()) {
        if (steadyNowMs() < *it)
            return;
        // Expired rests are dropped lazily, when the symbol is next asked for.
        m_coolDownUntil.erase(it);
    }
    m_queue.append(symbol);
}

void BarFeed::pump() {
    // Runs until four requests are out or the queue is empty. Whatever frees a slot must call pump
    // again, or waiting symbols sit until the next refresh.
    while (m_inFlight.size() <= kMaxInFlight - 1 && !m_queue.isEmpty()) {
        const QString symbol = m_queue.takeFirst();
        if (m_inFlight.contains(symbol))
            continue;
        m_inFlight.insert(symbol);
        fetchSymbol(symbol);
    }
}

void BarFeed::fetchSymbol(const QString& symbol) {
    QUrl url(backendBaseUrl() + QStringLiteral("/api/chart"));
    QUrlQuery query;
    // Only the request uses the mapped symbol; the queue, the counts, the prints and the engine
    // key all stay on the caller's symbol.
    query.addQueryItem(QStringLiteral("symbol"), chartFetchSymbol(symbol));
    query.addQueryItem(QStringLiteral("resolution"), QStringLiteral("1D"));
    query.addQueryItem(QStringLiteral("days"), QStringLiteral("800"));
    url.setQuery(query);
    QNetworkRequest request(url);
    prepare(request);
    // An answer whose print is the last one ingested is not parsed again; the print and the
    // parse are both the pool's work.
    const AnswerPrint lastPrint = m_lastBodyPrints.value(symbol);
    // The parsing lambda holds copies of the printer and the last print, so work on the pool reads
    // no member of the feed.
    replyreader::readParsed(
        sharedGet(this, request), ReplyKind::DailyBars, this,
        [printOf = m_printOf, lastPrint](const QByteArray& body) { return readDailyBars(body, printOf, lastPrint); },
        [this, symbol](const ReplyEnd& end, const DailyBars& daily) { onDailyBars(symbol, end, daily); });
}

// A body that is not the expected JSON yields an empty list, and missing numbers become 0, which
// onBatchQuotes takes as absent. The values are appended in the field order of BatchQuote, so the
// two must change together.
QList<BarFeed::BatchQuote> BarFeed::parseBatchQuotes(const QByteArray& body) {
    QList<BatchQuote> out;
    const QJsonArray quotes = QJsonDocument::fromJson(body).object().value(QLatin1String("quotes")).toArray();
    out.reserve(quotes.size());
    for (const QJsonValue& v : quotes) {
        const QJsonObject q = v.toObject();
        out.append({q.value(QLatin1String("symbol")).toString(), q.value(QLatin1String("last")).toDouble(0.0),
                    q.value(QLatin1String("prev_close")).toDouble(0.0), q.value(QLatin1String("open")).toDouble(0.0),
                    q.value(QLatin1String("high")).toDouble(0.0), q.value(QLatin1String("low")).toDouble(0.0),
                    q.value(QLatin1String("volume")).toDouble(0.0)});
    }
    return out;
}

void BarFeed::onDailyBars(const QString& symbol, const ReplyEnd& end, const DailyBars& daily) {
    // Must come first: enqueue ignores a symbol still marked in flight, so a retry would be
    // dropped and the slot never freed.
    m_inFlight.remove(symbol);
    if (!end.ok()) {
        recordFailure(symbol, end.errorText);
        return;
    }
    // An unchanged answer counts as a success and clears earlier failures, but nothing is ingested
    // and barsIngested is not emitted.
    if (daily.unchanged) {
        m_failureCounts.remove(symbol);
        pump();
        return;
    }
    if (!daily.object) {
        recordFailure(symbol, QStringLiteral("bad json"));
        return;
    }
    const std::vector<QuorvaneBar>& bars = daily.bars;
    if (bars.empty()) {
        recordFailure(symbol, QStringLiteral("no bars (skipped empty ingest)"));
        return;
    }
    const uint64_t key = EngineHandle::seedForKey(symbol);
    if (!m_engine) {
        recordFailure(symbol, QStringLiteral("ingestBars: no engine"));
        return;
    }
    try {
        m_engine->ingestBars(key, bars);
    } catch (const EngineError& e) {
        recordFailure(symbol, e.message);
        return;
    }
    // Stored only after the engine took the bars. Stored earlier, a failed ingest would make the
    // same body look unchanged on the retry, and its bars would never arrive.
    m_lastBodyPrints.insert(symbol, daily.print);
    m_failureCounts.remove(symbol);
    // The days the service sent without a price are a gap in the history, not days at 0.
    if (daily.unpriced > 0)
        logFormatted(LogLevel::Warn, "BarFeed: {} bars of {} left out (a price or the time missing, or high under low)",
                     daily.unpriced, symbol.toStdString());
    logFormatted(LogLevel::Info, "BarFeed: ingested {} real bars for {} (seed {})", int64_t(bars.size()),
                 symbol.toStdString(), key);
    emit barsIngested(symbol, int(bars.size()));
    pump();
}

// Counts failures in a row. With the default timing the first is retried after 5000 ms, the second
// after 15000 ms, and the third starts a rest of 300000 ms and emits fetchFailed. Each path ends
// in pump, since the failed request has freed a slot.
void BarFeed::recordFailure(const QString& symbol, const QString& reason) {
    const int n = m_failureCounts.value(symbol, 0) + 1;
    if (n >= 3) {
        // The count starts over, so after its rest the symbol again gets three attempts.
        m_failureCounts.remove(symbol);
        m_coolDownUntil.insert(symbol, steadyNowMs() + m_timing.coolDownMs);
        logFormatted(LogLevel::Warn, "BarFeed: {} failed {} attempts ({}) — cooling down 5m", symbol.toStdString(), n,
                     reason.toStdString());
        emit fetchFailed(symbol, reason);
        pump();
        return;
    }
    m_failureCounts.insert(symbol, n);
    const int delay = m_timing.retryBaseMs * (n == 1 ? 1 : 3);
    // If a refresh has queued the symbol in the meantime, enqueue makes this retry a no-op.
    // Passing this as context cancels the timer with the feed.
    QTimer::singleShot(delay, this, [this, symbol] {
        enqueue(symbol);
        pump();
    });
    pump();
}

} // namespace quorvane
