// The display clock: daylight-saving boundaries of the fixed session rules, an hourly sweep
// of every path that applies the New York rule against the system's zone data, suffixes,
// header tokens and the generation counter.
#include "core/DisplayClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>

namespace quorvane {
namespace {

long utc(int y, int mo, int d, int h, int mi, int s) {
    return long(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch());
}

class ClockScope : public ::testing::Test {
protected:
    ~ClockScope() override { setDisplayClock(DisplayTzMode::Exchange, {}); }
};

TEST(SessionRules, Boundaries) {
    struct Case {
        SessionTz zone;
        long t;
        long offset;
    };
    const Case cases[] = {
        {SessionTz::NewYork, utc(2007, 3, 11, 6, 59, 59), -18000},
        {SessionTz::NewYork, utc(2007, 3, 11, 7, 0, 0), -14400},
        {SessionTz::NewYork, utc(2007, 11, 4, 5, 59, 59), -14400},
        {SessionTz::NewYork, utc(2007, 11, 4, 6, 0, 0), -18000},
        {SessionTz::NewYork, utc(2024, 3, 10, 7, 0, 0), -14400},
        {SessionTz::NewYork, utc(2024, 11, 3, 6, 0, 0), -18000},
        {SessionTz::CentralEurope, utc(2024, 3, 31, 0, 59, 59), 3600},
        {SessionTz::CentralEurope, utc(2024, 3, 31, 1, 0, 0), 7200},
        {SessionTz::CentralEurope, utc(2024, 10, 27, 0, 59, 59), 7200},
        {SessionTz::CentralEurope, utc(2024, 10, 27, 1, 0, 0), 3600},
        // March 2029 and October 2028 have their last Sunday on the 25th and 29th.
        {SessionTz::CentralEurope, utc(2029, 3, 25, 1, 0, 0), 7200},
        {SessionTz::CentralEurope, utc(2028, 10, 29, 0, 59, 59), 7200},
        {static_cast<SessionTz>(7), utc(2024, 6, 1, 0, 0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sessionUtcOffsetSec(c.zone, c.t), c.offset) << c.t;
}

TEST(SessionRules, ExchangeClockUsesTheOlderRuleBefore2007) {
    EXPECT_EQ(newYorkOffsetSec(utc(2006, 4, 2, 6, 59, 59)), -18000);
    EXPECT_EQ(newYorkOffsetSec(utc(2006, 4, 2, 7, 0, 0)), -14400);
    EXPECT_EQ(newYorkOffsetSec(utc(2006, 10, 29, 5, 59, 59)), -14400);
    EXPECT_EQ(newYorkOffsetSec(utc(2006, 10, 29, 6, 0, 0)), -18000);
    EXPECT_EQ(newYorkOffsetSec(1167609599), -18000);
    // In March 2006 the current rule would already give daylight time.
    EXPECT_EQ(newYorkOffsetSec(utc(2006, 3, 20, 12, 0, 0)), -18000);
}

// Every place that applies the New York rule must agree with the zone data, hour by hour.
TEST_F(ClockScope, EveryCopyOfTheNewYorkRuleAgreesHourly) {
    setDisplayClock(DisplayTzMode::Exchange, {});
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    const long from = utc(1987, 1, 1, 0, 0, 0);
    const long to = utc(2041, 1, 1, 0, 0, 0);
    const long current = utc(2007, 1, 1, 0, 0, 0);
    int disagreements = 0;
    for (long t = from; t < to && disagreements < 5; t += 3600) {
        const long reference = newYork.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC));
        const long exchange = newYorkOffsetSec(t);
        bool ok = exchange == reference;
        if (t >= current)
            ok = ok && sessionUtcOffsetSec(SessionTz::NewYork, t) == reference;

        std::tm shown{};
        displayTm(t, &shown);
        const std::time_t wall = t + reference;
        std::tm expected{};
        gmtime_r(&wall, &expected);
        ok = ok && shown.tm_year == expected.tm_year && shown.tm_yday == expected.tm_yday &&
             shown.tm_hour == expected.tm_hour && shown.tm_min == expected.tm_min;

        const QDateTime dt = displayDateTime(QDateTime::fromSecsSinceEpoch(t, Qt::UTC));
        ok = ok && dt.toSecsSinceEpoch() == t + reference && displayUtcOffsetSec(t) == reference;
        if (!ok) {
            ++disagreements;
            ADD_FAILURE() << "disagreement at " << t << ": zone data " << reference << ", exchange clock " << exchange;
        }
    }
}

TEST(SessionRules, CentralEuropeAgreesWithZoneDataHourly) {
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    int disagreements = 0;
    for (long t = utc(1996, 1, 1, 0, 0, 0); t < utc(2041, 1, 1, 0, 0, 0) && disagreements < 5; t += 3600) {
        const long reference = berlin.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC));
        if (sessionUtcOffsetSec(SessionTz::CentralEurope, t) != reference) {
            ++disagreements;
            ADD_FAILURE() << "disagreement at " << t;
        }
    }
}

TEST_F(ClockScope, ChoosingTheClock) {
    const int before = displayClockGeneration();
    setDisplayClock(DisplayTzMode::Custom, "Not/AZone");
    EXPECT_EQ(displayClockMode(), DisplayTzMode::Exchange);
    EXPECT_EQ(displaySuffixQ(0), QStringLiteral("ET"));
    EXPECT_EQ(displayClockGeneration(), before + 1);
    setDisplayClock(DisplayTzMode::Exchange, {});
    EXPECT_EQ(displayClockGeneration(), before + 2); // same mode still bumps

    setDisplayClock(DisplayTzMode::Local, "Asia/Tokyo"); // id ignored outside Custom
    EXPECT_EQ(displaySuffixQ(0), QStringLiteral("LOC"));
    EXPECT_EQ(displayZoneHeaderToken(), QStringLiteral("Local"));
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(displayDateTime(instant), instant.toLocalTime());
    std::tm local{};
    displayTm(1700000000, &local);
    std::tm expected{};
    const std::time_t tt = 1700000000;
    localtime_r(&tt, &expected);
    EXPECT_EQ(local.tm_hour, expected.tm_hour);
}

TEST_F(ClockScope, CustomZoneSuffixesAndTokens) {
    struct Case {
        const char* id;
        long t;
        const char* suffix;
        const char* token;
    };
    const long winter = utc(2024, 1, 15, 12, 0, 0);
    const long summer = utc(2024, 7, 15, 12, 0, 0);
    const Case cases[] = {
        {"Asia/Kolkata", winter, "UTC+5:30", "Kolkata"},      {"America/Chicago", winter, "UTC-6", "Chicago"},
        {"America/Chicago", summer, "UTC-5", "Chicago"},      {"Europe/London", winter, "UTC+0", "London"},
        {"America/St_Johns", winter, "UTC-3:30", "St Johns"}, {"Asia/Kathmandu", winter, "UTC+5:45", "Kathmandu"},
        {"America/New_York", summer, "UTC-4", "New York"},    {"UTC", summer, "UTC+0", "UTC"},
    };
    for (const Case& c : cases) {
        setDisplayClock(DisplayTzMode::Custom, c.id);
        ASSERT_EQ(displayClockMode(), DisplayTzMode::Custom) << c.id;
        EXPECT_EQ(displaySuffixQ(c.t), QString::fromLatin1(c.suffix)) << c.id;
        EXPECT_EQ(utcOffsetLabel(displayUtcOffsetSec(c.t)), QString::fromLatin1(c.suffix)) << c.id;
        EXPECT_EQ(displayZoneHeaderToken(), QString::fromLatin1(c.token)) << c.id;
        const QTimeZone zone(c.id);
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(c.t, Qt::UTC);
        std::tm shown{};
        displayTm(c.t, &shown);
        const QDateTime wall = instant.toTimeZone(zone);
        EXPECT_EQ(shown.tm_hour, wall.time().hour()) << c.id;
        EXPECT_EQ(shown.tm_min, wall.time().minute()) << c.id;
        EXPECT_EQ(displayDateTime(instant).time(), wall.time()) << c.id;
    }
}

TEST_F(ClockScope, SuffixBufferAndNullDestination) {
    setDisplayClock(DisplayTzMode::Custom, "Asia/Kolkata");
    char small[6];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(displaySuffix(0, small, sizeof small), small);
    EXPECT_STREQ(small, "UTC+5");
    char one[1] = {'x'};
    displaySuffix(0, one, 1);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(displaySuffix(0, nullptr, 0), nullptr);

    displayTm(0, nullptr); // must not crash
    std::tm untouched{};
    untouched.tm_hour = 42;
    displayTm(0, nullptr);
    EXPECT_EQ(untouched.tm_hour, 42);
}

TEST_F(ClockScope, ExchangeDateTimeReadsAsNewYorkWallTime) {
    setDisplayClock(DisplayTzMode::Exchange, {});
    const QDateTime dt(QDate(2024, 7, 1), QTime(13, 30), Qt::UTC);
    const QDateTime shown = displayDateTime(dt);
    EXPECT_EQ(shown.timeSpec(), Qt::UTC);
    EXPECT_EQ(shown.time(), QTime(9, 30));
    EXPECT_EQ(displayZoneHeaderToken(), QStringLiteral("ET"));
}

} // namespace
} // namespace quorvane
