// How prices around a drawn level become touches: the classifier's table, the live engine on a
// real journal file, and the backfill from the kit's service (its windows, its retry, its stop
// after a refusal), with each visit stored once across live, re-runs and a rebuilt store.
#include "Deadlines.h"
#include "HttpService.h"
#include "Sandbox.h"
#include "data/HistoricalTickFetcher.h"
#include "journal/JournalDb.h"
#include "levels/LevelBackfiller.h"
#include "levels/LevelTouchClassifier.h"
#include "levels/LevelTouchEngine.h"
#include "levels/LevelsStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

LevelObject makeLevel(LevelKind kind, double p1, double p2 = 0, int64_t t1 = 0, int64_t t2 = 0) {
    LevelObject o;
    o.id = 1;
    o.symbol = QStringLiteral("ES");
    o.kind = kind;
    o.price1 = p1;
    o.price2 = p2;
    o.t1Ms = t1;
    o.t2Ms = t2;
    return o;
}

struct Expected {
    TouchKind kind;
    int64_t tsMs;
    double reaction;
    double mfe;
    int64_t atLevel;
};

struct ClassifyCase {
    const char* what;
    LevelObject level;
    std::vector<double> prices;
    int64_t firstMs;
    std::vector<Expected> rows;
};

constexpr int kNot = -1; // a field the case does not pin

} // namespace

TEST(LevelTouchClassifierTest, VisitsResolveAsTheTableSays) {
    const LevelObject h = makeLevel(LevelKind::Horizontal, 5300);
    const LevelObject zone = makeLevel(LevelKind::Zone, 5300, 5290);
    const LevelObject trend = makeLevel(LevelKind::Trendline, 5300, 5310, 10000, 20000);
    // A share's level: its market has no prices below zero (a future's may go there).
    LevelObject share = h;
    share.symbol = QStringLiteral("SPY");
    using K = TouchKind;
    const ClassifyCase cases[] = {
        {"respected bounce", h, {5302, 5300.25, 5299.75, 5301}, 1000, {{K::Respected, 1300, 5, 2, 200}}},
        {"clean break", h, {5302, 5300.25, 5299}, 1000, {{K::Broken, 1200, 0, 5, 100}}},
        {"never inside the band", h, {5302, 5301, 5302}, 1000, {}},
        {"same side, no cross", h, {5302, 5301}, 1000, {}},
        {"reaction below four ticks", h, {5302, 5300.25, 5300, 5300.75}, 1000, {{K::Touch, 1300, 3, 1, 200}}},
        {"retest after a break",
         h,
         {5302, 5300.25, 5299, 5298, 5300.25, 5298.5},
         1000,
         {{K::Broken, 1200, 0, 5, 100}, {K::Retest, 1500, 7, 0, 100}}},
        {"gap down through", h, {5302, 5298}, 1000, {{K::Broken, 1100, 0, 8, 0}}},
        {"gap up through", h, {5298, 5302}, 1000, {{K::Broken, 1100, 0, 8, 0}}},
        {"from below, respected", h, {5298, 5299.75, 5300.25, 5299}, 1000, {{K::Respected, 1300, kNot, kNot, 200}}},
        {"from below, broken", h, {5298, 5299.75, 5301}, 1000, {{K::Broken, 1200, kNot, kNot, 100}}},
        {"from below, touch", h, {5298, 5299.75, 5300, 5299.25}, 1000, {{K::Touch, 1300, kNot, kNot, 200}}},
        {"enters and breaks on one price", h, {5302, 5299.5}, 1000, {{K::Broken, 1100, 0, kNot, 0}}},
        {"first price alone", h, {5300}, 1000, {}},
        {"zone bounce", zone, {5302, 5299, 5297, 5301}, 1000, {{K::Respected, 1300, 16, 8, 200}}},
        {"zone broken", zone, {5302, 5299, 5289}, 1000, {{K::Broken, 1200, kNot, kNot, 100}}},
        {"zone from below", zone, {5288, 5291, 5293, 5289}, 1000, {{K::Respected, 1300, kNot, kNot, 200}}},
        {"trend line touch", trend, {5307, 5305.25, 5304.75, 5306.5}, 15000, {{K::Respected, kNot, kNot, kNot, kNot}}},
        {"prices that are not prices",
         share,
         {5302, 0, -1, std::nan(""), 5300.25, 5299},
         1000,
         {{K::Broken, 1500, kNot, kNot, 100}}},
    };
    for (const ClassifyCase& c : cases) {
        SCOPED_TRACE(c.what);
        LevelTouchClassifier classifier(c.level, 0.25);
        std::vector<LevelTouchRow> rows;
        int64_t t = c.firstMs;
        const int64_t step = c.level.kind == LevelKind::Trendline ? 1 : 100;
        for (const double p : c.prices) {
            classifier.onTick(t, p, TouchSource::Live, [&rows](const LevelTouchRow& r) { rows.push_back(r); });
            t += step;
        }
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Expected& e = c.rows[i];
            EXPECT_EQ(rows[i].kind, e.kind) << i;
            if (e.tsMs != kNot) {
                EXPECT_EQ(rows[i].tsMs, e.tsMs) << i;
            }
            if (e.reaction != kNot) {
                EXPECT_NEAR(rows[i].reactionTicks, e.reaction, 1e-9) << i;
            }
            if (e.mfe != kNot) {
                EXPECT_NEAR(rows[i].mfeTicks, e.mfe, 1e-9) << i;
            }
            if (e.atLevel != kNot) {
                EXPECT_EQ(rows[i].timeAtLevelMs, e.atLevel) << i;
            }
            EXPECT_EQ(rows[i].source, TouchSource::Live);
        }
    }
    // A trend line is inactive far outside its window: nothing, and nothing carried over.
    LevelTouchClassifier far(trend, 0.25);
    int emitted = 0;
    far.onTick(31536020000, 5310, TouchSource::Live, [&emitted](const LevelTouchRow&) { ++emitted; });
    far.onTick(31536020100, 5290, TouchSource::Live, [&emitted](const LevelTouchRow&) { ++emitted; });
    EXPECT_EQ(emitted, 0);
    LevelTouchClassifier zeroTick(h, 0);
    EXPECT_EQ(zeroTick.tickSize, 0.01);
}

// A print exactly two ticks beyond the level is its break, whatever the level's price and
// tick: in binary, 50.01 - 2 x 0.01 lies a hair under 49.99, and a break line read without
// tolerance left a visit to 49.99 open (no row, or a break one print late at a worse price).
TEST(LevelTouchClassifierTest, APrintExactlyTwoTicksBeyondBreaksTheLevel) {
    struct Case {
        const char* what;
        double level;
        double tick;
        std::vector<double> prices;
        double breakPrice;
    };
    const Case cases[] = {
        {"crude at 50.01 from above", 50.01, 0.01, {50.05, 50.02, 49.99}, 49.99},
        {"crude at 50.02 from below", 50.02, 0.01, {49.98, 50.01, 50.04}, 50.04},
        {"a 0.1 tick at 1000.3 from above", 1000.3, 0.1, {1000.6, 1000.2, 1000.1}, 1000.1},
        {"a 0.1 tick at 1000.1 from below", 1000.1, 0.1, {999.8, 1000.0, 1000.3}, 1000.3},
        {"crude at 50.01, straight to two ticks under", 50.01, 0.01, {50.05, 49.99}, 49.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelTouchClassifier classifier(makeLevel(LevelKind::Horizontal, c.level), c.tick);
        std::vector<LevelTouchRow> rows;
        int64_t t = 1000;
        for (const double p : c.prices) {
            classifier.onTick(t, p, TouchSource::Live, [&rows](const LevelTouchRow& r) { rows.push_back(r); });
            t += 100;
        }
        EXPECT_EQ(rows.size(), 1u);
        if (rows.size() != 1)
            continue;
        EXPECT_EQ(rows[0].kind, TouchKind::Broken);
        EXPECT_EQ(rows[0].price, c.breakPrice);
        EXPECT_EQ(rows[0].tsMs, t - 100);
        EXPECT_EQ(classifier.state, LevelTouchClassifier::AfterBreak);
    }
}

class LevelTouchStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
        store = std::make_unique<LevelsStore>(journal.get());
        ASSERT_TRUE(store->available());
    }
    // A level drawn `agoMs` before `now`, stored under a fresh id with that creation time.
    LevelObject drawn(double price, int64_t now, int64_t agoMs, int64_t id) {
        LevelObject o = makeLevel(LevelKind::Horizontal, price);
        o.id = id;
        o.createdMs = now - agoMs;
        EXPECT_EQ(store->upsert(o), id);
        return store->byId(id);
    }
    // The kit's service as the backend the tick fetcher asks.
    bool backendAt(HttpService& service) {
        if (!service.start())
            return false;
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        return true;
    }
    Sandbox sandbox;
    std::unique_ptr<JournalDb> journal;
    std::unique_ptr<LevelsStore> store;
};

TEST_F(LevelTouchStoreTest, TheLiveEngineStoresVisitsAndKeepsStateAcrossUnchangedLevels) {
    LevelTouchEngine engine(store.get());
    int64_t now = 1765900800000;
    engine.setClock([&now] { return now; });
    LevelObject level = drawn(5300, now, 3600000, 41);
    engine.setActiveLevels(QStringLiteral("es"), {level});
    QSignalSpy stored(store.get(), &LevelsStore::touchesChanged);
    for (const double p : {5302.0, 5300.25}) {
        engine.onTick(QStringLiteral("ES"), p);
        now += 100;
    }
    // Drawing the same levels again (a note changed) keeps the open visit.
    level.note = QStringLiteral("renamed");
    engine.setActiveLevels(QStringLiteral("ES"), {level});
    for (const double p : {5299.75, 5301.0}) {
        engine.onTick(QStringLiteral("ES"), p);
        now += 100;
    }
    QHash<qint64, LevelTouchSummary> sums = store->summariesForSymbol(QStringLiteral("ES"));
    EXPECT_EQ(sums[41].respectedCount, 1);
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(sums[41].recent.value(0).source, TouchSource::Live);
    EXPECT_EQ(store->classifiedUntil(41), sums[41].lastTouchMs);

    // A moved level starts again from nothing: the open visit is dropped.
    engine.onTick(QStringLiteral("ES"), 5300.25);
    level.price1 = 5300.5;
    engine.setActiveLevels(QStringLiteral("ES"), {level});
    const auto es = engine.states().constFind(QStringLiteral("ES"));
    ASSERT_NE(es, engine.states().constEnd());
    ASSERT_TRUE(es->classifiers.contains(41));
    EXPECT_EQ(es->classifiers.constFind(41)->state, LevelTouchClassifier::Idle);

    // A muted level follows the price but stores nothing.
    level.muted = true;
    engine.setActiveLevels(QStringLiteral("ES"), {level});
    for (const double p : {5303.0, 5300.5, 5300.0, 5302.0}) {
        engine.onTick(QStringLiteral("ES"), p);
        now += 100;
    }
    EXPECT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[41].touchCount, 1);
    engine.setActiveLevels(QStringLiteral("ES"), {});
    EXPECT_FALSE(engine.states().contains("ES"));
}

// Crude's level below zero is visited like any other: the prints at -9.99 and -10.01 touch the
// level at -10.00 and the move back to -9.90 respects it. A share's print below zero is a bad
// print: it neither breaks the share's level nor starts a visit.
TEST_F(LevelTouchStoreTest, CrudeLevelsBelowZeroAreVisitedAndAShareIgnoresAPrintThere) {
    LevelTouchEngine engine(store.get());
    int64_t now = 1765900800000;
    engine.setClock([&now] { return now; });
    const struct {
        const char* symbol;
        double level;
        std::vector<double> prints;
    } cases[] = {
        {"CLM6", -10.00, {-9.90, -9.99, -10.01, -9.90}},
        {"AAPL", 150.00, {152.00, -5.00, 150.01, 149.99, -5.00, 151.00}},
    };
    int64_t id = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        LevelObject level = makeLevel(LevelKind::Horizontal, c.level);
        level.id = ++id;
        level.symbol = symbol;
        level.createdMs = now - 3600000;
        ASSERT_EQ(store->upsert(level), id);
        engine.setActiveLevels(symbol, {store->byId(id)});
        for (const double p : c.prints) {
            engine.onTick(symbol, p);
            now += 100;
        }
        const LevelTouchSummary sum = store->summariesForSymbol(symbol).value(id);
        EXPECT_EQ(sum.touchCount, 1);
        EXPECT_EQ(sum.respectedCount, 1);
        EXPECT_EQ(sum.brokenCount, 0);
    }
}

// After a reconnect the stream sends again the prints it had sent: the visit they made is stored
// once, and the live prints after them are classified as ever.
TEST_F(LevelTouchStoreTest, PrintsSentAgainAfterAReconnectStoreNoSecondVisit) {
    LevelTouchEngine engine(store.get());
    int64_t now = 1765900800000;
    engine.setClock([&now] { return now; });
    engine.setActiveLevels(QStringLiteral("ES"), {drawn(5300, now, 3600000, 51)});
    const int64_t t0 = now;
    const double visit[] = {5302.0, 5300.25, 5299.75, 5301.0};
    const auto tape = [&] {
        for (int i = 0; i < 4; ++i)
            engine.onTick(QStringLiteral("ES"), visit[i], (t0 + 100 * i) * 1000);
    };
    tape();
    now += 1000;
    ASSERT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[51].touchCount, 1);
    now += 60000;
    tape();
    EXPECT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[51].touchCount, 1) << "a replayed visit was stored";
    for (const double p : {5302.0, 5300.25, 5299.75, 5301.0}) {
        engine.onTick(QStringLiteral("ES"), p, now * 1000);
        now += 100;
    }
    EXPECT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[51].touchCount, 2);
}

namespace {

// The service's recorded ticks: answers each window with the ticks inside it, as the route does.
struct Tape {
    QList<QPair<int64_t, double>> ticks;
    int cap = 0; // above 0: at most this many of a window's ticks, its earliest, and "truncated"
    HttpReply answer(const HttpRequestRecord& r) const {
        const int64_t from = r.queryItem(QStringLiteral("from")).toLongLong();
        const int64_t to = r.queryItem(QStringLiteral("to")).toLongLong();
        QJsonArray arr;
        bool truncated = false;
        for (const auto& t : ticks)
            if (t.first >= from && t.first < to) {
                if (cap > 0 && arr.size() >= cap) {
                    truncated = true;
                    break;
                }
                arr.append(QJsonObject{{"t", double(t.first)}, {"p", t.second}, {"s", 1}, {"side", "b"}});
            }
        return HttpReply::json(
            QJsonDocument(QJsonObject{{"ticks", arr}, {"truncated", truncated}}).toJson(QJsonDocument::Compact));
    }
};

} // namespace

// A visit the live engine stored is not stored again by the backfill of the same prints (whose
// times are the exchange's, a little before the wall clock the live row carries), nor by a
// second run, nor after the store is rebuilt on the same file.
TEST_F(LevelTouchStoreTest, LiveAndBackfillOfTheSamePrintsStoreEachVisitOnce) {
    HttpService service;
    ASSERT_TRUE(backendAt(service));
    const int64_t t0 = 1765900800000;
    Tape tape;
    const double prices[] = {5302, 5300.25, 5299.75, 5301, 5304, 5300.5, 5299.5, 5298};
    for (int i = 0; i < 8; ++i)
        tape.ticks.append({t0 + 1000 + 100 * i, prices[i]});
    service.setHandler(QStringLiteral("/replay/ticks"), [&tape](const HttpRequestRecord& r) { return tape.answer(r); });

    const LevelObject level = drawn(5300, t0, 3600000, 77);
    {
        LevelTouchEngine live(store.get());
        int64_t wall = 0;
        live.setClock([&wall] { return wall; });
        live.setActiveLevels(QStringLiteral("ES"), {level});
        for (const auto& t : tape.ticks) {
            wall = t.first + 37; // the print reaches the terminal a little after the exchange stamp
            live.onTick(QStringLiteral("ES"), t.second);
        }
    }
    const int liveRows = store->summariesForSymbol(QStringLiteral("ES"))[77].touchCount;
    ASSERT_EQ(liveRows, 2); // respected, then broken

    const auto runBackfill = [&](LevelsStore* s, int64_t id = 77) {
        LevelBackfiller backfiller(s);
        backfiller.setClock([t0] { return t0 + 60000; });
        QSignalSpy done(&backfiller, &LevelBackfiller::backfillDone);
        backfiller.backfillLevel(s->byId(id));
        if (backfiller.busy()) {
            EXPECT_TRUE(done.wait(10000));
        }
        return done.isEmpty() ? 0 : done.first().at(2).toInt();
    };
    EXPECT_EQ(runBackfill(store.get()), 0);
    EXPECT_EQ(runBackfill(store.get()), 0);
    store.reset();
    journal.reset();
    journal = std::make_unique<JournalDb>(sandbox.path(QStringLiteral("journal.db")));
    store = std::make_unique<LevelsStore>(journal.get());
    EXPECT_EQ(runBackfill(store.get()), 0);
    EXPECT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[77].touchCount, liveRows);

    // A level the live engine never saw is scored from the same tape once, as backfill.
    const LevelObject fresh = drawn(5300, t0, 3600000, 78);
    ASSERT_EQ(fresh.id, 78);
    EXPECT_EQ(runBackfill(store.get(), 78), 2);
    EXPECT_EQ(runBackfill(store.get(), 78), 0);
    const QList<LevelTouchRow> rows = store->touchesFor(78, 10);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].tsMs, t0 + 1300);
    EXPECT_EQ(rows[1].kind, TouchKind::Respected);
    EXPECT_EQ(rows[1].source, TouchSource::Backfill);
}

TEST_F(LevelTouchStoreTest, BackfillAsksTwentyFourWindowsRetriesOnceAndStopsAtARefusal) {
    HttpService service;
    ASSERT_TRUE(backendAt(service));
    const int64_t now = 1765900800000;
    const LevelObject old = drawn(5300, now, 7 * 3600000, 90);

    struct Case {
        const char* what;
        QList<HttpReply> firstReplies; // for the first window; then every window answers
        int requests;
        bool sameWindowTwice;
    };
    const HttpReply ok = HttpReply::json(R"({"ticks":[]})");
    const Case cases[] = {
        {"all answered", {ok}, 24, false},
        {"a server error is asked again once", {HttpReply::withStatus(500), ok}, 25, true},
        {"two server errors end the job", {HttpReply::withStatus(500), HttpReply::withStatus(502)}, 2, true},
        {"a refusal ends the job at once", {HttpReply::withStatus(403)}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        int served = 0;
        service.setHandler(QStringLiteral("/replay/ticks"), [&](const HttpRequestRecord&) {
            const int i = served++;
            return i < c.firstReplies.size() ? c.firstReplies[i] : ok;
        });
        LevelBackfiller backfiller(store.get());
        backfiller.setClock([now] { return now; });
        QSignalSpy done(&backfiller, &LevelBackfiller::backfillDone);
        backfiller.backfillLevel(old);
        ASSERT_TRUE(backfiller.busy());
        EXPECT_EQ(backfiller.current().chunkTotal, 24);
        ASSERT_TRUE(done.wait(20000));
        const QList<HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/replay/ticks"));
        ASSERT_EQ(asked.size(), c.requests);
        EXPECT_EQ(asked[0].queryItem("symbol"), "ES");
        EXPECT_EQ(asked[0].queryItem("from").toLongLong(), now - LevelBackfiller::kLookBackMs);
        EXPECT_EQ(asked[0].queryItem("to").toLongLong(),
                  now - LevelBackfiller::kLookBackMs + LevelBackfiller::kWindowMs);
        if (c.sameWindowTwice) {
            EXPECT_EQ(asked[1].target, asked[0].target);
        }
        if (c.requests >= 24) {
            EXPECT_EQ(asked.last().queryItem("to").toLongLong(), now);
        }
    }
    EXPECT_EQ(store->summariesForSymbol(QStringLiteral("ES"))[90].backfilledFromMs, 0);

    // Nothing is asked for a level drawn now, one without an id or one without a symbol.
    service.clearRequests();
    LevelBackfiller idle(store.get());
    idle.setClock([now] { return now; });
    LevelObject notYet = old;
    notYet.createdMs = now;
    LevelObject noId = old;
    noId.id = 0;
    LevelObject noSymbol = old;
    noSymbol.symbol.clear();
    for (const LevelObject& l : {notYet, noId, noSymbol})
        idle.backfillLevel(l);
    EXPECT_FALSE(idle.busy());
    EXPECT_EQ(idle.queuedJobs(), 0);
}

// A service that limits its rate answers 429 with a Retry-After until that pause has passed: the
// backfill waits it out before asking again, so the window is scored, and the next level's job
// holds for the same pause instead of being refused at once.
TEST_F(LevelTouchStoreTest, BackfillWaitsOutTheServicesRateLimitPause) {
    HttpService service;
    ASSERT_TRUE(backendAt(service));
    const int64_t now = 1765900800000;
    const LevelObject first = drawn(5300, now, 20 * 60000, 91);  // two windows
    const LevelObject second = drawn(5310, now, 10 * 60000, 92); // one window
    constexpr qint64 kPauseMs = 1000;
    std::mutex lock;
    std::optional<QElapsedTimer> limitedSince;
    service.setHandler(QStringLiteral("/replay/ticks"), [&](const HttpRequestRecord&) {
        const std::lock_guard<std::mutex> held(lock);
        if (!limitedSince) {
            limitedSince.emplace();
            limitedSince->start();
        }
        if (limitedSince->elapsed() < kPauseMs) {
            HttpReply limited = HttpReply::json(R"({"error":"rate limited"})", 429);
            limited.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "1"));
            return limited;
        }
        return HttpReply::json(R"({"ticks":[]})");
    });
    LevelBackfiller backfiller(store.get());
    backfiller.setClock([now] { return now; });
    QSignalSpy done(&backfiller, &LevelBackfiller::backfillDone);
    backfiller.backfillLevel(first);
    backfiller.backfillLevel(second);
    while (done.size() < 2)
        ASSERT_TRUE(done.wait(kMustHappenMs));
    const QList<HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/replay/ticks"));
    // The refused window, the same window after the pause, the first job's second window and
    // the second job's one window.
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[1].target, asked[0].target);
    EXPECT_GE(asked[1].atMs - asked[0].atMs, kPauseMs);
    EXPECT_EQ(asked[3].queryItem("from").toLongLong(), second.createdMs);
}

// A window busier than the service's cap comes back cut at its earliest ticks and marked
// truncated: the rest of it is asked from the last tick on, page after page, and the prints at a
// seam are taken once (seen twice, the two prints of one millisecond at the break read as a
// bounce back through the level, a retest that never traded). The level is scored from the
// whole window, as from one reply: the break and the retest after the first page.
TEST_F(LevelTouchStoreTest, BackfillAsksTheRestOfATruncatedWindowPageByPage) {
    HttpService service;
    ASSERT_TRUE(backendAt(service));
    const int64_t t0 = 1765900800000;
    Tape tape;
    tape.cap = 3;
    const QPair<int64_t, double> prints[] = {{1000, 5302}, {1100, 5300.25}, {1100, 5299},   {1200, 5298},
                                             {1300, 5297}, {1400, 5300.25}, {1500, 5302}};
    for (const auto& p : prints)
        tape.ticks.append({t0 + p.first, p.second});
    service.setHandler(QStringLiteral("/replay/ticks"), [&tape](const HttpRequestRecord& r) { return tape.answer(r); });
    const LevelObject level = drawn(5300, t0, 0, 95);
    LevelBackfiller backfiller(store.get());
    backfiller.setClock([t0] { return t0 + 60000; });
    QSignalSpy done(&backfiller, &LevelBackfiller::backfillDone);
    backfiller.backfillLevel(level);
    ASSERT_TRUE(done.wait(kMustHappenMs));
    EXPECT_EQ(done.first().at(2).toInt(), 2);
    QList<LevelTouchRow> rows = store->touchesFor(95, 10);
    std::sort(rows.begin(), rows.end(), [](const LevelTouchRow& a, const LevelTouchRow& b) { return a.tsMs < b.tsMs; });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].kind, TouchKind::Broken);
    EXPECT_EQ(rows[0].tsMs, t0 + 1100);
    EXPECT_EQ(rows[1].kind, TouchKind::Retest);
    EXPECT_EQ(rows[1].tsMs, t0 + 1500);
    const QList<HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/replay/ticks"));
    ASSERT_EQ(asked.size(), 4);
    const int64_t froms[] = {t0, t0 + 1100, t0 + 1200, t0 + 1400};
    for (qsizetype i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].queryItem("from").toLongLong(), froms[i]) << i;
        EXPECT_EQ(asked[i].queryItem("to").toLongLong(), t0 + 60000) << i;
    }
}

// A busy open pages on for as long as the service cuts: the prints a job holds stay within its
// budget, and a job that reaches it, or runs out of pages, stops at its last print and stamps the
// level classified only that far, so the next job asks the rest instead of the level being
// scored past a stretch it never saw. A page stuck on one millisecond goes on from the next.
TEST_F(LevelTouchStoreTest, BackfillHoldsABoundedTapeAndLeavesTheRestForTheNextJob) {
    HttpService service;
    ASSERT_TRUE(backendAt(service));
    const int64_t t0 = 1765900800000;
    const int64_t now = t0 + 60000;
    Tape busy;
    busy.cap = 3;
    for (int i = 0; i < 10; ++i)
        busy.ticks.append({t0 + 1000 + 100 * i, i % 2 ? 5299.0 : 5301.0});
    Tape oneMs = busy;
    oneMs.ticks.clear();
    for (int i = 0; i < 4; ++i)
        oneMs.ticks.append({t0 + 1000, 5301});
    oneMs.ticks.append({t0 + 1100, 5299});
    oneMs.ticks.append({t0 + 1200, 5298});

    struct Case {
        const char* what;
        const Tape* tape;
        int maxPages;
        qsizetype maxTicks;
        QList<int64_t> froms; // from t0
        int64_t classifiedUntil;
    };
    const Case cases[] = {
        {"every page read", &busy, LevelBackfiller::kMaxExtraPages, LevelBackfiller::kMaxJobTicks,
         {0, 1200, 1400, 1600, 1800}, now},
        {"the job's prints reach its budget", &busy, LevelBackfiller::kMaxExtraPages, 5, {0, 1200}, t0 + 1400},
        {"the job's pages run out", &busy, 2, LevelBackfiller::kMaxJobTicks, {0, 1200, 1400}, t0 + 1600},
        {"a page stuck on one millisecond", &oneMs, LevelBackfiller::kMaxExtraPages, LevelBackfiller::kMaxJobTicks,
         {0, 1000, 1001}, t0 + 1200},
    };
    int64_t id = 120;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearRequests();
        service.setHandler(QStringLiteral("/replay/ticks"), [&c](const HttpRequestRecord& r) { return c.tape->answer(r); });
        const LevelObject level = drawn(5300, t0, 0, ++id);
        LevelBackfiller backfiller(store.get());
        backfiller.setClock([now] { return now; });
        backfiller.setBudgets(c.maxPages, c.maxTicks);
        qsizetype held = 0;
        QObject::connect(&backfiller, &LevelBackfiller::backfillProgress, &backfiller,
                         [&] { held = std::max(held, backfiller.current().ticks.size()); });
        QSignalSpy done(&backfiller, &LevelBackfiller::backfillDone);
        backfiller.backfillLevel(level);
        ASSERT_TRUE(done.wait(kMustHappenMs));
        EXPECT_LE(held, c.maxTicks);
        QList<int64_t> froms;
        for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
            froms << r.queryItem(QStringLiteral("from")).toLongLong() - t0;
        EXPECT_EQ(froms, c.froms);
        EXPECT_EQ(store->classifiedUntil(level.id), c.classifiedUntil);

        // The next job for the level goes on from there.
        service.clearRequests();
        backfiller.backfillLevel(store->byId(level.id));
        EXPECT_EQ(backfiller.busy(), c.classifiedUntil < now);
        if (backfiller.busy()) {
            ASSERT_TRUE(done.wait(kMustHappenMs));
            const QList<HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/replay/ticks"));
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_EQ(asked.first().queryItem(QStringLiteral("from")).toLongLong(), c.classifiedUntil);
        }
    }
}

TEST(HistoricalTickFetcherTest, RepliesAreReadAsTheRouteMeansThem) {
    struct Case {
        const char* what;
        QByteArray body;
        QList<QPair<int64_t, double>> ticks;
        bool truncated;
        bool clamped;
        const char* symbol = "ES";
    };
    const Case cases[] = {
        {"microseconds",
         R"({"ticks":[{"t":1700000000000000,"p":5402,"side":"s"},{"t":1700000000100000,"p":5401}]})",
         {{1700000000000, 5402}, {1700000000100, 5401}},
         false,
         false},
        {"seconds and milliseconds",
         R"({"ticks":[{"t":1700000000,"p":1},{"t":1.7e12,"p":2},{"t":1.7e12,"p":3}]})",
         {{1700000000000, 1}, {1700000000000, 2}, {1700000000000, 3}},
         false,
         false},
        {"flags with ticks",
         R"({"truncated":true,"clamped":true,"ticks":[{"t":1.7e12,"p":2}]})",
         {{1700000000000, 2}},
         true,
         true},
        {"refusal", R"({"error":"forbidden","ticks":[{"t":1.7e12,"p":2}],"truncated":true})", {}, false, false},
        {"no price, going back",
         R"({"ticks":[{"t":1.8e12,"p":0},{"t":1.8e12,"p":5},{"t":1.7e12,"p":6}]})",
         {{1800000000000, 5}},
         false,
         false},
        {"times past 2^53",
         R"({"ticks":[{"t":1e300,"p":5},{"t":-1e300,"p":5},{"t":1.7e12,"p":7}]})",
         {{1700000000000, 7}},
         false,
         false},
        {"not an object", R"([1,2,3])", {}, false, false},
        // Crude printed -37.63; a share's print there, like any at 0, is no print.
        {"crude below zero",
         R"({"ticks":[{"t":1.7e12,"p":-37.63},{"t":1.7e12,"p":0},{"t":1.7e12,"p":1.5}]})",
         {{1700000000000, -37.63}, {1700000000000, 1.5}},
         false,
         false,
         "CL"},
        {"a share below zero",
         R"({"ticks":[{"t":1.7e12,"p":-37.63},{"t":1.7e12,"p":0},{"t":1.7e12,"p":1.5}]})",
         {{1700000000000, 1.5}},
         false,
         false,
         "AAPL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool truncated = true;
        bool clamped = true;
        const QList<HistoricalTick> ticks =
            HistoricalTickFetcher::parseTicksJson(QString::fromLatin1(c.symbol), c.body, &truncated, &clamped);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].timeMs, c.ticks[i].first);
            EXPECT_EQ(ticks[i].price, c.ticks[i].second);
        }
        EXPECT_EQ(truncated, c.truncated);
        EXPECT_EQ(clamped, c.clamped);
    }
}

// The fetcher against the kit's service: a window that cannot be asked fails at once, a second
// request replaces the first (only its signals arrive), and without a signed-in token no
// Authorization header leaves the terminal.
TEST(HistoricalTickFetcherTest, WindowsAreAskedOneAtATimeAndBadOnesFailAtOnce) {
    Sandbox sandbox;
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setHandler(QStringLiteral("/replay/ticks"), [](const HttpRequestRecord& r) {
        HttpReply reply = HttpReply::json(
            QStringLiteral(R"({"ticks":[{"t":%1,"p":5000}]})").arg(r.queryItem(QStringLiteral("from"))).toUtf8());
        reply.delayMs = 100;
        return reply;
    });
    HistoricalTickFetcher fetcher(nullptr);
    QSignalSpy ready(&fetcher, &HistoricalTickFetcher::windowReady);
    QSignalSpy failed(&fetcher, &HistoricalTickFetcher::windowFailed);
    struct Bad {
        const char* symbol;
        qint64 from, to;
    };
    for (const Bad& b : {Bad{"ES", 1700000000000, 1700000000000}, Bad{"ES", 0, 1700000000000}, Bad{"", 1, 2},
                         Bad{"ES", 1700000000100, 1700000000000}}) {
        failed.clear();
        fetcher.fetchWindow(QString::fromLatin1(b.symbol), b.from, b.to);
        ASSERT_EQ(failed.size(), 1) << b.symbol << " " << b.from << " " << b.to;
        EXPECT_EQ(failed.first().at(3).toInt(), 0);
        EXPECT_EQ(failed.first().at(4).toString(), "invalid window");
    }
    EXPECT_EQ(service.requestCount(), 0);

    failed.clear();
    fetcher.fetchWindow(QStringLiteral("ES"), 1700000000000, 1700000900000);
    fetcher.fetchWindow(QStringLiteral("ES"), 1700000900000, 1700001800000);
    ASSERT_TRUE(ready.wait(5000));
    QCoreApplication::processEvents();
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first().at(1).toLongLong(), 1700000900000);
    EXPECT_TRUE(failed.isEmpty());
    for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
        EXPECT_FALSE(r.hasHeader("Authorization"));
}
