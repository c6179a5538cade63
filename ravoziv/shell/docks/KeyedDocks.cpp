// The dock members are QPointers only as a guard: these docks are hidden, never deleted, on
// close, so a member that goes null means the dock manager itself is gone.
#include "shell/docks/KeyedDocks.h"

#include <QLabel>
#include <QMetaMethod>
#include <QSet>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cstring>
#include <iterator>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/GuardedCall.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LatencyMonitorWindow.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/PanelKeyMatch.h"
#include "shell/commands/Command.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/PanelDocks.h"
#include "shell/docks/PanelKeyTable.h"
#include "ui/KitchenSinkWindow.h"
#include "ui/PendingPanelWidget.h"

namespace quorvane {
namespace {

constexpr char kVoiceGreeting[] =
    "Ask me about the desk, a level, or a term. Hold push-to-talk to speak, or click Chat to type.";

ads::DockWidgetArea areaCode(int code) { return static_cast<ads::DockWidgetArea>(code); }

// Process-wide and read once: a restore halfway through a run must skip the same keys.
const QStringList& skippedPanelKeys() {
    static const QStringList keys =
        QString::fromLocal8Bit(qgetenv("QUORVANE_SKIP_PANELS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return keys;
}

const QPair<QString, QString>* scannerPreset(const QString& key) {
    if (!key.startsWith(QLatin1String(kScannerPresetPrefix)))
        return nullptr;
    const QString presetKey = key.mid(int(sizeof(kScannerPresetPrefix)) - 1);
    for (const QPair<QString, QString>& preset : pennyScanList())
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
    if (meta->indexOfMethod("hasStudyType(QString)") < 0 || meta->indexOfMethod("addStudy(QString)") < 0)
        return;
    bool present = false;
    QMetaObject::invokeMethod(canvas, "hasStudyType", Qt::DirectConnection, Q_RETURN_ARG(bool, present),
                              Q_ARG(QString, QString::fromLatin1(typeId)));
    if (!present)
        QMetaObject::invokeMethod(canvas, "addStudy", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromLatin1(typeId)));
}

QWidget* buildVoiceBody(ads::CDockWidget* dock) {
    auto* body = new QWidget(dock);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    auto* status = new QLabel(tr_("Push-to-talk to speak."), body);
    status->setObjectName(QStringLiteral("voice-dock-status"));
    status->setWordWrap(true);
    status->setFixedHeight(38);
    status->setStyleSheet(QStringLiteral("QLabel { color:#eeeef0; background:%1; padding:6px 8px; border-radius:0; "
                                         "font-size:11pt; }")
                              .arg(kBgInput.name()));
    layout->addWidget(status);
    auto* log = new QTextBrowser(body);
    log->setObjectName(QStringLiteral("ship-dock-log"));
    log->setOpenExternalLinks(false);
    log->setReadOnly(true);
    log->setFrameShape(QFrame::NoFrame);
    log->append(tr_(kVoiceGreeting));
    layout->addWidget(log, 1);
    body->setObjectName(QStringLiteral("voice-dock-body"));
    body->setStyleSheet(QStringLiteral("QWidget#voice-dock-body { background:#0a0a0c; }"));
    return body;
}

} // namespace

KeyedDocks::KeyedDocks(MainShellWindow& window) : QObject(&window), m_window(window) {}

KeyedDocks::~KeyedDocks() = default;

bool KeyedDocks::developerSwitch() {
    static const bool on = qEnvironmentVariableIsSet("QUORVANE_DEV");
    return on;
}

ads::CDockWidget* KeyedDocks::dock(const KeyedPanel& row) const { return m_docks.value(&row); }

ads::CDockWidget* KeyedDocks::scannerPresetDock(const QString& key) const { return m_presetDocks.value(key); }

ads::CDockWidget* KeyedDocks::dockByStem(const char* stem) const {
    const KeyedPanel* row = findKeyedPanelByStem(stem);
    return row ? dock(*row) : nullptr;
}

QWidget* KeyedDocks::ownContent(const KeyedPanel& row, ads::CDockWidget* dock) {
    switch (row.content) {
    case KeyedContent::LatencyMonitor: {
        auto* monitor = new LatencyMonitorWindow(dock);
        // The client lives on "ws-stream"; without one the monitor gets no live data at all.
        if (WsStreamClient* client = m_window.streamClient()) {
            connect(client, &WsStreamClient::rttMeasured, monitor, &LatencyMonitorWindow::recordRtt,
                    Qt::QueuedConnection);
            if (TradeBus* bus = m_window.tradeBus())
                connect(
                    bus, &TradeBus::tradesReceived, monitor,
                    [monitor](const TradeTickList& trades) {
                        for (qsizetype i = 0; i < trades.size(); ++i)
                            monitor->noteFeedTick();
                    },
                    Qt::QueuedConnection);
            connect(client, &WsStreamClient::connectionStateChanged, monitor, &LatencyMonitorWindow::setConnectionState,
                    Qt::QueuedConnection);
        }
        return monitor;
    }
    case KeyedContent::DeveloperSwitch:
        return new KitchenSinkWindow(m_window.core()->engine(), m_window.core()->dispatcher(), dock);
    case KeyedContent::VoiceBody:
        return buildVoiceBody(dock);
    case KeyedContent::FocusFilter:
    case KeyedContent::None:
        break;
    }
    return nullptr;
}

ads::CDockWidget* KeyedDocks::createDock(const KeyedPanel& row) {
    if (!row.hasDock() || !m_window.panelDocks())
        return nullptr;
    const QString title = QString::fromUtf8(row.title);
    ads::CDockWidget* dock = m_window.panelDocks()->newDock(title);
    if (!dock)
        return nullptr;
    dock->setObjectName(QLatin1String(row.objectName));
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    if (row.content == KeyedContent::VoiceBody)
        dock->setFeature(ads::CDockWidget::DockWidgetFloatable, false);

    QWidget* panel = nullptr;
    if (const DockBuilder* builder = m_window.core()->dockBuilders().find(QLatin1String(row.logKey)))
        guardedCall("dock builder", 0, [&] { panel = (*builder)(m_window, dock); });
    if (!panel && !dock->widget()) {
        panel = ownContent(row, dock);
        if (!panel)
            panel = new PendingPanelWidget(title, QString(), dock);
        dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    }
    return dock;
}

ads::CDockWidget* KeyedDocks::createDockByStem(const char* stem) {
    const KeyedPanel* row = findKeyedPanelByStem(stem);
    return row ? createDock(*row) : nullptr;
}

ads::CDockWidget* KeyedDocks::ensureDock(const KeyedPanel& row, bool* created) {
    *created = false;
    if (ads::CDockWidget* existing = dock(row))
        return existing;
    ads::CDockWidget* made = createDock(row);
    if (!made)
        return nullptr;
    // Stored before placing: whatever the placement triggers finds the dock and only shows it.
    m_docks.insert(&row, made);
    *created = true;
    return made;
}

void KeyedDocks::place(const KeyedPanel& row, ads::CDockWidget* dock) {
    ads::CDockManager* manager = m_window.dockManager();
    if (!manager)
        return;
    auto areaOf = [this](const char* stem) -> ads::CDockAreaWidget* {
        ads::CDockWidget* anchor = dockByStem(stem);
        return anchor ? anchor->dockAreaWidget() : nullptr;
    };
    switch (row.place) {
    case KeyedPlace::Side:
    case KeyedPlace::Voice:
        manager->addDockWidget(areaCode(row.area), dock);
        return;
    case KeyedPlace::OnDemand:
        m_window.panelDocks()->openOnDemandPanel(dock);
        return;
    case KeyedPlace::Anchor:
        // Read after the factory ran: a factory may have made its own anchor.
        for (const char* anchor : {row.anchor, row.anchor2}) {
            if (ads::CDockAreaWidget* area = anchor ? areaOf(anchor) : nullptr) {
                manager->addDockWidgetTabToArea(dock, area);
                return;
            }
        }
        manager->addDockWidget(areaCode(row.area), dock);
        return;
    case KeyedPlace::AboveWatchlist:
        if (ads::CDockAreaWidget* area = areaOf("Watchlist"))
            manager->addDockWidget(ads::TopDockWidgetArea, dock, area);
        else
            manager->addDockWidget(ads::RightDockWidgetArea, dock);
        return;
    case KeyedPlace::BesideJournal:
        if (dockByStem("Journal"))
            manager->addDockWidget(ads::CenterDockWidgetArea, dock, areaOf("Journal"));
        else
            manager->addDockWidget(ads::BottomDockWidgetArea, dock);
        return;
    case KeyedPlace::RightOfChart:
        manager->addDockWidget(ads::RightDockWidgetArea, dock, areaOf("ChartCanvasV3"));
        return;
    case KeyedPlace::BySurfacing:
    case KeyedPlace::ChartStudy:
        return;
    }
}

void KeyedDocks::show(const KeyedPanel& row, ads::CDockWidget* dock) {
    if (row.show == KeyedShow::Plain) {
        dock->toggleView(true);
        dock->raise();
        dock->setAsCurrentTab();
        return;
    }
    m_window.surfaceSingletonDock(dock, row.logKey);
    if (row.content == KeyedContent::FocusFilter) {
        // The databank browser takes the keyboard focus in its filter box, its text untouched.
        QWidget* content = dock->widget();
        if (content && content->metaObject()->indexOfMethod("focusFilter(QString)") >= 0)
            QMetaObject::invokeMethod(content, "focusFilter", Qt::DirectConnection, Q_ARG(QString, QString()));
    }
}

void KeyedDocks::openVoice(const KeyedPanel& row) {
    ads::CDockManager* manager = m_window.dockManager();
    if (!manager)
        return;
    ads::CDockWidget* voice = dock(row);
    if (voice) {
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

void KeyedDocks::openChartStudy(const KeyedPanel& row) {
    const KeyedPanel* chartRow = findKeyedPanelByStem("ChartCanvasV3");
    bool created = false;
    ads::CDockWidget* chart = chartRow ? ensureDock(*chartRow, &created) : nullptr;
    if (!chart)
        return;
    m_window.surfaceSingletonDock(chart, "chartV3");
    addStudyOnce(chart->widget(), std::strcmp(row.stem, "Macd") == 0 ? "macd" : "stoch");
}

void KeyedDocks::open(const KeyedPanel& row) {
    if (!m_window.dockManager())
        return;
    if (row.place == KeyedPlace::ChartStudy)
        return openChartStudy(row);
    if (row.place == KeyedPlace::Voice)
        return openVoice(row);
    if (row.content == KeyedContent::DeveloperSwitch && !developerSwitch()) {
        // Only a dock the dock-state restore prepared is shown; nothing is created.
        if (ads::CDockWidget* existing = dock(row))
            m_window.surfaceSingletonDock(existing, row.logKey);
        return;
    }
    bool created = false;
    ads::CDockWidget* target = ensureDock(row, &created);
    if (!target)
        return;
    if (created)
        place(row, target);
    show(row, target);
}

void KeyedDocks::openByStem(const char* stem) {
    if (const KeyedPanel* row = findKeyedPanelByStem(stem))
        open(*row);
}

void KeyedDocks::dispatchOpenPanel(const QString& key) {
    if (skippedPanelKeys().contains(key) || isRetiredPanelKey(key))
        return;
    if (const QPair<QString, QString>* preset = scannerPreset(key)) {
        if (!m_presetDocks.value(preset->first))
            openScannerPreset(preset->first, preset->second);
    } else if (const KeyedPanel* row = findKeyedPanel(key, true)) {
        // Creates what is missing; shows an existing dock only where its slot always does.
        if (!row->hasDock() || !dock(*row) || row->has(KeyedShowsExisting))
            open(*row);
    }
    const PanelRow* catalogRow = m_window.core()->panels().find(key);
    if (catalogRow && catalogRow->place == PanelPlace::OnDemand && m_window.panelDocks())
        m_window.panelDocks()->openCatalogPanel(key);
}

void KeyedDocks::panelLedger(QList<QString>* all, QList<QString>* visible) const {
    if (!all && !visible)
        return;
    QSet<const ads::CDockWidget*> open;
    if (visible && m_window.dockManager())
        for (const ads::CDockWidget* d : m_window.dockManager()->dockWidgetsMap())
            if (!d->isClosed())
                open.insert(d);
    auto note = [&](const QString& key, const ads::CDockWidget* d) {
        if (!d)
            return;
        if (all)
            all->append(key);
        if (visible && open.contains(d))
            visible->append(key);
    };
    for (const KeyedPanel& row : keyedPanels())
        if (row.has(KeyedLedger))
            note(QLatin1String(row.key), dock(row));
    for (const QPair<QString, QString>& preset : pennyScanList())
        note(QLatin1String(kScannerPresetPrefix) + preset.first, m_presetDocks.value(preset.first));
    if (const PanelDocks* docks = m_window.panelDocks())
        for (const PanelRow& row : m_window.core()->panels().rows())
            note(row.key, docks->catalogDocks().value(row.key));
}

ads::CDockWidget* KeyedDocks::dockForKey(const QString& key) {
    if (!m_window.dockManager())
        return nullptr;
    const PanelRow* catalogRow = m_window.core()->panels().find(key);
    if (catalogRow && catalogRow->place == PanelPlace::OnDemand)
        return m_window.panelDocks()->openCatalogPanel(key);
    if (const QPair<QString, QString>* preset = scannerPreset(key)) {
        openScannerPreset(preset->first, preset->second);
        return m_presetDocks.value(preset->first);
    }
    const KeyedPanel* row = findKeyedPanel(key, true);
    if (!row || !row->hasDock())
        return nullptr;
    open(*row);
    return dock(*row);
}

void KeyedDocks::ensureKitchenSinkDockForState(const QByteArray& state) {
    const KeyedPanel* row = findKeyedPanelByStem("KitchenSink");
    ads::CDockManager* manager = m_window.dockManager();
    if (!row || dock(*row) || !manager || state.isEmpty())
        return;
    // A saved state is plain or compressed XML; anything else uncompresses to nothing.
    const QByteArray xml = state.startsWith("<?xml") ? state : qUncompress(state);
    if (!xml.contains(row->objectName))
        return;
    bool created = false;
    ads::CDockWidget* diagnostics = ensureDock(*row, &created);
    if (!diagnostics)
        return;
    manager->addDockWidget(ads::CenterDockWidgetArea, diagnostics);
    diagnostics->toggleView(false);
}

QString KeyedDocks::resolvePanelKey(const QString& text) {
    QList<std::pair<QString, QString>> pairs;
    const QLatin1String prefix("view.panel.");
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
    preset->setProperty("presetKey", key);
    preset->setProperty("presetTitle", title);
    preset->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    QWidget* panel = nullptr;
    if (const DockBuilder* builder = m_window.core()->dockBuilders().find(QStringLiteral("scannerPreset")))
        guardedCall("dock builder", 0, [&] { panel = (*builder)(m_window, preset); });
    if (!panel && !preset->widget())
        preset->setWidget(new PendingPanelWidget(title, QString(), preset), ads::CDockWidget::AutoScrollArea);
    m_presetDocks.insert(key, preset);
    m_window.panelDocks()->openOnDemandPanel(preset);
    preset->toggleView(true);
    preset->raise();
    preset->setAsCurrentTab();
}

void KeyedDocks::pressTurret(int channel) {
    static constexpr const char* kTurretStems[] = {"Voice", "Alerts", "DailyBriefing", "EconCalendar"};
    if (channel >= 0 && channel < int(std::size(kTurretStems)))
        openByStem(kTurretStems[channel]);
}

void KeyedDocks::addInitialDiagnostics() {
    const KeyedPanel* row = findKeyedPanelByStem("KitchenSink");
    ads::CDockManager* manager = m_window.dockManager();
    if (!row || !manager || !developerSwitch())
        return;
    bool created = false;
    ads::CDockWidget* diagnostics = ensureDock(*row, &created);
    if (!diagnostics || !created)
        return;
    ads::CDockWidget* chart = dockByStem("ChartCanvasV3");
    if (chart && chart->dockAreaWidget())
        manager->addDockWidgetTabToArea(diagnostics, chart->dockAreaWidget());
    else
        manager->addDockWidget(ads::CenterDockWidgetArea, diagnostics);
}

} // namespace quorvane
