// The recorded book behind "/api/depth" and the one-minute bars the held-to-plan replay asks
// "/api/chart" for: what the stand-in's books recorded since the run's start, over loopback.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>

#include "StandinServer.h"

using namespace quorvane::standin;

namespace {

int64_t depthTestNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The local event loop turns the request into a blocking call. The reply finishes through that
// loop, so connecting after get() does not miss the signal. A body that is not a JSON object comes
// back as an empty object, which leaves the status to tell an error from an answer.
QJsonObject depthTestGet(const QString& url, int* status) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return o;
}

// A stand-in whose books opened two minutes ago and caught up at once.
struct DepthWorld {
    // Must stay declared before server: members are initialised in declaration order, and the
    // lambda that builds the options reads this value through this.
    int64_t startMs = depthTestNowMs() - 120000;
    StandinServer server{[this] {
        StandinOptions o;
        o.verbose = false;
        o.market.startNs = startMs * 1000000;
        // Five minutes of catch-up is more than the two minutes since the start, so the cap does
        // not cut into the recorded span.
        o.market.maxCatchUpNs = int64_t(300) * 1000000000;
        return o;
    }()};
    QJsonObject get(const QString& pathAndQuery, int* status) {
        return depthTestGet(server.backendUrl() + pathAndQuery, status);
    }
};

} // namespace

TEST(StandinDepth, AnswersTheRecordedBookOfAWindowAndNothingBeforeTheStart) {
    DepthWorld w;
    ASSERT_TRUE(w.server.start());
    int status = 0;
    const QJsonObject before =
        w.get(QStringLiteral("/api/depth?symbol=ES&from=%1&to=%2&levels=1").arg(w.startMs - 60000).arg(w.startMs - 1),
              &status);
    EXPECT_EQ(status, 200);
    // A missing key would also read as an empty array, so the type is checked before the
    // emptiness.
    ASSERT_TRUE(before.value(QStringLiteral("snapshots")).isArray());
    EXPECT_TRUE(before.value(QStringLiteral("snapshots")).toArray().isEmpty()) << "nothing recorded before the start";

    const int64_t from = w.startMs + 10000, to = w.startMs + 71000;
    const QJsonArray top =
        w.get(QStringLiteral("/api/depth?symbol=ES&from=%1&to=%2&levels=1").arg(from).arg(to), &status)
            .value(QStringLiteral("snapshots"))
            .toArray();
    EXPECT_EQ(status, 200);
    // The window is 61 seconds long, about 244 snapshots at four a second, so 200 leaves some
    // slack.
    ASSERT_GE(top.size(), 200) << "a snapshot every quarter second";
    qint64 last = 0;
    for (const QJsonValue& v : top) {
        const QJsonObject s = v.toObject();
        const qint64 t = qint64(s.value(QStringLiteral("t")).toDouble());
        EXPECT_GE(t, from);
        EXPECT_LE(t, to);
        EXPECT_GT(t, last) << "oldest first";
        last = t;
        const QJsonArray bids = s.value(QStringLiteral("bids")).toArray();
        const QJsonArray asks = s.value(QStringLiteral("asks")).toArray();
        ASSERT_EQ(bids.size(), 1);
        ASSERT_EQ(asks.size(), 1);
        const double bid = bids[0].toObject().value(QStringLiteral("p")).toDouble();
        const double ask = asks[0].toObject().value(QStringLiteral("p")).toDouble();
        EXPECT_GT(bid, 0);
        EXPECT_LT(bid, ask);
        EXPECT_GT(bids[0].toObject().value(QStringLiteral("s")).toDouble(), 0);
    }

    const QJsonArray deep =
        w.get(QStringLiteral("/api/depth?symbol=ES&from=%1&to=%2&levels=20").arg(from).arg(from + 1500), &status)
            .value(QStringLiteral("snapshots"))
            .toArray();
    ASSERT_FALSE(deep.isEmpty());
    const QJsonArray bids = deep[0].toObject().value(QStringLiteral("bids")).toArray();
    ASSERT_GT(bids.size(), 1);
    EXPECT_LE(bids.size(), 20);
    for (qsizetype i = 1; i < bids.size(); ++i)
        EXPECT_LT(bids[i].toObject().value(QStringLiteral("p")).toDouble(),
                  bids[i - 1].toObject().value(QStringLiteral("p")).toDouble())
            << "bids best first";

    const struct {
        const char* query;
        int status;
    } refused[] = {
        {"/api/depth?from=1&to=2", 400},
        {"/api/depth?symbol=ES&from=abc&to=2", 400},
        {"/api/depth?symbol=ES&from=5000&to=4000", 400},
        {"/api/depth?symbol=ES&from=1000&to=99999999", 400},
    };
    // In order: no symbol, a start that is not a number, an end before the start, and a
    // well-formed span of nearly 28 hours.
    for (const auto& r : refused) {
        w.get(QString::fromLatin1(r.query), &status);
        EXPECT_EQ(status, r.status) << r.query;
    }
}

TEST(StandinDepth, ChartAnswersTheOneMinuteBarsOfAFromToRequest) {
    DepthWorld w;
    ASSERT_TRUE(w.server.start());
    // The replay's request: the entry minute in seconds to at most six hours later.
    const int64_t from = (w.startMs + 30000) / 60000 * 60;
    // The start is floored to a whole minute and then given in seconds: startMs 1700000000000
    // gives 28333333 minutes, so 1699999980, twenty seconds before the market opened.
    const int64_t to = depthTestNowMs() / 1000;
    int status = 0;
    const QJsonObject reply =
        w.get(QStringLiteral("/api/chart?symbol=ES&resolution=1m&from=%1&to=%2").arg(from).arg(to), &status);
    EXPECT_EQ(status, 200);
    const QJsonArray ohlc = reply.value(QStringLiteral("ohlc")).toArray();
    ASSERT_GE(ohlc.size(), 1);
    qint64 previous = 0;
    for (const QJsonValue& v : ohlc) {
        const QJsonObject b = v.toObject();
        const qint64 t = qint64(b.value(QStringLiteral("time")).toDouble());
        EXPECT_GE(t, from);
        EXPECT_LT(t, to);
        EXPECT_EQ(t % 60, 0);
        // Zero marks that no bar has been seen yet, so the first one has no gap to check.
        if (previous)
            EXPECT_EQ(t - previous, 60) << "one bar a minute";
        previous = t;
        EXPECT_GE(b.value(QStringLiteral("high")).toDouble(), b.value(QStringLiteral("low")).toDouble());
        EXPECT_GT(b.value(QStringLiteral("low")).toDouble(), 0);
    }
}

TEST(StandinDepth, TheRecordIsBoundedToTheLatestSnapshots) {
    MarketOptions o;
    o.startNs = int64_t(1700000000000) * 1000000;
    o.maxCatchUpNs = int64_t(3600) * 1000000000;
    o.maxBookRecords = 100;
    SymbolMarket m(QStringLiteral("ES"), instrumentFor(QStringLiteral("ES")), o);
    const int64_t endMs = 1700000000000 + 60000;
    m.advanceTo(endMs * 1000000, nullptr);
    const auto all = m.bookRecords(0, endMs, 100000);
    // A minute at four snapshots a second makes about 240, far more than the cap of 100. The 100
    // kept span some 25 seconds, so the oldest lies about 35 seconds after the start. The query
    // limit of 100000 is too high to be what cuts the list.
    ASSERT_EQ(all.size(), 100u);
    EXPECT_GT(all.front()->timeMs, 1700000000000 + 30000) << "the oldest were let go";
    EXPECT_LE(all.back()->timeMs, endMs);
    EXPECT_TRUE(m.bookRecords(0, 1700000000000, 10).empty());
}
