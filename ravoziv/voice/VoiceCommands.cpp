// The voice layer's command source and trade rule; see VoiceCommands.h.
#include "voice/VoiceCommands.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace quorvane::voicecommands {

namespace {

// Fetches the registered commands from a replaceable source and classifies them by id and
// category. setSource() and all() share one source behind this lock, and categoryOf() searches
// what all() returns. isTradeCommandId() adds that category to the trade rule, and
// isDestructiveCommand() builds on the result with its own list of verbs. The self-check commands,
// symbols and routes at the end are fixed data that do not touch the source.
std::mutex& sourceLock() {
    static std::mutex lock;
    return lock;
}

// Read or replace this only while holding sourceLock().
VoiceCommandSource& source() {
    static VoiceCommandSource s;
    return s;
}

} // namespace

void setSource(VoiceCommandSource s) {
    std::lock_guard<std::mutex> guard(sourceLock());
    source() = std::move(s);
}

QList<VoiceCommand> all() {
    VoiceCommandSource s;
    {
        // Only the copy is made under the lock. The source runs after it is released, so a slow
        // source blocks nobody, and one that calls setSource() or all() does not deadlock on this
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(sourceLock());
        s = source();
    }
    QList<VoiceCommand> commands = s ? s() : QList<VoiceCommand>();
    // The display order is the registry's; sorting again keeps a source that lists otherwise from
    // changing which of two colliding phrases wins.
    std::stable_sort(commands.begin(), commands.end(), [](const VoiceCommand& a, const VoiceCommand& b) {
        if (a.category != b.category)
            return a.category < b.category;
        return a.title < b.title;
    });
    return commands;
}

// Each call runs the source and sorts its whole list again, so look a category up once instead of
// inside a loop over commands.
QString categoryOf(const QString& id) {
    for (const VoiceCommand& c : all())
        if (c.id == id)
            return c.category;
    return QString();
}

bool isPanelCommand(const QString& id) { return id.startsWith(QLatin1String("view.panel.")); }

// The order of the tests decides. Category and the "trade." prefix come before the panel
// exemption, so a panel registered under "Trade" still counts as a trade command, while
// "view.panel.orderEntry" under "View" does not, although its last part begins with "order".
bool isTradeCommand(const QString& id, const QString& category) {
    if (category.compare(QLatin1String("Trade"), Qt::CaseInsensitive) == 0)
        return true;
    if (id.startsWith(QLatin1String("trade."), Qt::CaseInsensitive))
        return true;
    if (isPanelCommand(id))
        return false;
    const QStringList parts = id.toLower().split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // "flatten" and "order" match as beginnings of a part, so "ladder.flattenAll" trades but
    // "list.reorder" does not. "arm" must be the whole part, or a word such as "army" would match.
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return part.startsWith(QLatin1String("flatten")) || part.startsWith(QLatin1String("order")) ||
               part == QLatin1String("arm");
    });
}

// An unregistered id gets an empty category, which leaves the decision to the id alone.
bool isTradeCommandId(const QString& id) { return isTradeCommand(id, categoryOf(id)); }

bool isDestructiveCommand(const QString& id, const QString& action) {
    // This precedes the panel exemption below, because closing a panel needs a yes while opening
    // the same panel does not.
    if (action == QLatin1String("close"))
        return true;
    if (isTradeCommandId(id))
        return true;
    // Without this exit a panel would be judged by its name: "view.panel.accountSummary" has a
    // part that begins with "account".
    if (isPanelCommand(id))
        return false; // opening, focusing or floating a panel loses nothing
    // The verbs of the command's id ("workspace.applyTemplate", "file.quit", "account.switch").
    static const char* const kLosing[] = {"quit",  "exit",   "close",  "reset",   "load",    "apply", "clear",
                                          "delete", "remove", "cancel", "reverse", "account", "layout", "wipe"};
    const QStringList parts = id.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        // A verb need only begin a part: "workspace.applyTemplate" gives "applytemplate", which
        // matches "apply", while "workspace.save" matches nothing. A new command whose id uses
        // another losing verb is not caught until that verb joins the list.
        return std::any_of(std::begin(kLosing), std::end(kLosing),
                           [&part](const char* verb) { return part.startsWith(QLatin1String(verb)); });
    });
}

QList<VoiceCommand> selfCheckCommands() {
    // The shortcut stays empty. Titles are read as UTF-8 because some hold a minus sign or an
    // ellipsis outside ASCII.
    const auto c = [](const char* id, const char* title, const char* category) {
        return VoiceCommand{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(category), QString()};
    };
    // The list is in neither category nor title order; all() sorts only what a source returns, so
    // pass it through setSource() where display order matters.
    return {
        c("view.panel.watchlist", "View: Toggle Watchlist", "View"),
        c("view.panel.domV2", "View: Toggle DOM V2 (Multi-lane depth ladder)", "View"),
        c("view.panel.chartCanvas", "View: Toggle Chart V3", "View"),
        c("view.panel.journal", "View: Toggle Journal Board", "View"),
        c("view.panel.netLiquidity", "Macro: Toggle Net Liquidity (Fed B/S \u2212 TGA \u2212 RRP)", "Macro"),
        c("view.panel.orderEntry", "View: Toggle Order Entry", "View"),
        c("nav.symbolSwitcher", "Navigate: Go to Symbol\u2026", "Navigation"),
        c("workspace.save", "Workspace: Save", "Workspace"),
        c("file.quit", "File: Quit", "File"),
        c("help.hotkeyCheatSheet", "Help: Show Hotkey Cheat Sheet", "Help"),
        c("alerts.new", "Alert: New alert at current symbol", "Alerts"),
        c("trade.flattenAll", "Trade: FLATTEN ALL positions (emergency close)", "Trade"),
        c("trade.armToggle", "Trade: Toggle ARM (live order gate)", "Trade"),
    };
}

const QStringList& selfCheckUniverse() {
    static const QStringList symbols = {QStringLiteral("ES"),  QStringLiteral("NQ"), QStringLiteral("YM"),
                                        QStringLiteral("RTY"), QStringLiteral("CL"), QStringLiteral("GC"),
                                        QStringLiteral("SI"),  QStringLiteral("ZB"), QStringLiteral("ZN"),
                                        QStringLiteral("SPY"), QStringLiteral("QQQ")};
    return symbols;
}

// Each row gives the words heard, command id, action, symbol, timeframe and detached flag. "open
// NQ dom" must reach the ladder panel with action "open" and symbol "NQ". Commands that are not
// panels carry "exec", and the two closing rows expect no command. No row expects a trade command.
const QList<RouteCheck>& selfCheckRoutes() {
    static const QList<RouteCheck> routes = {
        {"open watchlist", "view.panel.watchlist", "open", "", "", false},
        {"close watchlist", "view.panel.watchlist", "close", "", "", false},
        {"focus journal board", "view.panel.journal", "focus", "", "", false},
        {"pull up the dom please", "view.panel.domV2", "open", "", "", false},
        {"bring up order entry", "view.panel.orderEntry", "open", "", "", false},
        {"hide the watchlist", "view.panel.watchlist", "close", "", "", false},
        {"open dom detached", "view.panel.domV2", "open", "", "", true},
        {"open the dom floating", "view.panel.domV2", "open", "", "", true},
        {"open NQ dom", "view.panel.domV2", "open", "NQ", "", false},
        {"pull up dom for ES", "view.panel.domV2", "open", "ES", "", false},
        {"pull up NQ on the five minute chart", "view.panel.chartCanvas", "open", "NQ", "5m", false},
        {"chart ES one minute", "view.panel.chartCanvas", "open", "ES", "1m", false},
        {"show me the hourly chart for GC", "view.panel.chartCanvas", "open", "GC", "1h", false},
        {"open a nasdaq panel", "view.panel.chartCanvas", "open", "NQ", "", false},
        {"nasdaq", "view.panel.chartCanvas", "open", "NQ", "", false},
        {"open ES", "view.panel.chartCanvas", "open", "ES", "", false},
        {"open an e s chart", "view.panel.chartCanvas", "open", "ES", "", false},
        {"pull up a trading panel for NQ", "view.panel.domV2", "open", "NQ", "", false},
        {"nasdaq on the five minute", "view.panel.chartCanvas", "open", "NQ", "5m", false},
        {"open NQ watchlist", "view.panel.watchlist", "open", "NQ", "", false},
        {"save the workspace", "workspace.save", "exec", "", "", false},
        {"what is the weather today", nullptr, "", "", "", false},
        {"asdf qwerty zxcv", nullptr, "", "", "", false},
    };
    return routes;
}

} // namespace quorvane::voicecommands
