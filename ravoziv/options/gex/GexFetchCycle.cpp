// The gamma fetch cycle; see GexFetchCycle.h. Failures are counted under the symbol that was
// asked for, replies under the symbol they name, and the status text is kept per symbol.
#include "options/gex/GexFetchCycle.h"

#include "market/SteadyClock.h"

#include "core/Logging.h"
#include "data/ChartHistoryReader.h"
#include "core/Translation.h"
#include "data/gamma/GexSymbol.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quorvane {
namespace {

// Polls gamma for the wanted symbols one request at a time and keeps the results in a cache that
// the surfaces are refreshed from. fetchGex, run by the timer or a token change, rebuilds the
// queue; pumpGexQueue sends one symbol, and the reply and failure handlers each call it again
// until the queue is empty. A refused request asks for a new token and tries the morning capture
// on a second fetcher. Session paths run beside the queue, each on a fetcher of its own.
QString gexCycleNumberOrNull(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    return v.isDouble() ? QString::number(v.toDouble(), 'f', 2) : QStringLiteral("null");
}

// One bar's (time, close) as QJsonValue::toDouble reads them: a number as its double, anything
// else (or nothing) as 0.
void gexAppendPathPoint(double time, double close, QList<QPointF>& points) {
    // A bar lacking either value arrives here as 0 and is dropped. Seconds become milliseconds:
    // 1700000000 is stored as x = 1700000000000.
    if (time > 0 && close > 0)
        points.append(QPointF(time * 1000.0, close));
}

void gexAppendPathPoint(const QJsonObject& bar, QList<QPointF>& points) {
    gexAppendPathPoint(bar.value(QLatin1StringView("time")).toDouble(), bar.value(QLatin1StringView("close")).toDouble(),
                       points);
}

double gexKeyedNumber(const ChartHistoryReader::BarKey& key, int member) {
    const uint64_t bits = key.bits[member];
    // The kind tells how the 64 raw bits are to be read: 1 as signed, 2 as unsigned, 3 as the bit
    // pattern of a double, which memcpy reinterprets without breaking aliasing rules. Other kinds
    // give 0, and the bar is then dropped.
    switch (key.kinds[member]) {
    case 1:
        return double(int64_t(bits));
    case 2:
        return double(bits);
    case 3: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default:
        return 0.0;
    }
}

int64_t gexCycleIsoMs(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    // 0 stands for a time that could not be read.
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

} // namespace

GexFetchCycle::GexFetchCycle(QObject* parent) : QObject(parent) {
    m_gexFetcher = new PanelDataFetcher(this);
    // A separate fetcher lets the morning capture load while the main queue moves on to its next
    // symbol.
    m_fallbackFetcher = new PanelDataFetcher(this);
    connect(m_gexFetcher, &PanelDataFetcher::fetched, this, &GexFetchCycle::onGexFetched);
    connect(m_gexFetcher, &PanelDataFetcher::failed, this, &GexFetchCycle::onGexFailed);
    connect(m_fallbackFetcher, &PanelDataFetcher::fetched, this, &GexFetchCycle::onFreeGexFetched);
    connect(m_fallbackFetcher, &PanelDataFetcher::failed, this, &GexFetchCycle::onFreeGexFailed);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &GexFetchCycle::fetchGex);
}

GexFetchCycle::~GexFetchCycle() = default;

void GexFetchCycle::setRetryPolicy(const PanelDataFetcher::RetryPolicy& policy) {
    m_policy = policy;
    m_gexFetcher->setRetryPolicy(policy);
    m_fallbackFetcher->setRetryPolicy(policy);
}

void GexFetchCycle::startRefreshTimer() { m_timer->start(m_timing.refreshMs); }

int64_t GexFetchCycle::now() const { return m_hooks.clock ? m_hooks.clock() : QDateTime::currentMSecsSinceEpoch(); }

int64_t GexFetchCycle::steadyNow() const {
    if (m_hooks.steadyClock)
        return m_hooks.steadyClock();
    // With only the wall-clock hook set, waits follow that hook too, so one injected clock drives
    // both kinds of time.
    return m_hooks.clock ? m_hooks.clock() : steadyClockMs();
}

void GexFetchCycle::log(const QString& line) {
    logFormatted(LogLevel::Info, "{}", line.toStdString());
    if (m_hooks.logLine)
        m_hooks.logLine(line);
}

void GexFetchCycle::applySurfaces() {
    if (m_hooks.applyToSurfaces)
        m_hooks.applyToSurfaces();
}

QStringList GexFetchCycle::wantedGammaSymbols(const QStringList& sources) {
    QStringList out;
    for (const QString& s : sources) {
        const QString g = gexSymbolFor(s);
        // Duplicates are tested after the mapping, so two sources with the same gamma symbol cost
        // one request. The order of first appearance becomes the fetch order.
        if (!g.isEmpty() && !out.contains(g))
            out.append(g);
    }
    return out;
}

QList<QPointF> GexFetchCycle::sessionPathOf(const QByteArray& body) {
    QList<QPointF> points;
    if (const std::optional<QJsonDocument> read = PanelDataFetcher::deliveredDocument(body)) {
        // A large answer the fetcher has already read off this thread.
        for (const QJsonValue& v : read->object().value(QLatin1StringView("ohlc")).toArray())
            gexAppendPathPoint(v.toObject(), points);
    } else {
        // A day of minutes is some 200 kB of bars with nine members each, of which the path
        // wants two: read without making a JSON value of every member.
        ChartHistoryReader reader;
        // An unreadable body gives an empty path, which the caller ignores, so the path already
        // cached stays.
        if (!reader.read(body))
            return points;
        const int n = reader.barCount();
        points.reserve(n);
        std::vector<ChartHistoryReader::BarKey> keys;
        if (reader.barKeys(0, n, &keys)) {
            constexpr int kTime = 0, kClose = 4; // in the reader's kept members
            for (const ChartHistoryReader::BarKey& key : keys)
                gexAppendPathPoint(gexKeyedNumber(key, kTime), gexKeyedNumber(key, kClose), points);
        } else {
            // When the compact keys cannot be had, the bars are read as JSON objects and pass the
            // same time and close filter.
            for (const QJsonValue& v : reader.bars(0, n))
                gexAppendPathPoint(v.toObject(), points);
        }
    }
    // Points must run forward in time for a path; bars with equal times keep the order they came
    // in.
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return points;
}

QString GexFetchCycle::morningCaptureStatus(const QDateTime& capturedAt, int64_t nowMs) {
    if (!capturedAt.isValid())
        return tr_("GEX from 08:30 capture");
    // A capture stamped later than the local clock counts as 0 seconds old. An age of 3900 s reads
    // "1h05m", one of 600 s reads "10m".
    const int64_t ageSec = std::max<int64_t>(0, (nowMs - capturedAt.toMSecsSinceEpoch()) / 1000);
    QString age;
    if (ageSec < 3600)
        age = QStringLiteral("%1m").arg(ageSec / 60);
    else
        age = QStringLiteral("%1h%2m").arg(ageSec / 3600).arg((ageSec % 3600) / 60, 2, 10, QLatin1Char('0'));
    return tr_("GEX from 08:30 capture · %1 old").arg(age);
}

void GexFetchCycle::fetchGex() {
    const QStringList wanted = wantedGammaSymbols(m_hooks.sourceSymbols ? m_hooks.sourceSymbols() : QStringList());
    // Surfaces are refreshed from the cache before any request goes out, so a changed symbol need
    // not wait for the network to show what is already held.
    applySurfaces();
    for (const QString& g : wanted)
        fetchGexSessionPath(g);
    if (m_hooks.chartFeeds)
        m_hooks.chartFeeds();
    // The queue is replaced, not extended, so refreshes that come faster than replies do not pile
    // up.
    m_queue = wanted;
    // A symbol nothing shows any more loses every cached section at once, and its status.
    for (const QString& g : m_cache.symbols()) {
        if (!wanted.contains(g)) {
            m_cache.evict(g);
            m_status.remove(g);
        }
    }
    // A request under way will pump the new queue from its own handler. Pumping here as well would
    // overwrite m_inFlightSymbol, and a failure would be counted under the wrong symbol.
    if (!m_inFlight)
        pumpGexQueue();
}

void GexFetchCycle::pumpGexQueue() {
    if (!m_gexFetcher || m_queue.isEmpty()) {
        m_inFlight = false;
        return;
    }
    m_inFlight = true;
    // Kept because the failure signal carries only a reason; onGexFailed reads the symbol from
    // here.
    m_inFlightSymbol = m_queue.takeFirst();
    m_gexFetcher->fetch(QStringLiteral("/api/gex/public?symbol=") + m_inFlightSymbol, m_timing.gexTimeoutMs);
}

void GexFetchCycle::onGexFetched(const QByteArray& body) {
    // Read once: the records and the log line come from the same document.
    const QJsonDocument json = PanelDataFetcher::replyDocument(body);
    const QJsonObject raw = json.object();
    GexDocument doc;
    // A reply that does not decode changes neither the cache nor the failure count, yet the queue
    // still moves on below.
    if (json.isObject() && decodeGexDocument(raw, doc)) {
        const QString s = doc.symbol;
        const int64_t t = now();
        m_lastOkMs.insert(s, t);
        if (const int n = m_failCounts.value(s); n >= 1) {
            log(QStringLiteral("gex %1: fetch recovered after %2 failure(s)").arg(s, QString::number(n)));
            m_failCounts.remove(s);
        }
        const QJsonValue flipValue = raw.value(QLatin1StringView("gexFlip"));
        const double flip = flipValue.isDouble() ? flipValue.toDouble() : 0.0;
        const auto last = m_lastFlip.constFind(s);
        // The line is logged for a symbol's first reply and then only when the flip changes; a
        // missing flip counts as 0 here.
        if (last == m_lastFlip.cend() || std::fabs(flip - *last) > 1e-9) {
            m_lastFlip.insert(s, flip);
            log(QStringLiteral("gex %1: flip %2 · regime %3 · walls %4/%5 · updatedAt %6")
                    .arg(s, gexCycleNumberOrNull(raw, "gexFlip"), raw.value(QLatin1StringView("regime")).toString(),
                         gexCycleNumberOrNull(raw, "callWall"), gexCycleNumberOrNull(raw, "putWall"),
                         raw.value(QLatin1StringView("updatedAt")).toString()));
        }
        m_cache.store(doc);
        // A reply without levels leaves the status text standing and is not offered for
        // retirement, so an empty answer cannot count as a miss against every alert.
        if (!doc.levels.isEmpty()) {
            m_status.remove(s);
            m_authRefreshAsked = false;
            m_streamLive = true;
            if (doc.summary.spot > 0 && m_hooks.retireVanished)
                m_hooks.retireVanished(s, doc.levels);
        }
        if (m_hooks.bookReply) {
            GexBookSnapshot snap;
            snap.symbol = s;
            snap.updatedMs = gexCycleIsoMs(doc.summary.updatedAt);
            snap.receivedMs = t;
            snap.regime = doc.summary.regime;
            snap.totalGex = doc.summary.totalGex;
            snap.hasTotalGex = doc.summary.hasTotalGex;
            snap.zeroDtePct = doc.summary.zeroDtePct;
            for (const RavozivGexLevel& l : doc.levels) {
                if (!(l.price > 0))
                    continue;
                // The first level of each kind with a positive price wins, 0 meaning not yet
                // found: kind 0 at 5050 and then at 5100 gives a call wall of 5050.
                if (l.kind == 0 && snap.callWall == 0)
                    snap.callWall = l.price;
                else if (l.kind == 1 && snap.putWall == 0)
                    snap.putWall = l.price;
                else if (l.kind == 2 && snap.flip == 0)
                    snap.flip = l.price;
            }
            m_hooks.bookReply(snap);
        }
        applySurfaces();
    }
    pumpGexQueue();
}

void GexFetchCycle::onGexFailed(const QString& reason) {
    Q_UNUSED(reason);
    const int status = m_gexFetcher ? m_gexFetcher->lastHttpStatus() : 0;
    const QString s = m_inFlightSymbol;
    if (!s.isEmpty()) {
        const int n = m_failCounts.value(s) + 1;
        m_failCounts.insert(s, n);
        // Logs failures 1, 10, 20 and so on, so a long outage does not flood the log.
        if (n == 1 || n % 10 == 0) {
            const int64_t ok = m_lastOkMs.value(s);
            const QString since =
                ok > 0 ? QStringLiteral("%1 min ago").arg((now() - ok) / 60000) : QStringLiteral("no earlier fetch");
            const QString line =
                QStringLiteral("gex %1: fetch failed (status %2, cap %3 s, %4 in a row) — keeping the levels from %5")
                    .arg(s, QString::number(status), QString::number(45), QString::number(n), since);
            logFormatted(LogLevel::Warn, "{}", line.toStdString());
            if (m_hooks.logLine)
                m_hooks.logLine(line);
        }
        if (status == 401 || status == 403) {
            m_status.insert(s, tr_("Sign in for GEX"));
            // Asked once until a reply with levels arrives or the token changes; otherwise each
            // refused symbol in the queue would ask again.
            if (!m_authRefreshAsked) {
                m_authRefreshAsked = true;
                if (m_hooks.refreshToken)
                    m_hooks.refreshToken();
            }
            // The capture of the symbol that failed, not of whatever the bus shows now.
            fetchFreeGexFallback(s);
        } else if (status == 0 || status >= 500) {
            // Other codes, such as 404, leave the symbol's earlier status as it was.
            m_status.insert(s, tr_("GEX offline"));
        }
    }
    applySurfaces();
    pumpGexQueue();
}

void GexFetchCycle::fetchFreeGexFallback(const QString& symbol) {
    if (!m_fallbackFetcher)
        return;
    const QString s = gexSymbolFor(symbol);
    // A capture already pending for this symbol is not asked for twice.
    if (s.isEmpty() || s == m_fallbackSymbol)
        return;
    m_fallbackSymbol = s;
    m_fallbackFetcher->fetch(QStringLiteral("/live/gamma/levels?symbols=") + s, m_timing.fallbackTimeoutMs);
}

void GexFetchCycle::onFreeGexFetched(const QByteArray& body) {
    const QString s = m_fallbackSymbol;
    // Cleared before the body is looked at, so that an unusable capture does not block the next
    // request for the same symbol.
    m_fallbackSymbol.clear();
    if (s.isEmpty())
        return;
    QDateTime capturedAt;
    // When nothing could be applied, the status set by the failed gamma request remains.
    if (!m_cache.applyMorningCaptureBody(body, s, &capturedAt))
        return;
    m_status.insert(s, morningCaptureStatus(capturedAt, now()));
    applySurfaces();
}

void GexFetchCycle::onFreeGexFailed() { m_fallbackSymbol.clear(); }

void GexFetchCycle::onTokenChanged() {
    // Lets a refusal of the new token trigger one more refresh request.
    m_authRefreshAsked = false;
    fetchGex();
}

void GexFetchCycle::fetchGexSessionPath(const QString& g) {
    if (g.isEmpty())
        return;
    // A wait: on the wall clock a set-back of an hour held the session path for the hour.
    const int64_t t = steadyNow();
    const auto asked = m_sessionPathAskedMs.constFind(g);
    if (asked != m_sessionPathAskedMs.cend() && t - *asked < m_timing.sessionPathSpacingMs)
        return;
    // Stamped when asking, not when answered, so refreshes during a slow request do not start a
    // second one. A reply without points keeps the stamp and waits out the full spacing, while a
    // failure removes it.
    m_sessionPathAskedMs.insert(g, t);
    // Paths for several symbols load at the same time, so each request has its own fetcher. It is
    // released with deleteLater because the handlers run inside its own signal.
    auto* fetcher = new PanelDataFetcher(this);
    fetcher->setRetryPolicy(m_policy);
    connect(fetcher, &PanelDataFetcher::fetched, this, [this, fetcher, g](const QByteArray& body) {
        fetcher->deleteLater();
        const QList<QPointF> points = sessionPathOf(body);
        if (points.isEmpty())
            return;
        m_cache.gexSessionPathCache.insert(g, points);
        if (m_hooks.sessionPathReady)
            m_hooks.sessionPathReady(g, points);
    });
    connect(fetcher, &PanelDataFetcher::failed, this, [this, fetcher, g](const QString& reason) {
        qDebug() << "gex session-path fetch failed" << g << fetcher->lastHttpStatus() << reason;
        m_sessionPathAskedMs.remove(g); // the next call asks at once
        fetcher->deleteLater();
    });
    fetcher->fetch(QStringLiteral("/api/chart?symbol=%1&resolution=1m&days=1").arg(g), m_timing.sessionPathTimeoutMs);
}

} // namespace quorvane
