// Builds the menu bar from the tables of this folder. Entries call the window's openers by name
// (a panel row of the catalog, else a slot of the window), so a table row is all a new entry
// needs; an entry whose opener or operation does not exist yet
// stands disabled and says so, rather than doing nothing when chosen.
#include "shell/menus/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/CrashLogger.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "core/WorkspacePresets.h"
#include "shell/AppCore.h"
#include "shell/PanelSlot.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/windows/SymbolSwitcherDialog.h"
#include "shell/ShellTables.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/menus/MenuChrome.h"
#include "shell/menus/ShellMenuBar.h"
#include "shell/menus/MenuRetranslation.h"
#include "shell/menus/MenuTables.h"
#include "shell/workspace/LayoutMenus.h"
#include "shell/workspace/MultiMonitorPresets.h"
#include "shell/workspace/WallLayoutsWindow.h"
#include "shell/workspace/NamedLayouts.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane::menus {
namespace {

// Function-local static, built on first use, so setDeskSwitcher can install a switcher at any
// point of start-up without depending on the order of static initialisation. It holds an empty
// switcher until then.
DeskSwitcher& mbDeskSwitcher() {
    static DeskSwitcher switcher;
    return switcher;
}

// Shows the text on the first status bar found below the window; ms is how long it stays. Without
// a status bar the text is dropped silently.
void mbStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>())
        bar->showMessage(text, ms);
}

// Decides whether a table row exists at all in this run. DevPanels asks only whether the
// environment variable is set, so an empty value opens the gate too. A value outside the listed
// gates falls through to false and hides its row.
bool mbGateOpen(Gate gate) {
    switch (gate) {
    case Gate::Always:
        return true;
    case Gate::DevPanels:
        return qEnvironmentVariableIsSet("QUORVANE_DEV_PANELS");
    case Gate::Dev:
        return KeyedDocks::developerSwitch();
    }
    return false;
}

// Keeps the English sources the retranslation starts from.
void mbRemember(QAction* action, const QString& english, const char* statusTip, const char* toolTip) {
    // The properties hold untranslated text, whatever the action currently displays. i18nEnglish
    // also serves as the lookup key of findEntry, so an entry that skips this step cannot be found
    // by bringEntryToLife. Null tips leave their property unset.
    action->setProperty("i18nEnglish", english);
    if (statusTip)
        action->setProperty("i18nTip", QString::fromUtf8(statusTip));
    if (toolTip)
        action->setProperty("i18nToolTip", QString::fromUtf8(toolTip));
}

// Replaces the tooltip and its remembered English source together, so it must run after
// mbRemember; in the other order a tip from the table would overwrite the remembered "not
// available" text.
void mbMarkWaiting(QAction* action) {
    action->setEnabled(false);
    action->setToolTip(tr_(kNotAvailableYet));
    action->setProperty("i18nToolTip", QString::fromLatin1(kNotAvailableYet));
}

// Where an entry goes: a menu, or a sub-menu whose menu is made when it is first about to show.
struct MbSpot {
    // One of the two pointers must be set. A non-null menu wins; otherwise entry is used without a
    // check and must be an entry that opens a sub-menu.
    QMenu* menu = nullptr;
    QAction* entry = nullptr;
    QAction* add(const QString& text) const { return menu ? menu->addAction(text) : addToSubMenu(entry, text); }
    void addSeparator() const {
        if (menu)
            menu->addSeparator();
        else
            addSeparatorToSubMenu(entry);
    }
};

// Adds one table row and returns its action, or null when the gate is closed. The gate is tested
// before the separator is added, so a hidden row leaves no stray line in the menu.
QAction* mbAddEntry(ShellHost& w, const MbSpot& spot, const MenuEntry& e) {
    if (!mbGateOpen(e.gate))
        return nullptr;
    if (e.flags & SeparatorBefore)
        spot.addSeparator();
    const QString text = QString::fromUtf8(e.text);
    QAction* action = spot.add(text);
    // In a waiting sub-menu spot.add has already put the action on the window, so the key set here
    // works before the sub-menu's widget is made.
    if (e.shortcut)
        action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
    if (e.statusTip) {
        const QString tip = QString::fromUtf8(e.statusTip);
        // Only rows flagged TranslatedStatusTip are translated here; others show the table text as
        // it stands. With TipIsBoth the same text also serves as tooltip, and line order matters:
        // a separate toolTip of the row, applied next, replaces it.
        action->setStatusTip((e.flags & TranslatedStatusTip) ? tr_(tip) : tip);
        if (e.flags & TipIsBoth)
            action->setToolTip(tip);
    }
    if (e.toolTip)
        action->setToolTip(QString::fromUtf8(e.toolTip));
    mbRemember(action, text, e.statusTip, (e.flags & TipIsBoth) ? e.statusTip : e.toolTip);
    // A row becomes live only when it is not flagged Waiting, names a slot, and the window knows
    // that opener at this moment. The opener check happens once, while the menu is built, so
    // openers have to be known to the window before then.
    if ((e.flags & Waiting) || !e.slot || !w.hasOpener(e.slot)) {
        mbMarkWaiting(action);
        return action;
    }
    // The slot name is copied into the handler as a QByteArray, so a later click does not depend
    // on the table row. The window is the connection's context, which ends the connection when the
    // window is destroyed.
    QObject::connect(action, &QAction::triggered, &w, [&w, slot = QByteArray(e.slot)] { w.openPanelByOpener(slot); });
    return action;
}

// A plain entry made in code (not from a table): English source kept, handler on the window.
template <typename Fn>
QAction* mbPlain(ShellHost& w, QMenu* menu, const char* text, const QKeySequence& key, Fn&& fn) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setShortcut(key);
    mbRemember(action, QString::fromUtf8(text), nullptr, nullptr);
    QObject::connect(action, &QAction::triggered, &w, std::forward<Fn>(fn));
    return action;
}

QAction* mbWaiting(QMenu* menu, const char* text, const QKeySequence& key = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setShortcut(key);
    mbRemember(action, QString::fromUtf8(text), nullptr, nullptr);
    mbMarkWaiting(action);
    return action;
}

// Name of the dynamic property on AppCore that holds the claimed English texts as a string list.
// claimEntry writes it; mbClaimed and claimedEntries read it, so a claim can be made before the
// window or its menu bar exists.
constexpr char kMbClaimedProperty[] = "menuEntriesClaimed";

// The comparison is exact, including "&" and the kind of dots: "Sign &out" matches, "Sign out"
// does not. Without a core nothing counts as claimed, and the entry then stands waiting.
bool mbClaimed(const ShellHost& w, const char* text) {
    const AppCore* core = w.core();
    return core && core->property(kMbClaimedProperty).toStringList().contains(QString::fromUtf8(text));
}

// An entry a subsystem said it brings to life while the window is built: it stands as a plain
// entry from the start, so the menu never shows it waiting; the subsystem connects it.
QAction* mbOwned(ShellHost& w, QMenu* menu, const char* text) {
    // Read once while the menu is built, so a claim has to be made earlier. An entry claimed too
    // late stands disabled until bringEntryToLife enables it; a claimed one is enabled from the
    // start but has no handler until its subsystem connects one.
    if (!mbClaimed(w, text))
        return mbWaiting(menu, text);
    QAction* action = menu->addAction(QString::fromUtf8(text));
    mbRemember(action, QString::fromUtf8(text), nullptr, nullptr);
    return action;
}

// Unlike mbLazySubMenu this makes the menu widget at once, for callers that need a QMenu to hand
// on or fill directly. The title is remembered on menuAction(), the action that stands for the
// sub-menu in its parent.
QMenu* mbSubMenu(QMenu* parent, const char* title) {
    QMenu* sub = parent->addMenu(QString::fromUtf8(title));
    mbRemember(sub->menuAction(), QString::fromUtf8(title), nullptr, nullptr);
    return sub;
}

// A sub-menu made when its menu first opens; its entries exist now, their keys on the window.
template <typename Above>
QAction* mbLazySubMenu(ShellHost& w, Above* above, const char* title) {
    // The type of above picks the overload: a QMenu takes the entry directly, a QAction is itself
    // a sub-menu entry and may still be waiting. The window is passed as the widget that carries
    // the keys meanwhile.
    QAction* entry = addLazySubMenu(&w, above, QString::fromUtf8(title));
    mbRemember(entry, QString::fromUtf8(title), nullptr, nullptr);
    return entry;
}

void buildFileMenu(ShellHost& w, QMenu* menu) {
    mbPlain(w, menu, "&Command Palette...", QKeySequence(QStringLiteral("Ctrl+P")), [&w] { w.onShowCommandPalette(); });
    mbOwned(w, menu, "&Welcome — choose your desk…");
    menu->addSeparator();
    mbOwned(w, menu, "Sign in to &Quorvane…");
    mbOwned(w, menu, "Sign &out");
    menu->addSeparator();
    // Quit goes through the window's own close handling.
    mbPlain(w, menu, "&Quit", QKeySequence(QKeySequence::Quit), [&w] { w.close(); });
}

// Optional filler for extra entries of the Edit menu. buildEditMenu calls it between the minimal
// mode and alive layer entries, so whatever it adds stands there. It must be installed before the
// menu bar is built.
MenuFiller& editAdminFiller() {
    static MenuFiller filler;
    return filler;
}

void buildEditMenu(ShellHost& w, QMenu* menu) {
    mbPlain(w, menu, "&Preferences...", QKeySequence(QStringLiteral("Ctrl+,")), [&w] { w.openPreferencesDialog(); });
    menu->addSeparator();
    QAction* minimal = menu->addAction(QStringLiteral("&Minimal mode (quiet, no theatre)"));
    mbRemember(minimal, minimal->text(), nullptr, nullptr);
    minimal->setCheckable(true);
    minimal->setChecked(minimalMode()); // before the handler, so the build runs none
    QObject::connect(minimal, &QAction::toggled, &w, [&w](bool on) { workspace::applyMinimalMode(w, on); });
    if (editAdminFiller())
        editAdminFiller()(w, menu);
    QAction* alive = menu->addAction(QStringLiteral("Ambient &alive layer (status bar)"));
    mbRemember(alive, alive->text(), nullptr, nullptr);
    alive->setCheckable(true);
    // The layer counts as on when nothing has been stored. The check mark is set before the
    // handler is connected, so building the menu neither writes the setting nor touches the
    // widget.
    alive->setChecked(livesettings::value(QStringLiteral("ui/alive_layer"), true).toBool());
    QObject::connect(alive, &QAction::toggled, &w, [&w](bool on) {
        // The choice is stored first and therefore survives even when no widget named aliveLayer
        // exists yet; an existing one is shown or hidden at once.
        QSettings().setValue(QStringLiteral("ui/alive_layer"), on);
        if (QWidget* layer = w.findChild<QWidget*>(QStringLiteral("aliveLayer")))
            layer->setVisible(on);
    });
}

// Works in passes over parallel lists: first all sub-menu entries are made, then the catalog fills
// them, then the fixed table rows follow. made[i] belongs to subs[i] and macroMade[i] to the i-th
// row of macroSubMenus(), so neither list may skip a row.
void buildAddPanelMenu(ShellHost& w, QMenu* addPanel) {
    const auto subs = addPanelSubMenus();
    QList<QAction*> made;
    QHash<QString, QAction*> macroMap;
    QList<QAction*> macroMade;
    for (int i = 0; i < int(subs.size()); ++i) {
        made.append(mbLazySubMenu(w, addPanel, subs[i].title));
        if (i == kMacroIndex)
            for (const SubMenu& m : macroSubMenus()) {
                // made.last() is the macro entry appended just above, so these sub-menus nest
                // below it. They are created before the catalog runs because populateCatalogMenu
                // needs the finished map from category to entry.
                QAction* sub = mbLazySubMenu(w, made.last(), m.title);
                macroMade.append(sub);
                macroMap.insert(QString::fromLatin1(m.category), sub);
            }
    }
    // Catalog entries first, so they stand above the fixed entries of their sub-menu.
    if (PanelDocks* docks = w.panelDocks()) {
        docks->populateCatalogMenu(macroMap);
        // Only sub-menus with a category take part in this catalog pass. One with a null category
        // receives just its fixed rows, and without panel docks the same holds for all of them.
        QHash<QString, QAction*> workflow;
        for (int i = 0; i < int(subs.size()); ++i)
            if (subs[i].category)
                workflow.insert(QString::fromLatin1(subs[i].category), made[i]);
        docks->populateCatalogMenu(workflow);
    }
    for (int i = 0; i < int(subs.size()); ++i)
        for (const MenuEntry& e : subs[i].entries)
            mbAddEntry(w, MbSpot{nullptr, made[i]}, e);
    const auto macros = macroSubMenus();
    for (int i = 0; i < int(macros.size()); ++i) {
        for (const MenuEntry& e : macros[i].entries)
            mbAddEntry(w, MbSpot{nullptr, macroMade[i]}, e);
        // The scanner presets hang on this exact title, access letter and doubled ampersand
        // included. Changing the title in the macro table without changing it here makes the
        // preset sub-menu disappear without an error.
        if (QString::fromUtf8(macros[i].title) == QLatin1String("Ca&talysts && Securities")) {
            QAction* presets = mbLazySubMenu(w, macroMade[i], kScannerPresetsTitle);
            for (const QPair<QString, QString>& preset : KeyedDocks::scannerPresets()) {
                QAction* action = addToSubMenu(presets, preset.second);
                mbRemember(action, preset.second, nullptr, nullptr);
                // The pair is captured by value because the loop variable is only a reference.
                // keyedDocks() is asked at click time, so the docks need not exist while the menu
                // is built.
                QObject::connect(action, &QAction::triggered, &w, [&w, preset] {
                    if (KeyedDocks* keyed = w.keyedDocks())
                        keyed->openScannerPreset(preset.first, preset.second);
                });
            }
        }
    }
}

void buildChartMenu(ShellHost& w, QMenu* menu) {
    mbPlain(w, menu, "Sym&bol Search...", QKeySequence(QStringLiteral("Ctrl+K")), [&w] {
        SymbolBus* bus = w.symbolBus();
        // Without a symbol bus the key does nothing. The dialog lives on the stack and exec()
        // blocks this handler until it closes, so the bus pointer is used only within this one
        // call.
        if (!bus)
            return;
        // Picking sets the symbol on the bus inside the dialog; nothing to read back here.
        SymbolSwitcherDialog dialog(bus, {}, &w);
        dialog.setWindowTitle(tr_("Symbol Search"));
        dialog.exec();
    });
    QAction* timeframes = mbLazySubMenu(w, menu, "&Timeframe");
    for (const QString& token : timeframeTokens()) {
        QAction* action = addToSubMenu(timeframes, token);
        mbRemember(action, token, nullptr, nullptr);
        // The token is captured by value and passed on exactly as displayed. The entry is not
        // checkable, and the result of switchChartTimeframe is ignored, so choosing a timeframe
        // without a chart shows no message from here.
        QObject::connect(action, &QAction::triggered, &w, [&w, token] { switchChartTimeframe(w, token); });
    }
    menu->addSeparator();
    // Without a chart the check mark alone changes; it is never read back from the chart.
    QAction* lock = menu->addAction(QStringLiteral("&Lock Price Scale"));
    mbRemember(lock, QStringLiteral("&Lock Price Scale"), nullptr, nullptr);
    lock->setCheckable(true);
    QObject::connect(lock, &QAction::toggled, &w, [&w](bool on) {
        ActionTargets* targets = ActionTargets::find(w.core());
        // The chart, the targets and the hook are each looked up at the moment of the toggle. If
        // one is missing the toggle passes quietly, so a chart opened later does not receive the
        // lock until the entry is toggled again.
        if (QWidget* chart = mainChartOf(w); chart && targets && targets->chartSetScaleLocked)
            targets->chartSetScaleLocked(chart, on);
    });
    mbPlain(w, menu, "&Reset View", QKeySequence(), [&w] {
        ActionTargets* targets = ActionTargets::find(w.core());
        if (QWidget* chart = mainChartOf(w); chart && targets && targets->chartResetView)
            targets->chartResetView(chart);
    });
}

// The group sub-menus of the preset table; titles with a single "&" inside are doubled so the
// menu shows the ampersand instead of taking it for an access letter.
struct PresetGroup {
    // key is matched against a preset's category and must be spelled exactly like it; title is
    // menu text, where "&&" shows one ampersand and a single "&" marks the access letter. The
    // order of the array is the order of the groups in the menu.
    const char* key;
    const char* title;
};
constexpr PresetGroup kMbPresetGroups[] = {
    {"trading", "&Trading"},      {"events", "&Event Days"},         {"stocks", "&Stocks"},
    {"macro", "&Macro && Rates"}, {"macro-global", "&Global Macro"}, {"research", "&Research"},
    {"orderflow", "&Order Flow"}, {"options", "&Options && Vol"},    {"review", "Re&view"},
};

void buildPresetsMenu(ShellHost& w, QMenu* menu) {
    QHash<QString, QAction*> groups;
    for (const PresetGroup& g : kMbPresetGroups)
        groups.insert(QString::fromLatin1(g.key), mbLazySubMenu(w, menu, g.title));
    QAction* other = nullptr;
    WorkspaceSession& session = WorkspaceSession::of(w);
    for (const WorkspacePresetDef& p : workspacePresets()) {
        QAction* target = groups.value(QString::fromLatin1(p.category));
        // A category missing from kMbPresetGroups is not lost: its preset goes to "Other". That
        // sub-menu is made only when the first such preset turns up and so stands below the named
        // groups; later ones reuse it.
        if (!target) {
            if (!other)
                other = mbLazySubMenu(w, menu, "&Other");
            target = other;
        }
        const QString label = QString::fromUtf8(p.title);
        QString shown = label;
        // A title is plain text, so each ampersand is doubled: "Rates & Vol" becomes "Rates &&
        // Vol" and is displayed as "Rates & Vol". The doubled form is also what mbRemember keeps,
        // hence what findEntry has to be given.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = addToSubMenu(target, shown);
        action->setToolTip(QString::fromUtf8(p.description));
        mbRemember(action, shown, nullptr, p.description);
        action->setCheckable(true);
        const QString id = QString::fromLatin1(p.id);
        // The session keeps the checkable action under the preset id, so code outside this menu
        // can reach its check mark. The handler listens to triggered, not toggled, so setting a
        // mark from code does not apply the preset again.
        session.presetActions.insert(id, action);
        QObject::connect(action, &QAction::triggered, &w, [&w, id] { workspace::applyPreset(w, id); });
    }
    menu->addSeparator();
    QAction* saveAs =
        mbPlain(w, menu, "Save Current Layout &As…", QKeySequence(), [&w] { workspace::onSaveLayoutAs(w); });
    saveAs->setToolTip(QStringLiteral("Save the current panel arrangement under a name you can reload later"));
    // mbPlain remembers no tooltip, so the English source is stored by hand here, straight from
    // the text just set. Any tooltip added after mbPlain needs the same second step to have a
    // remembered source.
    saveAs->setProperty("i18nToolTip", saveAs->toolTip());
    workspace::setLayoutsMenu(w, mbSubMenu(menu, "My &Layouts"));
    mbPlain(w, menu, "&Manage Layouts…", QKeySequence(), [&w] { workspace::onManageLayouts(w); });
    menu->addSeparator();
    QAction* opening = mbPlain(w, menu, "&Opening Layout…", QKeySequence(),
                               [&w] { w.openPreferencesDialog(QStringLiteral("General")); });
    opening->setToolTip(QStringLiteral(
        "Which desk the terminal opens on every launch — or restore whatever you had open last time"));
    opening->setProperty("i18nToolTip", opening->toolTip());

    // Desk keys reach the window from any of the application's windows, floating panels too.
    for (int n = 1; n <= 9; ++n) {
        // Makes Ctrl+1 to Ctrl+9. Each shortcut belongs to the window and captures its own n by
        // value, so deskShortcut3 switches to desk 3. The call goes through switchToDesk, so a
        // switcher installed later is still honoured.
        auto* key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(n)), &w);
        key->setObjectName(QStringLiteral("deskShortcut%1").arg(n));
        key->setContext(Qt::ApplicationShortcut);
        QObject::connect(key, &QShortcut::activated, &w, [&w, n] { switchToDesk(w, n); });
    }
}

// Replaces only the per-screen entries and leaves the fixed ones alone. Because addAction appends,
// the new entries stay below the last separator as long as nothing else is added to this menu
// after them.
void mbRebuildMonitors(ShellHost& w, QMenu* monitors, QList<QPointer<QAction>>* entries) {
    for (const QPointer<QAction>& action : std::as_const(*entries))
        if (action) {
            monitors->removeAction(action);
            // removeAction only takes the action out of the menu, so it is deleted separately.
            // Deletion waits for the event loop, which keeps the action alive for any signal of
            // its own still being delivered. The QPointer check skips actions that are already
            // gone.
            action->deleteLater();
        }
    entries->clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        // People count from one, the screen list from zero: index 0 with a 1920 by 1080 geometry
        // reads "Monitor 1  (1920×1080)". The text is composed, so no English source is remembered
        // and i18nDynamic marks the entry instead.
        QString text = tr_("Pop Active Panel → Monitor %1").arg(i + 1);
        if (QScreen* screen = screens.value(i))
            text += QStringLiteral("  (%1×%2)").arg(screen->geometry().width()).arg(screen->geometry().height());
        QAction* action = monitors->addAction(text);
        action->setProperty("i18nDynamic", true);
        entries->append(action);
        // The handler keeps the screen's index, not a pointer, so no deleted screen is
        // dereferenced. The index refers to the order at the last rebuild. With no dock manager or
        // no focused panel the click does nothing.
        QObject::connect(action, &QAction::triggered, &w, [&w, i] {
            if (ads::CDockManager* manager = w.dockManager())
                if (ads::CDockWidget* focused = manager->focusedDockWidget())
                    workspace::popOutDockToScreen(w, focused, i);
        });
    }
}

void buildWindowMenu(ShellHost& w, QMenu* menu) {
    QMenu* monitors = mbSubMenu(menu, "&Multi-Monitor");
    QAction* detach = mbPlain(w, monitors, "&Detach All Panels", QKeySequence(QStringLiteral("Ctrl+Shift+F11")),
                              [&w] { workspace::onDetachAllPanels(w); });
    detach->setToolTip(QStringLiteral("Float every open panel, tiled across all connected monitors"));
    detach->setProperty("i18nToolTip", detach->toolTip());
    monitors->addSeparator();
    for (const MultiMonitorPreset& preset : multiMonitorPresets()) {
        QAction* action = monitors->addAction(QString::fromUtf8(preset.title));
        action->setToolTip(QString::fromUtf8(preset.description));
        mbRemember(action, action->text(), nullptr, preset.description);
        QObject::connect(action, &QAction::triggered, &w,
                         [&w, id = QString::fromLatin1(preset.id)] { workspace::applyMultiMonitorPreset(w, id); });
    }
    monitors->addSeparator();
    // The list lives on the heap because later rebuilds need it after this function returns. It is
    // freed with the menu, and the timer's handler uses the menu as context, so it no longer runs
    // once the menu is gone.
    auto* entries = new QList<QPointer<QAction>>;
    QObject::connect(monitors, &QObject::destroyed, [entries] { delete entries; });
    mbRebuildMonitors(w, monitors, entries);
    // A burst of screen changes rebuilds the entries once, 400 ms after the last change.
    auto* debounce = new QTimer(&w);
    debounce->setObjectName(QStringLiteral("monitorMenuDebounce"));
    debounce->setSingleShot(true);
    debounce->setInterval(400);
    QObject::connect(debounce, &QTimer::timeout, monitors,
                     [&w, monitors, entries] { mbRebuildMonitors(w, monitors, entries); });
    // start() on a running timer begins the interval again. Changes at 0, 150 and 300 ms thus lead
    // to a single rebuild at about 700 ms.
    auto restart = [debounce] { debounce->start(); };
    QObject::connect(qApp, &QGuiApplication::screenAdded, debounce, restart);
    QObject::connect(qApp, &QGuiApplication::screenRemoved, debounce, restart);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, debounce, restart);

    menu->addSeparator();
    mbPlain(w, menu, "&Save", QKeySequence(QKeySequence::Save), [&w] { workspace::onSaveWorkspace(w); });
    menu->addSeparator();
    mbPlain(w, menu, "&Export Workspace to JSON...", QKeySequence(), [&w] { workspace::onExportWorkspaceJson(w); });
    mbPlain(w, menu, "&Import Workspace from JSON...", QKeySequence(QKeySequence::Open),
            [&w] { workspace::onImportWorkspaceJson(w); });
    menu->addSeparator();
    workspace::setWallLayoutsMenu(w, mbSubMenu(menu, "Wall La&youts"));
    // The wall boards fill their sub-menu each time it opens; without them it says so.
    if (QMenu* wall = mbSubMenu(menu, "Wall &Mode"); !mbClaimed(w, "Wall &Mode"))
        mbWaiting(wall, kNotAvailableYet);
    menu->addSeparator();
    mbPlain(w, menu, "&Reset to defaults", QKeySequence(), [&w] { workspace::onResetWorkspace(w); });
    QAction* previous = mbPlain(w, menu, "Restore &Previous Workspace", QKeySequence(),
                                [&w] { workspace::restorePreviousWorkspace(w); });
    // Enabled only if a stored backup exists while the menu is built. The action is left in the
    // session so that its state can be changed later without searching the menu.
    previous->setEnabled(!livesettings::value(QStringLiteral("workspacebak/blob")).toByteArray().isEmpty());
    WorkspaceSession::of(w).restorePreviousAction = previous;
}

void mbOpenCrashLogFolder(ShellHost& w) {
    const QString folder = crashLogDir();
    // The file browser is handed an existing folder, also on a fresh installation.
    QDir().mkpath(folder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        mbStatus(w, tr_("Could not open crash log folder: %1").arg(folder), 6000);
}

void buildHelpMenu(ShellHost& w, QMenu* menu) {
    mbPlain(w, menu, "&Keyboard Shortcuts", QKeySequence(Qt::Key_F1), [&w] { w.onShowHotkeyCheatSheet(); });
    mbPlain(w, menu, "Ship's Code&x (databank)", QKeySequence(Qt::SHIFT | Qt::Key_F1),
            [&w] { w.openPanelByOpener("onAddCodexPanel"); });
    mbPlain(w, menu, "&Go to Symbol…", QKeySequence(), [&w] { w.onShowSymbolSwitcher(); });
    mbOwned(w, menu, "&Report a Bug...");
    menu->addSeparator();
    mbPlain(w, menu, "Open &Crash Log Folder", QKeySequence(), [&w] { mbOpenCrashLogFolder(w); });
    mbOwned(w, menu, "Check for &Updates...");
    menu->addSeparator();
    mbPlain(w, menu, "&About Quorvane Ravoziv", QKeySequence(), [&w] { showAboutBox(w); });
}

} // namespace

void setDeskSwitcher(DeskSwitcher switcher) { mbDeskSwitcher() = std::move(switcher); }

// Common path of the desk keys and other callers. An installed switcher takes over completely; the
// workspace's own switch runs only when there is none. The switcher is looked up on each call, so
// installing one after the menu bar is built still takes effect.
void switchToDesk(ShellHost& window, int desk) {
    if (mbDeskSwitcher()) {
        mbDeskSwitcher()(window, desk);
        return;
    }
    workspace::switchToDesk(window, desk);
}

const QStringList& timeframeTokens() {
    static const QStringList tokens{QStringLiteral("VOL"), QStringLiteral("1m"),  QStringLiteral("5m"),
                                    QStringLiteral("15m"), QStringLiteral("30m"), QStringLiteral("1h"),
                                    QStringLiteral("4h"),  QStringLiteral("1D"),  QStringLiteral("1W")};
    return tokens;
}

// Returns false when there are no keyed docks, the chart cannot be opened or its dock holds no
// widget; otherwise the result is what handToPanel reports for the token.
bool switchChartTimeframe(ShellHost& window, const QString& token) {
    KeyedDocks* keyed = window.keyedDocks();
    if (!keyed)
        return false;
    ads::CDockWidget* dock = keyed->dockByStem("ChartCanvasV3");
    if (!dock) {
        // The dock is looked up again after opening, because the first lookup found nothing. If
        // opening produced no dock, the second null ends the call.
        keyed->openByStem("ChartCanvasV3");
        dock = keyed->dockByStem("ChartCanvasV3");
    }
    if (!dock)
        return false;
    // Surfaced before switching: the trader sees the chart the menu changed, also when its
    // dock had been closed.
    window.surfaceSingletonDock(dock, "chartV3");
    QWidget* content = dock->widget();
    if (!content)
        return false;
    return handToPanel(content, "setTimeframe", token);
}

// Searches by remembered English text, so it works in any display language and must be given the
// "&" marks too. Sub-menus still waiting are searched through subMenuEntries without making their
// widgets.
QAction* findEntry(QMenuBar* bar, const QString& englishText) {
    if (!bar)
        return nullptr;
    QList<QAction*> stack = bar->actions();
    while (!stack.isEmpty()) {
        // Taking from the end visits later siblings, and everything below them, before earlier
        // ones. Where two entries share a text, as the placeholders of unfilled menus do, the one
        // in the later top-level menu is returned.
        QAction* action = stack.takeLast();
        if (action->property("i18nEnglish").toString() == englishText)
            return action;
        stack += subMenuEntries(action);
    }
    return nullptr;
}

// Adds a text once; repeating a claim changes nothing. It only records the claim and does not
// touch a menu already built, so it has to precede buildMenuBar to have an effect there.
void claimEntry(AppCore& core, const QString& englishText) {
    QStringList claimed = core.property(kMbClaimedProperty).toStringList();
    if (!claimed.contains(englishText))
        claimed << englishText;
    core.setProperty(kMbClaimedProperty, claimed);
}

QStringList claimedEntries(const AppCore& core) { return core.property(kMbClaimedProperty).toStringList(); }

// Enables the entry, clears the waiting tooltip with its remembered source, and connects the
// handler. Returns null if no entry carries the text, in which case the handler is dropped. Each
// call adds a connection, so calling twice for one entry makes both handlers run on a click.
QAction* bringEntryToLife(ShellHost& window, const QString& englishText, std::function<void()> handler) {
    QAction* action = findEntry(window.menuBar(), englishText);
    if (!action)
        return nullptr;
    action->setEnabled(true);
    action->setToolTip(QString());
    action->setProperty("i18nToolTip", QVariant());
    QObject::connect(action, &QAction::triggered, &window, std::move(handler));
    return action;
}

// Like the other filler slots, this is read once during buildMenuBar. A filler set afterwards does
// not fill the menu already built, which keeps its disabled placeholder.
MenuFiller& customStudiesFiller() {
    static MenuFiller filler;
    return filler;
}

void setCustomStudiesMenuFiller(MenuFiller filler) { customStudiesFiller() = std::move(filler); }

MenuFiller& journalFiller() {
    static MenuFiller filler;
    return filler;
}

MenuFiller& brokerFiller() {
    static MenuFiller filler;
    return filler;
}

MenuFiller& toolsFiller() {
    static MenuFiller filler;
    return filler;
}

void setToolsMenuFiller(MenuFiller filler) { toolsFiller() = std::move(filler); }

void setEditMenuAdminFiller(MenuFiller filler) { editAdminFiller() = std::move(filler); }

void setJournalMenuFiller(MenuFiller filler) { journalFiller() = std::move(filler); }

// Lets fillers add entries that findEntry can find by their English text. No handler is connected
// here; the caller connects the returned action or passes it to markEntryWaiting.
QAction* addEnglishEntry(QMenu* menu, const char* englishText, const QKeySequence& key) {
    QAction* action = menu->addAction(QString::fromUtf8(englishText));
    action->setShortcut(key);
    mbRemember(action, QString::fromUtf8(englishText), nullptr, nullptr);
    return action;
}

void markEntryWaiting(QAction* action) { mbMarkWaiting(action); }

void setBrokerMenuFiller(MenuFiller filler) { brokerFiller() = std::move(filler); }

// The bar is installed on the window before it is filled, so a filler that searches
// window.menuBar() finds the new one.
void buildMenuBar(ShellHost& w) {
    auto* bar = new ShellMenuBar;
    w.setMenuBar(bar);
    QList<QMenu*> top;
    for (const char* title : topLevelTitles()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(title));
        mbRemember(menu->menuAction(), QString::fromUtf8(title), nullptr, nullptr);
        top.append(menu);
    }
    // The menus are addressed by position, so topLevelTitles() must keep its order and supply at
    // least eleven titles, indices 0 to 10. Reordering the titles alone would put entries under
    // the wrong heading; the order of the calls here does not affect where a menu stands.
    buildFileMenu(w, top[0]);
    buildEditMenu(w, top[1]);
    buildAddPanelMenu(w, top[2]);
    buildChartMenu(w, top[3]);
    if (journalFiller())
        journalFiller()(w, top[4]);
    else
        mbWaiting(top[4], kNotAvailableYet);
    if (toolsFiller())
        toolsFiller()(w, top[5]);
    else
        mbWaiting(top[5], kNotAvailableYet);
    if (brokerFiller())
        brokerFiller()(w, top[9]);
    else
        mbWaiting(top[9], kNotAvailableYet);
    if (customStudiesFiller())
        customStudiesFiller()(w, top[8]);
    else
        mbWaiting(top[8], kNotAvailableYet);
    buildPresetsMenu(w, top[6]);
    buildWindowMenu(w, top[7]);
    buildHelpMenu(w, top[10]);
    closeMenuBar(w, top[2]);
}

void registerMenus(AppCore& core) {
    // Only registers the step; the menu bar is made when the skeleton runs it for a window.
    // Claims, fillers and openers may therefore still be set up after this call, as long as they
    // are in place before that step.
    core.tables().skeleton.fill(SkeletonStep::MenuBar, [](ShellHost& w) { buildMenuBar(w); });
    // A light theme chosen before the window existed is applied again once the window is
    // finished, so every step of the switch reaches its widgets.
    core.tables().skeleton.fill(SkeletonStep::LightThemeReapply, [](ShellHost& w) {
        // The theme is read when the step runs, not at registration. The zero timer puts the
        // switch off until control returns to the event loop, and with the window as context it is
        // cancelled if the window is destroyed first.
        if (currentThemeRef() == Theme::Light)
            QTimer::singleShot(0, &w, [&w] { setUiTheme(w, true, false); });
    });
}

} // namespace quorvane::menus
