// The cross-market tables and reads: buckets, partners, names, complex roots, correlations
// checked against values computed apart, moves over a window and the lead and decouple reads.
#include <gtest/gtest.h>

#include "NarrationTestKit.h"

#include <cmath>

#include "voice/narration/ShipWatchChecks.h"
#include "voice/xmarket/xmarket.h"

using namespace quorvane;
using namespace quorvane::xmarket;

TEST(Xmarket, BucketsPartnersAndNames) {
    const std::pair<int, Bucket> buckets[] = {{120, Asia},   {200, London}, {600, Cash},   {1000, Asia}, {179, Asia},
                                              {180, London}, {569, London}, {570, Cash},   {959, Cash},  {960, Asia}};
    for (const auto& [m, b] : buckets)
        EXPECT_EQ(bucketForEtMinutes(m), b) << m;
    EXPECT_STREQ(bucketName(London), "london");
    EXPECT_STREQ(bucketName(Bucket(7)), "cash");

    EXPECT_EQ(crossPartnersFor(QStringLiteral("ES"), London).join(','), QLatin1String("FDAX,FGBL,NQ,6E,RTY"));
    EXPECT_EQ(crossPartnersFor(QStringLiteral("NQ"), Asia).join(','), QLatin1String("ES,FDAX,6E,GC,RTY"));
    EXPECT_EQ(crossPartnersFor(QStringLiteral("nq"), Cash).join(','), QLatin1String("ES,RTY,YM"));
    EXPECT_EQ(crossPartnersFor(QStringLiteral("NG"), London).join(','), QLatin1String("CL"));
    for (const char* none : {"ZB", "NQZ5", "SOL"}) {
        for (Bucket b : {Asia, London, Cash})
            EXPECT_TRUE(crossPartnersFor(QLatin1String(none), b).isEmpty()) << none;
    }
    const std::pair<const char*, const char*> names[] = {
        {"FESX", "the Euro Stoxx"}, {"6J", "the yen"}, {"es", "the S and P"}, {"SOL", ""}, {"ZB", ""}};
    for (const auto& [root, name] : names)
        EXPECT_EQ(spokenMarketName(QLatin1String(root)), QLatin1String(name)) << root;

    const std::pair<const char*, const char*> roots[] = {
        {" mnqz5 ", "NQ"}, {"MES", "ES"},         {"ESH26", "ES"},     {"ES.C.0", "ES"}, {"BTC-PERP", "BTC"},
        {"BTCUSDT", "BTC"}, {"SOLUSD", "SOL"},    {".ES", ".ES"},      {"NQZ", "NQZ"},   {"AAPL", "AAPL"},
        {"NQZ25", "NQ"},   {"NQZ255", "NQZ255"}, {"M2KH6", "RTY"}};
    for (const auto& [in, out] : roots)
        EXPECT_EQ(complexRootFor(QLatin1String(in)), QLatin1String(out)) << in;
    EXPECT_EQ(complexFor(QStringLiteral("es")), nullptr);
    ASSERT_NE(complexFor(QStringLiteral("ES")), nullptr);
    EXPECT_STREQ(complexFor(QStringLiteral("ES"))->members[5], "VIX");
}

TEST(Xmarket, CorrelationsAgainstValuesComputedApart) {
    EXPECT_EQ(pearson({1}, {2}), 0);
    EXPECT_EQ(pearson({1, 1, 1}, {1, 2, 3}), 0);
    EXPECT_NEAR(pearson({1, 2, 3, 4}, {2, 4, 6, 8, 99}), 1.0, 1e-12);
    EXPECT_NEAR(pearson({1, 2, 3}, {3, 2, 1}), -1.0, 1e-12);

    // The last 30 log returns of the fixture's focus and "ES", computed here from the prices.
    const narrationcheck::CrossFixture f = narrationcheck::crossFixture();
    std::vector<double> fa, fb;
    const QList<int64_t> keys = f.focus.keys();
    for (qsizetype i = keys.size() - 30; i < keys.size(); ++i) {
        fa.push_back(std::log(f.focus.value(keys[i]) / f.focus.value(keys[i - 1])));
        fb.push_back(std::log(f.es.value(keys[i]) / f.es.value(keys[i - 1])));
    }
    double ma = 0, mb = 0;
    for (size_t i = 0; i < fa.size(); ++i) {
        ma += fa[i] / 30;
        mb += fb[i] / 30;
    }
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < fa.size(); ++i) {
        sab += (fa[i] - ma) * (fb[i] - mb);
        saa += (fa[i] - ma) * (fa[i] - ma);
        sbb += (fb[i] - mb) * (fb[i] - mb);
    }
    const auto [r30, n30] = joinedR(f.focus, f.es, 30, 24);
    EXPECT_EQ(n30, 30);
    EXPECT_NEAR(r30, sab / std::sqrt(saa * sbb), 1e-12);
    const auto [r120, n120] = joinedR(f.focus, f.es, 120, 60);
    EXPECT_EQ(n120, 120);
    EXPECT_GT(r120, 0.9);

    // Only 24 common minutes: below the minimum. A flat series: nothing to correlate.
    MinuteSeries a, b, flat;
    for (int i = 0; i < 24; ++i) {
        a.insert(1800000000 + 60 * i, 100 + i % 3);
        b.insert(1800000000 + 60 * i, 200 + i % 5);
        flat.insert(1800000000 + 60 * i, 50);
    }
    EXPECT_EQ(joinedR(a, b, 30, 24), std::make_pair(0.0, 0));
    EXPECT_EQ(joinedR(f.focus, flat, 30, 10), std::make_pair(0.0, 0));

    // A spread that trades through zero moves point for point with a market above it: the
    // minutes below zero count, and the pair reads as the one market it is.
    MinuteSeries spread, above;
    for (int i = 0; i < 40; ++i) {
        const double p = 0.5 - 0.1 * i + 0.07 * (i % 4);
        spread.insert(1800000000 + 60 * i, p);
        above.insert(1800000000 + 60 * i, p + 1000);
    }
    const auto [rs, ns] = joinedR(spread, above, 30, 24);
    EXPECT_EQ(ns, 30);
    EXPECT_GT(rs, 0.999);
}

// Series that hold different minutes: each misses some the other holds, one reaches past the
// other at either end, one has a price that is no price. The correlation joins exactly the last
// window + 1 minutes both hold, as a join of the two minute lists computed here gives them.
TEST(Xmarket, ACorrelationJoinsTheLastMinutesBothSeriesHold) {
    const auto plainR = [](const MinuteSeries& a, const MinuteSeries& b, int window, int minimum) {
        QList<int64_t> common;
        for (const int64_t key : a.keys())
            if (b.contains(key))
                common.append(key);
        common = common.mid(std::max<qsizetype>(0, common.size() - (window + 1)));
        if (common.size() <= minimum)
            return std::make_pair(0.0, 0);
        std::vector<double> ra, rb;
        for (qsizetype i = 1; i < common.size(); ++i) {
            // A minute without a price leaves out the returns on both of its sides.
            if (!(a.value(common[i - 1]) > 0) || !(b.value(common[i - 1]) > 0) || !(a.value(common[i]) > 0) ||
                !(b.value(common[i]) > 0))
                continue;
            ra.push_back(std::log(a.value(common[i]) / a.value(common[i - 1])));
            rb.push_back(std::log(b.value(common[i]) / b.value(common[i - 1])));
        }
        if (int(ra.size()) < minimum)
            return std::make_pair(0.0, 0);
        return std::make_pair(pearson(ra, rb), int(ra.size()));
    };
    struct Case {
        const char* what;
        int aFrom, aTo, aSkip, bFrom, bTo, bSkip, noPriceAt;
    };
    const Case cases[] = {
        {"the same minutes", 0, 300, 0, 0, 300, 0, -1},
        {"one longer at the start", 0, 300, 0, 120, 300, 0, -1},
        {"one longer at the end", 0, 300, 0, 0, 200, 0, -1},
        {"each missing minutes of its own", 0, 300, 7, 10, 290, 5, -1},
        {"few common minutes", 0, 300, 2, 1, 300, 2, -1},
        {"a price that is no price", 0, 300, 11, 0, 300, 0, 280},
        {"no common minute", 0, 100, 0, 100, 200, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MinuteSeries a, b;
        uint32_t x = 12345, y = 67890;
        double pa = 100, pb = 250;
        for (int m = 0; m < 300; ++m) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            y ^= y << 13, y ^= y >> 17, y ^= y << 5;
            pa *= 1 + (double(x % 2001) - 1000) * 1e-6;
            pb *= 1 + (double(x % 2001) - 1000) * 6e-7 + (double(y % 2001) - 1000) * 4e-7;
            const int64_t minute = 1800000000 + 60 * m;
            if (m >= c.aFrom && m < c.aTo && !(c.aSkip && m % c.aSkip == 0))
                a.insert(minute, m == c.noPriceAt ? 0 : pa);
            if (m >= c.bFrom && m < c.bTo && !(c.bSkip && m % c.bSkip == 3))
                b.insert(minute, pb);
        }
        for (const auto& [window, minimum] : {std::pair{120, 30}, {30, 24}, {500, 30}, {0, 0}}) {
            SCOPED_TRACE(window);
            EXPECT_EQ(joinedR(a, b, window, minimum), plainR(a, b, window, minimum));
            EXPECT_EQ(joinedR(b, a, window, minimum), plainR(b, a, window, minimum));
        }
    }
}

TEST(Xmarket, MovesAndReads) {
    MinuteSeries gap;
    gap.insert(1800000000, 100);
    gap.insert(1800010800, 101);
    bool covered = true;
    EXPECT_EQ(moveOverPure(gap, 30, &covered), 0);
    EXPECT_FALSE(covered);
    MinuteSeries span;
    span.insert(1800000000, 100);
    span.insert(1800001800, 101);
    EXPECT_NEAR(moveOverPure(span, 30, &covered), 1.0, 1e-12);
    EXPECT_TRUE(covered);

    const narrationcheck::CrossFixture f = narrationcheck::crossFixture();
    const CrossRead lead = crossReadPure(f.focus, {{QStringLiteral("ES"), f.es}, {QStringLiteral("RTY"), f.rty}});
    EXPECT_EQ(lead.kind, 1);
    EXPECT_EQ(lead.partner, QLatin1String("ES"));
    EXPECT_NEAR(lead.focusMovePct, moveOverPure(f.focus, 30), 1e-12);
    EXPECT_LT(lead.partnerMovePct, -0.25);

    // A stale partner (newest minute four minutes behind), a tie between two leaders, and no
    // partners at all give no read.
    MinuteSeries stale = f.es;
    for (int i = 0; i < 4; ++i)
        stale.erase(std::prev(stale.end()));
    EXPECT_EQ(crossReadPure(f.focus, {{QStringLiteral("ES"), stale}}).kind, 0);
    EXPECT_EQ(crossReadPure(f.focus, {{QStringLiteral("ES"), f.es}, {QStringLiteral("ES2"), f.es}}).kind, 0);
    const CrossRead none = crossReadPure(f.focus, {});
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.focusMovePct, 0);

    const CrossRead dec = crossReadPure(f.decouplingFocus, {{QStringLiteral("ES"), f.decouplingEs}});
    EXPECT_EQ(dec.kind, 2);
    EXPECT_GE(dec.r120, 0.7);
    EXPECT_LE(dec.r30, 0.3);
}
