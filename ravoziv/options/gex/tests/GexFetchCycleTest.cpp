// The gamma fetch cycle against a scripted local service: one request at a time, failures
// that still pump the queue, the per-symbol status, the token refresh and morning capture
// after an authorisation failure, eviction and the session-path spacing.
#include "options/gex/GexFetchCycle.h"

#include "data/PanelDataFetcher.h"
#include "services/AuthToken.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// Both figures are written with 17 significant digits, enough for a double to come back unchanged.
// The flip test depends on it: with the default six digits 4500.0000000005 would be sent as plain
// 4500. The document carries callWall, putWall and gexFlip, which is why tests that count its
// cached levels expect 3.
QByteArray gexDoc(const char* symbol, double callWall = 4600, double flip = 4500) {
    return QStringLiteral(R"({"symbol":"%1","callWall":%2,"putWall":4400,"gexFlip":%3,"spot":4480,)"
                          R"("regime":"positive","updatedAt":"2026-12-17T14:30:00.000Z",)"
                          R"("strikes":[{"strike":4500,"net_gex":1.5}],"topLevels":[{"price":4500,"gamma":2}],)"
                          R"("wallTrail":[{"t":1,"callWall":4600,"putWall":4400,"zeroGamma":4500}]})")
        .arg(QLatin1String(symbol), QString::number(callWall, 'g', 17), QString::number(flip, 'g', 17))
        .toUtf8();
}

// Each test gets a fresh service, cycle and set of recorders, and the hooks write into the members
// below. The sandbox and service are declared before the cycle, so they are destroyed after it and
// outlive its requests.
class GexFetchCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service has to be up before its base URL is put in the environment. A failed
        // assertion here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        PanelDataFetcher::RetryPolicy fast;
        // With no transient retries a scripted 502 costs one request, so the tests can count
        // requests exactly and a run of failures is as long as the number of fetches.
        fast.maxTransientRetries = 0;
        fast.authDelayMs = 20;
        cycle.setRetryPolicy(fast);
        GexFetchCycle::Timing timing;
        // This limit sits between two scripted delays: the 200 ms reply of the in-flight test must
        // still arrive, and the 1500 ms reply of the status table must not.
        timing.gexTimeoutMs = 400;
        cycle.setTiming(timing);
        // Session paths are answered empty unless a test scripts them.
        service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[]})"));
        GexFetchCycle::Hooks hooks;
        hooks.sourceSymbols = [this] { return sources; };
        hooks.applyToSurfaces = [this] { ++applies; };
        hooks.refreshToken = [this] { ++tokenRefreshes; };
        hooks.logLine = [this](const QString& l) { logLines.append(l); };
        hooks.clock = [this] { return nowMs; };
        // Adding to nowMs alone moves both clocks, as passing time does. Adding the same step to
        // nowMs and to stepped moves the wall clock and leaves this one where it was: after a step
        // of 3600000 in both, nowMs - stepped is unchanged.
        hooks.steadyClock = [this] { return nowMs - stepped; };
        hooks.sessionPathReady = [this](const QString& g, const QList<QPointF>& p) { paths.insert(g, p); };
        cycle.setHooks(hooks);
    }

    QList<testkit::HttpRequestRecord> gexRequests() const { return service.requestsFor("/api/gex/public"); }
    // Runs the event loop until no gamma request is in flight, or returns false when the time is
    // up. A reply starts the next queued symbol before the cycle falls idle, so one wait covers a
    // whole queue. Session paths and the morning capture are not covered, and the tests wait for
    // those separately.
    bool waitIdle(int ms = 4000) {
        return QTest::qWaitFor([this] { return !cycle.inFlight(); }, ms);
    }
    // Counts lines, not occurrences: the needle may stand anywhere in a line, and a line holding
    // it twice counts once.
    int countLog(const QString& needle) const {
        int n = 0;
        for (const QString& l : logLines)
            n += l.contains(needle) ? 1 : 0;
        return n;
    }

    Sandbox sandbox;
    HttpService service;
    int64_t stepped = 0; // how far the machine clock was set by hand: the wall moved, the steady clock did not
    GexFetchCycle cycle;
    QStringList sources;
    int applies = 0;
    int tokenRefreshes = 0;
    QStringList logLines;
    // Milliseconds, matching the bar time 1800000000 in seconds used by the chart replies. It
    // moves only when a test changes it, so ages and spacings come out exact however long the test
    // really takes.
    int64_t nowMs = 1'800'000'000'000;
    QHash<QString, QList<QPointF>> paths;
};

} // namespace

TEST_F(GexFetchCycleTest, WantedSetMapsEverySurfaceToOneGammaSymbol) {
    // ESZ5, MES and ES collapse into one ES, and lower-case nq is accepted as NQ. CL and the empty
    // name have no gamma symbol and drop out without leaving a gap.
    EXPECT_EQ(GexFetchCycle::wantedGammaSymbols({"ESZ5", "MES", "ES", "CL", "", "nq"}), QStringList({"ES", "NQ"}));
    EXPECT_TRUE(GexFetchCycle::wantedGammaSymbols({"CL", "HOOD"}).isEmpty());
}

TEST_F(GexFetchCycleTest, RefreshWhileInFlightSendsNoSecondRequestAndTheReplyPumpsTheNewQueue) {
    HttpReply slow = HttpReply::json(gexDoc("ES"));
    // The delay keeps the ES request outstanding while the sources change and fetchGex is called
    // again. An immediate reply could end the first request before the second call is made.
    slow.delayMs = 200;
    service.setReply("/api/gex/public", slow);
    sources = {"ESZ5", "MES"};
    cycle.fetchGex();
    ASSERT_TRUE(service.waitForRequests(1));
    EXPECT_TRUE(cycle.inFlight());
    EXPECT_EQ(cycle.inFlightSymbol(), "ES");
    sources = {"NQ"};
    cycle.fetchGex();
    EXPECT_EQ(testkit::requestsOut(cycle, "/api/gex/public"), 1) << "the second waits for the first";
    EXPECT_EQ(gexRequests().size(), 1);
    // The second call rebuilt the queue from the new sources but left the ES request alone. NQ
    // waits here until the ES reply arrives and pumps it.
    EXPECT_EQ(cycle.queue(), QStringList({"NQ"}));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(gexRequests().size(), 2);
    EXPECT_EQ(gexRequests().at(0).queryItem("symbol"), "ES");
    EXPECT_EQ(gexRequests().at(1).queryItem("symbol"), "NQ");
}

TEST_F(GexFetchCycleTest, FailureStillPumpsAndStatusStaysWithTheFailedSymbol) {
    // The reply is scripted by symbol, so ES fails and NQ succeeds within the same pass. The NQ
    // request is sent only if the failed ES reply also pumps the queue.
    service.setReply("/api/gex/public?symbol=ES", HttpReply::withStatus(502));
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::json(gexDoc("NQ")));
    sources = {"ES", "NQ"};
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(gexRequests().size(), 2);
    EXPECT_EQ(cycle.statusFor("ES"), "GEX offline");
    EXPECT_EQ(cycle.statusFor("NQ"), "") << "another symbol's reply must not clear ES's status, nor ES mark NQ";
    EXPECT_EQ(cycle.cache().gexLevelCache.value("NQ").size(), 3);
    EXPECT_TRUE(cycle.streamLive());
    // A lower bound on purpose: further calls to redraw the surfaces do not fail the test.
    EXPECT_GE(applies, 3);
}

// The rows run in order on one cycle, and the status left by one row is the starting point of the
// next. The two 404 rows rely on this: the first must keep "GEX offline" and the last must keep
// the "Sign in for GEX" set by the 403 before it. Reordering the rows changes what they prove.
TEST_F(GexFetchCycleTest, StatusByHttpOutcome) {
    struct Row {
        const char* name;
        HttpReply reply;
        QString expected;
    };
    HttpReply dropped;
    dropped.dropConnection = true;
    HttpReply late = HttpReply::json(gexDoc("ES"));
    late.delayMs = 1500; // past the shortened time-out
    const Row rows[] = {{"404 keeps", HttpReply::withStatus(404), "GEX offline"},
                        {"502", HttpReply::withStatus(502), "GEX offline"},
                        {"dropped", dropped, "GEX offline"},
                        {"time-out", late, "GEX offline"},
                        {"403", HttpReply::withStatus(403), "Sign in for GEX"},
                        {"404 keeps sign-in", HttpReply::withStatus(404), "Sign in for GEX"}};
    sources = {"ES"};
    // Start offline, so that the 404 rows show they keep what was there.
    service.setReply("/api/gex/public", HttpReply::withStatus(500));
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(cycle.statusFor("ES"), "GEX offline");
    for (const Row& row : rows) {
        service.setReply("/api/gex/public", row.reply);
        cycle.fetchGex();
        ASSERT_TRUE(waitIdle()) << row.name;
        EXPECT_EQ(cycle.statusFor("ES"), row.expected) << row.name;
    }
}

TEST_F(GexFetchCycleTest, TwoForbiddenAskOneTokenRefreshAndTheCaptureOfTheFailedSymbol) {
    HttpReply slowCapture = HttpReply::json(
        R"({"ok":true,"capturedAt":"2026-12-17T13:30:00.000Z","symbols":[{"symbol":"ES","levels":[{"label":"Call Wall","price":4610}]}]})");
    // The capture is held back so that the second 403 comes in while it is still outstanding. That
    // is the case in which a duplicate capture request could be sent.
    slowCapture.delayMs = 300;
    service.setReply("/live/gamma/levels", slowCapture);
    service.setReply("/api/gex/public", HttpReply::withStatus(403));
    // The age in the status is this time less capturedAt: 15:05 less 13:30 is 95 minutes, shown as
    // 1h35m.
    nowMs = QDateTime::fromString("2026-12-17T15:05:00.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
    sources = {"ES"};
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(tokenRefreshes, 1);
    EXPECT_TRUE(cycle.authRefreshAsked());
    // The second failure came while the first capture was outstanding: one request only.
    ASSERT_TRUE(QTest::qWaitFor([this] { return cycle.fallbackSymbol().isEmpty(); }, 3000));
    const auto captures = service.requestsFor("/live/gamma/levels");
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.at(0).queryItem("symbols"), "ES");
    // The capture's single Call Wall goes into the same level cache that a gamma reply fills, so
    // the count is 1 here and not the 3 of a full document.
    EXPECT_EQ(cycle.cache().gexLevelCache.value("ES").size(), 1);
    EXPECT_TRUE(cycle.statusFor("ES").contains("08:30 capture"));
    EXPECT_TRUE(cycle.statusFor("ES").contains("1h35m")) << cycle.statusFor("ES").toStdString();
    // A fresh token lets the next failure ask again.
    cycle.onTokenChanged();
    // No fetchGex call is needed, as onTokenChanged starts a fetch itself. The service still
    // answers 403, so this pass fails too, and the refresh count reaches 2 because the new token
    // cleared the earlier ask.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(tokenRefreshes, 2);
}

TEST_F(GexFetchCycleTest, CaptureAfterItsFailureWasHandledIsIgnored) {
    // No request has failed, so no symbol is waiting for a capture. The body is well formed and
    // names ES, which shows that it is dropped for want of a waiting symbol and not for its
    // content.
    cycle.onFreeGexFetched(R"({"ok":true,"symbols":[{"symbol":"ES","levels":[{"label":"Call Wall","price":4610}]}]})");
    EXPECT_TRUE(cycle.cache().gexLevelCache.isEmpty());
    // An invalid capture time leaves out the age and keeps the rest of the text.
    EXPECT_EQ(GexFetchCycle::morningCaptureStatus(QDateTime(), 0), "GEX from 08:30 capture");
}

TEST_F(GexFetchCycleTest, AReplyNamingAnotherSymbolKeepsTheAskedSymbolsFailCount) {
    sources = {"ES"};
    service.setReply("/api/gex/public", HttpReply::withStatus(502));
    for (int i = 0; i < 3; ++i) {
        cycle.fetchGex();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(cycle.failCount("ES"), 3);
    // ES is asked for but the document names NQ. Such a reply is no proof that ES works again, so
    // the count stays at 3 and no recovery is logged until a document naming ES arrives.
    service.setReply("/api/gex/public", HttpReply::json(gexDoc("NQ")));
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cycle.failCount("ES"), 3);
    EXPECT_EQ(countLog("recovered"), 0);
    service.setReply("/api/gex/public", HttpReply::json(gexDoc("ES")));
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cycle.failCount("ES"), 0);
    EXPECT_EQ(countLog("gex ES: fetch recovered after 3 failure(s)"), 1);
    EXPECT_EQ(cycle.statusFor("ES"), "");
}

TEST_F(GexFetchCycleTest, ElevenFailuresLogTwiceAndSayHowOldTheLevelsAre) {
    sources = {"ES"};
    service.setReply("/api/gex/public", HttpReply::json(gexDoc("ES")));
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    service.setReply("/api/gex/public", HttpReply::withStatus(500));
    // The good reply was taken at the old time, so moving the clock 300000 ms makes the kept
    // levels 5 minutes old in the log line.
    nowMs += 5 * 60000;
    // Eleven rounds cover both logged failures, the first and the tenth, and one more after the
    // tenth to show that logging stops again. Logging each failure would give 11 lines instead of
    // 2.
    for (int i = 0; i < 11; ++i) {
        cycle.fetchGex();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(countLog("fetch failed"), 2);
    EXPECT_EQ(countLog("gex ES: fetch failed (status 500, cap 45 s, 1 in a row) — keeping the levels from 5 min ago"),
              1);
    EXPECT_EQ(countLog("10 in a row"), 1);
    EXPECT_EQ(cycle.cache().gexLevelCache.value("ES").size(), 3) << "the last good reply survives failures";
}

TEST_F(GexFetchCycleTest, FlipIsLoggedOnlyWhenItMoves) {
    sources = {"ES"};
    // Four replies, one per fetch. The first flip is logged; the second differs by 5e-10 and is
    // treated as the same; the third has no flip, and going from 4500 to null counts as a move;
    // the fourth is still null, and its wall moving to 4601 is not enough for a line. That makes
    // two lines.
    service.queueReplies("/api/gex/public", {HttpReply::json(gexDoc("ES", 4600, 4500)),
                                             HttpReply::json(gexDoc("ES", 4600, 4500.0000000005)),
                                             HttpReply::json(R"({"symbol":"ES","callWall":4600})"),
                                             HttpReply::json(R"({"symbol":"ES","callWall":4601})")});
    for (int i = 0; i < 4; ++i) {
        cycle.fetchGex();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(countLog("gex ES: flip 4500.00 · regime positive · walls 4600.00/4400.00 · updatedAt 2026-12-17T14:30"),
              1);
    EXPECT_EQ(countLog("gex ES: flip null · regime  · walls 4600.00/null"), 1);
    EXPECT_EQ(countLog("flip"), 2);
}

TEST_F(GexFetchCycleTest, UndecodableReplyPumpsAndChangesNothing) {
    // Valid JSON with no symbol does not decode as a gamma document. It must still release the
    // in-flight slot, or NQ would never be asked.
    service.setReply("/api/gex/public?symbol=ES", HttpReply::json(R"({"callWall":4600})"));
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::json(gexDoc("NQ")));
    sources = {"ES", "NQ"};
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(gexRequests().size(), 2);
    EXPECT_FALSE(cycle.cache().gexLevelCache.contains("ES"));
    EXPECT_TRUE(cycle.cache().gexLevelCache.contains("NQ"));
}

TEST_F(GexFetchCycleTest, EvictionDropsAllTenMapsAndTheStatusTogether) {
    // The bars come out of order, with one zero time and one zero close. The two usable ones are
    // sorted and their seconds turned into milliseconds, so 1800000060 becomes 1800000060000.
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[{"time":1800000060,"close":4481},)"
                                                   R"({"time":0,"close":4400},{"time":1800000000,"close":4480},)"
                                                   R"({"time":1800000120,"close":0}]})"));
    // The plain document has no maxChange and no strikesPrior, so they are spliced in before
    // "spot". Without them those two maps would be empty from the start and the eviction below
    // would prove nothing about them.
    service.setReply(
        "/api/gex/public?symbol=ES",
        HttpReply::json(
            QByteArray(gexDoc("ES"))
                .replace(
                    "\"spot\"",
                    R"("maxChange":[{"windowMin":5,"strike":4500,"delta":2}],"strikesPrior":[{"windowMin":5,"t":1,"strikes":[{"strike":4500,"net_gex":1}]}],"spot")")));
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::withStatus(502));
    sources = {"ES", "NQ"};
    cycle.fetchGex();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(QTest::qWaitFor([this] { return paths.contains("ES"); }, 3000));
    const QList<QPointF> expected = {{1800000000000.0, 4480}, {1800000060000.0, 4481}};
    EXPECT_EQ(paths.value("ES"), expected) << "zero rows skipped, rows sorted by time";
    // A reference, not a copy, so the checks after later fetches see the cache as it is then.
    const GexCache& c = cycle.cache();
    ASSERT_TRUE(c.gexPriorCache.contains("ES") && c.gexMaxChangeCache.contains("ES") &&
                c.gexTopStrikeCache.contains("ES"));
    EXPECT_EQ(cycle.statusFor("NQ"), "GEX offline");

    sources = {"NQ"};
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::json(gexDoc("NQ")));
    cycle.fetchGex();
    // Checked before the event loop runs again: ES is evicted inside fetchGex itself, without
    // waiting for the NQ reply.
    EXPECT_FALSE(c.symbols().contains("ES")) << "every map of ES goes at once";
    ASSERT_TRUE(waitIdle());

    sources = {};
    // With no source symbols fetchGex evicts what is left and sends nothing, so both checks hold
    // at once without a wait.
    cycle.fetchGex();
    EXPECT_TRUE(c.symbols().isEmpty());
    EXPECT_FALSE(cycle.inFlight());
}

// The spacing is a wait on the steady clock: with the machine's clock set an hour either way
// just after an ask, the next is not sent 30 s on and is sent 56 s on. Set back, the wall clock
// held the session path for the hour; set forward, it asked again at once.
TEST_F(GexFetchCycleTest, SessionPathSpacingHoldsThroughAClockStep) {
    const qsizetype standing = cycle.findChildren<PanelDataFetcher*>().size();
    // A session-path fetcher lives as a child of the cycle until its answer is handled, so the
    // child count coming back to its resting value marks the end of the ask.
    const auto answered = [&] {
        return QTest::qWaitFor([&] { return cycle.findChildren<PanelDataFetcher*>().size() == standing; }, 10000);
    };
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[{"time":1800000000,"close":4480}]})"));
    for (const int64_t step : {-3600000LL, 3600000LL}) {
        SCOPED_TRACE(step);
        // The spacing is kept per symbol. A different one for each step lets the second round
        // start with a free first ask, not held by the round before.
        const QString g = step < 0 ? QStringLiteral("ES") : QStringLiteral("NQ");
        service.clearRequests();
        cycle.fetchGexSessionPath(g);
        ASSERT_TRUE(service.waitForRequests(1));
        ASSERT_TRUE(answered());
        // The step goes into both counters, so the steady clock stands still. For the backward
        // step the wall clock then reads 3570000 ms before the first ask after the next addition,
        // while the steady clock reads 30000 ms after it; another 26000 makes 56000, past the 55
        // second spacing.
        nowMs += step;
        stepped += step;
        nowMs += 30000;
        cycle.fetchGexSessionPath(g);
        EXPECT_EQ(testkit::requestsOut(cycle), 0) << "30 s on, inside the spacing";
        nowMs += 26000;
        cycle.fetchGexSessionPath(g);
        ASSERT_TRUE(service.waitForRequests(2)) << "56 s on";
        ASSERT_TRUE(answered());
    }
}

TEST_F(GexFetchCycleTest, SessionPathIsAskedAtMostOncePer55Seconds) {
    // Each session-path ask has a fetcher of its own that goes once its answer is handled.
    const qsizetype standing = cycle.findChildren<PanelDataFetcher*>().size();
    const auto answered = [&] {
        return QTest::qWaitFor([&] { return cycle.findChildren<PanelDataFetcher*>().size() == standing; }, 10000);
    };
    service.setReply("/api/chart", HttpReply::withStatus(404));
    cycle.fetchGexSessionPath("ES");
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(answered()) << "the failure arrives and resets the spacing";
    cycle.fetchGexSessionPath("ES");
    ASSERT_TRUE(service.waitForRequests(2)) << "after a failure the next call asks at once";
    ASSERT_TRUE(answered());
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[{"time":1800000000,"close":4480}]})"));
    service.clearRequests();
    nowMs += 1000;
    cycle.fetchGexSessionPath("ES");
    ASSERT_TRUE(service.waitForRequests(1));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(paths.contains("ES"));
    nowMs += 30000;
    cycle.fetchGexSessionPath("ES");
    // 30000 + 24999 is 54999 ms since the answered ask, one short of the spacing. The single
    // millisecond added further down makes exactly 55000, and the request goes out, so the limit
    // itself counts as elapsed.
    nowMs += 24999;
    cycle.fetchGexSessionPath("ES");
    EXPECT_EQ(cycle.findChildren<PanelDataFetcher*>().size(), standing) << "inside the spacing nothing is asked";
    EXPECT_EQ(testkit::requestsOut(cycle), 0) << "inside the spacing nothing is asked";
    EXPECT_EQ(service.requestCount(), 1);
    nowMs += 1;
    cycle.fetchGexSessionPath("ES");
    ASSERT_TRUE(service.waitForRequests(2));
    // Pins the exact target, including the order of the query items, the one-minute resolution and
    // the single day.
    EXPECT_EQ(service.requests().last().target, "/api/chart?symbol=ES&resolution=1m&days=1");
    cycle.fetchGexSessionPath("");
    EXPECT_EQ(testkit::requestsOut(cycle), 0) << "no symbol: nothing asked";
    EXPECT_EQ(service.requestCount(), 2);
}

namespace {

// The path as a whole-document read gives it, the way the cycle read it before.
QList<QPointF> sessionPathByWholeDocument(const QByteArray& body) {
    QList<QPointF> points;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return points;
    for (const QJsonValue& v : doc.object().value(QLatin1StringView("ohlc")).toArray()) {
        const QJsonObject row = v.toObject();
        const double time = row.value(QLatin1StringView("time")).toDouble();
        const double close = row.value(QLatin1StringView("close")).toDouble();
        if (time > 0 && close > 0)
            points.append(QPointF(time * 1000.0, close));
    }
    // The sort has to be stable, because two bars with the same time must stay in the order of the
    // answer: closes 1 and 2 at one time come out as 1, then 2.
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return points;
}

// A day of minutes as the service writes it, nine members a bar.
QByteArray aDayOfMinutes(int bars) {
    QByteArray s = R"({"symbol":"ES","resolution":"1m","delayed":false,"provenance":{"first_hand":true},"ohlc":[)";
    for (int i = 0; i < bars; ++i) {
        if (i)
            s += ',';
        // Closes jump about in quarter points between 6100.00 and 6139.75: bar 1 gives 37
        // quarters, 6109.25, and bar 5 gives 185 % 160 = 25 quarters, 6106.25. Quarters are exact
        // in two decimals, so nothing is lost in the text.
        const double close = 6100.0 + 0.25 * ((i * 37) % 160);
        s += QStringLiteral(R"({"time":%1,"open":%2,"high":%3,"low":%4,"close":%5,"volume":%6,)"
                            R"("buy_volume":%7,"sell_volume":%8,"source":"trades"})")
                 .arg(1798865880 + 60 * i)
                 .arg(close - 0.5, 0, 'f', 2)
                 .arg(close + 0.75, 0, 'f', 2)
                 .arg(close - 1.0, 0, 'f', 2)
                 .arg(close, 0, 'f', 2)
                 .arg(500 + i % 700)
                 .arg((500 + i % 700) * 0.6, 0, 'f', 2)
                 .arg((500 + i % 700) * 0.4, 0, 'f', 2)
                 .toUtf8();
    }
    return s + "]}";
}

} // namespace

// The session path the gamma window is handed is the one a whole-document read of the same
// answer gives, point for point and bit for bit, whatever the answer holds.
TEST(GexSessionPath, IsWhatAWholeDocumentReadOfTheAnswerGives) {
    // Each body is read both ways and the results compared, so a new case needs no expected points
    // of its own. What Qt makes of the body decides.
    const struct {
        const char* name;
        QByteArray body;
    } rows[] = {
        {"no bars", R"({"ohlc":[]})"},
        {"no ohlc", R"({"symbol":"ES"})"},
        {"ohlc no list", R"({"ohlc":{"time":1800000000,"close":4480}})"},
        {"two bars out of order", R"({"ohlc":[{"time":1800000060,"close":4481},{"time":1800000000,"close":4480}]})"},
        {"equal times keep their order", R"({"ohlc":[{"time":1800000000,"close":1},{"time":1800000000,"close":2}]})"},
        {"no close", R"({"ohlc":[{"time":1800000000,"open":4480},{"time":1800000060,"close":4481}]})"},
        {"no time", R"({"ohlc":[{"close":4480},{"time":1800000060,"close":4481}]})"},
        {"zero and negative", R"({"ohlc":[{"time":0,"close":1},{"time":-5,"close":2},{"time":7,"close":-0.0}]})"},
        {"figures as text, null, bool, list",
         R"({"ohlc":[{"time":"1800000000","close":4480},{"time":1800000000,"close":null},)"
         R"({"time":true,"close":1},{"time":[1],"close":1},{"time":1800000060,"close":"4481"},{"time":9,"close":3}]})"},
        {"fractions and exponents", R"({"ohlc":[{"time":1.8e9,"close":4.4805e3},{"time":1800000000.5,"close":0.1}]})"},
        {"beyond 64 bits and 2^63",
         R"({"ohlc":[{"time":9223372036854775808,"close":1},{"time":123456789012345678901234567890,"close":2}]})"},
        {"2^63 and 2^64 - 1", R"({"ohlc":[{"time":9223372036854775808,"close":18446744073709551615}]})"},
        {"a number too small for a double", R"({"ohlc":[{"time":1800000000,"close":1e-400}]})"},
        {"repeated members, the last stands",
         R"({"ohlc":[{"time":1,"close":2,"time":1800000000,"close":4480}],"ohlc":[{"time":5,"close":6}]})"},
        {"entries that are no bar", R"({"ohlc":[1,"x",null,[],{},{"time":1800000000,"close":4480}]})"},
        {"other members no number", R"({"ohlc":[{"time":1800000000,"close":4480,"volume":null,"open":"x"}]})"},
        {"blanks and line breaks", "{ \"ohlc\" :\n [ { \"time\" : 1800000000 ,\r\n \"close\" : 4480 } ] }\n"},
        {"escaped member names", R"({"ohlc":[{"t\u0069me":1800000000,"clos\u0065":4480}]})"},
        {"a BOM", "\xEF\xBB\xBF{\"ohlc\":[{\"time\":1800000000,\"close\":4480}]}"},
        {"bytes that are no UTF-8", "{\"s\":\"\xFF\",\"ohlc\":[{\"time\":1800000000,\"close\":4480}]}"},
        {"a list", R"([{"time":1800000000,"close":4480}])"},
        {"text after the document", R"({"ohlc":[{"time":1800000000,"close":4480}]} x)"},
        {"a cut document", R"({"ohlc":[{"time":1800000000,"close":4480},{"time":18)"},
        {"no bytes", ""},
        {"not JSON", "<html>502</html>"},
        {"a day of minutes", aDayOfMinutes(1440)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QPointF> expected = sessionPathByWholeDocument(row.body);
        const QList<QPointF> got = GexFetchCycle::sessionPathOf(row.body);
        EXPECT_EQ(got.size(), expected.size());
        // The size check above does not stop the test, so the loop ends at the shorter list and
        // cannot read past either one.
        for (qsizetype i = 0; i < std::min(got.size(), expected.size()); ++i) {
            // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 as equal and would
            // also pass over the sign of a zero.
            EXPECT_EQ(std::bit_cast<uint64_t>(got[i].x()), std::bit_cast<uint64_t>(expected[i].x())) << i;
            EXPECT_EQ(std::bit_cast<uint64_t>(got[i].y()), std::bit_cast<uint64_t>(expected[i].y())) << i;
        }
    }
    // Agreement alone would also hold if both readings came back empty. This shows that the full
    // day really yields one point per bar.
    EXPECT_EQ(GexFetchCycle::sessionPathOf(aDayOfMinutes(1440)).size(), 1440);
}

namespace {

// A gamma document of `strikes` rows; past some 2,400 it is large enough for the fetcher to read
// it off the GUI thread.
QByteArray gexDocOfStrikes(int strikes) {
    QByteArray s = gexDoc("ES");
    QByteArray rows;
    for (int i = 0; i < strikes; ++i)
        rows += QStringLiteral(R"(%1{"strike":%2,"net_gex":%3,"call_gex":%4,"put_gex":%5,"call_dex":%6,"put_dex":%7})")
                    .arg(i ? "," : "")
                    .arg(4000 + 0.5 * i, 0, 'f', 1)
                    .arg(1.25e6 * ((i % 17) - 8), 0, 'g', 12)
                    .arg(2.5e6 + i, 0, 'g', 12)
                    .arg(-1.25e6 - i, 0, 'g', 12)
                    .arg(3.5e5 * (i % 5), 0, 'g', 12)
                    .arg(-2.5e5 * (i % 3), 0, 'g', 12)
                    .toUtf8();
    // The text replaced must match the strikes member in gexDoc character for character. If that
    // helper changes, the replacement finds nothing and the document stays small, which the size
    // assertion in the test below would catch.
    return s.replace(R"("strikes":[{"strike":4500,"net_gex":1.5}])", "\"strikes\":[" + rows + "]");
}

} // namespace

// What the surfaces are handed from one gamma reply (the records the ladder, the charts, the gamma
// window and the alerts read, and the book snapshot the alerts take) is the decoding of the
// reply's bytes, and the flip's log line names the document's own figures, whatever it holds.
TEST_F(GexFetchCycleTest, EverySurfaceGetsTheDecodingOfTheRepliesBytes) {
    // The cached records are compared with decodeGexDocument's own result, while the log lines are
    // written out by hand. A null logLine marks a body that must not decode and must leave no flip
    // line.
    const struct {
        const char* name;
        QByteArray body;
        const char* logLine; // nullptr: none
    } rows[] = {
        {"a whole document", gexDoc("ES"),
         "gex ES: flip 4500.00 · regime positive · walls 4600.00/4400.00 · updatedAt 2026-12-17T14:30:00.000Z"},
        {"the symbol alone", R"({"symbol":"ES"})", "gex ES: flip null · regime  · walls null/null · updatedAt "},
        {"figures as text, null, bool",
         R"({"symbol":"ES","callWall":"4600","putWall":null,"gexFlip":true,"maxPain":4500,"regime":7,"spot":"1"})",
         "gex ES: flip null · regime  · walls null/null · updatedAt "},
        {"zero, negative, fractions and exponents",
         R"({"symbol":"ES","callWall":0,"putWall":-4400,"gexFlip":4.5e3,"emHigh":4521.125,"emLow":1e-3,"spot":4480,)"
         R"("totalGex":-0.0,"zeroDtePct":12.5})",
         "gex ES: flip 4500.00 · regime  · walls 0.00/-4400.00 · updatedAt "},
        {"a flip of zero", R"({"symbol":"ES","gexFlip":0,"callWall":4600,"spot":4480})",
         "gex ES: flip 0.00 · regime  · walls 4600.00/null · updatedAt "},
        {"integers beyond 64 bits",
         R"({"symbol":"ES","callWall":123456789012345678901234567890,"gexFlip":9223372036854775808,"spot":4480})",
         "gex ES: flip 9223372036854775808.00 · regime  · walls 123456789012345677877719597056.00/null · updatedAt "},
        {"repeated members, the last stands", R"({"symbol":"NQ","gexFlip":1,"symbol":"ES","gexFlip":4501,"spot":4480})",
         "gex ES: flip 4501.00 · regime  · walls null/null · updatedAt "},
        {"a large document", gexDocOfStrikes(3000),
         "gex ES: flip 4500.00 · regime positive · walls 4600.00/4400.00 · updatedAt 2026-12-17T14:30:00.000Z"},
        {"an empty document", "{}", nullptr},
        {"a symbol without gamma", R"({"symbol":"","gexFlip":4500})", nullptr},
        {"a list", R"([{"symbol":"ES","gexFlip":4500}])", nullptr},
        {"text after the document", R"({"symbol":"ES","gexFlip":4500} x)", nullptr},
        {"a cut document", R"({"symbol":"ES","gexFlip":45)", nullptr},
        {"no bytes", "", nullptr},
    };
    // Keeps the large row honest: if the threshold rises above this size, the row would no longer
    // go through the pool parse, and the test says so here.
    ASSERT_GT(gexDocOfStrikes(3000).size(), PanelDataFetcher::kPoolParseBytes);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GexDocument expected;
        const bool decodes = decodeGexDocument(row.body, expected);
        QList<GexBookSnapshot> books;
        QStringList lines;
        // A new cycle per row starts with an empty cache and no remembered flip, so a repeated
        // flip of 4500 is logged again. The two lists its hooks write to are declared before it
        // and so outlive it.
        GexFetchCycle fresh;
        PanelDataFetcher::RetryPolicy fast;
        fast.maxTransientRetries = 0;
        fresh.setRetryPolicy(fast);
        GexFetchCycle::Hooks hooks;
        hooks.sourceSymbols = [] { return QStringList{"ES"}; };
        hooks.bookReply = [&](const GexBookSnapshot& b) { books.append(b); };
        hooks.logLine = [&](const QString& l) { lines.append(l); };
        hooks.clock = [this] { return nowMs; };
        fresh.setHooks(hooks);
        service.setReply("/api/gex/public?symbol=ES", HttpReply::json(row.body));
        fresh.fetchGex();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.inFlight(); }, 8000));

        const GexCache& c = fresh.cache();
        EXPECT_EQ(c.gexLevelCache.contains("ES"), decodes);
        if (decodes) {
            EXPECT_EQ(c.gexLevelCache.value("ES"), expected.levels);
            EXPECT_EQ(c.gexStrikeCache.value("ES"), expected.strikes);
            EXPECT_EQ(c.gexPriorCache.value("ES"), expected.prior);
            EXPECT_EQ(c.gexMaxChangeCache.value("ES"), expected.maxChange);
            EXPECT_TRUE(c.gexPositioningCache.value("ES") == expected.positioning);
            EXPECT_TRUE(c.gexProjectionCache.value("ES") == expected.projection);
            EXPECT_EQ(c.gexWallTrailCache.value("ES"), expected.wallTrail);
            EXPECT_TRUE(c.gexSummaryCache.value("ES") == expected.summary);
            EXPECT_EQ(c.gexTopStrikeCache.value("ES"), expected.topStrikes);
            // The session path does not come from the gamma document. It stays empty because SetUp
            // scripts the chart service to answer with no bars.
            EXPECT_TRUE(c.gexSessionPathCache.value("ES").isEmpty());
            ASSERT_EQ(books.size(), 1);
            const GexBookSnapshot& b = books.front();
            EXPECT_EQ(b.symbol, "ES");
            EXPECT_EQ(b.receivedMs, nowMs);
            EXPECT_EQ(b.regime, expected.summary.regime);
            // Compared by bits because one row sends totalGex as -0.0, and == would not notice a
            // lost sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(b.totalGex), std::bit_cast<uint64_t>(expected.summary.totalGex));
            EXPECT_EQ(b.hasTotalGex, expected.summary.hasTotalGex);
            EXPECT_EQ(b.zeroDtePct, expected.summary.zeroDtePct);
            // Finds the price of the first level of a kind, or 0.0 if the document has none. The
            // snapshot follows the same rule: with no putWall its putWall is 0.0, the same as for
            // a wall given as zero.
            const auto first = [&](int kind) {
                for (const RavozivGexLevel& l : expected.levels)
                    if (l.kind == kind)
                        return l.price;
                return 0.0;
            };
            EXPECT_EQ(b.callWall, first(0));
            EXPECT_EQ(b.putWall, first(1));
            EXPECT_EQ(b.flip, first(2));
        } else {
            // A body that does not decode must leave nothing under any symbol, not just under ES,
            // and must send the alerts no snapshot.
            EXPECT_TRUE(c.symbols().isEmpty());
            EXPECT_TRUE(books.isEmpty());
        }
        QStringList flipLines;
        for (const QString& l : lines)
            if (l.contains(" flip "))
                flipLines.append(l);
        // Joining the lines makes a second flip line fail the comparison as well. The null case is
        // handled apart because a std::string must not be built from a null pointer.
        EXPECT_EQ(flipLines.join('\n').toStdString(), row.logLine ? std::string(row.logLine) : std::string());
    }
}
