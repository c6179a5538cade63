// When the service-fed panels ask, over real loopback servers: a gated panel asks nothing while
// hidden and once when shown, an ungated one keeps asking while hidden, a failure is reported
// once after the fetcher's three retries, the long-interval calendars ask again soon until their
// first good reply, and every panel comes up live against the local stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "HttpService.h"
#include "RequestsOut.h"
#include "PanelShotRun.h"
#include "Sandbox.h"
#include "ScannerTestKit.h"
#include "StandinServer.h"
#include "StandinService.h"
#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "services/AuthToken.h"

using namespace quorvane;
using namespace quorvane::scannertest;
using testkit::HttpReply;
using testkit::HttpService;

namespace {

QWidget* makePanel(const char* key) {
    const QString k = QString::fromLatin1(key);
    if (k == QLatin1String("halts"))
        return new HaltsWindow(nullptr);
    if (k == QLatin1String("catalysts"))
        return new CatalystFeedWindow(nullptr);
    if (k == QLatin1String("corpActions"))
        return new CorpActionsFeedWindow(nullptr);
    if (k == QLatin1String("ipoPipeline"))
        return new IpoPipelineWindow(nullptr);
    if (k == QLatin1String("fdaCatalysts"))
        return new FdaCatalystWindow(nullptr);
    if (k == QLatin1String("trialSetbacks"))
        return new TrialSetbacksWindow(nullptr);
    if (k == QLatin1String("intelScreen"))
        return new IntelScreenWindow(nullptr);
    if (k == QLatin1String("pennyScanner"))
        return new PennyScannerWindow(nullptr);
    if (k == QLatin1String("scannerPreset"))
        return new ScannerPanelWindow(nullptr, QStringLiteral("gainers"), QStringLiteral("Top Gainers"));
    if (k == QLatin1String("preMarketScanner"))
        return new PreMarketScannerWindow(nullptr);
    if (k == QLatin1String("earningsCalendar"))
        return new EarningsCalendarWindow(nullptr);
    if (k == QLatin1String("predictionMarkets"))
        return new PredictionMarketsWindow(nullptr);
    if (k == QLatin1String("opex"))
        return new OpexWindow(nullptr);
    return nullptr;
}

// The requests a panel's constructor makes while it is hidden.
int constructionRequests(const FeedSpec& spec) { return spec.polling == FeedPolling::Gated ? 0 : 1; }

class ServiceFeedPollingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_DIALOGSHOT"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
    }

    int asked(const FeedSpec& spec) const { return int(service.requestsFor(QString::fromUtf8(spec.path)).size()); }

    // Lets the feed's timer fire n more times.
    static bool letTimerFire(QTimer* timer, int n) {
        int fired = 0;
        const QMetaObject::Connection c = QObject::connect(timer, &QTimer::timeout, [&] { ++fired; });
        const bool ok = QTest::qWaitFor([&] { return fired >= n; }, 10000);
        QObject::disconnect(c);
        return ok;
    }

    testkit::Sandbox sandbox;
    HttpService service;
};

} // namespace

TEST_F(ServiceFeedPollingTest, AHiddenGatedPanelAsksNothingAndAShowAsksExactlyOnce) {
    for (const FeedSpec& spec : feedSpecs()) {
        if (spec.polling == FeedPolling::Ungated)
            continue;
        SCOPED_TRACE(spec.key);
        service.clearRequests();
        service.setReply(QString::fromUtf8(spec.path), HttpReply::json(goodReply(spec, 3)));
        Face face(makePanel(spec.key));
        ServiceFeed* feed = face.feed();
        const int atStart = constructionRequests(spec);
        if (atStart > 0)
            ASSERT_TRUE(QTest::qWaitFor([&] { return feed->status() == kFeedLive; }, 10000));
        // The poll timer runs fast; hidden, none of its ticks asks.
        feed->timer()->start(5);
        ASSERT_TRUE(letTimerFire(feed->timer(), spec.polling == FeedPolling::Ticked ? 3 * spec.everyTicks : 5));
        EXPECT_EQ(int(feed->fetcher()->generation()), atStart) << "a hidden panel makes no request on its timer";
        EXPECT_EQ(asked(spec), atStart);

        // Shown, it asks at once, and only once.
        feed->timer()->stop();
        face.widget()->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked(spec) == atStart + 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return feed->status() == kFeedLive; }, 10000));
        EXPECT_EQ(int(feed->fetcher()->generation()), atStart + 1);
        EXPECT_EQ(asked(spec), atStart + 1);
        EXPECT_GT(face.rows(), 0);
        face.widget()->hide();
    }
}

TEST_F(ServiceFeedPollingTest, AnUngatedPanelKeepsAskingWhileHidden) {
    for (const FeedSpec& spec : feedSpecs()) {
        if (spec.polling != FeedPolling::Ungated)
            continue;
        SCOPED_TRACE(spec.key);
        service.clearRequests();
        service.setReply(QString::fromUtf8(spec.path), HttpReply::json(goodReply(spec, 2)));
        Face face(makePanel(spec.key));
        ASSERT_TRUE(service.waitForRequests(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return face.status() == kFeedLive; }, 10000));
        face.feed()->timer()->start(5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked(spec) >= 4; }, 10000));
        EXPECT_FALSE(face.widget()->isVisible());
        // Showing one that never failed asks nothing of its own.
        face.feed()->timer()->stop();
        const uint64_t generation = face.feed()->fetcher()->generation();
        face.widget()->show();
        EXPECT_EQ(face.feed()->fetcher()->generation(), generation);
        face.widget()->hide();
    }
}

// A server error is retried by the fetcher three times, 0.9 s, 1.35 s and 1.8 s apart; the panel
// hears of it once, after the fourth answer, and says so.
TEST_F(ServiceFeedPollingTest, OneFailureWalksTheThreeRetriesAndReportsOnce) {
    const FeedSpec& spec = *feedSpec("halts");
    service.setReply(QString::fromUtf8(spec.path), HttpReply::withStatus(503));
    Face face(makePanel("halts"));
    int failures = 0;
    QObject::connect(face.feed()->fetcher(), &PanelDataFetcher::failed, [&] { ++failures; });
    face.widget()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures > 0; }, 15000));
    EXPECT_EQ(asked(spec), 4);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(face.status().startsWith(QStringLiteral("OFFLINE \u2014 "))) << face.status().toStdString();
    EXPECT_EQ(face.rows(), 0);
    QTest::qWait(100);
    EXPECT_EQ(asked(spec), 4) << "the panel schedules nothing of its own after a failure";
}

// A request the service refused reads as its HTTP status in the status line; the network layer's
// whole sentence (the address and the server's reason) would run over the rail's title. A reply
// whose list is a text is a failure with its own word, not "NO DATA".
TEST_F(ServiceFeedPollingTest, ARefusedRequestIsAWordBesideTheTitle) {
    const FeedSpec& spec = *feedSpec("fdaCatalysts");
    service.setReply(QString::fromUtf8(spec.path), HttpReply::withStatus(500));
    Face face(makePanel("fdaCatalysts"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.status().startsWith(QStringLiteral("OFFLINE")); }, 15000));
    EXPECT_EQ(face.status(), QStringLiteral("OFFLINE \u2014 HTTP 500"));
    const QImage picture = face.picture(QSize(spec.minWidth, spec.minHeight));
    testkit::keepPanelShot(picture, QStringLiteral("fda-rail-http-500"));
    // The header band between the title and the right half holds nothing but its ground.
    const QRect between(220, 0, spec.minWidth / 2 - 220, 32);
    EXPECT_EQ(pixelsOf(picture, between, kBgInput, 24), between.width() * between.height())
        << "no status text over the title's side of the header";

    service.setReply(QString::fromUtf8(spec.path), HttpReply::json(R"({"events":"x"})"));
    face.feed()->refresh(); // the rail asks whether shown or not
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.status() != QStringLiteral("OFFLINE \u2014 HTTP 500"); }, 10000));
    EXPECT_EQ(face.status(), QStringLiteral("OFFLINE \u2014 bad reply"));
}

// The six-hourly panels would stay empty for hours after one failed start: until their first good
// reply a failure asks again within a minute, and a show asks at once.
TEST_F(ServiceFeedPollingTest, TheLongIntervalCalendarsAskAgainSoonUntilTheirFirstGoodReply) {
    for (const char* key : {"trialSetbacks", "opex"}) {
        SCOPED_TRACE(key);
        const FeedSpec& spec = *feedSpec(key);
        service.clearRequests();
        // A refusal that the fetcher does not retry, so the panel hears of it at once.
        service.setReply(QString::fromUtf8(spec.path), HttpReply::withStatus(404));
        Face face(makePanel(key));
        QTimer* retry = face.feed()->firstGoodRetryTimer();
        ASSERT_NE(retry, nullptr);
        EXPECT_EQ(retry->interval(), 60000) << "within a minute";
        ASSERT_TRUE(QTest::qWaitFor([&] { return face.status().startsWith(QStringLiteral("OFFLINE")); }, 10000));
        EXPECT_TRUE(retry->isActive());
        EXPECT_EQ(asked(spec), 1);

        // Brought forward before any good reply, it asks at once.
        face.widget()->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked(spec) == 2; }, 10000));
        face.widget()->hide();

        // The retry asks again; this time the service answers.
        service.setReply(QString::fromUtf8(spec.path), HttpReply::json(goodReply(spec, 2)));
        retry->start(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return face.status() == kFeedLive; }, 10000));
        EXPECT_EQ(asked(spec), 3);
        EXPECT_FALSE(retry->isActive());

        // Once it has had a good reply, the panel keeps its long cadence.
        face.failed(QStringLiteral("Connection refused"));
        EXPECT_FALSE(retry->isActive());
        face.widget()->show();
        EXPECT_EQ(testkit::requestsOut(*face.widget()), 0) << "a show asks at once, if it asks";
        EXPECT_EQ(asked(spec), 3);
        EXPECT_EQ(face.rows(), 2);
        face.widget()->hide();
    }
}

// Every panel of the family against the stand-in that scripts/run starts: live, with rows.
TEST_F(ServiceFeedPollingTest, EveryPanelComesUpLiveAgainstTheStandin) {
    const auto server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    for (const FeedSpec& spec : feedSpecs()) {
        SCOPED_TRACE(spec.key);
        Face face(makePanel(spec.key));
        face.widget()->resize(spec.minWidth, spec.minHeight);
        face.widget()->show();
        // The first equity screen makes the stand-in build a year of history: it may take a while.
        ASSERT_TRUE(QTest::qWaitFor([&] { return face.status() != QString::fromUtf8(spec.initialStatus); }, 60000));
        EXPECT_EQ(face.status(), kFeedLive);
        EXPECT_GT(face.rows(), 0);
        face.widget()->hide();
    }
}
