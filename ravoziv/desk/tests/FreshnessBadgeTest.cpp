// The freshness badge texts and the quote card's judgement of its bid and ask by age.
#include "desk/FreshnessBadge.h"
#include "desk/DeskBars.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::freshness;

// Checks functions against tables of inputs, with the current time passed in rather than read from
// a clock. judgeBookQuote turns a quote's stamp into a verdict of state, age and source, the kind
// of value that badge and shortBadge put into words. The last test covers the bar key and bar time
// helpers, which stand apart from the badges.
TEST(FreshnessBadge, AgeTexts) {
    // Ages round down and change unit exactly at the full minute, hour or day: 59999 is still 59s,
    // 60000 is 1m.
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{-1, "\u2014"},    {0, "0s"},          {59999, "59s"},   {60000, "1m"},      {3599999, "59m"},
                 {3600000, "1h"}, {86399999, "23h"}, {86400000, "1d"}, {864000000, "10d"}};
    for (const auto& c : cases)
        EXPECT_EQ(ageText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

TEST(FreshnessBadge, LongAndShortBadges) {
    // State 0 drops age and source from the badge, while the unknown state 9 shares its words but
    // keeps both.
    const struct {
        Verdict v;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {{1, 0, 2}, "LIVE \u00B7 0s \u00B7 BOOK", "LIVE \u00B7 0s"},
        {{4, 120000, 4}, "STALE \u00B7 2m \u00B7 BAR", "STALE \u00B7 2m"},
        {{2, -1, 2}, "DEGRADED \u00B7 \u2014 \u00B7 BOOK", "DEGRADED \u00B7 \u2014"},
        {{3, 5000, 0}, "FALLBACK \u00B7 5s \u00B7 \u2014", "FALLBACK \u00B7 5s"},
        {{0, 5000, 1}, "NO DATA", "NO DATA"},
        {{9, 7000, 3}, "NO DATA \u00B7 7s \u00B7 SNAPSHOT", "NO DATA \u00B7 7s"},
        {{1, 1000, 9}, "LIVE \u00B7 1s \u00B7 \u2014", "LIVE \u00B7 1s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(badge(c.v), QString::fromUtf8(c.longText));
        EXPECT_EQ(shortBadge(c.v), QString::fromUtf8(c.shortText));
    }
}

TEST(FreshnessBadge, BookQuoteJudgementByAge) {
    constexpr std::int64_t now = 1800000000000;
    // Limits are inclusive: an age of 2000 ms keeps state 1 and 2001 gives 2; the badge appears
    // from 4001, the dimming from 10001. A stamp up to 2000 ms ahead counts as age 0, and one
    // further ahead has no age.
    const struct {
        std::int64_t stamp;
        std::uint8_t state;
        std::int64_t age;
        double alpha;
        bool shown;
    } cases[] = {
        {0, 0, -1, 0.55, false},         {now + 2000, 1, 0, 1.0, false}, {now + 2001, 0, -1, 0.55, true},
        {now, 1, 0, 1.0, false},         {now - 2000, 1, 2000, 1.0, false}, {now - 2001, 2, 2001, 1.0, false},
        {now - 4000, 2, 4000, 1.0, false}, {now - 4001, 2, 4001, 1.0, true}, {now - 10000, 2, 10000, 1.0, true},
        {now - 10001, 4, 10001, 0.55, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(now - c.stamp);
        const QuoteJudgement j = judgeBookQuote(c.stamp, now);
        EXPECT_EQ(j.verdict.state, c.state);
        EXPECT_EQ(j.verdict.age, c.age);
        EXPECT_EQ(j.verdict.source, 2);
        EXPECT_DOUBLE_EQ(j.alpha, c.alpha);
        EXPECT_EQ(j.showBadge, c.shown);
    }
    // 140.25 plus 0.5 truncates to 140, the dimmed alpha on an 8-bit scale.
    EXPECT_EQ(int(0.55 * 255 + 0.5), 140);
}

// The bar store's key is the standard FNV-1a over the symbol as written.
TEST(FreshnessBadge, BarKeyIsFnv1a) {
    EXPECT_EQ(deskBarKey(QString()), 0xcbf29ce484222325ull);
    EXPECT_EQ(deskBarKey(QStringLiteral("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_NE(deskBarKey(QStringLiteral("ES")), deskBarKey(QStringLiteral("es")));
    // Seconds and milliseconds are both accepted: 1800000000 is multiplied by 1000, while
    // 1800000000000 passes unchanged.
    EXPECT_EQ(barTimeMs(1800000000), 1800000000000);
    EXPECT_EQ(barTimeMs(1800000000000), 1800000000000);
    EXPECT_EQ(barTimeSeconds(1800000000000), 1800000000);
    EXPECT_EQ(barTimeSeconds(1800000000), 1800000000);
}
