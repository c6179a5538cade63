// The money arithmetic of the P&L strip and the risk dashboard, against values worked by hand.
#include "desk/DeskMoney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane;

namespace {

// Milliseconds since the epoch, a whole number of UTC days; each trip is placed in or before the
// session by its offset from here.
constexpr std::int64_t kMidnight = 1786492800000;

// Leaving out risk and r gives NaN for both, a trade with no known stop, which is not the same as
// a risk of 0.
RoundTripTrade trip(const char* account, const char* symbol, double net, std::int64_t closeMs,
                    double risk = std::numeric_limits<double>::quiet_NaN(),
                    double r = std::numeric_limits<double>::quiet_NaN()) {
    RoundTripTrade t;
    t.account = QString::fromUtf8(account);
    t.symbol = QString::fromUtf8(symbol);
    t.netPnl = net;
    t.closeMs = closeMs;
    t.initialRisk = risk;
    t.rMultiple = r;
    return t;
}

} // namespace

TEST(DeskMoney, SessionRowsPerAccount) {
    // Given newest first as the store answers; the walk goes by close time.
    const QList<RoundTripTrade> trips = {
        trip("", "NQ", 0, kMidnight + 3000),         trip("", "ES", -50, kMidnight + 2000),
        trip("", "ES", 100, kMidnight + 1000),       trip("LIVE", "CL", -20, kMidnight + 500),
        trip("LIVE", "CL", -30, kMidnight + 600),    trip("PAPER", "GC", 5, kMidnight - 1),
        trip("PAPER", "GC", 7, 0),
    };
    // Trips with an empty account are counted under PAPER. Its GC trips drop out, one closed 1 ms
    // before midnight and one with a close time of 0.
    const QList<AccountPnlRow> rows = sessionPnlRows(trips, kMidnight);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].account, QStringLiteral("LIVE"));
    EXPECT_EQ(rows[1].account, QStringLiteral("PAPER"));
    const AccountPnlRow& paper = rows[1];
    EXPECT_DOUBLE_EQ(paper.dayPnl, 50);
    // The trade with a net of 0 counts here but is neither a win nor a loss, so 3 trades give 1
    // win and 1 loss.
    EXPECT_EQ(paper.trades, 3);
    EXPECT_EQ(paper.wins, 1);
    EXPECT_EQ(paper.losses, 1);
    EXPECT_DOUBLE_EQ(paper.averageWin, 100);
    EXPECT_DOUBLE_EQ(paper.averageLoss, -50);
    // By close time the running total goes 100, 50, 50: the peak is 100 and the fall from it 50.
    // Walked in list order it would go 0, -50, 50 and peak at only 50.
    EXPECT_DOUBLE_EQ(paper.runup, 100);
    EXPECT_DOUBLE_EQ(paper.drawdown, -50);
    EXPECT_EQ(paper.symbols, QStringLiteral("ES NQ"));
    const AccountPnlRow& live = rows[0];
    EXPECT_DOUBLE_EQ(live.averageWin, 0);
    EXPECT_DOUBLE_EQ(live.runup, 0);
    // The total goes -20, -50 and is measured from a start of zero, so an account with losses only
    // has a drawdown but no run-up.
    EXPECT_DOUBLE_EQ(live.drawdown, -50);
    EXPECT_TRUE(sessionPnlRows({trip("A", "ES", 5, kMidnight - 60000)}, kMidnight).isEmpty());
}

TEST(DeskMoney, DayRealisedAndDrawdown) {
    const struct {
        const char* name;
        QList<double> nets;
        double realised;
        double drawdown;
    } cases[] = {
        {"-100, +300, -250", {-100, 300, -250}, -50, 250},
        {"a day opening with losses measures from zero", {-40, -60}, -100, 100},
        {"only gains", {10, 20}, 30, 0},
        {"no trade", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<RoundTripTrade> closed;
        // The nets are listed oldest first; prepending puts the newest first while later nets keep
        // later close times.
        for (qsizetype i = 0; i < c.nets.size(); ++i)
            closed.prepend(trip("A", "ES", c.nets[i], kMidnight + 1000 * (i + 1)));
        closed.append(trip("A", "ES", -999, kMidnight - 5)); // yesterday
        const DayRealised d = dayRealised(closed, kMidnight);
        EXPECT_DOUBLE_EQ(d.realised, c.realised);
        // Drawdown is a positive size here, while the session rows give it as negative. For -100,
        // +300, -250 the total goes -100, 200, -50, a fall of 250 from the peak.
        EXPECT_DOUBLE_EQ(d.drawdown, c.drawdown);
    }
}

TEST(DeskMoney, RBinsOfTheLastTwentyClosed) {
    EXPECT_TRUE(rDistribution({}).bins.empty());
    QList<RoundTripTrade> closed;
    const double rs[] = {-3.0, 3.0, -0.01, -7.5, 0.0, 1.99, 2.0, -1.0};
    for (double r : rs)
        closed.append(trip("A", "ES", r, kMidnight, 1.0, r));
    closed.append(trip("A", "ES", 5, kMidnight, 0.0, 5.0)); // no risk: without a stop
    closed.append(trip("A", "ES", 5, kMidnight));           // no R at all
    for (int i = 0; i < 15; ++i)                              // older than the last 20
        closed.append(trip("A", "ES", 1, kMidnight, 1.0, -9.0));
    const RDistribution d = rDistribution(closed);
    // Each bin includes its lower edge: -3.0 lands in the second, -1.0 joins -0.01 in the fourth,
    // and 3.0 opens the last.
    ASSERT_EQ(d.bins.size(), 8u);
    // 10 trades above plus the 10 newest of the 15 old ones fall in "<-3R".
    EXPECT_EQ(d.bins, (std::vector<int>{11, 1, 0, 2, 1, 1, 1, 1}));
    // Trades without a stop use up places among the twenty: 18 binned and 2 here.
    EXPECT_EQ(d.withoutStops, 2);
}

TEST(DeskMoney, SeverityAgainstTheLimit) {
    // A breach starts at a loss of half the limit, -250 for 500. With a limit of zero even -10000
    // is only a caution.
    const struct {
        bool data;
        double limit;
        double today;
        RiskSeverity expected;
    } cases[] = {
        {false, 500, -900, RiskSeverity::NoData}, {true, 500, -250.0, RiskSeverity::Breach},
        {true, 500, -249.99, RiskSeverity::Caution}, {true, 500, 0, RiskSeverity::Safe},
        {true, 0, -10000, RiskSeverity::Caution},  {true, -5, 1, RiskSeverity::Safe},
    };
    for (const auto& c : cases)
        EXPECT_EQ(riskSeverity(c.data, c.limit, c.today), c.expected) << c.limit << " " << c.today;
    EXPECT_EQ(riskMoneyText(-1234.5), QStringLiteral("-$1234.50"));
    EXPECT_EQ(riskMoneyText(0), QStringLiteral("$0.00"));
}
