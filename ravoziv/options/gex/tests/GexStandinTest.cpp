// The fetch cycle against the local stand-in service: its gamma document and its morning
// capture decode into the cache around the simulated market's price.
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexProfileWindow.h"

#include "services/AuthToken.h"

#include "HttpService.h"
#include "Sandbox.h"
#include "StandinServer.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

// Runs two fetches on one cycle in order: the regular one fills ES and NQ, then the fallback
// replaces what the first left under ES.
TEST(GexStandin, CycleDecodesTheStandinsGammaAndCapture) {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    setCurrentAuthToken({});

    GexFetchCycle cycle;
    GexFetchCycle::Hooks hooks;
    // ESZ5 is a dated contract, yet its results are looked up below under the root ES; NQ is
    // already a root.
    hooks.sourceSymbols = [] { return QStringList{"ESZ5", "NQ"}; };
    cycle.setHooks(hooks);
    cycle.fetchGex();
    // qWaitFor keeps the event loop running, so replies can arrive while the test waits, and gives
    // up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cycle.inFlight(); }, 5000));
    for (const char* g : {"ES", "NQ"}) {
        const QList<RavozivGexLevel> levels = cycle.cache().gexLevelCache.value(g);
        ASSERT_EQ(levels.size(), 7) << g;
        const GexSummary summary = cycle.cache().gexSummaryCache.value(g);
        EXPECT_GT(summary.spot, 0) << g;
        // A list with no level of kind 0 leaves callWall at 0, which fails the comparison with a
        // positive spot.
        double callWall = 0, putWall = 0;
        for (const RavozivGexLevel& l : levels) {
            callWall = l.kind == 0 ? l.price : callWall;
            putWall = l.kind == 1 ? l.price : putWall;
        }
        EXPECT_GT(callWall, summary.spot) << "the call wall above the live price";
        EXPECT_LT(putWall, summary.spot);
        EXPECT_EQ(cycle.cache().gexStrikeCache.value(g).size(), 41);
        EXPECT_EQ(cycle.statusFor(g), "");
    }

    // MES is asked for but the capture lands under ES, where four levels take the place of the
    // seven fetched above.
    cycle.fetchFreeGexFallback("MES");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cycle.fallbackSymbol().isEmpty(); }, 5000));
    EXPECT_EQ(cycle.cache().gexLevelCache.value("ES").size(), 4) << "the capture's four walls";
    EXPECT_TRUE(cycle.statusFor("ES").contains("08:30 capture"));
}

TEST(GexStandin, PanelScrubsAndReadsStatisticsFromTheStandin) {
    testkit::Sandbox sandbox;
    standin::StandinOptions options;
    options.verbose = false;
    standin::StandinServer server(options);
    ASSERT_TRUE(server.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", server.backendUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    setCurrentAuthToken({});

    GexProfileWindow panel(nullptr, nullptr);
    panel.setPinnedSymbol("ESZ5");
    panel.setScrubFrac(0.5);
    panel.scrubToFrac();
    // Checked straight after the call, because if no request had started the wait below would end
    // at once.
    ASSERT_TRUE(panel.scrubInFlight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.scrubInFlight(); }, 5000));
    EXPECT_EQ(panel.historyStrikes().size(), 41) << panel.historyStatus().toStdString();
    // The snapshot served may be later than the moment asked for, but not earlier.
    EXPECT_GE(panel.historyComputedMs(), panel.scrubRequestedMs());

    panel.setView(1);
    panel.maybeRefreshPosHist();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.posHistInFlight(); }, 5000));
    EXPECT_TRUE(panel.posHist().found);
    EXPECT_EQ(panel.posHist().horizons.size(), 3);
    EXPECT_TRUE(panel.posHist().horizons[0].enough);
    // Each horizon carries its own flag: in one answer the first has enough and the third does
    // not.
    EXPECT_FALSE(panel.posHist().horizons[2].enough);
}
