// The dock members are QPointers only as a guard: these docks are hidden, never deleted, on
// close, so a member that goes null means the dock manager itself is gone.
#include "shell/docks/KeyedDocks.h"

#include <QMetaMethod>
#include <QSet>

#include <cstring>
#include <iterator>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "core/StartupProfile.h"
#include "engine_bridge/GuardedCall.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LazyDock.h"
#include "shell/PanelCatalog.h"
#include "shell/PanelKeyMatch.h"
#include "shell/ShellHost.h"
#include "shell/commands/Command.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/DockSide.h"
#include "shell/docks/PanelDocks.h"
#include "shell/workspace/DeskPlacement.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane {
namespace {

// Matched exactly, case included. dispatchOpenPanel drops these keys silently, yet knowsPanelKey
// still reports them as known.
constexpr const char* kRetiredPanelKeys[] = {
    "tradeJournal",      "tradeAnalytics", "pnlHeatmap",    "strategyScoreboard", "taxLotTracker", "equityCompare",
    "drawdownWaterfall", "returnsDist",    "holdingPeriod", "auditLog",           "varCvar",       "posLifecycle",
};

// A place at one side of the desk, where a side column holds the panel.
bool sidePlace(PanelPlace place) {
    // Centre is left out on purpose of the test in open(): only a panel of a side column is moved
    // back to its side when its area was hidden.
    return place == PanelPlace::Left || place == PanelPlace::Right || place == PanelPlace::Top ||
           place == PanelPlace::Bottom;
}

// Process-wide and read once: a restore halfway through a run must skip the same keys.
const QStringList& skippedPanelKeys() {
    // An unset variable gives an empty list. Entries are compared as written, spaces included:
    // "macd,,stoch" gives the two keys "macd" and "stoch".
    static const QStringList keys =
        QString::fromLocal8Bit(qgetenv("QUORVANE_SKIP_PANELS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return keys;
}

// The result points into the static preset list, so it stays valid for the whole run; null means
// the key lacks the prefix or names no preset.
const QPair<QString, QString>* scannerPreset(const QString& key) {
    if (!key.startsWith(QLatin1String(KeyedDocks::kScannerPresetPrefix)))
        return nullptr;
    // sizeof counts the terminating zero, hence the minus one: "scanner-" has a size of 9, so 8
    // characters are cut and "scanner-gainers" leaves "gainers".
    const QString presetKey = key.mid(int(sizeof(KeyedDocks::kScannerPresetPrefix)) - 1);
    for (const QPair<QString, QString>& preset : KeyedDocks::scannerPresets())
        if (preset.first == presetKey)
            return &preset;
    return nullptr;
}

// The chart canvas belongs to a higher floor; it is reached by its invokable methods so that a
// canvas without them (or a placeholder) simply gets no study.
void addStudyOnce(QWidget* canvas, const char* typeId) {
    if (!canvas)
        return;
    const QMetaObject* meta = canvas->metaObject();
    // Both methods are looked up before either is called, so a canvas that has only one of them is
    // left alone. The strings must match the invokable signatures exactly, argument type included.
    if (meta->indexOfMethod("hasStudyType(QString)") < 0 || meta->indexOfMethod("addStudy(QString)") < 0)
        return;
    // Direct connections make both calls run here and now, so the answer is in this variable
    // before it is tested. The check keeps a repeated request from stacking a second study of the
    // same type.
    bool present = false;
    QMetaObject::invokeMethod(canvas, "hasStudyType", Qt::DirectConnection, Q_RETURN_ARG(bool, present),
                              Q_ARG(QString, QString::fromLatin1(typeId)));
    if (!present)
        QMetaObject::invokeMethod(canvas, "addStudy", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromLatin1(typeId)));
}

} // namespace

// The window is also the QObject parent, so this object does not outlive the window it refers to.
KeyedDocks::KeyedDocks(ShellHost& window) : QObject(&window), m_window(window) {}

KeyedDocks::~KeyedDocks() = default;

bool KeyedDocks::developerSwitch() {
    static const bool on = qEnvironmentVariableIsSet("QUORVANE_DEV");
    return on;
}

bool KeyedDocks::isRetiredPanelKey(const QString& key) {
    for (const char* retired : kRetiredPanelKeys)
        if (key == QLatin1String(retired))
            return true;
    return false;
}

// The first text of a pair is part of saved data: "gainers" becomes the object name and ledger key
// "scanner-gainers". Changing it would make older workspaces miss their dock; changing a title
// only changes what is shown.
const QList<QPair<QString, QString>>& KeyedDocks::scannerPresets() {
    static const QList<QPair<QString, QString>> presets = {
        {QStringLiteral("gainers"), QStringLiteral(QT_TR_NOOP("Top Gainers"))},
        {QStringLiteral("premarket"), QStringLiteral(QT_TR_NOOP("Pre-Market"))},
        {QStringLiteral("lowfloat"), QStringLiteral(QT_TR_NOOP("Low Float"))},
        {QStringLiteral("most_active"), QStringLiteral(QT_TR_NOOP("Most Active"))},
        {QStringLiteral("losers"), QStringLiteral(QT_TR_NOOP("Top Losers"))},
        {QStringLiteral("runners"), QStringLiteral(QT_TR_NOOP("Vol Spike (RVOL)"))},
    };
    return presets;
}

const PanelCatalog& KeyedDocks::catalog() const { return m_window.core()->panels(); }

// Only the rows with an opener: the catalog panels have their own docks (PanelDocks).
const PanelRow* KeyedDocks::windowPanel(const QString& key, bool aliases) const {
    // Callers pass aliases as true for keys that come from outside, such as saved layouts, and
    // false for the fixed anchor keys used while placing.
    const PanelRow* row = catalog().find(key, aliases);
    return row && row->opener ? row : nullptr;
}

const PanelRow* KeyedDocks::rowByStem(const char* stem) const {
    if (!stem)
        return nullptr;
    // "Alerts" becomes "onAddAlertsPanel". The bytes are kept in a named variable because the
    // lookup is given a bare pointer into them.
    const QByteArray slot = QByteArray("onAdd") + stem + "Panel";
    return catalog().findByOpener(slot.constData());
}

// A panel never created and a dock already destroyed both read as null here, because a guarded
// pointer clears itself.
ads::CDockWidget* KeyedDocks::dock(const PanelRow& row) const { return m_docks.value(row.key); }

ads::CDockWidget* KeyedDocks::scannerPresetDock(const QString& key) const { return m_presetDocks.value(key); }

ads::CDockWidget* KeyedDocks::dockByStem(const char* stem) const {
    const PanelRow* row = rowByStem(stem);
    return row ? dock(*row) : nullptr;
}

// Returns null for a row without a dock, such as a chart study. Identity and features are set
// before the content, so a builder already sees the dock under its final name.
ads::CDockWidget* KeyedDocks::createDock(const PanelRow& row) {
    if (!row.hasDock() || !m_window.panelDocks())
        return nullptr;
    ads::CDockWidget* dock = m_window.panelDocks()->newDock(row.title);
    if (!dock)
        return nullptr;
    // Must be set before the dock is placed: the dock manager registers docks by object name, and
    // saved states refer to them by it.
    dock->setObjectName(row.objectName);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    if (row.place == PanelPlace::Voice)
        dock->setFeature(ads::CDockWidget::DockWidgetFloatable, false);

    ShellHost* window = &m_window;
    // The build step may run long after this call has returned, so it carries its own copy of the
    // row instead of the caller's reference.
    const PanelRow copy = row;
    // A step of the start-up profile under the panel's key, whenever it runs.
    auto build = [window, copy](ads::CDockWidget* d) {
        QWidget* panel = nullptr;
        startupprofile::Scope step("panel", copy.key.toStdString());
        if (const DockBuilder* builder = window->core()->dockBuilders().find(copy.builderKey()))
            guardedCall("dock builder", 0, [&] { panel = (*builder)(*window, d); });
        // A builder is expected to put its panel into the dock itself: a panel it returns is not
        // set here. If it returns null but has filled the dock, that content is kept; only an
        // empty dock goes on to the factory and then the placeholder.
        if (!panel && !d->widget()) {
            if (copy.factory)
                guardedCall("panel factory", 0, [&] { panel = copy.factory(*window->core(), d); });
            if (!panel)
                panel = new PendingPanelWidget(copy.title, QString(), d);
            d->setWidget(panel, ads::CDockWidget::AutoScrollArea);
        }
        return panel;
    };
    // While the window is being built, a dock's body waits until the desk shows it: the initial
    // panels and the restore place many docks that the opening desk hides or keeps behind a tab.
    if (m_window.core()->deferUnshownPanels() && !m_window.isStartupComplete())
        deferDockBody(dock, build);
    else
        build(dock);
    // With a deferred body the dock may come back without its content, so code that reads widget()
    // right afterwards must accept null.
    return dock;
}

ads::CDockWidget* KeyedDocks::createDockByStem(const char* stem) {
    const PanelRow* row = rowByStem(stem);
    return row ? createDock(*row) : nullptr;
}

ads::CDockWidget* KeyedDocks::ensureDock(const PanelRow& row, bool* created) {
    *created = false;
    // A closed dock counts as existing: it is handed back as it is, with *created left false, and
    // the caller decides how to show it.
    if (ads::CDockWidget* existing = dock(row))
        return existing;
    ads::CDockWidget* made = createDock(row);
    // Nothing is stored on failure, so a later request tries again.
    if (!made)
        return nullptr;
    // Stored before placing: whatever the placement triggers finds the dock and only shows it.
    m_docks.insert(row.key, made);
    *created = true;
    return made;
}

// Decides only where the dock goes; bringing it forward is left to show(). Callers use it for a
// new dock or one just taken off a hidden area, so a dock the user has moved keeps its position.
void KeyedDocks::place(const PanelRow& row, ads::CDockWidget* dock) {
    ads::CDockManager* manager = m_window.dockManager();
    if (!manager)
        return;
    // Null has two meanings here: the anchor panel was never created, or its dock exists but sits
    // in no area.
    auto areaOf = [this](const QString& key) -> ads::CDockAreaWidget* {
        const PanelRow* anchor = windowPanel(key, false);
        ads::CDockWidget* anchorDock = anchor ? this->dock(*anchor) : nullptr;
        return anchorDock ? anchorDock->dockAreaWidget() : nullptr;
    };
    // Unlike areaOf, this is also true for an anchor whose dock has no area at the moment.
    auto exists = [this](const QString& key) {
        const PanelRow* anchor = windowPanel(key, false);
        return anchor && this->dock(*anchor);
    };
    switch (row.place) {
    case PanelPlace::Centre:
    case PanelPlace::Left:
    case PanelPlace::Right:
    case PanelPlace::Top:
    case PanelPlace::Bottom:
        addDockOnDesk(m_window, dockSideOf(row.place), dock);
        return;
    case PanelPlace::Voice:
        manager->addDockWidget(ads::BottomDockWidgetArea, dock);
        return;
    case PanelPlace::OnDemand:
    case PanelPlace::Cascade:
        m_window.panelDocks()->openOnDemandPanel(dock);
        return;
    case PanelPlace::Anchor:
        // Read after the factory ran: a factory may have made its own anchor.
        for (const QString& anchor : row.anchors) {
            // The first anchor in the row's order that has an area wins. With anchors A and B,
            // where A was never opened, the dock becomes a tab beside B.
            if (ads::CDockAreaWidget* area = areaOf(anchor)) {
                manager->addDockWidgetTabToArea(dock, area);
                return;
            }
        }
        // The fallback goes through dockSideOf too, so a fallback that is no side ends at the
        // right.
        addDockOnDesk(m_window, dockSideOf(row.fallback), dock);
        return;
    case PanelPlace::AboveWatchlist:
        // Given an area, the manager splits that area alone, so the dock takes the top of the
        // watchlist's column and not of the whole desk.
        if (ads::CDockAreaWidget* area = areaOf(QStringLiteral("watchlist")))
            manager->addDockWidget(ads::TopDockWidgetArea, dock, area);
        else
            manager->addDockWidget(ads::RightDockWidgetArea, dock);
        return;
    case PanelPlace::BesideJournal:
        // Three outcomes: a docked journal gets the new dock in its own area, a journal without an
        // area passes null and so means the centre of the whole container, and no journal at all
        // means the bottom.
        if (exists(QStringLiteral("journal")))
            manager->addDockWidget(ads::CenterDockWidgetArea, dock, areaOf(QStringLiteral("journal")));
        else
            manager->addDockWidget(ads::BottomDockWidgetArea, dock);
        return;
    case PanelPlace::RightOfChart:
        // Without a docked chart the area is null, and the dock goes to the right of the whole
        // container.
        manager->addDockWidget(ads::RightDockWidgetArea, dock, areaOf(QStringLiteral("chartCanvas")));
        return;
    case PanelPlace::BySurfacing:
    // A BySurfacing dock is left without an area on purpose: surfacing it finds none and docks it
    // beside a preferred sibling or in the centre. Chart studies leave open() before any placing.
    case PanelPlace::ChartStudy:
        return;
    }
}

void KeyedDocks::show(const PanelRow& row, ads::CDockWidget* dock) {
    // Plain reopens the dock where it is. The other way may also dock it anew when it is closed or
    // its area is hidden.
    if (row.show == PanelShow::Plain) {
        dock->toggleView(true);
        dock->raise();
        dock->setAsCurrentTab();
        return;
    }
    m_window.surfaceSingletonDock(dock, row.builderKey().toUtf8().constData());
    if (row.focusFilter) {
        // The databank browser takes the keyboard focus in its filter box, its text untouched.
        QWidget* content = dock->widget();
        // Content without this method, or a dock still without content, is simply shown without
        // moving the focus.
        if (content && content->metaObject()->indexOfMethod("focusFilter(QString)") >= 0)
            QMetaObject::invokeMethod(content, "focusFilter", Qt::DirectConnection, Q_ARG(QString, QString()));
    }
}

void KeyedDocks::openVoice(const PanelRow& row) {
    ads::CDockManager* manager = m_window.dockManager();
    if (!manager)
        return;
    ads::CDockWidget* voice = dock(row);
    if (voice) {
        // A voice dock found floating is put back at the bottom before it is shown; one that is
        // docked stays in the area it has.
        if (voice->isFloating())
            manager->addDockWidget(ads::BottomDockWidgetArea, voice);
        voice->toggleView(true);
    } else {
        bool created = false;
        voice = ensureDock(row, &created);
        if (!voice)
            return;
        manager->addDockWidget(ads::BottomDockWidgetArea, voice);
    }
    voice->setAsCurrentTab();
}

void KeyedDocks::openChartStudy(const PanelRow& row) {
    const PanelRow* chartRow = windowPanel(QStringLiteral("chartCanvas"), false);
    bool created = false;
    // The created flag is not needed here: a new chart has no area yet, and the surfacing below
    // docks it.
    ads::CDockWidget* chart = chartRow ? ensureDock(*chartRow, &created) : nullptr;
    if (!chart)
        return;
    // Surfaced before its widget is read, since the body of a chart dock may wait until the dock
    // is shown.
    m_window.surfaceSingletonDock(chart, "chartV3");
    // Any study key other than "macd" adds the "stoch" study.
    addStudyOnce(chart->widget(), row.key == QLatin1String("macd") ? "macd" : "stoch");
}

// The order of the checks matters. Studies and voice leave first because they follow their own
// rules, and the developer check must come before ensureDock, which would otherwise create the
// dock it is meant to hold back.
void KeyedDocks::open(const PanelRow& row) {
    if (!m_window.dockManager())
        return;
    if (row.place == PanelPlace::ChartStudy)
        return openChartStudy(row);
    if (row.place == PanelPlace::Voice)
        return openVoice(row);
    if (row.developerOnly && !developerSwitch()) {
        // Only a dock the dock-state restore prepared is shown; nothing is created.
        if (ads::CDockWidget* existing = dock(row))
            m_window.surfaceSingletonDock(existing, row.builderKey().toUtf8().constData());
        return;
    }
    bool created = false;
    ads::CDockWidget* target = ensureDock(row, &created);
    if (!target)
        return;
    if (created) {
        place(row, target);
    } else if (sidePlace(row.place) && takeOffHiddenArea(m_window, target)) {
        place(row, target);
        // Opened before show() runs, because surfacing treats a closed dock as one to attach anew
        // and would move it from the side it was just given to a sibling's tabs or the centre.
        target->toggleView(true);
    }
    show(row, target);
}

void KeyedDocks::openByStem(const char* stem) {
    if (const PanelRow* row = rowByStem(stem))
        open(*row);
}

// Opens a panel for a saved key. Unknown, retired and skipped keys pass without effect, so a
// caller can feed it a whole stored list.
void KeyedDocks::dispatchOpenPanel(const QString& key) {
    if (skippedPanelKeys().contains(key) || isRetiredPanelKey(key))
        return;
    if (const QPair<QString, QString>* preset = scannerPreset(key)) {
        // A preset that already has a dock is left as it is, even when closed; dockForKey is the
        // call that shows it again.
        if (!m_presetDocks.value(preset->first))
            openScannerPreset(preset->first, preset->second);
    } else if (const PanelRow* row = windowPanel(key, true)) {
        // Creates what is missing; shows an existing dock only where its opener always does.
        if (!row->hasDock() || !dock(*row) || row->showsExisting)
            open(*row);
    }
    // A separate lookup, since the branch above accepts only rows with an opener and lets a
    // catalog panel's key fall through.
    const PanelRow* catalogRow = catalog().find(key);
    if (catalogRow && catalogRow->isCatalogPanel() && m_window.panelDocks())
        m_window.panelDocks()->openCatalogPanel(key);
}

bool KeyedDocks::knowsPanelKey(const QString& key) const {
    // Skipped and retired keys count as known although dispatchOpenPanel ignores them: the
    // question is whether a rule covers the key, not whether a panel would appear. Keep these
    // tests in step with dispatchOpenPanel.
    if (skippedPanelKeys().contains(key) || isRetiredPanelKey(key) || scannerPreset(key) || windowPanel(key, true))
        return true;
    const PanelRow* catalogRow = catalog().find(key);
    return catalogRow && catalogRow->isCatalogPanel();
}

// Either list may be null when the caller does not need it. Keys are appended without clearing, in
// the order window panels, scanner presets, catalog panels.
void KeyedDocks::panelLedger(QList<QString>* all, QList<QString>* visible) const {
    if (!all && !visible)
        return;
    // Collected once from the manager's docks. Visible here means not closed, so a dock hidden
    // behind another tab counts; a dock never handed to the manager can appear in the full list
    // only.
    QSet<const ads::CDockWidget*> open;
    if (visible && m_window.dockManager())
        for (const ads::CDockWidget* d : m_window.dockManager()->dockWidgetsMap())
            if (!d->isClosed())
                open.insert(d);
    // A panel that was never created has no dock and enters neither list.
    auto note = [&](const QString& key, const ads::CDockWidget* d) {
        if (!d)
            return;
        if (all)
            all->append(key);
        if (visible && open.contains(d))
            visible->append(key);
    };
    for (const PanelRow* row : catalog().ledgerRows())
        if (row->opener)
            note(row->key, dock(*row));
    for (const QPair<QString, QString>& preset : scannerPresets())
        note(QLatin1String(kScannerPresetPrefix) + preset.first, m_presetDocks.value(preset.first));
    if (const PanelDocks* docks = m_window.panelDocks())
        for (const PanelRow& row : catalog().rows())
            if (row.isCatalogPanel())
                note(row.key, docks->catalogDocks().value(row.key));
}

// Unlike dispatchOpenPanel, this brings an existing dock forward as well and does not consult the
// skipped or retired keys.
ads::CDockWidget* KeyedDocks::dockForKey(const QString& key) {
    if (!m_window.dockManager())
        return nullptr;
    const PanelRow* catalogRow = catalog().find(key);
    if (catalogRow && catalogRow->isCatalogPanel())
        return m_window.panelDocks()->openCatalogPanel(key);
    if (const QPair<QString, QString>* preset = scannerPreset(key)) {
        openScannerPreset(preset->first, preset->second);
        return m_presetDocks.value(preset->first);
    }
    const PanelRow* row = windowPanel(key, true);
    // A study has no dock to return, so its key gives null here without opening the chart.
    if (!row || !row->hasDock())
        return nullptr;
    open(*row);
    // Read again after opening, and still null when open() created nothing, as for a
    // developer-only panel with the switch off.
    return dock(*row);
}

// Has to run before the state is restored: the docking library skips a saved dock whose object
// name it does not know. The developer switch is not consulted, so a state that holds this dock
// can still place it.
void KeyedDocks::ensureKitchenSinkDockForState(const QByteArray& state) {
    const PanelRow* row = rowByStem("KitchenSink");
    ads::CDockManager* manager = m_window.dockManager();
    if (!row || dock(*row) || !manager || state.isEmpty())
        return;
    // A saved state is plain or compressed XML; anything else uncompresses to nothing.
    const QByteArray xml = state.startsWith("<?xml") ? state : qUncompress(state);
    // A plain text search for the object name, without parsing the XML; a state that never
    // mentions the dock creates nothing.
    if (!xml.contains(row->objectName.toUtf8()))
        return;
    bool created = false;
    ads::CDockWidget* diagnostics = ensureDock(*row, &created);
    if (!diagnostics)
        return;
    manager->addDockWidget(ads::CenterDockWidgetArea, diagnostics);
    // Adding the dock made it known to the manager. It is closed again so that it stays out of
    // sight unless the restored state opens it.
    diagnostics->toggleView(false);
}

QString KeyedDocks::resolvePanelKey(const QString& text) {
    QList<std::pair<QString, QString>> pairs;
    const QLatin1String prefix("view.panel.");
    // The command "view.panel.journal" yields the key "journal", paired with its title, so the
    // text can be matched against either.
    for (const Command& command : CommandRegistry::instance().all())
        if (command.id.startsWith(prefix))
            pairs.append({command.id.mid(prefix.size()), command.title});
    return bestPanelKeyPure(pairs, text);
}

void KeyedDocks::openScannerPreset(const QString& key, const QString& title) {
    if (ads::CDockWidget* existing = m_presetDocks.value(key)) {
        existing->toggleView(true);
        existing->raise();
        existing->setAsCurrentTab();
        return;
    }
    ads::CDockManager* manager = m_window.dockManager();
    if (!manager)
        return;
    // Shown as titled: the preset titles are names, not texts to translate.
    auto* preset = new ads::CDockWidget(title);
    preset->setObjectName(QLatin1String(kScannerPresetPrefix) + key);
    // Set before the builder runs: it receives only the window and the dock, and one builder
    // serves all presets, so the dock itself carries which preset it is.
    preset->setProperty("presetKey", key);
    preset->setProperty("presetTitle", title);
    preset->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    QWidget* panel = nullptr;
    if (const DockBuilder* builder = m_window.core()->dockBuilders().find(QStringLiteral("scannerPreset")))
        guardedCall("dock builder", 0, [&] { panel = (*builder)(m_window, preset); });
    // The same rule as in createDock: content the builder placed itself is kept, even if it
    // returned null. Here the body is built at once, never deferred.
    if (!panel && !preset->widget())
        preset->setWidget(new PendingPanelWidget(title, QString(), preset), ads::CDockWidget::AutoScrollArea);
    // Stored before it is opened, so a request that arrives during the opening finds this dock
    // instead of making a second one.
    m_presetDocks.insert(key, preset);
    m_window.panelDocks()->openOnDemandPanel(preset);
    preset->toggleView(true);
    preset->raise();
    preset->setAsCurrentTab();
}

void KeyedDocks::pressTurret(int channel) {
    // The position in this array is the channel number, so the order is fixed by the keys: channel
    // 1 opens "Alerts". Numbers outside 0 to 3 do nothing.
    static constexpr const char* kTurretStems[] = {"Voice", "Alerts", "DailyBriefing", "EconCalendar"};
    if (channel >= 0 && channel < int(std::size(kTurretStems)))
        openByStem(kTurretStems[channel]);
}

void KeyedDocks::addInitialDiagnostics() {
    const PanelRow* row = rowByStem("KitchenSink");
    ads::CDockManager* manager = m_window.dockManager();
    if (!row || !manager || !developerSwitch())
        return;
    bool created = false;
    ads::CDockWidget* diagnostics = ensureDock(*row, &created);
    // A dock that existed already, for instance one prepared for a restored state, keeps its
    // place.
    if (!diagnostics || !created)
        return;
    // Only looks the chart up and does not create it, so a start without a chart puts the
    // diagnostics in the centre.
    ads::CDockWidget* chart = dockByStem("ChartCanvasV3");
    if (chart && chart->dockAreaWidget())
        manager->addDockWidgetTabToArea(diagnostics, chart->dockAreaWidget());
    else
        manager->addDockWidget(ads::CenterDockWidgetArea, diagnostics);
}

} // namespace quorvane
