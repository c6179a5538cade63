// Risk of ruin: the generator is the standard 64-bit Mersenne Twister, the closed form at the
// defaults is (0.625 / 1.375)^200, the Monte Carlo lands within three standard errors of the
// exact odds the reference works out by dynamic programming, first-trade stops count one
// trade, and the window simulates off the GUI thread once the edits settle, showing only the
// latest edit's result.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <random>

#include "LocaleScope.h"
#include "QuantFixture.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "data/WorkspaceBuildService.h"
#include "quant/RiskOfRuinWindow.h"
#include "quant/ruin.h"

using namespace quorvane;
using namespace quanttest;

TEST(RuinSimulation, TheGeneratorIsTheStandardOne) {
    std::mt19937_64 rng;
    rng.discard(9999);
    EXPECT_EQ(rng(), 9981545732273789042ULL);
    std::mt19937_64 zero(0);
    EXPECT_LT(ruin::uniform(zero), 1.0);
}

TEST(RuinSimulation, ClosedFormAtTheDefaultsAndForNoEdge) {
    const ruin::Edge defaults;
    EXPECT_DOUBLE_EQ(ruin::edgePerTrade(defaults), 0.375);
    EXPECT_TRUE(near(ruin::closedFormRuin(defaults),
                     goldens().value("ruin").toObject().value("defaultsClosedForm").toDouble(), 1e-12));
    EXPECT_TRUE(near(ruin::closedFormRuin(defaults), std::pow(0.625 / 1.375, 200), 1e-12));
    ruin::Edge none;
    none.winRate = 0.4;
    none.winR = 1;
    none.lossR = 1;
    EXPECT_EQ(ruin::closedFormRuin(none), 1.0);
    EXPECT_NEAR(ruin::sigmaPerTrade(none), std::sqrt(0.4 * 1.2 * 1.2 + 0.6 * 0.8 * 0.8), 1e-15);
    // A break-even edge is no edge, though 0.4 x 1.5 - 0.6 x 1 is 1e-16 in floating point.
    ruin::Edge even;
    even.winRate = 0.4;
    even.winR = 1.5;
    even.lossR = 1;
    EXPECT_EQ(ruin::edgePerTrade(even), 0.0);
    EXPECT_EQ(ruin::closedFormRuin(even), 1.0);
}

TEST(RuinSimulation, MonteCarloMeetsTheExactOdds) {
    const QJsonObject dp = goldens().value("ruin").toObject().value("dp").toObject();
    ruin::Edge e;
    e.winRate = dp.value("p").toDouble();
    e.winR = dp.value("W").toDouble();
    e.lossR = dp.value("L").toDouble();
    e.risk = dp.value("r").toDouble();
    e.targetR = dp.value("T").toDouble();
    e.horizon = dp.value("N").toInt();
    const double ruinP = dp.value("ruin").toDouble();
    const double targetP = dp.value("target").toDouble();
    for (std::uint64_t seed : {1ULL, 104ULL}) {
        const ruin::Result r = ruin::simulate(e, seed);
        EXPECT_LE(std::abs(r.mcRuin - ruinP), 3 * std::sqrt(ruinP * (1 - ruinP) / 1e4)) << r.mcRuin << " vs " << ruinP;
        EXPECT_LE(std::abs(r.mcTarget - targetP), 3 * std::sqrt(targetP * (1 - targetP) / 1e4))
            << r.mcTarget << " vs " << targetP;
        EXPECT_GT(r.meanTradesToRuin, 0);
        EXPECT_GT(r.meanTradesToTarget, 0);
    }
    // The same seed gives the same figures.
    EXPECT_EQ(ruin::simulate(e, 7).mcRuin, ruin::simulate(e, 7).mcRuin);
}

TEST(RuinSimulation, StopsOnTheFirstTradeCountOneAndTheSampleWalkIgnoresThem) {
    ruin::Edge e;
    e.winRate = 0.99;
    e.winR = 20;
    e.lossR = 20;
    e.risk = 0.1; // a loss takes the equity to -1: ruin on it
    e.targetR = 1;
    e.horizon = 1000;
    const ruin::Result r = ruin::simulate(e, 3);
    EXPECT_EQ(r.meanTradesToTarget, 1);
    EXPECT_EQ(r.meanTradesToRuin, 1);
    EXPECT_EQ(r.mcRuin + r.mcTarget, 1.0);
    ASSERT_EQ(r.samplePath.size(), 500u) << "at most 500 points whatever the horizon";
    EXPECT_GT(r.samplePath.back(), e.targetR) << "the walk runs past the target";
    e.horizon = 50;
    EXPECT_EQ(ruin::simulate(e, 3).samplePath.size(), 50u);
    // With the defaults nothing is ruined: no mean to tell.
    EXPECT_EQ(ruin::simulate(ruin::Edge{}, 5).meanTradesToRuin, -1);
}

TEST(RuinSimulation, AStopRequestEndsTheWorkEarly) {
    int asked = 0;
    const ruin::Result r = ruin::simulate(ruin::Edge{}, 1, ruin::kRuns, [&] { return ++asked > 10; });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(asked, 11);
}

TEST(RiskOfRuinWindowTest, DefaultsAreSurvivableAndEditsSettleIntoOneSimulation) {
    RiskOfRuinWindow w;
    w.setSeedForTest(11);
    QSignalSpy spy(&w, &RiskOfRuinWindow::simulated);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(RiskOfRuinWindow::statusFor(w.result()), QStringLiteral("SURVIVABLE"));
    EXPECT_EQ(w.result().meanTradesToRuin, -1);
    EXPECT_EQ(RiskOfRuinWindow::pct(w.result().closedForm, 3), QStringLiteral("0.000%"));
    EXPECT_EQ(w.submitted(), 1);

    // Five quick edits: one simulation, of the last of them, a quarter second later.
    for (double v : {50.0, 45.0, 42.0, 41.0, 40.0})
        w.winRateBox()->setValue(v);
    w.winRBox()->setValue(1);
    EXPECT_EQ(w.submitted(), 1) << "nothing runs while the trader is still typing";
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(w.submitted(), 2);
    EXPECT_EQ(w.shown(), 2);
    EXPECT_DOUBLE_EQ(w.result().edge.winRate, 0.40);
    EXPECT_EQ(RiskOfRuinWindow::statusFor(w.result()), QStringLiteral("NEGATIVE EDGE · RUIN CERTAIN"));
    EXPECT_EQ(RiskOfRuinWindow::pct(w.result().closedForm, 3), QStringLiteral("100.000%"));
}

TEST(RiskOfRuinWindowTest, OnlyTheLatestSubmissionIsShown) {
    RiskOfRuinWindow w;
    w.setSeedForTest(12);
    QSignalSpy spy(&w, &RiskOfRuinWindow::simulated);
    w.horizonBox()->setValue(10000);
    w.simulate();
    w.winRateBox()->setValue(60);
    w.simulate();
    ASSERT_TRUE(spy.wait(10000));
    // Every simulation handed to the pool has run and its result has gone out to the window.
    WorkspaceBuildService::instance().waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.submitted(), 3);
    EXPECT_EQ(w.shown(), 1) << "superseded simulations are never shown";
    EXPECT_DOUBLE_EQ(w.result().edge.winRate, 0.60);

    const QImage img = painted(w, "quant-risk-of-ruin.png");
    EXPECT_GT(pixelsLike(img, QRect(QPoint(12, 300), QPoint(947, 610)), kLong, kBgChart), 100) << "the sample walk";
}

// The target row counts the horizon's trades in the trader's language: fifty is the Arabic
// "many", whose noun takes the accusative ending.
TEST(RiskOfRuinWindowTest, TheHorizonsTradesAreCountedInTheTradersLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("ar"));
    RiskOfRuinWindow w;
    w.setSeedForTest(13);
    QSignalSpy spy(&w, &RiskOfRuinWindow::simulated);
    ASSERT_TRUE(spy.wait(10000));
    w.horizonBox()->setValue(50);
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(w.result().edge.horizon, 50);
    const auto words = paintedWords(w);
    EXPECT_TRUE(words.says(QStringLiteral("صفقةً"))) << words.all().join('|').toStdString();
}

// An Arabic desk reads the two boxes under the ruin odds from the right: the edge profile first,
// at the right, its rows with it; an English desk has it at the left.
TEST(RiskOfRuinWindowTest, AnArabicDeskReadsTheEdgeProfileFirstFromTheRight) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        setCurrentLocale(QLatin1String(arabic ? "ar" : "en"));
        RiskOfRuinWindow w;
        w.setSeedForTest(17);
        QSignalSpy spy(&w, &RiskOfRuinWindow::simulated);
        ASSERT_TRUE(spy.wait(10000));
        const auto words = paintedWords(w);
        const double middle = w.width() / 2.0;
        const auto centreOf = [&words](const QString& text) {
            for (const auto& t : words.texts())
                if (t.text.trimmed().size() >= 3 && text.contains(t.text.trimmed()))
                    return t.pos.x() + t.width / 2;
            ADD_FAILURE() << text.toStdString() << " among " << words.all().join('|').toStdString();
            return 0.0;
        };
        for (const char* first : {"EDGE PROFILE", "Risk per trade"})
            EXPECT_EQ(centreOf(tr_(first)) > middle, arabic) << first;
        for (const char* second : {"EXPECTED TRADES", "Horizon"})
            EXPECT_EQ(centreOf(tr_(second)) > middle, !arabic) << second;
    }
}
