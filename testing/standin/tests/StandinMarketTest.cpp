// The simulated market: one seed gives one tape whatever the pace of the clock, history ends
// where the live book starts, and activity follows the trading day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QTimeZone>

#include "StandinBoard.h"
#include "StandinMarket.h"
#include "StandinVolatilityIndex.h"

using namespace quorvane::standin;

namespace {

constexpr int64_t kSec = 1000000000;

int64_t utcNs(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch() * 1000000;
}

MarketOptions optionsAt(const char* iso, uint64_t seed = 11, bool sessions = false) {
    MarketOptions o;
    o.seed = seed;
    o.startNs = utcNs(iso);
    o.followSessions = sessions;
    o.maxCatchUpNs = 3600 * kSec; // a tape advanced in one go is replayed whole
    return o;
}

std::vector<Trade> tape(const MarketOptions& o, const QString& symbol, int64_t spanNs, int64_t stepNs) {
    SymbolMarket m(symbol, instrumentFor(symbol), o);
    std::vector<Trade> out;
    for (int64_t t = o.startNs; t <= o.startNs + spanNs; t += stepNs)
        m.advanceTo(t, &out);
    m.advanceTo(o.startNs + spanNs, &out);
    return out;
}

bool sameTape(const std::vector<Trade>& a, const std::vector<Trade>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].timeNs != b[i].timeNs || a[i].price != b[i].price || a[i].size != b[i].size || a[i].buy != b[i].buy)
            return false;
    return true;
}

} // namespace

TEST(StandinMarket, SameSeedGivesSameTapeWhateverThePace) {
    const MarketOptions o = optionsAt("2026-12-15T15:00:00Z");
    for (const char* symbol : {"ES", "BTC-PERP", "NVDA"}) {
        SCOPED_TRACE(symbol);
        const auto once = tape(o, QString::fromLatin1(symbol), 60 * kSec, 60 * kSec);
        const auto stepped = tape(o, QString::fromLatin1(symbol), 60 * kSec, kSec / 7);
        ASSERT_GT(once.size(), 50u);
        EXPECT_TRUE(sameTape(once, stepped));
        MarketOptions other = o;
        other.seed = 12;
        EXPECT_FALSE(sameTape(once, tape(other, QString::fromLatin1(symbol), 60 * kSec, 60 * kSec)));
    }
}

TEST(StandinMarket, HistoryEndsWhereTheLiveBookStartsAndRunsIntoTheTape) {
    const MarketOptions o = optionsAt("2026-12-15T15:00:30Z");
    Market market(o);
    SymbolMarket& es = market.symbol(QStringLiteral("es"));
    EXPECT_EQ(&es, &market.symbol(QStringLiteral("ES")));
    const int64_t startSec = o.startNs / kSec;
    const double open = es.lastPrice();
    EXPECT_NEAR(open, 6050.0, 6050.0 * 0.05) << "the history wanders around the instrument's level";
    EXPECT_NEAR(std::remainder(open, 0.25), 0.0, 1e-9);

    const auto before = es.timeBars(60, startSec - 3 * 3600, startSec);
    ASSERT_GT(before.size(), 170u);
    EXPECT_DOUBLE_EQ(before.back().close, open) << "the last synthetic bar closes at the live book's first price";

    std::vector<Trade> trades;
    es.advanceTo(o.startNs + 150 * kSec, &trades);
    ASSERT_FALSE(trades.empty());
    const int64_t nowSec = startSec + 150;
    for (const int64_t bucket : {int64_t(60), int64_t(300), int64_t(3600), int64_t(86400)}) {
        SCOPED_TRACE(bucket);
        const auto bars = es.timeBars(bucket, nowSec - 10 * 86400, nowSec + bucket);
        ASSERT_GT(bars.size(), 3u);
        EXPECT_DOUBLE_EQ(bars.back().close, trades.back().price) << "the last bar closes at the live price";
        for (size_t i = 0; i < bars.size(); ++i) {
            const Bar& b = bars[i];
            // A future's day starts at the 18:00 New York reopen, 23:00 UTC in December.
            EXPECT_EQ(b.time % bucket, bucket == 86400 ? 23 * 3600 : 0);
            if (i > 0) {
                EXPECT_GT(b.time, bars[i - 1].time);
            }
            EXPECT_GE(b.high, std::max(b.open, b.close));
            EXPECT_LE(b.low, std::min(b.open, b.close));
            EXPECT_GT(b.volume, 0);
            EXPECT_NEAR(std::remainder(b.close, 0.25), 0.0, 1e-9) << "prices sit on the tick grid";
        }
        // Bars of one timeframe agree with the minutes they are made of.
        if (bucket == 300) {
            const auto minutes = es.timeBars(60, bars[2].time, bars[2].time + 300);
            ASSERT_FALSE(minutes.empty());
            EXPECT_DOUBLE_EQ(minutes.front().open, bars[2].open);
            EXPECT_DOUBLE_EQ(minutes.back().close, bars[2].close);
        }
    }
    // A page asks for bars before a cursor; the same bars come back as in the full answer.
    const auto full = es.timeBars(300, nowSec - 86400, nowSec);
    const auto page = es.timeBars(300, full[10].time, full[20].time);
    ASSERT_EQ(page.size(), 10u);
    EXPECT_DOUBLE_EQ(page.front().open, full[10].open);
    EXPECT_DOUBLE_EQ(page.back().close, full[19].close);
}

// Two stand-ins of one seed started two and a half days apart tell the same past: the same bars of
// every length for a window before both started, and the same prints inside it; another seed
// tells another.
TEST(StandinMarket, TheHistoryIsTheSeedsAndTheCalendarsNotTheStartTimes) {
    const MarketOptions early = optionsAt("2026-12-15T15:00:30Z");
    const MarketOptions late = optionsAt("2026-12-18T03:17:00Z");
    MarketOptions otherSeed = late;
    otherSeed.seed = 12;
    const int64_t windowEnd = utcNs("2026-12-15T14:00:00Z") / kSec;
    for (const char* symbol : {"ES", "NVDA", "BTC-PERP", "KYRO"}) {
        SCOPED_TRACE(symbol);
        const QString s = QString::fromLatin1(symbol);
        SymbolMarket a(s, instrumentFor(s), early), b(s, instrumentFor(s), late), c(s, instrumentFor(s), otherSeed);
        for (const int64_t bucket : {int64_t(60), int64_t(3600), int64_t(86400)}) {
            SCOPED_TRACE(bucket);
            const auto first = a.timeBars(bucket, windowEnd - 20 * 86400, windowEnd);
            const auto second = b.timeBars(bucket, windowEnd - 20 * 86400, windowEnd);
            ASSERT_GT(first.size(), 5u);
            ASSERT_EQ(first.size(), second.size());
            for (size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(first[i].time, second[i].time);
                EXPECT_DOUBLE_EQ(first[i].open, second[i].open);
                EXPECT_DOUBLE_EQ(first[i].high, second[i].high);
                EXPECT_DOUBLE_EQ(first[i].low, second[i].low);
                EXPECT_DOUBLE_EQ(first[i].close, second[i].close);
                EXPECT_DOUBLE_EQ(first[i].volume, second[i].volume);
            }
            const auto other = c.timeBars(bucket, windowEnd - 20 * 86400, windowEnd);
            ASSERT_EQ(other.size(), first.size());
            bool differs = false;
            for (size_t i = 0; i < first.size(); ++i)
                differs = differs || other[i].close != first[i].close;
            EXPECT_TRUE(differs) << "another seed, another past";
        }
        bool cut = false;
        const auto printsA = a.historicalTicks(windowEnd * 1000 - 600000, windowEnd * 1000, 100000, &cut);
        const auto printsB = b.historicalTicks(windowEnd * 1000 - 600000, windowEnd * 1000, 100000, &cut);
        ASSERT_FALSE(printsA.empty());
        EXPECT_TRUE(sameTape(printsA, printsB));
        // Each still opens its live book where the path stands at its own start.
        const auto beforeLate = b.timeBars(60, late.startNs / kSec - 600, late.startNs / kSec);
        ASSERT_FALSE(beforeLate.empty());
        EXPECT_DOUBLE_EQ(beforeLate.back().close, b.lastPrice());
    }
}

// A quote's day and the daily bars roll where the instrument's trading day does: a future's at the
// 18:00 New York reopen on either side of daylight saving, a share's at New York midnight, a coin's
// at midnight UTC. The futures' day used to roll at midnight UTC, so an hour after the reopen in
// winter the day's range shrank to the last few prints and its change to nothing.
TEST(StandinMarket, AQuotesDayAndTheDailyBarsRollWithTheInstrumentsTradingDay) {
    struct Case {
        const char* name;
        const char* symbol;
        const char* clock;
        const char* dayStart;      // where the quote's day began
        const char* dayBeforeFrom; // where the day whose close is the close before began
        bool sessions;
    };
    const Case cases[] = {
        {"winter, a minute before the reopen", "ES", "2027-01-12T22:59:30Z", "2027-01-11T23:00:00Z",
         "2027-01-10T23:00:00Z", false},
        {"winter, a minute after the reopen", "ES", "2027-01-12T23:01:00Z", "2027-01-12T23:00:00Z",
         "2027-01-11T23:00:00Z", false},
        {"winter, past midnight UTC", "ES", "2027-01-13T00:01:00Z", "2027-01-12T23:00:00Z", "2027-01-11T23:00:00Z",
         false},
        {"summer, a minute before the reopen", "NQ", "2026-07-14T21:59:00Z", "2026-07-13T22:00:00Z",
         "2026-07-12T22:00:00Z", false},
        {"summer, an hour after the reopen", "NQ", "2026-07-15T00:30:00Z", "2026-07-14T22:00:00Z",
         "2026-07-13T22:00:00Z", false},
        // The spring change: Sunday's reopen is on summer time, the day before began on winter time.
        {"the Sunday summer time begins", "ES", "2026-03-08T23:30:00Z", "2026-03-08T22:00:00Z",
         "2026-03-07T23:00:00Z", false},
        // The autumn change: Sunday's reopen is on winter time, the day before began on summer time.
        {"the Sunday winter time begins", "ES", "2026-11-02T00:30:00Z", "2026-11-01T23:00:00Z",
         "2026-10-31T22:00:00Z", false},
        // Nothing trades over the weekend when sessions are followed: the close before is Friday's.
        {"a Sunday evening of a quiet weekend", "ES", "2027-01-11T01:00:00Z", "2027-01-10T23:00:00Z",
         "2027-01-07T23:00:00Z", true},
        {"a share before New York midnight", "NVDA", "2027-01-12T04:59:00Z", "2027-01-11T05:00:00Z",
         "2027-01-10T05:00:00Z", false},
        {"a share after New York midnight in summer", "NVDA", "2026-07-14T04:01:00Z", "2026-07-14T04:00:00Z",
         "2026-07-13T04:00:00Z", false},
        {"a coin after midnight UTC", "BTC-PERP", "2027-01-12T00:01:00Z", "2027-01-12T00:00:00Z",
         "2027-01-11T00:00:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MarketOptions o = optionsAt(c.clock, 11, c.sessions);
        const QString symbol = QString::fromLatin1(c.symbol);
        SymbolMarket m(symbol, instrumentFor(symbol), o);
        const int64_t nowSec = o.startNs / kSec;
        const int64_t dayStart = utcNs(c.dayStart) / kSec;
        const int64_t dayBeforeFrom = utcNs(c.dayBeforeFrom) / kSec;
        const DailyQuote q = dailyQuote(m, o.startNs);

        // The day is its minutes from its start to now.
        const std::vector<Bar> day = m.timeBars(60, dayStart, nowSec + 60);
        ASSERT_FALSE(day.empty());
        EXPECT_EQ(q.day.time, dayStart);
        EXPECT_DOUBLE_EQ(q.day.open, day.front().open);
        double high = day.front().high, low = day.front().low, volume = 0;
        for (const Bar& b : day) {
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            volume += b.volume;
        }
        EXPECT_DOUBLE_EQ(q.day.high, high);
        EXPECT_DOUBLE_EQ(q.day.low, low);
        EXPECT_NEAR(q.day.volume, volume, 1e-6 * volume);
        EXPECT_DOUBLE_EQ(q.last, day.back().close);

        // The close before is the last minute's before the day, of the day that traded last.
        const std::vector<Bar> before = m.timeBars(60, dayBeforeFrom, dayStart);
        ASSERT_FALSE(before.empty());
        EXPECT_GE(before.front().time, dayBeforeFrom);
        EXPECT_LT(before.front().time, dayBeforeFrom + 3600) << "the day before trades from its start";
        EXPECT_DOUBLE_EQ(q.prevClose, before.back().close);
        double volumeBefore = 0;
        for (const Bar& b : before)
            volumeBefore += b.volume;
        EXPECT_NEAR(q.prevVolume, volumeBefore, 1e-6 * volumeBefore);

        // The daily bars are cut at the same starts: the last is the quote's day.
        const std::vector<Bar> daily = m.timeBars(86400, dayBeforeFrom, nowSec + 60);
        ASSERT_GE(daily.size(), 2u);
        EXPECT_EQ(daily.front().time, dayBeforeFrom);
        EXPECT_EQ(daily.back().time, dayStart);
        EXPECT_DOUBLE_EQ(daily.back().open, q.day.open);
        EXPECT_DOUBLE_EQ(daily.back().high, q.day.high);
        EXPECT_DOUBLE_EQ(daily.back().low, q.day.low);
        EXPECT_DOUBLE_EQ(daily[daily.size() - 2].close, q.prevClose);
    }
}

TEST(StandinMarket, ActivityFollowsTheTradingDay) {
    // Tuesday 15 December 2026, New York on standard time (UTC−5).
    const int64_t openSec = utcNs("2026-12-15T14:32:00Z") / kSec;
    const int64_t middaySec = utcNs("2026-12-15T17:30:00Z") / kSec;
    const int64_t closeSec = utcNs("2026-12-15T20:58:00Z") / kSec;
    EXPECT_GT(sessionActivity(AssetKind::Equity, openSec, true),
              2 * sessionActivity(AssetKind::Equity, middaySec, true));
    EXPECT_GT(sessionActivity(AssetKind::Equity, closeSec, true),
              2 * sessionActivity(AssetKind::Equity, middaySec, true));

    auto prints = [](const char* iso, const char* symbol, bool sessions) {
        return tape(optionsAt(iso, 3, sessions), QString::fromLatin1(symbol), 120 * kSec, 120 * kSec).size();
    };
    EXPECT_GT(prints("2026-12-15T14:30:00Z", "SPY", true), 2 * prints("2026-12-15T17:30:00Z", "SPY", true));

    // Saturday: closed markets stay quiet when sessions are followed, and stream in the demo.
    const char* saturday = "2026-12-19T16:00:00Z";
    for (const char* symbol : {"SPY", "ES"}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(prints(saturday, symbol, true), 0u);
        EXPECT_GT(prints(saturday, symbol, false), 0u);
    }
    EXPECT_GT(prints(saturday, "BTC-PERP", true), 0u) << "crypto never closes";
}

// The volatility index's prints are of the level its service bars and quote give: the ticker
// that reads the gateway and the morning packet that reads the quote show one VIX. Its book
// used to open near 18 whatever the level and wander from there (17.6 on the ticker while the
// packet read 20.96).
TEST(StandinMarket, TheVolatilityIndexPrintsAtItsLevel) {
    // Starts on days whose level stands far from the book's old opening price, one of them
    // where the level moves by more than a point over the hours watched.
    for (const char* start : {"2026-12-15T14:30:00Z", "2026-11-02T02:00:00Z", "2027-03-09T18:45:00Z"}) {
        SCOPED_TRACE(start);
        const MarketOptions o = optionsAt(start);
        const std::vector<Trade> prints = tape(o, QStringLiteral("VIX"), 6 * 3600 * kSec, 60 * kSec);
        ASSERT_GT(prints.size(), 1000u);
        // The ticker shows a tenth, the packet a cent: a print a sweep carries a little off is
        // no second level, a book that wanders off from it is.
        double worst = 0;
        size_t near = 0;
        for (const Trade& t : prints) {
            const double off = std::abs(t.price - vixLevel(t.timeNs / kSec));
            worst = std::max(worst, off);
            near += off <= 0.10 ? 1 : 0;
        }
        EXPECT_GE(double(near), 0.95 * double(prints.size())) << "prints within a dime of the level of their minute";
        EXPECT_LE(worst, 0.25);
    }
}
