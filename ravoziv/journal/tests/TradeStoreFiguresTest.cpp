// The journal's figures against a broker statement worked out another way: fills matched lot by
// lot (first in, first out) in exact decimal arithmetic, on the contracts a desk trades (index,
// micro, crude, bond in 32nds, euro, shares, options, coins), then the statistics a trader
// checks (win rate with scratches, profit factor, expectancy, drawdown, streaks, days) and the
// debrief page's own painted record of the day.
#include "JournalTestKit.h"

#include "core/numtext.h"
#include "journal/EdgeAnalytics.h"
#include "journal/ReportCardRenderer.h"
#include "journal/analytics/AnalyticsFormat.h"
#include "journal/analytics/JournalAnalyticsView.h"
#include "journal/analytics/JournalDebriefView.h"
#include "journal/analytics/MirrorRead.h"
#include "journal/window/SessionDebrief.h"
#include "data/SessionStats.h"
#include "journal/window/JournalBlotterModel.h"
#include "journal/window/JournalWindow.h"
#include "render/tests/TextRecorder.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

using namespace quorvane;
using namespace quorvane::journaltest;

namespace {

// Exact decimals: a price in units of 1e-8, a multiplier in units of 1e-2, so a result is a
// whole number of 1e-10 of the account currency.
constexpr std::int64_t kPriceScale = 100000000;
constexpr std::int64_t kMultScale = 100;
constexpr double kMoneyScale = 1e10;

std::int64_t sfDecimal(const char* text, std::int64_t scale) {
    const char* dot = std::strchr(text, '.');
    std::int64_t whole = std::atoll(text);
    std::int64_t frac = 0;
    std::int64_t unit = scale;
    if (dot)
        for (const char* c = dot + 1; *c && unit > 1; ++c) {
            unit /= 10;
            frac += (*c - '0') * unit;
        }
    return whole * scale + frac;
}

struct SfFill {
    const char* side;
    int qty;
    const char* price;
};

// What a statement shows for one round trip.
struct SfTrip {
    int direction = 0;
    int qtyMax = 0;
    int entries = 0;
    int exits = 0;
    std::int64_t gross = 0;    // 1e-10 of the currency
    std::int64_t feeCents = 0; // whole cents
    double grossMoney() const { return double(gross) / kMoneyScale; }
    double netMoney() const { return double(gross - feeCents * 100000000) / kMoneyScale; }
};

// First in, first out: each exit is matched against the oldest open lots at their own prices.
std::vector<SfTrip> sfStatement(const std::vector<SfFill>& fills, const char* multiplier, int feeCentsPerContract) {
    const std::int64_t mult = sfDecimal(multiplier, kMultScale);
    struct Lot {
        int qty; // signed
        std::int64_t price;
    };
    std::vector<SfTrip> out;
    std::deque<Lot> lots;
    SfTrip trip;
    int pos = 0;
    for (const SfFill& f : fills) {
        int x = std::strcmp(f.side, "SELL") == 0 ? -f.qty : f.qty;
        const std::int64_t px = sfDecimal(f.price, kPriceScale);
        while (x != 0) {
            if (pos == 0 || (pos > 0) == (x > 0)) {
                if (pos == 0) {
                    trip = SfTrip{};
                    trip.direction = x > 0 ? 1 : -1;
                }
                ++trip.entries;
                lots.push_back({x, px});
                pos += x;
                trip.qtyMax = std::max(trip.qtyMax, std::abs(pos));
                trip.feeCents += std::int64_t(feeCentsPerContract) * std::abs(x);
                x = 0;
                continue;
            }
            const int portion = std::min(std::abs(x), std::abs(pos));
            ++trip.exits;
            trip.feeCents += std::int64_t(feeCentsPerContract) * portion;
            for (int left = portion; left > 0;) {
                Lot& lot = lots.front();
                const int take = std::min(left, std::abs(lot.qty));
                trip.gross += (px - lot.price) * take * trip.direction * mult;
                lot.qty -= lot.qty > 0 ? take : -take;
                left -= take;
                if (lot.qty == 0)
                    lots.pop_front();
            }
            const int signedPortion = x > 0 ? portion : -portion;
            pos += signedPortion;
            x -= signedPortion;
            if (pos == 0)
                out.push_back(trip);
        }
    }
    return out;
}

struct SfCase {
    const char* name;
    const char* symbol;
    const char* multiplier; // the contract's point value on the exchange's own sheet
    int feeCentsPerContract;
    int feeSource;
    std::vector<SfFill> fills;
    std::vector<double> handGross; // the statement written out by hand, one per round trip
};

const std::vector<SfCase>& sfCases() {
    static const std::vector<SfCase> cases = {
        {"ES scaled in and out: 1.5 points on 3 lots",
         "ES",
         "50",
         225,
         2,
         {{"BUY", 2, "5000.25"}, {"BUY", 1, "5001.00"}, {"SELL", 1, "5003.50"}, {"SELL", 2, "4999.75"}},
         {75.0}},
        {"NQ short reversed through zero into a long",
         "NQ",
         "20",
         225,
         2,
         {{"SELL", 2, "18000.50"}, {"BUY", 5, "17990.25"}, {"SELL", 3, "17995.00"}},
         {410.0, 285.0}},
        {"MES one order filled in three parts",
         "MES",
         "5",
         62,
         1,
         {{"BUY", 1, "4500.25"}, {"BUY", 1, "4500.50"}, {"BUY", 1, "4500.25"}, {"SELL", 3, "4501.00"}},
         {10.0}},
        {"CL scaled in a tick apart and out at the middle: a scratch",
         "CL",
         "1000",
         0,
         0,
         {{"BUY", 1, "70.01"}, {"BUY", 1, "70.03"}, {"SELL", 2, "70.02"}},
         {0.0}},
        {"a dated CL contract sold on four lots a tick either side of the cover: a scratch",
         "CLQ4",
         "1000",
         0,
         1,
         {{"SELL", 2, "81.45"}, {"SELL", 2, "81.47"}, {"BUY", 4, "81.46"}},
         {0.0}},
        {"ZB in 32nds: bought 118-05, out at 118-21 and 117-29",
         "ZB",
         "1000",
         250,
         2,
         {{"BUY", 2, "118.15625"}, {"SELL", 1, "118.65625"}, {"SELL", 1, "117.90625"}},
         {250.0}},
        {"6E short twelve ticks", "6E", "125000", 160, 1, {{"SELL", 1, "1.08565"}, {"BUY", 1, "1.08505"}}, {75.0}},
        {"6E scaled in two ticks apart and out at the middle: a scratch",
         "6E",
         "125000",
         0,
         1,
         {{"BUY", 1, "1.08505"}, {"BUY", 1, "1.08515"}, {"SELL", 2, "1.0851"}},
         {0.0}},
        {"shares at a commission-free broker, out at the average: a scratch",
         "AAPL",
         "1",
         0,
         1,
         {{"BUY", 100, "187.50"}, {"BUY", 100, "187.52"}, {"SELL", 200, "187.51"}},
         {0.0}},
        {"shares out in two parts",
         "AAPL",
         "1",
         0,
         1,
         {{"BUY", 150, "187.37"}, {"SELL", 50, "187.91"}, {"SELL", 100, "186.99"}},
         {-11.0}},
        {"equity option, 100 shares a contract",
         "SPY_CALL_500",
         "100",
         65,
         1,
         {{"BUY", 3, "2.15"}, {"SELL", 3, "2.45"}},
         {90.0}},
        {"option on ES futures, the future's point value",
         "ES_CALL_7450",
         "50",
         0,
         1,
         {{"BUY", 1, "25.25"}, {"SELL", 1, "27.50"}},
         {112.5}},
        {"MYM, half a dollar a point", "MYM", "0.5", 52, 1, {{"BUY", 2, "42010"}, {"SELL", 2, "42025"}}, {15.0}},
        {"a whole coin", "BTCUSDT", "1", 0, 1, {{"BUY", 1, "95012.5"}, {"SELL", 1, "95100.1"}}, {87.6}},
        {"ZF a quarter of a 32nd, scaled out: sub-cent tick values add up exactly",
         "ZF",
         "1000",
         0,
         1,
         {{"SELL", 3, "108.0078125"}, {"BUY", 1, "108.0"}, {"BUY", 2, "107.9921875"}},
         {39.0625}},
    };
    return cases;
}

// 2024-06-04 14:00 UTC, a Tuesday, and a minute per fill after it.
qint64 sfAt(int minute) {
    return QDateTime(QDate(2024, 6, 4), QTime(14, 0), QTimeZone::utc()).toMSecsSinceEpoch() + minute * 60000LL;
}

// Books every case's fills, one account and symbol each, and returns how many were refused.
int sfBook(StoreWorld& w, int* minute) {
    int refused = 0;
    for (const SfCase& c : sfCases())
        for (const SfFill& f : c.fills) {
            const double fee = c.feeCentsPerContract * f.qty / 100.0;
            refused += w.fill(c.symbol, f.side, f.qty, std::atof(f.price), sfAt((*minute)++), "LIVE", fee, QString(),
                              QString(), c.feeSource)
                           ? 0
                           : 1;
        }
    return refused;
}

// The statement's own summary of a book: counted from the exact nets, in close order, in cents.
struct SfSummary {
    int trades = 0, wins = 0, losses = 0, scratches = 0;
    int longestWin = 0, longestLoss = 0;
    std::int64_t netCents = 0, grossWinCents = 0, grossLossCents = 0, drawdownCents = 0;

    void add(double net) {
        const std::int64_t cents = std::llround(net * 100);
        ++trades;
        netCents += cents;
        run += cents;
        peak = std::max(peak, run);
        drawdownCents = std::max(drawdownCents, peak - run);
        if (cents > 0) {
            ++wins;
            grossWinCents += cents;
            lossRun = 0;
            longestWin = std::max(longestWin, ++winRun);
        } else if (cents < 0) {
            ++losses;
            grossLossCents -= cents;
            winRun = 0;
            longestLoss = std::max(longestLoss, ++lossRun);
        } else {
            ++scratches;
        }
    }

private:
    std::int64_t run = 0, peak = 0;
    int winRun = 0, lossRun = 0;
};

// Every case's round trips, or those of one symbol.
SfSummary sfSummary(const QString& symbol = QString()) {
    SfSummary s;
    for (const SfCase& c : sfCases())
        if (symbol.isEmpty() || symbol == QLatin1String(c.symbol))
            for (const SfTrip& r : sfStatement(c.fills, c.multiplier, c.feeCentsPerContract))
                s.add(r.netMoney());
    return s;
}

// Five share trades whose nets, to the cent, add up to 0.00 — summed in doubles they leave
// -3.9e-14 behind; `daysApart` days between them (0: all on one day).
constexpr double kSfFlatNets[] = {57.05, 166.34, -297.04, 100.13, -26.48};

void sfBookFlatTrades(StoreWorld& w, int daysApart) {
    const double exits[] = {157.05, 266.34, 0, 200.13, 73.52};
    for (int i = 0; i < 5; ++i) {
        const qint64 at = sfAt(2 * i) + qint64(i) * daysApart * 86400000LL;
        if (exits[i] > 0) {
            ASSERT_TRUE(w.fill("AAPL", "BUY", 1, 100.00, at));
            ASSERT_TRUE(w.fill("AAPL", "SELL", 1, exits[i], at + 60000));
        } else { // the loser as a short, so every price stays positive
            ASSERT_TRUE(w.fill("AAPL", "SELL", 1, 100.00, at));
            ASSERT_TRUE(w.fill("AAPL", "BUY", 1, 397.04, at + 60000));
        }
    }
}

// The journal window as the trader opens it (its real size, the whole journal) on the debrief
// page of `day`: what that page paints.
testing_support::RecordedTexts sfDebriefOf(JournalWindow& win, const QDate& day) {
    win.resize(1200, 700);
    win.selectAllRange();
    win.show();
    win.setViewMode(5);
    win.debriefView()->setDay(day);
    win.grab();
    return testing_support::renderedTexts(*win.debriefView());
}

} // namespace

TEST(TradeStoreFigures, RoundTripsMatchAStatementWorkedLotByLot) {
    StoreWorld w;
    int minute = 0;
    ASSERT_EQ(sfBook(w, &minute), 0);
    QList<RoundTripTrade> closed = w.closed();
    EXPECT_TRUE(w.store->openTrips().isEmpty()) << "every case ends flat";
    qsizetype next = 0;
    for (const SfCase& c : sfCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<SfTrip> ref = sfStatement(c.fills, c.multiplier, c.feeCentsPerContract);
        if (!c.handGross.empty()) {
            ASSERT_EQ(ref.size(), c.handGross.size());
            for (size_t i = 0; i < ref.size(); ++i)
                EXPECT_EQ(ref[i].grossMoney(), c.handGross[i]) << "the lot-by-lot statement agrees with the hand";
        }
        for (const SfTrip& r : ref) {
            ASSERT_LT(next, closed.size());
            const RoundTripTrade& t = closed[next++];
            EXPECT_EQ(t.symbol, QString::fromLatin1(c.symbol));
            EXPECT_EQ(t.direction, r.direction);
            EXPECT_DOUBLE_EQ(t.qtyMax, r.qtyMax);
            EXPECT_EQ(t.entryFills.size(), r.entries);
            EXPECT_EQ(t.exitFills.size(), r.exits);
            EXPECT_DOUBLE_EQ(t.multiplier, std::atof(c.multiplier));
            // Exact: a scratch on the statement is a scratch in the journal, never a loss or a
            // win of a few billionths of a cent that the rest of the journal would count.
            EXPECT_EQ(t.grossPnl, r.grossMoney());
            EXPECT_EQ(t.fees, double(r.feeCents) / 100);
            EXPECT_EQ(t.netPnl, r.netMoney());
        }
    }
    EXPECT_EQ(next, closed.size());
    // The same figures after a quit and a start on the same file.
    w.reopen();
    const QList<RoundTripTrade> again = w.closed();
    ASSERT_EQ(again.size(), closed.size());
    for (qsizetype i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].grossPnl, closed[i].grossPnl) << i;
        EXPECT_EQ(again[i].netPnl, closed[i].netPnl) << i;
    }
}

TEST(TradeStoreFigures, APriceAtTheAverageIsNoExcursion) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70.01, sfAt(0)));
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70.03, sfAt(1)));
    w.store->onTick(QStringLiteral("CL"), 70.02);
    const RoundTripTrade t = w.store->openTrips().begin()->trade;
    EXPECT_EQ(t.grossPnl, 0.0);
    EXPECT_EQ(t.netPnl, 0.0);
    EXPECT_EQ(t.mae, 0.0) << "the trip has not moved against the trader";
    EXPECT_EQ(t.timeToMaeMs, 0);
    EXPECT_EQ(t.mfe, 0.0);
    w.store->onTick(QStringLiteral("CL"), 70.04);
    EXPECT_EQ(w.store->openTrips().begin()->trade.mfe, 40.0) << "two lots two ticks up";
    // Half out at the average: nothing realised yet, not a billionth of a cent lost.
    ASSERT_TRUE(w.fill("CL", "SELL", 1, 70.02, sfAt(2)));
    EXPECT_EQ(w.store->openRealizedNet(QString()), 0.0);
    EXPECT_FALSE(std::signbit(w.store->openRealizedNet(QString()))) << "never \"-$0.00\"";
    EXPECT_EQ(w.store->openRealizedNetSince(TradeFilter{}, sfAt(0)), 0.0);
}

TEST(TradeStoreFigures, RiskInMoneyNeedsAPointValue) {
    StoreWorld w;
    // A dated contract of a root the contract table does not hold: its point value is unknown,
    // so is the money at risk to its stop, and so is its R.
    w.store->recordBracket(QStringLiteral("XYZZ5"), 99, 0, QStringLiteral("LIVE"));
    ASSERT_TRUE(w.fill("XYZZ5", "BUY", 2, 100, sfAt(0), "LIVE", 4.0));
    ASSERT_TRUE(w.fill("XYZZ5", "SELL", 2, 103, sfAt(1), "LIVE", 4.0));
    // A tabled one beside it: a point under the entry on 2 ES is $100 at risk.
    w.store->recordBracket(QStringLiteral("ES"), 4999, 0, QStringLiteral("LIVE"));
    ASSERT_TRUE(w.fill("ES", "BUY", 2, 5000, sfAt(2), "LIVE", 4.0));
    ASSERT_TRUE(w.fill("ES", "SELL", 2, 5001.5, sfAt(3), "LIVE", 4.0));
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_EQ(closed.size(), 2);
    EXPECT_DOUBLE_EQ(closed[0].multiplier, 0.0);
    EXPECT_TRUE(std::isnan(closed[0].initialRisk)) << closed[0].initialRisk;
    EXPECT_TRUE(std::isnan(closed[0].rMultiple)) << closed[0].rMultiple;
    EXPECT_DOUBLE_EQ(closed[1].initialRisk, 100.0);
    EXPECT_DOUBLE_EQ(closed[1].rMultiple, (150.0 - 8.0) / 100.0);
    const AnalyticsStats a = w.store->analyticsStats(TradeFilter{});
    EXPECT_EQ(a.totals.countR, 1);
    EXPECT_DOUBLE_EQ(a.totals.sumR, 1.42) << "the expectancy in R is the priced trade's";
    const RHistogram h = w.store->rHistogram(TradeFilter{});
    EXPECT_EQ(h.noR, 0) << "a trade whose money is unknown stands in no bar";
    EXPECT_EQ(h.bins[5], 1);

    // What an earlier build wrote for such a trade reads as no R.
    QSqlQuery q(w.db->database());
    ASSERT_TRUE(
        q.exec(QStringLiteral("UPDATE trades SET initial_risk = 0, r_multiple = -1e999 WHERE symbol = 'XYZZ5'")));
    w.reopen();
    const RoundTripTrade stored = w.closed().first();
    ASSERT_EQ(stored.symbol, QStringLiteral("XYZZ5"));
    EXPECT_TRUE(std::isnan(stored.initialRisk));
    EXPECT_TRUE(std::isnan(stored.rMultiple));
    EXPECT_EQ(w.store->analyticsStats(TradeFilter{}).totals.countR, 1);
}

TEST(TradeStoreFigures, AWinnerOfExactlyItsRiskIsOneR) {
    struct Case {
        const char* symbol;
        const char* side;
        double entry, stop, exit;
        double risk; // the statement's money at risk, one contract
        double r;
        int bucket;
    };
    const Case cases[] = {
        {"CL", "BUY", 70.03, 70.00, 70.06, 30.0, 1.0, 5},
        {"CL", "BUY", 70.03, 70.00, 70.00, 30.0, -1.0, 3},
        {"6E", "BUY", 1.08515, 1.08500, 1.08545, 18.75, 2.0, 6},
        {"6E", "SELL", 1.0850, 1.08515, 1.08476, 18.75, 1.6, 5},
        {"ZB", "BUY", 118.15625, 118.0, 118.3125, 156.25, 1.0, 5},
        {"AAPL", "BUY", 187.53, 187.50, 187.56, 0.03, 1.0, 5},
        {"F", "BUY", 10.00, 9.90, 10.30, 0.1, 3.0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        StoreWorld w;
        w.store->recordBracket(QString::fromLatin1(c.symbol), c.stop, 0, QStringLiteral("LIVE"));
        ASSERT_TRUE(w.fill(c.symbol, c.side, 1, c.entry, sfAt(0)));
        ASSERT_TRUE(w.fill(c.symbol, std::strcmp(c.side, "BUY") == 0 ? "SELL" : "BUY", 1, c.exit, sfAt(1)));
        const RoundTripTrade t = w.closed().first();
        EXPECT_EQ(t.initialRisk, c.risk);
        EXPECT_EQ(t.rMultiple, c.r);
        EXPECT_EQ(RHistogram::bucketOf(t.rMultiple), c.bucket) << "the R histogram's bar";
        // What an earlier build stored for the same trade reads the same.
        QSqlQuery q(w.db->database());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE trades SET initial_risk = %1, r_multiple = %2")
                               .arg(c.risk * (1 + 4e-14), 0, 'g', 17)
                               .arg(c.r * (1 - 4e-14), 0, 'g', 17)));
        w.reopen();
        const RoundTripTrade stored = w.closed().first();
        EXPECT_EQ(stored.initialRisk, c.risk);
        EXPECT_EQ(stored.rMultiple, c.r);
    }
}

TEST(TradeStoreFigures, AScratchStoredWithItsResidueReadsAsAScratch) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70.01, sfAt(0)));
    ASSERT_TRUE(w.fill("CL", "BUY", 1, 70.03, sfAt(1)));
    ASSERT_TRUE(w.fill("CL", "SELL", 2, 70.02, sfAt(2)));
    // What the journal wrote for it before its amounts were kept to the money grid.
    QSqlQuery q(w.db->database());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE trades SET gross_pnl = -2.842170943040401e-11, net_pnl = "
                                      "-2.842170943040401e-11, mae = -2.842170943040401e-11")));
    w.reopen();
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().grossPnl, 0.0);
    EXPECT_EQ(closed.first().netPnl, 0.0);
    EXPECT_FALSE(std::signbit(closed.first().netPnl)) << "never \"-$0.00\"";
    EXPECT_EQ(closed.first().mae, 0.0);
    const AnalyticsStats a = w.store->analyticsStats(TradeFilter{});
    EXPECT_EQ(a.totals.wins + a.totals.losses, 0) << "a scratch is neither";
}

TEST(TradeStoreFigures, StatisticsCountScratchesAsTheStatementDoes) {
    StoreWorld w;
    int minute = 0;
    ASSERT_EQ(sfBook(w, &minute), 0);
    const SfSummary ref = sfSummary();
    ASSERT_EQ(ref.scratches, 4) << "the fixture holds four scratches";

    const AnalyticsStats a = w.store->analyticsStats(TradeFilter{});
    EXPECT_EQ(a.totals.closed, ref.trades);
    EXPECT_EQ(a.totals.wins, ref.wins);
    EXPECT_EQ(a.totals.losses, ref.losses);
    EXPECT_EQ(std::llround(a.totals.net * 100), ref.netCents);
    EXPECT_EQ(std::llround(a.totals.grossWin * 100), ref.grossWinCents);
    EXPECT_EQ(std::llround(a.totals.grossLoss * 100), ref.grossLossCents);
    EXPECT_EQ(std::llround(a.maxDrawdown * 100), ref.drawdownCents);
    EXPECT_EQ(a.longestWinStreak, ref.longestWin);
    EXPECT_EQ(a.longestLossStreak, ref.longestLoss);

    // The edge rows by symbol: win rate over decided trades, expectancy over all of them.
    for (const EdgeRow& row : w.store->edgeRowsBySymbol(TradeFilter{})) {
        SCOPED_TRACE(row.label.toStdString());
        const SfSummary r = sfSummary(row.label);
        EXPECT_EQ(row.trades, r.trades);
        if (r.wins + r.losses == 0)
            EXPECT_TRUE(std::isnan(row.winRate)) << "only scratches: no win rate";
        else
            EXPECT_DOUBLE_EQ(row.winRate, r.wins * 100.0 / (r.wins + r.losses));
        EXPECT_EQ(std::llround(row.avgNet * 100 * r.trades), r.netCents);
        if (r.wins + r.losses == 0)
            EXPECT_TRUE(std::isnan(row.profitFactor)) << "a scratch alone has no profit factor";
        else if (r.losses == 0)
            EXPECT_TRUE(std::isinf(row.profitFactor));
        else
            EXPECT_DOUBLE_EQ(row.profitFactor, double(r.grossWinCents) / double(r.grossLossCents));
    }

    // The day the trades closed on.
    const QMap<QDate, DayAggregate> days = w.store->dayAggregates(TradeFilter{});
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days.first().wins, ref.wins);
    EXPECT_EQ(days.first().losses, ref.losses);
    EXPECT_EQ(days.first().trades, ref.trades);
}

TEST(TradeStoreFigures, ADayWhoseTradesNetToNothingIsFlat) {
    StoreWorld w;
    sfBookFlatTrades(w, 0);
    const QList<RoundTripTrade> closed = w.closed();
    ASSERT_EQ(closed.size(), 5);
    std::int64_t drawdown = 0, run = 0, peak = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(closed[i].netPnl, kSfFlatNets[i]);
        run += std::llround(kSfFlatNets[i] * 100);
        peak = std::max(peak, run);
        drawdown = std::max(drawdown, peak - run);
    }
    ASSERT_EQ(run, 0) << "the fixture is a flat day";
    const QDate day = QDateTime::fromMSecsSinceEpoch(sfAt(0)).date();

    const QMap<QDate, DayAggregate> days = w.store->dayAggregates(TradeFilter{});
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days.first().net, 0.0) << "the calendar's muted zero tint";
    EXPECT_FALSE(std::signbit(days.first().net));
    EXPECT_EQ(w.store->stats(TradeFilter{}).net, 0.0);
    const QList<EdgeRow> bySymbol = w.store->edgeRowsBySymbol(TradeFilter{});
    ASSERT_EQ(bySymbol.size(), 1);
    EXPECT_EQ(bySymbol.first().net, 0.0) << "the symbol's NET cell";
    EXPECT_FALSE(std::signbit(bySymbol.first().avgNet));
    EXPECT_EQ(w.store->edgeRowsByRegime(TradeFilter{})[2].row.net, 0.0) << "the regime board's row";
    EXPECT_EQ(w.store->equityCurves(TradeFilter{}, {}).equity.last(), 0.0) << "the equity curve ends at 0";
    QSet<int> allTrades;
    EXPECT_EQ(computeMistakesCost(closed, allTrades).exMistakesCurve.last(), 0.0);
    const AnalyticsStats a = w.store->analyticsStats(TradeFilter{});
    EXPECT_EQ(a.maxDrawdown, double(drawdown) / 100);
    const SessionDebrief d = computeSessionDebrief(closed, w.store->tags(), day);
    EXPECT_EQ(d.net, 0.0);
    EXPECT_EQ(debriefSpokenLine(d).clipKey, QStringLiteral("mile_scratch_day")) << "neither a green nor a red day";
    const MirrorRead m = computeMirrorRead(closed, w.store->tags(), day);
    EXPECT_EQ(m.greenSessions, 0);
    EXPECT_TRUE(m.lines.contains(QStringLiteral("That session finished flat."))) << m.lines.join('|').toStdString();
    SessionStatsRequest request;
    request.symbol = QStringLiteral("AAPL");
    const SymbolSessionStats session = computeSymbolSessionStats(request, closed);
    EXPECT_EQ(session.netPnl, 0.0) << "the ladder's session box";
    EXPECT_EQ(session.maxDrawdown, double(drawdown) / 100);
}

TEST(TradeStoreFigures, AFlatWeekIsFlatOnTheCalendar) {
    StoreWorld w;
    sfBookFlatTrades(w, 1); // Tuesday to Saturday
    JournalWindow win(*w.store, nullptr);
    win.resize(1200, 700);
    win.selectAllRange();
    win.show();
    win.setViewMode(1);
    win.grab();
    const testing_support::RecordedTexts shown = testing_support::renderedTexts(*win.analyticsView());
    const std::string painted = shown.all().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("$0 · 5 TRD"))) << "the month's summary: " << painted;
    const QStringList texts = shown.all();
    // The week's cell: its name, then its net and its count.
    const qsizetype week = texts.indexOf(QStringLiteral("W2"));
    ASSERT_GE(week, 0) << painted;
    ASSERT_LT(week + 2, texts.size());
    EXPECT_EQ(texts[week + 1], QStringLiteral("$0")) << painted;
    EXPECT_EQ(texts[week + 2], QStringLiteral("5 TRD")) << painted;
}

TEST(TradeStoreFigures, TheReportCardStatesTheStatementsHeadline) {
    StoreWorld w;
    int minute = 0;
    ASSERT_EQ(sfBook(w, &minute), 0);
    const SfSummary ref = sfSummary();
    const QStringList lines = ReportCardRenderer::cardTextLines(ReportCardRequest{}, w.store.get());
    const auto after = [&lines](const char* caption) {
        const qsizetype i = lines.indexOf(QString::fromLatin1(caption));
        return i >= 0 && i + 1 < lines.size() ? lines[i + 1].toStdString() : std::string("<none>");
    };
    const std::string all = lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(after("TRADES"), std::to_string(ref.trades)) << all;
    EXPECT_EQ(after("WIN %"), QString::asprintf("%.0f%%", ref.wins * 100.0 / (ref.wins + ref.losses)).toStdString())
        << "scratches are not decided: " << all;
    EXPECT_EQ(after("PROFIT FACTOR"),
              QString::asprintf("%.2f", double(ref.grossWinCents) / double(ref.grossLossCents)).toStdString())
        << all;
    EXPECT_EQ(after("EXPECTANCY"), "—") << "no trade had a stop";
    int fills = 0;
    for (const SfCase& c : sfCases())
        for (const SfTrip& r : sfStatement(c.fills, c.multiplier, c.feeCentsPerContract))
            fills += r.entries + r.exits;
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Computed from %1 journaled fills").arg(fills))) << all;
}

TEST(TradeStoreFigures, TheBoardsPaintTheStatementsFigures) {
    StoreWorld w;
    int minute = 0;
    ASSERT_EQ(sfBook(w, &minute), 0);
    const SfSummary ref = sfSummary();
    const QDate day = QDateTime::fromMSecsSinceEpoch(sfAt(0)).date();

    // The journal window as the trader opens it, over the whole journal.
    JournalWindow win(*w.store, nullptr);
    const testing_support::RecordedTexts said = sfDebriefOf(win, day);
    const std::string all = said.all().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(win.debriefView()->debrief().scratches, ref.scratches);
    EXPECT_TRUE(said.says(QStringLiteral("W-L-SCRATCH"))) << all;
    EXPECT_TRUE(said.says(QStringLiteral("%1-%2-%3").arg(ref.wins).arg(ref.losses).arg(ref.scratches))) << all;
    EXPECT_TRUE(
        said.says(QStringLiteral("%1 of %2 decided trades closed green.").arg(ref.wins).arg(ref.wins + ref.losses)))
        << all;

    // The overview board: the month's summary, the R board's tiles and the symbol table, read
    // back from what it paints.
    win.setViewMode(1);
    JournalAnalyticsView& board = *win.analyticsView();
    win.grab();
    const testing_support::RecordedTexts shown = testing_support::renderedTexts(board);
    const std::string painted = shown.all().join(QLatin1Char('|')).toStdString();
    const QString month =
        QStringLiteral("+$%1 · %2 TRD").arg(QLocale().toString(qlonglong((ref.netCents + 50) / 100))).arg(ref.trades);
    EXPECT_TRUE(shown.says(month)) << month.toStdString() << " in " << painted;
    const QString winPct = QString::asprintf("%.1f%%", ref.wins * 100.0 / (ref.wins + ref.losses));
    const QStringList texts = shown.all();
    const auto after = [&texts](const QString& caption) {
        const qsizetype i = texts.indexOf(caption);
        return i >= 0 && i + 1 < texts.size() ? texts[i + 1] : QString();
    };
    EXPECT_EQ(after(QStringLiteral("WIN %")), winPct) << painted;
    EXPECT_EQ(after(QStringLiteral("MAX DRAWDOWN")), QStringLiteral("-$%1").arg(ref.drawdownCents / 100)) << painted;
    EXPECT_EQ(after(QStringLiteral("STREAK W/L")), QStringLiteral("%1W · %2L").arg(ref.longestWin).arg(ref.longestLoss))
        << painted;
    // A symbol of scratches alone has no win rate and no profit factor; one of wins alone has
    // an infinite factor, drawn as such.
    for (const char* symbol : {"CL", "CLQ4", "6E", "NQ", "AAPL"}) {
        SCOPED_TRACE(symbol);
        const SfSummary r = sfSummary(QString::fromLatin1(symbol));
        const qsizetype at = texts.indexOf(QString::fromLatin1(symbol));
        ASSERT_GE(at, 0) << painted;
        ASSERT_LT(at + 5, texts.size());
        EXPECT_EQ(texts[at + 1], QString::number(r.trades));
        const QString win = r.wins + r.losses == 0
                                ? QStringLiteral("—")
                                : QStringLiteral("%1%").arg(std::lround(r.wins * 100.0 / (r.wins + r.losses)));
        EXPECT_EQ(texts[at + 2], win);
        const QString pf = r.wins + r.losses == 0 ? QStringLiteral("—")
                           : r.losses == 0        ? QStringLiteral("∞")
                                           : QString::asprintf("%.2f", double(r.grossWinCents) / r.grossLossCents);
        EXPECT_EQ(texts[at + 5], pf);
    }
}

TEST(TradeStoreFigures, AContractTheTableCannotPriceIsNoLoss) {
    // The statement, by hand: 1 ES long 5000.00 out 5002.00 at $2.50 a side is +100.00 gross,
    // +95.00 net. A coffee (KCZ4) and a sugar (SBH5) trade beside it: the contract table has no
    // point value for either, so the journal cannot know their results — not a loss of their
    // fees ($4.00 and $3.00), which is all the journal could book for them.
    StoreWorld w;
    ASSERT_TRUE(w.fill("ES", "BUY", 1, 5000.00, sfAt(0), "LIVE", 2.50));
    ASSERT_TRUE(w.fill("KCZ4", "BUY", 1, 250.10, sfAt(1), "LIVE", 2.00));
    ASSERT_TRUE(w.fill("ES", "SELL", 1, 5002.00, sfAt(2), "LIVE", 2.50));
    ASSERT_TRUE(w.fill("KCZ4", "SELL", 1, 249.80, sfAt(3), "LIVE", 2.00));
    ASSERT_TRUE(w.fill("SBH5", "SELL", 2, 21.05, sfAt(4), "LIVE", 1.50));
    ASSERT_TRUE(w.fill("SBH5", "BUY", 2, 21.10, sfAt(5), "LIVE", 1.50));
    const QDate day = QDateTime::fromMSecsSinceEpoch(sfAt(0)).date();

    // Read as booked, then after a quit and a new start on the same file: the stored rows (point
    // value 0, net minus the fees, as earlier builds wrote them too) read the same way.
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "as booked");
        if (restarted) {
            QSqlQuery q(w.db->database());
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM trades WHERE multiplier = 0 AND net_pnl < 0")));
            ASSERT_TRUE(q.next());
            ASSERT_EQ(q.value(0).toInt(), 2) << "the file keeps what it held";
            w.reopen();
        }
        const QList<RoundTripTrade> closed = w.closed();
        ASSERT_EQ(closed.size(), 3);
        EXPECT_EQ(closed[0].netPnl, 95.0);

        const TradeStats s = w.store->stats(TradeFilter{});
        EXPECT_EQ(s.wins, 1);
        EXPECT_EQ(s.losses, 0) << "fees alone are no loss";
        EXPECT_EQ(s.net, 95.0);
        const AnalyticsStats a = w.store->analyticsStats(TradeFilter{});
        EXPECT_EQ(a.totals.closed, 1);
        EXPECT_EQ(a.totals.wins, 1);
        EXPECT_EQ(a.totals.losses, 0);
        EXPECT_EQ(a.totals.net, 95.0);
        EXPECT_EQ(a.maxDrawdown, 0.0);
        EXPECT_EQ(a.longestLossStreak, 0);
        const QList<EdgeRow> bySymbol = w.store->edgeRowsBySymbol(TradeFilter{});
        EXPECT_EQ(bySymbol.size(), 1);
        EXPECT_EQ(bySymbol.value(0).label, QStringLiteral("ES"));
        const QMap<QDate, DayAggregate> days = w.store->dayAggregates(TradeFilter{});
        ASSERT_EQ(days.size(), 1);
        EXPECT_EQ(days.first().trades, 1);
        EXPECT_EQ(days.first().losses, 0);
        EXPECT_EQ(days.first().net, 95.0);
        SessionStatsRequest request;
        request.symbol = QStringLiteral("KCZ4");
        const SymbolSessionStats coffee = computeSymbolSessionStats(request, w.store.get());
        EXPECT_EQ(coffee.netPnl, 0.0) << "the coffee ladder's session box books no loss";
        const QStringList card = ReportCardRenderer::cardTextLines(ReportCardRequest{}, w.store.get());
        const qsizetype tradesAt = card.indexOf(QStringLiteral("TRADES"));
        ASSERT_GE(tradesAt, 0);
        EXPECT_EQ(card.value(tradesAt + 1), QStringLiteral("1")) << card.join('|').toStdString();

        // The journal window: the debrief's record of the day and the rows of the blotter.
        JournalWindow win(*w.store, nullptr);
        const testing_support::RecordedTexts said = sfDebriefOf(win, day);
        const std::string all = said.all().join(QLatin1Char('|')).toStdString();
        const QStringList texts = said.all();
        const auto after = [&texts](const char* caption) {
            const qsizetype i = texts.indexOf(QString::fromLatin1(caption));
            return i >= 0 && i + 1 < texts.size() ? texts[i + 1].toStdString() : std::string("<none>");
        };
        EXPECT_EQ(after("TRADES"), "1") << all;
        EXPECT_EQ(after("NET"), "+$95") << all;
        EXPECT_EQ(after("WIN-LOSS"), "1-0") << all;
        EXPECT_TRUE(said.says(QStringLiteral("1 of 1 decided trade closed green."))) << all;
        EXPECT_TRUE(said.says(QStringLiteral("That session finished green."))) << all;
        const JournalBlotterModel& rows = *win.blotterModel();
        int unknown = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString symbol = rows.index(r, 1).data().toString();
            const QModelIndex net = rows.index(r, 7);
            if (symbol == QLatin1String("ES")) {
                EXPECT_EQ(net.data().toString(), QStringLiteral("+$95.00"));
                continue;
            }
            ++unknown;
            EXPECT_EQ(net.data().toString(), QStringLiteral("unknown")) << symbol.toStdString();
            EXPECT_TRUE(net.data(Qt::ToolTipRole)
                            .toString()
                            .contains(QStringLiteral("contract unknown — net and risk unknown")))
                << net.data(Qt::ToolTipRole).toString().toStdString();
        }
        EXPECT_EQ(unknown, 2) << "both unpriced trades keep their rows";
        // The strip above the rows sums what the rows can price.
        EXPECT_EQ(rows.stats().trades, 1);
        EXPECT_EQ(rows.stats().losses, 0) << "fees alone are no loss on the strip either";
        EXPECT_EQ(rows.stats().net, 95.0);
    }
}

// A trip in a coin the terminal does not name, in at 0.000000001523 and out at 0.000000001601:
// the blotter reads both in the coin's own digits, as booked and after a quit and a new start on
// the same file, where a share's four read them "0.0000" and "0.0000".
TEST(TradeStoreFigures, ACoinTheTerminalDoesNotNameReadsInItsOwnDigits) {
    StoreWorld w;
    ASSERT_TRUE(w.fill("BABYDOGEUSD", "BUY", 1000000000, 0.000000001523, sfAt(0)));
    ASSERT_TRUE(w.fill("BABYDOGEUSD", "SELL", 1000000000, 0.000000001601, sfAt(1)));
    ASSERT_EQ(w.closed().size(), 1);
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "as booked");
        if (restarted)
            w.reopen();
        JournalWindow win(*w.store, nullptr);
        win.resize(1200, 700);
        win.selectAllRange(); // the trips are of a day past
        win.show();
        const JournalBlotterModel& rows = *win.blotterModel();
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.index(0, 4).data().toString(), QStringLiteral("0.000000001523"));
        EXPECT_EQ(rows.index(0, 5).data().toString(), QStringLiteral("0.000000001601"));
    }
}

// A tag over ES trips of +$25 and -$12.50 and FDAX trips of +€500 and -€250 (each FDAX side paying
// $2): its best and worst trip, average and profit factor were figures of euros and dollars
// added at par ("+$498" best, 1.98 profit factor). Each is now each currency's own: the best is
// +$25 and +€500, the worst -$12.50 and -€250, the profit factors 2.00 in dollars and 2.00 in
// euros, with no single one for the row; a symbol's row keeps its one ratio.
TEST(TradeStoreFigures, ATagsBestWorstAverageAndProfitFactorAreEachCurrencysOwn) {
    StoreWorld w;
    const qint64 base = QDateTime(QDate(2024, 6, 3), QTime(10, 0)).toMSecsSinceEpoch();
    const struct {
        const char* symbol;
        double entry, exit, fee;
    } trips[] = {{"ES", 5000, 5000.5, 0}, {"ES", 5000, 4999.75, 0}, {"FDAX", 18000, 18020, 1}, {"FDAX", 18000, 17990, 1}};
    qint64 at = base;
    int n = 0;
    for (const auto& t : trips) {
        ASSERT_TRUE(w.fill(t.symbol, "BUY", 1, t.entry, at, "LIVE", t.fee, QStringLiteral("in%1").arg(n)));
        ASSERT_TRUE(w.fill(t.symbol, "SELL", 1, t.exit, at + 60000, "LIVE", t.fee, QStringLiteral("out%1").arg(n)));
        at += 600000;
        ++n;
    }
    const int tag = w.store->createTag(QStringLiteral("Breakout"), JournalTag::Setup, 3, 0);
    QList<qint64> ids;
    for (const RoundTripTrade& t : w.closed())
        ids << t.id;
    ASSERT_EQ(w.store->applyTagsToTrades(ids, {tag}, {}), 4);
    const QList<EdgeRow> byTag = w.store->edgeRowsByTag(TradeFilter{});
    const auto row = std::find_if(byTag.cbegin(), byTag.cend(), [](const EdgeRow& r) { return r.label == "Breakout"; });
    ASSERT_NE(row, byTag.cend());
    EXPECT_EQ(numtext::money(row->bestWinMoney), QStringLiteral("+$25.00 +€500.00"));
    EXPECT_EQ(numtext::money(row->worstLossMoney), QStringLiteral("-$12.50 -€250.00"));
    EXPECT_EQ(numtext::money(row->avgNetMoney), QStringLiteral("+$6.25 +€125.00"));
    EXPECT_TRUE(std::isnan(row->profitFactor)) << row->profitFactor;
    ASSERT_EQ(row->profitFactors.size(), 2);
    EXPECT_DOUBLE_EQ(row->profitFactors.value(QString()), 2.0);
    EXPECT_DOUBLE_EQ(row->profitFactors.value(QStringLiteral("EUR")), 2.0);
    EXPECT_EQ(fmtProfitFactor(row->profitFactors).text, QStringLiteral("$ 2.00 · € 2.00"));
    EXPECT_EQ(fmtProfitFactor(row->profitFactors).leaning, 1);
    for (const EdgeRow& symbol : w.store->edgeRowsBySymbol(TradeFilter{})) {
        SCOPED_TRACE(symbol.label.toStdString());
        EXPECT_DOUBLE_EQ(symbol.profitFactor, 2.0);
        EXPECT_EQ(fmtProfitFactor(symbol.profitFactors).text, QStringLiteral("2.00"));
    }
}
