// Start-up registration of the window's commands; see WindowCommands.h.
#include "shell/commands/WindowCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QVariant>
#include <QVector>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "core/Logging.h"
#include "core/Translation.h"
#include "render/mnemonics.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/commands/DeskWiring.h"
#include "shell/commands/MidiDeck.h"
#include "shell/commands/HotkeyDispatch.h"
#include "shell/commands/KeyboardBindings.h"
#include "shell/commands/PanelCommandTable.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/workspace/DeskPlacement.h"

namespace quorvane {
namespace {

constexpr char kWcHarvestPrefix[] = "view.panel.menu.";
constexpr char kWcAddPanelGroup[] = "Add Panel";
constexpr char kWcPathJoin[] = " > ";

ads::DockWidgetArea wcDockArea(PanelCommandArea area) {
    switch (area) {
    case PanelCommandArea::Left:
        return ads::LeftDockWidgetArea;
    case PanelCommandArea::Right:
        return ads::RightDockWidgetArea;
    case PanelCommandArea::Top:
        return ads::TopDockWidgetArea;
    case PanelCommandArea::Bottom:
        return ads::BottomDockWidgetArea;
    case PanelCommandArea::Centre:
    case PanelCommandArea::None:
        break;
    }
    return ads::CenterDockWidgetArea;
}

// First placement of a dock the command created into its slot: a side area, or the on-demand
// cascade when the row names no area.
void wcPlaceNew(ShellHost& window, const PanelCommandRow& row, ads::CDockWidget* dock) {
    if (row.area == PanelCommandArea::None) {
        if (PanelDocks* docks = window.panelDocks())
            docks->openOnDemandPanel(dock);
        return;
    }
    addDockOnDesk(window, wcDockArea(row.area), dock);
}

ads::CDockWidget* wcSlotDock(ShellHost& window, const char* stem, bool* created) {
    *created = false;
    KeyedDocks* keyed = window.keyedDocks();
    const PanelRow* panel = keyed ? keyed->rowByStem(stem) : nullptr;
    if (!panel || !keyed)
        return nullptr;
    return keyed->ensureSlot(*panel, created);
}

Command wcPanelCommand(ShellHost& window, const PanelCommandRow& row) {
    Command c;
    c.id = QString::fromLatin1(row.id);
    c.title = QString::fromUtf8(row.title);
    c.category = QString::fromLatin1(row.category);
    c.shortcut = QString::fromLatin1(row.shortcut);
    // The registry outlives the window; a command run after it is gone does nothing.
    c.action = [w = QPointer<ShellHost>(&window), r = &row] {
        if (w)
            runPanelCommand(*w, *r);
    };
    return c;
}

bool wcConditionHolds(PanelCommandCondition condition, bool devPanels) {
    switch (condition) {
    case PanelCommandCondition::Always:
        return true;
    case PanelCommandCondition::Dev:
        return KeyedDocks::developerSwitch();
    case PanelCommandCondition::DevPanels:
        return devPanels;
    }
    return false;
}

// Slugs of the panel commands' names, with and without their first word ("Toggle Foo" and
// "Foo"), so that a menu entry for a panel that already has a command is not harvested again.
// The menu English of each harvested entry (its access-key marks kept, as its row is keyed), by
// the label its command's title is made of: the palette says the entry as the desk's menu does.
QHash<QString, QString>& wcHarvestedMenuEnglish() {
    static QHash<QString, QString> english;
    return english;
}

QSet<QString> wcSeenSlugs() {
    QSet<QString> seen;
    for (const Command& c : CommandRegistry::instance().allInScope(SearchScope::Panels)) {
        const int colon = c.title.indexOf(QLatin1String(": "));
        QString t1 = colon >= 0 ? c.title.mid(colon + 2) : QString();
        if (t1.isEmpty())
            t1 = c.title;
        const int blank = t1.indexOf(QLatin1Char(' '));
        const QString t2 = blank >= 0 ? t1.mid(blank + 1) : QString();
        seen.insert(menuSlug(t2));
        seen.insert(menuSlug(t1));
    }
    return seen;
}

// The English an entry was built with: the language switch keeps it before it writes the
// desk's words over the entry's text.
QString wcMenuEnglish(const QAction& action) {
    const QVariant english = action.property("i18nEnglish");
    return english.isValid() ? english.toString() : action.menu() ? action.menu()->title() : action.text();
}

QMenu* wcAddPanelMenu(QMenuBar* bar) {
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu(); menu && menuSlug(wcMenuEnglish(*action)) == QLatin1String("addpanel"))
            return menu;
    return nullptr;
}

} // namespace

QString resolveMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The access key a CJK or Arabic entry carries after its words ("宏观(&M)") is no part
        // of what it says: "宏观(M)" read as a word of the category.
        if (text.at(i) == QLatin1Char('(') && i + 3 < text.size() && text.at(i + 1) == QLatin1Char('&') &&
            text.at(i + 2) != QLatin1Char('&') && text.at(i + 3) == QLatin1Char(')')) {
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            i += 3;
            continue;
        }
        if (text.at(i) != QLatin1Char('&')) {
            out.append(text.at(i));
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            out.append(QLatin1Char('&'));
            ++i;
        }
    }
    return out;
}

// Kept by a plain walk over the text: the start slugs every menu entry and command name (over
// a thousand of them before the first frame), and a regular expression's replace over the
// resolved, lowered copy cost several times the rest. A mnemonic's '&' is never kept, so the
// walk need not resolve them; a letter is kept when it lowers to a plain one (the Kelvin sign,
// the dotted capital I); a character outside the basic plane never lowers to one and goes whole.
QString menuSlug(const QString& text) {
    const auto plain = [](char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'); };
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            const char16_t lower = u >= u'A' && u <= u'Z' ? char16_t(u - u'A' + u'a') : u;
            if (plain(lower))
                out.append(QChar(lower));
        } else if (!c.isSurrogate()) {
            // The text's own lowering, which takes the dotted capital I to a plain i and a mark.
            for (const QChar l : QString(c).toLower())
                if (plain(l.unicode()))
                    out.append(l);
        }
    }
    return out;
}

void registerCatalogCommands(ShellHost& window) {
    CommandRegistry& registry = CommandRegistry::instance();
    for (const PanelRow& entry : window.core()->panels().rows()) {
        if (entry.category.isEmpty())
            continue;
        const bool workflow = entry.category == QLatin1String("Workflow");
        Command c;
        c.id = QLatin1String(kPanelCommandPrefix) + entry.key;
        c.title = (workflow ? QStringLiteral("Panels: Toggle ") : QStringLiteral("Macro: Toggle ")) +
                  resolveMnemonics(entry.menuText);
        c.category = workflow ? QStringLiteral("Panels") : QStringLiteral("Macro");
        c.action = [w = QPointer<ShellHost>(&window), key = entry.key] {
            if (w)
                w->openPanel(key);
        };
        registry.registerCommand(c);
    }
}

void runPanelCommand(ShellHost& window, const PanelCommandRow& row) {
    if (!window.dockManager())
        return;
    if (row.rule == PanelOpenRule::Opener) {
        if (KeyedDocks* keyed = window.keyedDocks())
            keyed->openByStem(row.stem);
        return;
    }
    bool created = false;
    ads::CDockWidget* dock = wcSlotDock(window, row.stem, &created);
    if (!dock)
        return;
    switch (row.rule) {
    case PanelOpenRule::Docked:
        if (created || takeOffHiddenArea(window, dock)) {
            addDockOnDesk(window, wcDockArea(row.area), dock);
            dock->toggleView(true);
        }
        break;
    case PanelOpenRule::OnDemand:
        if (created)
            if (PanelDocks* docks = window.panelDocks())
                docks->openOnDemandPanel(dock);
        break;
    case PanelOpenRule::Shown:
        if (created)
            wcPlaceNew(window, row, dock);
        dock->toggleView(true);
        dock->raise();
        dock->setAsCurrentTab();
        return;
    case PanelOpenRule::MainChart:
        break; // surfacing places a dock that has no area
    case PanelOpenRule::TradeGallery:
        if (created) {
            ads::CDockWidget* journal = window.keyedDocks()->dockByStem("Journal");
            if (journal)
                window.dockManager()->addDockWidget(ads::CenterDockWidgetArea, dock, journal->dockAreaWidget());
            else
                window.dockManager()->addDockWidget(ads::BottomDockWidgetArea, dock);
        }
        break;
    case PanelOpenRule::Opener:
        return;
    }
    window.surfaceSingletonDock(dock, row.key);
}

QStringList checkMnemonicCodes() {
    const CommandRegistry& registry = CommandRegistry::instance();
    QStringList missing;
    for (const mnemonics::PanelCode& code : mnemonics::table())
        if (!registry.contains(QLatin1String(code.commandId)))
            missing.append(QLatin1String(code.code));
    if (!missing.isEmpty())
        qWarning("[mnemonics] %lld typed code(s) dispatch nowhere: %s", static_cast<long long>(missing.size()),
                 qUtf8Printable(missing.join(QLatin1Char(' '))));
    return missing;
}

void registerCommands(ShellHost& window) {
    CommandRegistry& registry = CommandRegistry::instance();
    registerCatalogCommands(window);
    const bool devPanels = qEnvironmentVariableIsSet("QUORVANE_DEV_PANELS");
    for (const PanelCommandRow& row : panelCommandRows())
        if (wcConditionHolds(row.condition, devPanels))
            registry.registerCommand(wcPanelCommand(window, row));
    registerActionCommands(window);
    checkMnemonicCodes();
    rebuildKeyMap(window);
}

int harvestPanelMenuCommands(QMenuBar* bar) {
    if (!bar)
        return 0;
    QMenu* addPanel = wcAddPanelMenu(bar);
    if (!addPanel)
        return 0;
    QSet<QString> seen = wcSeenSlugs();
    CommandRegistry& registry = CommandRegistry::instance();
    int count = 0;
    // Earlier builds made the id of the text the desk showed: a key the trader bound there is
    // moved to the English id, the first entry that showed the text taking it as it did then.
    QSet<QString> shownSeen;
    QVector<QPair<QString, QString>> shownSlugs; // (the slug an earlier build made, the slug now)
    QVector<QPair<QList<QAction*>, QString>> stack{{addPanel->actions(), QString()}};
    while (!stack.isEmpty()) {
        const auto [entries, path] = stack.takeLast();
        for (QAction* action : entries) {
            if (action->isSeparator())
                continue;
            // Sub-menus not opened yet are read through the entries they wait with.
            if (menus::opensSubMenu(action)) {
                // The path is kept in English, whatever the desk showed at the harvest: the
                // sheet and the search put it into the language of the moment.
                const QString title = resolveMnemonics(wcMenuEnglish(*action));
                stack.append({menus::subMenuEntries(action),
                              path.isEmpty() ? title : path + QLatin1String(kWcPathJoin) + title});
                continue;
            }
            // "&&" is the entry's own ampersand ("Funding && Repo Monitor"): kept, only the
            // access-key marks go. The label is the entry's English, whatever the desk shows: the
            // command's id is made of it, and a hotkey bound to that id must find it again on
            // another desk.
            const QString label = resolveMnemonics(wcMenuEnglish(*action)).trimmed();
            if (label.isEmpty())
                continue;
            const QString slug = menuSlug(label);
            if (slug.isEmpty() || seen.contains(slug))
                continue;
            seen.insert(slug);
            const QString shownSlug = menuSlug(resolveMnemonics(action->text()).trimmed());
            if (!shownSlug.isEmpty() && !shownSeen.contains(shownSlug)) {
                shownSeen.insert(shownSlug);
                if (shownSlug != slug)
                    shownSlugs.append({shownSlug, slug});
            }
            const QString group =
                path.isEmpty() ? QString::fromLatin1(kWcAddPanelGroup) : path.section(QLatin1String(kWcPathJoin), 0, 0);
            Command c;
            c.id = QLatin1String(kWcHarvestPrefix) + slug;
            c.title = group + QLatin1String(": Open ") + label;
            wcHarvestedMenuEnglish().insert(label, wcMenuEnglish(*action));
            c.category = path.isEmpty() ? QString::fromLatin1(kWcAddPanelGroup) : path;
            // Kept as the key map and stored overrides write keys: the form Qt shows reads the
            // modifiers in the desk's language ("Strg+K") and is no key once the desk changes.
            c.shortcut = action->shortcut().toString(QKeySequence::PortableText);
            // A rebuilt menu destroys the entry; the command stays and then does nothing.
            c.action = [entry = QPointer<QAction>(action)] {
                if (entry)
                    entry->trigger();
            };
            registry.registerCommand(c);
            ++count;
        }
    }
    if (!shownSlugs.isEmpty()) {
        QSettings settings;
        const QString key = QStringLiteral("hotkeys/") + QLatin1String(kWcHarvestPrefix);
        for (const auto& [before, now] : shownSlugs) {
            // A slug some entry has today is that entry's, never moved.
            if (seen.contains(before) || !settings.contains(key + before) || settings.contains(key + now))
                continue;
            settings.setValue(key + now, settings.value(key + before));
            settings.remove(key + before);
            logFormatted(LogLevel::Info, "[palette] the hotkey of {}{} moved to {}{}", kWcHarvestPrefix,
                         before.toStdString(), kWcHarvestPrefix, now.toStdString());
        }
    }
    logFormatted(LogLevel::Info, "[palette] harvested {} panel commands from the Add Panel menu", count);
    return count;
}

QHash<QString, QString> shownPanelMenuTitles(QMenuBar* bar) {
    QHash<QString, QString> titles;
    QMenu* addPanel = bar ? wcAddPanelMenu(bar) : nullptr;
    if (!addPanel)
        return titles;
    QList<QAction*> stack = addPanel->actions();
    while (!stack.isEmpty()) {
        QAction* action = stack.takeLast();
        if (action->isSeparator() || !menus::opensSubMenu(action))
            continue;
        const QString english = wcMenuEnglish(*action);
        titles.insert(resolveMnemonics(english), resolveMnemonics(tr_(english)));
        stack.append(menus::subMenuEntries(action));
    }
    return titles;
}

QString shownHarvestedEntry(const QString& label) {
    const auto english = wcHarvestedMenuEnglish().constFind(label);
    if (english == wcHarvestedMenuEnglish().constEnd())
        return QString();
    return resolveMnemonics(tr_(*english)).trimmed();
}

QString shownCommandCategory(const QString& category, const QHash<QString, QString>& menuTitles) {
    const QLatin1String join(kWcPathJoin);
    QStringList parts = category.split(join);
    for (QString& part : parts) {
        const auto shown = menuTitles.constFind(part);
        part = shown != menuTitles.constEnd() ? *shown : tr_(part);
    }
    return parts.join(join);
}

int harvestPanelMenuCommands(ShellHost& window) {
    // menuBar() would create an empty bar on a window that has none.
    return harvestPanelMenuCommands(qobject_cast<QMenuBar*>(window.menuWidget()));
}

void rebuildKeyMap(ShellHost& window) {
    if (KeyboardBindings* bindings = window.keyboardBindings())
        bindings->applyHotkeyOverrides(nullptr);
}

void registerCommandWiring(AppCore& core) {
    ShellTables& t = core.tables();
    t.wire.fill(WireStep::RegisterCommands, [](ShellHost& w) { registerCommands(w); });
    t.wire.fill(WireStep::HarvestMenuCommands, [](ShellHost& w) { harvestPanelMenuCommands(w); });
    t.wire.fill(WireStep::HotkeyDispatch, [](ShellHost& w) {
        if (!HotkeyDispatch::of(w))
            new HotkeyDispatch(w);
    });
    t.wire.fill(WireStep::WallLayouts, [](ShellHost& w) { installWallLayouts(w); });
    t.wire.fill(WireStep::MidiDeck, [](ShellHost& w) { installMidiDeck(w, MidiDeck::instance()); });
    // Harvested and wall layout commands exist only after the first map was built; without
    // this last rebuild their stored overrides would stay dead until the preferences apply.
    t.wire.fill(WireStep::RebuildKeyMap, [](ShellHost& w) { rebuildKeyMap(w); });
}

} // namespace quorvane
