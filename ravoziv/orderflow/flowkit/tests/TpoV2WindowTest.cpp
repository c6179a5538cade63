// The TPO window against the local HTTP service: history through the shared fetcher and the
// snapshot store, builds on the pool (forced on), the latest-job rule across a symbol switch,
// the resize rule and the live-volume stash, engine errors, the pill, the merges and the
// pixels of the painted profile.
#include "LocaleScope.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "orderflow/footprint/FootprintV2Window.h"

#include "data/ChartIngestWorker.h"
#include "data/LiveChartFetcher.h"
#include "data/SnapshotStore.h"
#include "data/TpoSharedPoller.h"
#include "data/WorkspaceBuildService.h"
#include "engine_bridge/TpoV2Workspace.h"
#include "orderflow/flowkit/OrderflowPill.h"
#include "orderflow/flowkit/TpoFixture.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "PaintedCaptionFit.h"
#include "core/Translation.h"
#include "Sandbox.h"
#include "KeptPictures.h"
#include "CrudePrints.h"
#include "QuietBars.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QTimeZone>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

// Pictures of the windows land in QUORVANE_TEST_SHOT_DIR (else QUORVANE_TEST_PNG_DIR) for a look
// after a run; with neither set they are not saved.
QString flowShotPath(const char* name) {
    if (!qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR"))
        return testkit::keptPicturePath(QLatin1String(name));
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_SHOT_DIR");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// Builds run on the pool, off the GUI thread, as in a trader's window.
class TpoWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SnapshotStore::instance().clear(); }
    void TearDown() override {
        // The windows share one poller for the process: an answer it still has under way (its
        // ingest and cache write run after the profile shows) would reach the next test's
        // windows as their own.
        EXPECT_TRUE(QTest::qWaitFor([] { return !tpoSharedPoller()->fetchesInFlight(); }, testkit::kMustHappenMs))
            << "a history request was still under way at the test's end";
        SnapshotStore::instance().clear();
    }
    static std::unique_ptr<TpoV2Window> makeWindow(int w = 900, int h = 500) {
        auto win = std::make_unique<TpoV2Window>(nullptr);
        win->setLivePollEnabled(false);
        win->resize(w, h);
        win->show();
        return win;
    }
    static bool waitBuilt(TpoV2Window& w, int ms = 5000) {
        return QTest::qWaitFor([&] { return w.pendingJobId() == 0 && w.hasProfile(); }, ms);
    }
    Sandbox sandbox;
};

double profileLow(const TpoV2Window& w) { return w.workspace()->raw()->price_low; }

int countPixels(const QImage& img, const QRect& r, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool near(QRgb p, QRgb want, int tol = 40) {
    return std::abs(qRed(p) - qRed(want)) <= tol && std::abs(qGreen(p) - qGreen(want)) <= tol &&
           std::abs(qBlue(p) - qBlue(want)) <= tol;
}

} // namespace

TEST_F(TpoWindowTest, BuildsFromTheServiceThroughTheSharedFetcher) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply("/api/chart", HttpReply::json(buildOrderflowHistoryJson(5, 40)));

    TpoV2Window win(nullptr);
    win.resize(900, 500);
    win.show();
    ASSERT_TRUE(waitBuilt(win)) << "no profile from the service";
    EXPECT_GE(win.workspace()->sessions().size(), 4u);
    EXPECT_GT(win.lastPollMs(), 0);
    bool asked = false;
    for (const auto& r : service.requests())
        asked = asked || (r.path == "/api/chart" && r.queryItem("bar") == "volume" && r.queryItem("n") == "500" &&
                          r.queryItem("days") == "5");
    EXPECT_TRUE(asked);
}

// Both order-flow windows, polling as they open: a failed poll of their symbol marks them (the
// pill says the data is not current), a failure of another symbol does not, and the next answer
// clears the mark and dates the history.
TEST_F(TpoWindowTest, BothWindowsMarkAFailedPollOfTheirSymbolAndClearItOnTheNextAnswer) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.setReply("/api/chart", HttpReply::withStatus(503));

    TpoV2Window tpo(nullptr);
    tpo.resize(900, 500);
    tpo.show();
    FootprintV2Window footprint(nullptr);
    footprint.resize(1100, 700);
    footprint.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tpo.pollFailed() && footprint.pollFailed(); }, testkit::kMustHappenMs));
    EXPECT_EQ(tpo.lastPollMs(), 0);
    EXPECT_EQ(footprint.lastPollMs(), 0);

    // Another symbol's answer is not theirs.
    LiveChartFetcher* poller = tpoSharedPoller();
    emit poller->historyArrived(QStringLiteral("NQ"));
    EXPECT_TRUE(tpo.pollFailed());
    EXPECT_TRUE(footprint.pollFailed());

    service.setReply("/api/chart", HttpReply::json(buildOrderflowHistoryJson(5, 40)));
    // Shown again with no answer yet, each asks at once.
    for (QWidget* w : {static_cast<QWidget*>(&tpo), static_cast<QWidget*>(&footprint)}) {
        w->hide();
        w->show();
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !tpo.pollFailed() && !footprint.pollFailed() && tpo.lastPollMs() > 0 && footprint.lastPollMs() > 0; },
        testkit::kMustHappenMs));
}

// A profile from the disk cache shows at once on the next start, while the service is asked;
// it once dated itself as a fresh answer, so the pill said nothing of it being as old as the
// cache. Both windows say STALE over it until the service's answer comes.
TEST_F(TpoWindowTest, AProfileFromTheDiskCacheSaysStaleUntilTheServiceAnswers) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    // A symbol and history of its own: the ingest, shared by the process, takes a history it
    // screened last for one it holds, and writes a symbol's cache at most once a minute.
    const QString symbol = QStringLiteral("NQ");
    const QByteArray history = buildOrderflowHistoryJson(5, 40, 5100.0);
    service.setReply("/api/chart", HttpReply::json(history));
    {
        TpoV2Window first(nullptr);
        first.setSymbol(symbol);
        first.resize(900, 500);
        first.show();
        ASSERT_TRUE(waitBuilt(first));
        ASSERT_TRUE(QTest::qWaitFor([] { return !tpoSharedPoller()->fetchesInFlight(); }, testkit::kMustHappenMs));
    }
    ASSERT_TRUE(QFileInfo::exists(ChartIngestWorker::chartCachePath(symbol, QStringLiteral("tpo"))));
    SnapshotStore::instance().clear(); // the next start holds only what the disk keeps

    // The service holds its answer until the test lets it go.
    QSemaphore answerGoes;
    HttpReply held;
    held.computed = [&answerGoes, history] {
        answerGoes.acquire();
        return HttpReply::json(history);
    };
    service.setReply("/api/chart", held);
    TpoV2Window tpo(nullptr);
    tpo.setSymbol(symbol);
    tpo.resize(900, 500);
    tpo.show();
    FootprintV2Window footprint(nullptr);
    footprint.setSymbol(symbol);
    footprint.resize(1100, 700);
    footprint.show();
    const auto pill = [](const QString& symbol, bool hasData, qint64 lastPollMs, bool failed) {
        char text[40];
        uint32_t colour = 0;
        return orderflowDataTruthPill(symbol, hasData, true, lastPollMs, failed, text, sizeof text, &colour)
                   ? QString::fromUtf8(text)
                   : QString();
    };
    ASSERT_TRUE(waitBuilt(tpo)) << "the cached profile shows while the service is asked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprint.workspace() != nullptr; }, testkit::kMustHappenMs));
    EXPECT_TRUE(tpoSharedPoller()->fetchesInFlight());
    EXPECT_EQ(tpo.lastPollMs(), 0) << "the cache's history is no answer";
    EXPECT_EQ(footprint.lastPollMs(), 0);
    EXPECT_EQ(pill(tpo.symbol(), true, tpo.lastPollMs(), tpo.pollFailed()), tr_("STALE"));
    EXPECT_EQ(pill(footprint.symbol(), true, footprint.lastPollMs(), footprint.pollFailed()), tr_("STALE"));

    answerGoes.release(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tpo.lastPollMs() > 0 && footprint.lastPollMs() > 0; },
                                testkit::kMustHappenMs))
        << "the service's answer dates the profile";
    EXPECT_FALSE(tpoSharedPoller()->holdsCachedOnly(symbol, QStringLiteral("tpo")));
    EXPECT_EQ(pill(tpo.symbol(), true, tpo.lastPollMs(), tpo.pollFailed()), QString());
}

// A profile's history with no bars once left both order-flow windows on their wait for data for
// good; they say the service has none for the symbol, until a history comes on a later poll.
TEST_F(TpoWindowTest, AProfileWithoutHistorySaysSoUntilAPollBringsIt) {
    HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    service.queueReplies("/api/chart", {HttpReply::json(R"({"symbol":"ES","ohlc":[]})"),
                                        HttpReply::json(R"({"symbol":"ES","ohlc":[]})"),
                                        HttpReply::json(buildOrderflowHistoryJson(5, 40))});

    TpoV2Window tpo(nullptr);
    tpo.resize(900, 500);
    tpo.show();
    FootprintV2Window footprint(nullptr);
    footprint.resize(900, 500);
    footprint.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tpo.historyGap().isEmpty() && !footprint.historyGap().isEmpty(); },
                                8000));
    EXPECT_EQ(tpo.historyGap(), QStringLiteral("NO BARS FOR ES"));
    EXPECT_EQ(footprint.historyGap(), QStringLiteral("NO BARS FOR ES"));
    tpo.repaint();
    const QImage shot = tpo.shotSurfaceImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(countPixels(shot, QRect(0, 230, 900, 30), [](QRgb p) { return qGray(p) > 80; }), 20);

    ASSERT_TRUE(waitBuilt(tpo, 15000)) << "the later poll's history never replaced the message";
    EXPECT_TRUE(tpo.historyGap().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return footprint.hasWorkspace(); }, 8000));
    EXPECT_TRUE(footprint.historyGap().isEmpty());
}

TEST_F(TpoWindowTest, OnlyTheLatestJobInstallsAlsoAcrossASymbolSwitch) {
    auto win = makeWindow();
    SnapshotStore& store = SnapshotStore::instance();
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30, 5000));
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30, 6000));
    ASSERT_TRUE(waitBuilt(*win));
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_GT(profileLow(*win), 5500) << "an older job's profile was installed";

    // A job still running for ES must never land under NQ's header.
    store.ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30, 7000));
    ASSERT_NE(win->pendingJobId(), 0u);
    win->setSymbol("NQ");
    EXPECT_EQ(win->pendingJobId(), 0u);
    EXPECT_FALSE(win->hasProfile());
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_FALSE(win->hasProfile()) << "the old symbol's job landed after the switch";

    store.ingestChartJson("NQ", "tpo", buildOrderflowHistoryJson(5, 30, 20000, 0.25));
    ASSERT_TRUE(waitBuilt(*win));
    EXPECT_GT(profileLow(*win), 19000);
}

TEST_F(TpoWindowTest, HeightChangesRebuildOnlyPastTwentyPercentAfterTheyPause) {
    auto win = makeWindow(900, 500);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30));
    ASSERT_TRUE(waitBuilt(*win));
    QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);

    // The pause is the window's single-shot settle timer.
    QList<QTimer*> settles;
    for (QTimer* t : win->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->isSingleShot() && t->interval() == 300)
            settles << t;
    ASSERT_EQ(settles.size(), 1);
    QTimer* settle = settles.first();

    win->resize(900, 575); // +15 %
    EXPECT_FALSE(settle->isActive()) << "a small change arms no rebuild";
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_EQ(built.count(), 0);

    win->resize(900, 625); // +25 %
    ASSERT_TRUE(settle->isActive());
    // Time passes with the event loop held, so the timer cannot fire in between, however
    // slow the machine; the next resize must start the pause over.
    QThread::msleep(120);
    const int left = settle->remainingTime();
    win->resize(900, 626); // still settling: the timer restarts
    EXPECT_GT(settle->remainingTime(), left) << "the pause starts over";
    EXPECT_EQ(built.count(), 0) << "rebuilt before the resize settled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return built.count() >= 1; }, 10000));
    ASSERT_FALSE(settle->isActive()) << "no further pause is running";
    WorkspaceBuildService::instance().waitForDone(); // every job handed in has run
    QCoreApplication::sendPostedEvents();             // and its result has gone out
    EXPECT_EQ(built.count(), 1);
}

TEST_F(TpoWindowTest, LiveVolumeSurvivesARelayoutOnlyUnderTheSameMultiplier) {
    // Two resizes from the same history: one small enough to keep the aggregation, one that
    // changes it; the prints since the build are carried over only in the first.
    const QByteArray json = buildOrderflowHistoryJson(5, 78);
    struct Case {
        int from, to;
    };
    int carried = 0, dropped = 0;
    for (const Case c : {Case{1400, 1750}, Case{400, 1400}, Case{1400, 380}}) {
        auto win = makeWindow(900, c.from);
        SnapshotStore::instance().ingestChartJson("ES", "tpo", json);
        ASSERT_TRUE(waitBuilt(*win));
        const uint32_t before = win->workspace()->raw()->aggregation;
        win->setLastTrade("ESH6", 5000.25, 3, true);
        win->setLastTrade("ES", 5000.50, 2, false);
        ASSERT_EQ(win->liveTotal(), 5);
        QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);
        win->resize(900, c.to);
        ASSERT_TRUE(QTest::qWaitFor([&] { return built.count() >= 1 && win->pendingJobId() == 0; }, 3000));
        const uint32_t after = win->workspace()->raw()->aggregation;
        if (before == after) {
            EXPECT_EQ(win->liveTotal(), 5) << c.from << "->" << c.to;
            ++carried;
        } else {
            EXPECT_EQ(win->liveTotal(), 0) << c.from << "->" << c.to;
            ++dropped;
        }
        SnapshotStore::instance().clear();
    }
    EXPECT_GT(carried, 0);
    EXPECT_GT(dropped, 0);
}

// Prints keep arriving while a re-layout builds on the pool (held here behind jobs that wait
// for the test): they belong to the live profile as much as those set aside for it, and so do
// those set aside by an earlier re-layout still under way when the window was resized again.
TEST_F(TpoWindowTest, PrintsDuringARelayoutAreKeptWithThoseSetAside) {
    const QByteArray json = buildOrderflowHistoryJson(5, 78);
    struct Case {
        const char* what;
        QList<int> heights; // resized to each in turn while the pool is held
    };
    const Case cases[] = {{"a print while the re-layout builds", {1750}},
                          {"a second re-layout before the first lands", {1750, 1800}}};
    for (const Case& c : cases) {
        auto win = makeWindow(900, 1400);
        SnapshotStore::instance().ingestChartJson("ES", "tpo", json);
        ASSERT_TRUE(waitBuilt(*win)) << c.what;
        const uint32_t aggregation = win->workspace()->raw()->aggregation;
        win->setLastTrade("ES", 5000.25, 3, true);

        WorkspaceBuildService& pool = WorkspaceBuildService::instance();
        QSemaphore release;
        for (int i = 0; i < pool.poolSize(); ++i)
            pool.submit([&release] {
                release.acquire();
                return std::shared_ptr<void>();
            });
        double printed = 3;
        for (const int height : c.heights) {
            const quint64 before = win->pendingJobId();
            win->resize(900, height);
            ASSERT_TRUE(QTest::qWaitFor([&] { return win->pendingJobId() != before; }, testkit::kMustHappenMs))
                << c.what;
            win->setLastTrade("ES", 5000.50, 2, false);
            printed += 2;
        }
        release.release(pool.poolSize());
        ASSERT_TRUE(waitBuilt(*win)) << c.what;
        ASSERT_EQ(win->workspace()->raw()->aggregation, aggregation) << c.what << ": the rows must stay as keyed";
        EXPECT_EQ(win->liveTotal(), printed) << c.what;
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        SnapshotStore::instance().clear();
    }
}

TEST_F(TpoWindowTest, LivePrintsFollowTheSymbolRules) {
    auto win = makeWindow();
    win->setLastTrade("ES", 5000, 4, true); // before the first build: price only
    EXPECT_EQ(win->lastPrice(), 5000);
    EXPECT_EQ(win->liveTotal(), 0);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30));
    ASSERT_TRUE(waitBuilt(*win));
    const struct {
        const char* symbol;
        double price, size;
        double liveTotal;
        double lastPrice;
    } prints[] = {
        {"ESZ5", 5001, 2, 2, 5001}, {"NQ", 5002, 9, 2, 5001},     {"ES", 0, 9, 2, 5001},
        {"ES", 5003, 0, 2, 5003},   {"ES", 5004, 1.5, 3.5, 5004},
    };
    for (const auto& p : prints) {
        win->setLastTrade(p.symbol, p.price, p.size, true);
        EXPECT_EQ(win->liveTotal(), p.liveTotal) << p.symbol << " " << p.price;
        EXPECT_EQ(win->lastPrice(), p.lastPrice) << p.symbol << " " << p.price;
    }
}

// Crude's profile below zero takes its live prints there and offers to split at them; a share's
// figure below zero is no print and offers nothing.
TEST_F(TpoWindowTest, CrudePrintsBelowZeroFillTheProfileAndSplitIt) {
    const auto splitAtLive = [](TpoV2Window& w) {
        std::unique_ptr<QMenu> menu(w.buildContextMenu(QPointF(300, 300)));
        for (QAction* a : menu->actions())
            if (a->text().startsWith("Split at live price")) {
                a->trigger();
                return true;
            }
        return false;
    };
    auto win = makeWindow();
    for (const testkit::CrudePrint& p : testkit::crudePrints()) {
        if (win->symbol() != p.window) {
            ASSERT_TRUE(testkit::onCrudePrintsWindow(*win, p, [](TpoV2Window& w) { return waitBuilt(w); })) << p.window;
            EXPECT_FALSE(splitAtLive(*win)) << p.window << ": a split at a live price before any print";
        }
        win->setLastTrade(p.symbol, p.price, p.size, true);
        EXPECT_EQ(win->liveTotal(), p.live) << p.symbol << " " << p.price;
        EXPECT_EQ(win->lastPrice(), p.last) << p.symbol << " " << p.price;
    }
    // Back on crude's last print below zero: the split lands there.
    win->setSymbol("CL");
    SnapshotStore::instance().ingestChartJson("CL", "tpo", buildOrderflowHistoryJson(1, 30, -20.00, 0.01));
    ASSERT_TRUE(waitBuilt(*win));
    win->setLastTrade("CL", -19.97, 1, false);
    const auto splitDashes = [&] {
        win->repaint();
        return countPixels(win->shotSurfaceImage(), QRect(6, 36, 700, 400),
                           [](QRgb p) { return near(p, 0xFFF8C850, 20); });
    };
    const int before = splitDashes();
    ASSERT_TRUE(splitAtLive(*win));
    EXPECT_EQ(win->splitPrice(), -19.97);
    EXPECT_GT(splitDashes(), before + 100) << "the split below zero is not drawn";
}

TEST_F(TpoWindowTest, AnEngineErrorKeepsTheProfileAndShowsItsText) {
    auto win = makeWindow();
    SnapshotStore::instance().ingestChartJson("ES", "tpo", R"({"ohlc":[{"time":1}]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win->buildError().isEmpty(); }, 3000));
    EXPECT_TRUE(win->buildError().startsWith("TpoV2Workspace::computeFromJson")) << win->buildError().toStdString();
    EXPECT_FALSE(win->hasProfile());
    win->repaint();
    const QImage shot = win->shotSurfaceImage();
    ASSERT_FALSE(shot.isNull());
    // The error line is drawn where the waiting text would be: some ink in the middle band.
    EXPECT_GT(countPixels(shot, QRect(0, 230, 900, 30), [](QRgb p) { return qGray(p) > 80; }), 20);

    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30));
    ASSERT_TRUE(waitBuilt(*win));
    EXPECT_TRUE(win->buildError().isEmpty());
    SnapshotStore::instance().ingestChartJson("ES", "tpo", R"({"ohlc":[{"time":2}]})");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !win->buildError().isEmpty(); }, 3000));
    EXPECT_TRUE(win->hasProfile()) << "a failed build dropped the profile";
}

TEST(OrderflowPill, TruthTableOnAnInjectedClock) {
    SnapshotStore& store = SnapshotStore::instance();
    store.clear();
    store.ingestChartJson("DLY", "tpo", R"({"ohlc":[{"time":1,"close":1}],"delayed":true,"delay_seconds":900})");
    store.ingestChartJson("DL1", "tpo", R"({"ohlc":[{"time":1,"close":1}],"delayed":true,"delay_seconds":30})");
    store.ingestChartJson("OLD", "tpo", R"({"ohlc":[{"time":1,"close":1}],"stale_source":true})");
    const qint64 wednesday = QDateTime(QDate(2026, 1, 14), QTime(15, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 saturday = QDateTime(QDate(2026, 1, 17), QTime(15, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 sundayEarlyUtc = QDateTime(QDate(2026, 1, 19), QTime(3, 0), Qt::UTC).toMSecsSinceEpoch();
    const struct {
        qint64 now;
        const char* symbol;
        bool hasData, poll;
        qint64 age; // -1: never polled
        bool failed;
        bool shown;
        const char* text;
        uint32_t colour;
        qint64 wallStep = 0; // the machine's clock set since the last poll
    } cases[] = {
        {wednesday, "ES", false, true, -1, false, true, "LOADING...", 0xFFFF6B35},
        {wednesday, "ES", false, true, -1, true, true, "STALE", 0xFFFF4D6E},
        {wednesday, "ES", true, true, 31000, false, true, "STALE", 0xFFFF4D6E},
        {saturday, "ES", true, true, 31000, false, true, "STALE", 0xFFFF6B35},
        // Monday 03:00 UTC is still Sunday in New York's trading day reckoning.
        {sundayEarlyUtc, "ES", true, true, 31000, false, true, "STALE", 0xFFFF6B35},
        {wednesday, "ES", true, true, 1000, false, false, "", 0xFFFF6B35},
        {wednesday, "ES", true, false, 3600000, false, false, "", 0xFFFF6B35},
        {wednesday, "ES", true, true, 1000, true, true, "STALE", 0xFFFF4D6E},
        {wednesday, "DLY", true, true, 1000, false, true, "15 MIN DELAYED", 0xFFFF6B35},
        {wednesday, "DL1", true, true, 1000, false, true, "1 MIN DELAYED", 0xFFFF6B35},
        {wednesday, "OLD", true, false, 1000, false, true, "STALE", 0xFFFF4D6E},
        // Set back an hour, a profile half a minute old still reads stale; set forward, a fresh
        // one still reads live.
        {wednesday, "ES", true, true, 31000, false, true, "STALE", 0xFFFF4D6E, -3600000},
        {wednesday, "ES", true, true, 1000, false, false, "", 0xFFFF6B35, 3600000},
    };
    for (const auto& c : cases) {
        char text[40];
        uint32_t colour = 0;
        const qint64 last = c.age < 0 ? 0 : c.now - c.age;
        const bool shown =
            orderflowDataTruthPillAt(c.now + c.wallStep, c.now, c.symbol, c.hasData, c.poll, last, c.failed, text,
                                     sizeof text, &colour);
        EXPECT_EQ(shown, c.shown) << c.symbol << " " << c.text << " " << c.wallStep;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    char tiny[4];
    uint32_t colour = 0;
    orderflowDataTruthPillAt(wednesday, wednesday, "ES", false, true, 0, false, tiny, sizeof tiny, &colour);
    EXPECT_STREQ(tiny, "LOA"); // cut to the buffer, always terminated
    store.clear();
}

TEST(TpoMerges, MergeValueAreaTable) {
    using Rows = std::vector<std::pair<long long, unsigned long long>>;
    const struct {
        Rows rows;
        double unit, share;
        double poc, vah, val;
        unsigned long long total;
    } cases[] = {
        {{{100, 10}, {101, 20}, {102, 50}, {103, 25}, {104, 5}, {102, 10}, {101, 5}}, 1, 0.7, 102, 103, 101, 125},
        {{}, 1, 0.7, 0, 0, 0, 0},
        {{{1, 5}}, 0, 0.7, 0, 0, 0, 0},
        {{{10, 5}, {11, 9}, {12, 1}}, 0.25, 0, 2.75, 2.75, 2.75, 15},
        {{{10, 5}, {11, 9}, {12, 1}}, 1, 1.5, 11, 12, 10, 15},
        {{{10, 7}, {14, 7}, {12, 3}}, 1, 0.1, 10, 10, 10, 17}, // ties go to the lower key
        {{{10, 4}, {20, 9}, {30, 4}}, 1, 0.8, 20, 20, 10, 17}, // sparse keys, equal neighbours go down
    };
    for (const auto& c : cases) {
        double poc = -1, vah = -1, val = -1;
        unsigned long long total = 99;
        TpoV2Window::mergeValueArea(c.rows, c.unit, c.share, poc, vah, val, total);
        EXPECT_EQ(poc, c.poc);
        EXPECT_EQ(vah, c.vah);
        EXPECT_EQ(val, c.val);
        EXPECT_EQ(total, c.total);
    }
}

TEST(TpoMerges, SplitVolumeTable) {
    using Rows = std::vector<std::pair<double, unsigned long long>>;
    const Rows rows = {{100, 30}, {101, 40}, {102, 60}, {103, 20}, {104, 10}};
    const struct {
        double at;
        unsigned long long above, below;
        double pocAbove, pocBelow;
    } cases[] = {{101.5, 90, 70, 102, 101}, {101, 90, 70, 102, 101}, {200, 0, 160, 0, 102}, {0, 160, 0, 102, 0}};
    for (const auto& c : cases) {
        unsigned long long above = 1, below = 1;
        double pa = -1, pb = -1;
        TpoV2Window::splitVolume(rows, c.at, above, below, pa, pb);
        EXPECT_EQ(above, c.above) << c.at;
        EXPECT_EQ(below, c.below) << c.at;
        EXPECT_EQ(pa, c.pocAbove) << c.at;
        EXPECT_EQ(pb, c.pocBelow) << c.at;
    }
    EXPECT_EQ(TpoV2Window::sessionDayLabelUtc(20467), "Jan 14");
}

TEST_F(TpoWindowTest, PaintsColumnsLettersValueAreaOverlaysAndHover) {
    QSettings().setValue("tpo/compositeSessions", 1);
    auto win = makeWindow(1000, 600);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 78));
    ASSERT_TRUE(waitBuilt(*win));
    win->repaint();
    QImage base = win->shotSurfaceImage();
    ASSERT_EQ(base.size(), QSize(1000, 600));
    base.save(flowShotPath("tpo_window_base.png"));
    const QRect plot(6, 36, 700, 600 - 62 - 36);
    // Newest point of control in orange, value-area bars in blue or red, letters in grey.
    EXPECT_GT(countPixels(base, plot, [](QRgb p) { return near(p, 0xFFF87800, 30); }), 50);
    EXPECT_GT(countPixels(base, plot, [](QRgb p) { return near(p, 0xFF1870A0, 30) || near(p, 0xFFC83858, 30); }), 200);
    EXPECT_GT(countPixels(base, plot, [](QRgb p) { return qGray(p) > 110 && qGray(p) < 200; }), 100);
    // The gold last-price line crosses the plot.
    EXPECT_GT(countPixels(base, QRect(6, 36, 900, 500), [](QRgb p) { return near(p, 0xFFFFE64D, 20); }), 300);

    // Composite: the caption box at the plot's top left in orange.
    win->setCompositeSessions(3);
    win->repaint();
    const QImage composite = win->shotSurfaceImage();
    EXPECT_GT(countPixels(composite, QRect(8, 38, 300, 14), [](QRgb p) { return near(p, 0xFFF87800, 40); }), 20);
    EXPECT_LT(countPixels(base, QRect(8, 38, 300, 14), [](QRgb p) { return near(p, 0xFFF87800, 40); }), 10);

    // Split: a yellow dashed line with its two captions.
    const double mid = (win->workspace()->raw()->price_low + win->workspace()->raw()->price_high) / 2;
    win->setLastTrade("ES", mid, 1, true);
    QMenu* menu = win->buildContextMenu(QPointF(300, 300));
    QAction* split = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith("Split at live price"))
            split = a;
    ASSERT_NE(split, nullptr);
    split->trigger();
    delete menu;
    EXPECT_EQ(win->splitPrice(), mid);
    win->repaint();
    const QImage withSplit = win->shotSurfaceImage();
    withSplit.save(flowShotPath("tpo_window_split.png"));
    EXPECT_GT(countPixels(withSplit, QRect(6, 36, 700, 500), [](QRgb p) { return near(p, 0xFFF8C850, 20); }),
              countPixels(composite, QRect(6, 36, 700, 500), [](QRgb p) { return near(p, 0xFFF8C850, 20); }) + 100);

    // Hover: a readout box in the panel colour appears beside the pointer.
    QTest::mouseMove(win.get(), QPoint(60, 300));
    win->repaint();
    const QImage hover = win->shotSurfaceImage();
    hover.save(flowShotPath("tpo_window_hover.png"));
    EXPECT_GT(countPixels(hover, QRect(74, 200, 120, 200), [](QRgb p) { return near(p, 0xFF0A0A0C, 6); }), 2000);
}

// A session that traded at one or two prices so far (its first minutes, a quiet symbol): each
// row of its profile stays a row of the plot, not a bar as tall as the window.
TEST_F(TpoWindowTest, AProfileOfOneOrTwoPricesIsDrawnInRowsOfThePlot) {
    for (const testkit::QuietBar& c : testkit::quietBars()) {
        SnapshotStore::instance().clear();
        auto win = makeWindow(1000, 600);
        SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOneBarHistoryJson(c.prices));
        ASSERT_TRUE(waitBuilt(*win)) << c.name;
        win->repaint();
        const QImage shot = win->shotSurfaceImage();
        shot.save(flowShotPath((std::string("tpo_") + c.picture).c_str()));
        // The plot rows the session's volume bars light at the left of its column.
        const int lit = testkit::litRows(shot, QRect(8, 36, 50, 600 - 62 - 36));
        EXPECT_GT(lit, 0) << c.name;
        EXPECT_LE(lit, 24 * static_cast<int>(c.prices.size()) + 10) << c.name << ": a row as tall as the window";
    }
}

TEST_F(TpoWindowTest, KeysWheelDragAndGammaLevels) {
    auto win = makeWindow(900, 500);
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 30));
    ASSERT_TRUE(waitBuilt(*win));

    const auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(300, 200), win->mapToGlobal(QPointF(300, 200)), {}, QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(win.get(), &e);
    };
    for (int i = 0; i < 12; ++i)
        wheel(120);
    EXPECT_FLOAT_EQ(win->zoom(), 8.0f);
    for (int i = 0; i < 20; ++i)
        wheel(-120);
    EXPECT_FLOAT_EQ(win->zoom(), 0.2f);
    QTest::mouseDClick(win.get(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_FLOAT_EQ(win->zoom(), 1.0f);

    // A full-plot drag moves the pan by one; never past 2.
    win->repaint();
    QTest::mousePress(win.get(), Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseMove(win.get(), QPoint(300, 40 + 500 - 62 - 36));
    EXPECT_NEAR(win->pan(), 1.0f, 1e-4);
    QTest::mouseMove(win.get(), QPoint(300, 40));
    QTest::mouseMove(win.get(), QPoint(300, 2000));
    QTest::mouseMove(win.get(), QPoint(300, 40));
    QTest::mouseMove(win.get(), QPoint(300, 4000));
    EXPECT_FLOAT_EQ(win->pan(), 2.0f);
    QTest::mouseRelease(win.get(), Qt::LeftButton, {}, QPoint(300, 400));

    const int sessions = win->compositeSessions();
    QTest::keyClick(win.get(), Qt::Key_C);
    EXPECT_EQ(win->compositeSessions(), std::min(sessions + 1, 8));
    QTest::keyClick(win.get(), Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(win->compositeSessions(), sessions);
    const int mode = win->renderMode();
    QTest::keyClick(win.get(), Qt::Key_R);
    EXPECT_EQ(win->renderMode(), (mode + 1) % 3);

    // Gamma levels: a line in the band, an edge triangle above it; G hides both.
    QTest::mouseDClick(win.get(), Qt::LeftButton, {}, QPoint(300, 200));
    const double lo = win->workspace()->raw()->price_low, hi = win->workspace()->raw()->price_high;
    win->setGexLevels({RavozivGexLevel{(lo + hi) / 2, "CALL WALL", 0}, RavozivGexLevel{hi + 500, "PUT WALL", 1}});
    win->repaint();
    const QImage withGex = win->shotSurfaceImage();
    withGex.save(flowShotPath("tpo_window_gex.png"));
    EXPECT_GT(countPixels(withGex, QRect(6, 36, 700, 400), [](QRgb p) { return near(p, 0xFF4090E0, 20); }), 200);
    EXPECT_GT(countPixels(withGex, QRect(6, 36, 14, 14), [](QRgb p) { return near(p, 0xFFE04060, 30); }), 5);
    QTest::keyClick(win.get(), Qt::Key_G);
    EXPECT_FALSE(win->gexEnabled());
    win->repaint();
    EXPECT_LT(
        countPixels(win->shotSurfaceImage(), QRect(6, 36, 14, 14), [](QRgb p) { return near(p, 0xFFE04060, 30); }), 3);
}

TEST_F(TpoWindowTest, SettingsAreReadBackClampedAndCompositeRebuildsOnce) {
    const struct {
        QVariant mode, sessions;
        int wantMode, wantSessions;
    } cases[] = {{3, 20, 0, 8}, {-1, 0, 0, 1}, {2, 5, 2, 5}};
    for (const auto& c : cases) {
        QSettings().setValue("tpo/renderMode", c.mode);
        QSettings().setValue("tpo/compositeSessions", c.sessions);
        TpoV2Window win(nullptr);
        EXPECT_EQ(win.renderMode(), c.wantMode);
        EXPECT_EQ(win.compositeSessions(), c.wantSessions);
    }
    QSettings().setValue("tpo/compositeSessions", 1);
    auto win = makeWindow();
    SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(6, 20));
    ASSERT_TRUE(waitBuilt(*win));
    QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);
    // A change of the composite is built on a 120 ms timer. Timers of one thread fire in the
    // order they fall due, so once one armed after the change for as long has fired, any rebuild
    // the change armed has been handed in; then every job handed in has run and gone out.
    const auto changeSettled = [&] {
        bool after = false;
        QTimer::singleShot(120, Qt::PreciseTimer, win.get(), [&after] { after = true; });
        const bool fired = QTest::qWaitFor([&after] { return after; }, testkit::kMustHappenMs);
        WorkspaceBuildService::instance().waitForDone();
        QCoreApplication::sendPostedEvents();
        return fired;
    };
    win->setCompositeSessions(3); // inside the four sessions already built
    ASSERT_TRUE(changeSettled());
    EXPECT_EQ(built.count(), 0);
    win->setCompositeSessions(12);
    EXPECT_EQ(win->compositeSessions(), 8);
    win->setCompositeSessions(5);
    win->setCompositeSessions(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return built.count() >= 1; }, 2000));
    ASSERT_TRUE(changeSettled());
    EXPECT_EQ(built.count(), 1);
    EXPECT_EQ(win->builtSessions(), 6);
    EXPECT_EQ(QSettings().value("tpo/compositeSessions").toInt(), 6);
}

// The profile with its composite caption and a split, in English and in the languages whose
// captions run longest or take a script of their own: no caption the canvas draws is cut, runs
// into its neighbour or shows empty boxes. English fits, so a misfit is its translation's.
TEST_F(TpoWindowTest, EveryCaptionFitsInTheLongLanguages) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const char* code : {"en", "de", "ja", "ar", "fr"}) {
        setCurrentLocale(QString::fromLatin1(code));
        SnapshotStore::instance().clear();
        auto win = makeWindow(1000, 600);
        SnapshotStore::instance().ingestChartJson("ES", "tpo", buildOrderflowHistoryJson(5, 78));
        ASSERT_TRUE(waitBuilt(*win)) << code;
        win->setCompositeSessions(3);
        const double mid = (win->workspace()->raw()->price_low + win->workspace()->raw()->price_high) / 2;
        win->setLastTrade("ES", mid, 1, true);
        const QStringList misfits = testkit::misfitCaptions(win.get());
        if (qEnvironmentVariableIsSet("QUORVANE_TEST_SHOT_DIR"))
            win->grab().save(flowShotPath((std::string("tpo_window_") + code + ".png").c_str()));
        EXPECT_TRUE(misfits.isEmpty()) << code << ": " << misfits.join(QLatin1Char('\n')).toStdString();
    }
}
