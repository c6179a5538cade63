// Main window construction, start-up completion, close and teardown, each run through the
// core's ordered step tables. The skeleton, the stream wiring and the chrome live in the
// MainShellWindow_*.cpp files.
#include "shell/MainShellWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QSettings>
#include <QThread>

#include <DockManager.h>

#include "core/Logging.h"
#include "core/LiveSettings.h"
#include "core/SessionEventLog.h"
#include "core/ShownWords.h"
#include "core/Translation.h"
#include "data/MarketFeed.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/ShellTables.h"
#include "shell/SteadyCaption.h"
#include "shell/StyleSheetHold.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"

namespace quorvane {

MainShellWindow::MainShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent, bool skeletonOnly)
    : MainShellWindow(std::make_unique<AppCore>(engine, dispatcher), nullptr, parent, skeletonOnly) {}

MainShellWindow::MainShellWindow(AppCore* core, QWidget* parent, bool skeletonOnly)
    : MainShellWindow(nullptr, core, parent, skeletonOnly) {}

MainShellWindow::MainShellWindow(std::unique_ptr<AppCore> owned, AppCore* core, QWidget* parent, bool skeletonOnly)
    : ShellHost(parent), m_ownedCore(std::move(owned)), m_core(core ? core : m_ownedCore.get()),
      m_engine(m_core->engine()), m_dispatcher(m_core->dispatcher()) {
    fillOwnSteps();
    const auto& steps = m_core->tables().construction;
    {
        // The desk is built and placed under the plain style and styled once, before the last
        // steps, which open and size panels in it as the trader sees them.
        const StyleSheetHold hold;
        steps.callRange(ConstructionStep::BeginSession, ConstructionStep::AddInitialPanels, *this);
        if (skeletonOnly)
            return;
        steps.callRange(ConstructionStep::AddInitialPanels, ConstructionStep::FinalizeStartup, *this);
    }
    steps.callRange(ConstructionStep::FinalizeStartup, ConstructionStep::Count, *this);
}

MainShellWindow::~MainShellWindow() { m_core->tables().teardown.call(*this); }

void MainShellWindow::fillOwnSteps() {
    fillPreferenceSteps();
    ShellTables& t = m_core->tables();
    using W = MainShellWindow;
    W::fillOwn(t.construction, ConstructionStep::BeginSession,
               [](W&) { SessionEventLog::instance().beginSession(QDateTime::currentMSecsSinceEpoch()); });
    W::fillOwn(t.construction, ConstructionStep::ApplyDisplayTimezone,
               [](W& w) { w.applyDisplayTimezonePreference(); });
    W::fillOwn(t.construction, ConstructionStep::SeedVoiceDefaults, [](W& w) { w.seedFirstRunVoiceDefaults(); });
    W::fillOwn(t.construction, ConstructionStep::BuildSkeleton, [](W& w) { w.buildSkeleton(); });
    W::fillOwn(t.construction, ConstructionStep::AddInitialPanels, [](W& w) { w.addInitialPanels(); });
    W::fillOwn(t.construction, ConstructionStep::WireStartup, [](W& w) { w.wireStartup(); });
    W::fillOwn(t.construction, ConstructionStep::RestoreWorkspace, [](W& w) { w.restoreWorkspaceSynchronous(); });
    W::fillOwn(t.construction, ConstructionStep::FinalizeStartup, [](W& w) { w.finalizeStartup(); });
    W::fillOwn(t.construction, ConstructionStep::MarkStartupComplete, [](W& w) { w.m_startupComplete = true; });
    W::fillOwn(t.initialPanels, InitialPanel::EngineDiagnostics, [](W& w) {
        if (w.m_keyedDocks)
            w.m_keyedDocks->addInitialDiagnostics();
    });

    // Stream shutdown, then the docks while the buses and services panels refer to still exist.
    W::fillOwn(t.teardown, TeardownStep::StopStream, [](W& w) {
        w.m_core->feed()->shutdown();
        // The lamp receiver points at this window; a core that outlives it must not call it.
        w.m_core->receivers().drains.clear(DrainReceiver::FeedLamp);
    });
    W::fillOwn(t.teardown, TeardownStep::DeleteDocks, [](W& w) {
        delete w.m_dockManager;
        w.m_dockManager = nullptr;
    });

    W::fillOwn(t.finalize, FinalizeStep::EnvironmentSymbol, [](W& w) {
        const QString envSymbol = QString::fromUtf8(qgetenv("QUORVANE_RAVOZIV_SYMBOL")).trimmed();
        if (!envSymbol.isEmpty() && w.symbolBus())
            w.symbolBus()->setSymbol(envSymbol);
    });
    W::fillOwn(t.finalize, FinalizeStep::HeartbeatDisplay, [](W& w) {
        if (!w.m_dispatcher)
            return;
        connect(w.m_dispatcher, &EventDispatcher::heartbeatReceived, &w, [window = &w](const QDateTime&) {
            ++window->m_engineHeartbeatCount;
            setLedState(window->m_engineLed, 1);
            // A count of the same width repaints the caption alone, not the bar around it; the
            // words are kept so a language switch writes them again.
            if (window->m_engineLabel) {
                const LocaleText words([n = window->m_engineHeartbeatCount] { return tr_("ENGINE %1").arg(n); });
                setSteadyCaption(window->m_engineLabel, words.text());
                keepLocaleText(window->m_engineLabel, words);
            }
        });
    });
}

int64_t MainShellWindow::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

void MainShellWindow::seedFirstRunVoiceDefaults() {
    QSettings& settings = livesettings::writer();
    if (settings.value(QStringLiteral("voice/ship_defaults_seeded_v1"), false).toBool())
        return;
    // A choice the user already made, on or off, is left alone.
    for (const char* key : {"voice/enabled", "voice/assistant_enabled", "squawk/enabled"})
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), true);
    settings.setValue(QStringLiteral("voice/ship_defaults_seeded_v1"), true);
}

void MainShellWindow::applyDisplayTimezonePreference() { m_core->tables().displayTimezone.call(*this); }

void MainShellWindow::restoreWorkspaceSynchronous() { m_core->tables().restore.call(*this); }

void MainShellWindow::finalizeStartup() { m_core->tables().finalize.call(*this); }

void MainShellWindow::closeEvent(QCloseEvent* event) {
    m_closing = true;
    m_core->tables().close.call(*this);
    QMainWindow::closeEvent(event);
    // The main window going away ends the terminal. Left to the last-window rule, a floating
    // panel or an open dialog would keep a process with no main window alive; queued so the
    // close finishes first, and only from a running loop (a test closing a window has none).
    if (event->isAccepted())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (QThread::currentThread()->loopLevel() > 0)
                    QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
}

void MainShellWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_core->tables().resize.call(*this);
}

} // namespace quorvane
