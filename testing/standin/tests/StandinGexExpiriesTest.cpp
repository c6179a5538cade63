// The stand-in's per-expiry gamma, asked for over loopback as the gamma-by-expiry panel asks:
// today's expiry first at 16:00 New York, shares that add up to the chain, walls around the live
// price, and books that lack a wall or a flip sending null for it.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimeZone>

#include "Sandbox.h"
#include "StandinServer.h"
#include "WsGateway.h"
#include "data/PanelDataFetcher.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::standin;

// Runs a real server and the client's own fetcher in one process, so the reply passes through HTTP
// and the fetcher's signals before it is parsed. The server's address goes into the environment
// before the fetcher is built and asked for a relative path. The checks then go from the
// document's spot price to the first expiry and on to sums and counts over all the expiries.
TEST(StandinGexExpiries, TheGammaReplySplitsTheChainByExpiry) {
    testkit::Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    setCurrentAuthToken({});

    PanelDataFetcher fetcher;
    QSignalSpy fetched(&fetcher, &PanelDataFetcher::fetched);
    QSignalSpy failed(&fetcher, &PanelDataFetcher::failed);
    fetcher.fetch(QStringLiteral("/api/gex/public?symbol=ES"), 9000);
    // Either signal ends the wait, so with no failure counted below, `fetched[0][0]` must exist.
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return fetched.size() + failed.size() > 0; }, 10000));
    ASSERT_EQ(failed.size(), 0);
    const QJsonObject doc = QJsonDocument::fromJson(fetched[0][0].toByteArray()).object();
    const double spot = doc.value(QStringLiteral("spot")).toDouble();
    ASSERT_GT(spot, 0);
    const QJsonArray expiries = doc.value(QStringLiteral("expiries")).toArray();
    ASSERT_EQ(expiries.size(), 5);

    const QTimeZone ny(QByteArrayLiteral("America/New_York"));
    const QDateTime first =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(expiries[0].toObject().value("exp_ms").toDouble()), ny);
    // Both dates are taken in New York, since at 01:00 UTC it is still the previous day there.
    EXPECT_EQ(first.date(), QDateTime::currentDateTimeUtc().toTimeZone(ny).date()) << "today's expiry leads";
    EXPECT_EQ(first.time(), QTime(16, 0));
    double shares = 0;
    int nulls = 0;
    qint64 previous = 0;
    for (const QJsonValue& v : expiries) {
        const QJsonObject e = v.toObject();
        const qint64 at = static_cast<qint64>(e.value("exp_ms").toDouble());
        // Strictly rising times rule out duplicates as well as disorder.
        EXPECT_GT(at, previous);
        previous = at;
        shares += e.value("share_pct").toDouble();
        const double cw = e.value("call_wall").toDouble();
        // A null or absent call wall reads as 0 and fails here; a spot of 6000 allows 5880 to
        // 6120.
        EXPECT_GT(cw, spot * 0.98);
        EXPECT_LT(cw, spot * 1.02);
        // `isNull` is false for an absent key, so only an explicit null counts.
        nulls += e.value("put_wall").isNull() ? 1 : 0;
        nulls += e.value("flip").isNull() ? 1 : 0;
    }
    EXPECT_NEAR(shares, 100.0, 1e-9);
    EXPECT_EQ(nulls, 2) << "one book shows neither a put wall nor a flip";
}
