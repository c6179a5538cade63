// The study wind tunnel over recorded tape: how the lookback is paged and read (newest first,
// never the forming bar, times in seconds or ms, duplicates, the first-hand cut-off), what a
// run refuses (an unsupported timeframe, too few bars, an unreadable page), the tape cache,
// re-aiming and stale runs, closing mid-compute, Heikin-Ashi rules measured on recorded
// prices, and the report painted in both themes with its firing list.
#include "taperesearch/tests/TapeResearchKit.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "MachineClock.h"
#include "PostedAfter.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "taperesearch/ResearchFixtures.h"
#include "taperesearch/WindTunnelTape.h"
#include "taperesearch/WindTunnelWindow.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWheelEvent>

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::researchtest;
using quorvane::research::rsiBench;
using quorvane::research::waveBar;
using quorvane::research::waveBars;
namespace tunnel = quorvane::studies::tunnel;

namespace {

// Tue 2026-09-22 14:30:30 UTC: half a minute into a bar.
constexpr int64_t kTunnelNowMs = 1790001030000;

// The service's bar pages: the wave over the last `days` before the pinned now, optionally
// reaching into the forming bar, in seconds or milliseconds.
struct TunnelTape {
    // Counted back from the start of the forming bar, so span divided by the bar length is the
    // number of finished bars served: 1000 * 60 gives 1000 one-minute bars.
    int64_t span = 3 * 86400; // seconds of bars before the forming one
    bool intoFormingBar = false;
    bool millis = false;
    bool firstHand = true;
    QByteArray brokenPageFrom; // a page starting here answers with this body
    int64_t brokenFrom = -1;
    int64_t nowMs = kTunnelNowMs; // the tape's now: its forming bar
    // Answers one page request from the query alone, so several pages of one run can overlap or
    // come back empty. The fields are read at the time of the request, which lets a test change
    // the tape between two runs of the same window.
    testkit::HttpReply answer(const testkit::HttpRequestRecord& r) const {
        const int64_t from = r.queryItem(QStringLiteral("from")).toLongLong();
        const int64_t to = r.queryItem(QStringLiteral("to")).toLongLong();
        const int64_t bucket = r.queryItem(QStringLiteral("resolution")) == QLatin1String("5m") ? 300 : 60;
        // The match is on the exact start second, so brokenFrom has to come from the same page
        // layout the window uses. At -1 it matches no page start.
        if (from == brokenFrom)
            return testkit::HttpReply::json(brokenPageFrom);
        // Start of the forming bar, by integer division. The pinned now is second 1790001030,
        // which floors to 1790001000 for 1m and for 5m bars alike.
        const int64_t edge = nowMs / 1000 / bucket * bucket;
        QJsonArray ohlc;
        // Rounding down to the bar length can land before the asked start, which is why the loop
        // skips bars earlier than from.
        const int64_t first = std::max(from, edge - span) / bucket * bucket;
        // Normally the page ends before its own end time. With intoFormingBar that end is ignored
        // and the page runs through the forming bar, so an older page also carries bars that
        // belong to newer ones. The reader under test has to drop them.
        for (int64_t t = first; t < std::min(intoFormingBar ? edge + bucket : to, edge + bucket); t += bucket) {
            if (t < from)
                continue;
            const studies::Bar b = waveBar(t, bucket);
            // JSON numbers are doubles. A millisecond time near 1.79e12 is far below 2^53, so the
            // conversion loses nothing.
            ohlc.append(QJsonObject{{"time", double(millis ? t * 1000 : t)},
                                    {"open", b.open},
                                    {"high", b.high},
                                    {"low", b.low},
                                    {"close", b.close},
                                    {"volume", 100},
                                    {"source", "trades"}});
        }
        // The flag is stated once for the page, while each bar still names its source as trades. A
        // test that clears firstHand therefore changes what the page says about itself and nothing
        // in its bars.
        return testkit::HttpReply::json(
            QJsonDocument(QJsonObject{{"ohlc", ohlc}, {"provenance", QJsonObject{{"first_hand", firstHand}}}})
                .toJson(QJsonDocument::Compact));
    }
};

// Runs a window against a local HTTP service. The backend variable is set and now is pinned before
// a test body starts, so a window built there asks this service for bars around kTunnelNowMs.
struct TunnelRig : ::testing::Test {
    testkit::Sandbox box;
    testkit::HttpService service;
    TunnelTape tape;
    void SetUp() override {
        ASSERT_TRUE(service.start());
        box.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken({});
        fixedNowMsRef() = kTunnelNowMs;
        service.setHandler(QStringLiteral("/api/chart"),
                           [this](const testkit::HttpRequestRecord& r) { return tape.answer(r); });
    }
    // The pinned time is shared by the whole process, so it has to be cleared or the tests that
    // follow would run on it.
    void TearDown() override { fixedNowMsRef() = 0; }
    // Gives a window its bench, rule and lookback, and leaves starting the run to the test. Index
    // 0 is the four-week lookback, which 1m bars need four weekly pages for; index 2 is the
    // 26-week one.
    static void aim(WindTunnelWindow& w, const QString& tf, int lookbackIndex = 0) {
        w.setBenchForTest(rsiBench(), 1, QStringLiteral("ES"), tf);
        w.setSpecForTest(0, 0, 70, -1, true);
        w.lookbackChooser()->setCurrentIndex(lookbackIndex);
    }
    // The two states a run can end in. A refused run counts as finished too, so tests check the
    // state after waiting instead of taking the end of the wait for success.
    static bool finished(const WindTunnelWindow& w) {
        return w.state() == WindTunnelWindow::Done || w.state() == WindTunnelWindow::NoAnswer;
    }
};

TEST(WindTunnelTape, PagesNewestFirstNeverTheFormingBar) {
    const int64_t now = kTunnelNowMs / 1000;
    // 26 weeks are 15724800 seconds and a 60-day page covers 5184000. Three pages leave 172800
    // seconds, two days, over, hence the fourth page.
    const std::vector<windtunnel::Page> pages = windtunnel::layOutPages(now, 300, 26, windtunnel::pageSpanFor("5m"));
    ASSERT_EQ(pages.size(), 4u) << "26 weeks of 5m bars are four 60-day pages";
    // A page is a pair of start and end seconds. The newest ends where the forming bar starts, and
    // that is what keeps this bar out of the request.
    const int64_t forming = now / 300 * 300;
    EXPECT_EQ(pages.front().second, forming);
    EXPECT_EQ(pages.back().first, forming - 26 * 604800);
    for (size_t i = 1; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].second, pages[i - 1].first) << "contiguous, newest first";
    // A span of 0 marks a timeframe that cannot be paged. run() refuses such a timeframe before it
    // sends anything.
    EXPECT_EQ(windtunnel::pageSpanFor("3m"), 0);
    EXPECT_EQ(windtunnel::pageSpanFor("1d"), 0);
    EXPECT_EQ(windtunnel::pageSpanFor("1m"), 604800);
}

TEST(WindTunnelTape, ReadsSecondsOrMillisAndKeepsTheFirstOfADuplicate) {
    std::vector<windtunnel::PendingBar> pending;
    bool firstHand = true;
    const QByteArray page = R"({"ohlc":[
        {"time":1790000020000,"open":10,"high":11,"low":9,"close":10.5,"source":"trades"},
        {"time":1790000020,"open":20,"high":21,"low":19,"close":20.5,"source":"trades"},
        {"time":1790000080,"open":10,"high":11,"low":9,"close":10.25,"source":"trades","buy_volume":3,"sell_volume":2},
        {"time":1790000140,"open":0,"high":11,"low":9,"close":10.25},
        {"time":1790000150,"open":10,"high":null,"low":9,"close":10.25},
        {"time":1790000160,"open":10,"high":"11","low":9,"close":10.25},
        {"time":1790000170,"open":10,"high":9,"low":11,"close":10.25},
        {"time":1790000200,"open":10,"high":11,"low":9,"close":10.25}],
        "provenance":{"first_hand":true}})";
    // The first two rows name the same second, 1790000020, once in milliseconds. The last row sits
    // on 1790000200, the page's end, which is exclusive: pages share their borders, so a bar there
    // belongs to the next newer page.
    ASSERT_TRUE(windtunnel::readPage(page, {1790000000, 1790000200}, pending, firstHand));
    ASSERT_EQ(pending.size(), 3u) << "a bar with a zero price, a price null or a text, a high under its low, and one "
                                     "at the page's end are not read";
    EXPECT_EQ(pending[0].first.time, 1790000020) << "ms times read as seconds";
    EXPECT_EQ(pending[2].first.buyVolume, 3);
    EXPECT_TRUE(firstHand);
    // Reading keeps both bars of the duplicate; merging is the step that drops one. The row order
    // decides, so 10.5 wins over 20.5, and three pending bars become two.
    int64_t leftOut = 0;
    const std::vector<studies::Bar> merged = windtunnel::mergePages(pending, leftOut);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].close, 10.5) << "the first of two bars at one time is kept";
    // Merging takes the bars out of the pending list, so the list can be filled again for the next
    // read.
    EXPECT_TRUE(pending.empty());
    // Text that is not JSON and JSON that is not an object both have to be reported as failures.
    // Read as a page without bars, they would leave a silent gap in the tape.
    EXPECT_FALSE(windtunnel::readPage("not json", {0, 1}, pending, firstHand));
    EXPECT_FALSE(windtunnel::readPage("[1,2]", {0, 1}, pending, firstHand));
    // The flag is passed in and out across pages. It starts true here and a single page saying
    // false turns it.
    EXPECT_TRUE(windtunnel::readPage(R"({"ohlc":[{"time":5,"open":1,"high":1,"low":1,"close":1}],
        "provenance":{"first_hand":false}})",
                                     {0, 10}, pending, firstHand));
    EXPECT_FALSE(firstHand) << "a page that says its bars are not first-hand says so for the run";
}

TEST(WindTunnelTape, TheRecordedFeedCutsOffOtherFeedsFillIns) {
    std::vector<windtunnel::PendingBar> pending;
    for (int i = 0; i < 10; ++i) {
        studies::Bar b = waveBar(1000 + 60 * i, 60);
        // The second value tells whether the bar is first-hand. Bars 0 to 3 are vendor bars from
        // before the recorded feed and stay; 4, 5, 6, 8 and 9 are recorded; 7 is a vendor bar
        // inside the recorded stretch and is dropped. That is 4 + 5 = 9 kept and 1 left out.
        pending.emplace_back(b, i >= 4 && i != 7); // vendor bars before 4 and one at 7
    }
    int64_t leftOut = 0;
    const std::vector<studies::Bar> merged = windtunnel::mergePages(pending, leftOut);
    EXPECT_EQ(merged.size(), 9u) << "vendor bars before the recorded feed starts are kept, one after it is not";
    EXPECT_EQ(leftOut, 1);
}

TEST_F(TunnelRig, AnUnsupportedTimeframeIsRefusedWithTheReason) {
    WindTunnelWindow w;
    aim(w, QStringLiteral("3m"));
    // The refusal happens inside run(), so the state can be checked without pumping events. A
    // firing count of -1 stands for having no report at all, as opposed to a report with 0
    // firings.
    w.run();
    EXPECT_EQ(w.state(), WindTunnelWindow::NoAnswer);
    EXPECT_TRUE(w.errorText().contains(QStringLiteral("1m, 5m"))) << w.errorText().toStdString();
    EXPECT_EQ(w.firingsForTest(), -1);
    EXPECT_EQ(service.requestCount(), 0);
}

TEST_F(TunnelRig, TwentySixWeeksOfFiveMinuteBarsAreFourPagesNewestFirst) {
    WindTunnelWindow w;
    aim(w, QStringLiteral("5m"), 2);
    // The hardest form of the answer: with these two flags each of the four pages returns the same
    // 865 bars, the last one forming, with times in milliseconds.
    tape.intoFormingBar = true;
    tape.millis = true;
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 15000));
    ASSERT_EQ(w.state(), WindTunnelWindow::Done) << w.errorText().toStdString();
    const QList<testkit::HttpRequestRecord> asked = service.requestsFor(QStringLiteral("/api/chart"));
    ASSERT_EQ(asked.size(), 4);
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(asked[i].queryItem("to").toLongLong(), asked[i - 1].queryItem("to").toLongLong());
    EXPECT_EQ(asked[0].queryItem("resolution"), QStringLiteral("5m"));
    const int64_t forming = kTunnelNowMs / 1000 / 300 * 300;
    ASSERT_TRUE(w.cachedBars());
    EXPECT_LT(w.cachedBars()->back().time, forming) << "the bar still forming is left out";
    // Three days of 5m bars are 259200 / 300 = 864. A higher count would mean that the forming bar
    // or the copies from overlapping pages got through.
    EXPECT_EQ(w.cachedBars()->size(), size_t(3 * 86400 / 300));
    EXPECT_GE(w.firingsForTest(), 0);
}

TEST_F(TunnelRig, APageOfVendorBarsMarksTheRun) {
    const bool said[] = {true, false};
    // Both values are tried so that a flag stuck either way fails. The window is new in each pass,
    // since a tape kept from the first pass would hide the second answer.
    for (bool firstHand : said) {
        tape.firstHand = firstHand;
        tape.span = 1000 * 60;
        WindTunnelWindow w;
        aim(w, QStringLiteral("1m"));
        w.run();
        ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
        ASSERT_EQ(w.state(), WindTunnelWindow::Done) << w.errorText().toStdString();
        EXPECT_EQ(w.firstHand(), firstHand) << "the report says \"vendor bars\" when a page said so";
    }
}

TEST_F(TunnelRig, FiveHundredBarsRunAndFourHundredNinetyNineDoNot) {
    const std::pair<int64_t, WindTunnelWindow::State> cases[] = {{499, WindTunnelWindow::NoAnswer},
                                                                 {500, WindTunnelWindow::Done}};
    for (const auto& [bars, state] : cases) {
        // The newest page ends at the forming bar and the tape starts this many minutes before it,
        // so the window gets exactly 499 or 500 bars.
        tape.span = bars * 60;
        WindTunnelWindow w;
        aim(w, QStringLiteral("1m"));
        w.run();
        ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
        EXPECT_EQ(w.state(), state) << bars << " " << w.errorText().toStdString();
        // The bars are held even when the run is refused for having too few of them, so the count
        // is checked in both cases.
        EXPECT_EQ(w.cachedBars()->size(), size_t(bars));
        if (state == WindTunnelWindow::NoAnswer)
            EXPECT_TRUE(w.errorText().contains(QStringLiteral("Only 499 recorded bars")))
                << w.errorText().toStdString();
    }
}

TEST_F(TunnelRig, AnUnreadablePageFailsTheRunInsteadOfCountingAsNoBars) {
    WindTunnelWindow w;
    aim(w, QStringLiteral("1m"), 0);
    tape.span = 4 * 86400;
    // Laid out with the same now, bar length and four weeks as the window's own run, so that
    // pages[2].first equals the start the window will ask for. The four days of bars all lie in
    // the newest page, pages[0].
    const std::vector<windtunnel::Page> pages =
        windtunnel::layOutPages(kTunnelNowMs / 1000, 60, 4, windtunnel::pageSpanFor("1m"));
    // An older page, with nothing the run needs in it: read as empty, the run would go on.
    tape.brokenFrom = pages[2].first;
    tape.brokenPageFrom = "<html>gateway error</html>";
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
    EXPECT_EQ(w.state(), WindTunnelWindow::NoAnswer);
    EXPECT_TRUE(w.errorText().startsWith(QStringLiteral("Couldn't read the recorded bars")))
        << w.errorText().toStdString();
    EXPECT_EQ(service.requestsFor(QStringLiteral("/api/chart")).size(), 3) << "nothing is read after the bad page";
    // The next run reads the tape again rather than trusting a half-read one.
    tape.brokenFrom = -1;
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
    EXPECT_EQ(w.state(), WindTunnelWindow::Done) << w.errorText().toStdString();
    // Three requests from the failed run and four from this one. The two pages read before the bad
    // one are asked for again.
    EXPECT_EQ(service.requestsFor(QStringLiteral("/api/chart")).size(), 7);
}

TEST_F(TunnelRig, TheTapeIsKeptFor899999Ms) {
    WindTunnelWindow w;
    int64_t steadyMs = 5000000;
    // The window takes the tape's age from this function, so the test moves time by changing
    // steadyMs instead of waiting a quarter of an hour.
    w.setSteadyClockForTest([&] { return steadyMs; });
    aim(w, QStringLiteral("1m"), 0);
    tape.span = 1000 * 60;
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
    const int first = service.requestCount();
    ASSERT_EQ(first, 4);
    // A reshaped rule on the same tape within the window reads nothing.
    steadyMs += 899999;
    w.setSpecForTest(0, 1, 30, -1, false);
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
    EXPECT_EQ(service.requestCount(), first);
    EXPECT_EQ(w.state(), WindTunnelWindow::Done);
    // The age is now 900000 ms, counted from the first read. Had the reuse above renewed the tape,
    // it would be 1 ms old here and nothing would be requested.
    steadyMs += 1;
    w.run();
    // The earlier run also ended in Done, so the wait asks for a new request as well; the state
    // alone could be that of the run before.
    ASSERT_TRUE(pumpFor([&] { return finished(w) && service.requestCount() > first; }, 10000));
    EXPECT_EQ(service.requestCount(), first + 4) << "a stale tape is read again";
}

// The machine's own clock, as a trader's panel reads it, and a first run that reads the tape.
::testing::AssertionResult readTheTapeOnTheMachineClock(TunnelRig& rig, WindTunnelWindow& w) {
    // Unpins now first, because the next lines take the tape's now from the same source. A tape
    // still around kTunnelNowMs would lie outside the pages that the window asks for. 1000 bars
    // leave room above the minimum of 500 if a minute turns over in between.
    fixedNowMsRef() = 0;
    rig.aim(w, QStringLiteral("1m"), 0);
    rig.tape.span = 1000 * 60;
    rig.tape.nowMs = fixedOrWallNowMs();
    w.run();
    if (!pumpFor([&] { return rig.finished(w); }, 10000))
        return ::testing::AssertionFailure() << "the first run never finished";
    if (w.state() != WindTunnelWindow::Done)
        return ::testing::AssertionFailure() << w.errorText().toStdString();
    return ::testing::AssertionSuccess();
}

// A tape read at 09:55, the machine's clock set back an hour at 10:00, the next run 58 minutes
// later: the wall reads 09:58, yet the tape is 58 minutes old and is read again.
TEST_F(TunnelRig, ATapeReadBeforeTheClockIsSetBackAgesOnTheSteadyClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    WindTunnelWindow w;
    int64_t steadyMs = 5000000;
    w.setSteadyClockForTest([&] { return steadyMs; });
    ASSERT_TRUE(readTheTapeOnTheMachineClock(*this, w));
    const int first = service.requestCount();
    steadyMs += 5 * 60000;
    // A named local, so the step object lives to the end of the test. A temporary would be
    // destroyed before the run it is meant for.
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 58 * 60000;
    w.setSpecForTest(0, 1, 30, -1, false);
    w.run();
    // The steady clock has moved 5 + 58 = 63 minutes, well over the 15 the tape is kept for,
    // although the machine's clock now reads earlier than when the tape was read.
    ASSERT_TRUE(pumpFor([&] { return finished(w) && service.requestCount() > first; }, 10000));
    EXPECT_GT(service.requestCount(), first) << "a tape 63 minutes old is read again";
}

// The tape is kept for 15 minutes of the machine's time: with its clock set forward an hour the
// next run read the whole tape again, and set back it went on with a tape up to 75 minutes old.
TEST_F(TunnelRig, TheKeptTapeIgnoresAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    WindTunnelWindow w;
    ASSERT_TRUE(readTheTapeOnTheMachineClock(*this, w));
    const int first = service.requestCount();
    // No steady clock is injected here, so the window's default one is under test. An hour's jump
    // exceeds the 15 minutes, so an age taken from the wall clock would cause four new requests.
    const testkit::MachineClockStep forward(3600000);
    w.setSpecForTest(0, 1, 30, -1, false);
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 10000));
    EXPECT_EQ(service.requestCount(), first) << "a tape of a moment ago is read again";
    EXPECT_EQ(w.state(), WindTunnelWindow::Done);
}

TEST_F(TunnelRig, AReAimMidReadDropsTheOldPages) {
    WindTunnelWindow w;
    aim(w, QStringLiteral("1m"), 0);
    tape.span = 1000 * 60;
    // Holds each answer back for 300 ms so that the first page is still under way when the window
    // is aimed at another symbol.
    service.setHandler(QStringLiteral("/api/chart"), [this](const testkit::HttpRequestRecord& r) {
        testkit::HttpReply reply = tape.answer(r);
        reply.delayMs = 300;
        return reply;
    });
    w.run();
    ASSERT_TRUE(service.waitForRequests(1, 5000));
    EXPECT_EQ(w.state(), WindTunnelWindow::Reading);
    w.setBenchForTest(rsiBench(), 1, QStringLiteral("NQ"), QStringLiteral("1m"));
    w.setTarget(nullptr, 1);
    EXPECT_EQ(w.state(), WindTunnelWindow::Idle);
    // The old page's answer has been handed over (or dropped) and whatever it posted has run.
    ASSERT_TRUE(pumpFor([&] { return testkit::requestsOwed(w) == 0; }, testkit::kMustHappenMs));
    ASSERT_TRUE(testkit::ranPostedAfter(&w));
    EXPECT_EQ(w.state(), WindTunnelWindow::Idle) << "the old question's page never lands";
    EXPECT_FALSE(w.cachedBars() && !w.cachedBars()->empty());
}

TEST_F(TunnelRig, AStaleRunNumberIsDropped) {
    WindTunnelWindow w;
    w.setBenchForTest(rsiBench(), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    // Handing the bars over skips the reading stage, so run() goes straight to computing and needs
    // no answer from the service.
    w.setBarsForTest(waveBars(3000));
    w.setSpecForTest(0, 0, 70, -1, true);
    w.run();
    ASSERT_TRUE(pumpFor([&] { return finished(w); }, 20000));
    ASSERT_EQ(w.state(), WindTunnelWindow::Done);
    const int firings = w.firingsForTest();
    // An outcome with an empty firing list under the previous run's number. If it were taken, the
    // count compared below would come from this empty report.
    auto stale = std::make_shared<WindTunnelWindow::Outcome>();
    stale->report.hourMean.fill(studies::kNoValue);
    w.onComputed(w.runNumber() - 1, stale);
    EXPECT_EQ(w.firingsForTest(), firings);
    auto failed = std::make_shared<WindTunnelWindow::Outcome>();
    failed->error = "boom";
    // A number that has not been handed out yet must be refused as well, so the window has to
    // compare for equality and not just for older runs. Taken, the error would end the Done state.
    w.onComputed(w.runNumber() + 5, failed);
    EXPECT_EQ(w.state(), WindTunnelWindow::Done);
}

TEST(WindTunnelRun, ClosingMidComputeIsSafe) {
    // Enough bars that the computation is likely still going when the window is destroyed. A round
    // passes by not crashing.
    std::vector<studies::Bar> bars = waveBars(25000);
    for (int round = 0; round < 3; ++round) {
        auto w = std::make_unique<WindTunnelWindow>();
        w->setBenchForTest(rsiBench(), 1, QStringLiteral("ES"), QStringLiteral("1m"));
        w->setBarsForTest(bars);
        w->setSpecForTest(0, 0, 70, -1, true);
        w->run();
        EXPECT_EQ(w->state(), WindTunnelWindow::Computing);
        QCoreApplication::processEvents();
        w.reset();
        QCoreApplication::processEvents();
    }
    // The jobs outlive their windows, so the pool is drained first. The event pass after it
    // delivers anything they posted, while this test can still catch the crash.
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    // And a run left alone hands its outcome back on the GUI thread.
    WindTunnelWindow w;
    w.setBenchForTest(rsiBench(), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    w.setBarsForTest(waveBars(4000));
    w.setSpecForTest(0, 0, 70, -1, true);
    w.run();
    // Waits for Done itself, so a run that ends in NoAnswer fails at the deadline.
    ASSERT_TRUE(pumpFor([&] { return w.state() == WindTunnelWindow::Done; }, 20000));
    EXPECT_GE(w.firingsForTest(), 1);
}

TEST(WindTunnelRun, AHeikinAshiRuleIsMeasuredOnRecordedPrices) {
    const std::vector<studies::Bar> bars = waveBars(3000);
    WindTunnelWindow real, smooth;
    // The same bars and the same rule in both windows; the flag passed to rsiBench is the one
    // difference, so differing firing times can come from nothing else.
    real.setBenchForTest(rsiBench(true), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    smooth.setBenchForTest(rsiBench(false), 1, QStringLiteral("ES"), QStringLiteral("1m"));
    for (WindTunnelWindow* w : {&real, &smooth}) {
        w->setBarsForTest(bars);
        w->setSpecForTest(0, 0, 70, -1, true);
        w->run();
        ASSERT_TRUE(pumpFor([&] { return w->state() != WindTunnelWindow::Computing; }, 20000));
        ASSERT_EQ(w->state(), WindTunnelWindow::Done) << w->errorText().toStdString();
    }
    const auto& fired = smooth.outcome()->report.firings;
    ASSERT_FALSE(fired.empty());
    // The firings follow the smoothed candles' RSI, not the recorded one's...
    std::vector<int64_t> smoothTimes, realTimes;
    for (const auto& f : fired)
        smoothTimes.push_back(f.time);
    for (const auto& f : real.outcome()->report.firings)
        realTimes.push_back(f.time);
    EXPECT_NE(smoothTimes, realTimes);
    // ...and each is priced at the close that really traded (a firing is timed at its bar's close).
    for (const auto& f : fired) {
        // A bar's time is its start and a firing carries the end of its one-minute bar, so the bar
        // starting at 1000 matches a firing at 1060. Without the 60 the close would be compared
        // with the following bar's.
        const auto at =
            std::find_if(bars.begin(), bars.end(), [&](const studies::Bar& b) { return b.time + 60 == f.time; });
        ASSERT_NE(at, bars.end());
        EXPECT_DOUBLE_EQ(f.close, at->close);
    }
}

TEST(WindTunnelReport, VerdictHorizonsCurveAndFiringsInBothThemes) {
    const std::vector<studies::Bar> bars = waveBars(6000);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        fixedNowMsRef() = kTunnelNowMs;
        WindTunnelWindow w;
        // The rectangles below are pixels in a picture of this size, which holds at a device pixel
        // ratio of 1.
        w.resize(760, 760);
        w.setBenchForTest(rsiBench(), 1, QStringLiteral("ES"), QStringLiteral("1m"));
        w.setBarsForTest(bars);
        w.setSpecForTest(0, 0, 70, -1, true);
        w.run();
        ASSERT_TRUE(pumpFor([&] { return w.state() != WindTunnelWindow::Computing; }, 20000));
        ASSERT_EQ(w.state(), WindTunnelWindow::Done);
        EXPECT_FALSE(w.verdictForTest().isEmpty());
        const QImage image = w.grab().toImage();
        keepPicture(image, theme == Theme::Dark ? QStringLiteral("windtunnel-dark.png")
                                                : QStringLiteral("windtunnel-light.png"));
        // inkOf samples every second pixel both ways, so this area gives 380 * 60 = 22800 samples,
        // and more than 684 of them must differ from the most common colour.
        EXPECT_GT(inkOf(image, QRect(0, 60, 760, 120)), 0.03) << "the verdict and the horizon table";
        EXPECT_GT(inkOf(image, QRect(0, 180, 760, 280)), 0.03) << "the curve and the side panels";
        // The verdict banner (dark in both themes) carries text a trader can read.
        int bannerRows = 0, lightText = 0;
        for (int y = 60; y < 220; ++y) {
            int navy = 0, light = 0;
            for (int x = 12; x < 748; ++x) {
                const QColor c = image.pixelColor(x, y);
                navy += c == QColor(0x0f, 0x22, 0x3d);
                light += c.lightnessF() > 0.7;
            }
            // A row counts as banner when over 300 of its 736 scanned pixels are exactly this
            // navy, which leaves room for letters. Light pixels are added from these rows alone,
            // since the light theme's background would otherwise pass for text.
            if (navy > 300) {
                ++bannerRows;
                lightText += light;
            }
        }
        ASSERT_GE(bannerRows, 18) << "the better-than banner is painted";
        EXPECT_GT(lightText, 300) << "the banner's words stand out of its background";
        ASSERT_FALSE(w.rowRects().empty()) << "the firing list is painted";
        // The rows are asked for after grab() has painted the window. The first row is the newest
        // firing, which is why the span below is compared with firings.back().
        const QRect row = w.rowRects().front();
        EXPECT_GT(inkOf(image, row), 0.02);
        // A click on a firing emits its span: half an hour before, the hour after.
        QSignalSpy spy(&w, &WindTunnelWindow::replayRequested);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(row.center()), QPointF(row.center()), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &press);
        ASSERT_EQ(spy.size(), 1);
        EXPECT_EQ(spy[0][0].toString(), QStringLiteral("ES"));
        // 5460000 ms are 91 minutes. The span starts 30 minutes before the firing, so it ends 61
        // minutes after it. The report keeps seconds and the signal carries milliseconds.
        EXPECT_EQ(spy[0][2].toLongLong() - spy[0][1].toLongLong(), 5460000);
        EXPECT_EQ(spy[0][1].toLongLong(), w.outcome()->report.firings.back().time * 1000 - 1800000);
        // The wheel scrolls the list.
        QWheelEvent wheel(QPointF(row.center()), QPointF(row.center()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w, &wheel);
        EXPECT_GT(w.firstRowShown(), 0);
        fixedNowMsRef() = 0;
    }
    // The theme is shared by the process, so the light one must not stay on for later tests.
    applyTheme(Theme::Dark);
}

} // namespace
