// The fill-quality and held-to-plan pipelines against the kit's HTTP service with delayed
// replies: never more than three requests in flight, replies of an abandoned build change
// nothing, grades and replays kept across filter changes, an empty reply asked again at the
// next build, failures counted; the placement book gives the queue ahead.
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/tests/JournalTestKit.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "PostedAfter.h"
#include "RequestsOut.h"
#include "WsGateway.h"
#include "core/SessionEventLog.h"
#include "market/ChartFetchSymbol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using quorvane::journaltest::StoreWorld;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::HttpService;
using quorvane::testkit::WsGateway;

namespace {

// Two days ago, so every window the pipeline asks for is whole.
const qint64 kPipeBase = QDateTime::currentMSecsSinceEpoch() / 60000 * 60000 - 2 * 86400000LL;

// A book every second across the asked window: 4999.75 / 5000.25, five lots a side.
QByteArray pipeDepthBody(const HttpRequestRecord& r) {
    // Times here are milliseconds and both ends are included, so a window of 64000 ms yields 65
    // books.
    const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
    const qint64 to = r.queryItem(QStringLiteral("to")).toLongLong();
    QJsonArray snaps;
    for (qint64 t = from; t <= to; t += 1000)
        snaps.append(QJsonObject{
            {"t", double(t)},
            {"bids", QJsonArray{QJsonObject{{"p", 4999.75}, {"s", 5}}, QJsonObject{{"p", 4999.5}, {"s", 9}}}},
            {"asks", QJsonArray{QJsonObject{{"p", 5000.25}, {"s", 5}}}}});
    return QJsonDocument(QJsonObject{{"snapshots", snaps}}).toJson(QJsonDocument::Compact);
}

// Four minutes from the asked start; the third trades a tick through 5004.
QByteArray pipeBarsBody(const HttpRequestRecord& r) {
    // The chart endpoint is asked in seconds and answers in seconds, and parseMinuteBars turns
    // them into milliseconds. The start must be the entry minute, because replayPlan skips bars
    // before it.
    const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
    QJsonArray bars;
    // A long target of 5004 needs a high of 5004.25 with a tick of 0.25, so the third bar fills
    // it. The first bar stays at 5000.5 because a level reached in the entry minute would make the
    // replay ambiguous, and the lows of 4999.75 stay above the 4998 stop.
    const double highs[] = {5000.5, 5003, 5004.5, 5004};
    for (int i = 0; i < 4; ++i)
        bars.append(QJsonObject{{"time", double(from + 60 * i)},
                                {"open", 5000.25},
                                {"high", highs[i]},
                                {"low", 4999.75},
                                {"close", highs[i] - 0.25}});
    return QJsonDocument(QJsonObject{{"ohlc", bars}}).toJson(QJsonDocument::Compact);
}

// One test's store and HTTP service. Each test declares its view after this object, so the view is
// destroyed first, while the store it was built on still exists.
struct PipeWorld {
    StoreWorld w;
    HttpService http;
    int outstanding = 0; // requests answered by neither reply nor failure yet, as the view counts them
    int maxFillInFlight = 0;
    int maxPlanInFlight = 0;
    // Null until a test assigns its view. The two maxima stay 0 until then, so a test that checks
    // them must set this before it shows the board.
    JournalAnalyticsView* view = nullptr;

    // EXPECT is used because ASSERT returns from the function it stands in, which a constructor
    // does not allow.
    PipeWorld() {
        EXPECT_TRUE(http.start());
        // The address goes into the environment here, before any test builds its view, so the
        // view's requests reach this service.
        w.box.setEnv("QUORVANE_BACKEND_URL", http.baseUrl().toUtf8());
        // The counts are sampled as each request arrives at the service, which is when a fourth
        // request out at once would show.
        QObject::connect(&http, &HttpService::requestReceived, &http, [this](const HttpRequestRecord&) {
            if (view) {
                maxFillInFlight = std::max(maxFillInFlight, view->fillInFlight());
                maxPlanInFlight = std::max(maxPlanInFlight, view->planInFlight());
            }
        });
    }
    // `n` closed LIVE ES trades a minute apart, each with an entry and an exit fill.
    void seed(int n, bool bracket = false, const char* account = "LIVE") {
        // Entries are 600000 ms apart and each exit comes 120000 ms after its entry, so ES is flat
        // again before the next trade opens. Each trade gives two fills and a gross of 1.75
        // points, $87.50 at $50 a point.
        for (int i = 0; i < n; ++i) {
            const qint64 at = kPipeBase + qint64(i) * 600000;
            // The bracket is recorded before the entry and for the same account, so that the trade
            // opened next carries the planned stop of 4998 and target of 5004.
            if (bracket)
                w.store->recordBracket(QStringLiteral("ES"), 4998, 5004, QString::fromLatin1(account));
            // A failed ASSERT leaves seed only, and the calling test carries on.
            ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000.25, at, account));
            ASSERT_TRUE(w.fill("ES", "SELL", 1, 5002, at + 120000, account));
        }
    }
    // The delay keeps replies back long enough for requests to overlap, which makes the limit on
    // requests in flight observable. Calling this after a fixed reply was set puts the depth
    // handler in its place.
    void serveDepth(int delayMs) {
        http.setHandler(QStringLiteral("/api/depth"), [delayMs](const HttpRequestRecord& r) {
            HttpReply reply = HttpReply::json(pipeDepthBody(r));
            reply.delayMs = delayMs;
            return reply;
        });
    }
    void serveBars(int delayMs) {
        http.setHandler(QStringLiteral("/api/chart"), [delayMs](const HttpRequestRecord& r) {
            HttpReply reply = HttpReply::json(pipeBarsBody(r));
            reply.delayMs = delayMs;
            return reply;
        });
    }
    // Counts what has arrived since the last clearRequests.
    int requestsFor(const char* path) const { return int(http.requestsFor(QString::fromLatin1(path)).size()); }
};

// A fill needs its window and its placement book both finished. A failed request finishes its job
// too, so settled does not mean graded, and a view without jobs is settled at once.
bool pipeFillsSettled(const JournalAnalyticsView& v) {
    for (const auto& j : v.fillJobs())
        if (!j.windowDone || !j.placeDone)
            return false;
    return v.fillInFlight() == 0;
}

// As with fills, a failed job counts as done, so tests look at planFailures or the replays for the
// result.
bool pipePlansSettled(const JournalAnalyticsView& v) {
    for (const auto& j : v.planJobs())
        if (!j.done)
            return false;
    return v.planInFlight() == 0;
}

TradeFilter pipeAll() {
    TradeFilter f;
    f.includeOpen = true;
    return f;
}

} // namespace

// The pipeline must fill its three slots at once, hold the rest back, and still get through all
// ten fills without asking for one twice.
TEST(FillPipeline, ThreeInFlightAndEachReplyStartsTheNext) {
    PipeWorld p;
    p.seed(5);
    p.serveDepth(120);
    JournalAnalyticsView view(*p.w.store);
    p.view = &view;
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    EXPECT_EQ(p.requestsFor("/api/depth"), 0) << "jobs are built only when the board is shown";
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    // Five trades with an entry and an exit each make ten jobs.
    ASSERT_EQ(view.fillJobs().size(), 10);
    EXPECT_EQ(view.fillInFlight(), 3);
    // The 120 ms delay leaves time to look at the three requests before replies free their slots.
    ASSERT_TRUE(p.http.waitForRequests(3, 3000));
    // A request is on the wire from the moment the view asks: three out, and no fourth before a
    // reply has come back.
    EXPECT_EQ(testkit::requestsOut(view, QStringLiteral("/api/depth")), 3);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 8000));
    // One window per fill and nothing more: no order was logged for these trades, so no placement
    // book is asked for.
    EXPECT_EQ(p.requestsFor("/api/depth"), 10);
    EXPECT_LE(p.maxFillInFlight, 3);
    EXPECT_EQ(view.fillQuality().fills, 10);
    EXPECT_EQ(view.fillQuality().graded, 10);
    EXPECT_EQ(view.fillFetchFailures(), 0);
    const HttpRequestRecord first = p.http.requestsFor(QStringLiteral("/api/depth")).first();
    EXPECT_EQ(first.queryItem(QStringLiteral("symbol")), QStringLiteral("ES"));
    // The window needs the touch alone for its mid, so one level is asked for. The placement
    // request asks for 20.
    EXPECT_EQ(first.queryItem(QStringLiteral("levels")), QStringLiteral("1"));
    // In milliseconds, the window covers the full minute after the fill with four seconds to
    // spare.
    EXPECT_EQ(first.queryItem(QStringLiteral("to")).toLongLong() - first.queryItem(QStringLiteral("from")).toLongLong(),
              64000);
    // Every buy paid one tick over the 5000 mid (sell 5002 was paid back): the cache holds them.
    int buys = 0;
    for (const FillGrade& g : view.fillGrades())
        if (g.qty > 0) {
            ++buys;
            // The mid of 4999.75 and 5000.25 is 5000, so a buy at 5000.25 slipped 0.25, which is
            // one tick of ES.
            EXPECT_NEAR(g.slipTicks, 1.0, 1e-9);
        }
    // Without this count the loop above would pass even if no buy had been graded.
    EXPECT_EQ(buys, 5);
}

TEST(FillPipeline, GradesKeptAcrossFilterChangesAndStaleRepliesIgnored) {
    PipeWorld p;
    p.seed(2);
    p.serveDepth(150);
    JournalAnalyticsView view(*p.w.store);
    p.view = &view;
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    const int first = view.fillGeneration();
    // Two trades make four fills, so three are asked for and the fourth is still waiting when the
    // filter changes.
    ASSERT_TRUE(p.http.waitForRequests(3, 3000));
    // The filter moves on before the replies land: they belong to an abandoned build.
    TradeFilter nq = pipeAll();
    // No NQ trade was seeded, so the new build has no jobs and anything that shows up in it must
    // come from the old one.
    nq.symbol = QStringLiteral("NQ");
    view.setFilter(nq, QStringLiteral("NQ"));
    EXPECT_EQ(view.fillGeneration(), first + 1);
    EXPECT_TRUE(view.fillJobs().isEmpty());
    // The abandoned build's replies have all been handed over, and what they posted has run.
    ASSERT_TRUE(WsGateway::waitFor([&] { return testkit::requestsOwed(view) == 0; }, testkit::kMustHappenMs));
    // A reply handed over may still have posted work to the event loop, so waiting for the replies
    // alone could check too early.
    ASSERT_TRUE(testkit::ranPostedAfter(&view));
    EXPECT_EQ(view.fillInFlight(), 0) << "a stale reply never touches the new build's count";
    EXPECT_EQ(view.fillQuality().fills, 0);
    // Back to all trades: nothing was kept from the abandoned build, so all four are asked.
    p.http.clearRequests();
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    EXPECT_EQ(p.requestsFor("/api/depth"), 4);
    EXPECT_EQ(view.fillQuality().graded, 4);
    // Away and back again: every grade is served from the cache, no request is made.
    p.http.clearRequests();
    view.setFilter(nq, QStringLiteral("NQ"));
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    // Checked straight after setFilter without any wait, since cached grades have to be in place
    // as soon as the build is made.
    for (const auto& j : view.fillJobs())
        EXPECT_TRUE(j.windowDone);
    EXPECT_EQ(testkit::requestsOut(view, QStringLiteral("/api/depth")), 0);
    EXPECT_EQ(p.requestsFor("/api/depth"), 0);
    EXPECT_EQ(view.fillQuality().graded, 4);

    // A reply handed in with an old generation changes nothing even at a valid index.
    view.setFetchesSuppressed(true);
    const QJsonObject empty{{"snapshots", QJsonArray{}}};
    const FillQuality before = view.fillQuality();
    // Each call is wrong in one respect: the first has a valid index but an old generation, the
    // second the current generation but an index past the four jobs. The body is empty because an
    // empty window gives no grade, so a reply let through could lower the graded count.
    view.onFillWindowFetched(view.fillGeneration() - 1, 0, QJsonDocument(empty).toJson());
    view.onFillWindowFetched(view.fillGeneration(), 99, QJsonDocument(empty).toJson());
    EXPECT_EQ(view.fillQuality().graded, before.graded);
}

TEST(FillPipeline, AnEmptyWindowIsAskedAgainAtTheNextBuild) {
    PipeWorld p;
    p.seed(1);
    int asked = 0;
    p.http.setHandler(QStringLiteral("/api/depth"), [&asked](const HttpRequestRecord& r) {
        // The service had not recorded the book yet the first time each fill was asked.
        return HttpReply::json(asked++ < 2 ? QByteArray("{\"snapshots\":[]}") : pipeDepthBody(r));
    });
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    // An empty window still counts as a fill without a grade, whereas a failed request adds no
    // fill at all.
    EXPECT_EQ(view.fillQuality().fills, 2) << "shown in this build";
    EXPECT_EQ(view.fillQuality().graded, 0);
    // Setting the same filter again starts a new build, which is how these tests reach the next
    // round of requests.
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    EXPECT_EQ(asked, 4) << "both fills asked again";
    EXPECT_EQ(view.fillQuality().graded, 2);
}

TEST(FillPipeline, FailuresAreCountedAndNeverCached) {
    PipeWorld p;
    p.seed(2);
    p.http.setReply(QStringLiteral("/api/depth"), HttpReply::withStatus(404));
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    // Two trades give four fills, and each one's window request was refused with a 404.
    EXPECT_EQ(view.fillFetchFailures(), 4);
    EXPECT_EQ(view.fillQuality().fills, 0) << "a failed job has no grade";
    p.serveDepth(0);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    // The failure count belongs to the build, so it starts again from 0 and the four earlier
    // failures do not linger.
    EXPECT_EQ(view.fillFetchFailures(), 0);
    EXPECT_EQ(view.fillQuality().graded, 4);
}

TEST(FillPipeline, ThePlacementBookGivesTheQueueAhead) {
    PipeWorld p;
    p.seed(1);
    SessionEventLog& log = SessionEventLog::instance();
    // The session starts an hour before the first fill so that the order logged below falls inside
    // it.
    log.beginSession(kPipeBase - 3600000, p.w.box.path(QStringLiteral("sessions")));
    // Only the buy gets a submit event, 45 seconds before its fill and at the fill's own price.
    // The sell has none, so it must end up without a queue.
    log.record({kPipeBase - 45000,
                SessionEventKind::OrderSubmit,
                QStringLiteral("ES"),
                QStringLiteral("BUY 1 @ 5000.25"),
                {}});
    p.http.setHandler(QStringLiteral("/api/depth"), [](const HttpRequestRecord& r) {
        // The level count tells the two kinds of request apart: 20 for the placement book, 1 for
        // the window around the fill.
        if (r.queryItem(QStringLiteral("levels")) == QLatin1String("20")) {
            const qint64 placed = r.queryItem(QStringLiteral("to")).toLongLong() - 500;
            // The bids are listed worst first on purpose. The order joins at 5000.25 behind 7
            // lots, and the 30 at 5000.0 are at a worse price, so taking the first entry as the
            // best bid would give the wrong queue.
            const QJsonObject snap{
                {"t", double(placed - 400)},
                {"bids", QJsonArray{QJsonObject{{"p", 5000.0}, {"s", 30}}, QJsonObject{{"p", 5000.25}, {"s", 7}}}},
                {"asks", QJsonArray{QJsonObject{{"p", 5000.5}, {"s", 9}}}}};
            return HttpReply::json(QJsonDocument(QJsonObject{{"snapshots", QJsonArray{snap}}}).toJson());
        }
        return HttpReply::json(pipeDepthBody(r));
    });
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    EXPECT_EQ(p.requestsFor("/api/depth"), 3) << "two windows and one placement";
    EXPECT_EQ(view.fillQuality().queueN, 1) << "only the fill whose placement was logged";
    EXPECT_EQ(view.fillQuality().queueMedian, 7) << "joined behind seven at its price (bids sorted best first)";
    for (const FillGrade& g : view.fillGrades())
        if (g.qty > 0)
            EXPECT_EQ(g.placeToFillMs, 45000);
    // The log is shared by the whole process, so it is pointed at another session to keep this
    // order out of later tests.
    log.beginSession(0, p.w.box.path(QStringLiteral("no-sessions")));
}

TEST(PlanPipeline, ThreeInFlightCachedByBracketAndEmptyTapeAskedAgain) {
    PipeWorld p;
    p.seed(5, true);
    p.seed(1, false, "SIM"); // practice is never replayed
    p.serveBars(80);
    JournalAnalyticsView view(*p.w.store);
    p.view = &view;
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    // The number of jobs is known before the held-to-plan board is shown.
    EXPECT_EQ(view.planJobCountForTest(), 5);
    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(view); }, 8000));
    EXPECT_LE(p.maxPlanInFlight, 3);
    EXPECT_EQ(p.requestsFor("/api/chart"), 5);
    const HttpRequestRecord r = p.http.requestsFor(QStringLiteral("/api/chart")).first();
    EXPECT_EQ(r.queryItem(QStringLiteral("resolution")), QStringLiteral("1m"));
    EXPECT_EQ(r.queryItem(QStringLiteral("to")).toLongLong() - r.queryItem(QStringLiteral("from")).toLongLong(), 21600)
        << "six hours after the entry minute";
    EXPECT_EQ(view.planSummary().replayed, 5);
    // The third bar's high of 5004.5 is past 5004.25, so the exit is 5004. From 5000.25 that is
    // 3.75 points, or $187.50 a trade and $937.50 for five.
    EXPECT_NEAR(view.planSummary().planTotal, 5 * 187.5, 1e-6) << "target 3.75 points over the entry, $50 a point";
    // The trades really left at 5002, which is 1.75 points or $87.50 each and $437.50 together.
    EXPECT_NEAR(view.planSummary().actualTotal, 5 * 87.5, 1e-6);
    // A refilter serves every unchanged bracket from the cache.
    p.http.clearRequests();
    TradeFilter nq = pipeAll();
    nq.symbol = QStringLiteral("NQ");
    view.setFilter(nq, QStringLiteral("NQ"));
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    EXPECT_EQ(testkit::requestsOut(view, QStringLiteral("/api/chart")), 0);
    EXPECT_EQ(p.requestsFor("/api/chart"), 0);
    EXPECT_EQ(view.planSummary().replayed, 5);

    // Bars the service does not have yet: NO TAPE for now, asked again next time.
    PipeWorld q;
    // Building q has pointed the backend address at q's own service, so the view made below
    // fetches from there.
    q.seed(1, true);
    int asked = 0;
    q.http.setHandler(QStringLiteral("/api/chart"), [&asked](const HttpRequestRecord& req) {
        return HttpReply::json(asked++ == 0 ? QByteArray("{\"ohlc\":[]}") : pipeBarsBody(req));
    });
    JournalAnalyticsView plan(*q.w.store);
    plan.setFilter(pipeAll(), QStringLiteral("ALL"));
    plan.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(plan); }, 5000));
    // An empty bar list is a valid reply: it gives a NO TAPE replay and is not counted as a
    // failure.
    EXPECT_EQ(plan.planSummary().noTape, 1);
    plan.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(plan); }, 5000));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(plan.planSummary().replayed, 1);
    EXPECT_EQ(plan.planSummary().noTape, 0);
}

TEST(PlanPipeline, FailuresCountedStaleRepliesIgnoredAndAMovedStopReplayed) {
    PipeWorld p;
    p.seed(2, true);
    p.http.setReply(QStringLiteral("/api/chart"), HttpReply::withStatus(404));
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(view); }, 5000));
    EXPECT_EQ(view.planFailures(), 2);
    // A failed fetch leaves no replay behind, not even a NO TAPE one.
    EXPECT_TRUE(view.planReplays().isEmpty());

    // From here no request goes out, so the bodies handed in by the test are the only replies.
    view.setPlanFetchSuppressed(true);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    // The generation is noted and then made stale by setting the filter once more. Index 0 stays
    // valid, so the generation alone has to stop the reply.
    const int generation = view.planGeneration();
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.onPlanBarsFetched(generation, 0, pipeBarsBody(HttpRequestRecord{}));
    EXPECT_TRUE(view.planReplays().isEmpty()) << "a reply of an older build changes nothing";
    HttpRequestRecord bars;
    // The bars are stamped from the request's start, so it must be the trade's entry minute in
    // seconds. Bars stamped earlier would be skipped and the outcome would be NO TAPE instead of
    // TARGET.
    bars.target = QStringLiteral("/api/chart?from=%1").arg(view.planJobs().first().trade.openMs / 60000 * 60);
    view.onPlanBarsFetched(view.planGeneration(), 0, pipeBarsBody(bars));
    ASSERT_EQ(view.planReplays().size(), 1);
    EXPECT_EQ(view.planReplays().first().outcome, Target);

    // Moving the stop of that trade makes a new key: its replay is asked for again.
    RoundTripTrade* t = p.w.store->findMutable(view.planJobs().first().trade.id);
    ASSERT_NE(t, nullptr);
    // The stop was 4998 and its replay has just been accepted. The same trade with another stop
    // must not be served that result.
    t->plannedStop = 4997;
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    EXPECT_FALSE(view.planJobs().first().done);
    EXPECT_TRUE(view.planJobs().last().done == false) << "the failed one is asked again too";
}

// A bracket on a symbol outside the recorded books is replayed on that symbol's own bars: its
// "&", "#", "/" or space asks for no other symbol and keeps the window whole. A coin is asked
// for in the chart endpoint's notation.
TEST(PlanPipeline, ASymbolOfItsOwnIsAskedForAsItIsWritten) {
    PipeWorld p;
    // Each of these would spoil a query put together without escaping: "&" begins another
    // parameter, "#" cuts off the rest as a fragment, and a bare "%" reads as the start of an
    // escape.
    const char* const symbols[] = {"M&M", "ES#", "BRK/B", "RDS A", "X%2Y", "BTCUSDT"};
    qint64 at = kPipeBase;
    for (const char* symbol : symbols) {
        p.w.store->recordBracket(QString::fromLatin1(symbol), 98, 104, QStringLiteral("LIVE"));
        ASSERT_TRUE(p.w.fill(symbol, "BUY", 1, 100, at, "LIVE"));
        ASSERT_TRUE(p.w.fill(symbol, "SELL", 1, 102, at + 120000, "LIVE"));
        at += 600000;
    }
    // These bars trade around 5000, nowhere near brackets of 98 to 104, so the replay results mean
    // nothing here and only the requests are checked.
    p.serveBars(0);
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(view); }, 8000));
    QStringList asked;
    for (const HttpRequestRecord& r : p.http.requestsFor(QStringLiteral("/api/chart"))) {
        asked << r.queryItem(QStringLiteral("symbol"));
        EXPECT_EQ(r.queryItem(QStringLiteral("resolution")), QStringLiteral("1m")) << r.target.toStdString();
        EXPECT_EQ(r.queryItem(QStringLiteral("to")).toLongLong() - r.queryItem(QStringLiteral("from")).toLongLong(),
                  21600)
            << r.target.toStdString();
    }
    // Both lists are sorted because the order in which jobs are asked for is not part of this
    // test.
    asked.sort();
    QStringList want;
    for (const char* symbol : symbols)
        want << chartFetchSymbol(QString::fromLatin1(symbol));
    want.sort();
    // The wanted list comes from chartFetchSymbol itself, so one result is pinned by hand.
    // Otherwise a wrong conversion could match on both sides.
    EXPECT_TRUE(want.contains(QStringLiteral("BTC-USD")));
    EXPECT_EQ(asked.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
}

TEST(FillPipeline, AWindowNotYetRecordedToItsEndAndAnOpenBracketOnAShortTapeAreAskedAgain) {
    PipeWorld p;
    // A trade of the last minute: the minute after its fills has not happened yet.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    p.w.store->recordBracket(QStringLiteral("ES"), 4900, 5100, QStringLiteral("LIVE"));
    // The fills are 20 and 10 seconds old, so the minute after them ends 40 and 50 seconds from
    // now.
    ASSERT_TRUE(p.w.fill("ES", "BUY", 1, 5000.25, now - 20000, "LIVE"));
    ASSERT_TRUE(p.w.fill("ES", "SELL", 1, 5000.5, now - 10000, "LIVE"));
    int windows = 0, charts = 0;
    p.http.setHandler(QStringLiteral("/api/depth"), [&windows, now](const HttpRequestRecord& r) {
        ++windows;
        HttpRequestRecord upToNow = r; // the service has recorded up to now only
        // The start is kept and the end replaced by now, so the books stop short of the 64 seconds
        // asked for.
        upToNow.target = QStringLiteral("/api/depth?from=%1&to=%2").arg(r.queryItem(QStringLiteral("from"))).arg(now);
        return HttpReply::json(pipeDepthBody(upToNow));
    });
    p.http.setHandler(QStringLiteral("/api/chart"), [&charts](const HttpRequestRecord& r) {
        ++charts;
        return HttpReply::json(pipeBarsBody(r)); // never reaches 4900 or 5100: open at the tape's end
    });
    JournalAnalyticsView view(*p.w.store);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    view.setBoardMode(JournalAnalyticsView::FillQualityBoard);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    EXPECT_EQ(view.fillQuality().graded, 2) << "graded for now";
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipeFillsSettled(view); }, 5000));
    // Two fills asked for in each of two builds make four. A grade kept for good after the first
    // build would leave this at 2.
    EXPECT_EQ(windows, 4) << "the markouts still to come are asked for again";

    view.setBoardMode(JournalAnalyticsView::HeldToPlan);
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(view); }, 5000));
    ASSERT_EQ(view.planReplays().size(), 1);
    // The bars run from 4999.75 to 5004.5 and touch neither side of the bracket, so the replay
    // ends at the close of the fourth bar.
    EXPECT_EQ(view.planReplays().first().outcome, Open);
    view.setFilter(pipeAll(), QStringLiteral("ALL"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return pipePlansSettled(view); }, 5000));
    // The counter is never reset, so 2 also shows that the two builds on the fill board asked for
    // no bars.
    EXPECT_EQ(charts, 2) << "a bracket still open on a tape short of its six hours is replayed again";
}
