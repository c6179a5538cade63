// The trading panels' wiring on the application core: the trade receiver hands every print to
// the open tape with the print's own time, and the "panel.timesales." commands act on a tape.
#include "trading/panels/TradingPanels.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include "TerminalWorld.h"
#include "data/FeedReceivers.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/commands/ActionTargets.h"
#include "trading/panels/TimeSalesWindow.h"

using namespace quorvane;

namespace {

class TradingPanelsWiring : public testkit::TerminalFixture {};

TEST_F(TradingPanelsWiring, TapeReceiverAndCommands) {
    AppCore core(&engine, &dispatcher);
    registerTradingPanels(core);
    ASSERT_NE(core.dockBuilders().find(QStringLiteral("timeSales")), nullptr);
    for (const char* key : {"orderEntry", "orders", "account", "watchlist", "marketClock"})
        EXPECT_NE(core.dockBuilders().find(QString::fromLatin1(key)), nullptr) << key;

    auto* tape = new TimeSalesWindow;
    setTimeSalesWindow(core, tape);
    tape->setSymbol(QStringLiteral("ES"));

    // A backlog print keeps the time it traded.
    const int64_t traded = QDateTime::currentMSecsSinceEpoch() - 120000;
    TradeTickList batch;
    batch.append(TradeTick{QStringLiteral("ES"), 5000.25, 3, true, traded * 1000});
    batch.append(TradeTick{QStringLiteral("NQ"), 21000.0, 1, false, traded * 1000});
    core.receivers().trades.call(batch);
    tape->model()->flushPending();
    ASSERT_EQ(tape->model()->rowCount(), 1);
    EXPECT_EQ(tape->model()->rowAt(0)->time.toMSecsSinceEpoch(), traded);
    EXPECT_EQ(tape->model()->rowAt(0)->side, TradeSide::Buy);

    const ActionTargets& t = ActionTargets::of(core);
    ASSERT_TRUE(t.panelActions.contains(QStringLiteral("panel.timesales.filterUp")));
    EXPECT_EQ(t.panelActions.value(QStringLiteral("panel.timesales.filterUp")).className,
              QByteArray("quorvane::TimeSalesWindow"));
    t.panelActions.value(QStringLiteral("panel.timesales.filterUp")).run(tape);
    EXPECT_EQ(tape->minSizeFilter(), 5);
    t.panelActions.value(QStringLiteral("panel.timesales.filterDown")).run(tape);
    EXPECT_EQ(tape->minSizeFilter(), 0);
    t.panelActions.value(QStringLiteral("panel.timesales.clear")).run(tape);
    EXPECT_EQ(tape->model()->rowCount(), 0);
    delete tape;
    core.receivers().trades.call(batch); // a closed tape is simply not fed
}

} // namespace
