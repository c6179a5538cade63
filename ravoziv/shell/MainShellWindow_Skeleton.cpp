// The window skeleton: title and size, the long-lived buses and fetchers every panel
// depends on, the dock manager and its bookkeeping, and the initial panels.
#include "shell/MainShellWindow.h"

#include <QGuiApplication>
#include <QSettings>
#include <QSplitter>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "core/Logging.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "core/WinShellIntegration.h"
#include "data/LiveChartFetcher.h"
#include "data/TickCoalescer.h"
#include "shell/CrosshairBus.h"
#include "shell/LinkGroupManager.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/ToastManager.h"

namespace quorvane {
namespace {

// Changes with every build of this file; a new build retries the GPU paths.
const char kBuildStamp[] = __DATE__ " " __TIME__;

} // namespace

QString MainShellWindow::onScreenFocusSymbol() const {
    // The primary chart's symbol takes precedence once the chart exists and shows one.
    return m_symbolBus ? m_symbolBus->symbol() : QString();
}

void MainShellWindow::recordSessionEvent(int kind, const QString& symbol, const QString& detail) {
    if (!m_startupComplete)
        return;
    // The event's market context (last, bid, ask) is filled from the order-context helper here.
    SessionEventLog::instance().record(static_cast<SessionEventKind>(kind), symbol, detail);
}

void MainShellWindow::resetGpuCrashFlagsOncePerBuild() {
    QSettings settings;
    const QString stamp = QString::fromLatin1(kBuildStamp);
    if (settings.value(QStringLiteral("render/gpu_crash_flag_build")).toString() == stamp)
        return;
    for (const char* key :
         {"render/gpu_init_crashed", "render/dom_gpu_init_crashed", "render/worldmap_gpu_init_crashed"})
        settings.remove(QLatin1String(key));
    settings.setValue(QStringLiteral("render/gpu_crash_flag_build"), stamp);
}

void MainShellWindow::buildSkeleton() {
    setWindowTitle(tr_("Quorvane Ravoziv"));
    logFormatted(LogLevel::Info, "running build stamp: {} {}", __DATE__, __TIME__);
    resetGpuCrashFlagsOncePerBuild();
    resize(1400, 900);

    m_chartFetcher = new LiveChartFetcher(this);
    connect(m_chartFetcher, &LiveChartFetcher::historyArrived, this, [](const QString& key) {
        logFormatted(LogLevel::Info, "LiveChartFetcher: ingested {}", key.toStdString());
    });
    connect(m_chartFetcher, &LiveChartFetcher::historyFailed, this, [](const QString& key, const QString& error) {
        logFormatted(LogLevel::Info, "LiveChartFetcher: {} failed — {}", key.toStdString(), error.toStdString());
    });

    ToastManager::instance().setAnchor(this);
    // The light theme is re-applied on a zero-delay shot here when it is the current one.
    // The preferences' application style sheet is set here.

    m_symbolBus = new SymbolBus(this);
    connect(m_symbolBus, &SymbolBus::symbolChanged, this, [this](const QString& symbol) {
        recordSessionEvent(static_cast<int>(SessionEventKind::SymbolSwitch), symbol,
                           QStringLiteral("-> %1").arg(symbol));
    });
    // The presence publisher follows the active symbol here.

    m_linkGroups = new LinkGroupManager(m_symbolBus, this);

    m_timeframeBus = new TimeframeBus(this);
    connect(m_timeframeBus, &TimeframeBus::timeframeChanged, this, [this](const QString& timeframe) {
        recordSessionEvent(static_cast<int>(SessionEventKind::TfSwitch), onScreenFocusSymbol(), timeframe);
    });

    m_crosshairBus = new CrosshairBus(this);
    m_coalescer = new TickCoalescer(65536, 60, this);

    // The daily bar feed is made here over its universe of 37 symbols.

    if (m_symbolBus) {
        // The bar feed adds every new bus symbol here.
        if (m_chartFetcher)
            connect(m_symbolBus, &SymbolBus::symbolChanged, m_chartFetcher,
                    [fetcher = m_chartFetcher](const QString& symbol) { fetcher->fetchTpoHistory(symbol, 500, 5); });
    }
    if (m_linkGroups) {
        // Group 1 follows the global bus, whose own connection above already covers it.
        connect(m_linkGroups, &LinkGroupManager::groupSymbolChanged, this, [this](int group, const QString& symbol) {
            if (group == 1 || symbol.isEmpty())
                return;
            // The bar feed adds the group's symbol here.
            if (m_chartFetcher)
                m_chartFetcher->fetchTpoHistory(symbol, 500, 5);
        });
    }

    buildDockManager();
    // Study plug-ins load here from the system and user folders, and their health watchdog starts.
    // The menu bar is built here.
    buildStatusBar();
    buildIndexMarquee();
    buildSystemTray();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            return;
        m_unseenAlertCount = 0;
        WinShellIntegration::instance().setBadge(0);
    });
}

void MainShellWindow::buildDockManager() {
    using ads::CDockManager;
    CDockManager::setConfigFlag(CDockManager::OpaqueSplitterResize, true);
    CDockManager::setConfigFlag(CDockManager::XmlAutoFormattingEnabled, true);
    CDockManager::setConfigFlag(CDockManager::FocusHighlighting, true);
    CDockManager::setConfigFlag(CDockManager::EqualSplitOnInsertion, true);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasUndockButton, false);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasCloseButton, true);
    CDockManager::setConfigFlag(CDockManager::MiddleMouseButtonClosesTab, true);
    CDockManager::setConfigFlag(CDockManager::DockAreaCloseButtonClosesTab, true);
    CDockManager::setConfigFlag(CDockManager::FloatingContainerHasWidgetTitle, true);

    m_dockManager = new CDockManager(this);
    // The application style sheet alone styles the docks.
    m_dockManager->setStyleSheet(QString());

    // A dock shown inside a splitter that a layout hid would otherwise stay invisible.
    connect(m_dockManager, &CDockManager::dockWidgetAdded, this, [this](ads::CDockWidget* dock) {
        connect(dock, &ads::CDockWidget::viewToggled, this, [this, dock](bool shown) {
            if (!shown || !m_dockManager)
                return;
            for (QWidget* w = dock->dockAreaWidget(); w && w != m_dockManager; w = w->parentWidget())
                if (auto* splitter = qobject_cast<QSplitter*>(w); splitter && splitter->isHidden())
                    splitter->show();
        });
    });

    setCentralWidget(m_dockManager);

    connect(m_dockManager, &CDockManager::focusedDockWidgetChanged, this,
            [this](ads::CDockWidget*, ads::CDockWidget* now) {
                if (!now || !m_startupComplete)
                    return;
                const QString name = now->objectName();
                if (name.isEmpty() || name == m_lastFocusedDockName)
                    return;
                m_lastFocusedDockName = name;
                recordSessionEvent(static_cast<int>(SessionEventKind::PanelFocus), onScreenFocusSymbol(), name);
            });
    // The presence publisher follows the focused panel here.

    connect(m_dockManager, &CDockManager::dockWidgetAdded, this, [](ads::CDockWidget* dock) {
        QWidget* content = dock->widget();
        const QString title = dock->windowTitle();
        if (!content || title.isEmpty())
            return;
        content->setAccessibleName(title);
        if (content->accessibleDescription().isEmpty())
            content->setAccessibleDescription(QStringLiteral("%1 panel").arg(title));
    });
    // Dock open and close cues and the panel help button are wired here for each new dock.
    // The panel float cue is wired here.
}

void MainShellWindow::addInitialPanels() {
    // The chart dock with its footprint and TPO tabs is placed here when the chart opens on launch.
    // The engine diagnostics dock is placed here in developer runs.
    // The chart is made the current tab of its area here.
    // The market clock dock is placed here.
    // The watchlist dock is placed here.
    // The order entry dock is placed here.
    // The positions dock is placed here.
    // The account dock is placed here.
    // The voice dock is placed here.
}

} // namespace quorvane
