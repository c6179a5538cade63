// The morning packet's rules on their inputs: the overnight range and volume multiple (refused
// when its day does not hold the last price), the prior session, the open's UTC label across daylight saving time, the streak, the levels
// graded overnight, the release slots, the calendar reply and the once-a-weekday opening.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>
#include <utility>
#include <vector>

#include "Sandbox.h"
#include "briefing/MorningPacketFixture.h"
#include "briefing/MorningPacketWindow.h"
#include "selftest/FixedClock.h"

using namespace quorvane;
using Row = MorningPacketWindow::RecapRow;

namespace {

constexpr int64_t kDay = 86400;

int64_t dayOf(int y, int m, int d) { return QDate(1970, 1, 1).daysTo(QDate(y, m, d)); }

int64_t utcSec(int y, int m, int d, int hour, int minute) {
    return QDateTime(QDate(y, m, d), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

QuorvaneBar bar(int64_t time, double low, double high, double volume) {
    QuorvaneBar b{};
    b.time = time;
    b.open = low;
    b.close = high;
    b.low = low;
    b.high = high;
    b.volume = volume;
    return b;
}

// Three days of the fixture's session bars ending on `lastDay`, today's `todayBars` long.
std::vector<QuorvaneBar> threeSessions(int64_t lastDay, int todayBars) {
    std::vector<QuorvaneBar> bars;
    const int counts[] = {40, 40, todayBars};
    for (int k = 0; k < 3; ++k) {
        const auto day = packetfixture::sessionBars((lastDay - 2 + k) * kDay, counts[k], 5000 + 20 * k, 0.5);
        bars.insert(bars.end(), day.begin(), day.end());
    }
    return bars;
}

RoundTripTrade closedTrip(double net) {
    RoundTripTrade t;
    t.closeMs = 1;
    t.netPnl = net;
    return t;
}

class PinnedClock : public ::testing::Test {
protected:
    void TearDown() override { fixedNowMsRef() = 0; }
};

} // namespace

// Every prior day with the same volume profile as the overnight window gives a multiple of
// exactly 1.0; the range is the overnight bars' own.
TEST(MorningPacketRecap, SymmetricDaysGiveAVolumeMultipleOfOne) {
    const int64_t day = dayOf(2026, 7, 15);
    const std::vector<QuorvaneBar> bars = threeSessions(day, 25);
    Row row;
    MorningPacketWindow::recapFrom(bars, {}, row);
    ASSERT_TRUE(row.hasData);
    EXPECT_NEAR(row.vx, 1.0, 1e-12);
    double high = 0;
    double low = 1e18;
    for (std::size_t i = bars.size() - 25; i < bars.size(); ++i) {
        high = std::max(high, bars[i].high);
        low = std::min(low, bars[i].low);
    }
    EXPECT_DOUBLE_EQ(row.onh, high);
    EXPECT_DOUBLE_EQ(row.onl, low);
    EXPECT_DOUBLE_EQ(row.last, bars.back().close);
    // The prior session is yesterday's 40 bars, its close the last of them.
    EXPECT_DOUBLE_EQ(row.pdc, bars[79].close);
    EXPECT_GT(row.pdh, row.pdl);
}

// A stamp in milliseconds is the same bar: the day, the window and the multiple come out as
// from seconds (read as seconds, a millisecond stamp lands thousands of years away).
// An intraday answer's bar without its time or one of its four prices (null, a text, left out),
// or whose high is under its low, is left out, never recapped at a price of 0 or a low above the
// high; a whole bar without its volume stays.
TEST(MorningPacketRecap, AnIntradayBarWithoutItsPricesIsLeftOut) {
    const auto bar = [](double time, QJsonValue low, QJsonValue close) {
        QJsonObject o{{"time", time}, {"open", 5000}, {"high", 5004}, {"volume", 10}};
        for (const auto& [name, value] : {std::pair{"low", low}, std::pair{"close", close}})
            if (!value.isUndefined())
                o.insert(QLatin1String(name), value);
        return o;
    };
    const QJsonArray rows{bar(1786440000, 4998, 5001),
                          bar(1786440060, QJsonValue::Null, 5002),
                          bar(1786440120, 4999, QJsonValue(QJsonValue::Undefined)),
                          bar(1786440180, QStringLiteral("4997"), 5003),
                          bar(0, 4996, 5004),
                          bar(1786440200, 5006, 5004), // a high under its low: no range holds it
                          QJsonObject{{"time", 1786440240}, {"open", 5001}, {"high", 5005}, {"low", 5000}, {"close", 5004}}};
    const std::vector<QuorvaneBar> bars =
        MorningPacketWindow::intradayBars(QJsonDocument(QJsonObject{{"ohlc", rows}}).toJson(QJsonDocument::Compact));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].time, 1786440000);
    EXPECT_DOUBLE_EQ(bars[0].low, 4998);
    EXPECT_EQ(bars[1].time, 1786440240);
    EXPECT_DOUBLE_EQ(bars[1].close, 5004);
    EXPECT_DOUBLE_EQ(bars[1].volume, 0);
    EXPECT_TRUE(MorningPacketWindow::intradayBars("<html>").empty());
}

TEST(MorningPacketRecap, MillisecondStampsReadAsTheSameBars) {
    const int64_t day = dayOf(2026, 7, 15);
    std::vector<QuorvaneBar> seconds = threeSessions(day, 25);
    std::vector<QuorvaneBar> millis = seconds;
    for (QuorvaneBar& b : millis)
        b.time *= 1000;
    Row a;
    Row b;
    MorningPacketWindow::recapFrom(seconds, {}, a);
    MorningPacketWindow::recapFrom(millis, {}, b);
    EXPECT_NEAR(b.vx, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(a.pdh, b.pdh);
    EXPECT_DOUBLE_EQ(a.pdl, b.pdl);
    EXPECT_DOUBLE_EQ(a.pdc, b.pdc);
    EXPECT_DOUBLE_EQ(a.onh, b.onh);
    EXPECT_DOUBLE_EQ(a.onl, b.onl);
    EXPECT_EQ(MorningPacketWindow::utcDayOf(seconds.back().time * 1000), day);
}

// The overnight window ends at 09:30 New York, 13:30Z in summer and 14:30Z in winter: a day
// whose first bar is already at or after it has no overnight range and no multiple.
TEST(MorningPacketRecap, NoOvernightWhenTheDayStartsAtTheCashOpen) {
    struct Case {
        int y, m, d, hour, minute;
        bool overnight;
    };
    const Case cases[] = {
        {2026, 7, 15, 13, 30, false}, {2026, 7, 15, 13, 29, true}, {2026, 1, 15, 14, 30, false},
        {2026, 1, 15, 13, 30, true},  {2026, 1, 15, 15, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2 %3:%4").arg(c.m).arg(c.d).arg(c.hour).arg(c.minute).toStdString());
        const int64_t day = dayOf(c.y, c.m, c.d);
        std::vector<QuorvaneBar> bars;
        for (int k = 2; k >= 1; --k)
            for (int i = 0; i < 10; ++i)
                bars.push_back(bar((day - k) * kDay + 3600 * i, 100, 101, 10));
        const int64_t first = utcSec(c.y, c.m, c.d, c.hour, c.minute);
        for (int i = 0; i < 3; ++i)
            bars.push_back(bar(first + 600 * i, 100, 102, 10));
        Row row;
        MorningPacketWindow::computeOvernight(bars, row);
        EXPECT_EQ(!std::isnan(row.onh), c.overnight);
        EXPECT_EQ(!std::isnan(row.vx), c.overnight);
    }
}

// Fewer than two earlier days that traded, or no overnight volume, leave the multiple unset; a
// flat prior day publishes its close but no high or low.
TEST(MorningPacketRecap, MultipleNeedsTwoDaysAndAFlatDayPublishesNoRange) {
    const int64_t day = dayOf(2026, 7, 15);
    std::vector<QuorvaneBar> oneDay;
    for (int i = 0; i < 5; ++i)
        oneDay.push_back(bar((day - 1) * kDay + 3600 * i, 100, 100, 10));
    for (int i = 0; i < 4; ++i)
        oneDay.push_back(bar(day * kDay + 3600 * i, 99, 103, 10));
    Row row;
    MorningPacketWindow::recapFrom(oneDay, {}, row);
    EXPECT_TRUE(std::isnan(row.vx)) << "one prior day only";
    EXPECT_TRUE(std::isnan(row.pdh));
    EXPECT_TRUE(std::isnan(row.pdl));
    EXPECT_DOUBLE_EQ(row.pdc, 100);
    EXPECT_DOUBLE_EQ(row.onh, 103);

    std::vector<QuorvaneBar> quiet = threeSessions(day, 25);
    for (std::size_t i = quiet.size() - 25; i < quiet.size(); ++i)
        quiet[i].volume = 0;
    Row q;
    MorningPacketWindow::recapFrom(quiet, {}, q);
    EXPECT_TRUE(std::isnan(q.vx)) << "no overnight volume";
}

// A daily series carries the prior day; the overnight comes from the packet's 5-minute series,
// and a symbol without its own series is read from the 5-minute series alone.
TEST(MorningPacketRecap, ThePacketsOwnSeriesFillsTheOvernight) {
    const int64_t day = dayOf(2026, 7, 15);
    const std::vector<QuorvaneBar> intraday = threeSessions(day, 25);
    // The daily bar of today closes where the 5-minute series last traded.
    const double last = intraday.back().close;
    const std::vector<QuorvaneBar> daily = {bar((day - 1) * kDay, 4990, 5030, 1000),
                                            bar(day * kDay, last - 5, last, 500)};
    Row row;
    MorningPacketWindow::recapFrom(daily, intraday, row);
    EXPECT_DOUBLE_EQ(row.pdh, 5030);
    EXPECT_DOUBLE_EQ(row.pdl, 4990);
    EXPECT_DOUBLE_EQ(row.last, last);
    EXPECT_NEAR(row.vx, 1.0, 1e-12);
    Row alone;
    MorningPacketWindow::recapFrom({}, intraday, alone);
    EXPECT_TRUE(alone.hasData);
    EXPECT_DOUBLE_EQ(alone.last, intraday.back().close);
    Row none;
    MorningPacketWindow::recapFrom({}, {}, none);
    EXPECT_FALSE(none.hasData);
    EXPECT_TRUE(std::isnan(none.last));
}

// The overnight range and multiple are read from the series' own day, which must hold the last
// price. A series that never came near it is another feed's bars at another price: the
// packet's 5-minute bars at 304 under a quote of 21 (the stand-in's index before its bars
// followed its level) showed LAST 21.35 with an O/N RANGE of 304.49 - 304.99.
TEST(MorningPacketRecap, ARangeThatDoesNotHoldTheLastPriceIsRefused) {
    const int64_t day = dayOf(2026, 7, 15);
    const std::vector<QuorvaneBar> intraday = threeSessions(day, 25); // today's 25 bars, all before the open
    Row reference;
    MorningPacketWindow::computeOvernight(intraday, reference);
    ASSERT_FALSE(std::isnan(reference.onh));
    const double onl = reference.onl, onh = reference.onh;
    const struct {
        const char* what;
        double last;
        bool kept;
    } cases[] = {
        {"a quote of another level", 21.35, false},
        {"a cent under the low", onl - 0.01, false},
        {"the low itself", onl, true},
        {"inside", (onl + onh) / 2, true},
        {"the high itself", onh, true},
        {"a cent over the high", onh + 0.01, false},
    };
    for (const auto& c : cases) {
        const std::vector<QuorvaneBar> daily = {bar((day - 1) * kDay, c.last - 3, c.last + 3, 1000),
                                                bar(day * kDay, c.last - 1, c.last, 500)};
        Row row;
        MorningPacketWindow::recapFrom(daily, intraday, row);
        EXPECT_DOUBLE_EQ(row.last, c.last) << c.what;
        EXPECT_EQ(!std::isnan(row.onh) && !std::isnan(row.onl), c.kept) << c.what;
        EXPECT_EQ(!std::isnan(row.vx), c.kept) << c.what;
        EXPECT_FALSE(std::isnan(row.pdc)) << c.what << ": the prior day is the quote's own";
    }

    // One series that rallied past its overnight high after the open keeps its range: the day
    // it traces holds the last price.
    std::vector<QuorvaneBar> rally = intraday;
    const int64_t open = MorningPacketWindow::rthOpenSecs(day);
    for (int i = 0; i < 4; ++i)
        rally.push_back(bar(open + 1800 * i, onh + 5 * i, onh + 5 * (i + 1), 800));
    Row row;
    MorningPacketWindow::recapFrom(rally, {}, row);
    EXPECT_GT(row.last, onh);
    EXPECT_DOUBLE_EQ(row.onh, onh);
    EXPECT_DOUBLE_EQ(row.onl, onl);
}

TEST(MorningPacketRecap, TheOpenInUtcFollowsNewYorkDaylightSavingTime) {
    struct Case {
        int y, m, d;
        const char* label;
    };
    const Case cases[] = {{2026, 7, 15, "13:30Z"}, {2026, 1, 15, "14:30Z"},  {2026, 3, 6, "14:30Z"},
                          {2026, 3, 9, "13:30Z"},  {2026, 10, 30, "13:30Z"}, {2026, 11, 2, "14:30Z"}};
    for (const Case& c : cases) {
        const int64_t day = dayOf(c.y, c.m, c.d);
        EXPECT_EQ(MorningPacketWindow::rthOpenZLabel(day), QLatin1String(c.label)) << c.m << "-" << c.d;
        EXPECT_EQ(MorningPacketWindow::rthOpenSecs(day) - day * kDay,
                  QString::fromLatin1(c.label).startsWith("13") ? 48600 : 52200);
    }
}

TEST(MorningPacketTraderState, TheStreakCountsClosedResultsNewestFirst) {
    RoundTripTrade open;
    open.closeMs = 0;
    open.netPnl = -500;
    struct Case {
        QList<RoundTripTrade> trips;
        int streak;
    };
    const Case cases[] = {
        {{closedTrip(10), closedTrip(0), closedTrip(20), closedTrip(-5)}, 2},
        {{open, closedTrip(-1), closedTrip(-2), closedTrip(3)}, -2},
        {{closedTrip(0), closedTrip(0)}, 0},
        {{}, 0},
        {{closedTrip(5), closedTrip(-5), closedTrip(5)}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MorningPacketWindow::streakOf(c.trips), c.streak);
}

TEST(MorningPacketTraderState, AnOpenTripIsItsNetQuantityAtTheAverageEntry) {
    RoundTripTrade t;
    t.symbol = QStringLiteral("ES");
    t.direction = 1;
    t.entryFills = {TradeFill{0, 6000, 2}, TradeFill{0, 6006, 1}};
    t.exitFills = {TradeFill{0, 6010, -1}};
    t.netPnl = 42;
    const MorningPacketWindow::PositionRow row = MorningPacketWindow::positionOf(t);
    EXPECT_EQ(row.quantity, 2);
    EXPECT_DOUBLE_EQ(row.averageEntry, 6002);
    EXPECT_DOUBLE_EQ(row.netPnl, 42);
}

// Touches between the window start (midnight UTC, or later when the level or its record
// begins later) and the open grade a level; a level created at 02:00Z and held at 03:00Z is
// held with a partial cover.
TEST(MorningPacketLevels, LevelsAreGradedOnTheirOvernightTouches) {
    const int64_t day = dayOf(2026, 7, 15);
    const int64_t midnightMs = day * kDay * 1000;
    const int64_t nowMs = midnightMs + 12 * 3600000;
    const auto level = [&](int64_t id, double price, int64_t createdMs) {
        LevelObject l;
        l.id = id;
        l.symbol = QStringLiteral("ES");
        l.price1 = price;
        l.createdMs = createdMs;
        return l;
    };
    const auto touch = [](int64_t ms, TouchKind kind, double reaction) {
        LevelTouchRow t;
        t.tsMs = ms;
        t.kind = kind;
        t.reactionTicks = reaction;
        return t;
    };
    LevelObject muted = level(5, 6200, midnightMs - 86400000);
    muted.muted = true;
    LevelObject zone = level(6, 6300, midnightMs - 86400000);
    zone.kind = LevelKind::Zone;
    const QList<LevelObject> levels = {
        level(1, 6000, midnightMs + 2 * 3600000),  // created 02:00Z
        level(2, 5950, midnightMs - 86400000),     // older: the whole night counts
        level(3, 6100, midnightMs - 86400000),     // touched only after the open
        level(4, 6150, midnightMs - 7 * 86400000), // untouched for a week: dead
        muted,
        zone,
    };
    QHash<qint64, LevelTouchSummary> summaries;
    LevelTouchSummary old;
    old.lastTouchMs = midnightMs - 6 * 86400000;
    summaries.insert(4, old);
    const QHash<int64_t, QList<LevelTouchRow>> touches = {
        {1, {touch(midnightMs + 3 * 3600000, TouchKind::Respected, 14)}},
        {2, {touch(midnightMs + 4 * 3600000, TouchKind::Broken, 0), touch(midnightMs + 3600000, TouchKind::Retest, 6)}},
        {3, {touch(midnightMs + 15 * 3600000, TouchKind::Broken, 3)}},
        {5, {touch(midnightMs + 3600000, TouchKind::Broken, 3)}},
    };
    const auto grades = MorningPacketWindow::gradeLevels(
        QStringLiteral("ES"), levels, summaries, [&](int64_t id, int) { return touches.value(id); }, nowMs);
    EXPECT_EQ(grades.active, 4) << "muted levels and zones are not scored";
    EXPECT_EQ(grades.dead, 1);
    ASSERT_EQ(grades.rows.size(), 2);
    QVector<MorningPacketWindow::LevelRow> rows = grades.rows;
    MorningPacketWindow::sortLevelRows(rows);
    EXPECT_EQ(rows[0].price, 5950);
    EXPECT_EQ(rows[0].status, 2);
    EXPECT_TRUE(rows[0].retested);
    EXPECT_FALSE(rows[0].partialCover);
    EXPECT_DOUBLE_EQ(rows[0].maxReaction, 6);
    EXPECT_EQ(rows[1].price, 6000);
    EXPECT_EQ(rows[1].status, 1);
    EXPECT_TRUE(rows[1].partialCover);
    EXPECT_DOUBLE_EQ(rows[1].maxReaction, 14);
}

TEST(MorningPacketCalendar, ReleaseNamesGetTheirTypicalTimes) {
    const struct {
        const char* name;
        const char* time;
    } cases[] = {{"FOMC Statement", "14:00"},
                 {"ADP Employment after FOMC", "14:00"},
                 {"Beige Book", "14:00"},
                 {"ADP Employment Change", "08:15"},
                 {"Existing Home Sales", "10:00"},
                 {"Michigan Sentiment", "10:00"},
                 {"Consumer Confidence", "10:00"},
                 {"ISM Manufacturing PMI", "10:00"},
                 {"Consumer Price Index (CPI)", "08:30"},
                 {"fomc minutes", "08:30"}};
    for (const auto& c : cases)
        EXPECT_EQ(MorningPacketWindow::typicalReleaseTime(QString::fromLatin1(c.name)), QLatin1String(c.time))
            << c.name;
}

TEST(MorningPacketCalendar, TodayFirstThenAheadUpToFourteen) {
    const QDate today(2026, 7, 15);
    QJsonArray events;
    const auto add = [&](int days, const QString& name, const char* importance) {
        events.append(QJsonObject{
            {"date", today.addDays(days).toString("yyyy-MM-dd")}, {"name", name}, {"importance", importance}});
    };
    add(0, "Retail Sales", "high");
    add(0, "Existing Home Sales", "medium");
    add(-1, "Yesterday's CPI", "high");
    add(1, "", "high");
    events.append(QJsonObject{{"date", "not a date"}, {"name", "PPI"}});
    for (int i = 0; i < 20; ++i)
        add(1 + i % 5, QStringLiteral("Later %1").arg(i, 2, 10, QLatin1Char('0')), "medium");
    const auto reply =
        MorningPacketWindow::parseCalendar(QJsonDocument(QJsonObject{{"events", events}}).toJson(), today);
    ASSERT_TRUE(reply.object);
    EXPECT_EQ(reply.today, 2);
    EXPECT_EQ(reply.highToday, 1);
    ASSERT_EQ(reply.events.size(), 14);
    EXPECT_EQ(reply.events[0].name, QStringLiteral("Retail Sales")) << "08:30 before 10:00";
    EXPECT_EQ(reply.events[1].name, QStringLiteral("Existing Home Sales"));
    EXPECT_TRUE(reply.events[0].today);
    EXPECT_FALSE(reply.events[2].today);
    for (int i = 3; i < reply.events.size(); ++i)
        EXPECT_LE(reply.events[i - 1].date, reply.events[i].date);

    const auto notObject = MorningPacketWindow::parseCalendar("[1,2]", today);
    EXPECT_FALSE(notObject.object);
    EXPECT_EQ(notObject.failure, QStringLiteral("bad json"));
    const auto refused = MorningPacketWindow::parseCalendar(R"({"error":"calendar down"})", today);
    EXPECT_FALSE(refused.object);
    EXPECT_EQ(refused.failure, QStringLiteral("calendar down"));
}

// Once a weekday: never on a Saturday or Sunday or a US market holiday, and not again on the day
// it was surfaced.
TEST_F(PinnedClock, ThePacketOpensItselfOncePerWeekday) {
    testkit::Sandbox sandbox;
    const auto noon = [](int y, int m, int d) {
        return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    };
    fixedNowMsRef() = noon(2026, 7, 18); // a Saturday
    EXPECT_FALSE(MorningPacketWindow::shouldAutoOpenToday());
    fixedNowMsRef() = noon(2026, 7, 19); // Sunday
    EXPECT_FALSE(MorningPacketWindow::shouldAutoOpenToday());
    fixedNowMsRef() = noon(2026, 7, 20); // Monday
    EXPECT_TRUE(MorningPacketWindow::shouldAutoOpenToday());
    MorningPacketWindow::markShownToday();
    EXPECT_FALSE(MorningPacketWindow::shouldAutoOpenToday());
    EXPECT_EQ(QSettings().value(MorningPacketWindow::kLastShownKey).toString(), QStringLiteral("2026-07-20"));
    fixedNowMsRef() = noon(2026, 7, 21);
    EXPECT_TRUE(MorningPacketWindow::shouldAutoOpenToday());
    // What a clock set back leaves stored: a later day within a week was had; one further off, or
    // a text that is no date, is a clock or a file not to be trusted, and the packet opens.
    const struct {
        const char* stored;
        bool opens;
    } stored[] = {{"2026-07-22", false}, {"2026-07-28", false}, {"2026-07-29", true}, {"someday", true}};
    for (const auto& st : stored) {
        QSettings().setValue(MorningPacketWindow::kLastShownKey, st.stored);
        EXPECT_EQ(MorningPacketWindow::shouldAutoOpenToday(), st.opens) << st.stored;
    }
    // No US cash session, no packet before it: the exchange's full-day holidays on weekdays. A
    // half day has its open, and its packet.
    const struct {
        QDate day;
        bool opens;
        const char* what;
    } days[] = {
        {QDate(2026, 7, 3), false, "Independence Day observed on the Friday"},
        {QDate(2026, 11, 26), false, "Thanksgiving"},
        {QDate(2026, 11, 27), true, "the half day after it"},
        {QDate(2026, 12, 24), true, "Christmas Eve, a half day"},
        {QDate(2026, 12, 25), false, "Christmas"},
        {QDate(2027, 1, 1), false, "New Year's Day"},
        {QDate(2027, 1, 4), true, "the first session of the year"},
        {QDate(2027, 3, 26), false, "Good Friday"},
    };
    for (const auto& d : days) {
        fixedNowMsRef() = noon(d.day.year(), d.day.month(), d.day.day());
        EXPECT_EQ(MorningPacketWindow::shouldAutoOpenToday(), d.opens) << d.what;
    }
}
