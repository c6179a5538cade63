// Flatten All on F2 ("trade.flattenAll"): the paper book's open positions get their closing
// orders and the symbols with only working orders are cancelled, each counted once; a clean
// book says so; live broker positions are never touched.
#include "core/SessionEventLog.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/ShellHost.h"
#include "shell/commands/ActionTargets.h"
#include "trading/TradingDesk.h"
#include "trading/paper/PaperDesk.h"
#include "trading/paper/PaperTradingEngine.h"
#include "journal/TradeStore.h"
#include "journal/JournalDb.h"

#include <QSettings>

#include <limits>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

class FlattenAllTest : public testkit::TerminalFixture {};

QString faLastShown(ShellHost& window) { return window.statusBar()->currentMessage(); }

} // namespace

TEST_F(FlattenAllTest, ClosesPaperPositionsCancelsWorkingOrdersAndCountsEachSymbolOnce) {
    QSettings().clear();
    AppCore core(&engine, &dispatcher);
    registerTrading(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(sandbox.path(QStringLiteral("flatten/journal.db")));
    TradeStore store(db);
    new TradingDesk(window, db, store);
    PaperDesk& paper = PaperDesk::ensure(window);
    paper.setStateId(QStringLiteral("flatten-test"));
    PaperTradingEngine& book = paper.ensurePaperEngine();

    const auto f2 = ActionTargets::of(core).windowActions.value(QStringLiteral("trade.flattenAll"));
    ASSERT_TRUE(f2) << "F2 has its target";
    f2(window);
    EXPECT_TRUE(faLastShown(window).contains(QStringLiteral("Flatten All — paper book already clean")))
        << faLastShown(window).toStdString();

    // A long ES position and a resting NQ order with no position.
    book.submit(QStringLiteral("ES"), true, 2, 0.0, true, 0, 0, 0.25);
    book.ingestPrint(QStringLiteral("ES"), 5000.0, 5, true, false);
    ASSERT_EQ(book.positionFor(QStringLiteral("ES")).quantity, 2);
    book.ingestPrint(QStringLiteral("NQ"), 18000.0, 1, true, false);
    ASSERT_NE(book.submit(QStringLiteral("NQ"), true, 1, 17900.0, false, 0, 0, 0.25), 0u);

    // A skeleton window stops before its start-up is complete, and before that nothing goes to
    // the session's log; finish it here.
    core.tables().construction.callRange(ConstructionStep::MarkStartupComplete, ConstructionStep::RearmWallScreens,
                                         window);
    ASSERT_TRUE(window.isStartupComplete());
    const int64_t eventsBefore = SessionEventLog::instance().eventCount();
    EXPECT_EQ(TradingDesk::of(window)->flattenAllPositions(), 2);
    ASSERT_EQ(SessionEventLog::instance().eventCount(), eventsBefore + 1) << "the flatten is in the session's log";
    const QVector<SessionEvent> events =
        SessionEventLog::instance().eventsInRange(0, std::numeric_limits<int64_t>::max());
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().kind, SessionEventKind::Flatten);
    EXPECT_TRUE(events.last().sym.isEmpty());
    EXPECT_EQ(events.last().detail, QStringLiteral("flatten all"));
    EXPECT_TRUE(faLastShown(window).contains(
        QStringLiteral("close orders submitted for 1 position, working orders cancelled on 1 more")))
        << faLastShown(window).toStdString();
    EXPECT_TRUE(book.ordersFor(QStringLiteral("NQ")).isEmpty());
    book.ingestPrint(QStringLiteral("ES"), 5000.25, 5, false, false);
    EXPECT_EQ(book.positionFor(QStringLiteral("ES")).quantity, 0) << "the closing order fills on the tape";
}
