// The liveness gauge on a pinned clock: the jump on first data, the easing, the heartbeat
// flash, the round trip's colours, quiet mode and a clock that jumps back.
#include "desk/AliveLayerWidget.h"

#include "DeskTestKit.h"
#include "EventTally.h"
#include "MachineClock.h"
#include "PaintCount.h"
#include "market/SteadyClock.h"
#include "selftest/FixedClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

const QColor kGreen(0x22, 0xC5, 0x5E);

// Over black, as the status bar's dark ground shows it.
QImage onBlack(AliveLayerWidget& w) {
    QImage img(196, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

int ledGreen(const QImage& img) { return qGreen(img.pixel(9, 10)); }

class AliveLayer : public DeskTest {
protected:
    // The gauge's steady clock moves with the pinned one: a flash lasts the time the test lets pass.
    AliveLayer() { gauge.setSteadyClockForTest([] { return fixedNowMsRef(); }); }
    void tickBy(std::int64_t ms) {
        fixedNowMsRef() += ms;
        gauge.onTick();
    }
    AliveLayerWidget gauge;
};

} // namespace

TEST_F(AliveLayer, FirstDataLightsAtOnceThenEases) {
    EXPECT_NEAR(ledGreen(onBlack(gauge)), 0xC5 * 71 / 255, 3) << "the idle glow";
    gauge.setFeedRate(-5);
    EXPECT_DOUBLE_EQ(gauge.targetIntensity(), 0.0);
    gauge.setFeedRate(600);
    EXPECT_NEAR(gauge.targetIntensity(), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(gauge.shownIntensity(), 0.6, 1e-12);
    tickBy(60);
    EXPECT_NEAR(gauge.shownIntensity(), 0.6 + (2.0 / 3.0 - 0.6) * (1 - std::exp(-60.0 / 360.0)), 1e-12);
    for (int i = 0; i < 60; ++i)
        tickBy(60);
    EXPECT_NEAR(gauge.shownIntensity(), 2.0 / 3.0, 1e-4);
    // The bar fills 44 × e from x 18; the rest of the track stays dark.
    const QImage img = onBlack(gauge);
    EXPECT_TRUE(nearColour(img.pixel(40, 10), kGreen, 60));
    EXPECT_FALSE(nearColour(img.pixel(60, 10), kGreen, 60));
    EXPECT_GT(ledGreen(img), 0xC5 * 71 / 255 + 40);

    // A clock jumping back counts as one ordinary step.
    gauge.setFeedRate(0);
    const double before = gauge.shownIntensity();
    fixedNowMsRef() -= 5000;
    gauge.onTick();
    EXPECT_NEAR(gauge.shownIntensity(), before * std::exp(-60.0 / 360.0), 1e-12);
}

TEST_F(AliveLayer, HeartbeatFlashesForSevenHundredMilliseconds) {
    tickBy(60);
    const int idle = ledGreen(onBlack(gauge));
    gauge.noteHeartbeat();
    EXPECT_TRUE(gauge.onTick()) << "a fresh heartbeat asks for a repaint";
    fixedNowMsRef() += 350;
    const int half = ledGreen(onBlack(gauge));
    // alpha 0.28 + 0.55 × 0.5
    EXPECT_NEAR(half, int(0xC5 * int((0.28 + 0.275) * 255 + 0.5) / 255), 4);
    EXPECT_GT(half, idle + 40);
    fixedNowMsRef() += 350;
    EXPECT_EQ(ledGreen(onBlack(gauge)), idle);
    EXPECT_FALSE(gauge.onTick()) << "idle and settled: no repaint";
}

// A heartbeat's flash lasts 700 ms of the machine's time, whatever its clock reads: set back an
// hour just after a heartbeat, the LED jumped to full strength and held there for the hour
// though the engine had gone quiet; set forward, the flash was cut off at once.
TEST_F(AliveLayer, AHeartbeatsFlashIgnoresAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's status bar reads it
    gauge.setSteadyClockForTest({});
    const int idle = ledGreen(onBlack(gauge));
    for (const std::int64_t stepMs : {std::int64_t(-3600000), std::int64_t(3600000)}) {
        SCOPED_TRACE(stepMs);
        const std::int64_t beatAt = steadyClockMs();
        gauge.noteHeartbeat();
        const int flashing = ledGreen(onBlack(gauge));
        const testkit::MachineClockStep step(stepMs);
        const int stepped = ledGreen(onBlack(gauge));
        EXPECT_LE(stepped, flashing + 2) << "a flash only fades";
        // Unless the machine took most of the flash between two readings, it still shows.
        if (steadyClockMs() - beatAt < 500)
            EXPECT_GT(stepped, idle + 20);
    }
}

// A heartbeat, the machine's clock set back an hour a moment later, the gauge first painted again
// an hour on (out of sight meanwhile): the beat is an hour old and the LED is idle, not flashing
// at full strength as a beat dated by the wall clock's span read.
TEST_F(AliveLayer, AHeartbeatFirstPaintedLongAfterTheClockIsSetBackDoesNotFlash) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's status bar reads it
    std::int64_t steadyMs = 9000000;
    gauge.setSteadyClockForTest([&] { return steadyMs; });
    const int idle = ledGreen(onBlack(gauge));
    gauge.noteHeartbeat();
    steadyMs += 100;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 3600000;
    EXPECT_EQ(ledGreen(onBlack(gauge)), idle);
    EXPECT_FALSE(gauge.onTick()) << "an hour-old beat asks for no frame";
}

TEST_F(AliveLayer, RoundTripColoursAndQuietMode) {
    const struct {
        double ms;
        QColor colour;
    } cases[] = {{29.6, kGreen}, {30, QColor(0xFF, 0x6B, 0x35)}, {80, QColor(0xEF, 0x44, 0x44)}};
    for (const auto& c : cases) {
        gauge.setRtt(c.ms);
        const QImage img = onBlack(gauge);
        EXPECT_GT(countNear(img, QRect(76, 2, 44, 16), c.colour, 90), 4) << c.ms;
    }
    gauge.setRtt(-1);
    EXPECT_DOUBLE_EQ(gauge.rtt(), 80);
    EXPECT_EQ(countNear(onBlack(gauge), QRect(130, 2, 60, 16), QColor(0xFF, 0x6B, 0x35), 90), 0);
    gauge.setSessionPhase(QStringLiteral("RTH AM"));
    EXPECT_GT(countNear(onBlack(gauge), QRect(130, 2, 60, 16), QColor(0xFF, 0x6B, 0x35), 90), 4);

    gauge.setQuiet(true);
    const int quietLed = ledGreen(onBlack(gauge));
    gauge.noteHeartbeat();
    EXPECT_FALSE(gauge.onTick());
    EXPECT_EQ(ledGreen(onBlack(gauge)), quietLed) << "no flash while quiet";
    gauge.setFeedRate(300);
    gauge.onTick();
    EXPECT_DOUBLE_EQ(gauge.shownIntensity(), 0.5) << "quiet follows the target without easing";
}

// The tick runs only while the picture moves: the glow easing to a new rate, a heartbeat's flash.
// Once the glow has arrived the gauge shows the target and the tick stops; a steady rate or a
// quiet desk starts nothing, and the frame after a flash is painted without it.
TEST_F(AliveLayer, TheTickRunsOnlyWhileTheGaugeMoves) {
    EXPECT_FALSE(gauge.ticking()) << "a dark gauge with no data has nothing to ease";
    const auto tickUntilStill = [&] {
        int ticks = 0;
        while (gauge.ticking() && ticks < 1000) {
            tickBy(60);
            ++ticks;
        }
        return ticks;
    };
    gauge.setFeedRate(600);
    EXPECT_TRUE(gauge.ticking());
    const int easing = tickUntilStill();
    EXPECT_FALSE(gauge.ticking()) << "the glow arrives and the tick stops";
    EXPECT_GT(easing, 5) << "it eased on its tick first";
    EXPECT_DOUBLE_EQ(gauge.shownIntensity(), gauge.targetIntensity());
    const QImage settled = onBlack(gauge);
    EXPECT_TRUE(nearColour(settled.pixel(40, 10), kGreen, 60)) << "the bar still shows the rate";
    EXPECT_GT(ledGreen(settled), 0xC5 * 71 / 255 + 40) << "and the LED its glow";

    gauge.setFeedRate(600);
    EXPECT_FALSE(gauge.ticking()) << "a steady rate changes nothing painted";

    gauge.noteHeartbeat();
    EXPECT_TRUE(gauge.ticking()) << "a heartbeat flashes";
    EXPECT_TRUE(gauge.onTick());
    fixedNowMsRef() += 350;
    EXPECT_GT(ledGreen(onBlack(gauge)), ledGreen(settled) + 20) << "half way through the flash";
    fixedNowMsRef() += 350;
    EXPECT_TRUE(gauge.onTick()) << "the frame after the flash is painted without it";
    EXPECT_FALSE(gauge.ticking());
    EXPECT_EQ(onBlack(gauge), settled) << "back to the settled picture";

    gauge.setFeedRate(0);
    EXPECT_TRUE(gauge.ticking()) << "the glow fades on its tick";
    tickUntilStill();
    EXPECT_FALSE(gauge.ticking());
    EXPECT_NEAR(ledGreen(onBlack(gauge)), 0xC5 * 71 / 255, 3) << "the idle glow again";

    gauge.setQuiet(true);
    gauge.noteHeartbeat();
    EXPECT_FALSE(gauge.ticking()) << "no flash while quiet";
    gauge.setFeedRate(300);
    gauge.onTick();
    EXPECT_FALSE(gauge.ticking()) << "quiet follows the target in one step";
}

// The drains hand the gauge their running rate many times a second, and it jitters around what
// the bar shows: the gauge reads it as a trader reads a status figure. A dark gauge lights at
// once; after that a reading is taken once a second, and only one that moves the bar by a whole
// pixel (44 pixels span the scale) changes the target. A target whose picture is the one shown
// is taken without easing, and the easing stops once the picture is the target's.
TEST_F(AliveLayer, TheRateIsReadOnceASecondAndOnlyWhenTheBarMoves) {
    const auto targetOf = [](double rate) { return rate / (rate + 300.0); };
    gauge.sampleFeedRate(300);
    EXPECT_DOUBLE_EQ(gauge.targetIntensity(), 0.5) << "a dark gauge lights at once";
    while (gauge.ticking())
        tickBy(60);
    struct Step {
        double rate;
        int64_t after; // ms on the gauge's clock since the last reading
        double target; // what the gauge aims at once the reading is taken
        bool ticks;
        const char* what;
    };
    const Step steps[] = {
        {330, 200, targetOf(330), true, "a move within the second is taken when the second is up"},
        {333, 1000, targetOf(330), false, "a second on, less than a pixel: the bar stays"},
        {380, 1000, targetOf(380), true, "a second on, more than a pixel: the bar moves"},
    };
    for (const Step& s : steps) {
        const QImage settled = onBlack(gauge);
        fixedNowMsRef() += s.after;
        gauge.sampleFeedRate(s.rate);
        if (s.after < 1000) {
            EXPECT_DOUBLE_EQ(gauge.targetIntensity(), 0.5) << s.what;
            fixedNowMsRef() += 1000 - s.after;
        }
        // The reading is taken when its second is up, a turn of the loop later at the soonest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gauge.sampleWaiting(); }, 5000)) << s.what;
        EXPECT_DOUBLE_EQ(gauge.targetIntensity(), s.target) << s.what;
        EXPECT_EQ(gauge.ticking(), s.ticks) << s.what;
        if (!s.ticks)
            EXPECT_EQ(onBlack(gauge), settled) << s.what << ": the picture holds";
        // Each tick's picture: the tick stops on the first one that is the target's.
        std::vector<QImage> frames;
        while (gauge.ticking() && frames.size() < 200) {
            tickBy(60);
            frames.push_back(onBlack(gauge));
        }
        if (s.ticks) {
            ASSERT_FALSE(frames.empty());
            const auto first = std::find(frames.begin(), frames.end(), frames.back());
            EXPECT_EQ(first - frames.begin(), std::ptrdiff_t(frames.size()) - 1)
                << s.what << ": ticks went on over the target's picture";
        }
    }
    EXPECT_DOUBLE_EQ(gauge.shownIntensity(), gauge.targetIntensity()) << "the easing ends on the target";

    // Straight to the gauge: a target its picture already shows is taken as it stands.
    const double shown = gauge.shownIntensity();
    const double next = shown + 0.0002;
    gauge.setFeedRate(300 * next / (1 - next));
    EXPECT_FALSE(gauge.ticking()) << "nothing to ease";
    EXPECT_NEAR(gauge.shownIntensity(), next, 1e-12);
}

// A settled gauge paints nothing on its tick, so a new round trip asks for a frame of its own.
TEST_F(AliveLayer, ANewRoundTripIsPaintedOnASettledGauge) {
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    ASSERT_FALSE(gauge.ticking());
    testkit::PaintCount paints(&gauge);
    gauge.setRtt(25);
    QDeadlineTimer deadline(10000);
    while (paints.count() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(paints.count(), 0) << "the new round trip is painted";
    EXPECT_GT(countNear(onBlack(gauge), QRect(76, 2, 44, 16), kGreen, 90), 4);
}

// A gauge that gave way on a crowded bar (or was switched off) is seen by nobody: it eases and
// flashes nothing, its tick sleeping through rates and heartbeats. Shown again it shows the last
// rate settled, the picture of a gauge that eased there in sight, and flashes on the next beat.
TEST_F(AliveLayer, AGaugeOutOfSightSleepsAndShowsTheRateWhenBack) {
    AliveLayerWidget inSight;
    inSight.setFeedRate(600);
    for (int i = 0; i < 200 && inSight.ticking(); ++i) {
        fixedNowMsRef() += 60;
        inSight.onTick();
    }
    ASSERT_FALSE(inSight.ticking());

    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    gauge.hide();
    testkit::EventTally tally(&gauge);
    gauge.sampleFeedRate(300);
    gauge.sampleFeedRate(600);
    EXPECT_FALSE(gauge.sampleWaiting()) << "no reading waits for its second out of sight";
    gauge.noteHeartbeat();
    EXPECT_FALSE(gauge.ticking()) << "nothing to ease out of sight";
    testkit::passQuietSpell(300);
    EXPECT_EQ(tally.timers(), 0) << "the tick sleeps";

    fixedNowMsRef() += 700;
    gauge.show();
    EXPECT_FALSE(gauge.ticking());
    EXPECT_DOUBLE_EQ(gauge.shownIntensity(), gauge.targetIntensity());
    EXPECT_EQ(onBlack(gauge), onBlack(inSight)) << "back with the rate settled";
    gauge.noteHeartbeat();
    EXPECT_TRUE(gauge.ticking()) << "in sight again, a heartbeat flashes";
}
