// Historical tick windows; see HistoricalTickFetcher.h.
#include "data/HistoricalTickFetcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "data/ServiceRequest.h"

#include <cmath>

namespace quorvane {

HistoricalTickFetcher::HistoricalTickFetcher(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

HistoricalTickFetcher::~HistoricalTickFetcher() { abort(); }

void HistoricalTickFetcher::abort() {
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString HistoricalTickFetcher::backendBaseUrl() {
    const QString env = qEnvironmentVariable("QUORVANE_BACKEND_URL");
    return env.isEmpty() ? serviceBaseUrl() : env;
}

void HistoricalTickFetcher::fetchWindow(const QString& symbolIn, qint64 fromMs, qint64 toMs) {
    abort();
    const QString symbol = symbolIn.toUpper();
    if (symbol.isEmpty() || fromMs <= 0 || fromMs >= toMs) {
        emit windowFailed(symbol, fromMs, toMs, 0, QStringLiteral("invalid window"));
        return;
    }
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
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, symbol, fromMs, toMs] { onFinished(reply, symbol, fromMs, toMs); });
}

void HistoricalTickFetcher::onFinished(QNetworkReply* reply, const QString& symbol, qint64 fromMs, qint64 toMs) {
    reply->deleteLater();
    if (m_reply != reply)
        return;
    m_reply.clear();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        emit windowFailed(symbol, fromMs, toMs, status, reply->errorString());
        return;
    }
    bool truncated = false, clamped = false;
    const QList<HistoricalTick> ticks = parseTicksJson(symbol, reply->readAll(), &truncated, &clamped);
    emit windowReady(symbol, fromMs, toMs, ticks, truncated, clamped);
}

QList<HistoricalTick> HistoricalTickFetcher::parseTicksJson(const QString&, const QByteArray& body, bool* truncated,
                                                            bool* clamped) {
    if (truncated)
        *truncated = false;
    if (clamped)
        *clamped = false;
    QList<HistoricalTick> out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out;
    const QJsonObject root = doc.object();
    if (root.contains(QStringLiteral("error")))
        return out;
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
        if (t < 1 || !(price > 0) || t < last)
            continue;
        last = t;
        out.append({t, price, o.value(QStringLiteral("s")).toDouble(0.0),
                    o.value(QStringLiteral("side")).toString() != QLatin1String("s")});
    }
    return out;
}

} // namespace quorvane
