// The journal's places in the window, through the core's tables: the start-up step that hands
// the process store's signals to the reactions each floor filled, the per-symbol summaries that
// move open trips by the batch's high, low and last, the one-time conversion step, and the seam
// the ladder's session box reads.
#include "TerminalWorld.h"

#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/SessionStats.h"
#include "journal/JournalWiring.h"
#include "journal/TradeStore.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class JournalWiringTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(JournalWiringTest, TheWindowsStepsReachTheProcessStore) {
    QSettings().setValue(
        QStringLiteral("journal/entries"),
        QByteArray(
            R"([{"status":"FILLED","timestamp":"2025-01-02T14:30:00Z","symbol":"ZZWL","side":"BUY","qty":1,"price":10},
                                       {"status":"STOPPED","timestamp":"2025-01-02T14:35:00Z","symbol":"ZZWL","side":"SELL","qty":1,"price":9}])"));
    AppCore core(&engine, &dispatcher);
    registerJournal(core);
    QList<qint64> closedSeen;
    QList<qint64> openedSeen;
    tradeStoreReactions(core).closed.fill(TradeClosedReaction::EdgeRefresh,
                                          [&](MainShellWindow&, qint64 id) { closedSeen << id; });
    tradeStoreReactions(core).opened.fill(TradeOpenedReaction::EntrySnapshot,
                                          [&](MainShellWindow&, qint64 id) { openedSeen << id; });
    MainShellWindow window(&core, nullptr, true);
    core.tables().wire.callRange(WireStep::TradeStoreSignals, WireStep::FolderImportAndFrecency, window);
    core.tables().wire.callRange(WireStep::LegacyTradeImport, WireStep::AutoDesk, window);

    TradeStore& store = TradeStore::instance();
    TradeFilter legacy;
    legacy.symbol = QStringLiteral("ZZWL");
    EXPECT_EQ(store.countTrades(legacy), 1) << "the settings journal was converted at start-up";

    ASSERT_TRUE(store.recordFill(QStringLiteral("ZZWR"), QStringLiteral("BUY"), 1, 100, 0, QString(), 0,
                                 QStringLiteral("PAPER")));
    ASSERT_EQ(openedSeen.size(), 1);
    SymAgg batch;
    batch.symbol = QStringLiteral("ZZWR");
    batch.high = 104;
    batch.low = 97;
    batch.lastPrice = 101;
    core.receivers().summaries.call(batch);
    RoundTripTrade open;
    ASSERT_TRUE(store.trade(openedSeen.first(), &open));
    EXPECT_DOUBLE_EQ(open.mfe, 4) << "the batch's high reached the trip";
    EXPECT_DOUBLE_EQ(open.mae, -3) << "and its low";
    EXPECT_DOUBLE_EQ(open.grossPnl, 1) << "last price last";
    ASSERT_TRUE(store.recordFill(QStringLiteral("ZZWR"), QStringLiteral("SELL"), 1, 102, 0, QString(), 0,
                                 QStringLiteral("PAPER")));
    ASSERT_EQ(closedSeen.size(), 1);

    SessionStatsRequest request;
    request.symbol = QStringLiteral("ZZWR");
    request.excludeAccount = QStringLiteral("SIM");
    const SymbolSessionStats box = computeSymbolSessionStats(request, nullptr);
    EXPECT_EQ(box.trades, 1) << "the ladder's box reads the process journal through the seam";
    EXPECT_DOUBLE_EQ(box.netPnl, 2);
}
