// The window thread's frame work on a desk: a ladder and the watchlist's washes due in the same
// frame do it in one turn of the event loop, the ladder keeps its pace on the frames, and panels
// with nothing due, hidden or closed leave the clock asleep.
#include "app/Subsystems.h"
#include "chart/ChartCanvasV3.h"
#include "core/FrameClock.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/fix/FixSession.h"
#include "selftest/FixedClock.h"
#include "trading/panels/WashSteps.h"
#include "trading/panels/WatchlistModel.h"
#include "trading/panels/WatchlistWindow.h"

#include "EventTally.h"
#include "Sandbox.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimerEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <memory>
#include <vector>

namespace quorvane {
namespace {

// The timer events the loop hands out, each a wake of a timer of its own: the runs of the frame
// clock's timers send themselves an event with no timer behind it, which are not counted.
class LoopTimers : public QObject {
public:
    LoopTimers() { QCoreApplication::instance()->installEventFilter(this); }
    ~LoopTimers() override { QCoreApplication::instance()->removeEventFilter(this); }
    uint64_t count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() != 0)
            ++count;
        return false;
    }
};

QJsonObject esBook(double bidSize) {
    const auto side = [](std::initializer_list<std::pair<double, double>> levels) {
        QJsonArray out;
        for (const auto& [price, size] : levels)
            out.append(QJsonObject{{"price", price}, {"size", size}});
        return out;
    };
    QJsonObject o;
    o.insert("bids", side({{5000.00, bidSize}, {4999.75, 20}, {4999.50, 5}}));
    o.insert("asks", side({{5000.25, 30}, {5000.50, 8}}));
    return o;
}

FrameTimer* ladderFrameTimer(LadderWidget* ladder) {
    for (FrameTimer* t : ladder->findChildren<FrameTimer*>())
        if (!qobject_cast<WashSteps*>(t))
            return t;
    return nullptr;
}

class DeskFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixedNowMsRef() = 0; // the trader's own clock
        auto* row = new QHBoxLayout(&host);
        ladder = makeLadder(nullptr, &host);
        watch = new WatchlistWindow(nullptr, &host);
        row->addWidget(ladder);
        row->addWidget(watch);
        host.resize(1300, 720);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ladder->setSymbol(QStringLiteral("ES"));
        ladder->ingestDepthSnapshot(QStringLiteral("ES"), esBook(10));
        // A print a moment ago: a live ladder paces its frames at 33 ms.
        ladder->ingestTrade(QStringLiteral("ES"), 5000.25, 1, true);
        // The watchlist's first price shows no move; the next ones wash.
        watch->applyTick(QStringLiteral("ES"), 5000.0);
        ladderTimer = ladderFrameTimer(ladder);
        washTimer = watch->model()->findChild<WashSteps*>();
    }

    testkit::Sandbox sandbox;
    QWidget host;
    LadderWidget* ladder = nullptr;
    WatchlistWindow* watch = nullptr;
    FrameTimer* ladderTimer = nullptr;
    WashSteps* washTimer = nullptr;
};

// A price on the watchlist and a new book on the ladder, both just after a ladder frame: the
// wash's next step and the ladder's next frame fall on the same frame, and run in the same wake.
TEST_F(DeskFramesTest, ALadderFrameAndAWashStepDueInOneFrameRunInOneTurn) {
    ASSERT_NE(ladderTimer, nullptr);
    ASSERT_NE(washTimer, nullptr);
    LoopTimers loop;
    std::vector<uint64_t> ladderRan, washRan;
    QObject::connect(ladderTimer, &FrameTimer::timeout, &host, [&] { ladderRan.push_back(loop.count); });
    QObject::connect(washTimer, &FrameTimer::timeout, &host, [&] { washRan.push_back(loop.count); });
    // A ladder frame the loop ran more than a frame late counts its next from when it ran, so on a
    // loaded machine the two are not always due in one frame: only the rounds where they are
    // judge the wake, and there must be three.
    int judged = 0;
    for (int round = 1; round <= 40 && judged < 3; ++round) {
        SCOPED_TRACE(round);
        const size_t ladderBefore = ladderRan.size();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ladderRan.size() > ladderBefore; }, 5000)) << "a ladder frame";
        const size_t ladderFrom = ladderRan.size(), washFrom = washRan.size();
        ASSERT_TRUE(watch->applyTick(QStringLiteral("ES"), 5000.0 + 0.25 * (round % 8 + 1)));
        ladder->ingestDepthSnapshot(QStringLiteral("ES"), esBook(10 + round));
        const bool dueTogether = ladderTimer->isActive() && ladderTimer->dueMs() == washTimer->dueMs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ladderRan.size() > ladderFrom && washRan.size() > washFrom; }, 5000));
        if (!dueTogether)
            continue;
        ++judged;
        EXPECT_EQ(ladderRan[ladderFrom], washRan[washFrom]) << "the ladder's frame and the wash's step in one wake";
    }
    EXPECT_EQ(judged, 3) << "rounds whose ladder frame and wash step were due in one frame";
}

// A ladder fed a change on every frame paints every 33 ms: each frame counts from the frame the
// clock ran it for, so a turn that came late in its frame does not put the next one a frame off.
TEST_F(DeskFramesTest, ALiveLadderKeepsThirtyFramesASecondOnTheFrames) {
    ASSERT_NE(ladderTimer, nullptr);
    struct Frame {
        int64_t tick, due, now, running;
    };
    std::vector<Frame> frames;
    int bid = 10;
    QObject::connect(ladderTimer, &FrameTimer::timeout, &host, [&] {
        // A print keeps the ladder live; a new book is the change the next frame paints.
        ladder->ingestTrade(QStringLiteral("ES"), 5000.25, 1, true);
        ladder->ingestDepthSnapshot(QStringLiteral("ES"), esBook(++bid));
        frames.push_back({ladder->lastFrameTickMs(), ladderTimer->dueMs(), FrameClock::nowMs(),
                          FrameClock::runningFrameMs()});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 12; }, 10000));
    int checked = 0;
    for (const Frame& f : frames) {
        // A turn more than a frame late has no next frame 33 ms on to go to: the ladder counts it
        // from the moment it ran, so it is told by the clock's frame, not by the tick it took.
        if (f.now >= f.running + frames::kFrameMs)
            continue;
        ++checked;
        EXPECT_EQ(f.tick % frames::kFrameMs, 0) << "the frame is a whole frame of the clock";
        EXPECT_EQ(f.due - f.tick, frames::kFrameMs) << "the next frame is the next whole frame";
    }
    EXPECT_GT(checked, 0);
}

// Panels with nothing to draw leave the clock without a wake: a ladder whose book stopped
// changing, a watchlist hidden while its wash fades, and panels closed while a frame was due.
TEST_F(DeskFramesTest, PanelsWithNothingDueHiddenOrClosedLeaveTheClockAsleep) {
    FrameClock& clock = FrameClock::forThisThread();
    ASSERT_TRUE(watch->applyTick(QStringLiteral("ES"), 5001.0));
    ASSERT_TRUE(washTimer->isActive()) << "a wash in sight fades";
    watch->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !washTimer->isActive(); }, 5000)) << "out of sight it sleeps";
    // A new book and a price just before the panels close: both are due at a frame to come.
    watch->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(watch->applyTick(QStringLiteral("ES"), 5001.25));
    ladder->ingestDepthSnapshot(QStringLiteral("ES"), esBook(40));
    ASSERT_TRUE(ladderTimer->isActive());
    ASSERT_TRUE(washTimer->isActive());
    delete ladder;
    delete watch;
    ladder = nullptr;
    watch = nullptr;
    EXPECT_EQ(clock.activeTimers(), 0) << "closed panels take their timers off the clock";
    EXPECT_EQ(clock.dueMs(), 0) << "and no wake is left for them";
    testkit::EventTally tally(&clock);
    testkit::passQuietSpell(200);
    EXPECT_EQ(tally.timers(), 0) << "the clock does not wake";
}

// The watchlist's status line refreshes on each second while the list is in sight, and its timer
// sleeps while the list is hidden: a hidden list's refresh was a wake a second that did nothing.
TEST_F(DeskFramesTest, TheWatchlistsStatusTimerSleepsHiddenAndRefreshesOnEachSecondInSight) {
    FrameTimer* status = nullptr;
    for (FrameTimer* t : watch->findChildren<FrameTimer*>(Qt::FindDirectChildrenOnly))
        status = t;
    ASSERT_NE(status, nullptr);
    std::vector<int64_t> ran;
    QObject::connect(status, &FrameTimer::timeout, &host, [&] { ran.push_back(status->frameMs()); });
    for (const char* when : {"as the list first shows", "shown again"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(status->isActive()) << "in sight it refreshes";
        ran.clear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 5000));
        for (int64_t frame : ran)
            EXPECT_EQ(frame, frames::wholeAtOrAfter(frame / 1000 * 1000)) << "on the first whole frame of a second";
        EXPECT_GT(ran[1] / 1000, ran[0] / 1000) << "one refresh a second";
        watch->hide();
        EXPECT_FALSE(status->isActive()) << "hidden, the list's timer sleeps";
        EXPECT_EQ(status->dueMs(), 0);
        watch->show();
    }
}

// The desk's once-a-second work (the status bar's clock and session figures, the order
// watchdog, the chart's live poll, the watchlist's status line) runs in one turn of the clock on
// the first whole frame of each second, where each on a timer of its own woke the thread at its
// own phase of the second and showed a new second up to a second late.
class DeskSecondsTest : public testkit::TerminalFixture {};

TEST_F(DeskSecondsTest, TheDesksSecondsTimersRunInOneTurnAsEachSecondBegins) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FrameClock& clock = FrameClock::forThisThread();
    struct Run {
        int64_t frame;
        uint64_t turn;
    };
    std::map<std::string, std::vector<Run>> runs;
    const auto ownerOf = [&](FrameTimer* t) -> std::string {
        for (QObject* p = t->parent(); p; p = p->parent()) {
            if (p == &window)
                return "the window";
            if (qobject_cast<FixSession*>(p))
                return "the order watchdog";
            if (qobject_cast<ChartCanvasV3*>(p))
                return "the chart";
            if (qobject_cast<WatchlistWindow*>(p))
                return "the watchlist";
        }
        return {};
    };
    for (FrameTimer* t : window.findChildren<FrameTimer*>()) {
        if (t->interval() != 1000 || !t->keepsItsGrid() || !t->isActive())
            continue;
        const std::string owner = ownerOf(t);
        if (t->parent() != &window && owner == "the window")
            continue; // the window's own timer is its direct child
        QObject::connect(t, &FrameTimer::timeout, &window, [&runs, &clock, t, owner] {
            runs[owner].push_back({t->frameMs(), clock.turns()});
        });
    }
    const char* const owners[] = {"the window", "the order watchdog", "the chart", "the watchlist"};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const char* o : owners)
                if (runs[o].size() < 2)
                    return false;
            return true;
        },
        10000));
    const Run& clockRun = runs["the window"].back();
    EXPECT_EQ(clockRun.frame, frames::wholeAtOrAfter(clockRun.frame / 1000 * 1000))
        << "the status bar's clock changes on the first whole frame of the second";
    for (const char* o : owners) {
        SCOPED_TRACE(o);
        bool sameTurn = false;
        for (const Run& r : runs[o])
            sameTurn = sameTurn || (r.frame == clockRun.frame && r.turn == clockRun.turn);
        EXPECT_TRUE(sameTurn) << "in the turn the status bar's clock ran in";
    }
}

// The index baskets reach the ladders every 300 ms on average: on whole frames, each within a
// frame and the slack it may wait for a ladder frame after its point of a 300 ms grid, where
// counted from the frame it ran for it would come every ten whole frames, 330 ms.
TEST_F(DeskSecondsTest, TheBasketPushKeepsThreeHundredMillisecondsOnTheFrames) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FrameTimer* baskets = nullptr;
    for (FrameTimer* t : window.findChildren<FrameTimer*>(Qt::FindDirectChildrenOnly))
        if (t->interval() == 300 && t->isActive())
            baskets = t;
    ASSERT_NE(baskets, nullptr);
    std::vector<int64_t> ran;
    QObject::connect(baskets, &FrameTimer::timeout, &window, [&] { ran.push_back(baskets->frameMs()); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 5; }, 10000));
    for (size_t i = 1; i < ran.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ran[i] % frames::kFrameMs, 0) << "on a whole frame";
        // A turn a whole interval late skips the points it missed; every run still sits within
        // a frame of one of them.
        const int64_t since = ran[i] - ran[0];
        EXPECT_GT(since, 300 * int64_t(i) - frames::kFrameMs);
        EXPECT_LT((since + frames::kFrameMs) % 300, 2 * frames::kFrameMs) << "within a frame of its point of the grid";
    }
}

} // namespace
} // namespace quorvane
