// The demo replay transport: its session on a pinned clock (a UTC day, whatever the local
// clock's daylight saving did), and the states, steps, jumps, speed and scrubber of the clock.
#include "taperesearch/tests/TapeResearchKit.h"

#include "LocalZone.h"
#include "selftest/FixedClock.h"
#include "market/SessionClock.h"
#include "taperesearch/ReplayWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

using testkit::LocalZone;

// Months count from 1, as QDate takes them, and the time is read as UTC, so a case means the same
// instant on a machine in any zone.
int64_t utcMs(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch();
}

TEST(DemoReplay, TheSessionIsThePreviousDaysCashSessionSummerAndWinter) {
    // Pinned so that the local and the UTC day can differ. 03:30 UTC on 9 March is still 23:30 on
    // 8 March in New York, so "yesterday" by local date would be the 7th, while the row expects
    // the 8th.
    LocalZone zone("America/New_York");
    // 09:30 to 16:00 New York time of the UTC day before: 14:30 to 21:00 UTC in winter, 13:30
    // to 20:00 UTC once the clocks went forward.
    struct Case {
        const char* what;
        int64_t now;
        QDate day;
        // Only the hour varies with daylight saving; the half hour is added where the opening time
        // is built.
        int openHourUtc;
    };
    const Case cases[] = {
        {"the morning after clocks went forward", utcMs(2026, 3, 9, 12, 0), QDate(2026, 3, 8), 13},
        {"the evening after, before local midnight", utcMs(2026, 3, 9, 3, 30), QDate(2026, 3, 8), 13},
        {"the Friday before they went forward", utcMs(2026, 3, 7, 12, 0), QDate(2026, 3, 6), 14},
        {"the day after clocks went back", utcMs(2026, 11, 2, 4, 30), QDate(2026, 11, 1), 14},
        {"the Saturday before they went back", utcMs(2026, 11, 1, 4, 30), QDate(2026, 10, 31), 13},
        {"a plain winter day", utcMs(2026, 1, 14, 23, 59), QDate(2026, 1, 13), 14},
        {"just after UTC midnight in summer", utcMs(2026, 7, 1, 0, 0), QDate(2026, 6, 30), 13},
    };
    for (const Case& c : cases) {
        const QDateTime open(c.day, QTime(c.openHourUtc, 30), Qt::UTC);
        // The close is counted in elapsed seconds from the open, 390 minutes or 23 400 s, so 13:30
        // UTC gives 20:00 UTC.
        const QDateTime close = open.addSecs(int64_t(kRegularSessionMinutes) * 60);
        const CashSessionSpan session = demoSessionAt(c.now);
        EXPECT_EQ(session.openMs, open.toMSecsSinceEpoch()) << c.what;
        EXPECT_EQ(session.closeMs, close.toMSecsSinceEpoch()) << c.what;
        // The pin is held just while the window is built. The checks below run after it is back to
        // 0 and still expect the session of c.now, so the window has to keep the span it took at
        // construction.
        fixedNowMsRef() = c.now;
        ReplayWindow w(nullptr);
        fixedNowMsRef() = 0;
        EXPECT_EQ(w.sessionStart().toUTC(), open) << c.what;
        EXPECT_EQ(w.sessionEnd().toUTC(), close) << c.what;
    }
}

// SetUp pins the clock before a test body builds its window, and TearDown runs even when an ASSERT
// leaves the body early, so the pin can't leak into a later test. Noon on 23 September gives the
// session of the 22nd, 13:30 to 20:00 UTC.
struct PinnedReplay : ::testing::Test {
    void SetUp() override { fixedNowMsRef() = utcMs(2026, 9, 23, 12, 0); }
    void TearDown() override { fixedNowMsRef() = 0; }
};

TEST_F(PinnedReplay, StartsStoppedAtTheSessionStart) {
    ReplayWindow w(nullptr);
    w.tickTimer()->stop();
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Stopped);
    EXPECT_EQ(w.percentLabel()->text(), QStringLiteral("0%"));
    EXPECT_TRUE(w.statusLabel()->text().contains(QStringLiteral("Stopped")));
    EXPECT_TRUE(w.playButton()->isEnabled());
    EXPECT_FALSE(w.pauseButton()->isEnabled());
    EXPECT_FALSE(w.stopButton()->isEnabled());
    EXPECT_TRUE(w.titleLabel()->text().contains(QStringLiteral("ES"))) << w.titleLabel()->text().toStdString();
    EXPECT_EQ(w.currentTime(), w.sessionStart());
}

TEST_F(PinnedReplay, EveryTransportCaptionIsDrawnWithGlyphsItsFontHas) {
    ReplayWindow w(nullptr);
    const QList<QPushButton*> buttons = w.findChildren<QPushButton*>();
    // Without the count, an empty list would pass the loop below having checked nothing.
    ASSERT_EQ(buttons.size(), 7);
    for (QPushButton* b : buttons) {
        const QFontMetrics metrics(b->font());
        // Whole code points, not UTF-16 units: a caption beyond U+FFFF would otherwise be looked
        // up as two surrogate halves.
        for (char32_t c : b->text().toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(c)) << b->toolTip().toStdString() << " U+" << std::hex << uint32_t(c);
    }
}

TEST_F(PinnedReplay, TheTransportStates) {
    ReplayWindow w(nullptr);
    w.tickTimer()->stop();
    const int64_t span = int64_t(kRegularSessionMinutes) * 60000;
    // One percent of the session: 23 400 000 ms / 100 = 234 000 ms, with no remainder.
    const int64_t step = span / 100;
    const auto at = [&] { return w.sessionStart().msecsTo(w.currentTime()); };
    // One digit each for play, pause and stop, 1 when enabled: "011" while playing, "101" paused,
    // "100" stopped.
    const auto buttons = [&] {
        return QString("%1%2%3")
            .arg(w.playButton()->isEnabled())
            .arg(w.pauseButton()->isEnabled())
            .arg(w.stopButton()->isEnabled());
    };
    w.onStepBackward();
    EXPECT_EQ(at(), 0) << "no step before the start";
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Stopped);
    w.onStepForward();
    EXPECT_EQ(at(), step);
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Stopped) << "a step while stopped stays stopped";
    w.onPlay();
    EXPECT_EQ(buttons(), QStringLiteral("011"));
    for (int i = 0; i < 100; ++i)
        w.tick();
    EXPECT_EQ(at(), step + 10000) << "1x: a hundred ticks are ten seconds";
    // Index 6 is the 16x entry. A tick then moves 1600 ms instead of 100, which takes the 10 000
    // ms played so far to 11 600.
    w.speedCombo()->setCurrentIndex(6);
    EXPECT_EQ(w.speed(), 16);
    w.tick();
    EXPECT_EQ(at(), step + 11600);
    w.onStepForward();
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Paused) << "a step while playing pauses";
    EXPECT_EQ(buttons(), QStringLiteral("101"));
    w.tick();
    EXPECT_EQ(at(), 2 * step + 11600) << "a paused clock does not move";
    // Notch 505 of 1000 is 11 817 000 ms, or 50.5%; the label drops the fraction and reads 50%.
    w.onScrubberChanged(505);
    EXPECT_EQ(at(), span * 505 / 1000);
    EXPECT_EQ(w.percentLabel()->text(), QStringLiteral("50%"));
    w.onPlay();
    // The two jumps end differently: to the start leaves a playing clock paused, to the end leaves
    // it stopped but still standing at the close.
    w.onJumpStart();
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Paused);
    EXPECT_EQ(at(), 0);
    w.onJumpEnd();
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Stopped);
    EXPECT_EQ(w.progressPercent(), 100);
    w.onStepForward();
    EXPECT_EQ(at(), span) << "no step past the end";
    // Play at the end does not rewind. If it did, one tick would leave the clock playing near the
    // start.
    w.onPlay();
    w.tick();
    EXPECT_EQ(w.state(), ReplayWindow::PlayState::Stopped) << "the clock at the end stops";
    EXPECT_EQ(buttons(), QStringLiteral("100"));
    // Reaching the end keeps the clock there; onStop is what takes it, and the scrubber with it,
    // back to zero.
    w.onPlay();
    w.onStop();
    EXPECT_EQ(at(), 0);
    EXPECT_EQ(w.scrubber()->value(), 0);
    EXPECT_EQ(buttons(), QStringLiteral("100"));
}

// Every step and every scrubber notch shows the exact place: the 29th step of 1% is "29%", not
// the "28%" that 0.29 * 100 in floating point truncates to, and a scrub lands on its millisecond.
TEST_F(PinnedReplay, EveryStepAndScrubReadsItsExactPlace) {
    ReplayWindow w(nullptr);
    w.tickTimer()->stop();
    const int64_t span = int64_t(kRegularSessionMinutes) * 60000;
    // The steps accumulate from the start without a reset, so an error in one would carry into
    // those after it. Each moves the scrubber ten of its 1000 notches.
    for (int k = 1; k <= 100; ++k) {
        w.onStepForward();
        EXPECT_EQ(w.sessionStart().msecsTo(w.currentTime()), k * (span / 100)) << "step " << k;
        EXPECT_EQ(w.percentLabel()->text(), QStringLiteral("%1%").arg(k)) << "step " << k;
        EXPECT_EQ(w.scrubber()->value(), 10 * k) << "step " << k;
    }
    // The clock enters this loop at the close, so notch 0 is also a scrub backwards. A notch is 23
    // 400 ms, and the percentage truncates: 999 still reads 99%.
    for (int v = 0; v <= 1000; ++v) {
        w.onScrubberChanged(v);
        EXPECT_EQ(w.sessionStart().msecsTo(w.currentTime()), v * span / 1000) << "notch " << v;
        EXPECT_EQ(w.percentLabel()->text(), QStringLiteral("%1%").arg(v / 10)) << "notch " << v;
    }
}

TEST_F(PinnedReplay, AtSixteenTimesTheSessionEndsStopped) {
    ReplayWindow w(nullptr);
    w.tickTimer()->stop();
    w.speedCombo()->setCurrentIndex(6);
    w.onPlay();
    int ticks = 0;
    // The cap makes a clock that never stops fail the count below instead of hanging the run.
    while (w.state() == ReplayWindow::PlayState::Playing && ticks < 20000) {
        w.tick();
        ++ticks;
    }
    // 23 400 s at 1.6 s a tick.
    EXPECT_EQ(ticks, 14625);
    // 14 625 ticks of 1600 ms make exactly 23 400 000, so the tick that reaches the close must
    // also be the one that stops.
    EXPECT_EQ(w.progressPercent(), 100);
    EXPECT_EQ(w.currentTime(), w.sessionEnd());
}

TEST_F(PinnedReplay, ADisplayZoneChangeRewritesTheTextsNotTheClock) {
    ReplayWindow w(nullptr);
    w.tickTimer()->stop();
    // A quarter of the way in, so a refresh that reset the position would show up as a changed
    // clock and a label other than 25%.
    w.onScrubberChanged(250);
    const QDateTime clock = w.currentTime();
    w.refreshTimeDisplay();
    EXPECT_EQ(w.currentTime(), clock);
    EXPECT_EQ(w.percentLabel()->text(), QStringLiteral("25%"));
    EXPECT_FALSE(w.timeLabel()->text().isEmpty());
}

} // namespace
