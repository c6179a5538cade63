// The main window's command vocabulary at start-up: one "view.panel." command per catalog
// entry, the built-in panel commands with their six open rules, the mnemonic check, the
// commands harvested from the Add Panel menu, and the rebuild of the key map once commands
// registered late exist. The window reaches these through its start-up wiring steps
// (registerCommandWiring); tests call them directly on a window.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QMenuBar;

namespace quorvane {

class AppCore;
class ShellHost;
struct PanelCommandRow;

// Mnemonic ampersands resolved: "&&" becomes "&", a trailing access key "(&M)" and any other "&"
// are dropped.
QString resolveMnemonics(const QString& text);
// Lower-case letters and digits of the resolved text; everything else dropped.
QString menuSlug(const QString& text);

// One "view.panel.<key>" command per catalog entry that has a category; replaces by id.
void registerCatalogCommands(ShellHost& window);
// Runs a panel command's rule on the window: creates the panel's dock on the first run and
// shows it on every run (a "Toggle" never hides).
void runPanelCommand(ShellHost& window, const PanelCommandRow& row);
// The whole built-in registration: catalog commands, the panel commands (the developer
// commands only under their switches), the mnemonic check, then the key map.
void registerCommands(ShellHost& window);
// Typed codes of the mnemonic table whose command is not registered, in table order; when
// any, one warning names their count and codes.
QStringList checkMnemonicCodes();
// One "view.panel.menu.<slug>" command per Add Panel leaf that no panel command covers;
// returns how many were registered (0 without an Add Panel menu, and nothing is logged).
int harvestPanelMenuCommands(QMenuBar* bar);
int harvestPanelMenuCommands(ShellHost& window);
// The Add Panel menu's sub-menu titles in the desk's language, by the English a harvested
// command's category is made of ("Catalysts & Securities" -> "Katalysatoren & Wertpapiere").
QHash<QString, QString> shownPanelMenuTitles(QMenuBar* bar);
// A harvested Add Panel entry in the desk's language, as its menu shows it, by the English label
// its command's title holds ("Slippage Analyzer (fill quality)"), a name the desk keeps as it
// stands ("MACD (12/26/9)") included; empty when the entry was not harvested.
QString shownHarvestedEntry(const QString& label);
// A command's category in the desk's language: a harvested menu path part by part, each part as
// its menu shows it, anything else through its own row.
QString shownCommandCategory(const QString& category, const QHash<QString, QString>& menuTitles);
// Rebuilds the window's key map from every command registered now (a no-op before the
// window's keyboard bindings exist).
void rebuildKeyMap(ShellHost& window);

// Fills the command positions of the window's start-up wiring.
void registerCommandWiring(AppCore& core);

} // namespace quorvane
