// Volume bars from the stand-in carry what traded at each price, and the footprint window,
// asking through the terminal's own shared poller, builds its cells from them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include "Sandbox.h"
#include "StandinServer.h"
#include "WsGateway.h"
#include "data/SnapshotStore.h"
#include "engine_bridge/FootprintV2Workspace.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::standin;
using testkit::Sandbox;
using testkit::WsGateway;

namespace {

// Waits for the reply up to the 10000 limit, then takes whatever has arrived. A request that got
// no HTTP answer has no status attribute, which reads as 0, so the caller's check for 200 catches
// it.
QByteArray volumeLevelsGet(const QString& url, int* status) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest{QUrl(url)});
    WsGateway::waitFor([&] { return reply->isFinished(); }, 10000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Copied out before return: the reply belongs to `nam`, which is destroyed when this function
    // ends.
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

StandinOptions volumeLevelsOptions() {
    StandinOptions o;
    o.verbose = false;
    // One hour in milliseconds, far longer than the 10-second waits in these tests.
    o.pumpIntervalMs = 3600 * 1000;
    return o;
}

} // namespace

TEST(StandinVolumeLevels, EachVolumeBarSplitsItsVolumeByPriceInsideItsRange) {
    Sandbox sandbox;
    StandinServer server(volumeLevelsOptions());
    ASSERT_TRUE(server.start());
    int status = 0;
    const QJsonObject reply =
        QJsonDocument::fromJson(volumeLevelsGet(server.backendUrl() + QStringLiteral("/api/chart?symbol=ES&bar="
                                                                                     "volume&n=80&days=2"),
                                                &status))
            .object();
    ASSERT_EQ(status, 200);
    EXPECT_EQ(reply.value(QStringLiteral("bar_mode")).toString(), QStringLiteral("volume"));
    const QJsonArray ohlc = reply.value(QStringLiteral("ohlc")).toArray();
    // Also keeps the loop below from passing on nothing: a body that isn't a JSON object would
    // give an empty array here.
    ASSERT_GE(ohlc.size(), 40);
    for (const QJsonValue& v : ohlc) {
        const QJsonObject bar = v.toObject();
        const double volume = bar.value(QStringLiteral("volume")).toDouble();
        const double lo = bar.value(QStringLiteral("low")).toDouble(),
                     hi = bar.value(QStringLiteral("high")).toDouble();
        const QJsonArray levels = bar.value(QStringLiteral("levels")).toArray();
        ASSERT_FALSE(levels.isEmpty());
        // `prev` starts below zero so that the first row passes the ascending check at any price
        // from 0 up.
        double buy = 0, sell = 0, prev = -1;
        for (const QJsonValue& l : levels) {
            const QJsonObject level = l.toObject();
            const double p = level.value(QStringLiteral("p")).toDouble();
            EXPECT_GE(p, lo - 1e-9);
            EXPECT_LE(p, hi + 1e-9);
            EXPECT_GT(p, prev) << "one row per price, ascending";
            prev = p;
            buy += level.value(QStringLiteral("bv")).toDouble();
            sell += level.value(QStringLiteral("sv")).toDouble();
        }
        // Rounding to cents per row is the only loss.
        EXPECT_NEAR(buy + sell, volume, 0.01 * double(levels.size()) + 0.01);
        // One rounded figure per row is off by at most 0.005, so the tolerance leaves room to
        // spare: a bar of 10 rows may differ by 0.11.
        EXPECT_NEAR(bar.value(QStringLiteral("buy_volume")).toDouble(), buy, 0.01 * double(levels.size()) + 0.01);
        EXPECT_NEAR(bar.value(QStringLiteral("sell_volume")).toDouble(), sell, 0.01 * double(levels.size()) + 0.01);
    }
}

TEST(StandinVolumeLevels, TheFootprintWindowBuildsCellsFromTheStandinsHistory) {
    Sandbox sandbox;
    StandinServer server(volumeLevelsOptions());
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    setCurrentAuthToken({});
    // The store is one instance for the whole process, so snapshots left by an earlier test could
    // otherwise feed the window.
    SnapshotStore::instance().clear();

    // Declared after the server and the sandbox, so it is destroyed before them.
    FootprintV2Window win(nullptr);
    win.resize(1100, 700);
    win.setSymbol(QStringLiteral("ES"));
    win.show();
    // Waits for both conditions, so the workspace isn't read while a job is still pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.hasWorkspace() && win.pendingJobId() == 0; }, 10000))
        << win.buildError().toStdString();
    const FootprintV2Workspace* ws = win.workspace();
    ASSERT_NE(ws, nullptr);
    ASSERT_FALSE(ws->bars().empty());
    size_t rows = 0;
    for (const auto& bar : ws->bars())
        rows += FootprintV2Workspace::rows(bar).size();
    // Strictly more rows than bars means at least one bar has several prices: 80 bars of one row
    // each would give 80 and fail.
    EXPECT_GT(rows, ws->bars().size()) << "bars with per-price rows, not bare candles";
    EXPECT_GT(ws->totalVolume(), 0.0);

    // Leaves nothing of this test's data for later ones in the process.
    SnapshotStore::instance().clear();
}
