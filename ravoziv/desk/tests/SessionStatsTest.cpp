// Session statistics: the roll at 22:00 UTC, the short-session filter, VWAP and the initial
// balance worked by hand, ms times; the panel's empty words, its rows and the flash of a new high.
#include "desk/SessionLevels.h"
#include "desk/SessionStatsWindow.h"

#include "DeskTestKit.h"
#include "LocaleScope.h"
#include "MachineClock.h"
#include "PaintedCaptionFit.h"
#include "ReadingOrder.h"
#include "core/Translation.h"
#include "desk/DeskBars.h"
#include "engine_bridge/EngineHandle.h"
#include "selftest/FixedClock.h"
#include "render/tests/TextRecorder.h"

#include <QApplication>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

// 2026-08-11 00:00 UTC
constexpr std::int64_t kDay0 = 1786406400;

QuorvaneBar bar(std::int64_t time, double low, double high, double close, double volume) {
    QuorvaneBar b{};
    b.time = time;
    b.open = low;
    b.low = low;
    b.high = high;
    b.close = close;
    b.volume = volume;
    return b;
}

// `count` one-minute bars from `start`, all 100..101.
void minutes(std::vector<QuorvaneBar>& bars, std::int64_t start, int count) {
    for (int i = 0; i < count; ++i)
        bars.push_back(bar(start + 60 * i, 100, 101, 100.5, 10));
}

} // namespace

TEST(SessionLevelsMath, TheRollAtTwentyTwoAndTheLabelsDate) {
    std::vector<QuorvaneBar> bars;
    bars.push_back(bar(kDay0 + 21 * 3600 + 59 * 60, 10, 12, 11, 1)); // 21:59
    bars.push_back(bar(kDay0 + 22 * 3600, 20, 22, 21, 1));          // 22:00: the next session
    const auto rows = sessionLevels(bars, 22, kDay0 + 23 * 3600);
    ASSERT_EQ(rows.size(), 2u) << "two sessions of one bar each: the median is 1";
    EXPECT_TRUE(rows[0].today);
    EXPECT_DOUBLE_EQ(rows[0].high, 22);
    EXPECT_EQ(rows[0].date, QDate(2026, 8, 12)) << "dated by the next calendar day";
    EXPECT_FALSE(rows[1].today);
    EXPECT_EQ(rows[1].date, QDate(2026, 8, 11));
    // Crypto's day is the UTC calendar day: both bars are one session.
    EXPECT_EQ(sessionLevels(bars, 0, kDay0).size(), 1u);
}

TEST(SessionLevelsMath, MedianFilterVwapAndInitialBalance) {
    std::vector<QuorvaneBar> bars;
    minutes(bars, kDay0 - 3 * 86400, 100);
    minutes(bars, kDay0 - 2 * 86400, 100);
    minutes(bars, kDay0 - 86400, 3);
    minutes(bars, kDay0, 100);
    auto rows = sessionLevels(bars, 0, kDay0);
    ASSERT_EQ(rows.size(), 3u) << "the 3-bar session is dropped against the median 100";
    minutes(bars, kDay0 + 86400, 3);
    rows = sessionLevels(bars, 0, kDay0 + 86400);
    ASSERT_EQ(rows.size(), 4u) << "the newest session stays however short";
    EXPECT_TRUE(rows[0].today);

    // VWAP of the typical price by hand: (1+2+1.5)/3 × 10 and (2+4+3)/3 × 30 over 40.
    std::vector<QuorvaneBar> day;
    day.push_back(bar(kDay0, 1, 2, 1.5, 10));
    day.push_back(bar(kDay0 + 3000, 2, 4, 3, 30));
    day.push_back(bar(kDay0 + 3600, 0.5, 9, 2, 0)); // opens the second hour: outside the balance
    const auto one = sessionLevels(day, 0, kDay0);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].vwap, (1.5 * 10 + 3 * 30) / 40.0, 1e-12);
    EXPECT_DOUBLE_EQ(one[0].ibHigh, 4);
    EXPECT_DOUBLE_EQ(one[0].ibLow, 1);
    EXPECT_DOUBLE_EQ(one[0].high, 9);
    EXPECT_DOUBLE_EQ(one[0].range, 8.5);
    // Nothing traded: the last close.
    const auto dry = sessionLevels({bar(kDay0, 1, 2, 1.25, 0)}, 0, kDay0);
    EXPECT_DOUBLE_EQ(dry[0].vwap, 1.25);

    // Milliseconds give the same sessions.
    std::vector<QuorvaneBar> ms = bars;
    for (QuorvaneBar& b : ms)
        b.time *= 1000;
    const auto inMs = sessionLevels(ms, 0, kDay0 + 86400);
    ASSERT_EQ(inMs.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(inMs[i].day, rows[i].day);
}

TEST(SessionLevelsMath, OnlyTheNewestSix) {
    std::vector<QuorvaneBar> bars;
    for (int d = 9; d >= 0; --d)
        minutes(bars, kDay0 - d * 86400, 5);
    const auto rows = sessionLevels(bars, 0, kDay0);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.back().day, kDay0 / 86400 - 5);
}

namespace {

class SessionStatsPanel : public DeskTest {
protected:
    // The panel on `symbol`, shown at its size and painted once: the first paint starts the wait.
    static void showOn(SessionStatsWindow& panel, const QString& symbol) {
        panel.onSymbolChanged(symbol);
        panel.resize(700, 300);
        panel.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SessionStatsPanel, EmptyWordsThenRowsAndTheFlashOfANewHigh) {
    EngineHandle engine;
    SessionStatsWindow panel(&engine, nullptr);
    panel.setSteadyClockForTest([] { return fixedNowMsRef(); }); // the wait is the time the test lets pass
    showOn(panel, QStringLiteral("DESKSS"));
    QImage img = shot(panel);
    EXPECT_TRUE(panel.rows().empty());
    EXPECT_GT(countNear(img, QRect(0, 0, 700, 22), kTextMuted, 40), 5) << "LOADING";
    fixedNowMsRef() += 13000;
    img = shot(panel);
    EXPECT_EQ(countNear(img, QRect(0, 0, 700, 22), kTextMuted, 20), 0) << "NO BARS in the dimmed colour";

    std::vector<QuorvaneBar> bars;
    const std::int64_t now = fixedNowMsRef() / 1000;
    for (int d = 3; d >= 0; --d)
        minutes(bars, now - d * 86400 - 3000, 40);
    engine.ingestBars(deskBarKey(QStringLiteral("DESKSS")), bars);
    panel.recompute();
    ASSERT_EQ(panel.rows().size(), 4u);
    EXPECT_EQ(panel.rows()[0].label, QStringLiteral("Today"));
    EXPECT_FALSE(panel.flashTimerActive()) << "a first sight does not flash";
    img = shot(panel);
    EXPECT_GT(countNear(img, QRect(128, 40, 66, 80), kLong, 40), 5) << "HOD column";
    EXPECT_GT(countNear(img, QRect(198, 40, 66, 80), kShort, 40), 5) << "LOD column";

    // The same bars again move nothing; a new high today flashes its row long.
    panel.recompute();
    EXPECT_EQ(panel.flashUntil(QStringLiteral("Today:hod")), 0);
    engine.ingestBars(deskBarKey(QStringLiteral("DESKSS")), {bar(now + 60, 100, 101.25, 101, 10)});
    panel.recompute();
    EXPECT_EQ(panel.flashUntil(QStringLiteral("Today:hod")), fixedNowMsRef() + 120);
    EXPECT_EQ(panel.flashDirection(QStringLiteral("Today:hod")), 1);
    EXPECT_TRUE(panel.flashTimerActive());
    const QImage flashing = shot(panel);
    fixedNowMsRef() += 200;
    panel.onFlashTick();
    EXPECT_FALSE(panel.flashTimerActive());
    const QImage settled = shot(panel);
    const QRect firstRow(10, 60, 100, 17);
    EXPECT_NE(flashing.copy(firstRow), settled.copy(firstRow)) << "the tint is gone after 120 ms";
}

// On an Arabic desk the levels read from the right: the session's column at the right edge, the
// low-to-high bar at the left; an English desk has them the other way.
// The 12 s a panel without bars says LOADING before NO BARS are the machine's time: with its
// clock set forward an hour the panel said NO BARS at once, and set back it said LOADING for the
// hour.
TEST_F(SessionStatsPanel, TheWaitForBarsIgnoresAStepOfTheMachineClock) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    EngineHandle engine;
    SessionStatsWindow panel(&engine, nullptr);
    showOn(panel, QStringLiteral("DESKSTEP"));
    ASSERT_GT(countNear(shot(panel), QRect(0, 0, 700, 22), kTextMuted, 40), 5) << "LOADING";
    const testkit::MachineClockStep forward(3600000);
    EXPECT_GT(countNear(shot(panel), QRect(0, 0, 700, 22), kTextMuted, 40), 5) << "still LOADING";
}

// A panel waiting for bars, the machine's clock set back an hour two seconds later, the panel next
// painted an hour on: the wait is an hour of the machine's time and the panel says NO BARS. Dated
// by the span of the wall clock it fell in, the wait's start read two seconds old, and LOADING.
TEST_F(SessionStatsPanel, AWaitFirstAgedLongAfterTheClockIsSetBackIsItsWholeLength) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    fixedNowMsRef() = 0; // the machine's own clock, as a trader's panel reads it
    EngineHandle engine;
    SessionStatsWindow panel(&engine, nullptr);
    std::int64_t steadyMs = 4000000;
    panel.setSteadyClockForTest([&] { return steadyMs; });
    showOn(panel, QStringLiteral("DESKBACK"));
    ASSERT_GT(countNear(shot(panel), QRect(0, 0, 700, 22), kTextMuted, 40), 5) << "LOADING";
    steadyMs += 2000;
    const testkit::MachineClockStep back(-3600000);
    steadyMs += 3600000;
    EXPECT_EQ(countNear(shot(panel), QRect(0, 0, 700, 22), kTextMuted, 20), 0) << "NO BARS in the dimmed colour";
}

TEST_F(SessionStatsPanel, AnArabicDeskReadsTheLevelsFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    EngineHandle engine;
    std::vector<QuorvaneBar> bars;
    const std::int64_t now = fixedNowMsRef() / 1000;
    for (int d = 2; d >= 0; --d)
        minutes(bars, now - d * 86400 - 3000, 40);
    engine.ingestBars(deskBarKey(QStringLiteral("DESKSS")), bars);
    for (const bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        SessionStatsWindow panel(&engine, nullptr);
        panel.onSymbolChanged(QStringLiteral("DESKSS"));
        panel.resize(700, 300);
        panel.recompute();
        ASSERT_FALSE(panel.rows().empty());
        const std::optional<double> apart = testkit::headsApart(&panel, tr_("Session"), tr_("Lo->Hi"));
        ASSERT_TRUE(apart.has_value());
        EXPECT_EQ(*apart > 0, arabic) << *apart;
    }
    engine.ingestBars(deskBarKey(QStringLiteral("DESKSS")), {});
}

// Each symbol's levels in its own tick: a coin under a cent, a euro contract's five decimals, a
// bond's 32nds, a stock index's quarters. A flat two decimals painted SHIB's whole table "0.00".
TEST_F(SessionStatsPanel, LevelsReadInTheSymbolsOwnTick) {
    struct Case {
        const char* symbol;
        double low, high, close;
        QStringList shown;
    };
    const Case cases[] = {
        {"SHIBUSDT", 0.000012, 0.0000126, 0.0000123, {"0.00001260", "0.00001200", "0.00000060"}},
        {"6E", 1.08505, 1.09125, 1.0881, {"1.09125", "1.08505", "0.00620"}},
        {"ZN", 110.25, 110.5, 110.375, {"110'16", "110'08", "0'08"}},
        {"ES", 5000, 5012.25, 5006.5, {"5012.25", "5000.00", "12.25"}},
    };
    const std::int64_t now = fixedNowMsRef() / 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        std::vector<QuorvaneBar> bars;
        for (int i = 0; i < 40; ++i)
            bars.push_back(bar(now - 3000 + 60 * i, c.low, c.high, c.close, 10));
        ingestBars(symbol, bars);
        EngineHandle engine;
        SessionStatsWindow panel(&engine, nullptr);
        panel.onSymbolChanged(symbol);
        panel.resize(700, 300);
        panel.show();
        QApplication::processEvents();
        panel.recompute();
        ASSERT_EQ(panel.rows().size(), 1u);
        const QStringList texts = testing_support::renderedTexts(panel).all();
        for (const QString& s : c.shown)
            EXPECT_TRUE(texts.contains(s)) << s.toStdString() << ": " << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("0.00"))) << texts.join('|').toStdString();
        const QStringList misfits = testkit::misfitCaptions(&panel);
        EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
    }
}
