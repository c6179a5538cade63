// The ladders of a window: the builder of the "domV2" dock key (primary, extra and minimal
// ladders), the list of open ladders that every depth book reaches, their feed sign-in state,
// the "trade.dom." keyboard commands and the palettes they share.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/DepthBook.h"
#include "data/TradeTick.h"

class QWidget;

namespace ads {
class CDockWidget;
}

namespace quorvane {

class Mag7Aggregator;

class ActionTargets;
class AppCore;
class LadderGammaTarget;
class LadderWidget;
class ShellHost;

// The open ladders of one application core, in the order they were opened. Entries whose
// ladder is gone are dropped on the next walk.
class DomLadderList : public QObject {
    Q_OBJECT
public:
    explicit DomLadderList(QObject* parent) : QObject(parent) {}
    void add(LadderWidget* dom);
    // Live ladders, oldest first; the primary one is marked by its dock's object name.
    QList<LadderWidget*> ladders();
    LadderWidget* primary();
    // The primary ladder as the gamma feed sees it.
    LadderGammaTarget* primaryGammaTarget();
    // Every book to every ladder, newest ladder first; each ladder keeps its own symbol.
    void deliverDepth(const QString& symbol, const DepthBookPtr& book);
    // Every print of a batch to every ladder, in batch order, stamped on arrival.
    void deliverTrades(const TradeTickList& trades);
    // The stream connected again: every ladder takes the next gateway book as a new base.
    void restartDepthOrder();
    // A sign-in settled: every ladder fetches its session's earlier prints and its footprint
    // history again.
    void refetchSessionHistory();

private:
    QList<QPointer<LadderWidget>> m_ladders;
};

// Registers the dock builder, the depth receiver, the feed-state receivers, the palette step
// and the keyboard commands. Called once from installSubsystems.
void registerLadderDocks(AppCore& core);
// The ladder list of a core (made by registerLadderDocks; null before).
DomLadderList* domLadders(const AppCore& core);

// Every ladder's session results for its symbol since the trade-day start (the one-second
// tick calls it).
// Each ladder's session box, with the open exposure of its symbol from the window's trading
// desk (asked by name; without a desk or a window, none).
void pushDomSessionStats(DomLadderList& list, ShellHost* window = nullptr);

// Extra ladders, each on a symbol of its own: built through the same "domV2" dock builder the
// workspace restore uses, recorded in the window's extra-panel list (so the workspace saves and
// restores them) and closed for good with their dock.
// The new extra ladder's dock, recorded but not placed; an empty object name gives "domV2#n".
ads::CDockWidget* makeDomV2Instance(ShellHost& window, const QString& symbol, const QString& objectName, bool minimal);
// Makes, places at the right and shows one extra ladder on the bus's symbol (ES without one).
ads::CDockWidget* addExtraDomV2(ShellHost& window, bool minimal);
// "Add another DOM": the main ladder while it was never built, else an extra full ladder.
void onAddAnotherDomV2(ShellHost& window);
// The 300 ms basket push: every ladder, the primary one first, gets the snapshot of its basket
// (the Eurex one for a Eurex symbol, else the stocks); a snapshot is taken once per push and
// only for a basket some ladder shows. A missing basket leaves its ladders alone.
void pushBasketsToLadders(DomLadderList& list, Mag7Aggregator* stocks, Mag7Aggregator* eurex);
// The feed's sign-in state (1 reconnecting after a session refresh, 2 expired, other: none).
void setAllDomsFeedAuthState(ShellHost& window, int state);
// The ladder that holds the keyboard focus, walking up from the focused widget; or null.
LadderWidget* kbTradeDomInFocusChain();
// Lets the trader pick a new symbol for a ladder: the primary one follows the pick through
// the window's symbol bus; a secondary one is moved by repointExtraDom and the bus is left alone.
void handleDomSymbolChange(ShellHost& window, LadderWidget* dom);
// Moves a secondary ladder to another symbol: depth for the new symbol is asked for before
// the old one is let go, and the dock is retitled.
void repointExtraDom(ShellHost& window, LadderWidget* dom, const QString& symbol);
// The ladder's session chip: between the US session (ES) and the Eurex one (FDAX). The primary
// ladder moves the window's symbol bus, a secondary one only itself.
void flipDomSession(ShellHost& window, LadderWidget* dom);
// The "trade.dom." keys and the "panel.dom." display switches, on the ladder they are given.
void registerLadderActionTargets(ActionTargets& targets);
// Redraws every ladder below `window`; for the stream mask they take the stored mask again.
void refreshLaddersBelow(QWidget* window, bool mask);
// Both ladder palettes (ladder and header) for the theme, then a repaint of every ladder.
void applyLadderPalettes(bool light);
// Every open ladder repaints with the current ladder and header palettes.
void refreshAllDomPalettes();

} // namespace quorvane
