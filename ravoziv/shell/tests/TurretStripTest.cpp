// The status bar's channel strip: which channels may glow, what the tooltips say, how the
// glow decays, and how mouse and keyboard reach the keys.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "shell/TurretStrip.h"

using namespace quorvane;

// The cases sit on both sides of each unit's boundary: 59999 ms is still "59s ago" and 60000 is
// "1m ago". A negative age gives an empty text.
TEST(TurretStrip, SpokenAgeRoundsDownWithinEachUnit) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {-1, ""},          {0, "just now"},      {999, "just now"},   {1000, "1s ago"},      {59999, "59s ago"},
        {60000, "1m ago"}, {3599999, "59m ago"}, {3600000, "1h ago"}, {86399999, "23h ago"}, {86400000, "1d ago"}};
    for (const auto& c : cases)
        EXPECT_EQ(TurretStrip::spokenAge(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

TEST(TurretStrip, OnlyBoundChannelsGlowAndTooltipsSayWhy) {
    TurretStrip strip;
    EXPECT_TRUE(
        strip.tooltipFor(TurretStrip::Ship).startsWith(QStringLiteral("SHIP — nothing real feeds this channel yet")));

    strip.declarePending(TurretStrip::Alerts, QStringLiteral("a price alert firing"));
    // The channel is declared but not bound, so the strike leaves no trace: the level stays at
    // exactly zero and the decay timer does not start.
    strip.noteActivity(TurretStrip::Alerts, QStringLiteral("ES 5000"), 1.0);
    EXPECT_FALSE(strip.key(TurretStrip::Alerts).bound);
    EXPECT_EQ(strip.key(TurretStrip::Alerts).trail.level(), 0.0) << "activity on a pending channel is dropped";
    EXPECT_TRUE(strip.tooltipFor(TurretStrip::Alerts).contains(QStringLiteral("until its panel is open")));
    EXPECT_FALSE(strip.decayRunning());

    // Binding clears pending; a later declarePending leaves a bound channel alone.
    strip.bindChannel(TurretStrip::Alerts, QStringLiteral("a price alert firing"));
    // Were this call to take effect, the tooltip below would speak of "something else".
    strip.declarePending(TurretStrip::Alerts, QStringLiteral("something else"));
    EXPECT_TRUE(strip.key(TurretStrip::Alerts).bound);
    EXPECT_FALSE(strip.key(TurretStrip::Alerts).pending);
    EXPECT_EQ(strip.tooltipFor(TurretStrip::Alerts),
              QStringLiteral("ALERTS — lit by a price alert firing. Nothing has come through this session.\nPress to "
                             "open the channel."));

    // Internal names never reach the trader.
    strip.bindChannel(TurretStrip::Econ, QStringLiteral("EconCalendarWindow::refresh()"));
    EXPECT_TRUE(strip.tooltipFor(TurretStrip::Econ).startsWith(QStringLiteral("ECON — wired and reading.")));

    strip.noteActivity(TurretStrip::Alerts, QStringLiteral("ES crossed 5000"), 1.7);
    // The glow starts to fade as soon as it is struck, so the level is compared with a tolerance
    // and not for equality.
    EXPECT_NEAR(strip.key(TurretStrip::Alerts).trail.level(), 1.0, 0.05) << "strength is clamped to 1";
    EXPECT_TRUE(strip.decayRunning());
    const QString tip = strip.tooltipFor(TurretStrip::Alerts);
    // The first line holds the channel, the age and what lights it; the detail of the last
    // activity follows on its own line.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("ALERTS — just now · lit by a price alert firing\nES crossed 5000\n")))
        << tip.toStdString();

    // A weaker strike does not dim a brighter glow.
    strip.noteActivity(TurretStrip::Alerts, QString(), 0.3);
    EXPECT_GT(strip.key(TurretStrip::Alerts).trail.level(), 0.9);
    EXPECT_TRUE(strip.tooltipFor(TurretStrip::Alerts).contains(QStringLiteral("(no detail carried)")));
}

TEST(TurretStrip, DecayTimerStopsOnceTheGlowHasFaded) {
    TurretStrip strip;
    strip.bindChannel(TurretStrip::Brief, QStringLiteral("the day arc reaching a session mark"));
    // A faint strike starts close to the cut-off, which keeps the wait below short.
    strip.noteActivity(TurretStrip::Brief, QStringLiteral("LUNCH"), 0.05);
    EXPECT_TRUE(strip.decayRunning());
    // 0.05 falls below the 0.02 cut-off after about 1.3 half-lives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.decayRunning(); }, 3000));
    // Once under the cut-off the level is exactly zero, not merely small, and the timer has no
    // more work.
    EXPECT_EQ(strip.key(TurretStrip::Brief).trail.level(), 0.0);
}

// A crowded status bar narrows the strip below its natural width: the four keys share it
// equally and each still answers where it is drawn.
TEST(TurretStrip, ANarrowedStripSharesItsWidthAmongTheKeys) {
    TurretStrip strip;
    EXPECT_LT(strip.minimumSizeHint().width(), strip.sizeHint().width());
    strip.resize(strip.minimumSizeHint());
    const int kw = strip.shownKeyWidth();
    EXPECT_EQ(kw, TurretStrip::kNarrowestKey);
    QSignalSpy pressed(&strip, &TurretStrip::channelPressed);
    // Five pixels into the fourth key. The click must be matched against the narrowed width; with
    // the natural width this point would fall on an earlier key.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(kw * 3 + 5, 10));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<TurretStrip::Channel>(), TurretStrip::Econ);
    // The extra 40 pixels are not shared out among the keys.
    strip.resize(strip.sizeHint() + QSize(40, 0));
    EXPECT_EQ(strip.shownKeyWidth(), strip.keyWidth()) << "room to spare keeps the natural width";
}

TEST(TurretStrip, MouseAndKeyboardPressKeys) {
    TurretStrip strip;
    strip.resize(strip.sizeHint());
    EXPECT_GE(strip.keyWidth(), 56);
    // The natural size is four keys side by side, 20 pixels high.
    EXPECT_EQ(strip.sizeHint(), QSize(4 * strip.keyWidth(), 20));
    const int kw = strip.keyWidth();
    QSignalSpy pressed(&strip, &TurretStrip::channelPressed);

    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(kw * 2 + 5, 10));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<TurretStrip::Channel>(), TurretStrip::Brief);

    // Pressing on SHIP and releasing on ALERTS cancels.
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(kw + 5, 10));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(strip.focusIndex(), 0);

    const struct {
        Qt::Key key;
        int focusAfter;
    } steps[] = {{Qt::Key_Left, 3}, {Qt::Key_Right, 0}, {Qt::Key_Right, 1}};
    // The focus wraps at both ends: Left from 0 goes to 3, Right from 3 returns to 0, and one more
    // Right reaches 1.
    for (const auto& s : steps) {
        QTest::keyClick(&strip, s.key);
        EXPECT_EQ(strip.focusIndex(), s.focusAfter);
    }
    // Return presses the focused key, now index 1, which is Alerts.
    QTest::keyClick(&strip, Qt::Key_Return);
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed.at(1).at(0).value<TurretStrip::Channel>(), TurretStrip::Alerts);
}
