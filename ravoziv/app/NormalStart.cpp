// The normal start, the same with or without a screen: the single-instance lock and its
// activation channel, the splash child, the crash-loop guard, then the main window. Terminals
// meant to run side by side each get a runtime folder of their own, as two traders on one
// machine have.
#include "app/NormalStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/ActivationRequests.h"
#include "app/AppEntry.h"
#include "app/DirtyBoot.h"
#include "app/FirstFrameLog.h"
#include "app/QuitDrill.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/Subsystems.h"
#include "app/StartupServices.h"
#include "app/TimedApplication.h"
#include "ui/ISplash.h"
#include "core/Logging.h"
#include "core/LiveSettings.h"
#include "core/StartupProfile.h"
#include "ui/SplashScreen.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AfterFirstFrame.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "trading/sessions/BrokerConnectAttempt.h"
#include "services/AuthManager.h"
#include "services/UpdateChecker.h"
#include "shell/activation.h"
#include "voice/VoicePackManager.h"

namespace quorvane {

namespace {

// QUORVANE_QUIT_AFTER_MS: lets tests and scripts start the terminal and have it quit on its
// own; negative or not a number when unset.
int quitAfterMsFromEnvironment() {
    bool ok = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("QUORVANE_QUIT_AFTER_MS", &ok);
    return ok && quitAfterMs >= 0 ? quitAfterMs : -1;
}

// Until the main window is up, the limit counts from the launch: whatever the start waits on
// (the agreement on a screen nobody watches, a keychain prompt) ends through the quit road
// once it has run out, and a quit asked for before the event loop runs is not lost. Once the
// window is up the window gets the whole limit from its first turn, as harnesses expect.
class EarlyQuitGuard : public QObject {
public:
    EarlyQuitGuard(QCoreApplication* app, int quitAfterMs) : QObject(app), m_quitAfterMs(quitAfterMs) {
        if (quitAfterMs < 0)
            return;
        const double left = std::max(0.0, quitAfterMs - msSinceLaunch());
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_ranOut = true;
            logFormatted(LogLevel::Info,
                         "App: QUORVANE_QUIT_AFTER_MS ({} ms) ran out before the main window was up — quitting",
                         m_quitAfterMs);
            // In a nested loop (the agreement's dialog) the quit road closes it; before any loop
            // runs, the entry asks again once its loop does.
            if (QThread::currentThread()->loopLevel() > 0)
                quitThroughWindows();
        });
        m_timer.start(int(left));
    }
    bool ranOut() const { return m_ranOut; }
    // The main window is up: from here on the ordinary limit holds.
    void disarm() { m_timer.stop(); }

private:
    QTimer m_timer;
    int m_quitAfterMs;
    bool m_ranOut = false;
};

// The application core first, filled by every subsystem, then the main window over it; the
// window's constructor builds the whole workspace.
std::unique_ptr<QMainWindow> buildMainWindow(AppCore& core) {
    startupprofile::timed("entry", "installSubsystems", [&] { installSubsystems(core); });
    // The window is shown as soon as it is built: what its desk does not show waits.
    core.setDeferUnshownPanels(true);
    std::unique_ptr<QMainWindow> window;
    startupprofile::timed("entry", "mainWindow",
                          [&] { window = std::make_unique<MainShellWindow>(&core, nullptr, false); });
    return window;
}

// "Startup: first event-loop turn" when the loop delivers its first event: posted at the
// highest priority just before exec(), it goes before everything queued while the window was
// built.
class FirstTurnMarker : public QObject {
public:
    using QObject::QObject;
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        logFormatted(LogLevel::Info, "Startup: first event-loop turn {:.0f}ms after launch", msSinceLaunch());
        deleteLater();
        return true;
    }
};

void logFirstEventLoopTurn(QCoreApplication* app) {
    QCoreApplication::postEvent(new FirstTurnMarker(app), new QEvent(QEvent::User), Qt::HighEventPriority);
}

bool startSplashChild(const QString& sentinel) {
    // The child learns that the window is up only from its sentinel: without one (no private
    // temporary folder) it would stay on top of the desk for its full 30 s, so the in-process
    // splash, which leaves once the window shows, stands in.
    if (sentinel.isEmpty())
        return false;
    QFile::remove(sentinel);
    return QProcess::startDetached(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--splash"), sentinel, QString::number(QCoreApplication::applicationPid())});
}

void writeSplashSentinel(const QString& sentinel) {
    if (sentinel.isEmpty())
        return;
    QFile file(sentinel);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("1");
}

} // namespace

int runNormalStart(TimedApplication& app, const QStringList& arguments) {
    // Installed before the first-run services: a SIGTERM while the agreement waits for an
    // answer closes it through the quit path instead of killing the process with nothing synced.
    installTerminationSignals();
    const int quitAfterMs = quitAfterMsFromEnvironment();
    auto* earlyQuit = new EarlyQuitGuard(&app, quitAfterMs);
    const FirstRunOutcome firstRun = runFirstRunServices(&app);
    if (firstRun == FirstRunOutcome::AgreementNotShown)
        return kExitAgreementNotShown;
    if (firstRun == FirstRunOutcome::Declined) {
        if (terminationRequested() || earlyQuit->ranOut())
            logFormatted(LogLevel::Info,
                         "App: quit requested while the agreement was open — exiting before workspace build.");
        else
            logFormatted(LogLevel::Info, "EULA declined — exiting before workspace build.");
        return 0;
    }
    // A build started by an update or a rollback waits for the build it replaced to quit;
    // otherwise that build's lock would send this one away.
    UpdateChecker::waitForReplacedProcess();

    // Held until the process ends; released on a clean exit so no lock file is left behind.
    auto instance = std::make_unique<SingleInstance>();
    const SingleInstance::State state = instance->acquire();
    if (state == SingleInstance::State::AlreadyRunning) {
        SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor(arguments));
        logFormatted(LogLevel::Info,
                     "another Quorvane Ravoziv instance is already running (pid={}) — this launch exits after "
                     "asking it to raise (single-instance: no second 808, no workspace clobber)",
                     instance->ownerPid());
        return 0;
    }
    if (state == SingleInstance::State::FilesInUse) {
        // Its channel lives in another session's runtime folder: asked all the same, in case a
        // launch of that session reaches it, and left alone either way.
        SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor(arguments));
        // No window of its own to say it in, and that terminal's window is on another session's
        // screen: the person who started this one from a shell (su, a remote login) reads why
        // nothing opened on the terminal they typed in, as the other start-up refusals say it.
        const std::string message = fmt::format(
            "another Quorvane Ravoziv instance (pid={}) from another session is running on these files ({}) "
            "— this launch exits and leaves them to it (single-instance: no workspace clobber)",
            instance->ownerPid(),
            QDir::toNativeSeparators(QFileInfo(SingleInstance::defaultFilesLockPath()).absolutePath()).toStdString());
        logFormatted(LogLevel::Warn, "{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        return 0;
    }
    // Without the lock no launch can tell which instance owns the channel; taking it over
    // would cut off an instance that does.
    const bool channelOwner = state == SingleInstance::State::Primary;
    // The channel listens from the moment the lock is held: a launch while this one is still
    // building its window would otherwise find no one listening, and its "--panel=" request would
    // be lost. What comes before the window waits for it.
    ActivationServer* activationServer = nullptr;
    if (channelOwner) {
        activationServer = new ActivationServer(static_cast<QObject*>(&app));
        // In the user's own runtime folder, beside the lock, never in the shared temporary one.
        if (!activationServer->listen(SingleInstance::channelPath()))
            logFormatted(LogLevel::Warn, "App: activation channel could not listen; later launches cannot reach "
                                         "this instance");
    }
    UpdateChecker::sweepStaleTempFiles();
    // The stored sign-in is read while the window is built, which restores it from the answers.
    AuthManager::readStoredSessionAhead();

    // In this user's private temporary folder; empty when there is none.
    const QString sentinel = UpdateChecker::splashSentinelPath(QCoreApplication::applicationPid());
    bool splashChild = false;
    startupprofile::timed("entry", "splashChild", [&] { splashChild = startSplashChild(sentinel); });
    logFormatted(LogLevel::Info, "video splash process started: {}", splashChild);
    ISplash* splash = nullptr;
    if (!splashChild) {
        splash = makeSplash(QString::fromLatin1(kAppVersion));
        splash->asWidget()->show();
        splash->step(tr_("Starting…"));
    }

    std::unique_ptr<EngineHandle> engine;
    startupprofile::timed("entry", "engine", [&] { engine = std::make_unique<EngineHandle>(); });
    logFormatted(LogLevel::Info, "engine attached: version={} abi={}", engine->engineVersion().toStdString(),
                 engine->abiVersion());
    auto dispatcher = std::make_unique<EventDispatcher>(&app);
    if (splash)
        splash->step(tr_("Building workspace…"));

    checkDirtyBoot(livesettings::writer());

    if (QSettings(QStringLiteral("Quorvane"), QStringLiteral("Terminal"))
            .value(QStringLiteral("ui/theme"))
            .toString() == QLatin1String("light")) {
        applyTheme(Theme::Light);
        seedAppPalette(&app);
        // The sheet installed by the start-up look still carries the dark colours.
        app.setStyleSheet(themeStyleSheet(app.styleSheet()));
    }

    const double buildStarted = msSinceLaunch();
    std::unique_ptr<AppCore> core;
    startupprofile::timed("entry", "core", [&] { core = std::make_unique<AppCore>(engine.get(), dispatcher.get()); });
    std::unique_ptr<QMainWindow> window = buildMainWindow(*core);
    logFirstFrame(window.get(), msSinceLaunch() - buildStarted);
    startupprofile::timed("entry", "show", [&] { window->show(); });

    activation::markBootPhase("shell");
    // The recorded clips of the interface language are fetched when missing.
    startupprofile::timed("entry", "voicePack", [] { voicepacks::Manager::instance().ensure(currentLocale()); });
    activation::mark(QStringLiteral("boot_done"));
    QTimer::singleShot(600000, Qt::CoarseTimer, window.get(), [] { activation::mark(QStringLiteral("session_10m")); });

    if (const auto panel = firstPanelArgument(arguments))
        requestPanel(window.get(), panel->toUtf8());

    // Runs at the first turn of the event loop, so only a start that got a live window clears it.
    QTimer::singleShot(0, &app, [] {
        // The phase reaches the disk with the cleared sentinel, in one write.
        activation::markBootPhase("live", false);
        clearDirtyBootSentinel(livesettings::writer());
        logFormatted(LogLevel::Info, "clean boot: dirty-boot sentinel cleared");
    });
    if (activationServer)
        activationServer->attachWindow(window.get());

    writeSplashSentinel(sentinel);
    if (splash)
        splash->finishInto(window.get());
    // The first-launch welcome of the main window, once it has one, runs over its first painted
    // frame: the tour starts on a desk the trader sees, and the frame does not wait for it.
    if (window->metaObject()->indexOfMethod("maybeGreetOnFirstLaunch()") >= 0)
        runAfterFirstFrame(window.get(), [shown = window.get()] {
            startupprofile::timed("entry", "firstLaunchGreeting", [shown] {
                QMetaObject::invokeMethod(shown, "maybeGreetOnFirstLaunch", Qt::DirectConnection);
            });
        });

    // The start builds and drops in bursts and the heap keeps what it frees a moment for the next
    // burst; once the desk has painted, a freed page goes back at once, as an idle desk wants.
    runAfterFirstFrame(window.get(), [handle = engine.get()] {
        handle->settleHeapAfterStart();
        logFormatted(LogLevel::Info, "Startup: heap settled, freed pages go back after {} ms",
                     handle->heapFreedPagesDelayMs());
    });

    earlyQuit->disarm();
    if (quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, &app, &QCoreApplication::quit);
    armQuitDrillFromEnvironment(window.get());
    // A signal, a limit that ran out or a "quit" on the channel while the window was being
    // built (or the in-process splash waited for it to show) asked for a quit no loop could run.
    if (terminationRequested() || earlyQuit->ranOut() || (activationServer && activationServer->quitRequested()))
        QTimer::singleShot(0, &app, &quitThroughWindows);
    logFirstEventLoopTurn(&app);
    const int code = TimedApplication::exec();

    // Logging stays up while the window, dispatcher and engine go, so their teardown is logged.
    logFormatted(LogLevel::Info, "Quorvane Ravoziv exiting rc={}", code);
    window.reset();
    core.reset();
    dispatcher.reset();
    engine.reset();
    // By now the splash child has seen the sentinel, or sees its parent gone.
    if (!sentinel.isEmpty())
        QFile::remove(sentinel);
    if (const int out = BrokerConnectAttempt::creationsOut())
        logFormatted(LogLevel::Info, "App: {} broker connect(s) still inside the engine — the process ends without "
                                     "its static teardown",
                     out);
    shutdownLogging();
    return code;
}

} // namespace quorvane
