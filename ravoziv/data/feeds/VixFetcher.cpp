// Volatility index polling with a CSV fallback; see VixFetcher.h.
#include "data/feeds/VixFetcher.h"

#include "core/Logging.h"
#include "data/ServiceRequest.h"
#include "engine_bridge/EngineHandle.h"
#include "services/ReplyReader.h"
#include "services/SharedNetworkAccess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvane {

const char* const VixFetcher::kPrimaryHostKey = "feeds/vixPrimaryHost";
const char* const VixFetcher::kFallbackHostKey = "feeds/vixFallbackHost";

// Both defaults carry the scheme and no closing slash, since the fetches append a path that begins
// with one.
QString VixFetcher::defaultPrimaryHost() { return QStringLiteral("https://query1.finance.yahoo.com"); }
QString VixFetcher::defaultFallbackHost() { return QStringLiteral("https://stooq.com"); }

VixFetcher::VixFetcher(EngineHandle* engine, QObject* parent)
    : QObject(parent), m_engine(engine), m_manager(sharedNetworkAccess()), m_pollTimer(new QTimer(this)) {
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &VixFetcher::fetchYahoo);
}

// Seconds, not milliseconds: ingest subtracts 86400 from it to step back a day.
int64_t VixFetcher::nowSec() const { return m_clockSec ? m_clockSec() : QDateTime::currentSecsSinceEpoch(); }

// The first request goes out at once because the timer fires only after a full interval.
void VixFetcher::start() {
    fetchYahoo();
    m_pollTimer->start();
}

// Each poll starts here, and the fallback is asked only from onYahooReading. %5E is the encoded
// caret of ^VIX. Five days of daily bars are asked for so that a close from before the current day
// can be found.
void VixFetcher::fetchYahoo() {
    QUrl url(feedHostSetting(kPrimaryHostKey, defaultPrimaryHost()) + QStringLiteral("/v8/finance/chart/%5EVIX"));
    url.setQuery(QStringLiteral("range=5d&interval=1d"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                     "Gecko) Chrome/130.0.0.0 Safari/537.36"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kTransferTimeoutMs);
    // The parsing step captures nothing and works on the body alone; the object is touched only in
    // the second callback. The pair holds the price first and the previous close second.
    replyreader::readParsed(
        sharedGet(this, request), ReplyKind::VixQuote, this,
        [](const QByteArray& body) {
            std::pair<double, double> reading{0.0, 0.0};
            reading.second = primaryReading(body, &reading.first);
            return reading;
        },
        [this](const ReplyEnd& end, const std::pair<double, double>& reading) {
            onYahooReading(end, reading.first, reading.second);
        });
}

// The reply is a header line and one row. The order requested in f= is what fallbackPrice counts
// on: symbol, date, time, open, high, low, close, volume.
void VixFetcher::fetchStooq() {
    QUrl url(feedHostSetting(kFallbackHostKey, defaultFallbackHost()) + QStringLiteral("/q/l/"));
    url.setQuery(QStringLiteral("s=^vix&f=sd2t2ohlcv&h&e=csv"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("quorvane-ravoziv/1.0"));
    request.setTransferTimeout(kTransferTimeoutMs);
    replyreader::readParsed(sharedGet(this, request), ReplyKind::VixQuote, this, &VixFetcher::fallbackPrice,
                            [this](const ReplyEnd& end, double price) { onStooqReading(end, price); });
}

namespace {

// A reply that names its symbol names the index; one that names none is taken as asked.
bool isVixSymbol(const QString& named) {
    const QString s = named.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("^VIX"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns the previous close and hands the price out through the pointer, 0 for either one not
// found. A missing step in the JSON reads as an empty object, so a malformed body ends with both
// at 0.
double VixFetcher::primaryReading(const QByteArray& body, double* price) {
    const QJsonObject r = QJsonDocument::fromJson(body)
                              .object()
                              .value(QLatin1String("chart"))
                              .toObject()
                              .value(QLatin1String("result"))
                              .toArray()
                              .at(0)
                              .toObject();
    const QJsonObject meta = r.value(QLatin1String("meta")).toObject();
    // A chart of another instrument (a redirect, a cache keyed loosely) is no VIX reading: its
    // price stored under "VIX" would be read by every panel as the volatility index.
    if (!isVixSymbol(meta.value(QLatin1String("symbol")).toString())) {
        *price = 0.0;
        return 0.0;
    }
    *price = meta.value(QLatin1String("regularMarketPrice")).toDouble(0.0);
    const QJsonArray stamps = r.value(QLatin1String("timestamp")).toArray();
    const QJsonArray closes = r.value(QLatin1String("indicators"))
                                  .toObject()
                                  .value(QLatin1String("quote"))
                                  .toArray()
                                  .at(0)
                                  .toObject()
                                  .value(QLatin1String("close"))
                                  .toArray();
    const int64_t marketTime = static_cast<int64_t>(meta.value(QLatin1String("regularMarketTime")).toDouble(0.0));
    // Stamps and closes are matched by index, so only the length they share is usable.
    const qsizetype k = std::min(stamps.size(), closes.size());
    double prev = 0.0;
    // Goes from the newest bar back to the first close of an earlier day. With the market time on
    // day 20000, a bar stamped on day 20000 is passed over and one on day 19999 is taken. A null
    // close reads as 0 and is skipped.
    for (qsizetype i = k - 1; i >= 0; --i) {
        const double c = closes.at(i).toDouble(0.0);
        if (!(c > 0.0))
            continue;
        // Without a usable market time the days cannot be compared, so the newest positive close
        // is taken.
        if (marketTime < 86400) {
            prev = c;
            break;
        }
        // Whole division by 86400 gives the UTC day number, so two times on the same day compare
        // equal whatever the hour.
        const int64_t day = static_cast<int64_t>(stamps.at(i).toDouble(0.0)) / 86400;
        if (day < marketTime / 86400) {
            prev = c;
            break;
        }
    }
    // The summary fields are used only when no bar served, and the first positive one wins.
    if (!(prev > 0.0))
        prev = meta.value(QLatin1String("previousClose")).toDouble(0.0);
    if (!(prev > 0.0))
        prev = meta.value(QLatin1String("chartPreviousClose")).toDouble(0.0);
    return prev > 0.0 ? prev : 0.0;
}

double VixFetcher::fallbackPrice(const QByteArray& body) {
    const QStringList lines = QString::fromUtf8(body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return 0.0;
    const QStringList fields = lines.at(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() < 7 || !isVixSymbol(fields.at(0)))
        return 0.0;
    bool ok = false;
    const double price = fields.at(6).trimmed().toDouble(&ok);
    return ok && price > 0.0 ? price : 0.0;
}

void VixFetcher::onYahooReading(const ReplyEnd& end, double price, double prev) {
    if (!end.ok()) {
        logFormatted(LogLevel::Info, "VixFetcher: Yahoo failed ({}) — trying stooq", end.errorText.toStdString());
        fetchStooq();
        return;
    }
    // A reply that arrived but held no price is treated like a failed one and goes to the fallback
    // too.
    if (!(price > 0.0)) {
        fetchStooq();
        return;
    }
    // Without a previous close, the remembered one serves, and failing that the price itself: 18.4
    // alone is announced as 18.4 against 18.4, no change.
    if (!(prev > 0.0))
        prev = m_lastPrevClose > 0.0 ? m_lastPrevClose : price;
    m_lastPrevClose = prev;
    ingest(price, prev);
    emit updated(price, prev);
}

// The end of the chain: on failure or without a price nothing is ingested or announced, and the
// next attempt is the timer's next poll.
void VixFetcher::onStooqReading(const ReplyEnd& end, double price) {
    if (!end.ok()) {
        logFormatted(LogLevel::Info, "VixFetcher: stooq failed ({}) — VIX stays \"—\"", end.errorText.toStdString());
        return;
    }
    if (!(price > 0.0))
        return;
    // The row gives no previous close, so the one remembered from the primary source is used. It
    // is not overwritten here.
    const double prev = m_lastPrevClose > 0.0 ? m_lastPrevClose : price;
    ingest(price, prev);
    emit updated(price, prev);
}

// Writes the reading as two flat bars a day apart, oldest first, so the last bar is the current
// value and the one before it the previous close. A price of 20 against 18 becomes a bar at 18 and
// a bar at 20, both with zero volume. Without an engine only this step is skipped; the callers
// still emit updated.
void VixFetcher::ingest(double price, double previousClose) {
    if (!m_engine)
        return;
    const int64_t now = nowSec();
    std::vector<QuorvaneBar> bars(2);
    bars[0] = QuorvaneBar{};
    bars[0].time = now - 86400;
    bars[0].open = bars[0].high = bars[0].low = bars[0].close = previousClose;
    bars[1] = QuorvaneBar{};
    bars[1].time = now;
    bars[1].open = bars[1].high = bars[1].low = bars[1].close = price;
    try {
        m_engine->ingestBars(EngineHandle::seedForKey(QStringLiteral("VIX")), bars);
    } catch (...) {
        // The reading is still announced; readers of engine bars keep the last good bars.
    }
}

} // namespace quorvane
