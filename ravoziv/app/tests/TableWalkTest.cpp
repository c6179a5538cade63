// Every table of the terminal walked after all subsystems registered: the window's step tables,
// the fan-out's receiver chains and the journal's reactions, once the window is built and its
// status bar has ticked. A position nobody filled is a piece of the terminal that silently does
// nothing, so every one must be filled.
#include "app/Subsystems.h"
#include "data/FeedReceivers.h"
#include "journal/JournalWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class TableWalkTest : public testkit::TerminalFixture {};

struct WalkedTables {
    QStringList empty;
    template <typename Table>
    void walk(const Table& table) {
        using Position = decltype(positionOf(table));
        for (std::size_t i = 0; i < Table::kSize; ++i)
            if (!table.isFilled(static_cast<Position>(i)))
                empty << QStringLiteral("%1 #%2").arg(QString::fromLatin1(table.name())).arg(i);
    }
    template <typename P, typename... A>
    static P positionOf(const OrderedTable<P, A...>&);
};

TEST_F(TableWalkTest, NoTablePositionIsLeftEmpty) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    // The window fills its own positions as it is built.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.refreshQuickStats(); // the status bar's tick fills its own positions on its first run
    WalkedTables w;
    ShellTables& t = core.tables();
    w.walk(t.construction);
    w.walk(t.teardown);
    w.walk(t.close);
    w.walk(t.resize);
    w.walk(t.displayTimezone);
    w.walk(t.restore);
    w.walk(t.startupKicks);
    w.walk(t.skeleton);
    w.walk(t.groupSymbol);
    w.walk(t.dockAdded);
    w.walk(t.dockFocus);
    w.walk(t.dockFloat);
    w.walk(t.initialPanels);
    w.walk(t.wire);
    w.walk(t.connected);
    w.walk(t.rtt);
    w.walk(t.flowing);
    w.walk(t.authRejected);
    w.walk(t.sessionExpired);
    w.walk(t.roleChanged);
    w.walk(t.finalize);
    w.walk(t.focusSymbol);
    w.walk(t.statusBar);
    w.walk(t.marquee);
    w.walk(t.tray);
    w.walk(t.quickStats);
    w.walk(t.authRefetch);
    w.walk(t.tradeDayRoll);
    w.walk(t.sessionArc);
    w.walk(t.arcChange);
    w.walk(t.themeSwitch);
    w.walk(t.preferencesApplied);
    w.walk(t.windowEvents);
    FeedReceivers& r = core.receivers();
    w.walk(r.ticks);
    w.walk(r.drains);
    w.walk(r.heartbeats);
    w.walk(r.trades);
    w.walk(r.summaries);
    w.walk(r.depth);
    w.walk(r.depthRestart);
    TradeStoreReactions& j = tradeStoreReactions(core);
    w.walk(j.closed);
    w.walk(j.opened);
    w.walk(j.updated);
    w.walk(j.idChanged);
    EXPECT_TRUE(w.empty.isEmpty()) << "positions nobody fills:\n" << w.empty.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace quorvane
