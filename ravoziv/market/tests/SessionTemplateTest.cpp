// Session templates by symbol, the exchange-zone offsets at the 2025 changes and the
// regular-session edges.
#include "market/SessionClock.h"
#include "market/SessionTemplate.h"

#include <gtest/gtest.h>

using namespace quorvane;

// The comparisons are between addresses, so the lookup has to return the shared template itself;
// an equal copy would fail.
TEST(SessionTemplate, ChosenBySymbol) {
    EXPECT_EQ(sessionTemplateForSymbol("BTCUSD"), &kCrypto);
    // Surrounding blanks and lower case must not matter, and in the next row neither must a
    // contract's month and year after the root.
    EXPECT_EQ(sessionTemplateForSymbol("  fdax "), &kEurex);
    EXPECT_EQ(sessionTemplateForSymbol("FDAXZ5"), &kEurex);
    EXPECT_EQ(sessionTemplateForSymbol("ESZ5"), &kUsFutures);
    EXPECT_EQ(sessionTemplateForSymbol("AAPL"), &kUsEquity);
    EXPECT_EQ(kUsFutures.sessionResetHour, 22);
    EXPECT_EQ(kEurex.sessionResetHour, 23);
}

TEST(SessionTemplate, ZoneOffsetsAcrossThe2025Changes) {
    struct Row {
        const SessionTemplate* t;
        int64_t utc;
        int32_t offset;
    };
    // New York changes at 02:00 local time, which gives a different UTC hour in spring and autumn.
    // The European zones change together at 01:00 UTC both times.
    const int64_t nyStart = 1741503600; // 2025-03-09 07:00 UTC
    const int64_t nyEnd = 1762063200;   // 2025-11-02 06:00 UTC
    const int64_t euStart = 1743296400; // 2025-03-30 01:00 UTC
    const int64_t euEnd = 1761440400;   // 2025-10-26 01:00 UTC
    // Each change is held by the second before it and the second of it. The crypto row takes an
    // instant at which New York moves and must still give offset 0.
    const Row rows[] = {
        {&kUsFutures, nyStart - 1, -18000}, {&kUsFutures, nyStart, -14400}, {&kUsFutures, nyEnd - 1, -14400},
        {&kUsFutures, nyEnd, -18000},       {&kEurex, euStart - 1, 3600},   {&kEurex, euStart, 7200},
        {&kEurex, euEnd - 1, 7200},         {&kEurex, euEnd, 3600},         {&kCrypto, nyStart, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SessionClock(r.t).offAt(r.utc), r.offset) << r.utc;
    // March 2026 begins on a Sunday: the US change falls on the 8th, the European on the 29th.
    EXPECT_EQ(SessionClock(&kUsEquity).offAt(1772953200), -14400); // 2026-03-08 07:00 UTC
    // One second before the change the old offset still holds.
    EXPECT_EQ(SessionClock(&kUsEquity).offAt(1772953199), -18000);
    EXPECT_EQ(SessionClock(&kEurex).offAt(1774746000), 7200); // 2026-03-29 01:00 UTC
    EXPECT_EQ(SessionClock(&kEurex).offAt(1774745999), 3600);
}

TEST(SessionTemplate, RegularSessionEdges) {
    // Wednesday 2025-06-11 in New York (daylight time, UTC-4).
    const int64_t day = 1749600000; // 2025-06-11 00:00 UTC
    struct Row {
        const SessionTemplate* t;
        int64_t utc;
        bool in;
    };
    // With New York at UTC-4, 13:30 UTC is 09:30. The row multiplied by 1000 is the same instant
    // in milliseconds, so inRegularSession has to accept both units. Saturday 15:00 UTC is 11:00
    // in New York, a time within the session, so only the weekday can rule it out; crypto trades
    // through it. Frankfurt is at UTC+2, which puts its 09:00 at 07:00 UTC.
    const Row rows[] = {
        {&kUsEquity, day + 13 * 3600 + 29 * 60, false}, // 09:29
        {&kUsEquity, day + 13 * 3600 + 30 * 60, true},  // 09:30
        {&kUsEquity, day + 19 * 3600 + 59 * 60, true},  // 15:59
        {&kUsEquity, day + 20 * 3600, false},           // 16:00
        {&kUsEquity, (day + 13 * 3600 + 30 * 60) * 1000, true},
        {&kUsEquity, day + 3 * 86400 + 15 * 3600, false}, // Saturday
        {&kCrypto, day + 3 * 86400 + 15 * 3600, true},
        {&kEurex, day + 7 * 3600, true}, // 09:00 in Frankfurt
        {&kEurex, day + 6 * 3600 + 59 * 60, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SessionClock(r.t).inRegularSession(r.utc), r.in) << r.utc;
}
