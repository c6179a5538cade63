// The commands as the voice layer sees them, and the one rule that says which of them trade.
// The command registry lives above this floor, so the window's side hands it down as a source;
// the phrase table, the router, the tool schema and the command executor all read the same rule.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvane {

struct VoiceCommand {
    QString id;
    QString title;
    QString category;
    QString shortcut;
};

using VoiceCommandSource = std::function<QList<VoiceCommand>()>;

namespace voicecommands {

// The process-wide source of the registered commands (replaced, or removed with an empty one).
void setSource(VoiceCommandSource source);
// The registered commands in display order (category, then title, both by UTF-16 code unit);
// empty without a source.
QList<VoiceCommand> all();
// The category a command id is registered under, empty when it is not registered.
QString categoryOf(const QString& id);

// A panel command opens a panel: its id begins "view.panel." (exact case).
bool isPanelCommand(const QString& id);
// A trade command: its category is "Trade" (any case), its id begins "trade." (any case), or, for
// a command that is not a panel command, a dot-separated part of its lower-cased id begins
// "flatten" or "order" or is "arm". Voice reaches one only by its exact phrase, from a held key,
// with a live ladder armed.
bool isTradeCommand(const QString& id, const QString& category);
// The same rule with the category the command is registered under.
bool isTradeCommandId(const QString& id);

// A command that loses a trader's work or money when it runs on a mishearing: every trade command
// (orders sent, changed, cancelled, reversed or flattened), closing a panel or the window, and
// what quits, resets, loads, applies, clears or removes (a layout, the account, the tape). Voice
// runs one only after the trader says yes to it.
bool isDestructiveCommand(const QString& id, const QString& action);

// The thirteen commands and eleven symbols the voice self-checks (and the tests) run against:
// panels with and without version tags and bracketed tails, one-word titles, the order-entry
// panel, and two trade commands.
QList<VoiceCommand> selfCheckCommands();
const QStringList& selfCheckUniverse();

// The spoken requests the router is checked against, over those commands and symbols: the
// command each must reach (null: none) and its slots (empty: absent).
struct RouteCheck {
    const char* heard;
    const char* id;
    const char* action;
    const char* symbol;
    const char* timeframe;
    bool detached;
};
const QList<RouteCheck>& selfCheckRoutes();

} // namespace voicecommands

} // namespace quorvane
