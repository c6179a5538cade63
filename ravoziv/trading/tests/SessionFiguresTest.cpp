// The status bar's once-a-second figures on a journal of half a million closed trips: the day's
// result, the lock-out's sum, the drawdown and the ladders' session box come from the session's
// trips alone, read through the closing order's index, and never from the history; the box's
// edge over the whole history reads it once.
#include "JournalOfTrips.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "data/MeasuredEdge.h"
#include "data/SessionStats.h"
#include "journal/JournalDb.h"
#include "journal/TradeStore.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "trading/TradingDesk.h"
#include "trading/risk/RiskLockout.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <algorithm>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

qint64 localMidnightMs(qint64 nowMs) {
    return QDateTime(QDateTime::fromMSecsSinceEpoch(nowMs).date(), QTime(0, 0)).toMSecsSinceEpoch();
}

class SessionFiguresTest : public testkit::TerminalFixture {};

} // namespace

TEST_F(SessionFiguresTest, TheStatusBarsRefreshReadsTheSessionsTripsNeverTheHistory) {
    QSettings().clear();
    const QString path = sandbox.path(QStringLiteral("data/journal.db"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 tradeDay = RiskLockout::riskTradeDayStartMs(now);
    const qint64 midnight = localMidnightMs(now);
    // Years of trips, the last a day before either session began; then two trips this session.
    testkit::TripRun history;
    history.count = 500000;
    history.spacingMs = 180000;
    history.firstCloseMs = std::min(tradeDay, midnight) - 86400000 - qint64(history.count - 1) * history.spacingMs;
    QString error;
    ASSERT_TRUE(testkit::writeJournalOfTrips(path, history, &error)) << error.toStdString();
    testkit::TripRun session;
    session.count = 2;
    session.spacingMs = 1;
    session.firstCloseMs = std::max(std::max(tradeDay, midnight) + 1, now - 30000);
    ASSERT_TRUE(testkit::writeJournalOfTrips(path, session, &error)) << error.toStdString();
    const double sessionNet = testkit::tripRunNet(session, 0) + testkit::tripRunNet(session, 1);

    // The window's status bar with the trading floor's rows, over that journal.
    AppCore core(&engine, &dispatcher);
    registerTrading(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    JournalDb db(path);
    TradeStore store(db);
    auto* desk = new TradingDesk(window, db, store);

    testkit::ClosedTradeReads read(db);
    ASSERT_TRUE(read.counting());
    window.refreshQuickStats();
    EXPECT_LE(read.rows(), 40) << "the refresh read " << read.rows() << " trade rows of a history of 1,000,004";
    EXPECT_EQ(window.dayPnlReadout()->text(), QStringLiteral("DAY +$%1").arg(sessionNet, 0, 'f', 2))
        << "the session's result, from its two trips";
    // Trips that only gained leave no drawdown: "$0.00", not a loss of nothing.
    EXPECT_EQ(window.drawdownReadout()->text(), QStringLiteral("DD $0.00"));
    int counted = 0;
    EXPECT_DOUBLE_EQ(RiskLockout::realizedThisSession(store, desk->lockout().nowMs(), &counted), sessionNet);
    EXPECT_EQ(counted, 2);

    // The ladder's session box, pushed by the same tick.
    read.reset();
    SessionStatsRequest request;
    request.symbol = QStringLiteral("ES");
    request.sessionStartMs = tradeDay;
    request.excludeAccount = QStringLiteral("SIM");
    const SymbolSessionStats box = computeSymbolSessionStats(request, &store);
    EXPECT_LE(read.rows(), 8) << "the ladder read " << read.rows() << " trade rows";
    EXPECT_EQ(box.trades, 2);
    EXPECT_DOUBLE_EQ(box.netPnl, sessionNet);

    // The box's measured edge is the symbol's whole history: read once, a page at a time.
    read.reset();
    MeasuredEdgeQuery query;
    query.symbol = QStringLiteral("ES");
    const MeasuredEdgeSet edge = measureEdge(query, &store);
    const qint64 rows = 2 * qint64(history.count + session.count);
    EXPECT_LE(read.rows(), rows + 2 * TradeStore::kPageTrades) << "one walk over " << rows << " rows";
    EXPECT_EQ(edge.longEdge.trades, history.count + session.count);
    EXPECT_EQ(edge.shortEdge.trades, 0);
    EXPECT_EQ(edge.longEdge.wins + edge.longEdge.losses, edge.longEdge.trades);
}
