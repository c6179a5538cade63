// The strategy builder as tables: every strategy's legs, premiums, extremes and breakevens
// against hand-computed values; live chain mids (a fund's chain scaled for a future) against
// the Black-Scholes fallback; which states may submit and what a submission sends; the
// hidden re-fetch while legs are tracked, against a loopback service.
#include "LocaleScope.h"
#include "options/windows/StrategyBuilderWindow.h"

#include "OptionsWindowsTestKit.h"
#include "core/MessageLog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/SnapshotStore.h"
#include "options/windows/OptionsWindowsWiring.h"
#include "options/windows/PnlCurveWidget.h"
#include "shell/SymbolBus.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "TerminalWorld.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace quorvane;
using namespace quorvane::optwintest;
using testkit::HttpReply;

namespace {

// An expected leg. For AAPL the one strike serves for both the leg's strike and its chain strike,
// because a symbol priced from its own chain is not scaled.
struct LegRow {
    const char* side;
    const char* type;
    double strike;
    double premium;
};

// Strikes every 5 around 100, mids half a point apart at the money's wings.
ChainDoc hundredChain(qint64 updatedMs) {
    ChainDoc d;
    d.underlying = QStringLiteral("AAPL");
    d.price = 100;
    // Each row is strike, call mid, put mid; the volatilities stay at 20 and the half spread at
    // 0.5. Tests change rows by position, [3] being the 100 strike and [4] the 105, so a row added
    // before them would shift what they edit.
    d.strikes = {{85, 16, 0.5}, {90, 11, 1}, {95, 7, 2}, {100, 4, 4}, {105, 2, 7}, {110, 1, 11}, {115, 0.5, 16}};
    d.expiries = {QStringLiteral("2099-01-16")}; // far off: the cases on the wall clock never see it expire
    // This stamp decides the chain's age: a current one reads as fresh, one 301 seconds old as
    // stale.
    d.lastUpdatedMs = updatedMs;
    return d;
}

// Looks a figure up by its statName property, because the object name changes with the figure's
// sign styling (statValPos, statValNeg). Callers use the result without a null check, so the name
// must match exactly.
QLabel* statValue(StrategyBuilderWindow& w, const char* name) {
    for (QLabel* l : w.findChildren<QLabel*>())
        if (l->property("statName").toString() == QLatin1String(name))
            return l;
    return nullptr;
}

// The SPY chain that prices ES ten times over: strikes 575 to 591 about 583, the call's mid
// half a point lower and the put's half a point higher a strike up.
ChainDoc spyChainForEs() {
    ChainDoc spy;
    spy.underlying = QStringLiteral("SPY");
    spy.price = 583;
    // At 583 the call is 10 - 4 = 6 and the put 2 + 4 = 6. The lowest mid in the range is 2, so no
    // row counts as unquoted, which a mid of 0 would.
    for (int k = 575; k <= 591; ++k)
        spy.strikes.push_back({double(k), 10.0 - (k - 575) * 0.5, 2.0 + (k - 575) * 0.5});
    spy.expiries = {QStringLiteral("2099-01-16")};
    spy.lastUpdatedMs = QDateTime::currentMSecsSinceEpoch();
    return spy;
}

// Gives each test an empty chain store and a centre strike that may snap again. Both are state
// that outlives a single window, so a test would otherwise depend on those run before it.
class StrategyBuilderWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        SnapshotStore::instance().clear();
        // The centre snaps to the first spot once per run, not once per window. Without this
        // reset, only the first test to see a spot would get the snap.
        StrategyBuilderWindow::resetCentreSnapForTest();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    // Sets the three inputs and then prices. The explicit onStrategyChanged is needed because Qt's
    // setCurrentIndex and setValue signal nothing when the value is already the current one, as
    // with strategy 0 on a new window.
    static void setInputs(StrategyBuilderWindow& w, int strategy, double centre, double width) {
        w.findChild<QDoubleSpinBox*>("centerStrike")->setValue(centre);
        w.findChild<QDoubleSpinBox*>("width")->setValue(width);
        w.findChild<QComboBox*>("strategy")->setCurrentIndex(strategy);
        w.onStrategyChanged();
    }
};

} // namespace

TEST_F(StrategyBuilderWindowTest, FiveStrategiesPricedFromChainMids) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    // The window is built before the chain is stored, so the chain has to reach it through the
    // store's update and not from what it finds at construction.
    StrategyBuilderWindow w(nullptr, &bus);
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson(
        "AAPL", chainJson(hundredChain(QDateTime::currentMSecsSinceEpoch()))));
    // A long call wing gains without bound: no figure of the grid's edge is its maximum.
    const double unlimited = std::numeric_limits<double>::infinity();
    // Debits, profits and losses are in points a share, the texts in dollars for a contract of
    // 100. The condor costs 1 - 2 - 2 + 1 = -2, a credit: it keeps 2 between 95 and 105, loses 5 -
    // 2 = 3 beyond the wings, and breaks even at 95 - 2 = 93 and 105 + 2 = 107.
    const struct Case {
        int strategy;
        std::vector<LegRow> legs;
        double netDebit, maxProfit, maxLoss;
        std::vector<double> breakevens;
        const char* profitText;
        const char* lossText;
        const char* breakevenText;
    } cases[] = {
        {0, {{"Long", "Call", 100, 4}, {"Short", "Call", 105, 2}}, 2, 3, -2, {102}, "$300.00", "-$200.00", "102.00"},
        {1, {{"Long", "Put", 100, 4}, {"Short", "Put", 95, 2}}, 2, 3, -2, {98}, "$300.00", "-$200.00", "98.00"},
        {2,
         {{"Long", "Put", 90, 1}, {"Short", "Put", 95, 2}, {"Short", "Call", 105, 2}, {"Long", "Call", 110, 1}},
         -2,
         2,
         -3,
         {93, 107},
         "$200.00",
         "-$300.00",
         "93.00 / 107.00"},
        // The worst case is the whole debit, at the strike the grid steps over.
        {3,
         {{"Long", "Call", 100, 4}, {"Long", "Put", 100, 4}},
         8,
         unlimited,
         -8,
         {92, 108},
         "Unlimited",
         "-$800.00",
         "92.00 / 108.00"},
        {4,
         {{"Long", "Call", 105, 2}, {"Long", "Put", 95, 2}},
         4,
         unlimited,
         -4,
         {91, 109},
         "Unlimited",
         "-$400.00",
         "91.00 / 109.00"},
    };
    // One window goes through all five strategies on the same chain, so figures left over from the
    // strategy before would show up here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        setInputs(w, c.strategy, 100, 5);
        // Without live pricing the premiums would be Black-Scholes values and the comparisons
        // below would say nothing about the chain's mids.
        ASSERT_TRUE(w.livePricing());
        ASSERT_EQ(w.legs().size(), c.legs.size());
        for (size_t i = 0; i < c.legs.size(); ++i) {
            const auto& leg = w.legs()[i];
            EXPECT_EQ(leg.side, QLatin1String(c.legs[i].side)) << i;
            EXPECT_EQ(leg.type, QLatin1String(c.legs[i].type)) << i;
            EXPECT_DOUBLE_EQ(leg.strike, c.legs[i].strike) << i;
            EXPECT_DOUBLE_EQ(leg.chainStrike, c.legs[i].strike) << i;
            EXPECT_DOUBLE_EQ(leg.premium, c.legs[i].premium) << i;
            EXPECT_EQ(leg.qty, 1);
        }
        EXPECT_NEAR(w.netDebit(), c.netDebit, 1e-9);
        // An unbounded profit is told by the flag, so the number behind maxProfit is compared only
        // when the profit has a limit.
        EXPECT_EQ(w.profitUnlimited(), std::isinf(c.maxProfit));
        EXPECT_FALSE(w.lossUnlimited());
        if (!std::isinf(c.maxProfit))
            EXPECT_NEAR(w.maxProfit(), c.maxProfit, 1e-6);
        EXPECT_EQ(statValue(w, "Max Profit")->objectName(), "statValPos");
        // The loss must come from the legs and not from the curve's samples. With 120 prices
        // spread evenly from 85 to 115 the step is 30/119, about 0.252, so 100 falls midway
        // between two of them, and the straddle's lowest sample would be about -7.87 instead of
        // -8.
        EXPECT_NEAR(w.maxLoss(), c.maxLoss, 1e-6);
        ASSERT_EQ(w.breakevens().size(), c.breakevens.size());
        for (size_t i = 0; i < c.breakevens.size(); ++i)
            EXPECT_NEAR(w.breakevens()[i], c.breakevens[i], 1e-6);
        EXPECT_EQ(statValue(w, "Max Profit")->text(), QLatin1String(c.profitText));
        EXPECT_EQ(statValue(w, "Max Loss")->text(), QLatin1String(c.lossText));
        EXPECT_EQ(statValue(w, "Breakeven")->text(), QLatin1String(c.breakevenText));
        EXPECT_EQ(statValue(w, "Max Loss")->objectName(), "statValNeg");
        EXPECT_EQ(w.curve()->prices.size(), 120u);
        auto* table = w.findChild<QTableWidget*>("legs");
        EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Premium (MID)");
        EXPECT_EQ(table->rowCount(), int(c.legs.size()));
        EXPECT_EQ(table->item(0, 2)->text(), QString::number(c.legs[0].strike, 'f', 1));
    }
    // The window still holds the last case, the strangle: 2 + 2 = 4 points, or $400.00.
    EXPECT_EQ(statValue(w, "Net Debit")->text(), "$400.00");
    EXPECT_EQ(statValue(w, "Net Debit")->objectName(), "statValPos");
    EXPECT_TRUE(w.findChild<QPushButton*>("submit")->isEnabled());
    EXPECT_FALSE(w.findChild<QDoubleSpinBox*>("ivTheo")->isEnabled()) << "the volatility input is for THEO only";
    // The 20 is the call and put volatility that ChainStrike gives a row by default, here read
    // from the 100 strike.
    EXPECT_DOUBLE_EQ(w.findChild<QDoubleSpinBox*>("ivTheo")->value(), 20) << "seeded from the chain's ATM IV";

    // The condor is used for the pictures because it has two breakevens inside the grid, at 93 and
    // 107.
    setInputs(w, 2, 100, 5);
    w.resize(900, 640);
    for (Theme theme : {Theme::Dark, Theme::Light}) {
        applyTheme(theme);
        w.show();
        // Lets the show, layout and style events of the new theme run before the window is
        // rendered.
        QApplication::processEvents();
        QImage shot(w.size(), QImage::Format_ARGB32);
        w.render(&shot);
        shot.save(shotPath(theme == Theme::Dark ? "strategy_builder_dark.png" : "strategy_builder_light.png"));
        // The condor's profit plateau is shaded blue in the curve at the bottom.
        EXPECT_GT(countNear(shot, QRect(0, 400, 900, 240), QColor(0x55, 0xC0, 0xE8), 60), 10) << "breakeven marks";
    }
    // The theme belongs to the process, so the dark one is put back for the tests that follow.
    applyTheme(Theme::Dark);
}

TEST_F(StrategyBuilderWindowTest, TheFiguresAreTheLegsOwnWhereThePriceGridStopsShort) {
    // Payoffs at expiry worked out by hand from the legs: a straddle dearer than the grid's
    // 15 % either side breaks even at the strike plus and minus its debit; a call spread bought
    // for its whole width reaches zero at the short strike and stays there; a spread bought for
    // nothing can only gain.
    const struct Case {
        const char* name;
        int strategy;
        std::vector<ChainStrike> strikes;
        double netDebit, maxLoss;
        bool profitUnlimited;
        double maxProfit;
        std::vector<double> breakevens;
        const char* profitText;
        const char* lossText;
        const char* breakevenText;
    } cases[] = {
        {"dear straddle",
         3,
         {{95, 34, 21}, {100, 30, 25}, {105, 27, 29}},
         55,
         -55,
         true,
         0,
         {45, 155},
         "Unlimited",
         "-$5500.00",
         "45.00 / 155.00"},
        {"spread bought for its width",
         0,
         {{100, 7, 2}, {105, 2, 7}},
         5,
         -5,
         false,
         0,
         {105},
         "$0.00",
         "-$500.00",
         "105.00"},
        {"spread bought for nothing", 0, {{100, 3, 2}, {105, 3, 7}}, 0, 0, false, 5, {}, "$500.00", "$0.00", "\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is emptied before each window is built, so none starts from the previous
        // case's chain.
        SnapshotStore::instance().clear();
        SymbolBus bus;
        bus.setSymbol(QStringLiteral("AAPL"));
        StrategyBuilderWindow w(nullptr, &bus);
        ChainDoc d = hundredChain(QDateTime::currentMSecsSinceEpoch());
        d.strikes = c.strikes;
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
        setInputs(w, c.strategy, 100, 5);
        ASSERT_TRUE(w.livePricing());
        EXPECT_NEAR(w.netDebit(), c.netDebit, 1e-9);
        EXPECT_NEAR(w.maxLoss(), c.maxLoss, 1e-9);
        EXPECT_EQ(w.profitUnlimited(), c.profitUnlimited);
        // For the straddle the table's maxProfit of 0 only fills the field and is not compared.
        if (!c.profitUnlimited)
            EXPECT_NEAR(w.maxProfit(), c.maxProfit, 1e-9);
        ASSERT_EQ(w.breakevens().size(), c.breakevens.size());
        for (size_t i = 0; i < c.breakevens.size(); ++i)
            EXPECT_NEAR(w.breakevens()[i], c.breakevens[i], 1e-9);
        EXPECT_EQ(statValue(w, "Max Profit")->text(), QString::fromUtf8(c.profitText));
        EXPECT_EQ(statValue(w, "Max Profit")->objectName(), "statValPos");
        EXPECT_EQ(statValue(w, "Max Loss")->text(), QLatin1String(c.lossText));
        EXPECT_EQ(statValue(w, "Breakeven")->text(), QString::fromUtf8(c.breakevenText));
        // The curve still spans its grid and is handed the breakevens it can mark.
        ASSERT_EQ(w.curve()->prices.size(), 120u);
        // The ends are 15 % either side of 100: 85 and 115.
        EXPECT_DOUBLE_EQ(w.curve()->prices.front(), 85);
        EXPECT_DOUBLE_EQ(w.curve()->prices.back(), 115);
        // The curve is given breakevens beyond its grid as well, such as 45 and 155; leaving those
        // unpainted is the curve widget's part.
        EXPECT_EQ(w.curve()->breakevens, w.breakevens());
    }

    // A straddle that costs nothing (no spot yet, so its theoretical premiums are 0) touches
    // zero at its strike and nowhere else: one breakeven there, and nothing to lose.
    SnapshotStore::instance().clear();
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("NOCHAIN"));
    // There is neither an engine nor a stored chain here, so the spot stays 0 and so do both
    // premiums. The payoff is then the distance from 100, zero at that one price, unlike the free
    // spread above, which is zero over a whole range.
    StrategyBuilderWindow free(nullptr, &bus);
    setInputs(free, 3, 100, 5);
    ASSERT_FALSE(free.livePricing());
    EXPECT_EQ(free.netDebit(), 0);
    EXPECT_EQ(free.breakevens(), std::vector<double>{100});
    EXPECT_EQ(statValue(free, "Breakeven")->text(), "100.00");
    EXPECT_EQ(statValue(free, "Max Loss")->text(), "$0.00");
    EXPECT_TRUE(free.profitUnlimited());
}

TEST_F(StrategyBuilderWindowTest, TheFiguresAreMoneyAsThePaperBookCountsTheLegs) {
    // A bull call spread bought for its premiums' difference, worked out by hand in money: an
    // equity option's point is $100 a contract, an ES option's $50, as the paper book books the
    // legs' fills. AAPL 100/105 for 4 - 2 = 2 points; ES 5830/5840 from the SPY chain scaled
    // ten times, for 60 - 55 = 5 points.
    ingestCloses(engine, "ES", {5830});
    // ES at 5830 over SPY at 583 gives the factor ten, so the 583 and 584 calls at 6 and 5.5
    // become 60 and 55.
    ChainDoc spy = spyChainForEs();
    ChainDoc dax = hundredChain(QDateTime::currentMSecsSinceEpoch());
    dax.underlying = QStringLiteral("FDAX");
    dax.price = 18000;
    dax.strikes = {{17950, 90, 40}, {18000, 60, 60}, {18050, 58, 90}};
    // Both calls at one price but a hundredth of a cent: the spread costs a fraction of a cent.
    ChainDoc daxEven = dax;
    // 60 - 60.0001 is -0.0001 points, or -0.0025 euros at 25 a point. That also lifts the top of
    // the curve to 50.0001 * 25 = 1250.0025.
    daxEven.strikes = {{17950, 90, 40}, {18000, 60, 60}, {18050, 60.0001, 90}};
    const struct Case {
        const char* symbol;
        ChainDoc chain;
        double centre, width;
        int contracts;
        double perPoint;
        const char* profitText;
        const char* lossText;
        const char* debitText;
        double profit; // the curve's top, in money
    } cases[] = {
        {"AAPL", hundredChain(QDateTime::currentMSecsSinceEpoch()), 100, 5, 1, 100, "$300.00", "-$200.00", "$200.00",
         300},
        {"AAPL", hundredChain(QDateTime::currentMSecsSinceEpoch()), 100, 5, 3, 100, "$900.00", "-$600.00", "$600.00",
         900},
        {"ES", spy, 5830, 10, 3, 50, "$750.00", "-$750.00", "$750.00", 750},
        // A DAX future's option: 25 euros a point, 48 points to gain and 2 to lose, 2 contracts.
        {"FDAX", dax, 18000, 50, 2, 25, "\u20ac2400.00", "-\u20ac100.00", "\u20ac100.00", 2400},
        // A credit of a quarter cent reads as the nothing it shows, not a debit of "-€0.00".
        {"FDAX", daxEven, 18000, 50, 1, 25, "\u20ac1250.00", "\u20ac0.00", "\u20ac0.00", 1250.0025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " x" + std::to_string(c.contracts));
        SnapshotStore::instance().clear();
        // The chain is stored under its own underlying, not the window's symbol: the ES case finds
        // its prices under SPY.
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson(c.chain.underlying, chainJson(c.chain)));
        SymbolBus bus;
        bus.setSymbol(QString::fromLatin1(c.symbol));
        StrategyBuilderWindow w(&engine, &bus);
        // The contracts are set before setInputs, whose closing recalculation then includes them.
        w.findChild<QSpinBox*>("contracts")->setValue(c.contracts);
        setInputs(w, 0, c.centre, c.width);
        ASSERT_TRUE(w.livePricing());
        // The multiplier is the money for one point of one contract, so it stays 50 for ES with 3
        // contracts; the count enters only the totals: 5 * 50 * 3 = 750.
        EXPECT_DOUBLE_EQ(w.legMultiplier(), c.perPoint);
        EXPECT_EQ(statValue(w, "Max Profit")->text(), QString::fromUtf8(c.profitText));
        EXPECT_EQ(statValue(w, "Max Loss")->text(), QString::fromUtf8(c.lossText));
        EXPECT_EQ(statValue(w, "Net Debit")->text(), QString::fromUtf8(c.debitText));
        // The curve is drawn in the same money.
        ASSERT_FALSE(w.curve()->pnl.empty());
        // The highest sample equals the exact maximum because a call spread is flat above its
        // short strike, so grid prices beyond it lie on the plateau.
        EXPECT_NEAR(*std::max_element(w.curve()->pnl.begin(), w.curve()->pnl.end()), c.profit, 1e-6);
        // The premiums stay in points: they are the legs' limit prices.
        auto* table = w.findChild<QTableWidget*>("legs");
        // Only AAPL has 100 a point here. The ES and FDAX long calls both cost 60 points, one
        // scaled from SPY's 6 and the other quoted so.
        EXPECT_EQ(table->item(0, 4)->text(), c.perPoint == 100 ? "4.00" : "60.00");
    }
}

TEST_F(StrategyBuilderWindowTest, TheExpiryIsTheCashCloseOfItsDateSummerAndWinter) {
    // An option stops at 16:00 New York on its expiry date: 21:00 UTC in winter, 20:00 UTC in
    // summer time.
    const struct {
        const char* expiry;
        QDateTime close;
    } cases[] = {{"2027-01-15", QDateTime(QDate(2027, 1, 15), QTime(21, 0), Qt::UTC)},
                 {"2027-07-16", QDateTime(QDate(2027, 7, 16), QTime(20, 0), Qt::UTC)}};
    for (const auto& c : cases) {
        SnapshotStore::instance().clear();
        SymbolBus bus;
        bus.setSymbol(QStringLiteral("AAPL"));
        StrategyBuilderWindow w(nullptr, &bus);
        ChainDoc d = hundredChain(QDateTime::currentMSecsSinceEpoch());
        d.expiries = {QString::fromLatin1(c.expiry)};
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
        setInputs(w, 0, 100, 5);
        // An expired chain still counts as live pricing, so this holds whether or not the wall
        // clock has passed the expiry.
        ASSERT_TRUE(w.livePricing()) << c.expiry;
        EXPECT_EQ(w.expiryCloseSec(), c.close.toSecsSinceEpoch()) << c.expiry;
    }
}

TEST_F(StrategyBuilderWindowTest, TheStatusCountsDaysToExpiryOnNewYorksCalendar) {
    // Friday 15 January 2027's chain, which trades to 21:00 UTC that day. Whole days of hours
    // to the close read 0 from Thursday's close on and 1 on Wednesday evening; a trader counts
    // New York's dates.
    const auto utc = [](int day, int hour, int minute) { return utcMs(2027, 1, day, hour, minute); };
    // On Wednesday at 18:00 the close is 46 hours off, which is one whole day, yet two dates away.
    // At 20:30 on Thursday it is already the 15th in UTC, so counting UTC dates would give 0 where
    // New York gives 1. The last two rows are a minute apart and fix the edge: at 16:00 exactly
    // the chain has expired.
    const struct {
        const char* what;
        qint64 now;
        const char* dte; // nullptr: the chain has expired
    } cases[] = {{"Wednesday 18:00 in New York", utc(13, 23, 0), " \u00b7 2 DTE"},
                 {"Thursday 16:30", utc(14, 21, 30), " \u00b7 1 DTE"},
                 {"Thursday 20:30", utc(15, 1, 30), " \u00b7 1 DTE"},
                 {"Friday 10:00", utc(15, 15, 0), " \u00b7 0 DTE"},
                 {"Friday 15:59", utc(15, 20, 59), " \u00b7 0 DTE"},
                 {"Friday 16:00", utc(15, 21, 0), nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SnapshotStore::instance().clear();
        SymbolBus bus;
        bus.setSymbol(QStringLiteral("AAPL"));
        StrategyBuilderWindow w(nullptr, &bus);
        // The clock is pinned before the chain arrives, and the chain is stamped with the same
        // instant. That makes its age exactly 0s in the text and keeps staleness out of these
        // cases.
        w.setClockForTest([now = c.now] { return now; });
        ChainDoc d = hundredChain(c.now);
        d.expiries = {QStringLiteral("2027-01-15")};
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
        setInputs(w, 0, 100, 5);
        ASSERT_TRUE(w.livePricing());
        EXPECT_EQ(
            w.findChild<QLabel*>("pricingStatus")->text(),
            c.dte ? QString::fromUtf8("PRICING: LIVE CHAIN MID \u00b7 AAPL%1 \u00b7 0s").arg(QString::fromUtf8(c.dte))
                  : QString::fromUtf8("PRICING: EXPIRED CHAIN \u00b7 AAPL \u00b7 expired 2027-01-15 \u2014 "
                                      "Submit disabled"));
        // Submitting stays possible on the expiry day itself, at 0 DTE, up to the close.
        EXPECT_EQ(w.findChild<QPushButton*>("submit")->isEnabled(), c.dte != nullptr);
    }
}

// A leg sent on Friday morning rests on the chain's mid until the options stop trading at 16:00
// New York; from then on the chain's last mids fill nothing and a click sends nothing.
TEST_F(StrategyBuilderWindowTest, ALegSentBeforeTheCloseHasNoMidAfterIt) {
    qint64 now = utcMs(2027, 1, 15, 15, 0);
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    StrategyBuilderWindow w(nullptr, &bus);
    // The clock reads the local by reference, so assigning to now moves the window's time on. The
    // local is declared before the window and therefore outlives it.
    w.setClockForTest([&now] { return now; });
    ChainDoc d = hundredChain(now);
    d.expiries = {QStringLiteral("2027-01-15")};
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
    setInputs(w, 0, 100, 5);
    QSignalSpy sent(&w, &StrategyBuilderWindow::legSubmitted);
    w.onSubmitClicked();
    // A click sends one signal for each leg, and the window keeps those legs so that their mids
    // can be asked for by symbol.
    ASSERT_EQ(sent.count(), 2);
    EXPECT_DOUBLE_EQ(w.liveMidForLegSymbol("AAPL_CALL_100.0"), 4);
    // The service quotes the day's chain on after the close: fresh, and of no live expiry.
    now = utcMs(2027, 1, 15, 21, 0);
    // The new stamp keeps the chain fresh, so the missing mid and the disabled button below can
    // only come from the expiry.
    d.lastUpdatedMs = now;
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
    // Pricing still counts as live after the close, so livePricing alone does not tell that a leg
    // may be sent or filled.
    ASSERT_TRUE(w.livePricing());
    EXPECT_EQ(w.liveMidForLegSymbol("AAPL_CALL_100.0"), 0);
    EXPECT_FALSE(w.findChild<QPushButton*>("submit")->isEnabled());
    // The slot is called directly, past the disabled button, so it has to make the same check
    // itself.
    w.onSubmitClicked();
    EXPECT_EQ(sent.count(), 2);
    w.resize(900, 640);
    w.show();
    QApplication::processEvents();
    QImage shot(w.size(), QImage::Format_ARGB32);
    w.render(&shot);
    shot.save(shotPath("strategy_builder_expired.png"));
}

// A resting leg fills at the chain's mid; a quote gone crossed gives it none, as a missing one does.
TEST_F(StrategyBuilderWindowTest, ARestingLegHasNoMidWhileItsQuoteIsCrossed) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    StrategyBuilderWindow w(nullptr, &bus);
    ChainDoc d = hundredChain(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
    setInputs(w, 0, 100, 5);
    QSignalSpy sent(&w, &StrategyBuilderWindow::legSubmitted);
    w.onSubmitClicked();
    ASSERT_EQ(sent.count(), 2);
    // The average of 4.25 and 3.75 is still 4, so the mid by itself looks unchanged; only
    // comparing bid with ask shows the crossing.
    d.strikes[3].halfSpread = -0.25; // the 100 call: bid 4.25, ask 3.75
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
    EXPECT_EQ(w.liveMidForLegSymbol("AAPL_CALL_100.0"), 0);
    // The other leg keeps its mid: a crossed quote counts against its own leg only.
    EXPECT_DOUBLE_EQ(w.liveMidForLegSymbol("AAPL_CALL_105.0"), 2);
    // Bid equal to ask is the border case and must still pass, so the test for crossing has to be
    // strict.
    d.strikes[3].halfSpread = 0; // locked at 4.00: a market, and its mid
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(d)));
    EXPECT_DOUBLE_EQ(w.liveMidForLegSymbol("AAPL_CALL_100.0"), 4);
}

TEST_F(StrategyBuilderWindowTest, WithoutAChainLegsArePricedByBlackScholesAndCannotBeSent) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("XTHEO"));
    StrategyBuilderWindow w(&engine, &bus);
    QSignalSpy sent(&w, &StrategyBuilderWindow::legSubmitted);
    ASSERT_EQ(w.legs().size(), 2u);
    // A new window starts with a call spread about its default centre of 5825 and a width of 10.
    // These strikes hold only until a first spot moves the centre.
    EXPECT_EQ(w.legs()[0].strike, 5825);
    EXPECT_EQ(w.legs()[1].strike, 5835);
    EXPECT_EQ(w.legs()[0].premium, 0) << "no spot yet";
    auto* table = w.findChild<QTableWidget*>("legs");
    EXPECT_EQ(table->horizontalHeaderItem(4)->text(), "Premium (THEO)");
    EXPECT_EQ(table->item(0, 2)->text(), "5825");
    auto* status = w.findChild<QLabel*>("pricingStatus");
    EXPECT_TRUE(status->text().startsWith("PRICING: THEO")) << status->text().toStdString();
    EXPECT_FALSE(w.findChild<QPushButton*>("submit")->isEnabled());

    ingestCloses(engine, "XTHEO", {5831.4});
    // The tick is called by hand, so the test does not wait on a timer to have the new close read.
    w.onTick();
    EXPECT_DOUBLE_EQ(w.spot(), 5831.4);
    EXPECT_EQ(w.findChild<QDoubleSpinBox*>("centerStrike")->value(), 5830) << "the first spot of the run snaps the centre";
    EXPECT_EQ(w.findChild<QLabel*>("symbolLabel")->text(), "XTHEO   S=5831.40");
    ASSERT_EQ(w.legs().size(), 2u);
    // With no spot-dependent input but the close, the price needs an interest rate too. Call less
    // put at 5830 is 146.120981 - 120.811240 = 25.309741, and by put-call parity without dividends
    // that equals 5831.4 - 5830 * exp(-r * 30/365), which gives a rate of 5 %.
    EXPECT_NEAR(w.legs()[0].premium, 146.120981, 1e-5) << "call 5830 at 20 % and 30 days";
    EXPECT_NEAR(w.legs()[1].premium, 141.013413, 1e-5) << "call 5840";
    // The arguments run call or put, strike, spot, years, volatility. Strike and spot are both
    // plain doubles, so swapping them would compile.
    EXPECT_NEAR(w.premiumBS(false, 5830, 5831.4, 30 / 365.0, 0.2), 120.811240, 1e-5);
    EXPECT_EQ(w.premiumBS(true, 5830, 0, 0.1, 0.2), 0) << "no spot, no price";

    // Later spots and a second window leave a hand-set centre alone.
    w.findChild<QDoubleSpinBox*>("centerStrike")->setValue(6000);
    ingestCloses(engine, "XTHEO", {5901.2});
    w.onTick();
    StrategyBuilderWindow second(&engine, &bus);
    EXPECT_EQ(w.findChild<QDoubleSpinBox*>("centerStrike")->value(), 6000);
    // The second window keeps the default centre although the engine already has a price, because
    // the first window used up the run's one snap.
    EXPECT_EQ(second.findChild<QDoubleSpinBox*>("centerStrike")->value(), 5825);

    w.onSubmitClicked();
    EXPECT_EQ(sent.count(), 0) << "theoretical premiums are never sent";
}

TEST_F(StrategyBuilderWindowTest, FutureIsPricedFromItsFundChainScaledToItsOwnPrice) {
    ingestCloses(engine, "ES", {5830});
    ChainDoc spy = spyChainForEs();
    // Both the ES price and the SPY chain are in place before the window is built, so it has to
    // pick up a stored chain at construction.
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", chainJson(spy)));

    SymbolBus bus;
    bus.setSymbol(QStringLiteral("ES"));
    StrategyBuilderWindow w(&engine, &bus);
    QSignalSpy sent(&w, &StrategyBuilderWindow::legSubmitted);
    QSignalSpy refreshed(&w, &StrategyBuilderWindow::chainMidsRefreshed);
    EXPECT_EQ(StrategyBuilderWindow::chainProxyFor("ES"), "SPY");
    // A symbol without a fund to stand in for it maps to itself, in upper case.
    EXPECT_EQ(StrategyBuilderWindow::chainProxyFor("aapl"), "AAPL");
    ASSERT_FALSE(w.chainRows().empty());
    EXPECT_DOUBLE_EQ(w.chainRows().front().strike, 5750) << "strikes in ES points";
    ASSERT_TRUE(w.livePricing());
    ASSERT_EQ(w.legs().size(), 2u);
    EXPECT_DOUBLE_EQ(w.legs()[0].strike, 5830);
    // A leg carries two strikes: 5830 in the future's points for display and orders, and 583 to
    // find its row in the fund's chain.
    EXPECT_DOUBLE_EQ(w.legs()[0].chainStrike, 583);
    EXPECT_DOUBLE_EQ(w.legs()[0].premium, (10.0 - 8 * 0.5) * 10) << "the SPY mid times ten";
    EXPECT_DOUBLE_EQ(w.legs()[1].premium, (10.0 - 9 * 0.5) * 10);
    const QString status = w.findChild<QLabel*>("pricingStatus")->text();
    // The middle of the text holds the days to expiry, which change with the date the test runs
    // on, so only the start and the end are compared.
    EXPECT_TRUE(status.startsWith(QString::fromUtf8("PRICING: LIVE CHAIN MID \u00b7 SPY \u00b7 "))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QString::fromUtf8(" \u00b7 0s"))) << status.toStdString();

    w.onSubmitClicked();
    ASSERT_EQ(sent.count(), 2);
    const QList<QVariant> first = sent.at(0), second = sent.at(1);
    // The order names the future and its own strike with one decimal, not the fund's, and the
    // limit price below is in the future's points as well.
    EXPECT_EQ(first.at(0).toString(), "ES_CALL_5830.0");
    EXPECT_EQ(first.at(1).toString(), "BUY");
    EXPECT_EQ(first.at(2).toInt(), 1);
    EXPECT_DOUBLE_EQ(first.at(3).toDouble(), 60);
    EXPECT_EQ(first.at(4).toString(), "LIMIT");
    EXPECT_EQ(first.at(5).toString(), "DAY");
    EXPECT_EQ(first.at(6).toDouble(), 0);
    EXPECT_EQ(first.at(7).toDouble(), 0);
    EXPECT_EQ(second.at(0).toString(), "ES_CALL_5840.0");
    EXPECT_EQ(second.at(1).toString(), "SELL");
    EXPECT_DOUBLE_EQ(w.liveMidForLegSymbol("es_call_5830.0"), 60);
    // The chain does quote this put, at 6 * 10 = 60, so the 0 is there because no such leg was
    // sent.
    EXPECT_EQ(w.liveMidForLegSymbol("ES_PUT_5830.0"), 0) << "never submitted";

    // The same fund's next chain for another expiry does not price a leg of the first one.
    spy.expiries = {QStringLiteral("2099-01-16"), QStringLiteral("2099-02-20")};
    // Selects the second expiry while the strikes and mids stay the same, so the expiry is the
    // only thing that can take the leg's price away.
    spy.selected = 1;
    const int refreshesBefore = refreshed.count();
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", chainJson(spy)));
    EXPECT_EQ(refreshed.count(), refreshesBefore + 1);
    EXPECT_EQ(w.liveMidForLegSymbol("ES_CALL_5830.0"), 0);
    spy.selected = 0;
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", chainJson(spy)));
    // The leg was kept while the other expiry was shown, and its mid comes back with its own
    // chain.
    EXPECT_DOUBLE_EQ(w.liveMidForLegSymbol("ES_CALL_5830.0"), 60);

    bus.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(w.liveMidForLegSymbol("ES_CALL_5830.0"), 0) << "the window follows another underlying now";
    // Forgetting ignores case, like the lookup. One leg is left afterwards, which also shows that
    // the change to NQ dropped no leg, only its mid.
    w.forgetLeg("es_call_5840.0");
    EXPECT_EQ(w.legRefs().size(), 1);
}

TEST_F(StrategyBuilderWindowTest, FundChainWaitsForTheFuturesPriceBeforeScaling) {
    ChainDoc spy;
    spy.underlying = QStringLiteral("SPY");
    spy.price = 583;
    for (int k = 575; k <= 591; ++k)
        spy.strikes.push_back({double(k), 5, 5});
    spy.lastUpdatedMs = QDateTime::currentMSecsSinceEpoch();
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("MES"));
    StrategyBuilderWindow w(&engine, &bus);
    // The store accepts the chain, yet the window shows no rows: unscaled SPY strikes under an MES
    // symbol would be off by a factor of ten.
    ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("SPY", chainJson(spy)));
    EXPECT_TRUE(w.chainRows().empty()) << "no MES price yet: nothing to scale by";
    EXPECT_FALSE(w.livePricing());

    ingestCloses(engine, "MES", {5830});
    // No chain is stored again after the price arrives, so the rows below must come from the one
    // already held.
    w.onTick();
    ASSERT_FALSE(w.chainRows().empty()) << "the next tick with a price parses the chain again";
    EXPECT_DOUBLE_EQ(w.chainRows().front().strike, 5750);
    EXPECT_DOUBLE_EQ(w.chainRows().front().callMid, 50);
}

TEST_F(StrategyBuilderWindowTest, StatesThatMustNotSubmit) {
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Live says whether the legs are priced from the chain, which is not the same as being allowed
    // to send. The last three cases are live and still blocked, by a strike collision, by age and
    // by expiry.
    const struct Case {
        const char* name;
        ChainDoc chain;
        double width;
        bool live;
        bool collision;
        const char* statusStart;
    } cases[] = {
        {"a leg without a quoted mid", [&] {
             ChainDoc d = hundredChain(now);
             // A single unquoted leg sends the whole strategy back to theoretical prices; the 100
             // call's good mid is not mixed with a computed one.
             d.strikes[4].callMid = 0; // 105 call unquoted
             return d;
         }(), 5, false, false, "PRICING: THEO"},
        // Bid 2.50 over an ask of 1.50 is no market to send a limit into, nor a mid to fill at.
        {"a leg quoted crossed, its bid above its ask", [&] {
             ChainDoc d = hundredChain(now);
             d.strikes[4].halfSpread = -0.5;
             return d;
         }(), 5, false, false, "PRICING: THEO"},
        {"width below the strike spacing", hundredChain(now), 1, true, true, "PRICING: LIVE CHAIN MID"},
        {"a chain quoted 301 s ago", hundredChain(now - 301000), 5, true, false, "PRICING: STALE CHAIN"},
        {"a freshly quoted chain of an expiry already past", [&] {
             ChainDoc d = hundredChain(now);
             d.expiries = {QStringLiteral("2020-01-17")};
             return d;
         }(), 5, true, false, "PRICING: EXPIRED CHAIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotStore::instance().clear();
        StrategyBuilderWindow w(nullptr, &bus);
        QSignalSpy sent(&w, &StrategyBuilderWindow::legSubmitted);
        ASSERT_TRUE(SnapshotStore::instance().ingestOptionsChainJson("AAPL", chainJson(c.chain)));
        setInputs(w, 0, 100, c.width);
        EXPECT_EQ(w.livePricing(), c.live);
        EXPECT_EQ(w.strikeCollision(), c.collision);
        const QString status = w.findChild<QLabel*>("pricingStatus")->text();
        EXPECT_TRUE(status.startsWith(QLatin1String(c.statusStart))) << status.toStdString();
        EXPECT_FALSE(w.findChild<QPushButton*>("submit")->isEnabled());
        // Calls the slot past the disabled button: the block has to hold in the submission itself
        // and not just in the button.
        w.onSubmitClicked();
        EXPECT_EQ(sent.count(), 0);
    }
}

TEST_F(StrategyBuilderWindowTest, ChainIsRefetchedEveryThirtySecondsWhileLegsAreTracked) {
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    // The address is set before the window exists, so its first request already goes to the
    // loopback service. The three variables after it are emptied so that values from the caller's
    // environment do not carry into the test.
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    service.setHandler("/api/panels/options-chain", [](const testkit::HttpRequestRecord&) {
        // The chain is built when the request comes in, so its stamp is current and the answer
        // never starts out stale.
        return HttpReply::json(chainJson(hundredChain(QDateTime::currentMSecsSinceEpoch())));
    });
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("AAPL"));
    StrategyBuilderWindow w(nullptr, &bus);
    auto* timer = w.findChild<QTimer*>("chainTimer");
    ASSERT_NE(timer, nullptr);
    // The timer runs even while the window is hidden; whether a request goes out is decided in
    // fetchChain.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 30000);

    w.fetchChain();
    // The service's own count could still read 0 with a request on its way, so the window is asked
    // for its open requests first.
    EXPECT_EQ(testkit::requestsOut(w), 0) << "hidden and tracking nothing: no request";
    EXPECT_EQ(service.requestCount(), 0) << "hidden and tracking nothing: no request";

    setInputs(w, 0, 100, 5);
    w.show();
    ASSERT_TRUE(service.waitForRequests(1, 5000)) << "showing without a chain fetches at once";
    EXPECT_EQ(service.requests().front().target, "/api/panels/options-chain?symbol=AAPL");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.livePricing(); }, 5000))
        << w.chainRows().size() << " rows, stored: "
        << SnapshotStore::instance().rawOptionsChainJson("AAPL").size();
    // Submitting is what makes the window track legs, and from here on a hidden window has a
    // reason to fetch.
    w.onSubmitClicked();
    ASSERT_EQ(w.legRefs().size(), 2);
    w.hide();
    // Clears the count from showing the window, so that the wait below can be met only by a
    // request made while it is hidden.
    service.clearRequests();
    // Fires the 30 second timer at once. QTimer's timeout is a private signal that code outside
    // the class cannot emit, so it is invoked by name.
    QMetaObject::invokeMethod(timer, "timeout");
    ASSERT_TRUE(service.waitForRequests(1, 5000)) << "hidden, the tracked legs keep the chain fresh";
    EXPECT_EQ(w.requestedChain(), "AAPL");
}

// Calls the handler itself, without a window. A stop-loss alone, with no take-profit, is enough to
// change the answer, and that answer names the leg's symbol.
TEST(StrategyLegHandlerTest, EveryLegIsAnsweredWithOneNotSentToast) {
    struct Case {
        const char* name;
        double tp, sl;
        const char* text;
    } cases[] = {
        {"plain leg", 0, 0, "LEG NOT SENT \u2014 No paper or broker route yet \u2014 nothing was sent."},
        {"leg with a stop-loss", 0, 12.5,
         "LEG NOT SENT \u2014 ES_PUT_5800.0 carries a take-profit/stop-loss leg that option combos cannot place. "
         "Nothing was sent."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that one entry means one message for this leg.
        MessageLog::instance().clear();
        handleStrategyLeg("ES_PUT_5800.0", "BUY", 1, 12.0, "LIMIT", "DAY", c.tp, c.sl);
        const QList<MessageLog::Entry> entries = MessageLog::instance().entries();
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(entries.front().kind, MessageLog::Kind::Warn) << c.name;
        EXPECT_EQ(entries.front().text, QString::fromUtf8(c.text)) << c.name;
    }
}

// The header names the underlying's price, and the centre strike's caption says strike, in the
// trader's words: neither keeps the formula's "S=" or "K".
TEST_F(StrategyBuilderWindowTest, TheSpotAndTheCentreStrikeReadInTheTradersLanguage) {
    // Declared first and so destroyed last: English comes back after the windows are gone, also
    // when an ASSERT leaves the test early.
    const i18n_testing::EnglishAfterScope backToEnglish;
    const struct {
        const char* locale;
        const char* header;
        const char* centre;
    } cases[] = {{"ja", "XTHEO   \u539f\u8cc7\u7523 5831.40", "\u4e2d\u5fc3\u884c\u4f7f\u4fa1\u683c:"},
                 {"de", "XTHEO   Kurs 5831.40", "Mittlerer Strike:"},
                 {"ar", "XTHEO   \u0633\u0639\u0631 \u0627\u0644\u0623\u0635\u0644 5831.40",
                  "\u0633\u0639\u0631 \u0627\u0644\u062a\u0646\u0641\u064a\u0630 \u0627\u0644\u0645\u0631\u0643\u0632\u064a:"}};
    ingestCloses(engine, "XTHEO", {5831.4});
    SymbolBus bus;
    bus.setSymbol(QStringLiteral("XTHEO"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The language is set before the window is built, so its captions are made in it from the
        // start; switching an open window is not covered here.
        setCurrentLocale(QString::fromLatin1(c.locale));
        StrategyBuilderWindow w(&engine, &bus);
        w.onTick();
        ASSERT_DOUBLE_EQ(w.spot(), 5831.4);
        EXPECT_EQ(w.findChild<QLabel*>("symbolLabel")->text(), QString::fromUtf8(c.header));
        QStringList captions;
        // The captions share one object name, so the centre strike's is searched for among them,
        // and the check for a leftover K then covers the whole set.
        for (const QLabel* l : w.findChildren<QLabel*>("statKey"))
            captions << l->text();
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c.centre))) << captions.join('|').toStdString();
        for (const QString& caption : captions)
            EXPECT_FALSE(caption.contains(QLatin1String(" K:")) || caption.startsWith(QLatin1String("K ")))
                << caption.toStdString();
    }
}
