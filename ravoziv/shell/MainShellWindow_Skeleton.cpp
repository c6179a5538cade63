// The window skeleton: title and size, the connections of the core's long-lived buses and
// fetcher, the dock manager and its bookkeeping, and the initial panels.
#include "shell/MainShellWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <algorithm>

#include "core/Logging.h"
#include "core/LiveSettings.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "core/WidgetRetranslation.h"
#include "core/WinShellIntegration.h"
#include "data/LiveChartFetcher.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/RefusedReplyNotices.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/ToastManager.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/docks/TabsMenuOnFirstPress.h"

namespace quorvane {
namespace {

// 1400 × 900 where the screen holds it. A smaller screen (a laptop's 1280 × 720) gets the window
// maximised over its free area, its size when restored cut to that area: every edge of the
// window, and so the chrome at its corners, stays on the screen. A stored geometry restored
// later replaces this.
void openAtFirstSize(QWidget& w) {
    constexpr int kWidth = 1400, kHeight = 900;
    w.resize(kWidth, kHeight);
    const QScreen* screen = w.screen();
    // A default QRect is not valid, so a window without a screen leaves through the check below at
    // the full 1400 × 900.
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (!room.isValid() || (room.width() >= kWidth && room.height() >= kHeight))
        return;
    // Each side is cut on its own. A free area of 1920 × 860 fails the height test and gives 1400
    // × 860; one of 1280 × 680 gives 1280 × 680. Both are then maximised.
    w.resize(std::min(kWidth, room.width()), std::min(kHeight, room.height()));
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
}

// Changes with every build of this file; a new build retries the GPU paths.
const char kBuildStamp[] = __DATE__ " " __TIME__;
} // namespace

// The receivers of focusSymbol answer by writing into the string passed to them. If it is still
// empty afterwards, the global bus's symbol stands in, and without a bus the result is empty, so
// callers must accept an empty symbol.
QString MainShellWindow::onScreenFocusSymbol() const {
    QString symbol;
    m_core->tables().focusSymbol.call(*this, symbol);
    if (!symbol.isEmpty())
        return symbol;
    return symbolBus() ? symbolBus()->symbol() : QString();
}

// The symbol, timeframe and panel-focus receivers below all record through here. Events that
// arrive before start-up is complete are dropped, not queued, so the changes made while the window
// is being put together stay out of the session log. The kind must be a SessionEventKind value,
// since it is cast back unchecked.
void MainShellWindow::recordSessionEvent(int kind, const QString& symbol, const QString& detail) {
    if (!m_startupComplete)
        return;
    SessionEventLog::instance().record(static_cast<SessionEventKind>(kind), symbol, detail);
}

void MainShellWindow::resetGpuCrashFlagsOncePerBuild() {
    QSettings& settings = livesettings::writer();
    const QString stamp = QString::fromLatin1(kBuildStamp);
    // A missing stamp reads as an empty string and so counts as a new build. With an equal stamp
    // the flags stay, and a crash noted by this same build is still remembered at its next start.
    if (settings.value(QStringLiteral("render/gpu_crash_flag_build")).toString() == stamp)
        return;
    for (const char* key :
         {"render/gpu_init_crashed", "render/dom_gpu_init_crashed", "render/worldmap_gpu_init_crashed"})
        settings.remove(QLatin1String(key));
    settings.setValue(QStringLiteral("render/gpu_crash_flag_build"), stamp);
}

// Everything before the last line only fills positions; no step runs until the table is called.
// The functions capture nothing and get the window as their argument, because the tables belong to
// the core and not to the window.
void MainShellWindow::buildSkeleton() {
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    W::fillOwn(t.skeleton, SkeletonStep::Title, [](W& w) { w.setWindowTitle(tr_("Quorvane Ravoziv")); });
    W::fillOwn(t.skeleton, SkeletonStep::BuildStamp,
               [](W&) { logFormatted(LogLevel::Info, "running build stamp: {} {}", __DATE__, __TIME__); });
    W::fillOwn(t.skeleton, SkeletonStep::GpuCrashFlags, [](W& w) { w.resetGpuCrashFlagsOncePerBuild(); });
    W::fillOwn(t.skeleton, SkeletonStep::Resize, [](W& w) { openAtFirstSize(w); });
    W::fillOwn(t.skeleton, SkeletonStep::ChartFetcherLog, [](W& w) {
        LiveChartFetcher* fetcher = w.chartFetcher();
        connect(fetcher, &LiveChartFetcher::historyArrived, &w, [](const QString& key) {
            logFormatted(LogLevel::Info, "LiveChartFetcher: ingested {}", key.toStdString());
        });
        connect(fetcher, &LiveChartFetcher::historyFailed, &w, [](const QString& key, const QString& error) {
            logFormatted(LogLevel::Info, "LiveChartFetcher: {} failed — {}", key.toStdString(), error.toStdString());
        });
    });
    W::fillOwn(t.skeleton, SkeletonStep::ToastAnchor, [](W& w) { ToastManager::instance().setAnchor(&w); });
    W::fillOwn(t.skeleton, SkeletonStep::RefusedReplyNotices, [](W& w) { showRefusedReplyNotices(w); });
    W::fillOwn(t.skeleton, SkeletonStep::SymbolSessionEvent, [](W& w) {
        // The window is the connection's context object, so Qt drops the connection along with it
        // and the captured pointer is not used afterwards. The other connections here that capture
        // the window rely on the same rule.
        connect(w.symbolBus(), &SymbolBus::symbolChanged, &w, [window = &w](const QString& symbol) {
            window->recordSessionEvent(static_cast<int>(SessionEventKind::SymbolSwitch), symbol,
                                       QStringLiteral("-> %1").arg(symbol));
        });
    });
    W::fillOwn(t.skeleton, SkeletonStep::TimeframeSessionEvent, [](W& w) {
        connect(w.timeframeBus(), &TimeframeBus::timeframeChanged, &w, [window = &w](const QString& timeframe) {
            // The timeframe signal carries no symbol, so the event is filed under the one on
            // screen at that moment.
            window->recordSessionEvent(static_cast<int>(SessionEventKind::TfSwitch), window->onScreenFocusSymbol(),
                                       timeframe);
        });
        connect(w.timeframeBus(), &TimeframeBus::timeframeRefused, &w, [window = &w](const QString& timeframe) {
            // Both texts go into one arg call, which replaces them in a single pass: a refused
            // text that itself contains %2 is shown as typed. With the bus on 5m, a refused "7x"
            // reads as staying on 5m, for 6000 milliseconds.
            window->statusBar()->showMessage(tr_("\"%1\" is no timeframe a chart can show - staying on %2")
                                                 .arg(timeframe, window->timeframeBus()->timeframe()),
                                             6000);
        });
    });
    W::fillOwn(t.skeleton, SkeletonStep::HistoryFollowsBus, [](W& w) {
        // The fetcher is both context and only capture here, so this connection does not lean on
        // the window's lifetime.
        if (LiveChartFetcher* fetcher = w.chartFetcher())
            connect(w.symbolBus(), &SymbolBus::symbolChanged, fetcher,
                    [fetcher](const QString& symbol) { fetcher->fetchTpoHistory(symbol, 500, 5); });
    });
    W::fillOwn(t.groupSymbol, GroupSymbolReceiver::ChartHistory, [](W& w, int, const QString& symbol) {
        if (LiveChartFetcher* fetcher = w.chartFetcher())
            fetcher->fetchTpoHistory(symbol, 500, 5);
    });
    W::fillOwn(t.skeleton, SkeletonStep::GroupFollowers, [](W& w) {
        // Group 1 follows the global bus, whose own connection already covers it.
        connect(w.linkGroups(), &LinkGroupManager::groupSymbolChanged, &w,
                [window = &w](int group, const QString& symbol) {
                    // Receivers called from here therefore get a non-empty symbol and a group
                    // other than 1. Passing group 1 on would request the same history twice.
                    if (group == 1 || symbol.isEmpty())
                        return;
                    window->m_core->tables().groupSymbol.call(*window, group, symbol);
                });
    });
    W::fillOwn(t.skeleton, SkeletonStep::DockManager, [](W& w) { w.buildDockManager(); });
    W::fillOwn(t.skeleton, SkeletonStep::StatusBar, [](W& w) { w.buildStatusBar(); });
    W::fillOwn(t.skeleton, SkeletonStep::IndexMarquee, [](W& w) { w.buildIndexMarquee(); });
    W::fillOwn(t.skeleton, SkeletonStep::SystemTray, [](W& w) { w.buildSystemTray(); });
    W::fillOwn(t.skeleton, SkeletonStep::ActiveClearsBadge, [](W& w) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, &w, [window = &w](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Count and badge are cleared together, so the next unseen alert counts from zero
            // again. Losing activation changes neither.
            window->m_unseenAlertCount = 0;
            WinShellIntegration::instance().setBadge(0);
        });
    });
    t.skeleton.call(*this);
}

void MainShellWindow::buildDockManager() {
    using ads::CDockManager;
    // The flags are static settings of the docking library and have to be set before the manager
    // is constructed.
    CDockManager::setConfigFlag(CDockManager::OpaqueSplitterResize, true);
    CDockManager::setConfigFlag(CDockManager::XmlAutoFormattingEnabled, true);
    CDockManager::setConfigFlag(CDockManager::FocusHighlighting, true);
    CDockManager::setConfigFlag(CDockManager::EqualSplitOnInsertion, true);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasUndockButton, false);
    CDockManager::setConfigFlag(CDockManager::DockAreaHasCloseButton, true);
    CDockManager::setConfigFlag(CDockManager::MiddleMouseButtonClosesTab, true);
    // The area's close button closes the current tab alone, not the whole group of tabs.
    CDockManager::setConfigFlag(CDockManager::DockAreaCloseButtonClosesTab, true);
    CDockManager::setConfigFlag(CDockManager::FloatingContainerHasWidgetTitle, true);

    makeTabsMenusOnFirstPress();
    m_dockManager = new CDockManager(this);
    // Outside X11 the docking library answers every activation of the main window by
    // re-flagging each floating window to stay on top, which hides it and marks its panels
    // closed (a floating panel vanishes and is saved as closed); its X11 form sets a window
    // property instead. Elsewhere the floating windows are left as they are.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        removeEventFilter(m_dockManager);
    // The application style sheet alone styles the docks.
    m_dockManager->setStyleSheet(QString());
    // The start-up flag is handed over as a function, so PanelDocks reads its present value at
    // each question; a copy taken now would not follow it.
    m_panelDocks = new PanelDocks(this, m_dockManager, m_core, [this] { return m_startupComplete; });
    m_keyedDocks = new KeyedDocks(*this);

    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    // A dock shown inside a splitter that a layout hid would otherwise stay invisible.
    W::fillOwn(t.dockAdded, DockAddedReceiver::SplitterRepair, [](W& w, ads::CDockWidget* dock) {
        connect(dock, &ads::CDockWidget::viewToggled, &w, [window = &w, dock](bool shown) {
            if (!shown || !window->m_dockManager)
                return;
            // The climb starts at the dock's area and shows each hidden splitter up to the
            // manager, since one hidden level is enough to keep the dock out of sight. A dock
            // without an area skips the loop. isHidden is true only for a splitter hidden itself,
            // not for one merely inside a hidden parent.
            for (QWidget* p = dock->dockAreaWidget(); p && p != window->m_dockManager; p = p->parentWidget())
                if (auto* splitter = qobject_cast<QSplitter*>(p); splitter && splitter->isHidden())
                    splitter->show();
        });
    });
    W::fillOwn(t.dockAdded, DockAddedReceiver::Accessibility, [](W&, ads::CDockWidget* dock) {
        QWidget* content = dock->widget();
        const QString title = dock->windowTitle();
        if (!content || title.isEmpty())
            return;
        content->setAccessibleName(title);
        // A description the panel set for itself is kept, while its accessible name is replaced by
        // the dock's title.
        if (content->accessibleDescription().isEmpty())
            content->setAccessibleDescription(QStringLiteral("%1 panel").arg(title));
    });
    W::fillOwn(t.dockFocus, DockFocusReceiver::SessionEvent, [](W& w, ads::CDockWidget* now) {
        if (!now || !w.m_startupComplete)
            return;
        const QString name = now->objectName();
        // Focus going from A to nothing and back to A is recorded once, because a null dock
        // returns above without clearing the remembered name. A, B, A gives three events.
        if (name.isEmpty() || name == w.m_lastFocusedDockName)
            return;
        w.m_lastFocusedDockName = name;
        w.recordSessionEvent(static_cast<int>(SessionEventKind::PanelFocus), w.onScreenFocusSymbol(), name);
    });

    // Only docks added after this connection reach the receivers, which is why they are filled
    // first.
    connect(m_dockManager, &CDockManager::dockWidgetAdded, this,
            [this](ads::CDockWidget* dock) { m_core->tables().dockAdded.call(*this, dock); });
    setCentralWidget(m_dockManager);
    connect(m_dockManager, &CDockManager::focusedDockWidgetChanged, this,
            [this](ads::CDockWidget*, ads::CDockWidget* now) { m_core->tables().dockFocus.call(*this, now); });
    connect(m_dockManager, &CDockManager::floatingWidgetCreated, this,
            [this] { m_core->tables().dockFloat.call(*this); });
}

void MainShellWindow::addInitialPanels() { m_core->tables().initialPanels.call(*this); }

// The qualification is needed: the bare name would find this method and call it without end.
void MainShellWindow::retranslateWidgetTree() { quorvane::retranslateWidgetTree(); }

} // namespace quorvane
