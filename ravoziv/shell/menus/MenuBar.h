// The main window's menu bar: built once at the skeleton's menu step from the data tables of
// this folder, then retranslated from the English sources each entry keeps.
#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quorvane {

class AppCore;
class ShellHost;

namespace menus {

// Fills the skeleton's menu step; one line in installSubsystems.
void registerMenus(AppCore& core);

// Builds every menu of the window's menu bar, the desk shortcuts and the closing passes.
void buildMenuBar(ShellHost& window);

// The English source of an entry whose operation is not built yet.
inline constexpr char kNotAvailableYet[] = "Not available yet";

// Ctrl+1..9 call this with the desk number. Until the named layouts exist nothing is
// registered, and the status bar says so instead of the key doing nothing silently.
using DeskSwitcher = std::function<void(ShellHost&, int)>;
void setDeskSwitcher(DeskSwitcher switcher);
void switchToDesk(ShellHost& window, int desk);

// The Custom Studies menu's own entries come from the studies subsystem; until one is set the
// menu holds a stand-in.
using MenuFiller = std::function<void(ShellHost&, QMenu*)>;
void setCustomStudiesMenuFiller(MenuFiller filler);
// The Journal menu's entries come from the journal's folder; until one is set the menu holds a
// stand-in.
void setJournalMenuFiller(MenuFiller filler);
// An entry made by a filler: its English source kept for the retranslation.
QAction* addEnglishEntry(QMenu* menu, const char* englishText, const QKeySequence& key = {});
// Stands disabled with the "not available yet" tip until its subsystem exists.
void markEntryWaiting(QAction* action);
// The "&Broker" menu's entries, filled by the broker connections subsystem.
void setBrokerMenuFiller(MenuFiller filler);
// The "&Tools" menu's entries, filled by the market narration's wiring.
void setToolsMenuFiller(MenuFiller filler);
// The Edit menu's admin sub-menu, offered between the minimal-mode and alive-layer entries while
// the menu is built; filled by the capture-label wiring.
void setEditMenuAdminFiller(MenuFiller filler);

// Timeframe entries: the primary chart's dock is brought forward first (also when the trader
// closed it), then the chart is switched. False when no chart came up.
bool switchChartTimeframe(ShellHost& window, const QString& token);

// The action with this English source text anywhere below the bar (mnemonics included); for
// tests and the command wiring.
QAction* findEntry(QMenuBar* bar, const QString& englishText);

// A subsystem that brings one of the window's own entries to life (bringEntryToLife) or fills
// its sub-menu while the window is built claims it at registration: the menu then builds it as
// a plain entry, never as one waiting for its subsystem, so no report, palette or voice table
// made from the fresh menu meets it waiting.
void claimEntry(AppCore& core, const QString& englishText);
QStringList claimedEntries(const AppCore& core);

// Makes an entry that stood waiting for its subsystem live: enabled, its "not available yet"
// tip gone, chosen it runs `handler`. Null when the window has no such entry.
QAction* bringEntryToLife(ShellHost& window, const QString& englishText, std::function<void()> handler);

// Timeframe tokens of the Timeframe sub-menu, in order.
const QStringList& timeframeTokens();

} // namespace menus
} // namespace quorvane
