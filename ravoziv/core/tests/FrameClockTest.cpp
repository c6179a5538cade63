// The window thread's frame clock: where its frames fall, that timers due in one frame run in one
// turn, that each keeps its pace on the frames, and that a clock with nothing due sleeps.
#include "core/FrameClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvane {
namespace {

using frames::kFrameMs;

TEST(FrameGrid, EachTimeGoesToTheFirstFrameAtOrAfterIt) {
    struct Case {
        int64_t ms;
        int64_t frame;
    } const cases[] = {
        {33000, 33000},                                 // a whole frame is its own
        {33001, 33016}, {33015, 33016}, {33016, 33016}, // the half frame
        {33017, 33033}, {33032, 33033}, {-1, 0},        // before the epoch too
        {-17, -17},     {-18, -17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frames::atOrAfter(c.ms), c.frame) << c.ms;
    for (const Case& c : {Case{33000, 33000}, Case{33001, 33033}, Case{33016, 33033}, Case{-1, 0}, Case{-33, -33}})
        EXPECT_EQ(frames::wholeAtOrAfter(c.ms), c.frame) << c.ms;
}

// A timer that ran for a frame is due again on the first frame its interval reaches, counted from
// the frame it ran for: a pace of whole or half frames keeps its rate to the millisecond, any other
// is never sooner than asked and later by less than a half frame.
TEST(FrameGrid, APaceKeepsItsRateOnTheFrames) {
    struct Case {
        int interval;
        int64_t from;       // the frame it ran for
        int64_t gaps[4];    // the next four gaps
        bool whole = false; // on whole frames only
    } const cases[] = {
        {33, 33 * 1000 + 16, {50, 33, 33, 33}, true}, // from a half frame onto the whole ones
        {16, 33 * 1000, {33, 33, 33, 33}, true},
        {33, 33 * 1000, {33, 33, 33, 33}},      // 30 a second on whole frames
        {33, 33 * 1000 + 16, {33, 33, 33, 33}}, // on half frames too
        {16, 33 * 1000, {16, 17, 16, 17}},      // 60 a second on every frame
        {100, 33 * 1000, {115, 116, 115, 116}}, // three whole frames and a millisecond: seven half frames
        {500, 33 * 1000, {511, 512, 511, 512}},
        {1000, 33 * 1000, {1006, 1007, 1006, 1007}},
        {32, 33 * 1000, {33, 33, 33, 33}}, // a 30 Hz screen's 32 ms: no faster than asked
    };
    for (const Case& c : cases) {
        int64_t frame = c.from;
        for (int64_t gap : c.gaps) {
            const int64_t next = frames::nextDue(frame, c.interval, frame, c.whole);
            EXPECT_EQ(next - frame, gap) << c.interval << " from " << frame;
            EXPECT_GE(next - frame, c.interval) << "never sooner than the pace asks";
            EXPECT_LE(next - frame, c.interval + (c.whole ? kFrameMs : frames::kHalfFrameMs + 1));
            frame = next;
        }
    }
    // A turn that came too late for the next frame takes the first frame from now, not every
    // frame it missed one turn after another.
    EXPECT_EQ(frames::nextDue(33000, 33, 33100), 33115);
}

// Timers asked for at different moments of one frame run in one turn of the clock.
TEST(FrameClock, TimersDueInOneFrameRunInOneTurn) {
    FrameClock& clock = FrameClock::forThisThread();
    // A whole frame far enough ahead for the test to arm every timer before it.
    const int64_t frame = frames::atOrAfter(FrameClock::nowMs() + 200) / kFrameMs * kFrameMs + kFrameMs;
    std::vector<std::unique_ptr<FrameTimer>> timers;
    std::vector<int64_t> ranFor;
    for (int64_t at : {frame + 1, frame + 9, frame + 16}) {
        auto t = std::make_unique<FrameTimer>();
        t->setSingleShot(true);
        QObject::connect(t.get(), &FrameTimer::timeout, [&ranFor, raw = t.get()] { ranFor.push_back(raw->frameMs()); });
        t->startAt(at);
        EXPECT_EQ(t->dueMs(), frame + 16) << "each goes to the half frame";
        timers.push_back(std::move(t));
    }
    const uint64_t turns = clock.turns();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ranFor.size() == 3; }, 5000));
    EXPECT_EQ(clock.turns() - turns, 1u) << "one turn for the three";
    for (int64_t f : ranFor)
        EXPECT_EQ(f, frame + 16);
    EXPECT_LE(frame + 16, FrameClock::nowMs()) << "none ran before its frame";
}

// A stopped timer, or one whose owner went, leaves the clock asleep: nothing due, no wake.
TEST(FrameClock, WithNothingDueTheClockSleeps) {
    FrameClock& clock = FrameClock::forThisThread();
    ASSERT_EQ(clock.activeTimers(), 0);
    auto owner = std::make_unique<QObject>();
    auto* repeating = new FrameTimer(owner.get());
    repeating->start(33);
    FrameTimer single;
    single.setSingleShot(true);
    single.start(500);
    EXPECT_EQ(clock.activeTimers(), 2);
    EXPECT_NE(clock.dueMs(), 0);
    int ran = 0;
    QObject::connect(repeating, &FrameTimer::timeout, [&] { ++ran; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran >= 2; }, 5000)) << "it repeats";
    EXPECT_TRUE(repeating->isActive());
    owner.reset();
    EXPECT_EQ(clock.activeTimers(), 1) << "a deleted timer leaves the clock";
    single.stop();
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_EQ(clock.dueMs(), 0) << "no wake is scheduled";
    // The clock runs only on its one wake timer: with that stopped an idle thread is not woken.
    // (Its turns are counted only when a timer is due, so with none active they cannot tell.)
    const auto* wake = clock.findChild<QTimer*>();
    ASSERT_NE(wake, nullptr);
    EXPECT_FALSE(wake->isActive()) << "the clock's wake stays armed with nothing to run";
}

// A timer stopped or moved by another one's run in the same turn keeps to what it was told.
TEST(FrameClock, ATimerStoppedOrMovedInTheTurnKeepsToIt) {
    const int64_t frame = frames::atOrAfter(FrameClock::nowMs() + 200) / kFrameMs * kFrameMs + kFrameMs;
    FrameTimer first, stopped, moved;
    for (FrameTimer* t : {&first, &stopped, &moved}) {
        t->setSingleShot(true);
        t->startAt(frame);
    }
    int stoppedRan = 0, movedRan = 0;
    bool firstRan = false;
    QObject::connect(&first, &FrameTimer::timeout, [&] {
        firstRan = true;
        stopped.stop();
        moved.startAt(frame + kFrameMs);
    });
    QObject::connect(&stopped, &FrameTimer::timeout, [&] { ++stoppedRan; });
    QObject::connect(&moved, &FrameTimer::timeout, [&] { ++movedRan; });
    // The order the clock runs them in is the order they were armed in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return movedRan == 1; }, 5000));
    EXPECT_TRUE(firstRan);
    EXPECT_EQ(stoppedRan, 0);
    EXPECT_EQ(moved.frameMs(), frame + kFrameMs);
}

// A pace that is no whole number of frames keeps its rate on a grid of its own, each run on the
// first whole frame at or after its point of the grid; counted from the frame it ran for, 300 ms
// would be ten whole frames, 330 ms, and slide a frame further off every run.
TEST(FrameClock, ATimerThatKeepsItsGridKeepsItsPace) {
    FrameTimer paced;
    paced.setWholeFrames(true);
    paced.setKeepsItsGrid(true);
    std::vector<int64_t> frames;
    QObject::connect(&paced, &FrameTimer::timeout, [&] { frames.push_back(paced.frameMs()); });
    const int64_t asked = FrameClock::nowMs() + 300; // the first point of its grid
    paced.startAt(asked, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() == 5; }, 10000));
    paced.stop();
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i] % kFrameMs, 0) << "on a whole frame";
        // A turn an interval late skips the points it missed; every run still sits within a
        // frame after one of them.
        const int64_t into = (frames[i] - asked) % 300;
        EXPECT_GE(frames[i], asked);
        EXPECT_LT(into, kFrameMs) << "a frame at most after its point of the grid";
        if (i > 0)
            EXPECT_GE(frames[i] - frames[i - 1], 300 - kFrameMs);
    }
}

// A timer on the second runs on the first whole frame of each second of the clock, when the
// wall clock already reads that second: a clock it shows changes with the second.
TEST(FrameClock, ATimerOnTheSecondRunsAsEachSecondBegins) {
    FrameTimer seconds;
    struct Run {
        int64_t frame, wallMs;
    };
    std::vector<Run> runs;
    QObject::connect(&seconds, &FrameTimer::timeout, [&] {
        runs.push_back({seconds.frameMs(), QDateTime::currentMSecsSinceEpoch()});
    });
    seconds.startOnTheSecond();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.size() == 3; }, 10000));
    seconds.stop();
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t second = runs[i].frame / 1000 * 1000;
        EXPECT_EQ(runs[i].frame, frames::wholeAtOrAfter(second)) << "the first whole frame of its second";
        EXPECT_GE(runs[i].wallMs / 1000 * 1000, second) << "the wall clock reads the new second";
        if (i > 0)
            EXPECT_GT(second, runs[i - 1].frame / 1000 * 1000) << "each run a second of its own";
    }
}

// A timer given slack rides on the next turn the clock runs for another timer within it, and
// with no such turn runs alone once its slack is up, never before its due frame.
TEST(FrameClock, ATimerWithSlackRidesOnATurnThatRunsAnyway) {
    FrameClock& clock = FrameClock::forThisThread();
    const int64_t frame = frames::atOrAfter(FrameClock::nowMs() + 200) / kFrameMs * kFrameMs + kFrameMs;
    FrameTimer lazy, frameWork;
    for (FrameTimer* t : {&lazy, &frameWork})
        t->setSingleShot(true);
    lazy.setSlack(int(3 * kFrameMs));
    int64_t lazyRanAt = 0, frameRanAt = 0;
    uint64_t lazyTurn = 0, frameTurn = 0;
    QObject::connect(&lazy, &FrameTimer::timeout, [&] {
        lazyRanAt = FrameClock::nowMs();
        lazyTurn = clock.turns();
    });
    QObject::connect(&frameWork, &FrameTimer::timeout, [&] {
        frameRanAt = FrameClock::nowMs();
        frameTurn = clock.turns();
    });
    lazy.startAt(frame);
    frameWork.startAt(frame + 2 * kFrameMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lazyTurn != 0 && frameTurn != 0; }, 5000));
    EXPECT_EQ(lazyTurn, frameTurn) << "the lazy one ran in the frame work's turn";
    EXPECT_GE(lazyRanAt, frame + 2 * kFrameMs);

    // Alone, it runs when its slack is up.
    const int64_t alone = frames::atOrAfter(FrameClock::nowMs() + 200) / kFrameMs * kFrameMs + kFrameMs;
    lazyRanAt = 0;
    lazy.startAt(alone);
    EXPECT_EQ(clock.dueMs(), alone + 3 * kFrameMs) << "the clock wakes for it when its slack is up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return lazyRanAt != 0; }, 5000));
    EXPECT_GE(lazyRanAt, alone + 3 * kFrameMs);
    EXPECT_EQ(lazy.frameMs(), alone);
}

} // namespace
} // namespace quorvane
