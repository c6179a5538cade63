// Named layouts and desks; see NamedLayouts.h.
#include "shell/workspace/NamedLayouts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

#include <DockManager.h>
#include <DockWidget.h>

#include "core/DockStateSanitizer.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/workspace/DeskPlacement.h"
#include "shell/workspace/DockStateRestore.h"
#include "shell/PanelCatalog.h"
#include "shell/workspace/LayoutMenus.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane::workspace {

namespace {

// Writes the docked arrangement to the settings as one group of keys per name, and rebuilds the
// window from such a group. A load runs in a fixed order: hide the docks, create the panels the
// stored state refers to, restore the state, then settle the chart, the docks the state does not
// name and the link groups. A desk is a numbered key that holds only a layout's name, so delete
// and rename also walk the desk keys to keep them in step. The current name lives in the window's
// WorkspaceSession, and the desk label is worked out from that name and the desk keys, so it has
// to be refreshed after either changes.
constexpr char kNlLayoutsGroup[] = "layouts";
// Desks run from 1 to 9; 0 is kept free so that deskSlotFor can return it for "on no desk".
constexpr int kNlDesks = 9;

QString nlDeskKey(int desk) { return QStringLiteral("desks/%1").arg(desk); }

// Looks among the window's direct children only, so a status bar nested inside some panel is not
// taken for the window's own. Without one the message is dropped.
void nlStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// Keeps the layout flag and the window's updates as they were on every way out of a load.
struct NlLoadGuard {
    ShellHost& window;
    WorkspaceSession& session;
    // The flag's value from before the load, which may already be true when the load runs inside
    // another layout operation; putting that value back keeps the outer operation marked.
    bool layout;
    bool updatesWereOn;
    ~NlLoadGuard() {
        // Updates are only ever switched back on, so a caller that had turned them off before the
        // load still finds them off.
        if (updatesWereOn)
            window.setUpdatesEnabled(true);
        window.update();
        session.layoutInProgress = layout;
    }
};

// A built-in layout's panel: its dock is made only when the slot is empty; `area` < 0 leaves a
// new dock unplaced (surfacing places it), otherwise it goes to that side.
ads::CDockWidget* nlBuiltinDock(ShellHost& w, const char* stem, int area, const char* key) {
    KeyedDocks* keyed = w.keyedDocks();
    const PanelRow* row = keyed ? keyed->rowByStem(stem) : nullptr;
    if (!keyed || !row || !w.dockManager())
        return nullptr;
    bool created = false;
    ads::CDockWidget* dock = keyed->ensureSlot(*row, &created);
    if (!dock)
        return nullptr;
    // Only a dock made by this call is added to a side. One that already existed keeps its place,
    // so applying the same layout twice does not move a panel the user has dragged elsewhere.
    if (created && area >= 0)
        w.dockManager()->addDockWidget(ads::DockWidgetArea(area), dock);
    w.surfaceSingletonDock(dock, key);
    return dock;
}

void nlOpener(ShellHost& w, const char* stem) {
    KeyedDocks* keyed = w.keyedDocks();
    const PanelRow* row = keyed ? keyed->rowByStem(stem) : nullptr;
    if (!keyed || !row)
        return;
    // Opening through the slot would bring an existing dock forward; a built-in layout leaves
    // a dock that already exists, open or closed, as it is.
    if (!keyed->dock(*row))
        keyed->open(*row);
}

void nlMakeCurrent(ads::CDockWidget* dock) {
    if (dock)
        dock->setAsCurrentTab();
}

// A separator makes the settings store read the name as nested groups.
bool nlNestsGroups(const QString& name) {
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

QString nlCompactJson(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

const QStringList& builtinLayoutNames() {
    static const QStringList names{QStringLiteral("Trading"), QStringLiteral("Research"), QStringLiteral("Orderflow")};
    return names;
}

// The match is exact: "Trading" is built in, "trading" is not.
bool isBuiltinLayoutName(const QString& name) { return builtinLayoutNames().contains(name, Qt::CaseSensitive); }

// The tests run in order and the first that fails supplies the message. Trimming serves only the
// blank test; the length counts the name as given, outer spaces included, in UTF-16 units, so 64
// units pass and 65 are refused.
QString layoutNameRefusal(const QString& name) {
    if (name.trimmed().isEmpty())
        return tr_("A layout needs a name.");
    if (nlNestsGroups(name))
        return tr_("Layout names cannot contain \"/\" or \"\\\".");
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return tr_("Layout names cannot contain tabs or line breaks.");
    if (name.size() > kMaxLayoutNameLength)
        return tr_("Layout names can be at most %1 characters long.").arg(kMaxLayoutNameLength);
    return QString();
}

QStringList savedLayouts() {
    QSettings& store = livesettings::writer();
    // The store is reached by reference and outlives this call, so the group opened here must be
    // closed again, or later keys used on it would land under "layouts".
    store.beginGroup(QLatin1String(kNlLayoutsGroup));
    const QStringList names = store.childGroups();
    store.endGroup();
    return names;
}

// Compares against the listed names instead of asking the store for the key, because some settings
// backends ignore case and would report "Day" as present when only "day" is stored.
bool layoutExists(const QString& name) { return !name.isEmpty() && savedLayouts().contains(name, Qt::CaseSensitive); }

// Writes the keys that loadLayout reads back, so the two must change together. The session's
// current name is left as it was.
bool saveLayout(ShellHost& window, const QString& name) {
    if (name.isEmpty())
        return false;
    if (const QString refusal = layoutNameRefusal(name); !refusal.isEmpty()) {
        logFormatted(LogLevel::Warn, "saveLayout: \"{}\" refused ({})", name.toStdString(), refusal.toStdString());
        return false;
    }
    ads::CDockManager* manager = window.dockManager();
    QSettings store;
    store.beginGroup(QLatin1String(kNlLayoutsGroup) + QLatin1Char('/') + name);
    // Without a dock manager an empty state is stored, which makes loadLayout skip its restore
    // step.
    store.setValue(QStringLiteral("dockState"), manager ? sanitizeDockStateBlob(manager->saveState(0)) : QByteArray());
    store.setValue(QStringLiteral("mainState"), window.saveState(0));
    store.setValue(QStringLiteral("geometry"), window.saveGeometry());
    QList<QString> visible;
    // The keys collected here are the ones loadLayout passes to dispatchOpenPanel before it
    // restores the state.
    window.panelLedger(nullptr, &visible);
    store.setValue(QStringLiteral("openPanels"), QStringList(visible));
    store.setValue(QStringLiteral("extraPanels"), serializeExtraPanels(window));
    store.setValue(QStringLiteral("openedAside"), openedAsideMarks(window));
    // Only docks outside group 1 are written: with A in group 3 and B in group 1 the text holds
    // just A with 3, and the loader reads the absent B as 1. When no dock qualifies, "{}" is still
    // stored, and that differs from a missing key: "{}" sends every dock back to group 1, a
    // missing key leaves the groups alone.
    if (LinkGroupManager* groups = window.linkGroups(); groups && manager) {
        QJsonObject members;
        const QMap<QString, ads::CDockWidget*> docks = manager->dockWidgetsMap();
        for (auto it = docks.cbegin(); it != docks.cend(); ++it)
            if (groups->dockGroups.contains(it.key()) && groups->dockGroups.value(it.key()) != 1)
                members.insert(it.key(), groups->dockGroups.value(it.key()));
        store.setValue(QStringLiteral("linkGroups"), nlCompactJson(members));
    }
    store.endGroup();
    store.sync();
    rebuildLayoutsMenu(window);
    nlStatus(window, tr_("Layout \"%1\" saved").arg(name), 3000);
    return true;
}

// An unknown name returns before anything is touched. True means that the layout was found and
// worked through; with an empty dock state the restore is skipped and the result is still true.
bool loadLayout(ShellHost& window, const QString& name) {
    if (!layoutExists(name))
        return false;
    WorkspaceSession& session = WorkspaceSession::of(window);
    // Built before the two assignments below, so that it records the earlier values and not the
    // ones set for the load.
    NlLoadGuard guard{window, session, session.layoutInProgress, window.updatesEnabled()};
    window.setUpdatesEnabled(false);
    session.layoutInProgress = true;
    leavePreset(window);
    hideAllDocks(window);

    QSettings store;
    store.beginGroup(QLatin1String(kNlLayoutsGroup) + QLatin1Char('/') + name);
    ads::CDockManager* manager = window.dockManager();

    // Extra instances first, under their stored names (the shared counter is raised past them).
    recreateExtraPanelsFromJson(window, store.value(QStringLiteral("extraPanels")).toString());
    // The panels have to exist before restoreState, since the dock manager can only place docks
    // already registered with it.
    for (const QString& key : store.value(QStringLiteral("openPanels")).toStringList())
        window.dispatchOpenPanel(key);

    const PreparedDockState prepared =
        prepareDockState(store.value(QStringLiteral("dockState")).toByteArray(), QStringLiteral("loadLayout"));
    // Everything after this works on the converted state, not on the stored bytes, so the docks
    // created, restored and compared by name all come from the same data.
    const QByteArray state = classicChartSlotToV3(prepared.state);
    window.ensureKitchenSinkDockForState(state);
    if (!state.isEmpty() && manager) {
        manager->restoreState(state, 0);
        restoreOpenedAsideMarks(window, store.value(QStringLiteral("openedAside")).toString());
    }

    // The chart is always shown after a load.
    ads::CDockWidget* chart = nullptr;
    if (KeyedDocks* keyed = window.keyedDocks()) {
        // A missing chart is created and surfaced, a closed one is reopened, and one that the
        // restore left open is not touched. The pointer is also needed below, where the chart is
        // spared from closing.
        chart = keyed->dockByStem("ChartCanvasV3");
        if (!chart) {
            if (const PanelRow* row = keyed->rowByStem("ChartCanvasV3")) {
                bool created = false;
                chart = keyed->ensureSlot(*row, &created);
                window.surfaceSingletonDock(chart, "chartV3");
            }
        } else if (chart->isClosed()) {
            chart->toggleView(true);
        }
    }

    // Docks the state does not name were not part of the layout.
    if (!state.isEmpty() && manager) {
        const QSet<QString> named = dockStateWidgetNames(state);
        // An empty set means that no names were found in the state; going on would then close
        // every open dock except the chart.
        if (!named.isEmpty())
            for (ads::CDockWidget* d : manager->dockWidgetsMap())
                if (d && !d->isClosed() && d != chart && !named.contains(d->objectName()))
                    d->toggleView(false);
    }

    const QString linkText = store.value(QStringLiteral("linkGroups")).toString();
    // Layouts without stored link groups leave the docks' present groups as they are.
    if (LinkGroupManager* groups = window.linkGroups(); groups && manager && !linkText.isEmpty()) {
        const QJsonObject members = QJsonDocument::fromJson(linkText.toUtf8()).object();
        const QMap<QString, ads::CDockWidget*> docks = manager->dockWidgetsMap();
        // The layout names only the docks outside Amber: every other dock goes back to Amber, or
        // a colour given on another desk stays on a dock this layout saved as following the
        // global symbol.
        for (auto it = docks.cbegin(); it != docks.cend(); ++it) {
            int group = 1;
            if (const auto saved = members.constFind(it.key()); saved != members.constEnd()) {
                const double v = saved.value().toDouble(1.0);
                // Only a whole number is accepted as a group. A stored 3 gives 3; 2.5 becomes 2 as
                // an integer, no longer matches and falls back to 1; a text "3" is not a number in
                // JSON and gives 1 as well.
                group = saved.value().isDouble() && v == double(int(v)) ? int(v) : 1;
            } else if (groups->groupOf(it.key()) == 1) {
                // Neither named by the layout nor outside group 1, so there is nothing to change.
                continue;
            }
            if (it.value())
                applyLinkGroup(groups, it.value(), group);
        }
    }
    store.endGroup();

    // Runs from the event loop after this function has returned, when the guard has already
    // restored the updates and the flag. The window is the timer's context object, so the call is
    // dropped if the window is destroyed within the 50 ms.
    QTimer::singleShot(50, Qt::PreciseTimer, &window,
                       [w = &window] { sweepDegenerateDocks(*w, QStringLiteral("loadLayout")); });
    // Set before the label is refreshed, because updateDeskLabel reads it to find the desk.
    session.currentLayoutName = name;
    updateDeskLabel(window);
    nlStatus(window, tr_("Layout \"%1\" loaded").arg(name), 3000);
    return true;
}

// Removes the stored group first, then the desk keys that name it, and last the session's current
// name if it was this one. The window's docks stay as they are.
void deleteLayout(ShellHost& window, const QString& name) {
    {
        QSettings store;
        // Only a separator stops a delete: a stored name that a new layout could no longer take
        // (too long, a tab from an older version or an imported desk) can still be removed.
        if (!name.isEmpty() && !nlNestsGroups(name)) {
            store.beginGroup(QLatin1String(kNlLayoutsGroup));
            // An empty key would make QSettings remove everything in the open group, that is,
            // every saved layout; the test for an empty name above prevents this.
            store.remove(name);
            store.endGroup();
        }
        if (layoutExists(name))
            logFormatted(LogLevel::Warn, "deleteLayout: \"{}\" SURVIVED remove()", name.toStdString());
        for (int desk = 1; desk <= kNlDesks; ++desk)
            if (store.value(nlDeskKey(desk)).toString() == name)
                store.remove(nlDeskKey(desk));
        store.sync();
    }
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (!name.isEmpty() && session.currentLayoutName == name) {
        session.currentLayoutName.clear();
        updateDeskLabel(window);
    }
    rebuildLayoutsMenu(window);
}

// Both names are trimmed before they are compared, so renaming "A" to " A " counts as no change
// and returns false.
bool renameLayout(ShellHost& window, const QString& oldName, const QString& newName) {
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    if (from.isEmpty() || to.isEmpty() || from == to)
        return false;
    if (!layoutExists(from)) {
        logFormatted(LogLevel::Warn, "renameLayout: \"{}\" not found", from.toStdString());
        return false;
    }
    if (const QString refusal = layoutNameRefusal(to); !refusal.isEmpty()) {
        logFormatted(LogLevel::Warn, "renameLayout: \"{}\" refused ({})", to.toStdString(), refusal.toStdString());
        return false;
    }
    QSettings store;
    const QString fromGroup = QLatin1String(kNlLayoutsGroup) + QLatin1Char('/') + from;
    const QString toGroup = QLatin1String(kNlLayoutsGroup) + QLatin1Char('/') + to;
    // QSettings cannot rename a group, so the values are held in memory while the target is
    // cleared and written.
    QMap<QString, QVariant> values;
    store.beginGroup(fromGroup);
    for (const QString& key : store.allKeys())
        values.insert(key, store.value(key));
    store.endGroup();
    // The target is replaced whole: a key only the old target had must not survive the rename.
    store.remove(toGroup);
    store.beginGroup(toGroup);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.endGroup();
    // The new group is flushed before the old one is removed, so an interruption between the two
    // leaves two copies and not none.
    store.sync();
    store.remove(fromGroup);
    // The desks follow the layout, so Ctrl+n keeps loading it under its new name; a desk that
    // held the replaced target no longer points at anything it chose.
    for (int desk = 1; desk <= kNlDesks; ++desk) {
        // With the old name on desk 2 and the replaced target on desk 5, desk 2 now holds the new
        // name and desk 5 is emptied, so the layout does not end up on both.
        const QString held = store.value(nlDeskKey(desk)).toString();
        if (held == from)
            store.setValue(nlDeskKey(desk), to);
        else if (held == to)
            store.remove(nlDeskKey(desk));
    }
    store.sync();
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (session.currentLayoutName == from)
        session.currentLayoutName = to;
    updateDeskLabel(window);
    rebuildLayoutsMenu(window);
    return true;
}

// Adds to what is already on screen: no dock is hidden first, and the session's current name does
// not change.
void applyBuiltinLayout(ShellHost& window, const QString& name) {
    constexpr int kRight = ads::RightDockWidgetArea;
    constexpr int kBottom = ads::BottomDockWidgetArea;
    if (name == QLatin1String("Trading")) {
        // With -1 a newly made chart is not docked here; surfaceSingletonDock places it.
        ads::CDockWidget* chart = nlBuiltinDock(window, "ChartCanvasV3", -1, "chartV3");
        nlBuiltinDock(window, "FootprintV2", kRight, "footprintV2");
        nlBuiltinDock(window, "TpoV2", kRight, "tpoV2");
        nlBuiltinDock(window, "DomV2", kRight, "domV2");
        nlBuiltinDock(window, "TimeSales", kRight, "timeSales");
        // Done last, since opening the other panels may have brought another tab to the front of
        // the chart's area.
        nlMakeCurrent(chart);
    } else if (name == QLatin1String("Research")) {
        ads::CDockWidget* news = nlBuiltinDock(window, "NewsFeed", kBottom, "newsFeed");
        nlOpener(window, "EconCalendar");
        nlOpener(window, "Scanner");
        nlOpener(window, "SectorHeatmap");
        nlOpener(window, "SymbolQuote");
        nlMakeCurrent(news);
    } else if (name == QLatin1String("Orderflow")) {
        ads::CDockWidget* footprint = nlBuiltinDock(window, "FootprintV2", kRight, "footprintV2");
        nlBuiltinDock(window, "DomV2", kRight, "domV2");
        nlBuiltinDock(window, "TimeSales", kRight, "timeSales");
        nlOpener(window, "Alerts");
        nlOpener(window, "SymbolQuote");
        nlMakeCurrent(footprint);
    }
    nlStatus(window, tr_("Applied \"%1\" preset").arg(name), 3000);
}

// A number out of range gives the same empty result as a desk with nothing assigned, so callers
// need only one test.
QString deskLayoutName(int desk) {
    if (desk < 1 || desk > kNlDesks)
        return QString();
    return livesettings::value(nlDeskKey(desk)).toString();
}

int deskSlotFor(const QString& name) {
    // A free desk also reads as an empty string, so without this test an empty name would match
    // the first free desk.
    if (name.isEmpty())
        return 0;
    for (int desk = 1; desk <= kNlDesks; ++desk)
        if (deskLayoutName(desk) == name)
            return desk;
    return 0;
}

// After this a layout sits on one desk only: with "A" on desk 2, assigning it to desk 5 removes
// desks/2 and writes desks/5. Whatever desk 5 held before is overwritten.
void assignCurrentDesk(ShellHost& window, int desk) {
    if (desk < 1 || desk > kNlDesks)
        return;
    const QString current = currentLayoutName(window);
    if (current.isEmpty()) {
        ToastManager::instance().push(ToastManager::Warn, tr_("No layout to assign"),
                                      tr_("Save this arrangement under My Layouts first, then assign it to a desk."));
        return;
    }
    {
        QSettings store;
        for (int other = 1; other <= kNlDesks; ++other)
            if (other != desk && store.value(nlDeskKey(other)).toString() == current)
                store.remove(nlDeskKey(other));
        store.setValue(nlDeskKey(desk), current);
        store.sync();
    }
    updateDeskLabel(window);
    rebuildLayoutsMenu(window);
    ToastManager::instance().push(ToastManager::Info, tr_("Desk %1 → %2").arg(desk).arg(current),
                                  tr_("Ctrl+%1 switches to it from anywhere.").arg(desk));
}

void switchToDesk(ShellHost& window, int desk) {
    const QString name = deskLayoutName(desk);
    if (name.isEmpty()) {
        ToastManager::instance().push(ToastManager::Info, tr_("Desk %1 is empty").arg(desk),
                                      tr_("Presets ▸ My Layouts ▸ Assign Current to Desk."));
        return;
    }
    // Choosing the desk already in use does nothing, so changes made to the arrangement since it
    // was loaded are not thrown away.
    if (name != currentLayoutName(window))
        loadLayout(window, name);
}

// The label is hidden when no layout is current and also when the current one is on no desk, as
// deskSlotFor returns 0 in both cases.
void updateDeskLabel(ShellHost& window) {
    QLabel* label = window.deskLabel();
    if (!label)
        return;
    const QString current = currentLayoutName(window);
    const int desk = deskSlotFor(current);
    if (desk == 0) {
        label->hide();
        return;
    }
    showLocaleText(label,
                   LocaleText([a0 = desk, a1 = current.toUpper()] { return tr_("DESK %1 · %2").arg(a0).arg(a1); }));
    label->show();
}

QString currentLayoutName(ShellHost& window) { return WorkspaceSession::of(window).currentLayoutName; }

// Changes the name alone; the desk label keeps its old text until updateDeskLabel is called.
void setCurrentLayoutName(ShellHost& window, const QString& name) {
    WorkspaceSession::of(window).currentLayoutName = name;
}

} // namespace quorvane::workspace
