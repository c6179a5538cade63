// The store's read side and the ladder's session statistics over a real book: listing order,
// lookups, statistics, equity curves, day aggregates, accounts, the realised part of open trips
// and the session box of a symbol.
#include "LocaleScope.h"
#include "JournalTestKit.h"

#include "core/Translation.h"
#include "data/SessionStats.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// A closed round trip of one ES contract netting `net` dollars, closed at `closeMs`.
void qtTrip(StoreWorld& w, double net, qint64 closeMs, const char* account = "LIVE", const char* symbol = "ES") {
    // The price move that earns `net` depends on the dollars per point, 50 for ES and 1 for other
    // symbols here. A net of 100 on ES sells at 1000 + 100 / 50 = 1002. The buy comes 10 ms before
    // the sell, and the hold time checked below rests on that.
    const double mult = QString::fromLatin1(symbol) == QLatin1String("ES") ? 50.0 : 1.0;
    w.fill(symbol, "BUY", 1, 1000, closeMs - 10, account);
    w.fill(symbol, "SELL", 1, 1000 + net / mult, closeMs, account);
}

} // namespace

TEST(TradeStoreQueries, OrderStatsAndCurves) {
    StoreWorld w;
    qtTrip(w, 100, 1000);
    qtTrip(w, -40, 2000);
    qtTrip(w, 0, 3000);
    w.fill("ES", "BUY", 1, 1000, 4000);
    // The tick marks the open long 0.2 points above its entry, a floating 0.2 * 50 = 10 dollars
    // that the statistics below pick up.
    w.store->onTick(QStringLiteral("ES"), 1000.2);
    const QList<RoundTripTrade> all = w.store->trades({});
    ASSERT_EQ(all.size(), 4);
    EXPECT_LT(all[0].id, 0) << "open trips first";
    // Behind the open trip the closed ones run newest first, the reverse of what closed() returns.
    EXPECT_EQ(all[1].closeMs, 3000);
    EXPECT_EQ(all[3].closeMs, 1000);
    const QList<RoundTripTrade> asc = w.closed();
    ASSERT_EQ(asc.size(), 3);
    EXPECT_EQ(asc[0].closeMs, 1000);

    const TradeStats s = w.store->stats({});
    EXPECT_EQ(s.trades, 4);
    EXPECT_EQ(s.closed, 3);
    EXPECT_EQ(s.wins, 1);
    EXPECT_EQ(s.losses, 1) << "a trade at exactly 0 is neither";
    // The closed trips give 100 - 40 + 0 = 60 and the open trip's floating 10 makes 70. The gross
    // win below stays at 100, so the open trip counts in the net but not as a win.
    EXPECT_NEAR(s.net, 70, 1e-6);
    EXPECT_NEAR(s.grossWin, 100, 1e-6);
    EXPECT_NEAR(s.grossLoss, 40, 1e-6);
    // Three closed trips of 10 ms each; the open trip adds no hold time.
    EXPECT_EQ(s.totalHoldMs, 30);

    // A lookup that fails must leave the caller's trade as it was, so a marker is set first. A
    // null output is accepted when just the existence of the id matters.
    RoundTripTrade out;
    out.symbol = QStringLiteral("untouched");
    EXPECT_FALSE(w.store->trade(987654, &out));
    EXPECT_EQ(out.symbol, QStringLiteral("untouched"));
    EXPECT_TRUE(w.store->trade(asc[0].id, nullptr));

    // The first and third closed trips get the tag, with nets of 100 and 0. Equity runs 100, 60,
    // 60, while the tag's curve holds 100 at index 1, where the untagged -40 falls.
    w.store->toggleTag(asc[0].id, 7);
    w.store->toggleTag(asc[2].id, 7);
    const EquityCurves c = w.store->equityCurves({}, {7});
    EXPECT_EQ(c.equity.size(), 3);
    EXPECT_NEAR(c.equity.last(), 60, 1e-6);
    EXPECT_NEAR(c.byTag.value(7)[1], 100, 1e-6) << "a tag's curve stays flat across trades without it";
    EXPECT_EQ(w.store->countTrades({}), 4);
}

TEST(TradeStoreQueries, AccountsDaysAndOpenRealised) {
    StoreWorld w;
    // The times are built in local time because the day is too: at UTC-5, 23:30 is already 04:30
    // of the next day in UTC, and grouping by UTC would move the trip.
    qtTrip(w, 10, QDateTime(QDate(2026, 3, 2), QTime(23, 30)).toMSecsSinceEpoch(), "Paper");
    qtTrip(w, 10, QDateTime(QDate(2026, 3, 3), QTime(9, 0)).toMSecsSinceEpoch(), "PAPER");
    // Two spellings of one account are listed once, in capitals. This has to be checked before the
    // fills below bring in LIVE and SIM.
    EXPECT_EQ(w.store->accountsInUse(), QStringList{QStringLiteral("PAPER")});
    const auto days = w.store->dayAggregates({});
    EXPECT_TRUE(days.contains(QDate(2026, 3, 2))) << "a close at 23:30 local time stays on its local date";
    EXPECT_EQ(days.value(QDate(2026, 3, 2)).trades, 1);
    // Selling one of the two contracts leaves the trip open with a realised part.
    w.fill("ES", "BUY", 2, 100, 1, "LIVE", 2.0);
    w.fill("ES", "SELL", 1, 104, 2, "LIVE", 2.0);
    w.fill("ES", "BUY", 1, 100, 1, "SIM", 0, QString(), QString(), 1, QStringLiteral("film"));
    w.fill("ES", "SELL", 1 - 0, 90, 1, "SIM", 0, QString(), QString(), 1, QStringLiteral("other"));
    // The account passed is the one left out. LIVE realised (104 - 100) * 50 = 200, less 4 of
    // commission, which gives 196.
    EXPECT_DOUBLE_EQ(w.store->openRealizedNet(QStringLiteral("SIM")), 196);
}

TEST(SymbolSessionStats, TheLaddersBoxCountsTheSessionsClosedTrips) {
    StoreWorld w;
    const qint64 start = 1765900800000;
    qtTrip(w, 500, start - 60000); // closed a minute before the session: out
    qtTrip(w, 100, start + 1000);
    qtTrip(w, -300, start + 2000);
    qtTrip(w, 50, start + 3000);
    qtTrip(w, 900, start + 4000, "SIM"); // practice: out
    w.fill("ES", "BUY", 1, 1000, start - 3600000, "PAPER");
    w.fill("ES", "SELL", 1, 1001, start + 5000, "PAPER"); // opened the evening before, closed inside: in
    SessionStatsRequest r;
    // Lower case on purpose: the request must still find the trips booked under ES.
    r.symbol = QStringLiteral("es");
    r.sessionStartMs = start;
    r.excludeAccount = QStringLiteral("SIM");
    r.excludeSource = QStringLiteral("SIM_THEO");
    r.exposure.openPnl = 12;
    const SymbolSessionStats s = computeSymbolSessionStats(r, w.store.get());
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.trades, 4);
    // The nets in close order are 100, -300, 50 and 50, so the running total goes 100, -200, -150,
    // -100.
    EXPECT_NEAR(s.netPnl, -100, 1e-6);
    EXPECT_NEAR(s.maxDrawdown, 300, 1e-6) << "from the peak 100 to -200";
    EXPECT_NEAR(s.maxRunUp, 100, 1e-6);
    EXPECT_EQ(s.winners, 3);
    EXPECT_EQ(s.losers, 1);
    EXPECT_EQ(s.profitFactorState, 2);
    EXPECT_EQ(s.openPnl, 0.0) << "no open P&L without the flag";
    EXPECT_TRUE(s.feesAllReported);
    EXPECT_EQ(s.feeFlagCountA, 0);
    EXPECT_EQ(s.feeFlagCountB, 0) << "reported fees (the fixture's source) are real zeros";

    // Profit factor state is 0 without trades, 1 with wins but no loss, and 2 once there are both.
    // Nets of 10 and -10 fall back from 10 to 0, which is enough for a valid drawdown; a lone win
    // has none.
    struct Case {
        QList<double> nets;
        QList<double> qtys;
        int pfState;
        bool drawdown;
        double winRate;
    } cases[] = {{{}, {}, 0, false, NAN}, {{100}, {2.5}, 1, false, 100}, {{10, -10}, {1, 1}, 2, true, 50}};
    for (const Case& c : cases) {
        QList<RoundTripTrade> list;
        for (qsizetype i = 0; i < c.nets.size(); ++i) {
            RoundTripTrade t;
            t.netPnl = c.nets[i];
            t.qtyMax = c.qtys[i];
            // Rising close times give the trips a definite order, which the drawdown depends on.
            t.closeMs = i + 1;
            list << t;
        }
        const SymbolSessionStats x = computeSymbolSessionStats(SessionStatsRequest{}, list);
        EXPECT_EQ(x.profitFactorState, c.pfState);
        EXPECT_EQ(x.drawdownValid, c.drawdown);
        // NaN never compares equal, even to itself, so the empty list's win rate needs its own
        // check.
        if (std::isnan(c.winRate))
            EXPECT_TRUE(std::isnan(x.winRatePct));
        else
            EXPECT_DOUBLE_EQ(x.winRatePct, c.winRate);
        EXPECT_TRUE(x.feeLabel.isEmpty());
    }
    RoundTripTrade odd;
    odd.qtyMax = -1.5;
    odd.feesEstimated = true;
    RoundTripTrade none;
    none.feesUnverified = true;
    // Sizes are made positive and rounded trip by trip: 2 + 2 + 0 = 4, where rounding the sum of
    // 1.5 + 1.5 would give 3. The same trip passed twice counts twice, in the contracts and in the
    // fee flags.
    const SymbolSessionStats f = computeSymbolSessionStats(SessionStatsRequest{}, {odd, odd, none});
    EXPECT_EQ(f.contracts, 4) << "1.5 rounds away from zero";
    EXPECT_EQ(f.feeFlagCountA, 2);
    EXPECT_EQ(f.feeFlagCountB, 1);
    EXPECT_EQ(f.feeLabel, QStringLiteral("Commissions: 2 estimated, 1 with no fee data (those nets are gross)"));
}

// The commissions note counts the estimated trips and those without fee data each in its own
// form of the trader's language (the Arabic dual beside a one said in words).
TEST(SymbolSessionStats, TheFeeNoteCountsEachKindInTheTradersLanguage) {
    // Declared ahead of the loop so that it outlives every locale change made there, including
    // when a check fails.
    const i18n_testing::EnglishAfterScope backToEnglish;
    RoundTripTrade estimated;
    estimated.feesEstimated = true;
    RoundTripTrade none;
    none.feesUnverified = true;
    const struct {
        const char* code;
        const char* label;
    } cases[] = {
        {"ar", "العمولات: صفقتان تقديريتان، صفقة واحدة بلا بيانات رسوم (تلك الصافيات إجمالية)"},
        {"fr", "Commissions : 2 estimées, 1 sans données de frais (ces nets sont bruts)"},
        {"es", "Comisiones: 2 estimadas, 1 sin datos de tarifas (esos netos son brutos)"},
        {"en", "Commissions: 2 estimated, 1 with no fee data (those nets are gross)"},
    };
    for (const auto& c : cases) {
        setCurrentLocale(QString::fromLatin1(c.code));
        // The label is put together during this call, so the locale has to be set before it.
        EXPECT_EQ(computeSymbolSessionStats(SessionStatsRequest{}, {estimated, estimated, none}).feeLabel,
                  QString::fromUtf8(c.label))
            << c.code;
    }
}
