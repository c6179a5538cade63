// The live chart's history poll: when an ask is due, and that a made ask is counted.
#include "chart/ChartLivePoll.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ChartLivePollTest, LivePollRule) {
    struct Row {
        int64_t now, tf, last, bucket;
        bool traded, due;
    };
    const int64_t t = 1749650400000;
    const int64_t b1m = (t - 1500) / 60000;
    const int64_t b1h = (t - 1500) / 3600000;
    const Row rows[] = {
        {t, 60000, 0, -1, false, true},     // never polled
        {t, 0, t - 1999, -1, false, false}, // no bar length: every 2 s
        {t, 0, t - 2000, -1, false, true},
        {t, 60000, t - 100, b1m - 1, false, true},             // a bar boundary passed
        {t, 30000, t - 1999, (t - 1500) / 30000, true, false}, // bars under 40 s with trades: 2 s
        {t, 30000, t - 2000, (t - 1500) / 30000, true, true},
        {t, 60000, t - 2999, b1m, true, false}, // one-minute chart with trades: 3 s
        {t, 60000, t - 3000, b1m, true, true},
        {t, 3600000, t - 29999, b1h, true, false}, // one-hour chart with trades: 30 s
        {t, 3600000, t - 30000, b1h, true, true},
        {t, 3600000, t - 59999, b1h, false, false}, // quiet: 60 s
        {t, 3600000, t - 60000, b1h, false, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChartLivePoll::livePollDue(r.now, r.tf, r.last, r.bucket, r.traded), r.due)
            << r.tf << " " << r.now - r.last;
}

// The first ask is always made; after it the rule decides, and prints since the ask shorten the
// wait on a one-minute chart from a minute to three seconds.
TEST(ChartLivePollTest, AnAskIsCountedAndPrintsShortenTheNextWait) {
    const int64_t t = 1749650400000 + 20000; // inside a minute, away from its edge
    ChartLivePoll poll;
    ASSERT_TRUE(poll.takeDue(t, 60000));
    EXPECT_FALSE(poll.takeDue(t + 3000, 60000)) << "quiet: a minute";
    poll.notePrint();
    EXPECT_EQ(poll.tradesSincePoll(), 1);
    EXPECT_FALSE(poll.takeDue(t + 2999, 60000));
    EXPECT_TRUE(poll.takeDue(t + 3000, 60000));
    EXPECT_EQ(poll.tradesSincePoll(), 0) << "the ask starts the count again";
}

} // namespace
} // namespace quorvane
