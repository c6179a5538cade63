// The journal's places in the window: the trade store made during the start-up wiring with its
// four signals handed to the reactions below, the Journal menu, the watched import folder (its
// toast connected before its stored folder loads), the last prices of each batch's symbols (high,
// low, last), the one-time conversion of the settings-based journal, and the store behind the
// seam the ladder's session box and the measured edge read; the journal dock's window. Every reaction that belongs to a
// higher floor (the black box, the entry snapshot, the ticket's edge) fills its own position.
#pragma once

#include "data/OrderedTable.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace quorvane {

class AppCore;
class ShellHost;

// The order in which the window answers the store's signals; a position nobody fills is skipped.
enum class TradeClosedReaction { BlackBox, MechanicalTags, EdgeRefresh, Count };
enum class TradeOpenedReaction { CockpitVitals, EntrySnapshot, Count };
enum class TradeUpdatedReaction { CockpitVitals, Count };
enum class TradeIdChangedReaction { Dictation, Count };

struct TradeStoreReactions {
    OrderedTable<TradeClosedReaction, ShellHost&, qint64> closed{"trade closed"};
    OrderedTable<TradeOpenedReaction, ShellHost&, qint64> opened{"trade opened"};
    OrderedTable<TradeUpdatedReaction, ShellHost&, qint64> updated{"trade updated"};
    OrderedTable<TradeIdChangedReaction, ShellHost&, qint64, qint64> idChanged{"trade id changed"};
};

// The core's reaction tables, made on first use.
TradeStoreReactions& tradeStoreReactions(AppCore& core);

void registerJournal(AppCore& core);

// A Journal menu entry made live by the subsystem it opens, from that subsystem's folder; an
// entry nobody sets stands waiting. Set before the menu bar is built.
void setJournalMenuEntry(AppCore& core, const QString& englishText, std::function<void(ShellHost&)> run);

// Whether the window's broker session journals live fills now; the routing floor answers it, so
// a journal dock made later starts with the session's state (offline while nobody answers).
void setBrokerSessionLiveSource(std::function<bool(ShellHost&)> source);

// What "Show this trade on Chart" does; the chart's floor answers it. Until someone does, the
// journal's menu entry stands disabled rather than doing nothing.
void setShowTradeOnChartHandler(std::function<void(ShellHost&, qint64)> handler);

// The Journal menu's "Backup && Export…": the one backup dialog of the application, raised when
// it is open, made (non-modal, deleted when closed) when it is not.
void showJournalBackupDialog(ShellHost& window);

} // namespace quorvane
