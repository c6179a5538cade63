// The window's workspace: one guarded commit per change, the staged restore at start-up, the
// floating windows carried across monitor changes, and the desk document that moves the whole
// store between machines without losing the one it replaces.
#include "shell/workspace/WorkspaceSession.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include "core/AppVersion.h"
#include "core/DockStateSanitizer.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/StoredFile.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/opening.h"
#include "core/workspace.h"
#include "core/prompt.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LinkGroupManager.h"
#include "shell/PanelSlot.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/ToastManager.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/DeskPlacement.h"
#include "shell/workspace/DockStateRestore.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane {

namespace {

constexpr char kWsSessionName[] = "workspaceSession";
constexpr char kWsContributorsName[] = "workspaceContributors";
const QString kWsBackupGroup = QStringLiteral("workspacebak");

class WsContributors : public QObject {
public:
    explicit WsContributors(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kWsContributorsName)); }
    QMap<QString, WorkspaceContributor> rows;
};

WsContributors* wsContributors(AppCore* core) {
    return core ? core->findChild<WsContributors*>(QLatin1String(kWsContributorsName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void wsStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

QString wsCompactJson(const QJsonDocument& doc) { return QString::fromUtf8(doc.toJson(QJsonDocument::Compact)); }

bool wsEnvSet(const char* name) { return qEnvironmentVariableIsSet(name); }

// The bytes the values would take in the store, before its own escaping: each value as the
// desk document carries it, whatever its type (a list or map holds its items whole).
qint64 wsValueBytes(const QMap<QString, QVariant>& keys) {
    qint64 total = 0;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << it.value();
        total += it.key().size() + bytes.size();
    }
    return total;
}

bool wsIsExtraKind(const QString& kind) {
    return kind == QLatin1String("gexProfile") || kind == QLatin1String("chartV3") || kind == QLatin1String("domV2");
}

} // namespace

WorkspaceSession::WorkspaceSession(ShellHost& window) : QObject(&window) {
    setObjectName(QLatin1String(kWsSessionName));
    window.installEventFilter(this);
    // A quit closes every top-level window in no set order, floating windows among them:
    // the desk is taken before the first of them goes.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool WorkspaceSession::eventFilter(QObject* watched, QEvent* event) {
    // Filtering the whole application, this also sees the events sent while the window is
    // being destroyed, when it is no longer a MainShellWindow: it is taken as one only once
    // it is known to be one.
    if (watched == parent() && event->type() == QEvent::Show) {
        // A window shown again after a close (from the tray) is the desk again.
        closingCapture.reset();
        return QObject::eventFilter(watched, event);
    }
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
        return QObject::eventFilter(watched, event);
    auto* window = qobject_cast<ShellHost*>(parent());
    if (window && window->isVisible()) {
        // A quit closes every top-level window in no set order and stops at the first that
        // refuses. A floating dock window always refuses (it closes its panels instead), so a
        // quit that met one first left the terminal running with its panels closed. The main
        // window closes first: its close takes the desk while everything still shows, and
        // the docking library hides the floating windows with it.
        workspace::captureDeskBeforeClose(*window);
        window->close();
    }
    return QObject::eventFilter(watched, event);
}

WorkspaceSession& WorkspaceSession::of(ShellHost& window) {
    if (WorkspaceSession* s = find(window))
        return *s;
    return *new WorkspaceSession(window);
}

WorkspaceSession* WorkspaceSession::find(const ShellHost& window) {
    return window.findChild<WorkspaceSession*>(QLatin1String(kWsSessionName), Qt::FindDirectChildrenOnly);
}

void addWorkspaceContributor(AppCore& core, const QString& name, WorkspaceContributor contributor) {
    WsContributors* c = wsContributors(&core);
    if (!c)
        c = new WsContributors(&core);
    c->rows.insert(name, std::move(contributor));
}

namespace workspace {

// ---------------------------------------------------------------------------------------- save

QString serializeExtraPanels(const ShellHost& window) {
    QJsonArray out;
    ads::CDockManager* manager = window.dockManager();
    PanelDocks* docks = window.panelDocks();
    if (manager && docks) {
        const QList<ads::CDockWidget*> all = manager->dockWidgetsMap().values();
        for (const ExtraPanel& r : docks->extraPanels().records()) {
            if (!wsIsExtraKind(r.kind) || !r.dock || !all.contains(r.dock) || r.dock->isClosed() ||
                r.dock->objectName().isEmpty())
                continue;
            QJsonObject o{{QStringLiteral("type"), r.kind},
                          {QStringLiteral("symbol"), r.symbol},
                          {QStringLiteral("objName"), r.dock->objectName()},
                          {QStringLiteral("minimal"), r.minimal}};
            // Asked of the chart itself: one that took the window's timeframe or a stored one
            // equal to it announced no change. An older build reads the record without it and
            // opens the chart on the window's.
            const QObject* chart = r.kind == QLatin1String("chartV3") ? panelSlotOwner(r.widget, "setTimeframe") : nullptr;
            if (const QString tf = chart ? chart->property("timeframe").toString() : QString(); !tf.isEmpty())
                o.insert(QStringLiteral("timeframe"), tf);
            out.append(o);
        }
    }
    return wsCompactJson(QJsonDocument(out));
}

QMap<QString, QVariant> buildWorkspaceMap(const ShellHost& window) {
    QMap<QString, QVariant> map;
    ads::CDockManager* manager = window.dockManager();
    map.insert(QStringLiteral("shell/workspaceVersion"), kWorkspaceVersion);
    map.insert(QStringLiteral("shell/mainGeometry"), window.saveGeometry());
    map.insert(QStringLiteral("shell/mainState"), window.saveState(0));
    const QByteArray raw = manager ? manager->saveState(0) : QByteArray();
    map.insert(QStringLiteral("shell/dockState"),
               wsEnvSet("QUORVANE_NO_DOCKSTATE_SANITIZE") ? raw : sanitizeDockStateBlob(raw));
    map.insert(QStringLiteral("shell/floatScreens"), serializeFloatScreens(captureFloatScreens(window)));

    if (LinkGroupManager* groups = window.linkGroups(); groups && manager) {
        QJsonObject members;
        QJsonArray sync;
        const QMap<QString, ads::CDockWidget*> docks = manager->dockWidgetsMap();
        for (auto it = docks.cbegin(); it != docks.cend(); ++it) {
            const int group = groups->groupOf(it.key());
            if (group != 1)
                members.insert(it.key(), group);
            if (groups->syncTfOf(it.key()))
                sync.append(it.key());
        }
        map.insert(QStringLiteral("workspace/linkGroups"), wsCompactJson(QJsonDocument(members)));
        // The colour groups' own symbols: a dock put back in Blue has nothing to follow
        // otherwise, and shows its start-up symbol instead of the one the group was on.
        // Amber is the global symbol, saved as the bus symbol.
        QJsonObject symbols;
        for (int group = 2; group < 8; ++group)
            if (const QString symbol = groups->symbolForGroup(group); !symbol.isEmpty())
                symbols.insert(QString::number(group), symbol);
        map.insert(QStringLiteral("workspace/linkGroupSymbols"), wsCompactJson(QJsonDocument(symbols)));
        // Written even when empty: a list the trader cleared must stay cleared.
        map.insert(QStringLiteral("workspace/linkGroupSyncTf"), wsCompactJson(QJsonDocument(sync)));
        // A dock out of every group has no group to hand it its symbol at the next start.
        QJsonObject own;
        for (auto it = docks.cbegin(); it != docks.cend(); ++it)
            if (const QString symbol = groups->symbolOfDock(it.key());
                groups->groupOf(it.key()) == 0 && !symbol.isEmpty())
                own.insert(it.key(), symbol);
        map.insert(QStringLiteral("workspace/linkGroupOwnSymbols"), wsCompactJson(QJsonDocument(own)));
    }

    QList<QString> all, visible;
    window.panelLedger(&all, &visible);
    if (const WorkspaceSession* session = WorkspaceSession::find(window)) {
        for (const QString& key : session->keptUnknownPanels)
            if (!all.contains(key))
                all.append(key);
        for (const QString& key : session->keptUnknownVisible)
            if (!visible.contains(key))
                visible.append(key);
    }
    map.insert(QStringLiteral("workspace/open_panels"), QStringList(all));
    map.insert(QStringLiteral("workspace/open_panels_visible"), QStringList(visible));
    map.insert(QStringLiteral("workspace/extra_panels"), serializeExtraPanels(window));
    map.insert(QStringLiteral("workspace/opened_aside"), openedAsideMarks(window));
    if (SymbolBus* bus = window.symbolBus(); bus && !bus->symbol().isEmpty())
        map.insert(QStringLiteral("workspace/bus_symbol"), bus->symbol());
    // What the next start opens on goes with the desk: a store that lost its file and gets the
    // desk back from its second copy must not lay the opening layout over it.
    if (QSettings store; store.contains(QStringLiteral("shell/opening_preset")))
        map.insert(QStringLiteral("shell/opening_preset"), opening::storedValue(store));

    if (WsContributors* c = wsContributors(window.core()))
        for (const WorkspaceContributor& add : c->rows)
            if (add)
                add(window, map);
    return map;
}

namespace {
bool wsCommit(ShellHost& window, const QMap<QString, QVariant>& map, bool force) {
    WorkspaceSession& session = WorkspaceSession::of(window);
    const QByteArray blob = serializeMap(map);
    const QByteArray hash = QCryptographicHash::hash(blob, QCryptographicHash::Sha1);
    QSettings store;
    if (!force && hash == session.lastWorkspaceHash) {
        // The desk stands, but a risk limit or a broker choice may have changed since.
        keepSafetyKeys(store);
        return false;
    }
    if (!commitAtomic(store, map, blob)) {
        // The file on disk still holds the last saved desk whole. This one is not counted as
        // saved, so the next autosave and the quit try again; the trader hears of it once.
        if (!session.saveRefused) {
            session.saveRefused = true;
            logFormatted(LogLevel::Warn, "workspace: the settings file {} could not be written — the last saved "
                                         "desk is kept, this one is tried again at the next save",
                         store.fileName().toStdString());
            ToastManager::instance().pushUntilRead(
                ToastManager::Warn, tr_("Layout not saved"),
                tr_("The settings file could not be written (is the disk full?). Your last saved layout is kept "
                    "whole; this one is saved as soon as the disk takes it."));
        }
        return false;
    }
    if (std::exchange(session.saveRefused, false))
        logFormatted(LogLevel::Info, "workspace: saved again after a refused save");
    session.lastWorkspaceHash = hash;
    return true;
}
} // namespace

bool persistWorkspace(ShellHost& window, bool force) {
    if (!window.isStartupComplete())
        return false;
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (session.pendingRestart)
        return false;
    // Once the window is closing, its floating windows are hidden and read as closed: the
    // desk taken before anything was hidden is what is written.
    if (session.closingCapture)
        return wsCommit(window, *session.closingCapture, force);
    return wsCommit(window, buildWorkspaceMap(window), force);
}

bool captureDeskBeforeClose(ShellHost& window) {
    if (!window.isStartupComplete())
        return false;
    WorkspaceSession& session = WorkspaceSession::of(window);
    // A capture taken when the quit began holds the floating windows a later close no
    // longer sees.
    if (session.pendingRestart || session.closingCapture)
        return false;
    session.closingCapture = std::make_shared<const QMap<QString, QVariant>>(buildWorkspaceMap(window));
    return true;
}

bool closingDeskTaken(ShellHost& window) {
    const WorkspaceSession* session = WorkspaceSession::find(window);
    return session && session->closingCapture;
}

// ------------------------------------------------------------------------------------- floats

QList<WallFloatRecord> captureFloatScreens(const ShellHost& window) {
    QList<WallFloatRecord> out;
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return out;
    for (ads::CFloatingDockContainer* f : manager->floatingWidgets()) {
        if (!f)
            continue;
        WallFloatRecord r;
        for (ads::CDockWidget* d : f->dockWidgets())
            if (d)
                r.docks.append(d->objectName());
        if (r.docks.isEmpty())
            continue;
        r.geometry = f->geometry();
        r.screen = WallScreenRecord::fromScreen(f->screen());
        r.visible = f->isVisible();
        out.append(r);
    }
    return out;
}

QString serializeFloatScreens(const QList<WallFloatRecord>& records) {
    QJsonArray arr;
    for (const WallFloatRecord& r : records)
        arr.append(r.toJson());
    return wsCompactJson(QJsonDocument(arr));
}

QList<WallFloatRecord> parseFloatScreens(const QString& text) {
    QList<WallFloatRecord> out;
    if (text.isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return out;
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            out.append(WallFloatRecord::fromJson(v.toObject()));
    return out;
}

QMargins windowFrameMargins(const QWidget& w) {
    const QRect frame = w.frameGeometry();
    const QRect inner = w.geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

void keepWindowOnScreens(QWidget& w) {
    // Maximised or full screen, the window system fits it to its screen itself.
    if (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    QList<WallScreenRecord> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.append(WallScreenRecord::fromScreen(s));
    const QRect rect = w.geometry();
    if (screens.isEmpty() || rect.isEmpty())
        return;
    // Not shown yet, the window has no frame, and where it is placed is where its frame's corner
    // will be: the frame is allowed for on its right and below, a border of a few pixels a side
    // (window systems draw up to 4) and the title bar.
    QMargins frame = windowFrameMargins(w);
    if (!w.isVisible()) {
        const int edge = 2 * std::max(w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w), 4);
        frame = QMargins(0, 0, edge, edge + w.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &w));
    }
    // Onto the screen that holds most of it, the first (the primary) when none does.
    const WallScreenRecord* onto = &screens.constFirst();
    qint64 most = 0;
    for (const WallScreenRecord& s : screens) {
        const QRect shared = s.usable().intersected(rect);
        if (const qint64 area = qint64(shared.width()) * shared.height(); area > most) {
            most = area;
            onto = &s;
        }
    }
    if (const QRect kept = wallKeepOnScreens(rect, frame, *onto, screens); kept != rect)
        w.setGeometry(kept);
}

FloatRemap remapFloats(ShellHost& window, const QList<WallFloatRecord>& records,
                       const QList<WallScreenRecord>& screens) {
    FloatRemap m;
    ads::CDockManager* manager = window.dockManager();
    if (!manager || records.isEmpty() || screens.isEmpty())
        return m;
    for (const WallFloatRecord& r : records) {
        if (r.docks.isEmpty() || !r.visible)
            continue;
        const int i = wallResolveScreen(r.screen, screens);
        if (i < 0) {
            int moved = 0;
            for (const QString& name : r.docks) {
                ads::CDockWidget* d = manager->findDockWidget(name);
                if (d && d->isFloating()) {
                    manager->addDockWidget(ads::CenterDockWidgetArea, d);
                    ++moved;
                }
            }
            m.folded += moved;
            m.unresolved += std::max(int(r.docks.size()) - moved, 0);
            continue;
        }
        const QRect target = wallMapRect(r.geometry, r.screen.geometry, screens[i].geometry);
        bool placed = false;
        for (const QString& name : r.docks) {
            ads::CDockWidget* d = manager->findDockWidget(name);
            if (!d || !d->isFloating())
                continue;
            if (ads::CFloatingDockContainer* f = d->floatingDockContainer()) {
                // A window that reached over onto a monitor no longer there would hang off
                // this one's edge.
                f->setGeometry(wallKeepOnScreens(target, windowFrameMargins(*f), screens[i], screens));
                placed = true;
                break;
            }
        }
        placed ? ++m.placed : ++m.unresolved;
    }
    if (m.placed > 0 || m.folded > 0 || m.unresolved > 0)
        logFormatted(LogLevel::Info,
                     "floats: monitor remap - {} re-placed, {} folded to main (monitor gone), {} unresolved", m.placed,
                     m.folded, m.unresolved);
    if (m.folded >= 1)
        wsStatus(window,
                 trCountArg("%1 floating panel came back on a monitor that is no longer connected - docked it here.",
                            "%1 floating panels came back on a monitor that is no longer connected - docked them here.",
                            m.folded),
                 8000);
    return m;
}

FloatRemap remapFloatsToCurrentScreens(ShellHost& window) {
    if (!window.dockManager())
        return {};
    const QList<WallFloatRecord> records =
        parseFloatScreens(livesettings::value(QStringLiteral("shell/floatScreens")).toString());
    if (records.isEmpty())
        return {};
    QList<WallScreenRecord> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.append(WallScreenRecord::fromScreen(s));
    return remapFloats(window, records, screens);
}

// ------------------------------------------------------------------------------------ restore

ads::CDockWidget* extraInstance(ShellHost& window, const QString& kind, const QString& symbol,
                                const QString& objectName, bool minimal) {
    ads::CDockManager* manager = window.dockManager();
    PanelDocks* docks = window.panelDocks();
    if (!manager || !docks || objectName.isEmpty())
        return nullptr;
    if (ads::CDockWidget* existing = manager->findDockWidget(objectName))
        return existing;
    // Made earlier but not placed yet: the dock manager does not list it until it is docked.
    for (const ExtraPanel& r : docks->extraPanels().records())
        if (r.dock && r.dock->objectName() == objectName)
            return r.dock;
    const QString title = kind == QLatin1String("domV2")     ? QStringLiteral("DOM")
                          : kind == QLatin1String("chartV3") ? QStringLiteral("Chart")
                                                             : QStringLiteral("Gamma Stream");
    ads::CDockWidget* dock = docks->newDock(title);
    dock->setObjectName(objectName);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    if (minimal)
        dock->setProperty("minimalDom", true);
    QWidget* panel = nullptr;
    // An extra chart is not a second primary chart: the extra-chart builder fills it when there is one.
    const DockBuilder* builder =
        kind == QLatin1String("chartV3") ? window.core()->dockBuilders().find(QStringLiteral("chartV3extra")) : nullptr;
    if (!builder)
        builder = window.core()->dockBuilders().find(kind);
    if (builder)
        panel = (*builder)(window, dock);
    if (!panel)
        panel = new PendingPanelWidget(title, title, dock);
    if (dock->widget() != panel)
        dock->setWidget(panel, ads::CDockWidget::ForceNoScrollArea);
    handToPanel(panel, "setSymbol", symbol);
    docks->extraPanels().raiseForRestoredName(objectName);
    ExtraPanel record;
    record.dock = dock;
    record.widget = panel;
    record.kind = kind;
    record.symbol = symbol;
    record.seq = extraPanelNumber(objectName);
    record.minimal = minimal;
    docks->extraPanels().add(record);
    return dock;
}

int recreateExtraPanelsFromJson(ShellHost& window, const QString& text) {
    if (text.isEmpty())
        return 0;
    const QJsonArray arr = QJsonDocument::fromJson(text.toUtf8()).array();
    ads::CDockManager* manager = window.dockManager();
    int made = 0;
    for (const QJsonValue& v : arr) {
        const QJsonObject o = v.toObject();
        const QString type = o.value(QStringLiteral("type")).toString();
        const QString name = o.value(QStringLiteral("objName")).toString();
        const QString symbol = o.value(QStringLiteral("symbol")).toString();
        const bool minimal = o.value(QStringLiteral("minimal")).toBool(false);
        if (!wsIsExtraKind(type) || name.isEmpty() || (manager && manager->findDockWidget(name)))
            continue;
        ads::CDockWidget* dock = extraInstance(window, type, symbol, name, minimal);
        // The chart keeps what it takes; a text it refuses is not kept for it.
        const QString timeframe = o.value(QStringLiteral("timeframe")).toString();
        if (ExtraPanel* record = dock && !timeframe.isEmpty() ? window.panelDocks()->extraPanels().find(dock) : nullptr)
            handToPanel(record->widget, "setTimeframe", timeframe);
        if (dock && manager) {
            manager->addDockWidget(ads::RightDockWidgetArea, dock);
            ++made;
        }
    }
    if (made > 0)
        logFormatted(LogLevel::Info, "restore: re-created {} extra panel(s) (DOM/chart)", made);
    return made;
}

QByteArray classicChartSlotToV3(const QByteArray& state) {
    bool renamed = false;
    const QByteArray out = renameDockWidgetInState(state, QStringLiteral("chart-canvas-skia-spike"),
                                                   QStringLiteral("chartCanvasV3"), &renamed);
    if (renamed)
        logFormatted(LogLevel::Info, "layout: Chart Classic's slot restored as Chart V3");
    return out;
}

namespace {
void wsRestoreGeometry(ShellHost& w, QSettings& s) {
    const QByteArray geometry = s.value(QStringLiteral("shell/mainGeometry")).toByteArray();
    if (!geometry.isEmpty())
        w.restoreGeometry(geometry);
    const QByteArray state = s.value(QStringLiteral("shell/mainState")).toByteArray();
    if (!state.isEmpty())
        w.restoreState(state, 0);
    // Saved where a monitor no longer is, the window would hang off this one's edge.
    if (!geometry.isEmpty())
        keepWindowOnScreens(w);
}

void wsEnableRestorePrevious(WorkspaceSession& session) {
    if (session.restorePreviousAction)
        session.restorePreviousAction->setEnabled(true);
}

// The saved keys this build has no panel for. Dropping them would lose, at the next save, the
// panels a newer build of the terminal opened on this desk; they are kept and the trader is told.
void keepUnknownPanels(ShellHost& w, const QSettings& store) {
    WorkspaceSession& session = WorkspaceSession::of(w);
    session.keptUnknownPanels.clear();
    session.keptUnknownVisible.clear();
    const KeyedDocks* keyed = w.keyedDocks();
    if (!keyed)
        return;
    const QStringList visible = store.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
    const bool allVisible = !store.contains(QStringLiteral("workspace/open_panels_visible"));
    for (const QString& key : store.value(QStringLiteral("workspace/open_panels")).toStringList()) {
        if (key.isEmpty() || keyed->knowsPanelKey(key) || session.keptUnknownPanels.contains(key))
            continue;
        session.keptUnknownPanels.append(key);
        if (allVisible || visible.contains(key))
            session.keptUnknownVisible.append(key);
    }
    if (session.keptUnknownPanels.isEmpty())
        return;
    const QString keys = session.keptUnknownPanels.join(QStringLiteral(", "));
    logFormatted(LogLevel::Warn, "restore: {} saved panel(s) unknown to this version, kept in the layout [{}]",
                 session.keptUnknownPanels.size(), keys.toStdString());
    // Said once the window runs, after the restore that found them.
    QTimer::singleShot(0, &w, [keys] {
        ToastManager::instance().pushUntilRead(ToastManager::Warn, tr_("Panels kept for another version"),
                                      tr_("Your saved layout has panels this version does not have (%1). They are "
                                          "not opened here and stay in the layout for the version that saved them.")
                                          .arg(keys));
    });
}

// Scripts and tests that restart the terminal end it on this line rather than after a
// guessed time: from here on the desk is what the restore made of it.
void wsSayRestoreSettled(ShellHost& w) {
    WorkspaceSession& s = WorkspaceSession::of(w);
    if (s.restoreSettledSaid || s.restoreSweepPending || !s.restoreQueueDrained)
        return;
    s.restoreSettledSaid = true;
    logFormatted(LogLevel::Info, "Startup: the restore's deferred steps are done");
}
} // namespace

void restoreWorkspaceBegin(ShellHost& window) {
    WorkspaceSession& session = WorkspaceSession::of(window);
    // A second restore in the same run (an import) decides its path afresh: the flags of the
    // start-up restore must not skip the panels and the dock state of the imported desk.
    session.presetAppliedAtRestore = false;
    session.openingLayoutActive = false;
    session.openingReplacedSavedLayout = false;
    session.pendingPanelKeys.clear();
    session.pendingPanelCursor = 0;

    QSettings& store = livesettings::writer();
    const int saved = store.value(QStringLiteral("shell/workspaceVersion"), 0).toInt();
    const QString opening =
        opening::suppressedForThisProcess() || session.restoringImport ? QString() : opening::resolveStored(store);
    if (!opening.isEmpty()) {
        wsRestoreGeometry(window, store);
        session.openingLayoutActive = true;
        if (saved != 0) {
            session.openingReplacedSavedLayout = true;
            if (!store.value(QStringLiteral("shell/opening_handover_done"), false).toBool()) {
                if (backupForRollback(store, kWsBackupGroup, saved, kWorkspaceVersion)) {
                    session.openingHandoverBackedUp = true;
                    wsEnableRestorePrevious(session);
                }
                store.setValue(QStringLiteral("shell/opening_handover_done"), true);
            }
        }
        logFormatted(LogLevel::Info, "workspace: opening layout '{}' (saved layout {})", opening.toStdString(),
                     saved != 0 ? "kept, not restored" : "absent — first launch");
        applyPreset(window, opening);
        session.presetAppliedAtRestore = true;
        return;
    }
    if (saved == 0) {
        applyPreset(window, QStringLiteral("one-screen"));
        session.presetAppliedAtRestore = true;
        return;
    }
    if (saved != kWorkspaceVersion) {
        if (backupForRollback(store, kWsBackupGroup, saved, kWorkspaceVersion)) {
            session.backedUpWorkspaceVersion = saved;
            wsEnableRestorePrevious(session);
            logFormatted(LogLevel::Warn,
                         "workspace: version change {} -> {} — previous layout backed up (Workspace > Restore "
                         "Previous Workspace)",
                         saved, kWorkspaceVersion);
        }
        applyPreset(window, QStringLiteral("one-screen"));
        session.presetAppliedAtRestore = true;
        return;
    }

    leavePreset(window);
    wsRestoreGeometry(window, store);
    session.pendingPanelKeys = store.value(QStringLiteral("workspace/open_panels")).toStringList();
    keepUnknownPanels(window, store);
    recreateExtraPanelsFromJson(window, store.value(QStringLiteral("workspace/extra_panels")).toString());
    if (store.contains(QStringLiteral("workspace/open_panels_visible")) &&
        !wsEnvSet("QUORVANE_RESTORE_CLOSED_PANELS")) {
        const QStringList visible = store.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
        QStringList kept, closed;
        for (const QString& key : session.pendingPanelKeys)
            (visible.contains(key) ? kept : closed).append(key);
        if (!closed.isEmpty()) {
            session.pendingPanelKeys = kept;
            logFormatted(LogLevel::Info, "restore: skipping {} closed panels [{}]", closed.size(),
                         closed.join(QLatin1Char(',')).toStdString());
        }
    }
    session.pendingPanelCursor = 0;
    logFormatted(LogLevel::Info, "restore: {} saved panels [{}]", session.pendingPanelKeys.size(),
                 session.pendingPanelKeys.join(QLatin1Char(',')).toStdString());
}

void openPendingPanels(ShellHost& window) {
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (session.presetAppliedAtRestore)
        return;
    for (const QString& key : session.pendingPanelKeys)
        window.dispatchOpenPanel(key);
    session.pendingPanelCursor = int(session.pendingPanelKeys.size());
}

void restoreWorkspaceApplyState(ShellHost& window) {
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (session.presetAppliedAtRestore)
        return;
    ads::CDockManager* manager = window.dockManager();
    const QByteArray stored = livesettings::value(QStringLiteral("shell/dockState")).toByteArray();
    const PreparedDockState prepared = prepareDockState(stored, QStringLiteral("applyState"));
    if (prepared.stats.changed)
        logFormatted(LogLevel::Info,
                     "applyState: dockState sanitized (collapsed {} wrapper splitters, dropped {} empty floating "
                     "containers, depth {}->{}, {} -> {} bytes)",
                     prepared.stats.collapsed, prepared.stats.droppedFloats, prepared.stats.depthBefore,
                     prepared.stats.depthAfter, stored.size(), prepared.state.size());
    if (prepared.refused)
        wsStatus(window,
                 tr_("The saved panel layout was not used (%1) - the panels open in the default arrangement.")
                     .arg(prepared.reason),
                 12000);
    QByteArray blob = classicChartSlotToV3(prepared.state);
    logFormatted(LogLevel::Info, "applyState: restoreState begin ({} bytes)", blob.size());
    window.ensureKitchenSinkDockForState(blob);
    if (!blob.isEmpty() && manager) {
        const bool updates = window.updatesEnabled();
        window.setUpdatesEnabled(false);
        QElapsedTimer clock;
        clock.start();
        DockRestoreTimings t;
        restoreDockState(*manager, blob, !wsEnvSet("QUORVANE_RESTORE_CLASSIC"), &t);
        int culled = 0;
        for (ads::CFloatingDockContainer* f : manager->floatingWidgets())
            if (f && f->dockWidgets().isEmpty()) {
                f->hide();
                f->deleteLater();
                ++culled;
            }
        if (culled > 0)
            logFormatted(LogLevel::Info, "applyState: culled {} empty floating container(s)", culled);
        const qint64 reattachMs = clock.elapsed() - (t.detachMs + t.restoreMs);
        // The restore runs while the window's build holds the sheet, which styles the restored
        // desk in one pass when the hold ends: no sheet time is spent here.
        constexpr qint64 sheetMs = 0;
        if (updates)
            window.setUpdatesEnabled(true);
        logFormatted(
            LogLevel::Info,
            "applyState: timings shell={} bodies={} detach={}ms restore={}ms reattach={}ms sheet={}ms total={}ms",
            t.detached, t.bodies, t.detachMs, t.restoreMs, reattachMs, sheetMs, clock.elapsed());
    }
    logFormatted(LogLevel::Info, "applyState: restoreState done");
    restoreOpenedAsideMarks(window, livesettings::value(QStringLiteral("workspace/opened_aside")).toString());
    remapFloatsToCurrentScreens(window);

    if (!blob.isEmpty() && window.panelDocks()) {
        const QSet<QString> named = dockStateWidgetNames(blob);
        if (!named.isEmpty()) {
            int ghosts = 0;
            for (const ExtraPanel& r : window.panelDocks()->extraPanels().records())
                if (r.dock && !r.dock->objectName().isEmpty() && !named.contains(r.dock->objectName())) {
                    r.dock->toggleView(false);
                    ++ghosts;
                }
            if (ghosts > 0)
                logFormatted(LogLevel::Info, "applyState: swept {} ghost extra panel(s) the dock state never names",
                             ghosts);
        }
    }
    WorkspaceSession::of(window).restoreSweepPending = true;
    QTimer::singleShot(1000, Qt::PreciseTimer, &window, [w = &window] {
        sweepDegenerateDocks(*w, QStringLiteral("bootRestore"));
        WorkspaceSession& s = WorkspaceSession::of(*w);
        s.restoreSweepPending = false;
        wsSayRestoreSettled(*w);
    });
}

void markRestoreSettledWhenDone(ShellHost& window) {
    // Queued behind every zero-delay step the construction queued before it (the start-up
    // kicks, the risk lock-out, the heal toast, the morning packet's sizing).
    QTimer::singleShot(0, &window, [w = &window] {
        WorkspaceSession::of(*w).restoreQueueDrained = true;
        wsSayRestoreSettled(*w);
    });
}

void restoreWorkspaceFinalize(ShellHost& window) {
    WorkspaceSession& session = WorkspaceSession::of(window);
    if (session.presetAppliedAtRestore && !session.openingReplacedSavedLayout)
        return;
    logFormatted(LogLevel::Info, "finalize: begin");
    ads::CDockManager* manager = window.dockManager();
    KeyedDocks* keyed = window.keyedDocks();
    if (!session.presetAppliedAtRestore && manager && keyed) {
        // The TPO is made when the restore did not bring it: the saved panels open before this,
        // so the trader's desk had it closed or not at all. Made unplaced, it is re-attached
        // closed below; opened, it pushed into the desk at every start, the trader's columns
        // squeezed to make room for a panel they had closed.
        if (const PanelRow* tpo = keyed->dockByStem("TpoV2") ? nullptr : keyed->rowByStem("TpoV2")) {
            bool created = false;
            keyed->ensureSlot(*tpo, &created);
        }
        logFormatted(LogLevel::Info, "finalize: TPO done, force-creating Chart V3");
        keyed->openByStem("ChartCanvasV3");
        ads::CDockWidget* chart = keyed->dockByStem("ChartCanvasV3");
        for (const char* stem :
             {"FootprintV2", "TpoV2", "MarketClock", "Watchlist", "OrderEntry", "Positions", "Account", "Voice"}) {
            ads::CDockWidget* d = keyed->dockByStem(stem);
            if (!d || d->dockAreaWidget())
                continue;
            logFormatted(LogLevel::Info, "finalize: re-attaching stranded dock '{}' (closed)",
                         d->objectName().toStdString());
            if (chart && chart->dockAreaWidget())
                manager->addDockWidgetTabToArea(d, chart->dockAreaWidget());
            else
                manager->addDockWidget(ads::CenterDockWidgetArea, d);
            d->toggleView(false);
        }
    }
    QSettings store;
    if (LinkGroupManager* groups = window.linkGroups(); groups && manager) {
        // The groups' symbols first, so each dock joining its group below is handed the symbol.
        const QJsonObject symbols =
            QJsonDocument::fromJson(store.value(QStringLiteral("workspace/linkGroupSymbols")).toString().toUtf8())
                .object();
        for (auto it = symbols.begin(); it != symbols.end(); ++it) {
            bool ok = false;
            const int group = it.key().toInt(&ok);
            if (ok && group >= 2 && group < 8 && it.value().isString())
                groups->publish(group, it.value().toString());
        }
        const QJsonObject members =
            QJsonDocument::fromJson(store.value(QStringLiteral("workspace/linkGroups")).toString().toUtf8()).object();
        for (auto it = members.begin(); it != members.end(); ++it)
            if (ads::CDockWidget* d = manager->findDockWidget(it.key()))
                applyLinkGroup(groups, d, it.value().isDouble() ? it.value().toInt() : 1);
        const QJsonArray sync =
            QJsonDocument::fromJson(store.value(QStringLiteral("workspace/linkGroupSyncTf")).toString().toUtf8())
                .array();
        for (const QJsonValue& v : sync)
            groups->setSyncTf(v.toString(), true);
        // After the groups: only a dock back in group 0 takes its own symbol.
        const QJsonObject own =
            QJsonDocument::fromJson(store.value(QStringLiteral("workspace/linkGroupOwnSymbols")).toString().toUtf8())
                .object();
        for (auto it = own.begin(); it != own.end(); ++it)
            if (it.value().isString())
                groups->restoreDockSymbol(it.key(), it.value().toString());
    }
    const QString symbol = store.value(QStringLiteral("workspace/bus_symbol")).toString();
    if (!symbol.isEmpty() && window.symbolBus())
        window.symbolBus()->setSymbol(symbol);
}

// -------------------------------------------------------------------------------------- sweep

namespace {
// The ladders and charts live above this floor; their GPU start is reached by name.
bool wsWakeGpu(QObject* root) {
    const QList<QObject*> all = QList<QObject*>{root} + root->findChildren<QObject*>();
    for (QObject* o : all) {
        const int index = o->metaObject()->indexOfMethod("maybeStartGpuRender()");
        if (index >= 0) {
            o->metaObject()->method(index).invoke(o, Qt::DirectConnection);
            return true;
        }
    }
    return false;
}
} // namespace

int sweepDegenerateDocks(ShellHost& window, const QString& reason) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager || !window.isVisible() || window.width() < 400 || window.height() < 300)
        return 0;
    // Sizes are judged as laid out: layouts a restore or a show left pending run first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A dock is judged by what the trader sees of it, the area that shows it as the current
    // tab. A tab behind another has never been laid out (its size is whatever it was made
    // with) and a dock whose area is hidden shows nothing to measure: neither is a sliver.
    QList<ads::CDockWidget*> slivers;
    for (ads::CDockWidget* d : manager->dockWidgetsMap()) {
        if (!d || d->isClosed() || d->objectName() == QLatin1String("chartCanvasV3"))
            continue;
        ads::CDockAreaWidget* area = d->dockAreaWidget();
        if (!area || !area->isVisible() || area->currentDockWidget() != d || !d->isVisible())
            continue;
        if (d->width() >= 40 && d->height() >= 40) {
            if (QWidget* body = d->widget()) {
                body->update();
                wsWakeGpu(body);
            }
            continue;
        }
        // The area is the sliver: no tab in it can be reached.
        for (ads::CDockWidget* tab : area->openedDockWidgets())
            if (tab->objectName() != QLatin1String("chartCanvasV3") && !slivers.contains(tab))
                slivers.append(tab);
    }
    for (ads::CDockWidget* d : slivers)
        d->toggleView(false);
    const int closed = int(slivers.size());
    if (closed > 0)
        logFormatted(LogLevel::Info, "{}: swept {} sliver dock(s) squeezed to a degenerate size", reason.toStdString(),
                     closed);
    return closed;
}

// ------------------------------------------------------------------------- export and import

namespace {
bool isSensitiveGroup(const QString& group) {
    return group.contains(QLatin1String("risk"), Qt::CaseInsensitive) ||
           group.contains(QLatin1String("broker"), Qt::CaseInsensitive) ||
           group.contains(QLatin1String("webhook"), Qt::CaseInsensitive);
}

// The groups of the trader's own settings that the file holds nothing of.
QStringList groupsTheImportRemoves(const ImportCheck& check) {
    QSettings store;
    QMap<QString, QVariant> held;
    for (const QString& key : store.allKeys())
        if (isPortableWorkspaceKey(key) && !key.startsWith(QLatin1String("workspacebak/")))
            held.insert(key, QVariant());
    QStringList removed;
    for (const QString& g : replacedGroups(held))
        if (!check.groups.contains(g))
            removed.append(g);
    return removed;
}
} // namespace

ImportCheck checkImportDocument(const QByteArray& bytes) {
    ImportCheck check;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        check.error = tr_("File is not a valid Quorvane workspace JSON.");
        return check;
    }
    const QJsonObject document = doc.object();
    if (const int format = documentFormat(document); format > kDocumentFormat) {
        // Named by the file: shown as a name, never read as a pattern, and kept to a line.
        const QString by = document.value(QStringLiteral("_appVersion")).toString().left(40);
        const QString named = document.value(QStringLiteral("_format")).toString().left(60);
        const QString ours = QString::fromLatin1(kAppVersion);
        const QString reads = QString::number(kDocumentFormat);
        check.error = by.isEmpty()
                          ? tr_("The file was written by a newer version of the terminal, in a newer workspace format "
                                "(%1); this version (%2) reads quorvane-workspace-v%3 and older - nothing was changed.")
                                .arg(named, ours, reads)
                          : tr_("The file was written by version %1 of the terminal, in a newer workspace format (%2); "
                                "this version (%3) reads quorvane-workspace-v%4 and older - nothing was changed.")
                                .arg(by, named, ours, reads);
        return check;
    }
    // The import mirrors the file: a setting it holds but cannot read would leave the trader
    // with neither the file's value nor their own.
    QStringList unreadable;
    check.keys = decodeDocument(document, &unreadable);
    if (!unreadable.isEmpty()) {
        const qsizetype shown = std::min<qsizetype>(unreadable.size(), 3);
        QStringList first;
        for (qsizetype i = 0; i < shown; ++i)
            first << unreadable[i].left(80);
        QString names = first.join(QStringLiteral(", "));
        if (unreadable.size() > shown)
            names += QStringLiteral(", …");
        check.error = tr_("The file is damaged: %1 of its settings cannot be read (%2) - nothing was changed.")
                          .arg(QString::number(unreadable.size()), names);
        check.keys.clear();
        return check;
    }
    for (auto it = check.keys.begin(); it != check.keys.end();)
        it = it.key().startsWith(QLatin1String("workspacebak/")) ? check.keys.erase(it) : std::next(it);
    if (check.keys.isEmpty()) {
        check.error = tr_("The file holds no workspace settings - nothing was changed.");
        return check;
    }
    if (check.keys.size() > kMaxImportedSettings) {
        check.error = tr_("The file holds %1 settings, more than a desk holds (at most %2) - nothing was changed.")
                          .arg(check.keys.size())
                          .arg(kMaxImportedSettings);
        check.keys.clear();
        return check;
    }
    if (const qint64 bytes = wsValueBytes(check.keys); bytes > kMaxImportedValueBytes) {
        check.error =
            tr_("The file's settings come to %1 MB, more than a desk holds (at most %2 MB) - nothing was changed.")
                .arg((bytes + (1 << 20) - 1) >> 20)
                .arg(kMaxImportedValueBytes >> 20);
        check.keys.clear();
        return check;
    }
    // A panel layout in the file meets the same check as one read at start-up, before it is
    // ever written to the store: the docking library would read it at the next start.
    for (auto it = check.keys.begin(); it != check.keys.end(); ++it) {
        if (it.key() != QLatin1String("shell/dockState") && !it.key().endsWith(QLatin1String("/dockState")))
            continue;
        const QByteArray stored = it.value().toByteArray();
        const PreparedDockState prepared = prepareDockState(stored, QStringLiteral("import"), false);
        if (prepared.refused) {
            check.error = tr_("The panel layout under %1 in the file is damaged (%2) - nothing was changed.")
                              .arg(it.key(), prepared.reason);
            check.keys.clear();
            return check;
        }
        if (prepared.state != stored) {
            it.value() = prepared.state;
            check.repairedLayouts.append(it.key());
        }
    }
    // A layout of another version is set aside at the restore and the default arrangement
    // opens instead: the trader hears so before the desk is replaced.
    if (const auto v = check.keys.constFind(QStringLiteral("shell/workspaceVersion")); v != check.keys.constEnd()) {
        const int version = v.value().toInt();
        if (version != 0 && version != kWorkspaceVersion)
            check.otherLayoutVersion = version;
    }
    check.groups = replacedGroups(check.keys);
    for (const QString& g : check.groups)
        if (isSensitiveGroup(g))
            check.sensitiveGroups.append(g);
    return check;
}

ImportCheck checkImportFile(const QString& path) {
    QByteArray bytes;
    QString why;
    const StoredFileRead read = readStoredFile(path, kMaxWorkspaceFileBytes, &bytes, &why);
    if (read == StoredFileRead::Ok)
        return checkImportDocument(bytes);
    ImportCheck check;
    check.error = read == StoredFileRead::Refused ? why : tr_("Cannot read %1").arg(path);
    return check;
}

bool exportWorkspaceToFile(ShellHost& window, const QString& path, int* keyCount, QString* error) {
    persistWorkspace(window, true);
    QSettings store;
    const QJsonObject doc = exportToJson(store, QString::fromLatin1(kAppVersion));
    if (keyCount)
        *keyCount = doc.value(QStringLiteral("keys")).toObject().size();
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file)) {
        if (error)
            *error = tr_("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

int importWorkspaceKeys(ShellHost& window, const ImportCheck& check) {
    if (!check.error.isEmpty() || check.keys.isEmpty())
        return 0;
    // The desk being replaced can be brought back with Restore Previous Workspace: the one on
    // screen, not the one the last autosave (up to 30 s ago) wrote.
    persistWorkspace(window, true);
    QSettings store;
    const int version = store.value(QStringLiteral("shell/workspaceVersion"), 0).toInt();
    if (backupStore(store, kWsBackupGroup, version, kWorkspaceVersion)) {
        if (WorkspaceSession* s = WorkspaceSession::find(window))
            wsEnableRestorePrevious(*s);
    }
    QJsonObject keys;
    for (auto it = check.keys.cbegin(); it != check.keys.cend(); ++it)
        keys.insert(it.key(), encodeVariant(it.value()));
    const int n =
        importFromJson(store, QJsonObject{{QStringLiteral("_format"), QStringLiteral("quorvane-workspace-v2")},
                                          {QStringLiteral("keys"), keys}});
    WorkspaceSession& session = WorkspaceSession::of(window);
    session.lastWorkspaceHash.clear();
    session.pendingRestart = false;
    session.restoringImport = true;
    window.restoreWorkspaceSynchronous();
    session.restoringImport = false;
    return n;
}

void resetWorkspace(ShellHost& window) {
    QSettings store;
    for (const QString& key : tornResetKeys())
        store.remove(key);
    clearGuard(store);
    store.sync();
    WorkspaceSession& session = WorkspaceSession::of(window);
    session.lastWorkspaceHash.clear();
    session.pendingRestart = true;
}

int restorePreviousWorkspaceKeys(ShellHost& window) {
    QSettings store;
    const int n = restoreBackup(store, kWsBackupGroup);
    if (n < 1)
        return n;
    WorkspaceSession& session = WorkspaceSession::of(window);
    session.lastWorkspaceHash.clear();
    session.pendingRestart = true;
    if (!opening::suppressedForThisProcess() && !opening::resolveStored(store).isEmpty()) {
        opening::setStoredValue(store, QString());
        logFormatted(
            LogLevel::Info,
            "workspace: opening layout switched to restore-last (the customer restored their previous workspace)");
    }
    logFormatted(LogLevel::Info, "workspace: restored previous workspace backup ({} keys)", n);
    return n;
}

void onSaveWorkspace(ShellHost& window) {
    persistWorkspace(window, true);
    wsStatus(window, tr_("Workspace saved to user settings"), 3000);
}

void onExportWorkspaceJson(ShellHost& window) {
    persistWorkspace(window, true);
    const QString path = QFileDialog::getSaveFileName(
        &window, tr_("Export Workspace"), QStringLiteral("workspace.json"), tr_("Quorvane Workspace JSON (*.json)"));
    if (path.isEmpty())
        return;
    int count = 0;
    QString error;
    if (!exportWorkspaceToFile(window, path, &count, &error)) {
        prompt::alert(&window, tr_("Export Workspace"), error);
        return;
    }
    wsStatus(window,
             trCount("Workspace exported to %1 (%2 setting)", "Workspace exported to %1 (%2 settings)", count)
                 .arg(path, QString::number(count)),
             5000);
}

void onImportWorkspaceJson(ShellHost& window) {
    const QString path = QFileDialog::getOpenFileName(&window, tr_("Import Workspace"), QString(),
                                                      tr_("Quorvane Workspace JSON (*.json)"));
    if (path.isEmpty())
        return;
    const ImportCheck check = checkImportFile(path);
    if (!check.error.isEmpty()) {
        prompt::alert(&window, tr_("Import Workspace"), check.error);
        return;
    }
    QString text = tr_("Replace your settings in these groups with the file's?\n\n%1")
                       .arg(check.groups.join(QStringLiteral(", ")));
    // The import mirrors the file: a group the file does not hold goes too, and a file of a
    // colleague's watchlists alone would take the trader's loss limit with it unannounced.
    const QStringList removed = groupsTheImportRemoves(check);
    if (!removed.isEmpty())
        text += tr_("\n\nYour settings that the file does not hold are removed: %1")
                    .arg(removed.join(QStringLiteral(", ")));
    QStringList sensitive = check.sensitiveGroups;
    for (const QString& g : removed)
        if (isSensitiveGroup(g))
            sensitive.append(g);
    if (!sensitive.isEmpty())
        text += tr_("\n\nThis includes risk, broker or webhook settings: %1").arg(sensitive.join(QStringLiteral(", ")));
    if (check.otherLayoutVersion != 0)
        text += tr_("\n\nThe file's panel layout is from another version of the terminal (layout version %1, this one "
                    "reads %2): the panels open in the default arrangement.")
                    .arg(check.otherLayoutVersion)
                    .arg(kWorkspaceVersion);
    if (!check.repairedLayouts.isEmpty())
        text += tr_("\n\nPanel layouts with damaged splitter sizes were repaired: %1")
                    .arg(check.repairedLayouts.join(QStringLiteral(", ")));
    text += tr_("\n\nYour current workspace is backed up first (Restore Previous Workspace brings it back).");
    if (!prompt::confirm(&window, tr_("Import Workspace"), text, tr_("IMPORT")))
        return;
    const int n = importWorkspaceKeys(window, check);
    wsStatus(window,
             trCount("Workspace imported from %1 (%2 setting)", "Workspace imported from %1 (%2 settings)", n)
                 .arg(path, QString::number(n)),
             5000);
}

void onResetWorkspace(ShellHost& window) {
    if (!prompt::confirm(&window, tr_("Reset Workspace"), tr_("Discard current panel layout and restore defaults?"),
                         tr_("RESET")))
        return;
    resetWorkspace(window);
    wsStatus(window, tr_("Workspace reset — restart app to see defaults"), 5000);
}

void restorePreviousWorkspace(ShellHost& window) {
    const QString title = tr_("Restore Previous Workspace");
    {
        QSettings store;
        if (!hasBackup(store, kWsBackupGroup)) {
            prompt::alert(&window, title, tr_("There is no previous workspace backup to restore."));
            return;
        }
    }
    if (!prompt::confirm(&window, title,
                         tr_("Restore the workspace layout saved the last time something replaced it — a version "
                             "change, or the fixed opening desk taking over? Restart the terminal afterwards to land "
                             "on it."),
                         tr_("RESTORE")))
        return;
    if (restorePreviousWorkspaceKeys(window) < 1) {
        prompt::alert(&window, title, tr_("The backup could not be read — nothing was changed."));
        return;
    }
    prompt::alert(&window, title,
                  tr_("Your previous workspace was restored, and the terminal will open on it from now on instead of "
                      "the fixed opening desk. Please restart Quorvane Ravoziv to see it."));
}

} // namespace workspace
} // namespace quorvane
