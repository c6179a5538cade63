// Timeframe tokens: minutes, custom minutes, buckets, canonical forms and spoken labels.
#include "market/Timeframe.h"

#include <gtest/gtest.h>

using namespace quorvane;

// Runs timeframe tokens through the parsers, formatters and normalisers of market/Timeframe.h and
// compares the answers with tables. The calls take plain values, so the two tests share no state
// and need no order. In the numeric tables 0 is the answer for a token without a usable length.
TEST(Timeframe, MinutesAndCustomMinutes) {
    struct Row {
        const char* tf;
        int minutes;
        int custom;
    };
    // The third column is non-zero only for lengths that count as custom: 45m gives 45, while 30m
    // and 4h give 0. Lengths stop at one day, so 24h passes as 1440 and 25h (1500) gives 0.
    const Row rows[] = {
        {"45m", 45, 45}, {"30m", 30, 0}, {"4h", 240, 0},         {"2h", 120, 120}, {"3m", 3, 3},
        {"1D", 0, 0},    {"VOL", 0, 0},  {"T500", 0, 0},         {"2000m", 0, 0},  {"m", 0, 0},
        {"0m", 0, 0},    {"-5m", 0, 0},  {"24h", 1440, 1440},    {"25h", 0, 0},    {"1440m", 1440, 1440},
        {"1441m", 0, 0}, {"4H", 0, 0},   {"99999999999h", 0, 0}, {"1M", 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(timeframeMinutes(r.tf), r.minutes) << r.tf;
        EXPECT_EQ(customTimeframeMinutes(r.tf), r.custom) << r.tf;
    }
}

TEST(Timeframe, TokensBucketsCanonicalAndSpoken) {
    // 1440 does not survive a round trip: it becomes 1D, which timeframeMinutes reads as 0.
    EXPECT_EQ(minuteTimeframeToken(1440), "1D");
    EXPECT_EQ(minuteTimeframeToken(240), "4h");
    EXPECT_EQ(minuteTimeframeToken(60), "1h");
    EXPECT_EQ(minuteTimeframeToken(120), "120m");
    EXPECT_EQ(minuteTimeframeToken(0), "0m");

    struct Bucket {
        const char* tf;
        int64_t secs;
    };
    // 1mn is a flat 30 days: 30 * 86400 = 2592000.
    for (const Bucket& b : {Bucket{"1d", 86400},
                            {"1W", 604800},
                            {"1mn", 2592000},
                            {"3m", 180},
                            {"5m", 300},
                            {"4h", 14400},
                            {"T500", 0},
                            {"VOL", 0}})
        EXPECT_EQ(timeframeBucketSeconds(b.tf), b.secs) << b.tf;

    struct Canon {
        const char* in;
        const char* out;
    };
    // 1M folds to one minute, so a month has to be written 1mn; a leading blank is kept.
    for (const Canon& c : {Canon{"1d", "1D"},
                           {"1D", "1D"},
                           {"1w", "1W"},
                           {"4H", "4h"},
                           {"30M", "30m"},
                           {"vol", "VOL"},
                           {"1M", "1m"},
                           {"1mn", "1MN"},
                           {"R1", "R1"},
                           {"T500", "T500"},
                           {"PF1x3", "PF1x3"},
                           {"45m", "45m"},
                           {" 5m", " 5m"}})
        EXPECT_EQ(canonicalTimeframe(c.in), c.out) << c.in;

    // Matching is case-sensitive: 1D is daily, but 1d comes back unchanged.
    for (const Canon& c : {Canon{"1m", "1 minute"},
                           {"1h", "hourly"},
                           {"1D", "daily"},
                           {"1W", "weekly"},
                           {"4h", "4 hour"},
                           {"1d", "1d"},
                           {"3m", "3m"},
                           {"VOL", "VOL"},
                           {"1MN", "1MN"}})
        EXPECT_EQ(spokenTimeframeLabel(c.in), c.out) << c.in;
}
