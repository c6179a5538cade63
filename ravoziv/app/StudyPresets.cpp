// Chart presets and the study catalog; see StudyPresets.h.
#include "app/StudyPresets.h"

#include "app/StudyPluginWiring.h"
#include "chart/ChartEvents.h"
#include "chart/ChartGexData.h"
#include "chart/DepthHeatLayer.h"
#include "chart/VolumeProfileLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ClusterBubblesLayer.h"
#include "chart/ChartParts.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDock.h"
#include "chart/ExtraCharts.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "orderflow/LadderGammaTarget.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "shell/ShellHost.h"
#include "shell/StoredTextAside.h"
#include "shell/menus/LazySubMenu.h"
#include "shell/menus/MenuBar.h"
#include "shell/windows/SignInGateWiring.h"
#include "studies/StudyRegistry.h"
#include "tools/FirstVoyage.h"
#include "tools/WelcomeChooser.h"
#include "voice/SoundEngine.h"

#include <QAction>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>

#include <cmath>

namespace quorvane {

// The list is static because rebuildStudiesMenu connects menu actions that hold references to its
// elements; a list built per call would leave them dangling. In the overlay numbers
// applyStudyPreset takes a negative value as "leave as it is", 0 as off and anything above as on.
const QList<StudyPreset>& builtinStudyPresets() {
    static const QList<StudyPreset> presets = {
        {"scalp-1m", "1-Min Scalp", "1m", {{"vwap", {}}}, 1, 1, -1, true, "put-call-ratio-panel"},
        {"flow-micro",
         "Order Flow Micro",
         "1m",
         {{"cvd", {}}, {"delta", {}}, {"vwapbands", {}}, {"volume", {}}},
         1,
         1,
         1,
         true,
         ""},
        {"macro-swing",
         "Macro Swing",
         "1D",
         {{"ema", {{"period", 50, 0}}}, {"ema", {{"period", 200, 0}}}, {"rsi", {}}, {"macd", {}}, {"volume", {}}},
         1,
         -1,
         0,
         true,
         ""},
        {"auto-ta",
         "Auto-TA Read",
         "",
         {{"swings", {}}, {"srzones", {}}, {"sessions", {}}, {"vwapbands", {}}, {"trendarchitect", {}}},
         -1,
         -1,
         -1,
         true,
         ""},
        {"mean-reversion",
         "Mean Reversion",
         "5m",
         {{"bb", {}}, {"rsi", {}}, {"vwapbands", {}}, {"sigma", {}}},
         1,
         -1,
         -1,
         true,
         ""},
        {"trend-day",
         "Trend Day",
         "5m",
         {{"supertrend", {}}, {"adx", {}}, {"ema", {{"period", 50, 0}}}, {"cvd", {}}},
         -1,
         -1,
         -1,
         true,
         ""},
        {"gamma-lens", "Gamma Lens", "15m", {{"sigma", {}}, {"algocone", {}}}, -1, 1, -1, true, "put-call-ratio-panel"},
    };
    return presets;
}

namespace {

// Adds one fixed entry to the presets sub-menu and keeps its untranslated text in a property
// beside the shown label. The text is read as UTF-8 because labels such as "&Save Current Chart as
// Preset…" hold a non-ASCII character.
QAction* presetEntry(QAction* presets, const char* english) {
    QAction* action = menus::addToSubMenu(presets, tr_(QString::fromUtf8(english)));
    action->setProperty("i18nEnglish", QString::fromUtf8(english));
    return action;
}

// A preset stores each input as a number plus a kind: 0 becomes an integer, 1 a real, anything
// else a bool that is true unless the number is 0. The EMA's {"period", 50, 0} therefore reaches
// the study as the integer 50.
studies::InputValue presetInputValue(const StudyPresetInput& input) {
    // Rounded, not cut off: 49.6 becomes 50 where a plain cast would give 49.
    if (input.kind == 0)
        return studies::InputValue::ofInt(int64_t(std::round(input.value)));
    if (input.kind == 1)
        return studies::InputValue::ofReal(input.value);
    return studies::InputValue::ofBool(input.value != 0);
}

// Empty bytes, text that does not parse and JSON whose top level is not an array all come back as
// an empty array, so callers need only one check.
QJsonArray presetArrayOf(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    return doc.isArray() ? doc.array() : QJsonArray();
}

// Every ladder of the window; the primary one among them.
void presetLaddersGex(ShellHost& w, bool on) {
    // The search covers nested children, and dynamic_cast tests the C++ type, so a widget is
    // reached through LadderGammaTarget whatever its own class is.
    for (QWidget* widget : w.findChildren<QWidget*>())
        if (auto* ladder = dynamic_cast<LadderGammaTarget*>(widget))
            ladder->setGexEnabled(on);
}

} // namespace

// The window is the QObject parent and so owns this object. The object name set here is the one
// ensure() searches for; if the two differ, each ensure() call would make another menu object with
// its own connections.
StudyPresetsMenu::StudyPresetsMenu(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QStringLiteral("studyPresetsMenu"));
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    connect(registry, &PrimaryChartRegistry::chartBuilt, this, [this](Chart* c) { takeChart(c, true); });
    connect(registry, &PrimaryChartRegistry::extraChartBuilt, this, [this](Chart* c) { takeChart(c, false); });
    if (SignInService* service = SignInService::find(window.core())) {
        // The guard turns null if the service is destroyed. A missing service or an unset
        // isSignedIn callable then counts as signed out.
        QPointer<SignInService> guard(service);
        connect(service, &SignInService::signedInChanged, this,
                [this, guard] { onSignInReport(guard && guard->isSignedIn && guard->isSignedIn()); });
    }
}

// Runs for each chart the registry reports. Every chart gets the removal hook and the Trend
// Architect check, but only the primary one can open the Custom Studies menu.
void StudyPresetsMenu::takeChart(Chart* chart, bool primary) {
    if (!chart)
        return;
    // Handing in the same chart twice adds no second connection. Qt can detect this because the
    // slot is a member function; it could not for a lambda.
    connect(&chart->events(), &ChartEvents::studyRemoved, this, &StudyPresetsMenu::onStudyRemoved,
            Qt::UniqueConnection);
    if (primary)
        connect(&chart->events(), &ChartEvents::studiesMenuRequested, this, [this](const QPoint& at) {
            // Rebuilt and synced before the popup, so the menu opens with the current catalog and
            // with check marks that match the chart.
            rebuildStudiesMenu();
            syncOverlayToggleActions();
            QAction* top = menus::findEntry(m_window.menuBar(), QStringLiteral("Custom &Studies"));
            if (top && top->menu())
                top->menu()->popup(at);
        });
    maybeSeedTrendArchitect(partsOf(chart));
}

// Adds the study unless the user dismissed it earlier or the chart already has one, so repeated
// calls do not stack copies. It is reached both when a chart is built and from the first signed-in
// report.
void StudyPresetsMenu::maybeSeedTrendArchitect(ChartParts* chart) {
    if (!chart || livesettings::value(QLatin1String(kTrendArchitectDismissedKey), false).toBool())
        return;
    if (!chart->studies().hasStudyType(QStringLiteral("trendarchitect")))
        chart->studies().addStudy(QStringLiteral("trendarchitect"));
}

// Adds the studies whose welcome flags are set. A flag that was never stored counts as false, and
// a type already on the chart is not added again.
void StudyPresetsMenu::seedWelcomeStudies(ChartParts* chart) {
    if (!chart || FirstVoyage::isHarnessSession())
        return;
    QSettings settings;
    // Until this is set, the want_ flags are ignored, whatever they hold.
    if (!settings.value(QStringLiteral("prefs/extras_asked"), false).toBool())
        return;
    static constexpr struct {
        const char* flag;
        const char* typeId;
    } kWelcomeStudies[] = {
        {"prefs/want_gamma", "gamma"},
        {"prefs/want_footprint", "footprint"},
        {"prefs/want_tpo", "tpo"},
    };
    for (const auto& w : kWelcomeStudies) {
        const QString type = QString::fromLatin1(w.typeId);
        if (settings.value(QLatin1String(w.flag), false).toBool() && !chart->studies().hasStudyType(type))
            chart->studies().addStudy(type);
    }
}

// Remembers the removal in the settings, so maybeSeedTrendArchitect does not bring the study back
// on the next chart or the next run. Removing other types leaves no mark.
void StudyPresetsMenu::onStudyRemoved(const QString& typeId) {
    if (typeId == QLatin1String("trendarchitect"))
        QSettings().setValue(QLatin1String(kTrendArchitectDismissedKey), true);
}

// The menu is rebuilt on every report, signed out included. Seeding happens only on a signed-in
// report while the seeded flag is unset.
void StudyPresetsMenu::onSignInReport(bool signedIn) {
    rebuildStudiesMenu();
    QSettings settings;
    if (!signedIn || settings.value(QLatin1String(kTrendArchitectSeededKey), false).toBool())
        return;
    // The primary chart first when it is open, then the extra charts.
    for (ChartParts* chart : windowCharts(m_window)) {
        maybeSeedTrendArchitect(chart);
        seedWelcomeStudies(chart);
    }
    // Stored in the settings, so later sign-ins, also in later runs, stop at the check above and
    // do not add the studies again.
    settings.setValue(QLatin1String(kTrendArchitectSeededKey), true);
}

// Returns the window's one instance, making it on first use. The new object is not leaked: its
// constructor parents it to the window, so the reference holds as long as the window does.
StudyPresetsMenu& StudyPresetsMenu::ensure(ShellHost& window) {
    if (auto* menu =
            window.findChild<StudyPresetsMenu*>(QStringLiteral("studyPresetsMenu"), Qt::FindDirectChildrenOnly))
        return *menu;
    return *new StudyPresetsMenu(window);
}

// The saved presets must be read before the rebuild, which makes their menu entries from
// m_userStudyPresets.
void StudyPresetsMenu::attach(QMenu* addStudyMenu) {
    m_menu = addStudyMenu;
    loadUserStudyPresets();
    rebuildStudiesMenu();
}

QMenu* StudyPresetsMenu::addStudyMenu() const { return m_menu.data(); }

void StudyPresetsMenu::loadUserStudyPresets() {
    m_userStudyPresets = livesettings::value(QLatin1String(kUserStudyPresetsKey)).toByteArray();
}

// Opens a chart when there is none, for actions that need one to work on. Saving a preset and
// syncing the toggles ask the registry directly instead, because they should not open a chart. The
// result can still be null.
ChartParts* StudyPresetsMenu::ensurePrimaryChart() {
    if (ChartParts* chart = partsOf(PrimaryChartRegistry::of(m_window)->primary()))
        return chart;
    return bringUpPrimaryChart(m_window);
}

// Throws away the whole Add Study menu and builds it again: built-in presets, the user's presets,
// save and manage, then the catalog by category. Anything that changes the registry or the saved
// presets has to call it for the menu to follow.
void StudyPresetsMenu::rebuildStudiesMenu() {
    // Null until attach() has run, so an early sign-in report or chart request does nothing here.
    if (!m_menu)
        return;
    // clear() removes the entries but does not delete sub-menus, which would pile up with each
    // rebuild. The search returns a list of its own, so deleting while walking it is fine, and
    // direct children are enough because nested menus go with their parent.
    for (QMenu* child : m_menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    m_menu->clear();
    // The sub-menus are made when Add Study first opens; their entries stand from now.
    QAction* presets = menus::addLazySubMenu(&m_window, m_menu, tr_("Chart &Presets"));
    presets->setProperty("i18nEnglish", QStringLiteral("Chart &Presets"));
    for (const StudyPreset& preset : builtinStudyPresets()) {
        QAction* a = menus::addToSubMenu(presets, tr_(QString::fromUtf8(preset.name)));
        a->setProperty("i18nEnglish", QString::fromUtf8(preset.name));
        // Capturing by reference is right here only because the built-in list is static.
        connect(a, &QAction::triggered, this, [this, &preset] { applyStudyPreset(preset); });
    }
    const QJsonArray user = presetArrayOf(m_userStudyPresets);
    if (!user.isEmpty()) {
        menus::addSeparatorToSubMenu(presets);
        for (const QJsonValue& v : user) {
            const QJsonObject o = v.toObject();
            const QString label = o.value(QLatin1String("label")).toString();
            // A damaged entry is skipped and the others still show. It stays in the stored array,
            // as nothing is written here.
            if (!v.isObject() || label.isEmpty())
                continue;
            QAction* a = menus::addToSubMenu(presets, label);
            // Copied into the action, since the array is local to this call. The entry applies the
            // preset as it was at this rebuild, which is why saving and deleting both rebuild
            // afterwards.
            connect(a, &QAction::triggered, this, [this, o] { applyUserStudyPreset(o); });
        }
    }
    menus::addSeparatorToSubMenu(presets);
    connect(presetEntry(presets, "&Save Current Chart as Preset…"), &QAction::triggered, this,
            [this] { onSaveChartPreset(); });
    connect(presetEntry(presets, "&Manage Presets…"), &QAction::triggered, this, [this] { onManageChartPresets(); });
    m_menu->addSeparator();

    QHash<QString, QAction*> categories; // lives only for this rebuild
    for (const studies::StudyMeta& meta : studies::StudyRegistry::instance().catalog()) {
        // Plug-in types are the replaceable ones: a newer build of the library takes their place.
        const bool plugin = meta.replaceable;
        // Plug-ins are grouped under one category whatever their own metadata says; a built-in
        // study with no category goes to "Other".
        QString category = plugin ? QStringLiteral("Plugin") : QString::fromStdString(meta.category);
        if (category.isEmpty())
            category = QStringLiteral("Other");
        // A reference into the hash: the first study of a category finds null here, and the
        // assignment below stores the new sub-menu for the ones that follow. No other key may be
        // inserted while the reference is in use, as that can move the entries.
        QAction*& sub = categories[category];
        if (!sub)
            sub = menus::addLazySubMenu(&m_window, m_menu, category);
        const QString typeId = QString::fromStdString(meta.typeId);
        QAction* a = menus::addToSubMenu(sub, QString::fromStdString(meta.displayName) +
                                                  (plugin ? QStringLiteral("   [plugin]") : QString()));
        a->setData(typeId);
        // The chart is looked up at the click, not captured at the rebuild, because it may have
        // been closed or replaced since.
        connect(a, &QAction::triggered, this, [this, typeId] {
            if (ChartParts* chart = ensurePrimaryChart())
                chart->studies().addStudy(typeId);
            // Picking the study by hand cancels an earlier dismissal, so it may be seeded on new
            // charts again.
            if (typeId == QLatin1String("trendarchitect"))
                QSettings().setValue(QLatin1String(kTrendArchitectDismissedKey), false);
        });
    }
}

// Takes the English text with its %1 still in place: the translation is looked up first and the
// name filled in after, so a preset's name never becomes part of the lookup.
void StudyPresetsMenu::flashStatus(const QString& english, const QString& name) {
    if (QStatusBar* bar = m_window.statusBar())
        bar->showMessage(tr_(english).arg(name), 3000);
}

// Applies a built-in preset in a fixed order: studies cleared, timeframe, members with their
// inputs, overlays, menu check marks, companion panel. Without a chart nothing is changed.
void StudyPresetsMenu::applyStudyPreset(const StudyPreset& preset) {
    ChartParts* chart = ensurePrimaryChart();
    if (!chart)
        return;
    // The companion panel opens without the dock sounds.
    const bool bulk = m_window.isBulkDockChange();
    // The earlier value was saved above and is put back at the end, not simply set to false, so a
    // preset applied inside a larger bulk change does not end that change early.
    m_window.setBulkDockChange(true);
    if (preset.replaceStudies)
        chart->studies().clearStudies();
    // An empty timeframe in a preset keeps the one the chart has.
    if (preset.timeframe[0] != '\0')
        chart->setTimeframe(QString::fromUtf8(preset.timeframe));
    for (const StudyPresetMember& member : preset.members) {
        if (member.typeId[0] == '\0')
            continue;
        // Inputs are set through the returned handle, not the type id, because a type may occur
        // twice. Macro Swing adds "ema" two times, and the handles keep period 50 and period 200
        // apart.
        const uint64_t handle = chart->studies().addStudy(QString::fromUtf8(member.typeId));
        if (handle == 0)
            continue; // an unknown type: the rest still apply
        for (const StudyPresetInput& input : member.inputs)
            if (input.key[0] != '\0')
                chart->studies().setStudyInput(handle, input.key, presetInputValue(input));
    }
    if (preset.volumeProfile >= 0)
        chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(preset.volumeProfile != 0);
    if (preset.gex >= 0) {
        // A built-in preset switches gamma levels window-wide: on all charts, ladders and
        // footprint windows, not only on the chart that got the studies.
        const bool on = preset.gex != 0;
        for (QWidget* widget : m_window.findChildren<QWidget*>())
            if (Chart* any = dynamic_cast<Chart*>(widget))
                any->layers().get<ChartGexData>().setLevelsEnabled(on);
        presetLaddersGex(m_window, on);
        for (FootprintV2Window* footprint : m_window.findChildren<FootprintV2Window*>()) {
            footprint->setGexEnabled(on);
            footprint->update();
        }
    }
    if (preset.heatmap >= 0)
        chart->layers().get<DepthHeatLayer>().setEnabled(preset.heatmap != 0);
    // Must follow the overlay changes, since it reads the check marks from the layers' present
    // state.
    syncOverlayToggleActions();
    if (preset.companionPanel[0] != '\0')
        m_window.dockForKey(QString::fromUtf8(preset.companionPanel));
    if (m_window.isStartupComplete())
        SoundEngine::instance().play(SoundEngine::PresetApplied);
    m_window.setBulkDockChange(bulk);
    flashStatus(QStringLiteral("Applied chart preset \"%1\""), QString::fromUtf8(preset.name));
}

// Applies a preset the user saved. Unlike the built-in kind it always replaces the studies, and it
// reads its values from JSON, where any key may be missing.
void StudyPresetsMenu::applyUserStudyPreset(const QJsonObject& preset) {
    ChartParts* chart = ensurePrimaryChart();
    if (!chart)
        return;
    const bool bulk = m_window.isBulkDockChange();
    m_window.setBulkDockChange(true);
    chart->studies().clearStudies();
    const QString timeframe = preset.value(QLatin1String("timeframe")).toString();
    if (!timeframe.isEmpty())
        chart->setTimeframe(timeframe);
    // The array is turned back into bytes because restoreStudies takes serialized text. If
    // "studies" is missing or not an array, the chart stays without studies, as they were cleared
    // above.
    if (preset.value(QLatin1String("studies")).isArray())
        chart->studies().restoreStudies(
            QJsonDocument(preset.value(QLatin1String("studies")).toArray()).toJson(QJsonDocument::Compact));
    // Anything but an object here reads as an empty one, and an overlay whose key is absent keeps
    // its state. A key that is present but does not hold a bool switches its overlay off.
    const QJsonObject overlays = preset.value(QLatin1String("overlays")).toObject();
    if (overlays.contains(QLatin1String("vp")))
        chart->layers().get<VolumeProfileLayer>().setVisibleEnabled(overlays.value(QLatin1String("vp")).toBool(false));
    if (overlays.contains(QLatin1String("gex"))) {
        // The saved preset carries the primary chart's gamma; the ladders follow it, the extra
        // charts and the footprint keep their own.
        const bool on = overlays.value(QLatin1String("gex")).toBool(false);
        chart->layers().get<ChartGexData>().setLevelsEnabled(on);
        presetLaddersGex(m_window, on);
    }
    if (overlays.contains(QLatin1String("heatmap")))
        chart->layers().get<DepthHeatLayer>().setEnabled(overlays.value(QLatin1String("heatmap")).toBool(false));
    syncOverlayToggleActions();
    if (m_window.isStartupComplete())
        SoundEngine::instance().play(SoundEngine::PresetApplied);
    m_window.setBulkDockChange(bulk);
    flashStatus(QStringLiteral("Applied chart preset \"%1\""), preset.value(QLatin1String("label")).toString());
}

// Changes the copy in memory and the stored one together. It does not touch the menu; callers
// rebuild it afterwards.
void StudyPresetsMenu::storeUserPresets(const QByteArray& json) {
    m_userStudyPresets = json;
    QSettings().setValue(QLatin1String(kUserStudyPresetsKey), json);
}

// Saves the primary chart's timeframe, studies and three overlays under a name the user types. The
// checks come first, so cancelling leaves the stored presets as they were.
void StudyPresetsMenu::onSaveChartPreset() {
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(m_window)->primary());
    if (!chart) {
        prompt::alert(&m_window, tr_("Chart Presets"), tr_("Open a chart first, then save it as a preset."));
        return;
    }
    bool ok = false;
    const QString name =
        prompt::getText(&m_window, tr_("Save Chart Preset"), tr_("Preset name:"), QLineEdit::Normal, QString(), &ok)
            .trimmed();
    // The name was trimmed above, so one made of spaces counts as empty and saves nothing.
    // rebuildStudiesMenu would not list a preset without a label.
    if (!ok || name.isEmpty())
        return;
    // Parsed so the studies are stored as a nested array, the form applyUserStudyPreset checks
    // for, and not as a string holding JSON.
    const QJsonDocument studies = QJsonDocument::fromJson(chart->studies().serializeStudies());
    // These keys are the ones applyUserStudyPreset and the menu read; renaming one here without
    // the other side would lose that part of the preset without any message.
    const QJsonObject preset{
        {QStringLiteral("label"), name},
        {QStringLiteral("timeframe"), chart->timeframe()},
        {QStringLiteral("studies"), studies.isArray() ? studies.array() : QJsonArray()},
        {QStringLiteral("overlays"),
         QJsonObject{{QStringLiteral("vp"), chart->layers().get<VolumeProfileLayer>().visibleEnabled()},
                     {QStringLiteral("gex"), chart->layers().get<ChartGexData>().levelsEnabled()},
                     {QStringLiteral("heatmap"), chart->layers().get<DepthHeatLayer>().enabled()}}},
    };
    // Stored presets this build cannot read (cut short, another version's shape) would go with
    // this save: they are kept aside first, and nothing is saved over them if they cannot be.
    if (!keepUnreadableBeforeWritingOver(QStringLiteral("chart-presets"), tr_("Chart Presets"), m_userStudyPresets,
                                         QJsonDocument::fromJson(m_userStudyPresets).isArray()))
        return;
    QJsonArray all = presetArrayOf(m_userStudyPresets); // anything else stored is dropped
    all.append(preset);
    storeUserPresets(QJsonDocument(all).toJson(QJsonDocument::Compact));
    rebuildStudiesMenu();
    flashStatus(QStringLiteral("Saved chart preset \"%1\""), name);
}

// Lets the user pick one saved preset and deletes it. It works on a parsed copy, so nothing
// changes until storeUserPresets.
void StudyPresetsMenu::onManageChartPresets() {
    QJsonArray all = presetArrayOf(m_userStudyPresets);
    if (all.isEmpty()) {
        prompt::alert(&m_window, tr_("Manage Chart Presets"),
                      tr_("No saved chart presets yet. Use \"Save Current Chart as Preset…\" to create one."));
        return;
    }
    QStringList labels; // list positions are array positions
    // An entry without a label still adds an empty string; leaving it out would shift the
    // positions after it.
    for (const QJsonValue& v : all)
        labels << v.toObject().value(QLatin1String("label")).toString();
    bool ok = false;
    const QString chosen =
        prompt::getItem(&m_window, tr_("Delete Chart Preset"), tr_("Preset to delete:"), labels, 0, false, &ok);
    if (!ok || chosen.isEmpty())
        return;
    // The prompt returns the chosen text, not its row, so the position is looked up again before
    // the array is changed.
    const qsizetype at = labels.indexOf(chosen);
    if (at < 0)
        return;
    all.removeAt(at);
    storeUserPresets(QJsonDocument(all).toJson(QJsonDocument::Compact));
    rebuildStudiesMenu();
    flashStatus(QStringLiteral("Deleted chart preset \"%1\""), chosen);
}

// Sets the menu's overlay check marks from the primary chart. With no chart open they keep their
// last state.
void StudyPresetsMenu::syncOverlayToggleActions() {
    ChartParts* chart = partsOf(PrimaryChartRegistry::of(m_window)->primary());
    if (!chart)
        return;
    const struct {
        const char* english;
        bool on;
    } overlays[] = {
        {"&Volume Profile", chart->layers().get<VolumeProfileLayer>().visibleEnabled()},
        {"Cluster &Bubbles", chart->layers().get<ClusterBubblesLayer>().enabled()},
        {"&Liquidity Heatmap", chart->layers().get<DepthHeatLayer>().enabled()},
        {"&GEX Levels", chart->layers().get<ChartGexData>().levelsEnabled()},
    };
    // An entry the menu bar does not have is passed over, and the others are still brought up to
    // date.
    for (const auto& o : overlays) {
        QAction* action = menus::findEntry(m_window.menuBar(), QString::fromLatin1(o.english));
        if (!action)
            continue;
        // Without the blocker, setChecked would emit toggled, and whatever is connected to it
        // would act as if the user had clicked. Here the menu only follows the chart.
        const QSignalBlocker quiet(action);
        action->setChecked(o.on);
    }
}

} // namespace quorvane
