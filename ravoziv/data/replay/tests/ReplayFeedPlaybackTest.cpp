// Replay playback driven by the pace timer's own slot, so minute-long waits take no time:
// speed clamps, wait caps, dead-tape skips, bursts, holds, seeks (also from inside a slot),
// stepping with advanceTo and the end of the tape.
#include "data/replay/ReplayFeed.h"

#include "ReplayTape.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvane;
using replaytest::depthJson;
using replaytest::Print;
using replaytest::tapeJson;

namespace {

// Tape prints are timed in microseconds, while loading, seeks, holds and progress use
// milliseconds. Both constants name the same instant, so kFromUs + 2500 lies 2.5 ms into the tape.
constexpr int64_t kFrom = 1'781'100'000'000; // ms
constexpr int64_t kFromUs = kFrom * 1000;

// Tests load a tape, start it and call fire() in place of each timer expiry; the slot runs
// directly on the same thread, so its effects can be checked on the next line. The slot is found
// by name at run time, so renaming it breaks these tests without a compile error. The spies follow
// `feed` because they connect to it as they are built.
class ReplayPlaybackTest : public ::testing::Test {
protected:
    void fire() { QMetaObject::invokeMethod(&feed, "onPaceTimer"); }
    // Only `progress` is emptied here, so progress counts start after the load; a test that loads
    // twice or counts books clears those spies itself. A failed ASSERT leaves just this helper,
    // not the calling test.
    void load(int64_t toMs, const QList<Print>& prints) {
        ASSERT_TRUE(feed.loadFromJson(QStringLiteral("es"), tapeJson(kFrom, toMs, prints)));
        progress.clear();
    }
    int64_t lastProgressMs() const { return progress.isEmpty() ? -1 : progress.last().at(0).toLongLong(); }

    ReplayFeed feed;
    QSignalSpy ticks{&feed, &ReplayFeed::tick};
    QSignalSpy progress{&feed, &ReplayFeed::progress};
    QSignalSpy books{&feed, &ReplayFeed::depthSnapshot};
    QSignalSpy finished{&feed, &ReplayFeed::finished};
};

} // namespace

TEST_F(ReplayPlaybackTest, SpeedClampsAndEmptyTapeFinishesAtOnce) {
    // The range is 0.25 to 16: values outside move to the nearer end, values inside pass
    // unchanged.
    const std::pair<double, double> speeds[] = {{0.1, 0.25}, {100, 16}, {2.5, 2.5}, {0.25, 0.25}};
    for (const auto& [in, out] : speeds) {
        feed.setSpeed(in);
        EXPECT_DOUBLE_EQ(feed.speed(), out);
    }
    load(kFrom + 5000, {});
    EXPECT_EQ(feed.state(), ReplayFeed::Ready);
    feed.play();
    EXPECT_EQ(feed.state(), ReplayFeed::Finished);
    EXPECT_EQ(finished.size(), 1);
    // With no print to wait for, play() runs straight to the end of the tape, and both progress
    // and cursor stand there rather than at the start.
    EXPECT_EQ(lastProgressMs(), kFrom + 5000);
    EXPECT_EQ(feed.cursorUs(), (kFrom + 5000) * 1000);
}

TEST_F(ReplayPlaybackTest, TenMinuteGapIsTenWaitsOfAMinute) {
    // The print lies 600 s in and one wait covers at most 60 s, so nine firings only move progress
    // and the tenth plays it. The ten quiet minutes after it add no waits.
    load(kFrom + 1'200'000, {{kFromUs + 600'000'000}});
    feed.play();
    for (int i = 1; i <= 9; ++i) {
        ASSERT_TRUE(feed.paceTimer()->isActive());
        EXPECT_EQ(feed.paceTimer()->interval(), 60000) << i;
        fire();
        EXPECT_EQ(ticks.size(), 0) << i;
        EXPECT_EQ(lastProgressMs(), kFrom + 60000 * i);
    }
    EXPECT_EQ(feed.paceTimer()->interval(), 60000);
    fire();
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_EQ(ticks.at(0).at(4).toLongLong(), kFrom + 600000);
    ASSERT_GE(progress.size(), 10);
    EXPECT_EQ(progress.at(9).at(0).toLongLong(), kFrom + 600000);
    EXPECT_EQ(finished.size(), 1); // nothing after the print: the tape ends
}

TEST_F(ReplayPlaybackTest, DeadTapeSkipLandsAheadOfThePrint) {
    // The lead is 150 ms of wall time, so in tape time it grows with speed: 150 ms at 1x lands at
    // 9.85 s, 600 ms at 4x lands at 9.4 s, and the timer shows 150 both times.
    for (const auto& [speed, leadUs] : {std::pair{1.0, 150'000LL}, std::pair{4.0, 600'000LL}}) {
        SCOPED_TRACE(speed);
        load(kFrom + 60000, {{kFromUs + 10'000'000}});
        feed.setSpeed(speed);
        feed.setSkipDeadTape(true);
        feed.play();
        EXPECT_EQ(feed.cursorUs(), kFromUs + 10'000'000 - leadUs);
        EXPECT_EQ(lastProgressMs(), (kFromUs + 10'000'000 - leadUs) / 1000);
        EXPECT_EQ(feed.paceTimer()->interval(), 150);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (ticks.size()) == (1); }, 2000)) << "ticks.size()";
        // The same feed serves both rounds, so the tick count and the settings go back to their
        // starting values.
        ticks.clear();
        feed.setSkipDeadTape(false);
        feed.setSpeed(1.0);
    }
}

TEST_F(ReplayPlaybackTest, DeadTapeSkipStopsAtTheHold) {
    load(kFrom + 60000, {{kFromUs + 10'000'000}});
    feed.setSkipDeadTape(true);
    // The skip alone would land at 9.85 s. The hold at 4 s comes first and wins, and further
    // firings neither move the cursor nor leave the Playing state.
    feed.holdAtMs(kFrom + 4000);
    feed.play();
    EXPECT_EQ(feed.cursorUs(), (kFrom + 4000) * 1000);
    fire();
    fire();
    EXPECT_EQ(feed.cursorUs(), (kFrom + 4000) * 1000);
    EXPECT_TRUE(ticks.isEmpty());
    EXPECT_EQ(feed.state(), ReplayFeed::Playing);
}

TEST_F(ReplayPlaybackTest, BurstWindowAtDoubleSpeed) {
    // At 2x the first gap of 1.5 ms takes 0.75 ms of wall time and shares a step; the next, 2.5
    // ms, takes 1.25 ms and does not. Progress is sent once per step, not per print.
    load(kFrom + 1000, {{kFromUs + 1000}, {kFromUs + 2500}, {kFromUs + 5000}});
    feed.setSpeed(2.0);
    feed.play();
    fire();
    EXPECT_EQ(ticks.size(), 2); // 1.5 ms apart: one step
    EXPECT_EQ(progress.size(), 1);
    fire();
    EXPECT_EQ(ticks.size(), 3); // 2.5 ms later: a step of its own
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.at(1).at(0).toLongLong(), kFrom + 5);
}

TEST_F(ReplayPlaybackTest, HoldStopsBetweenPrintsAndSeekClearsIt) {
    load(kFrom + 10000, {{kFromUs + 1000}, {kFromUs + 2000}, {kFromUs + 3'000'000}});
    ASSERT_TRUE(feed.loadDepthFromJson(QStringLiteral("ES"), depthJson({kFrom + 2, kFrom + 1500, kFrom + 2500})));
    // Loading may itself show a book, so the count restarts here to cover playback alone.
    books.clear();
    feed.holdAtMs(kFrom + 2000);
    feed.play();
    fire();
    EXPECT_EQ(ticks.size(), 1); // 1 ms apart at speed 1: a step each
    fire();
    EXPECT_EQ(ticks.size(), 2);
    // The step that plays the last print before the hold, at 2 ms, also runs the cursor on to the
    // hold, sending the book at 1.5 s on the way.
    EXPECT_EQ(feed.cursorUs(), (kFrom + 2000) * 1000);
    EXPECT_EQ(books.size(), 2); // the books up to the hold, not the one after it
    for (int i = 0; i < 3; ++i)
        fire();
    EXPECT_EQ(ticks.size(), 2);
    EXPECT_EQ(feed.state(), ReplayFeed::Playing);
    // Even a seek to the hold's own time drops the hold, with 0 meaning none. Playback is still
    // on, so the print at 3 s follows by the real timer after about 1 s, inside the 2 s limit.
    feed.seek(kFrom + 2000);
    EXPECT_EQ(feed.holdUs(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ticks.size()) == (3); }, 2000)) << "ticks.size()";
}

TEST_F(ReplayPlaybackTest, SeekClampsAndShowsTheBookInForce) {
    load(kFrom + 10000, {{kFromUs + 1000}, {kFromUs + 5'000'000}});
    ASSERT_TRUE(feed.loadDepthFromJson(QStringLiteral("ES"), depthJson({kFrom + 100, kFrom + 6000})));
    books.clear();
    feed.seek(kFrom + 999999);
    EXPECT_EQ(feed.cursorUs(), (kFrom + 10000) * 1000);
    EXPECT_EQ(lastProgressMs(), kFrom + 10000);
    // The index is that of the next print to play, so 2 means both are behind the cursor; after
    // the seek to 3 s it is 1.
    EXPECT_EQ(feed.tickIndex(), 2);
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books.last().at(2).toLongLong(), kFrom + 6000);
    feed.seek(0);
    EXPECT_EQ(feed.cursorUs(), kFromUs);
    EXPECT_EQ(books.size(), 1); // before the first book: nothing shown
    feed.seek(kFrom + 3000);
    EXPECT_EQ(feed.tickIndex(), 1);
    EXPECT_EQ(books.last().at(2).toLongLong(), kFrom + 100);
}

TEST_F(ReplayPlaybackTest, SeekFromInsideATickSlot) {
    load(kFrom + 10000, {{kFromUs + 1000}, {kFromUs + 1100}, {kFromUs + 1200}, {kFromUs + 8'000'000}});
    bool seeked = false;
    // The fixture's spy connected earlier, so it has recorded the tick before this slot seeks. The
    // flag keeps the later print at 8 s from seeking back again.
    QObject::connect(&feed, &ReplayFeed::tick, &feed, [&] {
        if (!seeked) {
            seeked = true;
            feed.seek(kFrom + 7000);
        }
    });
    feed.play();
    fire();
    // The other two prints belong to the same burst, yet the seek moved past them, so the
    // interrupted step must not go on with its old position.
    EXPECT_EQ(ticks.size(), 1);
    ASSERT_EQ(progress.size(), 1); // the seek's own; the interrupted step sends none
    EXPECT_EQ(lastProgressMs(), kFrom + 7000);
    EXPECT_EQ(feed.tickIndex(), 3);
    EXPECT_EQ(feed.state(), ReplayFeed::Playing);
    fire();
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_EQ(ticks.last().at(4).toLongLong(), kFrom + 8000);
}

// A pause or a speed change in a quiet stretch keeps the tape time already waited: 20 s into a
// 30 s gap the rest of the wait (at the new pace) follows, never the whole gap again, and a late
// timer plays the print at once. The cursor, the drill's clock, stays at the last print.
TEST_F(ReplayPlaybackTest, APauseOrSpeedChangeInAGapKeepsTheTimeWaited) {
    struct Step {
        int64_t waitedMs; // wall time run since the wait started
        bool pause;       // else a change to `speed`
        double speed;
    };
    // `nextWaitMs` is wall time: the tape time left in the 30 s gap divided by the final speed.
    struct Case {
        const char* what;
        double speed;
        QList<Step> steps;
        int nextWaitMs;
    };
    // In "a pause, then 4x", 10 s and 8 s at 1x use up 18 s of the gap, and the remaining 12 s
    // take 3000 ms at 4x. In "2x to 1x 5 s in", 5 s of wall time cover 10 s of tape, leaving 20000
    // ms. A wait overrun by 15 s gives 0, not a negative interval.
    const Case cases[] = {
        {"pause 20 s in", 1.0, {{20000, true, 1.0}}, 10000},
        {"1x to 2x 20 s in", 1.0, {{20000, false, 2.0}}, 5000},
        {"2x to 1x 5 s in", 2.0, {{5000, false, 1.0}}, 20000},
        {"two pauses of 10 s", 1.0, {{10000, true, 1.0}, {10000, true, 1.0}}, 10000},
        {"a pause, then 4x", 1.0, {{10000, true, 1.0}, {8000, false, 4.0}}, 3000},
        {"pause after a late timer", 1.0, {{45000, true, 1.0}}, 0},
    };
    int64_t now = 1'000'000;
    // The feed reads elapsed time from this clock, so adding to `now` stands for waiting. It runs
    // on from case to case, since only differences count.
    feed.setClock([&now] { return now; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(kFrom + 60000, {{kFromUs + 1'000'000}, {kFromUs + 31'000'000}});
        ticks.clear();
        feed.setSpeed(c.speed);
        feed.play();
        // This plays the print at 1 s, and the wait for the one at 31 s starts here.
        fire();
        ASSERT_EQ(ticks.size(), 1);
        ASSERT_EQ(feed.paceTimer()->interval(), int(30000 / c.speed));
        for (const Step& step : c.steps) {
            now += step.waitedMs;
            if (step.pause) {
                feed.pause();
                feed.play();
            } else {
                feed.setSpeed(step.speed);
            }
        }
        EXPECT_EQ(ticks.size(), 1) << "the next print is only played by the pace timer";
        EXPECT_EQ(feed.cursorUs(), kFromUs + 1'000'000) << "the clock stays at the last print";
        EXPECT_EQ(feed.paceTimer()->interval(), c.nextWaitMs);
        fire();
        EXPECT_EQ(ticks.size(), 2);
        feed.pause();
    }
}

// Waits cut short before a long quiet stretch count toward its one-minute steps: 20 s waited,
// then a minute's wait, and the clock stands 80 s on.
TEST_F(ReplayPlaybackTest, ALongGapsMinuteStepsCountTheTimeWaitedBeforeAPause) {
    int64_t now = 1'000'000;
    feed.setClock([&now] { return now; });
    // The gap runs from 1 s to 181 s. After 20 s waited, 160 s remain, still above the one-minute
    // cap; the next firing reaches 1 + 20 + 60 = 81 s, the one after 141 s, and the last 40 s fit
    // in a single wait.
    load(kFrom + 300000, {{kFromUs + 1'000'000}, {kFromUs + 181'000'000}});
    feed.play();
    fire();
    ASSERT_EQ(feed.paceTimer()->interval(), 60000);
    now += 20000;
    feed.pause();
    feed.play();
    EXPECT_EQ(feed.paceTimer()->interval(), 60000);
    fire();
    EXPECT_EQ(lastProgressMs(), kFrom + 81000);
    EXPECT_EQ(feed.paceTimer()->interval(), 60000);
    fire();
    EXPECT_EQ(lastProgressMs(), kFrom + 141000);
    EXPECT_EQ(feed.paceTimer()->interval(), 40000);
}

TEST_F(ReplayPlaybackTest, PauseFromSlotStopsTheBurst) {
    load(kFrom + 1000, {{kFromUs + 10}, {kFromUs + 20}, {kFromUs + 30}});
    // The prints are 10 µs apart and would share one step, so a pause from the first tick has to
    // be noticed between prints, not just at the next timer start.
    QObject::connect(&feed, &ReplayFeed::tick, &feed, [&] { feed.pause(); });
    feed.play();
    fire();
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(feed.state(), ReplayFeed::Paused);
    EXPECT_FALSE(feed.paceTimer()->isActive());
}

TEST_F(ReplayPlaybackTest, AdvanceToStepsWithoutChangingState) {
    load(kFrom + 5000, {{kFromUs + 1000}, {kFromUs + 2'000'000}, {kFromUs + 4'000'000}});
    ASSERT_TRUE(feed.loadDepthFromJson(QStringLiteral("ES"), depthJson({kFrom + 1500})));
    // True means tape is left after the step. False covers two cases: the end was reached, as with
    // the target clamped to 5 s below, or the call was refused because the feed is playing.
    EXPECT_TRUE(feed.advanceTo(kFrom + 1600));
    EXPECT_EQ(ticks.size(), 1);
    EXPECT_EQ(books.size(), 1);
    EXPECT_EQ(feed.cursorUs(), (kFrom + 1600) * 1000);
    EXPECT_FALSE(feed.advanceTo(kFrom + 99999));
    EXPECT_EQ(ticks.size(), 3);
    EXPECT_EQ(lastProgressMs(), kFrom + 5000);
    EXPECT_EQ(feed.state(), ReplayFeed::Ready);
    // The steps above used up the tape, so play() finishes at once instead of starting over from
    // Ready.
    feed.play();
    EXPECT_EQ(feed.state(), ReplayFeed::Finished);
    EXPECT_FALSE(feed.advanceTo(kFrom + 100)); // Finished: steps, but nothing left
    feed.seek(kFrom);
    feed.play();
    EXPECT_FALSE(feed.advanceTo(kFrom + 100)); // refused while playing
    EXPECT_EQ(feed.state(), ReplayFeed::Playing);
}

TEST_F(ReplayPlaybackTest, PlaysToTheEndInWallTime) {
    QList<Print> prints;
    for (int i = 0; i < 20; ++i)
        prints.append({kFromUs + 10'000 * i, 7000.0 + i, 1, i % 3 == 0 ? "s" : "b"});
    load(kFrom + 400, prints);
    feed.setSpeed(4.0);
    feed.play();
    // This test runs on the real timer: the last print, 190 ms in, is due after about 48 ms at 4x,
    // far below the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (finished.size()) == (1); }, 3000)) << "finished.size()";
    ASSERT_EQ(ticks.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ticks.at(i).at(0).toString(), QStringLiteral("ES"));
        // Argument 3 is true for side "b" and false for "s".
        EXPECT_EQ(ticks.at(i).at(3).toBool(), i % 3 != 0);
    }
    EXPECT_EQ(lastProgressMs(), kFrom + 400);
    // play from Finished seeks back to the start first
    ticks.clear();
    feed.play();
    EXPECT_EQ(feed.state(), ReplayFeed::Playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (finished.size()) == (2); }, 3000)) << "finished.size()";
    // The first print sits exactly at the tape's start, so a full 20 shows that going back to the
    // start leaves a print at that very time still to play.
    EXPECT_EQ(ticks.size(), 20);
}
