// The process-wide table of commands, keyed by id. Every launcher ends in exec(), which runs
// the action and then announces the run, so that one connection counts every use.
#pragma once

#include <QHash>
#include <QObject>
#include <QVariant>

#include <optional>

#include "shell/commands/Command.h"

namespace quorvane {

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    static CommandRegistry& instance();

    // Stores a copy under the command's id; a command with the same id is replaced.
    void registerCommand(const Command& command);
    bool unregister(const QString& id);
    // Runs the action (when set) and emits commandExecuted; false, silently, for an unknown id.
    // An action that throws is logged, emits commandFailed instead and gives false.
    bool exec(const QString& id);

    bool contains(const QString& id) const { return m_commands.contains(id); }
    // Sorted by category, then title (plain UTF-16 order).
    QList<Command> all() const;
    QList<Command> allInScope(SearchScope scope) const;
    // The newest used commands still registered, newest first, at most `limit`.
    QList<Command> recentCommands(int limit, SearchScope scope) const;
    // Best first; an empty or blank query gives nothing.
    QList<RankedCommand> rankedSearch(const QString& query, SearchScope scope) const;

    // The shortcut after the user's override ("hotkeys/<id>"), read from settings each call.
    static QString effectiveShortcut(const Command& command);
    // Every override, rendered in portable text, read once.
    static QHash<QString, QString> shortcutOverrides();
    static QString effectiveShortcut(const Command& command, const QHash<QString, QString>& overrides);
    // A stored override in portable text (empty: the trader unbound the command); none when the
    // stored text names no key this terminal reads (a typo in a hand-edited file, a key name of
    // another version), and the command then keeps its default.
    static std::optional<QString> readableOverride(const QVariant& stored);

    static bool inScope(const QString& id, SearchScope scope);
    // Empties the table; for tests, which share the one process-wide registry.
    void clearForTest() { m_commands.clear(); }

signals:
    void commandExecuted(const QString& id);
    // `reason` is the failure's own text, for the log and the status bar.
    void commandFailed(const QString& id, const QString& reason);

private:
    CommandRegistry() = default;
    QHash<QString, Command> m_commands;
};

} // namespace quorvane
