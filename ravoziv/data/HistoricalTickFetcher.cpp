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

void HistoricalTickFetcher::fetchWindow(const QString& symbolIn, qint64 fromMs, qint64 toMs) {
    abort();
    const QString symbol = symbolIn.trimmed().toUpper();
    if (symbol.isEmpty() || fromMs <= 0 || fromMs >= toMs) {
        emit windowFailed(symbol, fromMs, toMs, 0, QStringLiteral("invalid window"));
        return;
    }
    QUrl url(serviceBaseUrl() + QStringLiteral("/replay/ticks"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("symbol"), symbol);
    query.addQueryItem(QStringLiteral("from"), QString::number(fromMs));
    query.addQueryItem(QStringLiteral("to"), QString::number(toMs));
    url.setQuery(query);
    QNetworkRequest request(url);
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
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        emit windowFailed(symbol, fromMs, toMs, status, reply->errorString());
        return;
    }
    bool truncated = false, clamped = false, ok = false;
    const QList<HistoricalTick> ticks = parseTicks(reply->readAll(), &truncated, &clamped, &ok);
    if (!ok) {
        emit windowFailed(symbol, fromMs, toMs, status, QStringLiteral("malformed reply"));
        return;
    }
    emit windowReady(symbol, fromMs, toMs, ticks, truncated, clamped);
}

QList<HistoricalTick> HistoricalTickFetcher::parseTicks(const QByteArray& body, bool* truncated, bool* clamped,
                                                        bool* ok) {
    QList<HistoricalTick> out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError && doc.isObject();
    const QJsonObject root = doc.object();
    if (truncated)
        *truncated = root.value(QStringLiteral("truncated")).toBool();
    if (clamped)
        *clamped = root.value(QStringLiteral("clamped")).toBool();
    const QJsonArray ticks = root.value(QStringLiteral("ticks")).toArray();
    out.reserve(ticks.size());
    int64_t last = 0;
    for (const QJsonValue& v : ticks) {
        const QJsonObject o = v.toObject();
        const double raw = o.value(QStringLiteral("t")).toDouble();
        int64_t t = 0;
        if (raw > 1e14)
            t = int64_t(raw / 1000.0);
        else if (raw > 1e12)
            t = int64_t(raw);
        else
            t = int64_t(raw * 1000.0);
        const double price = o.value(QStringLiteral("p")).toDouble();
        if (t <= 0 || !(price > 0) || t < last)
            continue;
        last = t;
        out.append({t, price, o.value(QStringLiteral("s")).toDouble(),
                    o.value(QStringLiteral("side")).toString() != QLatin1String("s")});
    }
    return out;
}

} // namespace quorvane
