// Historical tick windows; see HistoricalTickFetcher.h.
#include "data/HistoricalTickFetcher.h"
#include "services/SharedNetworkAccess.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "data/ServiceRequest.h"
#include "market/Instruments.h"
#include "services/ReplyReader.h"
#include "services/RetryAfter.h"

#include <cmath>

namespace quorvane {
namespace {

// A window as the reader's pool read it.
struct TickWindow {
    QList<HistoricalTick> ticks;
    bool truncated = false;
    bool clamped = false;
    QString refusal; // not empty: the body was no window of ticks
};

QList<HistoricalTick> readTicks(const QString& symbol, const QByteArray& body, bool* truncated, bool* clamped,
                                QString* refusal);

// The pause each service asked for, by its base URL: the rate limit is the service's, so every
// fetcher of the thread (the level backfill, the ladder's seed and footprint, the basket legs)
// waits it out, not only the one that was refused.
QDeadlineTimer& servicePause(const QString& baseUrl) {
    thread_local QHash<QString, QDeadlineTimer> pauses;
    return pauses[baseUrl];
}

} // namespace

HistoricalTickFetcher::HistoricalTickFetcher(QObject* parent) : QObject(parent), m_waitTimer(new QTimer(this)) {
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setTimerType(Qt::PreciseTimer);
    connect(m_waitTimer, &QTimer::timeout, this, &HistoricalTickFetcher::ask);
}

HistoricalTickFetcher::~HistoricalTickFetcher() { abort(); }

bool HistoricalTickFetcher::busy() const { return !m_reply.isNull() || m_waitTimer->isActive(); }

void HistoricalTickFetcher::abort() {
    m_waitTimer->stop();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        replyreader::drop(reply);
    }
}

QString HistoricalTickFetcher::backendBaseUrl() {
    const QString env = qEnvironmentVariable("QUORVANE_BACKEND_URL");
    return env.isEmpty() ? serviceBaseUrl() : env;
}

void HistoricalTickFetcher::fetchWindow(const QString& symbolIn, qint64 fromMs, qint64 toMs) {
    abort();
    m_askedPauseMs = 0;
    const QString symbol = symbolIn.toUpper();
    if (symbol.isEmpty() || fromMs <= 0 || fromMs >= toMs) {
        emit windowFailed(symbol, fromMs, toMs, 0, QStringLiteral("invalid window"));
        return;
    }
    m_symbol = symbol;
    m_fromMs = fromMs;
    m_toMs = toMs;
    m_askedAgain = false;
    ask();
}

void HistoricalTickFetcher::ask() {
    if (const qint64 left = servicePause(backendBaseUrl()).remainingTime(); left > 0) {
        m_waitTimer->start(int(left));
        return;
    }
    send();
}

void HistoricalTickFetcher::send() {
    const QString symbol = m_symbol;
    const qint64 fromMs = m_fromMs, toMs = m_toMs;
    QUrl url(backendBaseUrl() + QStringLiteral("/replay/ticks"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    query.addQueryItem(QStringLiteral("from"), QString::number(fromMs));
    query.addQueryItem(QStringLiteral("to"), QString::number(toMs));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("quorvane-ravoziv/levelbackfill"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(20000);
    attachBearer(request);
    QNetworkReply* reply = sharedGet(this, request);
    m_reply = reply;
    replyreader::readParsed(
        reply, ReplyKind::HistoricalTicks, this,
        [symbol](const QByteArray& body) {
            TickWindow window;
            window.ticks = readTicks(symbol, body, &window.truncated, &window.clamped, &window.refusal);
            return window;
        },
        [this, reply, symbol, fromMs, toMs](const ReplyEnd& end, const TickWindow& window) {
            if (m_reply != reply)
                return;
            m_reply.clear();
            if (!end.ok()) {
                m_askedPauseMs = end.reply ? rateLimitWaitMs(end.httpStatus, end.reply->rawHeader("Retry-After")) : 0;
                if (m_askedPauseMs > 0) {
                    QDeadlineTimer& pause = servicePause(backendBaseUrl());
                    if (pause.remainingTime() < m_askedPauseMs)
                        pause = QDeadlineTimer(m_askedPauseMs, Qt::PreciseTimer);
                    if (!m_askedAgain) {
                        m_askedAgain = true;
                        ask();
                        return;
                    }
                }
                emit windowFailed(symbol, fromMs, toMs, end.httpStatus, end.errorText);
                return;
            }
            // A body cut short by a closed connection, a proxy's page or the service's own error
            // is no window without trades: taken as one, a level's backfill counted none there.
            if (!window.refusal.isEmpty()) {
                emit windowFailed(symbol, fromMs, toMs, end.httpStatus, window.refusal);
                return;
            }
            emit windowReady(symbol, fromMs, toMs, window.ticks, window.truncated, window.clamped);
        });
}

QList<HistoricalTick> HistoricalTickFetcher::parseTicksJson(const QString& symbol, const QByteArray& body, bool* truncated,
                                                            bool* clamped) {
    return readTicks(symbol, body, truncated, clamped, nullptr);
}

namespace {

QList<HistoricalTick> readTicks(const QString& symbol, const QByteArray& body, bool* truncated, bool* clamped,
                                QString* refusal) {
    if (truncated)
        *truncated = false;
    if (clamped)
        *clamped = false;
    QList<HistoricalTick> out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (refusal)
            *refusal = QStringLiteral("reply is not a ticks document");
        return out;
    }
    const QJsonObject root = doc.object();
    if (root.contains(QStringLiteral("error"))) {
        // The service's own words are not passed on: they go into the log as they are.
        if (refusal)
            *refusal = QStringLiteral("the service answered with an error");
        return out;
    }
    if (truncated)
        *truncated = root.value(QStringLiteral("truncated")).toBool(false);
    if (clamped)
        *clamped = root.value(QStringLiteral("clamped")).toBool(false);
    const QJsonArray ticks = root.value(QStringLiteral("ticks")).toArray();
    out.reserve(ticks.size());
    int64_t last = 0;
    // Beyond 2^53 a double no longer holds every integer, and a time that is not finite has
    // no conversion at all: such a tick is left out before it is converted.
    constexpr double kExactLimit = 9007199254740992.0;
    for (const QJsonValue& v : ticks) {
        const QJsonObject o = v.toObject();
        const double raw = o.value(QStringLiteral("t")).toDouble(0.0);
        if (!std::isfinite(raw) || std::fabs(raw) > kExactLimit)
            continue;
        int64_t t = 0;
        if (raw > 1e14)
            t = int64_t(raw / 1000.0);
        else if (raw > 1e12)
            t = int64_t(raw);
        else
            t = int64_t(raw * 1000.0);
        const double price = o.value(QStringLiteral("p")).toDouble(0.0);
        // Below zero is a print only where the market trades there (crude printed -37.63).
        if (t < 1 || !std::isfinite(price) || !isMarketPriceOf(price, symbol) || t < last)
            continue;
        last = t;
        out.append({t, price, o.value(QStringLiteral("s")).toDouble(0.0),
                    o.value(QStringLiteral("side")).toString() != QLatin1String("s")});
    }
    return out;
}

} // namespace

} // namespace quorvane
