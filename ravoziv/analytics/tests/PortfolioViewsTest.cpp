// The portfolio risk views on a real positions model (greeks through the engine): the option
// payoff's presets and their summary, the greeks slide, greeks netted per underlying, the
// beta-weighted delta over the engine's bars and the book's concentration; each painted and
// saved for a look.
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTime>
#include <QTimeZone>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>

#include "AnalyticsTestKit.h"
#include "LocaleScope.h"
#include "TraderLook.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/tests/TextRecorder.h"
#include "analytics/AggregateGreeksWindow.h"
#include "analytics/AnalyticsPaint.h"
#include "analytics/BetaDeltaWindow.h"
#include "analytics/BookFollow.h"
#include "analytics/ConcentrationRiskWindow.h"
#include "analytics/GreeksSlideWindow.h"
#include "analytics/OptionsPayoffWindow.h"
#include "analytics/portfolio.h"
#include "data/SnapshotStore.h"
#include "trading/panels/PositionsWindow.h"
#include "engine_bridge/EngineError.h"
#include "KeptPictures.h"

using namespace quorvane;
using namespace quorvane::analyticstest;

namespace {

class PortfolioViews : public AnalyticsTest {};

// ---- option payoff ----

TEST_F(PortfolioViews, PayoffSummariesOfTheSevenPresetsAtOneHundred) {
    const struct {
        int preset;
        const char* profit;
        const char* loss;
        const char* breakevens;
    } cases[] = {
        {0, "Max Profit: unlimited", "Max Loss: -$250", "B/E: 102.50"},
        {1, "Max Profit: $350", "Max Loss: -$150", "B/E: 101.50"},
        {2, "Max Profit: $200", "Max Loss: -$300", "B/E: 93.00, 107.00"},
        {3, "Max Profit: $450", "Max Loss: -$50", "B/E: 95.50, 104.50"},
        {4, "Max Profit: unlimited", "Max Loss: -$470", "B/E: 95.30, 104.70"},
        {5, "Max Profit: unlimited", "Max Loss: -$280", "B/E: 92.20, 107.80"},
        // The shares cover the call: the loss ends at a stock worth nothing, not at the grid's edge.
        {6, "Max Profit: $200", "Max Loss: -$9800", "B/E: 98.00"},
    };
    OptionsPayoffWindow w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        w.presetBox()->setCurrentIndex(c.preset);
        EXPECT_EQ(w.maxProfitText(), QLatin1String(c.profit));
        EXPECT_EQ(w.maxLossText(), QLatin1String(c.loss));
        EXPECT_EQ(w.breakevenText(), QLatin1String(c.breakevens));
    }
}

TEST_F(PortfolioViews, PayoffLegsTableTheCoveredCallsSharesAndATinyPrice) {
    OptionsPayoffWindow w;
    EXPECT_EQ(w.legsTable()->rowCount(), 1);
    EXPECT_EQ(w.legsTable()->item(0, 0)->text(), QStringLiteral("Long Call"));
    EXPECT_EQ(w.legsTable()->item(0, 1)->text(), QStringLiteral("100.00"));
    EXPECT_EQ(w.legsTable()->item(0, 2)->text(), QStringLiteral("2.50"));
    EXPECT_EQ(w.legsTable()->item(0, 3)->text(), QStringLiteral("1"));
    // The diagram's breakeven lies where the line crosses, between two grid prices.
    ASSERT_EQ(w.diagramBreakevens().size(), 1u);
    EXPECT_NEAR(w.diagramBreakevens()[0], 102.5, 1e-9);

    w.presetBox()->setCurrentIndex(OptionsPayoffWindow::CoveredCall);
    ASSERT_EQ(w.legsTable()->rowCount(), 2);
    EXPECT_EQ(w.legsTable()->item(1, 0)->text(), QStringLiteral("Long Stock"));
    EXPECT_EQ(w.legsTable()->item(1, 3)->text(), QStringLiteral("100 sh"));
    EXPECT_DOUBLE_EQ(w.payoffAt(140.0), 200.0) << "capped, not a naked call's -3800";
    EXPECT_DOUBLE_EQ(w.payoffAt(0.0), -9800.0);

    // Changing the price keeps the preset and rebuilds it from the new price. At 0.01 the strikes
    // lie 0.0005 apart on the spot (they were whole dollars apart: puts at -2 and -1), and the
    // table shows them with the decimals they need.
    w.presetBox()->setCurrentIndex(OptionsPayoffWindow::IronCondor);
    w.spotBox()->setValue(0.01);
    ASSERT_EQ(w.legs().size(), 4u);
    const double strikes[] = {0.009, 0.0095, 0.0105, 0.011};
    const char* const strikeTexts[] = {"0.0090", "0.0095", "0.0105", "0.0110"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(w.legs()[std::size_t(i)].strike, strikes[i]);
        EXPECT_EQ(w.legsTable()->item(i, 1)->text(), QLatin1String(strikeTexts[i]));
    }
    EXPECT_EQ(w.legsTable()->item(0, 2)->text(), QStringLiteral("0.00008")) << "0.008 x 0.01";
    EXPECT_EQ(w.presetBox()->currentIndex(), int(OptionsPayoffWindow::IronCondor));
    shoot(w, QStringLiteral("optionsPayoff-pennySpot"), QSize(900, 620));
    w.spotBox()->setValue(200.0);
    EXPECT_DOUBLE_EQ(w.legs()[1].strike, 190.0);
}

TEST(PayoffStrikes, ScaleWithTheSpotAndStayAboveZero) {
    // The iron condor's four strikes (two steps down to two steps up) of each spot, worked by
    // hand. From 10 up: whole dollars, ATM the spot rounded half away, the step 5 % of spot
    // rounded (at least 1). Below: 5 % of spot to one significant figure, ATM on a tenth of its
    // decade. The old rule, whole dollars at every spot, gave -2 -1 1 2 at 0.01 and 0.1,
    // -1 0 2 3 at 0.5 and 1, 3 4 6 7 at 5 (a step of 20 %).
    const struct {
        double spot;
        double wings[4];
        int strikeDecimals;
    } cases[] = {
        {0.01, {0.009, 0.0095, 0.0105, 0.011}, 4}, // 5 % = 0.0005
        {0.1, {0.09, 0.095, 0.105, 0.11}, 3},      // 0.005
        {0.5, {0.44, 0.47, 0.53, 0.56}, 2},        // 0.025, to one figure 0.03
        {1.0, {0.9, 0.95, 1.05, 1.1}, 2},          // 0.05
        {5.0, {4.4, 4.7, 5.3, 5.6}, 2},            // 0.25 -> 0.3
        {9.99, {9.0, 9.5, 10.5, 11.0}, 2},         // 0.4995 -> 0.5, ATM 10.0
        {10.0, {8, 9, 11, 12}, 2},                 // 0.5 rounds to 1: whole dollars
        {87.3, {79, 83, 91, 95}, 2},               // ATM 87, step 4
        {100.0, {90, 95, 105, 110}, 2},
        {1234.5, {1111, 1173, 1297, 1359}, 2}, // ATM 1235, step 62
    };
    for (const auto& c : cases) {
        const std::vector<portfolio::PayoffLeg> condor = portfolio::presetLegs(2, c.spot);
        ASSERT_EQ(condor.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(condor[std::size_t(i)].strike, c.wings[i], 1e-12) << c.spot << " leg " << i;
            EXPECT_GT(condor[std::size_t(i)].strike, 0.0) << c.spot;
        }
        EXPECT_EQ(portfolio::strikeGrid(c.spot).strikeDecimals, c.strikeDecimals) << c.spot;
        // Every preset's strikes stay above zero, the covered call's shares at the spot.
        for (int preset = 0; preset < portfolio::kPresetCount; ++preset)
            for (const portfolio::PayoffLeg& leg : portfolio::presetLegs(preset, c.spot))
                EXPECT_GT(leg.strike, 0.0) << c.spot << " preset " << preset;
    }
}

TEST_F(PortfolioViews, PayoffDiagramHoverAndSmallWindow) {
    OptionsPayoffWindow w;
    w.presetBox()->setCurrentIndex(OptionsPayoffWindow::Straddle);
    const QImage plain = shoot(w, QStringLiteral("optionsPayoff-straddle"), QSize(900, 620));
    const QRect plot(44, 230, 900 - 88 - 56, 620 - 274);
    EXPECT_GT(pixelsNear(plain, kLong, plot), 200);
    EXPECT_GT(pixelsNear(plain, kShort, plot), 40);

    QMouseEvent move(QEvent::MouseMove, QPointF(300, 400), QPointF(300, 400), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &move);
    const QImage hovered = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    testkit::keepPicture(hovered, QStringLiteral("optionsPayoff-hover.png"));
    EXPECT_NE(hovered, plain);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_EQ(w.grab().toImage().convertToFormat(QImage::Format_RGB32), plain);

    w.presetBox()->setCurrentIndex(OptionsPayoffWindow::CoveredCall);
    shoot(w, QStringLiteral("optionsPayoff-coveredCall"), QSize(900, 620));
    // Below 138 x 324 the controls stay and no diagram is painted.
    w.setMinimumSize(0, 0);
    const QImage small = shoot(w, QStringLiteral("optionsPayoff-small"), QSize(300, 300));
    EXPECT_EQ(pixelsNear(small, kBgChart, QRect(44, 230, 200, 20), 4), 0);
}

// ---- greeks slide ----

TEST_F(PortfolioViews, SlideOfALinearBookAndItsLabels) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("XYZ"), 100, 50.0)});
    GreeksSlideWindow w(&model);
    ASSERT_EQ(w.pnlSeries().size(), portfolio::kSlidePoints);
    EXPECT_DOUBLE_EQ(w.pnlSeries().first(), -500.0);
    EXPECT_DOUBLE_EQ(w.pnlSeries().last(), 500.0);
    EXPECT_DOUBLE_EQ(w.pnlSeries()[20], 0.0);
    EXPECT_DOUBLE_EQ(w.refSpot(), 50.0);
    w.shockBox()->setValue(2.0);
    EXPECT_EQ(w.pnlText(), QStringLiteral("P&L at 2.0%: $100"));
    EXPECT_TRUE(w.pnlStyle().contains(kLong.name()));
    // A loss reads as the desk writes an amount, the sign in front of the currency.
    w.shockBox()->setValue(-3.0);
    EXPECT_EQ(w.pnlText(), QStringLiteral("P&L at -3.0%: -$150"));
    w.shockBox()->setValue(2.0);
    EXPECT_EQ(w.maxGainText(), QStringLiteral("Max gain in range: $500"));
    EXPECT_EQ(w.maxLossText(), QStringLiteral("Max loss in range: -$500"));
    // The P&L is 0 at 0 % by construction; a straight line has no other breakeven.
    EXPECT_EQ(w.breakevenText(), QStringLiteral("B/E: none in range"));
    shoot(w, QStringLiteral("greeksSlide-linear"), QSize(900, 560));
}

TEST_F(PortfolioViews, SlideBreakevensAreTheBooksOtherRoots) {
    PositionsModel model(&engine);
    // A long call against short stock: long gamma, a small long delta, a root just below spot.
    model.setRows(
        {option(QStringLiteral("AAPL_CALL_190"), 1, true, 190, 190, 100), stock(QStringLiteral("AAPL"), -40, 190.0)});
    GreeksSlideWindow w(&model);
    const portfolio::SlideBreakevens be = w.breakevens();
    ASSERT_TRUE(be.hasBelow);
    EXPECT_FALSE(be.hasAbove);
    EXPECT_LT(be.below, -0.01);
    EXPECT_GT(be.below, -0.1);
    EXPECT_NEAR(portfolio::slidePnl({{w.legs()[0].delta, w.legs()[0].gamma, 190, 100}, {w.legs()[1].delta, 0, 190, 1}},
                                    be.below),
                0.0, 1e-6);
    EXPECT_EQ(w.breakevenText(),
              QStringLiteral("B/E: %1 (%2%)")
                  .arg(QString::number(190 * (1 + be.below), 'f', 2), QString::number(be.below * 100, 'f', 2)));
    EXPECT_FALSE(w.breakevenText().contains(QLatin1String("(0.00%)")));
    shoot(w, QStringLiteral("greeksSlide-longGamma"), QSize(900, 560));

    // A short call alone: short gamma with a short delta, P&L falling through 0 at spot and back.
    model.setRows({option(QStringLiteral("AAPL_CALL_190"), -1, true, 190, 190, 100)});
    w.recompute();
    EXPECT_TRUE(w.breakevens().hasBelow || w.breakevens().hasAbove || w.breakevenText().contains("none"));
    EXPECT_FALSE(w.breakevenText().contains(QLatin1String("(0.00%)")));
}

TEST_F(PortfolioViews, SlideFollowsTheModelOnADirtyMarkAtItsOwnPeriod) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("XYZ"), 100, 50.0)});
    GreeksSlideWindow w(&model);
    w.show();
    pump();
    const int before = w.follow()->recomputeCount();
    // A burst of ticks recomputes nothing at once...
    for (int i = 0; i < 50; ++i)
        model.setLast(0, 50.0 + i * 0.01);
    pump();
    EXPECT_EQ(w.follow()->recomputeCount(), before);
    EXPECT_TRUE(w.follow()->dirty());
    // ...and the period's tick recomputes once.
    w.follow()->tick();
    EXPECT_EQ(w.follow()->recomputeCount(), before + 1);
    w.follow()->tick();
    EXPECT_EQ(w.follow()->recomputeCount(), before + 1) << "clean: the tick only repaints";

    // Closing the last position empties the chart at once, without waiting for the timer.
    model.setRows({});
    pump();
    EXPECT_TRUE(w.pnlSeries().isEmpty());
    EXPECT_EQ(w.pnlText(), QStringLiteral("NO LIVE FEED — awaiting positions"));
    EXPECT_EQ(w.breakevenText(), QStringLiteral("B/E: —"));
}

// ---- greeks per underlying ----

// The wash fading over a position's cells after a price moves nothing in the book: the views
// that follow it are not marked for a recompute, nor is the book's last change moved.
TEST_F(PortfolioViews, AWashFadingOverTheBookMarksNoViewDirty) {
    PositionsModel model(&engine);
    int64_t now = 1000000;
    model.setClock([&] { return now; });
    model.setRows({stock(QStringLiteral("XYZ"), 100, 50.0)});
    GreeksSlideWindow w(&model);
    w.show();
    pump();
    model.setLast(0, 50.25);
    EXPECT_TRUE(w.follow()->dirty()) << "a new price";
    w.follow()->tick();
    ASSERT_FALSE(w.follow()->dirty());
    const int64_t changed = w.follow()->lastChange().wallMs;
    for (int step = 1; step <= 9; ++step) {
        now += 33;
        model.onFlashDecay();
    }
    EXPECT_EQ(model.rows()[0].flashDir, 0) << "the wash has gone";
    EXPECT_FALSE(w.follow()->dirty());
    EXPECT_EQ(w.follow()->lastChange().wallMs, changed);
}

TEST_F(PortfolioViews, GreeksNetPerUnderlyingFromTheUnroundedSnapshot) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("AAPL"), 100, 190.0),
                   option(QStringLiteral("AAPL_CALL_200"), 1, true, 200, 190, 100),
                   stock(QStringLiteral("ES"), 1, 7450.0, 50.0),
                   option(QStringLiteral("ES_CALL_7450"), 2, true, 7450, 7450, 50)});
    const QVector<PositionLegSnapshot> snap = model.legSnapshot();
    ASSERT_GT(std::fabs(snap[1].delta), 0.01) << "the engine gave the call its greeks";
    AggregateGreeksWindow w(&model);
    ASSERT_EQ(w.rows().size(), 2);
    const auto rowOf = [&](const char* u) {
        for (const AggregateGreeksWindow::Row& r : w.rows())
            if (r.underlying == QLatin1String(u))
                return r;
        return AggregateGreeksWindow::Row{};
    };
    const AggregateGreeksWindow::Row aapl = rowOf("AAPL");
    EXPECT_EQ(aapl.legs, 2);
    // Shares: 100 plus the call's delta times its 100 shares, at full precision.
    EXPECT_DOUBLE_EQ(aapl.delta, 100.0 + snap[1].delta * 100.0);
    const double fromText = 100.0 + model.data(model.index(1, 6)).toString().toDouble();
    EXPECT_GT(std::fabs(aapl.delta - fromText), 1.0) << "not the display text's 100.5-style sum";
    EXPECT_DOUBLE_EQ(aapl.gamma, snap[1].gamma * 100.0);
    const AggregateGreeksWindow::Row es = rowOf("ES");
    EXPECT_EQ(es.legs, 2) << "ES_CALL_7450 joins the ES future";
    EXPECT_DOUBLE_EQ(es.delta, 1.0 + snap[3].delta) << "contracts of ES";
    EXPECT_DOUBLE_EQ(es.gamma, snap[3].gamma);
    EXPECT_DOUBLE_EQ(es.theta, snap[3].thetaPerDay * 50.0);
    EXPECT_DOUBLE_EQ(w.netThetaDollars(), snap[1].thetaPerDay * 100.0 + snap[3].thetaPerDay * 50.0);
    EXPECT_DOUBLE_EQ(w.netDollarDelta(), aapl.dollarDelta + es.dollarDelta);
    EXPECT_GE(std::fabs(w.rows()[0].dollarDelta), std::fabs(w.rows()[1].dollarDelta));
    for (const dense::HeaderField& f : w.headerFields())
        EXPECT_FALSE(f.label.contains(QLatin1String("GAMMA"))) << "gamma is never summed across underlyings";
    shoot(w, QStringLiteral("aggregateGreeks"), QSize(900, 420));
}

// A call the service's snapshot lists at 0 days to expiry counts in the book all its last day,
// from the minutes left to the 16:00 close, and when the bell goes counts as the shares it is
// exercised into (its gamma and theta gone), with no new tick
// or snapshot to prompt it. Its delta is the textbook Black–Scholes N(d1) worked out here.
TEST_F(PortfolioViews, AZeroDayCallCountsInTheBookUntilTheCloseAndAsItsSharesThen) {
    SnapshotStore::instance().clear();
    PositionsWindow positions(&engine);
    PositionsModel* model = positions.model();
    // The test's clock: pinned until it is let run.
    int64_t pinned = QDateTime(QDate(2027, 1, 15), QTime(14, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    QElapsedTimer running;
    model->setClock([&] { return pinned + (running.isValid() ? running.elapsed() : 0); });
    const QByteArray snapshot = R"({"positions":[{"symbol":"SPY","qty":2,"avg":48,"mark":50,"mult":100,"kind":"call",
        "strike":450,"dte":0,"iv":0.2,"spot":500,"rate":0.05}]})";
    ASSERT_TRUE(SnapshotStore::instance().ingestPositionsJson(snapshot));
    ASSERT_EQ(model->rowCount(), 1);
    AggregateGreeksWindow w(model);
    ASSERT_EQ(w.rows().size(), 1);
    // 09:30 New York: 390 minutes to the close.
    const double years = 390.0 / (365.0 * 1440.0), sd = 0.2 * std::sqrt(years);
    const double d1 = (std::log(500.0 / 450.0) + (0.05 + 0.5 * 0.2 * 0.2) * years) / sd;
    EXPECT_NEAR(w.rows()[0].delta, 2 * 100 * 0.5 * std::erfc(-d1 / std::sqrt(2.0)), 1e-3)
        << "two deep calls are 200 shares of SPY on expiry morning";
    EXPECT_GT(w.rows()[0].delta, 199.9);
    w.resize(900, 420);
    testkit::keepPicture(w.grab().toImage(), QStringLiteral("aggregateGreeks-0dte-morning.png"));

    // The next snapshot comes a tenth of a second before the close; the clock then runs on.
    pinned = QDateTime(QDate(2027, 1, 15), QTime(21, 0), QTimeZone::utc()).toMSecsSinceEpoch() - 100;
    ASSERT_TRUE(SnapshotStore::instance().ingestPositionsJson(snapshot));
    w.recompute();
    EXPECT_GT(w.rows()[0].delta, 199.9) << "still alive a moment before the bell";
    EXPECT_TRUE(model->expiryTimer()->isActive()) << "waiting for the close";
    EXPECT_LE(model->expiryTimer()->remainingTime(), 200);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    running.start();
    // Deep in the money, its delta is the shares already; the carry in its theta goes at the bell.
    EXPECT_NE(model->rows()[0].thetaPerDay, 0.0);
    while (model->rows()[0].thetaPerDay != 0.0 && changed.wait(5000)) {
    }
    // Exercised, the two deep calls are 200 shares of SPY: the book keeps that exposure.
    EXPECT_EQ(model->rows()[0].thetaPerDay, 0.0) << "expired at the close";
    EXPECT_EQ(model->rows()[0].gamma, 0.0);
    EXPECT_EQ(model->rows()[0].delta, 2.0) << "a lot of the shares for each call";
    EXPECT_EQ(model->data(model->index(0, 6)).toString(), QStringLiteral("2.000"));
    EXPECT_TRUE(w.follow()->dirty()) << "the book's view is told";
    w.recompute();
    EXPECT_EQ(w.rows()[0].delta, 200.0) << "the shares the calls turn into";
    EXPECT_FALSE(model->expiryTimer()->isActive()) << "nothing left to wait for";
    SnapshotStore::instance().clear();
}

TEST_F(PortfolioViews, GreeksRowFlashesWhenItsNetDeltaMoves) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("ES"), 1, 7450.0, 50.0)});
    AggregateGreeksWindow w(&model);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("ES")), 0) << "a first appearance never flashes";
    model.applyFill(QStringLiteral("ES"), QStringLiteral("BUY"), 1, 7451.0, 50.0);
    pump();
    w.recompute();
    EXPECT_EQ(w.flashes().direction(QStringLiteral("ES")), +1);
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("ES")), kNowMs + 120);
    EXPECT_TRUE(w.flashes().timerActive());
    fixedNowMsRef() = kNowMs + 500;
    model.applyFill(QStringLiteral("ES"), QStringLiteral("SELL"), 1, 7450.0, 50.0);
    pump();
    w.recompute();
    EXPECT_EQ(w.flashes().direction(QStringLiteral("ES")), -1);
    fixedNowMsRef() = kNowMs + 1000;
    w.recompute();
    EXPECT_EQ(w.flashes().endMs(QStringLiteral("ES")), kNowMs + 620) << "an unchanged delta starts nothing";

    AggregateGreeksWindow none(nullptr);
    EXPECT_TRUE(none.rows().isEmpty());
    shoot(none, QStringLiteral("aggregateGreeks-empty"), QSize(900, 420));
}

// ---- beta-weighted delta ----

class BetaDelta : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        spy = walk(200, 500.0, 0.01, 7);
        ingest(QStringLiteral("SPY"), dailyBars(spy));
        std::vector<double> doubled;
        for (double c : spy)
            doubled.push_back(40.0 * (c / spy[0]) * (c / spy[0]));
        ingest(QStringLiteral("NVDA"), dailyBars(doubled));
        std::vector<double> es;
        for (double c : spy)
            es.push_back(c * 10.0);
        ingest(QStringLiteral("ES"), dailyBars(es));
        // Five days in common with SPY, the rest long before.
        std::vector<QuorvaneBar> five = dailyBars({10, 11, 12, 13, 14}, 195);
        const std::vector<QuorvaneBar> old = dailyBars(walk(30, 10.0, 0.02, 3), -400);
        five.insert(five.begin(), old.begin(), old.end());
        ingest(QStringLiteral("FIVE"), five);
    }
    std::vector<double> spy;
};

// A future of a root the contract table does not hold (restored from an older paper book) holds
// an unknown amount: every view that nets the book in dollars leaves it out and names it, its
// figures those of the rest of the book, never the future counted at a dollar a point.
TEST_F(BetaDelta, EveryNettingViewLeavesAnUnknownFutureOutAndNamesIt) {
    PositionsModel known(&engine);
    known.setRows({stock(QStringLiteral("NVDA"), 100, 40.0), stock(QStringLiteral("ES"), 1, 5000.0, 50.0)});
    PositionsModel withUnknown(&engine);
    withUnknown.setRows({stock(QStringLiteral("NVDA"), 100, 40.0), stock(QStringLiteral("ZRH6"), 3, 1200.0),
                         stock(QStringLiteral("ES"), 1, 5000.0, 50.0)});
    const QStringList named{QStringLiteral("ZRH6")};

    AggregateGreeksWindow greeks(&withUnknown), greeksKnown(&known);
    EXPECT_EQ(greeks.rows().size(), greeksKnown.rows().size());
    EXPECT_DOUBLE_EQ(greeks.netDollarDelta(), greeksKnown.netDollarDelta());
    EXPECT_EQ(greeks.unknownLegs(), named);
    EXPECT_EQ(greeks.headerFields().last().value, QStringLiteral("ZRH6 unknown"));
    EXPECT_TRUE(greeksKnown.unknownLegs().isEmpty());

    ConcentrationRiskWindow concentration(&withUnknown), concentrationKnown(&known);
    EXPECT_EQ(concentration.holdings().size(), concentrationKnown.holdings().size());
    EXPECT_DOUBLE_EQ(concentration.totalNotional(), concentrationKnown.totalNotional());
    EXPECT_EQ(concentration.unknownLegs(), named);

    GreeksSlideWindow slide(&withUnknown), slideKnown(&known);
    EXPECT_EQ(slide.pnlSeries(), slideKnown.pnlSeries());
    EXPECT_EQ(slide.unknownLegs(), named);
    EXPECT_TRUE(slide.pnlText().contains(QStringLiteral("ZRH6 unknown"))) << slide.pnlText().toStdString();

    BetaDeltaWindow beta(&engine, &withUnknown), betaKnown(&engine, &known);
    EXPECT_EQ(beta.legs().size(), betaKnown.legs().size());
    EXPECT_NEAR(beta.netBetaDollars(), betaKnown.netBetaDollars(), 1e-6);
    EXPECT_EQ(beta.unknownLegs(), named);
}

// An option whose greeks cannot be worked out (the service sent no implied volatility, or a NaN
// one) has no delta anybody knows: its greeks read "—" in the positions panel, beside a call that
// prices, and every view that nets the book leaves it out and names it, its figures those of the
// rest of the book, never the put counted as delta-neutral. A book of nothing else states no net.
TEST_F(BetaDelta, AnOptionOfUnknownGreeksShowsTheGapAndLeavesEveryTotal) {
    SnapshotStore::instance().clear();
    PositionsWindow panel(&engine);
    PositionsModel* model = panel.model();
    // One clock for every book here, so the call has the same time left in each.
    const auto clock = [] { return kNowMs; };
    model->setClock(clock);
    ASSERT_TRUE(SnapshotStore::instance().ingestPositionsJson(R"({"positions":[
        {"symbol":"NVDA","qty":100,"avg":40,"mark":40,"mult":1},
        {"symbol":"NVDA","qty":5,"avg":2,"mark":2.5,"mult":100,"kind":"call","strike":42,"dte":30,"iv":0.4,"spot":40},
        {"symbol":"NVDA","qty":-8,"avg":1,"mark":1.5,"mult":100,"kind":"put","strike":38,"dte":30,"spot":40}]})"));
    panel.resize(900, 320);
    panel.show();
    ASSERT_EQ(model->rowCount(), 3);
    for (int c = 6; c <= 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NE(model->data(model->index(1, c)).toString(), QStringLiteral("—")) << "the call prices";
        EXPECT_TRUE(model->data(model->index(1, c), PositionsModel::kRawRole).isValid());
        EXPECT_EQ(model->data(model->index(2, c)).toString(), QStringLiteral("—")) << "the put has no volatility";
        EXPECT_FALSE(model->data(model->index(2, c), PositionsModel::kRawRole).isValid());
    }
    EXPECT_EQ(model->data(model->index(2, 6), Qt::ForegroundRole).value<QColor>(), kTextSecondary);
    EXPECT_EQ(model->data(model->index(0, 6)).toString(), QStringLiteral("100.000")) << "shares are their delta";
    shoot(panel, QStringLiteral("positions-greeks-unknown"), QSize(900, 320));

    // The same put with a NaN volatility, straight into the model.
    PositionsModel withNan(&engine);
    withNan.setClock(clock);
    withNan.setRows({stock(QStringLiteral("NVDA"), 100, 40.0), option(QStringLiteral("NVDA"), 5, true, 42, 40, 100, 0.4),
                     option(QStringLiteral("NVDA"), -8, false, 38, 40, 100, std::nan(""))});
    PositionsModel known(&engine);
    known.setClock(clock);
    known.setRows({stock(QStringLiteral("NVDA"), 100, 40.0), option(QStringLiteral("NVDA"), 5, true, 42, 40, 100, 0.4)});
    EXPECT_EQ(withNan.data(withNan.index(2, 6)).toString(), QStringLiteral("—"));
    const QStringList named{QStringLiteral("NVDA P")};

    for (PositionsModel* book : {model, &withNan}) {
        AggregateGreeksWindow greeks(book), greeksKnown(&known);
        ASSERT_EQ(greeks.rows().size(), 1);
        EXPECT_EQ(greeks.rows()[0].legs, 2) << "the put is no leg of the sum";
        EXPECT_DOUBLE_EQ(greeks.rows()[0].delta, greeksKnown.rows()[0].delta);
        EXPECT_DOUBLE_EQ(greeks.netDollarDelta(), greeksKnown.netDollarDelta());
        EXPECT_DOUBLE_EQ(greeks.netThetaDollars(), greeksKnown.netThetaDollars());
        EXPECT_EQ(greeks.unknownLegs(), named);
        EXPECT_EQ(greeks.headerFields().last().value, QStringLiteral("NVDA P unknown"));

        ConcentrationRiskWindow concentration(book), concentrationKnown(&known);
        EXPECT_DOUBLE_EQ(concentration.totalNotional(), concentrationKnown.totalNotional());
        EXPECT_EQ(concentration.unknownLegs(), named);

        GreeksSlideWindow slide(book), slideKnown(&known);
        EXPECT_EQ(slide.pnlSeries(), slideKnown.pnlSeries());
        EXPECT_TRUE(slide.pnlText().contains(QStringLiteral("NVDA P unknown"))) << slide.pnlText().toStdString();

        BetaDeltaWindow beta(&engine, book), betaKnown(&engine, &known);
        EXPECT_EQ(beta.legs().size(), betaKnown.legs().size());
        EXPECT_NEAR(beta.netBetaDollars(), betaKnown.netBetaDollars(), 1e-6);
        EXPECT_EQ(beta.unknownLegs(), named);
    }

    // A book of the put alone: no net is stated, and no view reads it as no positions.
    PositionsModel alone(&engine);
    alone.setRows({option(QStringLiteral("NVDA"), -8, false, 38, 40, 100, std::nan(""))});
    AggregateGreeksWindow greeks(&alone);
    EXPECT_TRUE(greeks.rows().isEmpty());
    const QList<dense::HeaderField> fields = greeks.headerFields();
    EXPECT_EQ(fields[0].value, QStringLiteral("—")) << "net $delta";
    EXPECT_EQ(fields[1].value, QStringLiteral("—")) << "net theta";
    EXPECT_EQ(fields.last().value, QStringLiteral("NVDA P unknown"));
    shoot(greeks, QStringLiteral("aggregateGreeks-all-unknown"), QSize(900, 420));
    GreeksSlideWindow slide(&alone);
    EXPECT_TRUE(slide.pnlText().startsWith(QStringLiteral("— (NVDA P unknown"))) << slide.pnlText().toStdString();
    ConcentrationRiskWindow concentration(&alone);
    concentration.resize(900, 420);
    BetaDeltaWindow beta(&engine, &alone);
    beta.resize(900, 420);
    for (QWidget* view : std::initializer_list<QWidget*>{&greeks, &concentration, &beta}) {
        SCOPED_TRACE(view->metaObject()->className());
        testing_support::TextRecorder recorder(view->width(), view->height());
        {
            QPainter p(&recorder);
            // The concentration view paints through its cache; its content is read straight.
            if (view == &concentration)
                concentration.paintContentOnto(p);
            else
                view->render(&p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        EXPECT_TRUE(texts.says(QStringLiteral("NVDA P unknown")));
        EXPECT_FALSE(texts.says(QStringLiteral("awaiting positions")));
        EXPECT_FALSE(texts.says(QStringLiteral("No open option positions")));
        EXPECT_FALSE(texts.says(QStringLiteral("$0"))) << "no net stated";
    }
    SnapshotStore::instance().clear();
}

TEST_F(BetaDelta, BetasFromDailyClosesAndAnOptionReadsItsUnderlying) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("NVDA"), 100, 40.0),
                   option(QStringLiteral("ES_CALL_7450"), 1, true, 5000, spy.back() * 10.0, 50),
                   stock(QStringLiteral("FIVE"), 10, 14.0)});
    BetaDeltaWindow w(&engine, &model);
    ASSERT_EQ(w.legs().size(), 3);
    EXPECT_NEAR(w.legs()[0].beta, 2.0, 1e-9);
    EXPECT_TRUE(w.legs()[0].betaEstimated);
    EXPECT_EQ(w.legs()[1].label, QStringLiteral("ES_CALL_7450 C"));
    EXPECT_EQ(w.legs()[1].underlying, QStringLiteral("ES"));
    EXPECT_NEAR(w.legs()[1].beta, 1.0, 1e-9) << "ES moves with SPY: measured, not assumed";
    EXPECT_TRUE(w.legs()[1].betaEstimated);
    EXPECT_DOUBLE_EQ(w.legs()[2].beta, 1.0);
    EXPECT_FALSE(w.legs()[2].betaEstimated) << "five common days are too few";
    EXPECT_DOUBLE_EQ(w.referenceLast(), spy.back());
    const QVector<PositionLegSnapshot> snap = model.legSnapshot();
    double net = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double dd = snap[i].underlying * snap[i].delta * snap[i].multiplier;
        EXPECT_DOUBLE_EQ(w.legs()[i].dollarDelta, dd);
        net += w.legs()[i].beta * dd;
    }
    EXPECT_NEAR(w.netBetaDollars(), net, 1e-6);
    EXPECT_EQ(w.neutralisingShares(), portfolio::neutralisingShares(net, spy.back()));
    shoot(w, QStringLiteral("betaDelta"), QSize(900, 440));
}

// The book's two ledgers opened into the desk's right column (336 px of panel beside the chart):
// each is laid out at that width, its columns narrowed together, every caption and figure whole
// on every desk. Held to 640 px, both stood behind the dock's sideways scroll, and the weights
// table was painted at fixed places up to x = 480 whatever the width.
TEST_F(BetaDelta, TheBookLedgersReadWholeInTheDesksRightColumn) {
    constexpr int kColumn = 336;
    const i18n_testing::EnglishAfterScope backToEnglish;
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("NVDA"), 2500, 40.0), stock(QStringLiteral("ES"), 3, 5000.0, 50),
                   option(QStringLiteral("ES_CALL_7450"), 1, true, 5000, spy.back() * 10.0, 50),
                   stock(QStringLiteral("FIVE"), -1000, 14.0), stock(QStringLiteral("XOM"), -100, 110.0)});
    for (const char* language : {"en", "de", "fr", "es", "it", "pt", "ja", "ko", "zh", "ar"}) {
        SCOPED_TRACE(language);
        setCurrentLocale(QString::fromLatin1(language));
        const testkit::TraderLook look;
        ConcentrationRiskWindow concentration(&model);
        BetaDeltaWindow beta(&engine, &model);
        ASSERT_FALSE(concentration.holdings().isEmpty());
        ASSERT_FALSE(beta.legs().isEmpty());
        for (QWidget* panel : {static_cast<QWidget*>(&concentration), static_cast<QWidget*>(&beta)}) {
            const QString name = QString::fromLatin1(panel->metaObject()->className()).section(QLatin1String("::"), -1);
            EXPECT_LE(std::max(panel->minimumWidth(), panel->minimumSizeHint().width()), kColumn)
                << name.toStdString() << " is held wider than the column";
            shoot(*panel, QStringLiteral("right-column-%1-%2").arg(name, QString::fromLatin1(language)),
                  QSize(kColumn, 460));
            for (const QString& misfit : testkit::misfitCaptions(panel))
                ADD_FAILURE() << name.toStdString() << ": " << misfit.toStdString();
        }
        // Each of the book's exposure figures stands in the header, the 1% SPY move too: it was
        // left out past the line's end in every language. The figures are written in digits on
        // every desk, each one run.
        const testkit::PaintedPage page = testkit::paintedPage(&beta);
        for (const double figure : {beta.netBetaDollars(), beta.grossBetaDollars(), beta.netBetaDollars() * 0.01}) {
            const QString text = numtext::dollars(analyticspaint::wholeDollars(figure));
            EXPECT_TRUE(std::any_of(page.runs.cbegin(), page.runs.cend(),
                                    [&](const testkit::PaintedRun& run) { return run.text == text; }))
                << text.toStdString() << " is not in the header";
        }
        // The ledger reads the way the desk reads: a row's symbol before its quantity, from the
        // right on an Arabic desk (its symbol column stood at the left under a right-to-left heading).
        const struct {
            QWidget* panel;
            const char* symbol;
            const char* figure; // a figure of the symbol's row, in a later column
        } rows[] = {{&beta, "NVDA", "2500"}, {&concentration, "NVDA", "$100K"}};
        for (const auto& row : rows) {
            QRectF symbol, figure;
            for (const testkit::PaintedRun& run : testkit::paintedPage(row.panel).runs) {
                if (run.text.trimmed() == QLatin1String(row.symbol))
                    symbol = run.box;
                else if (run.text.trimmed() == QLatin1String(row.figure))
                    figure = run.box;
            }
            ASSERT_FALSE(symbol.isNull() || figure.isNull()) << row.figure;
            if (qstrcmp(language, "ar") == 0)
                EXPECT_GT(symbol.left(), figure.right()) << "the symbol stands right of " << row.figure;
            else
                EXPECT_LT(symbol.right(), figure.left()) << "the symbol stands left of " << row.figure;
        }
    }
}

TEST_F(BetaDelta, BetasAreKeptPerSymbolAndDaySoTicksReadNoHistory) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("NVDA"), 100, 40.0), stock(QStringLiteral("ES"), 1, 5000.0, 50)});
    BetaDeltaWindow w(&engine, &model);
    w.show();
    pump();
    const int first = w.barReads();
    EXPECT_EQ(first, 3) << "SPY's history and each leg's, once";
    EXPECT_EQ(w.cachedBetas(), 2);
    for (int i = 0; i < 20; ++i)
        model.setLast(0, 40.0 + i * 0.01);
    pump();
    EXPECT_EQ(w.barReads(), first) << "a tick only marks the view dirty";
    w.follow()->tick();
    EXPECT_EQ(w.barReads(), first + 1) << "the period reads SPY's last close alone";
    EXPECT_NEAR(w.legs()[0].beta, 2.0, 1e-9);
    // A new day measures again.
    fixedNowMsRef() = kNowMs + 86400000;
    w.recompute();
    EXPECT_EQ(w.barReads(), first + 1 + 3);
}

TEST_F(BetaDelta, AReferenceThatFailsLeavesEveryBetaAssumed) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("NVDA"), 100, 40.0)});
    BetaDeltaWindow w(&engine, &model);
    w.clearBetaCache();
    const std::uint64_t spyId = EngineHandle::seedForKey(QStringLiteral("SPY"));
    w.setBarReaderForTest([this, spyId](std::size_t n, std::uint64_t id) -> std::vector<QuorvaneBar> {
        if (id == spyId)
            throw EngineError(QUORVANE_INTERNAL_ERROR, QStringLiteral("getRecentBars: refused"));
        return engine.getRecentBars(n, id);
    });
    w.recompute();
    EXPECT_DOUBLE_EQ(w.referenceLast(), 0.0);
    ASSERT_EQ(w.legs().size(), 1);
    EXPECT_DOUBLE_EQ(w.legs()[0].beta, 1.0);
    EXPECT_FALSE(w.legs()[0].betaEstimated);
    EXPECT_EQ(w.neutralisingShares(), 0);
    shoot(w, QStringLiteral("betaDelta-noReference"), QSize(900, 440));

    EXPECT_EQ(portfolio::neutralisingShares(60000, 500), 120);
    EXPECT_EQ(portfolio::neutralisingShares(-60000, 500), -120);
    EXPECT_EQ(portfolio::neutralisingShares(250, 500), 1) << "half a share rounds away from zero";
    EXPECT_EQ(portfolio::neutralisingShares(250, 1e-7), 0);

    BetaDeltaWindow empty(&engine, nullptr);
    EXPECT_TRUE(empty.legs().isEmpty());
    EXPECT_DOUBLE_EQ(empty.referenceLast(), 0.0);
}

// ---- concentration ----

TEST_F(PortfolioViews, ConcentrationOfTheOpenBook) {
    PositionsModel model(&engine);
    model.setRows({stock(QStringLiteral("AAPL"), 100, 190.0), stock(QStringLiteral("MSFT"), 50, 400.0),
                   stock(QStringLiteral("XOM"), -100, 110.0), stock(QStringLiteral("ES"), 1, 5000.0, 50)});
    ConcentrationRiskWindow w(&model);
    ASSERT_EQ(w.holdings().size(), 4) << "the book's names, not an empty list for ever";
    EXPECT_EQ(w.holdings()[0].symbol, QStringLiteral("ES"));
    EXPECT_DOUBLE_EQ(w.holdings()[0].notional, 250000.0);
    EXPECT_EQ(w.holdings()[0].sector, QStringLiteral("Other"));
    EXPECT_DOUBLE_EQ(w.holdings()[3].notional, 11000.0) << "a short name weighs by its size";
    EXPECT_EQ(w.holdings()[3].sector, QStringLiteral("Energy"));
    EXPECT_DOUBLE_EQ(w.totalNotional(), 250000.0 + 20000.0 + 19000.0 + 11000.0);
    EXPECT_TRUE(w.verdict().startsWith(QLatin1String("HIGHLY")));
    shoot(w, QStringLiteral("concentrationRisk"), QSize(900, 460));

    model.setRows({});
    pump();
    EXPECT_TRUE(w.holdings().isEmpty());
    EXPECT_DOUBLE_EQ(w.hhi(), 0.0);
}

TEST_F(PortfolioViews, ABookTooSmallToWeighHasNoGini) {
    // Two names of 4e-7: over the 1e-6 floor their "weights" 0.4 and 0.4 sum to 0.8, and the
    // Gini read 2 (0.4 + 0.8) / 2 - 3 / 2 = -0.30. Just above the floor the weights are real: two
    // weights w1 <= w2 have a Gini of (w2 - w1) / 2.
    const struct {
        double a, b;
        bool weighed;
        double gini;
    } cases[] = {
        {4e-7, 4e-7, false, 0.0},     {5e-7, 2e-7, false, 0.0}, // was -0.30 as well
        {5e-7, 5e-7, false, 0.0},                               // exactly 1e-6: still too small
        {6e-7, 5e-7, true, 0.5 / 11},                           // weights 6/11 and 5/11
        {300.0, 100.0, true, 0.25},                             // weights 0.75 and 0.25
    };
    ConcentrationRiskWindow w(nullptr);
    for (const auto& c : cases) {
        w.setHoldings({{QStringLiteral("AAPL"), QString(), c.a}, {QStringLiteral("MSFT"), QString(), c.b}});
        EXPECT_EQ(w.weighed(), c.weighed) << c.a << " + " << c.b;
        EXPECT_NEAR(w.gini(), c.gini, 1e-12) << c.a << " + " << c.b;
        if (!c.weighed) {
            EXPECT_EQ(w.verdict(), QStringLiteral("BOOK TOO SMALL TO WEIGH")) << "not WELL DIVERSIFIED";
            EXPECT_DOUBLE_EQ(w.hhi(), 0.0);
        }
    }
    w.setHoldings({{QStringLiteral("AAPL"), QString(), 4e-7}, {QStringLiteral("MSFT"), QString(), 4e-7}});
    const QImage tiny = shoot(w, QStringLiteral("concentrationRisk-tooSmall"), QSize(900, 460));
    // The verdict and the weights are muted, not the balanced blue of a spread book (above the
    // footer, whose legend keeps its blue square).
    EXPECT_EQ(pixelsNear(tiny, kLong, QRect(0, 0, 900, 420)), 0);
}

TEST_F(PortfolioViews, ConcentrationMeasuresAndThresholds) {
    ConcentrationRiskWindow w(nullptr);
    w.setHoldings({{QStringLiteral("AAPL"), QString(), 100000}});
    EXPECT_DOUBLE_EQ(w.hhi() * 10000, 10000);
    EXPECT_DOUBLE_EQ(w.effectiveN(), 1.0);
    EXPECT_DOUBLE_EQ(w.gini(), 0.0);
    EXPECT_EQ(w.verdict(), QStringLiteral("HIGHLY CONCENTRATED · single name > 30% or HHI > 2500"));

    QList<ConcentrationRiskWindow::Holding> ten;
    for (const char* s : {"AAPL", "MSFT", "GOOGL", "NVDA", "META", "AMZN", "TSLA", "WMT", "COST", "KO"})
        ten.append({QString::fromLatin1(s), QString(), 1000});
    w.setHoldings(ten);
    EXPECT_NEAR(w.hhi() * 10000, 1000, 1e-9);
    EXPECT_NEAR(w.effectiveN(), 10.0, 1e-9);
    EXPECT_NEAR(w.gini(), 0.0, 1e-12);
    EXPECT_NEAR(w.top5Share(), 50.0, 1e-9);
    EXPECT_EQ(w.verdict(), QStringLiteral("WELL DIVERSIFIED"));

    // A top share of exactly 30 % with HHI under 2500 points is moderate.
    w.setHoldings({{QStringLiteral("a"), QString(), 30},
                   {QStringLiteral("b"), QString(), 20},
                   {QStringLiteral("c"), QString(), 20},
                   {QStringLiteral("d"), QString(), 15},
                   {QStringLiteral("e"), QString(), 15}});
    EXPECT_LE(w.hhi() * 10000, 2500);
    EXPECT_EQ(w.verdict(), QStringLiteral("MODERATELY CONCENTRATED"));

    EXPECT_EQ(ConcentrationRiskWindow::sectorOf(QStringLiteral("aapl")), QStringLiteral("Other"));
    EXPECT_EQ(ConcentrationRiskWindow::sectorOf(QStringLiteral("GLD")), QStringLiteral("Commodity"));
    w.setHoldings(
        {{QStringLiteral("AAPL"), QStringLiteral("Mine"), 10}, {QStringLiteral("VERYLONGNAME"), QString(), 5}});
    EXPECT_EQ(w.holdings()[0].sector, QStringLiteral("Mine")) << "a sector given is kept";
    shoot(w, QStringLiteral("concentrationRisk-handed"), QSize(900, 460));
    w.setMinimumSize(0, 0);
    const QImage narrow = shoot(w, QStringLiteral("concentrationRisk-narrow"), QSize(130, 300));
    EXPECT_EQ(pixelsNear(narrow, kBorder, QRect(0, 60, 130, 200), 3), 0) << "only the header below 140 px";
}

} // namespace

// The hover reads the price under the pointer on either desk: near the plot's left edge the low
// strikes on an English desk, the high ones on an Arabic desk, whose strikes rise from the right.
TEST_F(PortfolioViews, PayoffDiagramHoverReadsThePriceUnderThePointerOnEitherDesk) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        const testkit::TraderLook look;
        OptionsPayoffWindow w;
        w.resize(900, 520);
        // Just inside the plot's left end (the area starts at 44; an Arabic desk's value labels
        // take the first 56 pixels of it).
        const QPointF at(44 + 56 + 12, 400);
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &move);
        testing_support::TextRecorder recorder(w.width(), w.height());
        {
            QPainter p(&recorder);
            p.setLayoutDirection(w.layoutDirection());
            w.render(&p);
        }
        const testing_support::RecordedTexts texts = recorder.snapshot();
        // "@ 138.73"; a right-to-left line is painted as two runs, the figure before the sign.
        double price = -1;
        const auto& runs = texts.texts();
        for (qsizetype i = 0; i < runs.size(); ++i)
            if (const QString run = runs.at(i).text.trimmed(); run.startsWith(QLatin1Char('@')))
                price = run.size() > 1 ? run.mid(1).trimmed().toDouble()
                                       : (i > 0 ? runs.at(i - 1).text.trimmed().toDouble() : -1);
        ASSERT_GT(price, 0) << texts.all().join('|').toStdString();
        EXPECT_EQ(price > 100, arabic) << "the hover reads " << price << " about a spot of 100";
    }
}
