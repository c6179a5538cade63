// The screenshot waits of the panels that only read what the terminal gathers: outside a
// screenshot run, or with the net switched off, there is nothing to wait for; in one, the wait
// ends only once the spread chart has a spread, three overview tiles of four have bars and the
// tape holds five prints, and it says what the picture shows.
#include "desk/DeskPanelShots.h"

#include "DeskTestKit.h"
#include "desk/DeskBars.h"
#include "desk/OverviewWindow.h"
#include "desk/ReconTapeWindow.h"
#include "desk/SpreadChartWindow.h"
#include "engine_bridge/EngineHandle.h"
#include "selftest/ShotWork.h"

#include <QTest>

using namespace quorvane;
using namespace quorvane::desktest;

namespace {

class DeskShotWaits : public DeskTest {
protected:
    void TearDown() override {
        qunsetenv("QUORVANE_PANELSHOT");
        qunsetenv("QUORVANE_SHOT_NO_NET");
        DeskTest::TearDown();
    }
};

std::vector<QuorvaneBar> dailyBars(int days, double base) {
    std::vector<QuorvaneBar> out;
    for (int i = 0; i < days; ++i) {
        QuorvaneBar b{};
        b.time = 1780000000 + std::int64_t(i) * 86400;
        b.open = b.high = b.low = b.close = base + std::sin(i / 4.0) * 5 + i * 0.1;
        b.volume = 10;
        out.push_back(b);
    }
    return out;
}

ShotWork* workOf(QObject& panel) {
    const QList<ShotWork*> works = panel.findChildren<ShotWork*>();
    return works.size() == 1 ? works.first() : nullptr;
}

// Whether the panel's work is over within the time (it is looked at every 100 ms).
bool endsWithin(QObject& panel, int ms) {
    ShotWork* work = workOf(panel);
    return work && QTest::qWaitFor([work] { return work->done(); }, ms);
}
bool endsSoon(QObject& panel) { return endsWithin(panel, 2000); }
// Three looks without the work ending.
bool keepsWaiting(QObject& panel) { return workOf(panel) && !endsWithin(panel, 350); }

} // namespace

TEST_F(DeskShotWaits, NothingWaitsOutsideAShotRunOrWithoutTheNet) {
    EngineHandle engine;
    for (const char* noNet : {"", "1"}) {
        SCOPED_TRACE(*noNet ? "without the net" : "outside a shot run");
        if (*noNet) {
            qputenv("QUORVANE_PANELSHOT", "shot.png");
            qputenv("QUORVANE_SHOT_NO_NET", "1");
        }
        SpreadChartWindow spread(&engine);
        awaitASpreadForAShot(spread);
        OverviewWindow overview(&engine, nullptr);
        awaitTheTilesForAShot(overview, &engine);
        ReconTapeWindow tape(nullptr, nullptr);
        awaitPrintsForAShot(tape);
        EXPECT_TRUE(spread.findChildren<ShotWork*>().isEmpty());
        EXPECT_TRUE(overview.findChildren<ShotWork*>().isEmpty());
        EXPECT_TRUE(tape.findChildren<ShotWork*>().isEmpty());
    }
}

TEST_F(DeskShotWaits, TheSpreadWaitsForBothLegsBars) {
    qputenv("QUORVANE_PANELSHOT", "shot.png");
    EngineHandle engine;
    ingestBars(QStringLiteral("ES"), dailyBars(120, 5000));
    SpreadChartWindow spread(&engine);
    awaitASpreadForAShot(spread);
    ASSERT_NE(workOf(spread), nullptr);
    EXPECT_TRUE(keepsWaiting(spread)) << "one leg only is no spread";
    ingestBars(QStringLiteral("NQ"), dailyBars(120, 17000));
    spread.recompute();
    ASSERT_TRUE(endsSoon(spread));
    EXPECT_EQ(workOf(spread)->outcome(), QStringLiteral("a ES - NQ spread over 100 days"));
}

TEST_F(DeskShotWaits, TheOverviewWaitsForThreeTilesOfFour) {
    qputenv("QUORVANE_PANELSHOT", "shot.png");
    EngineHandle engine;
    OverviewWindow overview(&engine, nullptr);
    const QList<QString> symbols = overview.symbols();
    ASSERT_EQ(symbols.size(), 20);
    for (int i = 0; i < 14; ++i)
        ingestBars(symbols[i], dailyBars(16, 100));
    awaitTheTilesForAShot(overview, &engine);
    EXPECT_TRUE(keepsWaiting(overview)) << "fourteen tiles of twenty";
    ingestBars(symbols[14], dailyBars(16, 100));
    ASSERT_TRUE(endsSoon(overview));
    EXPECT_EQ(workOf(overview)->outcome(), QStringLiteral("bars in 15 of 20 tiles"));
}

TEST_F(DeskShotWaits, TheTapeWaitsForFivePrintsOfItsSymbol) {
    qputenv("QUORVANE_PANELSHOT", "shot.png");
    ReconTapeWindow tape(nullptr, nullptr);
    awaitPrintsForAShot(tape);
    for (int i = 0; i < 4; ++i)
        tape.ingestTrade(tape.symbol(), 5000 + i * 0.25, 1, true);
    tape.ingestTrade(QStringLiteral("CL"), 70, 1, true);
    EXPECT_TRUE(keepsWaiting(tape)) << "four prints of its symbol";
    tape.ingestTrade(tape.symbol(), 5001, 2, false);
    ASSERT_TRUE(endsSoon(tape));
    EXPECT_EQ(workOf(tape)->outcome(), QStringLiteral("5 %1 prints").arg(tape.symbol()));
}
