// Replay loading against the local HTTP service: window checks, plain versus chunked loads,
// depth held until the tape is parsed, the tape's own rules, stale answers and parse jobs,
// and the chunked session's empty, stalled and failing chunks.
#include "data/replay/ReplayFeed.h"
#include "data/WorkspaceBuildService.h"
#include "services/AuthToken.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "ReplayTape.h"
#include "Sandbox.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;
using replaytest::depthJson;
using replaytest::Print;
using replaytest::tapeJson;

namespace {

constexpr int64_t kT0 = 1'781'100'000'000; // ms
constexpr int64_t kT0Us = kT0 * 1000;
constexpr int64_t kFarMs = 10'000'000'000'000'000; // 1e16 ms: 1e19 µs, past 64 bits
const QString kTicks = QStringLiteral("/replay/ticks");
const QString kDepth = QStringLiteral("/replay/depth");

class ReplayLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken({});
        feed = std::make_unique<ReplayFeed>();
        events.clear();
        QObject::connect(feed.get(), &ReplayFeed::loaded, feed.get(),
                         [this](int n, bool) { events << QStringLiteral("loaded %1").arg(n); });
        QObject::connect(feed.get(), &ReplayFeed::depthLoaded, feed.get(),
                         [this](int n, bool) { events << QStringLiteral("depth %1").arg(n); });
        QObject::connect(feed.get(), &ReplayFeed::error, feed.get(),
                         [this](const QString& e) { events << QStringLiteral("error ") + e; });
    }
    void TearDown() override { setCurrentAuthToken({}); }

    // Every answer `f` asked for has been handed to it (or was dropped) and every parse job it
    // submitted has been delivered: outside a session's chunk walk a feed asks only when it is
    // told to load, so after this nothing it was set going is left to land.
    static bool settled(ReplayFeed& f) {
        if (!QTest::qWaitFor([&] { return testkit::requestsOwed(f) == 0; }, testkit::kMustHappenMs))
            return false;
        WorkspaceBuildService::instance().waitForDone();
        QCoreApplication::sendPostedEvents();
        return true;
    }

    void checkTickCapWindow(int64_t span);

    // Answers /replay/ticks from a tape per requested "from".
    void serveChunks(std::function<HttpReply(int64_t from, int64_t to)> answer) {
        service.setHandler(kTicks, [answer](const HttpRequestRecord& r) {
            return answer(r.queryItem(QStringLiteral("from")).toLongLong(),
                          r.queryItem(QStringLiteral("to")).toLongLong());
        });
    }

    Sandbox sandbox;
    HttpService service;
    std::unique_ptr<ReplayFeed> feed;
    QStringList events;
};

} // namespace

TEST_F(ReplayLoadingTest, InvalidWindowsSendNothing) {
    struct Row {
        const char* symbol;
        int64_t from, to;
        bool session;
        const char* message;
    };
    const Row rows[] = {
        {"ES", 0, 1000, false, "replay: invalid window"},
        {"ES", kT0, kT0, false, "replay: invalid window"},
        {"", kT0, kT0 + 1000, false, "replay: invalid window"},
        {"ES", kT0 + 5, kT0, true, "replay: invalid session window"},
        {"", kT0, kT0 + 2'000'000, true, "replay: invalid session window"},
        // Bounds whose microseconds do not fit 64 bits, or that lie past the year 9999.
        {"ES", kFarMs, kFarMs + 1000, false, "replay: invalid window"},
        {"ES", kT0, kFarMs, true, "replay: invalid session window"},
        {"ES", kFarMs, kFarMs + 2'000'000, true, "replay: invalid session window"},
        {"ES", ReplayFeed::kMaxTimeMs, ReplayFeed::kMaxTimeMs + 1, false, "replay: invalid window"},
        {"ES", kT0, INT64_MAX, true, "replay: invalid session window"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        events.clear();
        if (r.session)
            feed->loadSession(QString::fromLatin1(r.symbol), r.from, r.to);
        else
            feed->load(QString::fromLatin1(r.symbol), r.from, r.to);
        EXPECT_EQ(feed->state(), ReplayFeed::Error);
        EXPECT_EQ(events, QStringList{QStringLiteral("error ") + QString::fromLatin1(r.message)});
        EXPECT_FALSE(feed->isSessionMode());
        EXPECT_EQ(testkit::requestsOut(*feed), 0);
    }
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(ReplayLoadingTest, PlainLoadWithDepthHeldUntilTheTapeIsParsed) {
    setCurrentAuthToken(QStringLiteral("tok-r"));
    HttpReply tape = HttpReply::json(tapeJson(kT0, kT0 + 900'000, {{kT0Us + 10}, {kT0Us + 5'000'000}}));
    tape.delayMs = 120; // the depth answer comes first
    service.setReply(kTicks, tape);
    service.setReply(kDepth, HttpReply::json(depthJson({kT0, kT0 + 6000})));
    QSignalSpy books(feed.get(), &ReplayFeed::depthSnapshot);
    feed->loadSession(QStringLiteral("es"), kT0, kT0 + 900'000); // exactly 15 minutes: a plain load
    EXPECT_EQ(feed->state(), ReplayFeed::Loading);
    EXPECT_FALSE(feed->isSessionMode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (events.size()) == (2); }, 5000)) << "events.size()";
    EXPECT_EQ(events, (QStringList{QStringLiteral("loaded 2"), QStringLiteral("depth 2")}));
    EXPECT_EQ(feed->state(), ReplayFeed::Ready);
    EXPECT_EQ(feed->depthSnaps().size(), 2);
    ASSERT_EQ(books.size(), 1); // the book in force at the start of the window
    EXPECT_EQ(books.at(0).at(2).toLongLong(), kT0);
    EXPECT_EQ(books.at(0).at(1).toJsonObject().value(QStringLiteral("symbol")).toString(), QStringLiteral("ES"));

    ASSERT_EQ(service.requestsFor(kTicks).size(), 1);
    const auto r = service.requestsFor(kTicks).first();
    EXPECT_EQ(r.target, QStringLiteral("/replay/ticks?symbol=ES&from=%1&to=%2").arg(kT0).arg(kT0 + 900'000));
    EXPECT_EQ(r.header("User-Agent"), QByteArray("quorvane-ravoziv/gamefilm"));
    EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer tok-r"));
    EXPECT_EQ(service.requestsFor(kDepth).size(), 1);
}

TEST_F(ReplayLoadingTest, LongerWindowIsChunkedWithoutDepth) {
    serveChunks([](int64_t from, int64_t to) { return HttpReply::json(tapeJson(from, to, {{from * 1000 + 5}})); });
    feed->loadSession(QStringLiteral("ES"), kT0, kT0 + 900'001);
    EXPECT_TRUE(feed->isSessionMode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (events.size()) == (1); }, 5000)) << "events.size()";
    EXPECT_EQ(events.first(), QStringLiteral("loaded 1"));
    EXPECT_EQ(service.requestsFor(kDepth).size(), 0);
    const auto r = service.requestsFor(kTicks).first();
    EXPECT_EQ(r.queryItem(QStringLiteral("to")).toLongLong(), kT0 + 900'000);
    EXPECT_EQ(feed->fromMs(), kT0);
    EXPECT_EQ(feed->toMs(), kT0 + 900'001);
    EXPECT_EQ(feed->nextChunkFromMs(), kT0 + 900'000);
}

TEST_F(ReplayLoadingTest, TapeRulesTable) {
    struct Row {
        const char* name;
        QByteArray body;
        bool ok;
        const char* error;
        QList<int64_t> kept; // µs offsets from kT0Us
        QList<bool> buys;
        int droppedSides;
        int outOfOrder = 0;
        const char* symbol = "ES";
    };
    const Row rows[] = {
        {"a print reported late is played at its stamp, equal times kept in their order",
         tapeJson(kT0, kT0 + 1000,
                  {{kT0Us + 10}, {kT0Us + 30}, {kT0Us + 20}, {kT0Us + 30, 100, 1, "s"}, {kT0Us + 40}}),
         true,
         "",
         {10, 20, 30, 30, 40},
         {true, true, true, false, true},
         0,
         1},
        // One print stamped 900 ms ahead of its neighbours: the prints after it are still the
        // tape, not left out up to its stamp.
        {"a print stamped far ahead takes nothing after it with it",
         tapeJson(kT0, kT0 + 1000,
                  {{kT0Us + 10}, {kT0Us + 900000}, {kT0Us + 20}, {kT0Us + 30}, {kT0Us + 40}, {kT0Us + 950000}}),
         true,
         "",
         {10, 20, 30, 40, 900000, 950000},
         {true, true, true, true, true, true},
         0,
         1},
        {"window, price and time bounds",
         tapeJson(kT0, kT0 + 1, {{kT0Us - 1}, {kT0Us}, {kT0Us + 500, 0}, {kT0Us + 999}, {kT0Us + 1000}}),
         true,
         "",
         {0, 999},
         {true, true},
         0},
        // Crude printed -37.63 on 2020-04-20: below zero is its market, zero is no price; a
        // share never trades there.
        {"a future's prints below zero are kept",
         tapeJson(kT0, kT0 + 1000, {{kT0Us + 1, 0.01}, {kT0Us + 2, 0}, {kT0Us + 3, -5.25}, {kT0Us + 4, -37.63}}),
         true,
         "",
         {1, 3, 4},
         {true, true, true},
         0,
         0,
         "CL"},
        {"a share's print below zero is dropped",
         tapeJson(kT0, kT0 + 1000, {{kT0Us + 1, 0.01}, {kT0Us + 3, -5.25}}),
         true,
         "",
         {1},
         {true},
         0,
         0,
         "AAPL"},
        {"sides in either case; missing or unknown dropped and counted",
         tapeJson(kT0, kT0 + 1000,
                  {{kT0Us + 1, 1, 1, "s"},
                   {kT0Us + 2, 1, 1, "S"},
                   {kT0Us + 3, 1, 1, "sell"},
                   {kT0Us + 4, 1, 1, "SELL"},
                   {kT0Us + 5, 1, 1, "b"},
                   {kT0Us + 6, 1, 1, "Buy"},
                   {kT0Us + 7, 1, 1, nullptr},
                   {kT0Us + 8, 1, 1, "x"},
                   {kT0Us + 9, 1, 1, "B"}}),
         true,
         "",
         {1, 2, 3, 4, 5, 6, 9},
         {false, false, false, false, true, true, true},
         2},
        {"service refusal",
         R"({"error":"window too old","from":1,"to":2})",
         false,
         "replay: window too old",
         {},
         {},
         0},
        {"not an object", "[1,2]", false, "replay: malformed payload", {}, {}, 0},
        {"not JSON", "{", false, "replay: malformed payload", {}, {}, 0},
        {"missing window", R"({"ticks":[]})", false, "replay: payload missing window", {}, {}, 0},
        {"empty window", tapeJson(kT0, kT0, {}), false, "replay: payload missing window", {}, {}, 0},
        // A window whose microseconds overflow would let any print in, or none.
        {"a start of 1e16 ms",
         R"({"from":1e16,"to":1.0000000001e16,"ticks":[{"t":1,"p":1,"s":1,"side":"b"}]})",
         false,
         "replay: payload missing window",
         {},
         {},
         0},
        {"an end of 1e16 ms",
         R"({"from":1781100000000,"to":1e16,"ticks":[]})",
         false,
         "replay: payload missing window",
         {},
         {},
         0},
        {"an end past the year 9999",
         tapeJson(kT0, ReplayFeed::kMaxTimeMs + 1, {}),
         false,
         "replay: payload missing window",
         {},
         {},
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ReplayFeed::ParsedTape t = ReplayFeed::parseTapeBody(QString::fromLatin1(r.symbol), r.body);
        EXPECT_EQ(t.ok, r.ok);
        EXPECT_EQ(t.error, QString::fromLatin1(r.error));
        ASSERT_EQ(t.ticks.size(), r.kept.size());
        for (int i = 0; i < r.kept.size(); ++i) {
            EXPECT_EQ(t.ticks[i].tUs, kT0Us + r.kept[i]);
            EXPECT_EQ(t.ticks[i].isBuy, r.buys[i]) << i;
        }
        EXPECT_EQ(t.droppedSides, r.droppedSides);
        EXPECT_EQ(t.outOfOrder, r.outOfOrder);
    }
}

TEST_F(ReplayLoadingTest, TapesAtTheEndOfTheRangeLoadAndPlayAndOnesBeyondItAreRefused) {
    // The service answers a plain load with a window of 1e16 ms: refused as a malformed window.
    service.setReply(kTicks, HttpReply::json(R"({"from":1e16,"to":1.0000000001e16,"ticks":[]})"));
    service.setReply(kDepth, HttpReply::json(depthJson({kT0})));
    feed->load(QStringLiteral("ES"), kT0, kT0 + 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed->state() == ReplayFeed::Error; }, 5000));
    EXPECT_EQ(events.filter(QStringLiteral("error")),
              QStringList{QStringLiteral("error replay: payload missing window")});

    // The last second the range holds is a tape like any other; holds and steps asked for
    // beyond either end stay inside it.
    const int64_t end = ReplayFeed::kMaxTimeMs;
    const int64_t from = end - 1000;
    // Print times near the window's ends that a double holds exactly: tape times are JSON
    // numbers, and up there a double steps by 32 µs.
    ASSERT_TRUE(
        feed->loadFromJson(QStringLiteral("ES"), tapeJson(from, end, {{from * 1000 + 1064}, {end * 1000 - 1048}})));
    EXPECT_EQ(feed->ticks().size(), 2);
    EXPECT_EQ(feed->cursorUs(), from * 1000);
    feed->holdAtMs(INT64_MAX);
    EXPECT_EQ(feed->holdUs(), end * 1000);
    EXPECT_TRUE(feed->advanceTo(INT64_MIN));
    EXPECT_EQ(feed->cursorUs(), from * 1000);
    EXPECT_FALSE(feed->advanceTo(INT64_MAX)) << "stepping past the end reaches the end";
    EXPECT_EQ(feed->cursorUs(), end * 1000);
    EXPECT_EQ(feed->tickIndex(), 2);
}

TEST_F(ReplayLoadingTest, TapeFailuresAreErrors) {
    struct Row {
        HttpReply reply;
        const char* prefix;
    };
    const Row rows[] = {
        {HttpReply::json(""), "error replay fetch failed: empty body"},
        {HttpReply::withStatus(500), "error replay fetch failed: "},
        {HttpReply::json(R"({"error":"no data"})"), "error replay: no data"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prefix);
        events.clear();
        service.setReply(kTicks, r.reply);
        service.setReply(kDepth, HttpReply::json(depthJson({kT0})));
        feed->load(QStringLiteral("ES"), kT0, kT0 + 1000);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return bool(std::any_of(events.cbegin(), events.cend(),
                                        [](const QString& e) { return e.startsWith("error"); }));
            },
            5000));
        ASSERT_TRUE(settled(*feed));
        EXPECT_EQ(feed->state(), ReplayFeed::Error);
        const QStringList errors = events.filter(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QString::fromLatin1(r.prefix))) << errors.first().toStdString();
        EXPECT_TRUE(feed->depthSnaps().isEmpty());
    }
}

TEST_F(ReplayLoadingTest, StaleRepliesAndOlderParseJobsAreIgnored) {
    // A reply of an abandoned load never lands.
    HttpReply slow = HttpReply::json(tapeJson(kT0, kT0 + 1000, {{kT0Us + 1}, {kT0Us + 2}, {kT0Us + 3}}));
    slow.delayMs = 150;
    service.setReply(QStringLiteral("/replay/ticks?symbol=AAA&from=%1&to=%2").arg(kT0).arg(kT0 + 1000), slow);
    service.setReply(QStringLiteral("/replay/ticks?symbol=BBB&from=%1&to=%2").arg(kT0).arg(kT0 + 1000),
                     HttpReply::json(tapeJson(kT0, kT0 + 1000, {{kT0Us + 1}})));
    service.setDefaultReply(HttpReply::withStatus(404));
    feed->load(QStringLiteral("aaa"), kT0, kT0 + 1000);
    feed->load(QStringLiteral("bbb"), kT0, kT0 + 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (events.filter(QStringLiteral("loaded")).size()) == (1); }, 5000))
        << "events.filter(QStringLiteral('loaded')).size()";
    ASSERT_TRUE(settled(*feed));
    EXPECT_EQ(events.filter(QStringLiteral("loaded")), QStringList{QStringLiteral("loaded 1")});
    EXPECT_EQ(feed->symbol(), QStringLiteral("BBB"));

    // A parse job whose load was replaced while it ran is dropped. A listener connected
    // ahead of the feed starts the new load between the job's submission and its delivery.
    ReplayFeed* target = nullptr;
    bool reloaded = false;
    QMetaObject::Connection c = QObject::connect(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built,
                                                 [&](quint64, std::shared_ptr<void>) {
                                                     if (target && !reloaded) {
                                                         reloaded = true;
                                                         target->load(QStringLiteral("DDD"), kT0, kT0 + 1000);
                                                     }
                                                 });
    ReplayFeed late;
    QSignalSpy lateLoaded(&late, &ReplayFeed::loaded);
    target = &late;
    service.setReply(QStringLiteral("/replay/ticks?symbol=CCC&from=%1&to=%2").arg(kT0).arg(kT0 + 1000),
                     HttpReply::json(tapeJson(kT0, kT0 + 1000, {{kT0Us + 1}})));
    service.setReply(QStringLiteral("/replay/ticks?symbol=DDD&from=%1&to=%2").arg(kT0).arg(kT0 + 1000),
                     HttpReply::json(tapeJson(kT0, kT0 + 1000, {{kT0Us + 1}, {kT0Us + 2}})));
    late.load(QStringLiteral("CCC"), kT0, kT0 + 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (lateLoaded.size()) == (1); }, 5000)) << "lateLoaded.size()";
    ASSERT_TRUE(settled(late));
    QObject::disconnect(c);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(lateLoaded.size(), 1);
    EXPECT_EQ(lateLoaded.at(0).at(0).toInt(), 2);
    EXPECT_EQ(late.symbol(), QStringLiteral("DDD"));
}

TEST_F(ReplayLoadingTest, DepthHandedInWhileTheTapeParsesDoesNotLoseTheTape) {
    service.setReply(kTicks, HttpReply::json(tapeJson(kT0, kT0 + 1000, {{kT0Us + 1}})));
    service.setReply(kDepth, HttpReply::withStatus(404));
    // Delivered between the parse job's submission and its result: the feed is still loading.
    ReplayFeed* target = nullptr;
    bool handed = false;
    bool accepted = true;
    QMetaObject::Connection c = QObject::connect(
        &WorkspaceBuildService::instance(), &WorkspaceBuildService::built, [&](quint64, std::shared_ptr<void>) {
            if (target && !handed) {
                handed = true;
                accepted = target->loadDepthFromJson(QStringLiteral("ES"), depthJson({kT0}));
            }
        });
    ReplayFeed parsing;
    QSignalSpy loaded(&parsing, &ReplayFeed::loaded);
    target = &parsing;
    parsing.load(QStringLiteral("ES"), kT0, kT0 + 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(handed); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (loaded.size()) == (1); }, 5000)) << "loaded.size()";
    QObject::disconnect(c);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(parsing.state(), ReplayFeed::Ready);
}

TEST_F(ReplayLoadingTest, EmptyFirstChunkAsksForTheNextAndStaysLoading) {
    const int64_t to = kT0 + 2'000'000;
    serveChunks([](int64_t from, int64_t to) {
        if (from == kT0)
            return HttpReply::json(tapeJson(from, to, {}));
        return HttpReply::json(tapeJson(from, to, {{from * 1000 + 7}}));
    });
    QSignalSpy states(feed.get(), &ReplayFeed::stateChanged);
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (events.size()) == (1); }, 5000)) << "events.size()";
    EXPECT_EQ(events.first(), QStringLiteral("loaded 1"));
    const auto reqs = service.requestsFor(kTicks);
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[1].queryItem(QStringLiteral("from")).toLongLong(), kT0 + 900'000);
    ASSERT_EQ(states.size(), 2); // Loading, then Ready: no detour
    EXPECT_EQ(states.at(0).at(0).value<ReplayFeed::State>(), ReplayFeed::Loading);
    EXPECT_EQ(states.at(1).at(0).value<ReplayFeed::State>(), ReplayFeed::Ready);
}

TEST_F(ReplayLoadingTest, StalledChunkStillMovesToTheRequestedEnd) {
    const int64_t to = kT0 + 2'000'000;
    // The service answers every chunk with a window that stops short of the requested end.
    serveChunks([](int64_t from, int64_t) {
        if (from == kT0)
            return HttpReply::json(tapeJson(from, from + 10, {}));
        return HttpReply::json(tapeJson(from, from + 10, {{from * 1000 + 3}}));
    });
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (events.size()) == (1); }, 5000)) << "events.size()";
    const auto reqs = service.requestsFor(kTicks);
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[1].queryItem(QStringLiteral("from")).toLongLong(), kT0 + 900'000);
    EXPECT_EQ(feed->nextChunkFromMs(), kT0 + 1'800'000);
}

TEST_F(ReplayLoadingTest, EmptyFirstChunkBodyIsAFailure) {
    serveChunks([](int64_t, int64_t) { return HttpReply::json(""); });
    feed->loadSession(QStringLiteral("ES"), kT0, kT0 + 2'000'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Error); }, 5000)) << "feed->state()";
    EXPECT_EQ(events, QStringList{QStringLiteral("error replay chunk fetch failed: empty body")});
}

TEST_F(ReplayLoadingTest, SessionPlaybackWaitsForChunksAndBacksOffFailures) {
    const int64_t to = kT0 + 2'700'000; // three chunks
    int64_t clock = 0;
    feed->setClock([&clock] { return clock; });
    ReplayFeed::ChunkRetry retry;
    retry.baseMs = 1000;
    retry.maxRetries = 2;
    feed->setChunkRetry(retry);
    int served = 0;
    serveChunks([&served](int64_t from, int64_t to) {
        ++served;
        if (from == kT0)
            return HttpReply::json(tapeJson(from, to, {{from * 1000 + 1000}}));
        return HttpReply::withStatus(503);
    });
    QList<qint64> cutAt;
    QObject::connect(feed.get(), &ReplayFeed::cutShort, feed.get(), [&cutAt](qint64 ms) { cutAt << ms; });
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Ready); }, 5000)) << "feed->state()";

    // Seeking past the loaded part lands on the last loaded print and asks for the next chunk.
    feed->seek(to);
    EXPECT_EQ(feed->cursorUs(), kT0Us + 1000);
    EXPECT_TRUE(feed->isChunkPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!feed->isChunkPending()); }, 5000));
    EXPECT_EQ(served, 2);
    EXPECT_EQ(feed->state(), ReplayFeed::Ready); // a later chunk's failure is silent

    // Out of prints with chunks remaining: the feed waits in 120 ms steps, and the failing
    // chunk is asked for again only after its back-off, not on every step. The back-off is read
    // on the feed's clock, which stands still between the moves below, so the steps are counted
    // rather than timed; a step that asks sends before it ends. False if the feed stopped
    // playing first (as it does once the retries are spent).
    const auto stepsRun = [&](int n) {
        int seen = 0;
        const QMetaObject::Connection c =
            QObject::connect(feed->paceTimer(), &QTimer::timeout, feed.get(), [&seen] { ++seen; });
        QTest::qWaitFor([&] { return seen >= n || feed->state() != ReplayFeed::Playing; }, testkit::kMustHappenMs);
        QObject::disconnect(c);
        return seen >= n;
    };
    feed->play();
    EXPECT_EQ(feed->state(), ReplayFeed::Playing);
    ASSERT_TRUE(stepsRun(3));
    EXPECT_EQ(feed->paceTimer()->interval(), 120);
    EXPECT_TRUE(feed->paceTimer()->isActive());
    EXPECT_EQ(testkit::requestsOut(*feed), 0) << "asked again inside the back-off";
    EXPECT_EQ(served, 2);
    clock += 1000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (served) == (3); }, 5000)) << "served";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!feed->isChunkPending()); }, 5000));
    clock += 1999;
    ASSERT_TRUE(stepsRun(2));
    EXPECT_EQ(testkit::requestsOut(*feed), 0) << "asked again a millisecond before the back-off ends";
    EXPECT_EQ(served, 3);
    clock += 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (served) == (4); }, 5000)) << "served";
    // Out of retries: the feed stops asking instead of waiting for ever, and the session ends
    // at the last print it has, with the tape marked cut short; it is no failed load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Finished); }, 5000)) << "feed->state()";
    EXPECT_EQ(cutAt, QList<qint64>{kT0 + 1});
    EXPECT_TRUE(feed->isCutShort());
    EXPECT_TRUE(feed->isTruncated());
    EXPECT_TRUE(events.filter(QStringLiteral("error")).isEmpty()) << events.join(", ").toStdString();
    EXPECT_FALSE(feed->paceTimer()->isActive());
    clock += 60000;
    feed->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Finished); }, 5000));
    EXPECT_EQ(served, 4) << "a replay of what was loaded asks for nothing more";
    EXPECT_EQ(testkit::requestsOut(*feed), 0);
}

TEST_F(ReplayLoadingTest, ASessionCutShortPlaysTheMinutesItHolds) {
    const int64_t to = kT0 + 1'800'000; // two chunks
    ReplayFeed::ChunkRetry retry;
    retry.baseMs = 1;
    retry.maxRetries = 1;
    feed->setChunkRetry(retry);
    // Prints every 500 ms for the chunk's last 20 s: the next chunk is asked for at once, fails
    // twice, and the feed gives up long before the prints it holds have played.
    QList<Print> prints;
    for (int i = 0; i < 40; ++i)
        prints.append({kT0Us + 880'000'000 + int64_t(i) * 500'000, 5000.0 + 0.25 * (i % 4)});
    serveChunks([&prints](int64_t from, int64_t to) {
        if (from == kT0)
            return HttpReply::json(tapeJson(from, to, prints));
        return HttpReply::withStatus(503);
    });
    QList<qint64> cutAt, ticksAt;
    QObject::connect(feed.get(), &ReplayFeed::cutShort, feed.get(), [&cutAt](qint64 ms) { cutAt << ms; });
    QObject::connect(feed.get(), &ReplayFeed::tick, feed.get(),
                     [&ticksAt](const QString&, double, double, bool, qint64 ms) { ticksAt << ms; });
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Ready); }, 5000));
    feed->seek(kT0 + 879'000);
    feed->setSpeed(16);
    feed->play();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return feed->state() == ReplayFeed::Finished || feed->state() == ReplayFeed::Error; },
                        testkit::kMustHappenMs));
    ASSERT_EQ(feed->state(), ReplayFeed::Finished) << events.join(", ").toStdString();
    ASSERT_EQ(cutAt.size(), 1);
    EXPECT_EQ(cutAt.first(), kT0 + 880'000 + 39 * 500);
    EXPECT_EQ(ticksAt.size(), 40) << "every loaded print played after the give-up";
    EXPECT_TRUE(events.filter(QStringLiteral("error")).isEmpty()) << events.join(", ").toStdString();
}

TEST_F(ReplayLoadingTest, ATapeCutAtTheTickCapGoesOnFromItsLastPrint) {
    // Printing every second; the service answers at most 100 prints at a time, as a busy open
    // outruns the real service's cap. A window of one request and a session of chunks alike.
    for (const int64_t span : {int64_t(600'000), int64_t(1'800'000)})
        checkTickCapWindow(span);
}

void ReplayLoadingTest::checkTickCapWindow(int64_t span) {
    SCOPED_TRACE(span);
    feed = std::make_unique<ReplayFeed>();
    const int64_t to = kT0 + span;
    QList<int64_t> asked;
    serveChunks([&asked](int64_t from, int64_t to) {
        asked << from - kT0;
        QList<Print> prints;
        for (int64_t t = (from + 999) / 1000 * 1000; t < to && prints.size() <= 100; t += 1000)
            prints.append({t * 1000, 5000.0 + 0.25 * ((t / 1000) % 8)});
        const bool cut = prints.size() > 100;
        if (cut)
            prints.removeLast();
        return HttpReply::json(tapeJson(from, to, prints, cut));
    });
    QList<qint64> played;
    QObject::connect(feed.get(), &ReplayFeed::tick, feed.get(),
                     [&played](const QString&, double, double, bool, qint64 ms) { played << ms; });
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Ready); }, 5000));
    EXPECT_FALSE(feed->isTruncated()) << "a cut the feed goes on from is no hole in the session";
    for (int64_t at = kT0; at <= to; at += 30'000) {
        feed->advanceTo(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !feed->isChunkPending(); }, testkit::kMustHappenMs));
    }
    feed->advanceTo(to);
    ASSERT_EQ(played.size(), span / 1000) << "every second of the window, once";
    for (int i = 0; i < played.size(); ++i)
        ASSERT_EQ(played.at(i), kT0 + 1000 * i) << i;
    EXPECT_FALSE(feed->isTruncated());
    EXPECT_EQ(asked.mid(0, 3), (QList<int64_t>{0, 99'000, 198'000})) << "each chunk from the last print before";
}

TEST_F(ReplayLoadingTest, ATapeCutAtTheCapPlaysEachPrintOnceInItsStampsOrder) {
    // The service answers a window's prints by stamp, as they reached it, at most four at a time;
    // the next chunk is asked from the last print it sent. A sweep prints three trades on one
    // microsecond and the cap falls after the second: the next chunk repeats the two held. A
    // print stamped seven seconds ahead reached the service third: asked on from its stamp, the
    // prints of the seconds between were never asked for and the film went silent over them.
    // A window of one request and a session of chunks alike.
    const int64_t sweepUs = kT0Us + 5'000'123;
    struct Case {
        const char* what;
        QList<Print> arrived;
        QList<double> sizes;
    };
    const Case cases[] = {
        {"a sweep cut inside its instant",
         {{kT0Us + 1'000'000, 5000.0, 1},
          {kT0Us + 2'000'000, 5000.25, 2},
          {sweepUs, 5001.0, 3},
          {sweepUs, 5001.25, 4},
          {sweepUs, 5001.5, 5},
          {kT0Us + 8'000'000, 5001.0, 6}},
         {1, 2, 3, 4, 5, 6}},
        {"a print stamped ahead of the cut",
         {{kT0Us + 1'000'000, 5000.0, 1},
          {kT0Us + 2'000'000, 5000.25, 2},
          {kT0Us + 9'000'000, 5002.0, 9},
          {kT0Us + 3'000'000, 5000.5, 3},
          {kT0Us + 4'000'000, 5000.75, 4},
          {kT0Us + 5'000'000, 5001.0, 5},
          {kT0Us + 6'000'000, 5001.25, 6},
          {kT0Us + 7'000'000, 5001.5, 7},
          {kT0Us + 8'000'000, 5001.75, 8},
          {kT0Us + 10'000'000, 5002.25, 10}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        serveChunks([&c](int64_t from, int64_t to) {
            QList<Print> prints;
            for (const Print& p : c.arrived)
                if (p.tUs / 1000 >= from && p.tUs / 1000 < to)
                    prints.append(p);
            return HttpReply::json(tapeJson(from, to, prints.mid(0, 4), prints.size() > 4));
        });
        for (const int64_t span : {int64_t(600'000), int64_t(1'800'000)}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << span);
            feed = std::make_unique<ReplayFeed>();
            QList<double> sizes;
            QObject::connect(feed.get(), &ReplayFeed::tick, feed.get(),
                             [&sizes](const QString&, double, double size, bool, qint64) { sizes << size; });
            feed->loadSession(QStringLiteral("ES"), kT0, kT0 + span);
            ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Ready); }, 5000));
            for (int64_t at = kT0 + 500; at <= kT0 + 12'000; at += 500) {
                feed->advanceTo(at);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !feed->isChunkPending(); }, testkit::kMustHappenMs));
            }
            feed->advanceTo(kT0 + 60'000);
            EXPECT_EQ(sizes, c.sizes) << "each print once, in its stamp's order";
            EXPECT_FALSE(feed->isTruncated());
        }
    }
}

TEST_F(ReplayLoadingTest, LaterChunksAppendOnlyNewPrints) {
    const int64_t to = kT0 + 1'800'000;
    serveChunks([](int64_t from, int64_t to) {
        if (from == kT0)
            return HttpReply::json(tapeJson(from, to, {{kT0Us + 100}, {kT0Us + 899'999'000}}));
        // overlaps the previous chunk's last print
        return HttpReply::json(tapeJson(from - 1, to, {{kT0Us + 899'999'000}, {kT0Us + 900'000'500}}, true));
    });
    feed->loadSession(QStringLiteral("ES"), kT0, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->state()) == (ReplayFeed::Ready); }, 5000)) << "feed->state()";
    // The cursor is within 90 s of the last loaded print only after stepping forward.
    EXPECT_TRUE(feed->advanceTo(kT0 + 850'000));
    EXPECT_FALSE(feed->isChunkPending()); // looked ahead from the start, 850 s before the print
    EXPECT_TRUE(feed->advanceTo(kT0 + 850'001));
    EXPECT_TRUE(feed->isChunkPending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return (feed->ticks().size()) == (3); }, 5000)) << "feed->ticks().size()";
    EXPECT_TRUE(feed->isTruncated());
    EXPECT_EQ(events.filter(QStringLiteral("loaded")).size(), 1);
}
