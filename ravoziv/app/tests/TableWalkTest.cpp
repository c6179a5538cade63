// Every table of the terminal walked after all subsystems registered: the window's step tables,
// the fan-out's receiver chains and the journal's reactions, once the window is built and its
// status bar has ticked. A position nobody filled is a piece of the terminal that silently does
// nothing; each one must be filled or be named below with what fills it, and a named one that
// got filled must leave the list.
#include "app/Subsystems.h"
#include "data/FeedReceivers.h"
#include "journal/JournalWiring.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"

#include "TerminalWorld.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class TableWalkTest : public testkit::TerminalFixture {};

// Positions whose subsystem is not in this build yet, each with what will fill it. The list
// only shrinks: a position filled since is a failure until it is struck here.
struct WaitingPosition {
    const char* table;
    int index;
    const char* position;
    const char* filledBy;
};
constexpr WaitingPosition kWaiting[] = {
    {"skeleton", 7, "SkeletonStep::StyleSheet", "the preferences dialog (interface style sheet)"},
    {"initial panels", 3, "InitialPanel::ChartCurrentTab", "the start-up panels of the window"},
    {"initial panels", 4, "InitialPanel::MarketClock", "the start-up panels of the window"},
    {"initial panels", 5, "InitialPanel::Watchlist", "the start-up panels of the window"},
    {"initial panels", 6, "InitialPanel::OrderEntry", "the start-up panels of the window"},
    {"initial panels", 7, "InitialPanel::Positions", "the start-up panels of the window"},
    {"initial panels", 8, "InitialPanel::Account", "the start-up panels of the window"},
    {"start-up wiring", 8, "WireStep::ScreenWatch", "the screen handlers of the start-up wiring"},
    {"start-up wiring", 12, "WireStep::ExecutedCommands", "the command palette history"},
    {"start-up wiring", 22, "WireStep::PanelFetchers", "the panel fetchers of the start-up wiring"},
    {"status bar", 1, "StatusBarStep::TurretKeys", "the co-pilot"},
    {"status bar", 2, "StatusBarStep::BriefChannel", "the co-pilot"},
    {"status bar", 5, "StatusBarStep::VeylorTile", "the co-pilot"},
    {"sign-in refetch", 1, "AuthRefetchStep::EurexFootprint", "the Eurex footprint"},
    {"sign-in refetch", 2, "AuthRefetchStep::Mag7Footprint", "the Mag 7 footprint"},
    {"session arc", 2, "SessionArcReceiver::SessionMarks", "the session marks"},
    {"session arc change", 0, "ArcChangeReceiver::CueAndMark", "the session marks"},
    {"trade fan-out", 6, "TradeReceiver::IndexBaskets", "the index baskets"},
    {"trade id changed", 0, "TradeIdChangedReaction::Dictation", "the journal dictation of the co-pilot"},
};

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
    MainShellWindow window(&core, nullptr, false);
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
    QSet<QString> waiting;
    for (const WaitingPosition& p : kWaiting)
        waiting.insert(QStringLiteral("%1 #%2").arg(QString::fromLatin1(p.table)).arg(p.index));
    QStringList unexpected;
    for (const QString& e : w.empty)
        if (!waiting.contains(e))
            unexpected << e;
    EXPECT_TRUE(unexpected.isEmpty()) << "positions nobody fills:\n"
                                      << unexpected.join(QLatin1Char('\n')).toStdString();
    const QSet<QString> empty(w.empty.cbegin(), w.empty.cend());
    for (const WaitingPosition& p : kWaiting)
        EXPECT_TRUE(empty.contains(QStringLiteral("%1 #%2").arg(QString::fromLatin1(p.table)).arg(p.index)))
            << p.table << " #" << p.index << " (" << p.position << ") is filled now: strike it from the list";
}

} // namespace
} // namespace quorvane
