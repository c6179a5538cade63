// Main window construction, start-up completion, close and teardown. The skeleton, the
// stream wiring and the chrome live in the MainShellWindow_*.cpp files.
#include "shell/MainShellWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QThread>

#include <DockManager.h>

#include <new>

#include "core/Logging.h"
#include "core/SessionEventLog.h"
#include "core/Translation.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "engine_bridge/EventDispatcher.h"
#include "render/gpu/GpuProbe.h"
#include "shell/SymbolBus.h"

namespace quorvane {

void MainShellWindow::AlignedDelete::operator()(TradeBus* bus) const {
    if (!bus)
        return;
    bus->~TradeBus();
    ::operator delete (bus, std::align_val_t{64});
}

MainShellWindow::MainShellWindow(EngineHandle* engine, EventDispatcher* dispatcher, QWidget* parent, bool skeletonOnly)
    : QMainWindow(parent), m_engine(engine), m_dispatcher(dispatcher) {
    SessionEventLog::instance().beginSession(QDateTime::currentMSecsSinceEpoch());
    // Light or dark palettes of the ladder, the panel headers and the blueprint window go here.
    applyDisplayTimezonePreference();
    // Healing a torn workspace write from the last exit goes here.
    // The forced workspace write on application quit is hooked here.
    // The local "fills" feed is registered, and the local data server and alert webhook started, here.
    // The local data server's and webhook's stop on application quit is hooked here.
    seedFirstRunVoiceDefaults();
    // The window takes the global chart theme here.
    GpuProbe::ensureProbeAsync(); // the graphics probe child is scheduled here
    buildSkeleton();
    // The first boot-theatre cue plays here.
    if (skeletonOnly)
        return;
    addInitialPanels();
    wireStartup();
    restoreWorkspaceSynchronous();
    finalizeStartup();
    // The last boot-theatre cue plays here.
    m_startupComplete = true;
    // Wall screens are re-armed here, on a zero-delay shot.
}

MainShellWindow::~MainShellWindow() {
    // The engine-room sound bed stops here.
    if (m_streamThread) {
        if (m_streamClient)
            QMetaObject::invokeMethod(m_streamClient, "stop", Qt::QueuedConnection);
        m_streamThread->quit();
        if (!m_streamThread->wait(QDeadlineTimer(2000, Qt::CoarseTimer))) {
            logFormatted(LogLevel::Warn, "MainShellWindow: ws-stream did not stop within 2000ms — terminating");
            m_streamThread->terminate();
            m_streamThread->wait(1000);
        }
        m_streamClient = nullptr;
    }
    // Panels refer to the buses and services, so the docks go while those still exist.
    delete m_dockManager;
    m_dockManager = nullptr;
}

int64_t MainShellWindow::nowMs() const { return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch(); }

void MainShellWindow::seedFirstRunVoiceDefaults() {
    QSettings settings;
    if (settings.value(QStringLiteral("voice/ship_defaults_seeded_v1"), false).toBool())
        return;
    // A choice the user already made, on or off, is left alone.
    for (const char* key : {"voice/enabled", "voice/assistant_enabled", "squawk/enabled"})
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), true);
    settings.setValue(QStringLiteral("voice/ship_defaults_seeded_v1"), true);
}

void MainShellWindow::applyDisplayTimezonePreference() {
    // The display clock takes the zone chosen in the preferences here.
    // Every open view that shows times is refreshed here.
}

void MainShellWindow::restoreWorkspaceSynchronous() {
    // The stored workspace is restored here in its three stages; the last queues the deferred start-up kicks.
}

void MainShellWindow::finalizeStartup() {
    const QString envSymbol = QString::fromUtf8(qgetenv("QUORVANE_RAVOZIV_SYMBOL")).trimmed();
    if (!envSymbol.isEmpty() && m_symbolBus)
        m_symbolBus->setSymbol(envSymbol);
    // The voice dock is introduced once here.
    // The voice phrase table and the recogniser's hot words are built here on a zero-delay shot.
    if (m_dispatcher) {
        connect(m_dispatcher, &EventDispatcher::heartbeatReceived, this, [this](const QDateTime&) {
            ++m_engineHeartbeatCount;
            setLedState(m_engineLed, 1);
            if (m_engineLabel)
                m_engineLabel->setText(tr_("ENGINE %1").arg(m_engineHeartbeatCount));
        });
    }
    // The performance overlay is made here.
    // Its F12 toggle is made here.
    // The engine heartbeat feeds the overlay here.
    // The 30 s workspace autosave timer starts here.
    // The FIX session is configured from "broker.json" here.
    // The Rithmic block of "broker.json" is reported here.
}

void MainShellWindow::closeEvent(QCloseEvent* event) {
    m_closing = true;
    // A workspace that changed since the last write is written here.
    // The presence publisher shuts down here.
    QMainWindow::closeEvent(event);
}

void MainShellWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The risk lockout overlay is kept covering the whole window here.
}

} // namespace quorvane
