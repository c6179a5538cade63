// The frame around every preset (flags kept and restored on every way out, every dock closed,
// the steps, the menu checks, the deferred proportion passes and thumbnail) and the sizing
// passes that give the hero column and the bottom rail their share.
#include "shell/workspace/WorkspacePresetApply.h"

#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockSplitter.h>
#include <DockWidget.h>

#include <algorithm>
#include <cmath>

#include "core/DockStateSanitizer.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "core/WorkspacePresets.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/AppCore.h"
#include "shell/PanelCatalog.h"
#include "shell/PanelSlot.h"
#include "shell/windows/WorkspaceTemplatesDialog.h"
#include "shell/windows/wireframe.h"
#include "shell/workspace/PresetArrangements.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane::workspace {

namespace {

// A window panel's row by its dock's object name.
const PanelRow* wpaRowByObjectName(ShellHost& w, const QString& name) {
    const PanelRow* row = w.core()->panels().findByObjectName(name);
    // A row without an opener counts as not found, because presetDock would have nothing to open
    // it with; the caller then falls back to a plain lookup by object name.
    return row && row->opener ? row : nullptr;
}

void wpaStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// Restores the preset frame's flags on every way out.
struct WpaFlagGuard {
    // These hold the values from before the preset. The panel docks' own flag has no saved copy
    // here: it is set from the saved dockOnDemand, just as applyPreset sets both from one value.
    WorkspaceSession& session;
    PanelDocks* docks;
    bool layout;
    bool onDemand;
    ~WpaFlagGuard() {
        session.layoutInProgress = layout;
        session.dockOnDemand = onDemand;
        if (docks)
            docks->setHiddenPresetBuild(onDemand);
    }
};

// The chart canvas lives above this floor; its settings are reached through its slots.
void wpaApplyChartSettings(QWidget* body, const QString& settings) {
    // The chart is recognised by its volume profile slot alone; the other settings are then
    // invoked by name on that same object.
    QObject* chart = panelSlotOwner(body, "setVolumeProfileEnabled", "bool");
    if (!chart)
        return;
    // The text is a comma list of key=value pairs. "tf=5m,vp=1" calls setTimeframe with "5m" and
    // turns the volume profile on. Only the value "1" means on, so "vp=0" and a bare "vp" both
    // turn it off. An unknown key is skipped, and a setting that isn't listed keeps its state.
    for (const QString& item : settings.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString value = item.section(QLatin1Char('='), 1);
        const bool on = value == QLatin1String("1");
        if (key == QLatin1String("tf"))
            QMetaObject::invokeMethod(chart, "setTimeframe", Qt::DirectConnection, Q_ARG(QString, value));
        else if (key == QLatin1String("vp"))
            QMetaObject::invokeMethod(chart, "setVolumeProfileEnabled", Qt::DirectConnection, Q_ARG(bool, on));
        else if (key == QLatin1String("gex"))
            QMetaObject::invokeMethod(chart, "setGexEnabled", Qt::DirectConnection, Q_ARG(bool, on));
        else if (key == QLatin1String("heat"))
            QMetaObject::invokeMethod(chart, "setHeatmapEnabled", Qt::DirectConnection, Q_ARG(bool, on));
    }
}

// The desks that pick a symbol: a fixed one, a perpetual unless one is shown, or a stock
// unless a stock is shown (a futures root, a perpetual or nothing is replaced).
void wpaApplySymbol(ShellHost& w, const PresetStep& step) {
    SymbolBus* bus = w.symbolBus();
    if (!bus)
        return;
    // For a Symbol step the fields carry other meanings than usual: dock holds the rule ("perp",
    // "equity" or something else) and target holds the symbol to set.
    const QString rule = QString::fromLatin1(step.dock);
    const QString wanted = QString::fromLatin1(step.target);
    const QString current = bus->symbol();
    if (rule == QLatin1String("perp")) {
        if (!current.contains(QLatin1String("PERP")))
            bus->setSymbol(wanted);
        return;
    }
    if (rule == QLatin1String("equity")) {
        // Roots are compared with the whole symbol after trimming and upper-casing. " es " becomes
        // "ES" and is replaced, while "ESTC" is kept although it starts with a root.
        static const QStringList roots{"ES", "NQ", "YM", "RTY", "CL", "GC", "SI", "ZB", "ZN", "6E", "6J", "HG"};
        const QString s = current.trimmed().toUpper();
        if (s.isEmpty() || s.contains(QLatin1String("PERP")) || roots.contains(s))
            bus->setSymbol(wanted);
        return;
    }
    // Any other rule text means a fixed symbol, set whatever is shown now.
    bus->setSymbol(wanted);
}

// The market board lives above this floor; its board preset is chosen through its slot.
void wpaOpenBoard(ShellHost& w, const PresetStep& step) {
    // The board is looked up without the opener, so a window panel used here has to be opened by
    // an earlier step of the arrangement.
    ads::CDockWidget* dock = presetDock(w, step.dock, false);
    handToPanel(dock ? dock->widget() : nullptr, "openOnPreset", QString::fromLatin1(step.target));
}

void wpaRunStep(ShellHost& w, const PresetStep& step) {
    ads::CDockManager* manager = w.dockManager();
    // Steps that don't place a dock return early, before the shared lookup further down. That
    // matters for Symbol, whose dock field is a rule and not a dock reference.
    if (step.op == PresetOp::Collapse) {
        collapseEmptyDockAreas(w);
        return;
    }
    if (step.op == PresetOp::Symbol) {
        wpaApplySymbol(w, step);
        return;
    }
    if (step.op == PresetOp::Board) {
        wpaOpenBoard(w, step);
        return;
    }
    // A scanner step needs both fields, the key after the eight characters of "scanner:" and the
    // target text, whereas presetDock takes just the reference. So opening one is done here; later
    // steps can find the same dock through presetDock.
    if (step.op == PresetOp::Open && QByteArray(step.dock).startsWith("scanner:")) {
        if (KeyedDocks* keyed = w.keyedDocks())
            keyed->openScannerPreset(QString::fromLatin1(step.dock + 8), QString::fromUtf8(step.target));
        return;
    }
    if (step.op == PresetOp::Chart) {
        if (ads::CDockWidget* dock = presetDock(w, step.dock, false))
            wpaApplyChartSettings(dock->widget(), QString::fromLatin1(step.target));
        return;
    }
    // Only Open may use a panel's opener. Every other placing step works on a dock that can
    // already be found, so the order of steps in an arrangement matters: a step whose dock is
    // missing is skipped silently.
    ads::CDockWidget* dock = presetDock(w, step.dock, step.op == PresetOp::Open);
    if (!dock || !manager)
        return;
    switch (step.op) {
    case PresetOp::Open:
        // The lookup above has already opened the panel, so nothing is left to do.
        break;
    case PresetOp::Side:
        manager->addDockWidget(ads::DockWidgetArea(step.area), dock);
        break;
    case PresetOp::Rel: {
        ads::CDockWidget* target = presetDock(w, step.target, false);
        // With no target area the library docks the panel against the whole container instead of
        // beside one panel, so the step still places it.
        ads::CDockAreaWidget* area = target ? target->dockAreaWidget() : nullptr;
        manager->addDockWidget(ads::DockWidgetArea(step.area), dock, area);
        break;
    }
    case PresetOp::Onto: {
        ads::CDockWidget* target = presetDock(w, step.target, false);
        // When the target has no area to share, the panel goes to the centre rather than being
        // left out of the arrangement.
        if (ads::CDockAreaWidget* area = target ? target->dockAreaWidget() : nullptr)
            manager->addDockWidgetTabToArea(dock, area);
        else
            manager->addDockWidget(ads::CenterDockWidgetArea, dock);
        break;
    }
    case PresetOp::Current:
        dock->setAsCurrentTab();
        break;
    case PresetOp::Shown:
        dock->toggleView(true);
        break;
    case PresetOp::ShownRaised:
        // The view has to be opened first, since the library's raise does nothing for a closed
        // dock.
        dock->toggleView(true);
        dock->raise();
        break;
    // These four have returned above; they are listed so that the switch names them.
    case PresetOp::Collapse:
    case PresetOp::Chart:
    case PresetOp::Symbol:
    case PresetOp::Board:
        break;
    }
}

void wpaCaptureThumbnail(ShellHost& w, const QString& id) {
    WorkspaceSession* session = WorkspaceSession::find(w);
    ads::CDockManager* manager = w.dockManager();
    // This runs from a timer, so the desk may have changed since the preset was applied. The
    // picture is taken only while that preset is still the active one and start-up is complete;
    // otherwise another layout would be stored under this id.
    if (!manager || !session || !w.isStartupComplete() || session->activePresetId != id)
        return;
    // One cleaned state feeds both the stored blob and the menu icon, so the two show the same
    // layout.
    const QByteArray state = sanitizeDockStateBlob(manager->saveState(0));
    wireframe::storeCapturedBlob(id, state);
    if (QAction* action = session->presetActions.value(id))
        action->setIcon(wireframe::pixmapForDockState(state, QSize(16, 10), w.devicePixelRatioF()));
}

// The docking library's own splitters: a panel's splitter (the sound lab's library beside its
// event table) lies below the manager too, and has no dock areas, so it would be taken for an empty
// column, hidden, and the panel would open blank.
QList<QSplitter*> wpaSplitters(ShellHost& w) {
    ads::CDockManager* manager = w.dockManager();
    QList<QSplitter*> splitters;
    if (manager)
        for (ads::CDockSplitter* s : manager->findChildren<ads::CDockSplitter*>())
            splitters.append(s);
    return splitters;
}

// Looks through nested splitters for an area with at least one open dock. It goes by open docks
// and not by visibility, so it also finds an open panel below a splitter that is hidden at the
// moment. Any widget that is neither a dock area nor a splitter counts as not open.
bool wpaHasOpenArea(QWidget* widget) {
    if (auto* area = qobject_cast<ads::CDockAreaWidget*>(widget))
        return area->openDockWidgetsCount() > 0;
    if (auto* splitter = qobject_cast<QSplitter*>(widget)) {
        for (int i = 0; i < splitter->count(); ++i)
            if (wpaHasOpenArea(splitter->widget(i)))
                return true;
    }
    return false;
}

} // namespace

ads::CDockWidget* presetDock(ShellHost& w, const char* ref, bool open) {
    if (!ref || !w.dockManager())
        return nullptr;
    // The prefix decides who resolves the reference: "catalog:", "scanner:" and "extra:" go to
    // their own sources, and text without a prefix is a dock's object name. The first two prefixes
    // are both eight characters long, hence mid(8).
    const QString text = QString::fromUtf8(ref);
    if (text.startsWith(QLatin1String("catalog:")))
        return w.panelDocks() ? w.panelDocks()->catalogDock(text.mid(8)) : nullptr;
    if (text.startsWith(QLatin1String("scanner:")))
        return w.keyedDocks() ? w.keyedDocks()->scannerPresetDock(text.mid(8)) : nullptr;
    if (text.startsWith(QLatin1String("extra:"))) {
        // An extra reference needs exactly three parts after the prefix: "extra:a:b:c" splits into
        // four and passes a, b and c on. A part containing a colon of its own would make five and
        // yield null.
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 4)
            return nullptr;
        return extraInstance(w, parts[1], parts[2], parts[3]);
    }
    if (open) {
        // Without a matching row that has an opener, the code falls through to the dock manager,
        // which finds a dock only if it is already registered.
        if (const PanelRow* row = wpaRowByObjectName(w, text); row && w.keyedDocks()) {
            w.keyedDocks()->open(*row);
            return w.keyedDocks()->dock(*row);
        }
    }
    return w.dockManager()->findDockWidget(text);
}

void hideAllDocks(ShellHost& w) {
    ads::CDockManager* manager = w.dockManager();
    if (!manager)
        return;
    // The docks are closed but stay registered, so the steps that follow can still find them by
    // name and show them again.
    for (ads::CDockWidget* d : manager->dockWidgetsMap())
        if (d)
            d->toggleView(false);
}

void applyPreset(ShellHost& w, const QString& id) {
    WorkspaceSession& session = WorkspaceSession::of(w);
    PanelDocks* docks = w.panelDocks();
    // The guard copies the flags, so it must stand before the assignments below; placed after them
    // it would restore the preset's own values.
    WpaFlagGuard guard{session, docks, session.layoutInProgress, session.dockOnDemand};
    session.layoutInProgress = true;
    // A preset applied while the window isn't visible is built with docks on demand; the panel
    // docks get the same value.
    session.dockOnDemand = !w.isVisible();
    if (docks)
        docks->setHiddenPresetBuild(session.dockOnDemand);
    hideAllDocks(w);

    const QByteArray key = id.toUtf8();
    const PresetArrangement* arrangement = findPresetArrangement(key.constData());
    // An unknown id leaves the desk with a centred chart instead of nothing, as every dock has
    // just been closed. It returns before activePresetId is set, so this id gets no sizing passes
    // and no picture.
    if (!arrangement) {
        logFormatted(LogLevel::Warn, "preset: unknown id '{}' — falling back to the chart", id.toStdString());
        w.openPanelByOpener("onAddChartCanvasV3Panel");
        if (ads::CDockWidget* chart =
                w.dockManager() ? w.dockManager()->findDockWidget(QStringLiteral("chartCanvasV3")) : nullptr) {
            w.dockManager()->addDockWidget(ads::CenterDockWidgetArea, chart);
            chart->setAsCurrentTab();
        }
        return;
    }
    for (const PresetStep& step : arrangement->steps)
        wpaRunStep(w, step);

    // Set before the timers are armed, because each one compares its own id with this one when it
    // fires. The menu checks are drawn from it too.
    session.activePresetId = id;
    highlightActivePreset(w);
    collapseEmptyDockSplitters(w);
    // Each pass sizes the arrangement it was armed for; a later preset that is already the
    // active one by then makes these passes moot, so they stand down.
    for (int ms : {60, 320}) {
        // Counts passes still to come: raised when one is armed and lowered when its timer fires,
        // even if that pass then stands down. If preset B follows A within 60 ms, both of A's
        // timers lower the count but size nothing, and B's two do the sizing.
        ++session.proportionPassesArmed;
        QTimer::singleShot(ms, Qt::PreciseTimer, &w, [win = &w, id] {
            WorkspaceSession* s = WorkspaceSession::find(*win);
            if (s)
                --s->proportionPassesArmed;
            if (s && s->activePresetId == id) {
                applyPresetProportions(*win, id);
                s->lastProportionPreset = id;
                ++s->proportionPasses;
            }
        });
    }
    // 700 ms lies after both sizing passes at 60 and 320 ms, so the picture shows the proportions
    // they set.
    QTimer::singleShot(700, Qt::PreciseTimer, &w, [win = &w, id] { wpaCaptureThumbnail(*win, id); });
    // The id itself serves as the title when the preset list has no entry for it.
    QString title = id;
    for (const WorkspacePresetDef& p : workspacePresets())
        if (id == QLatin1String(p.id))
            title = tr_(p.title);
    wpaStatus(w, tr_("Applied \"%1\" workspace").arg(title), 3000);
}

void applyPresetProportions(ShellHost& w, const QString& id) {
    // Order matters: balancing rewrites the sizes of every horizontal dock splitter with two or
    // more children, so the hero share has to come after it or it would be lost. A preset without
    // a proportion row keeps the balanced columns.
    collapseEmptyDockAreas(w);
    collapseEmptyDockSplitters(w);
    balanceColumnSplitters(w);
    for (const PresetProportion& row : presetProportions()) {
        if (id != QLatin1String(row.id))
            continue;
        setHeroColumnWidth(presetDock(w, row.hero, false), row.heroShare);
        if (row.rail)
            setBottomRailHeight(presetDock(w, row.rail, false), row.railShare);
        return;
    }
}

void setHeroColumnWidth(ads::CDockWidget* dock, double share) {
    ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr;
    if (!area)
        return;
    // Columns can be nested, so the walk up to the window notes every horizontal splitter on the
    // way, with the position of the branch that holds the dock. child trails one step behind p
    // because indexOf knows only direct children.
    QList<QPair<QSplitter*, int>> levels;
    QWidget* child = area;
    for (QWidget* p = area->parentWidget(); p; child = p, p = p->parentWidget()) {
        auto* s = qobject_cast<QSplitter*>(p);
        if (s && s->orientation() == Qt::Horizontal && s->count() >= 2)
            levels.append({s, s->indexOf(child)});
        if (p->isWindow())
            break;
    }
    if (levels.isEmpty())
        return;
    // The share is of the full width, and nested levels multiply, so each level gets the n-th
    // root. With share 0.25 and two levels each gives 0.5, and 0.5 × 0.5 is 0.25 again; with one
    // level it is the share itself.
    const double perLevel = std::pow(share, 1.0 / double(levels.size()));
    for (const auto& [s, index] : levels) {
        if (index < 0)
            continue;
        // The splitter treats these sizes as proportions, so the floor of 1200 gives usable
        // numbers before the window is laid out. At 0.5 with three children the hero gets 600 and
        // the others 300 each.
        const int width = std::max(s->width(), 1200);
        const int hero = int(perLevel * width);
        const int other = (width - hero) / (s->count() - 1);
        QList<int> sizes(s->count(), other);
        sizes[index] = hero;
        s->setSizes(sizes);
    }
}

void setBottomRailHeight(ads::CDockWidget* dock, double share) {
    ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr;
    if (!area)
        return;
    QWidget* child = area;
    for (QWidget* p = area->parentWidget(); p; child = p, p = p->parentWidget()) {
        auto* s = qobject_cast<QSplitter*>(p);
        if (s && s->orientation() == Qt::Vertical && s->count() >= 2) {
            // Unlike the hero width, only the nearest vertical splitter with two or more children
            // is sized, and the walk ends there. At a height of 900, a share of 0.25 and three
            // rows, the rail gets 225 and the other two 337 each.
            const int index = s->indexOf(child);
            if (index < 0)
                return;
            const int height = std::max(s->height(), 900);
            const int rail = int(share * height);
            QList<int> sizes(s->count(), (height - rail) / (s->count() - 1));
            sizes[index] = rail;
            s->setSizes(sizes);
            return;
        }
        if (p->isWindow())
            return;
    }
}

void setShareOfColumn(ads::CDockWidget* dock, double share) {
    QWidget* child = dock ? dock->dockAreaWidget() : nullptr;
    for (QWidget* p = child ? child->parentWidget() : nullptr; p && !p->isWindow(); child = p, p = p->parentWidget()) {
        auto* s = qobject_cast<QSplitter*>(p);
        if (!s || s->orientation() != Qt::Vertical)
            continue;
        // Hidden rows take no space, so they must not count in the division. With four rows of
        // which three are shown, a height of 1000 and a share of 0.5, the dock gets 500 and the
        // other two shown rows 250 each. isVisibleTo asks about the row itself, so it works before
        // the window is on screen.
        int shown = 0;
        for (int i = 0; i < s->count(); ++i)
            shown += s->widget(i)->isVisibleTo(s) ? 1 : 0;
        const int index = s->indexOf(child);
        // A column with a single shown row has nothing to share, so the search goes on to the next
        // one further out. This also keeps shown - 1 from being zero.
        if (shown < 2 || index < 0)
            continue;
        // Sizes of a window not yet laid out are only proportions: a tall total keeps them from
        // being bent by the rows' least heights.
        const int total = std::max(s->height(), 900);
        const int own = int(share * total);
        QList<int> sizes(s->count(), (total - own) / (shown - 1));
        sizes[index] = own;
        s->setSizes(sizes);
        return;
    }
}

// Counts the columns side by side in a subtree. A vertical splitter is one column whatever its
// rows contain, as is a plain area. A horizontal splitter holding an area, a vertical splitter and
// a horizontal pair counts 1 + 1 + 2 = 4.
int adsLeafColumns(QWidget* widget) {
    auto* s = qobject_cast<QSplitter*>(widget);
    if (!s || s->count() == 0 || s->orientation() == Qt::Vertical)
        return 1;
    int n = 0;
    for (int i = 0; i < s->count(); ++i)
        n += adsLeafColumns(s->widget(i));
    return std::max(n, 1);
}

void balanceColumnSplitters(ShellHost& w) {
    for (QSplitter* s : wpaSplitters(w)) {
        if (s->orientation() != Qt::Horizontal || s->count() < 2)
            continue;
        QList<int> leaves;
        int total = 0;
        for (int i = 0; i < s->count(); ++i) {
            leaves.append(adsLeafColumns(s->widget(i)));
            total += leaves.last();
        }
        // Each child gets width in proportion to its leaf columns: children with 1 and 2 leaves in
        // 1200 pixels get 400 and 800. The floor of 120 per leaf covers a splitter with no width
        // yet. Sizes stay at 1 or more because a size of 0 can collapse the child.
        const qint64 width = std::max<qint64>(s->width(), 120LL * total);
        QList<int> sizes;
        for (int leaf : leaves)
            sizes.append(int(std::max<qint64>(1, width * leaf / total)));
        s->setSizes(sizes);
    }
}

void collapseEmptyDockAreas(ShellHost& w) {
    for (QSplitter* s : wpaSplitters(w)) {
        if (s->count() < 2)
            continue;
        QList<bool> empty;
        int kept = 0;
        for (int i = 0; i < s->count(); ++i) {
            auto* area = qobject_cast<ads::CDockAreaWidget*>(s->widget(i));
            // Only a direct dock area with no open dock is empty here. A nested splitter is kept
            // even if everything below it is closed; collapseEmptyDockSplitters deals with that.
            const bool isEmpty = area && area->openDockWidgetsCount() == 0;
            empty.append(isEmpty);
            kept += isEmpty ? 0 : 1;
        }
        // With nothing empty the present sizes stay as they are, and with everything empty there
        // is no one to give the room to and the division below would be by zero.
        if (kept == 0 || kept == s->count())
            continue;
        const unsigned extent = unsigned(s->orientation() == Qt::Horizontal ? s->width() : s->height());
        // The kept children share the extent equally: 900 pixels with one of three empty gives
        // 450, 0 and 450 by position. A splitter with no extent yet uses 80 for each kept child.
        const unsigned each = std::max(1u, std::max(extent, 80u * unsigned(kept)) / unsigned(kept));
        QList<int> sizes;
        for (bool e : empty)
            sizes.append(e ? 0 : int(each));
        s->setSizes(sizes);
    }
}

void collapseEmptyDockSplitters(ShellHost& w) {
    if (!w.dockManager())
        return;
    QList<QSplitter*> splitters = wpaSplitters(w);
    const auto depth = [](QObject* o) {
        int d = 0;
        for (QObject* p = o->parent(); p; p = p->parent())
            ++d;
        return d;
    };
    // Deeper splitters are handled before the ones that hold them, and those at equal depth keep
    // the order they were found in.
    std::stable_sort(splitters.begin(), splitters.end(),
                     [&](QSplitter* a, QSplitter* b) { return depth(a) > depth(b); });
    for (QSplitter* s : splitters) {
        // This works in both directions: a splitter with nothing open below is hidden, and one
        // hidden earlier is shown again once a dock below it is open. Visibility is asked relative
        // to the parent, so a main window that isn't shown yet doesn't make every splitter look
        // hidden.
        const bool open = wpaHasOpenArea(s);
        if (open != s->isVisibleTo(s->parentWidget()))
            s->setVisible(open);
    }
}

void highlightActivePreset(ShellHost& w) {
    WorkspaceSession& session = WorkspaceSession::of(w);
    for (auto it = session.presetActions.cbegin(); it != session.presetActions.cend(); ++it)
        if (QAction* a = it.value())
            a->setChecked(it.key() == session.activePresetId);
}

void leavePreset(ShellHost& w) {
    WorkspaceSession& session = WorkspaceSession::of(w);
    if (session.activePresetId.isEmpty())
        return;
    // Cleared before the menu is refreshed, which reads it. Pending timers compare their preset's
    // id with this value, so they no longer match.
    session.activePresetId.clear();
    highlightActivePreset(w);
}

void applyMinimalMode(ShellHost& w, bool on) {
    // Written to the settings so that the choice outlasts this run. The tile below is found by its
    // exact caption, so a change to that caption has to be made here as well.
    QSettings().setValue(QStringLiteral("ui/minimal_mode"), on);
    // The sound beds, the squawk and the liveness layer live above this floor; they read
    // "ui/minimal_mode" themselves. The voice tile is styled here.
    // No voice assistant runs yet, so its state is 0.
    for (QPushButton* tile : w.findChildren<QPushButton*>())
        if (tile->text() == QStringLiteral("● Veylor"))
            tile->setStyleSheet(WindowStatusBar::veylorTileStyle(0, on));
    wpaStatus(w,
              on ? tr_("Minimal mode ON — boot theatre, ambient + squawk silenced")
                 : tr_("Minimal mode OFF — the ship is back"),
              4000);
}

void applyWorkspaceTemplate(ShellHost& w, int number) {
    // One row per template number, padded with null to eight entries; the loop below skips the
    // nulls.
    static const char* const kTemplates[5][8] = {
        {"dom-v2-panel", "time-and-sales-panel", "order-entry-panel", "positions-panel", "squeeze-panel",
         "pivot-points-panel", "orderflow-gauge-panel", nullptr},
        {"watchlist-panel", "anchored-vwap-panel", "regime-classifier-panel", "trade-plan-panel",
         "bracket-template-panel", "journal-board-panel", nullptr, nullptr},
        {"options-chain-panel", "options-greeks-panel", "vol-surface-panel", "vol-cone-panel", "greeks-slide-panel",
         "options-payoff-panel", "aggregate-greeks-panel", nullptr},
        {"macro-dashboard-panel", "correlation-network-panel", "yield-curve-panel", "currency-strength-panel",
         "sector-treemap-panel", "news-feed-panel", "cointegration-panel", nullptr},
        {"cointegration-panel", "kalman-hedge-panel", "hurst-dfa-panel", "granger-causality-panel", "monte-carlo-panel",
         "vol-forecast-panel", "journal-board-panel", "hmm-regime-panel"},
    };
    // Keeps the number within the five rows of the table; anything else is ignored without a
    // message.
    if (number < 0 || number > 4)
        return;
    // Nothing is closed and the active preset is left alone, in contrast to applyPreset: the chart
    // and the template's panels join what is already open.
    presetDock(w, "chartCanvasV3", true);
    for (const char* name : kTemplates[number])
        if (name)
            presetDock(w, name, true);
    // The picture waits for the opened panels to settle. It is stored under the template's own id,
    // with no check that the desk is still the same.
    QTimer::singleShot(700, Qt::PreciseTimer, &w, [win = &w, number] {
        if (ads::CDockManager* manager = win->dockManager())
            wireframe::storeCapturedBlob(wireframe::templateCaptureId(number),
                                         sanitizeDockStateBlob(manager->saveState(0)));
    });
    wpaStatus(w, tr_("Workspace template applied"), 3000);
}

void onShowWorkspaceTemplates(ShellHost& w) {
    WorkspaceTemplatesDialog dialog(
        [win = &w](WorkspaceTemplatesDialog::Template t) { applyWorkspaceTemplate(*win, int(t)); }, &w);
    // exec blocks until the dialog closes, so the dialog can live on the stack while its callback
    // uses the window.
    dialog.exec();
}

QStringList deskPanelNames(const QString& id) {
    static const QHash<QString, QStringList> kCaptions = {
        {QStringLiteral("fx-desk"),
         {"FX MATRIX", "CCY STRENGTH", "YIELD SPREADS", "CENTRAL BANKS", "SWAP LINES", "GLOBAL MACRO", "EU MACRO",
          "BRAZIL"}},
        {QStringLiteral("crypto-desk"), {"CHART", "DOM", "TAPE", "IV TERM", "FUNDING", "OPEN INTEREST", "PEG BOARD"}},
        {QStringLiteral("options-desk"),
         {"CHART", "OPTIONS CHAIN", "GREEKS", "VOL SURFACE", "VOL CONE", "VOL TERM", "STRATEGY", "GEX PROFILE"}},
        {QStringLiteral("command-center"),
         {"CHART", "DOM", "TAPE", "WORLD MAP", "SECTORS", "WATCHLIST", "BREADTH", "NEWS"}},
        {QStringLiteral("equity-research"),
         {"CHART", "CATALYSTS", "SECURITY MASTER", "FUNDAMENTALS", "ATTENTION", "ANALYST RATINGS", "OWNERSHIP",
          "INSIDERS", "BUYBACKS", "PROFILE", "BLUEPRINT", "SHORT INTEREST", "EARNINGS", "OPTIONS CHAIN",
          "GEX PROFILE"}},
    };
    // An id without an entry gives an empty list, so callers need no separate check for other
    // presets.
    return kCaptions.value(id);
}

} // namespace quorvane::workspace
