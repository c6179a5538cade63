// The command table and its listings; the ranked search lives in CommandSearch.cpp.
#include "shell/commands/CommandRegistry.h"

#include <QKeySequence>
#include <QSettings>

#include <algorithm>
#include <exception>

#include "core/Logging.h"
#include "engine_bridge/EngineError.h"
#include "shell/commands/CommandFrecency.h"

namespace quorvane {

std::optional<QString> CommandRegistry::readableOverride(const QVariant& stored) {
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return QString();
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::NativeText);
    if (sequence.isEmpty())
        return std::nullopt;
    for (int i = 0; i < sequence.count(); ++i)
        if (sequence[i].key() == Qt::Key_unknown)
            return std::nullopt;
    return sequence.toString(QKeySequence::PortableText);
}

CommandRegistry& CommandRegistry::instance() {
    // Never destroyed: a QObject torn down during static destruction, after the application
    // object is gone, would touch Qt's per-thread data that no longer exists.
    static CommandRegistry* registry = new CommandRegistry;
    return *registry;
}

void CommandRegistry::registerCommand(const Command& command) { m_commands.insert(command.id, command); }

bool CommandRegistry::unregister(const QString& id) { return m_commands.remove(id) > 0; }

bool CommandRegistry::exec(const QString& id) {
    const auto it = m_commands.constFind(id);
    if (it == m_commands.constEnd())
        return false;
    // A copy: the action may register or unregister commands, which would move the entry.
    const std::function<void()> action = it->action;
    // A failing action is said and counted as no use. Let through, its exception would leave
    // through the key, the palette's Enter or the deck's pad into the event loop, which ends the
    // terminal with every unsaved panel, drawing and order ticket.
    QString failure;
    try {
        if (action)
            action();
    } catch (const EngineError& e) {
        failure = e.toString();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("an unknown error");
    }
    if (!failure.isNull()) {
        logFormatted(LogLevel::Error, "Command {} failed: {}", id.toStdString(), failure.toStdString());
        emit commandFailed(id, failure);
        return false;
    }
    emit commandExecuted(id);
    return true;
}

bool CommandRegistry::inScope(const QString& id, SearchScope scope) {
    return scope == SearchScope::All || id.startsWith(kPanelCommandPrefix);
}

QList<Command> CommandRegistry::all() const { return allInScope(SearchScope::All); }

QList<Command> CommandRegistry::allInScope(SearchScope scope) const {
    QList<Command> out;
    out.reserve(m_commands.size());
    for (const Command& c : m_commands)
        if (inScope(c.id, scope))
            out.append(c);
    std::sort(out.begin(), out.end(), [](const Command& a, const Command& b) {
        const int byCategory = QString::compare(a.category, b.category, Qt::CaseSensitive);
        if (byCategory != 0)
            return byCategory < 0;
        return QString::compare(a.title, b.title, Qt::CaseSensitive) < 0;
    });
    return out;
}

QList<Command> CommandRegistry::recentCommands(int limit, SearchScope scope) const {
    QList<Command> out;
    if (limit <= 0)
        return out;
    for (const QString& id : CommandFrecency::instance().topRecent(2 * limit)) {
        const auto it = m_commands.constFind(id);
        if (it == m_commands.constEnd() || !inScope(id, scope))
            continue;
        out.append(*it);
        if (out.size() >= limit)
            break;
    }
    return out;
}

QString CommandRegistry::effectiveShortcut(const Command& command) {
    QSettings settings;
    const QString key = QStringLiteral("hotkeys/") + command.id;
    if (settings.contains(key))
        if (const std::optional<QString> stored = readableOverride(settings.value(key)))
            return *stored;
    return command.shortcut;
}

QHash<QString, QString> CommandRegistry::shortcutOverrides() {
    QHash<QString, QString> out;
    QSettings settings;
    settings.beginGroup(QStringLiteral("hotkeys"));
    for (const QString& key : settings.childKeys())
        if (const std::optional<QString> stored = readableOverride(settings.value(key)))
            out.insert(key, *stored);
    settings.endGroup();
    return out;
}

QString CommandRegistry::effectiveShortcut(const Command& command, const QHash<QString, QString>& overrides) {
    const auto it = overrides.constFind(command.id);
    return it != overrides.constEnd() ? *it : command.shortcut;
}

} // namespace quorvane
