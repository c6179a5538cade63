// Under the offscreen platform the lock, the activation server and the crash-loop guard are
// left out, so headless instances can run side by side; the splash child still runs.
#include "app/NormalStart.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <memory>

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
#include "ui/SplashScreen.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "services/UpdateChecker.h"
#include "shell/activation.h"
#include "voice/VoicePackManager.h"

namespace quorvane {

namespace {

bool offscreenPlatform() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// Lets tests and scripts start the terminal and have it quit on its own.
void armQuitAfterFromEnvironment(QCoreApplication* app) {
    bool ok = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("QUORVANE_QUIT_AFTER_MS", &ok);
    if (ok && quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, app, &QCoreApplication::quit);
}

// The application core first, filled by every subsystem, then the main window over it; the
// window's constructor builds the whole workspace.
std::unique_ptr<QMainWindow> buildMainWindow(AppCore& core) {
    installSubsystems(core);
    return std::make_unique<MainShellWindow>(&core, nullptr, false);
}

bool startSplashChild(const QString& sentinel) {
    if (!sentinel.isEmpty())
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
    const bool offscreen = offscreenPlatform();

    // Installed before the first-run services: a SIGTERM while the agreement waits for an
    // answer closes it through the quit path instead of killing the process with nothing synced.
    installTerminationSignals();
    if (!runFirstRunServices(&app)) {
        if (terminationRequested())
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
    std::unique_ptr<SingleInstance> instance;
    bool channelOwner = false;
    if (!offscreen) {
        instance = std::make_unique<SingleInstance>();
        const SingleInstance::State state = instance->acquire();
        if (state == SingleInstance::State::AlreadyRunning) {
            SingleInstance::sendToRunningInstance(SingleInstance::activationMessageFor(arguments));
            logFormatted(LogLevel::Info,
                         "another Quorvane Ravoziv instance is already running (pid={}) — this launch exits after "
                         "asking it to raise (single-instance: no second 808, no workspace clobber)",
                         instance->ownerPid());
            return 0;
        }
        // Without the lock no launch can tell which instance owns the channel; taking it over
        // would cut off an instance that does.
        channelOwner = state == SingleInstance::State::Primary;
        UpdateChecker::sweepStaleTempFiles();
    }

    // In this user's private temporary folder (empty when there is none: the child then ends
    // on its own when this process does).
    const QString sentinel = UpdateChecker::splashSentinelPath(QCoreApplication::applicationPid());
    const bool splashChild = startSplashChild(sentinel);
    logFormatted(LogLevel::Info, "video splash process started: {}", splashChild);
    ISplash* splash = nullptr;
    if (!splashChild) {
        splash = makeSplash(QString::fromLatin1(kAppVersion));
        splash->asWidget()->show();
        splash->step(tr_("Starting…"));
    }

    auto engine = std::make_unique<EngineHandle>();
    logFormatted(LogLevel::Info, "engine attached: version={} abi={}", engine->engineVersion().toStdString(),
                 engine->abiVersion());
    auto dispatcher = std::make_unique<EventDispatcher>(&app);
    if (splash)
        splash->step(tr_("Building workspace…"));

    if (!offscreen) {
        QSettings settings;
        checkDirtyBoot(settings);
    }

    if (QSettings(QStringLiteral("Quorvane"), QStringLiteral("Terminal"))
            .value(QStringLiteral("ui/theme"))
            .toString() == QLatin1String("light")) {
        applyTheme(Theme::Light);
        seedAppPalette(&app);
        // The sheet installed by the start-up look still carries the dark colours.
        app.setStyleSheet(themeStyleSheet(app.styleSheet()));
    }

    const double buildStarted = msSinceLaunch();
    auto core = std::make_unique<AppCore>(engine.get(), dispatcher.get());
    std::unique_ptr<QMainWindow> window = buildMainWindow(*core);
    logFirstFrame(window.get(), msSinceLaunch() - buildStarted);
    window->show();

    if (!offscreen)
        activation::markBootPhase("shell");
    // The recorded clips of the interface language are fetched when missing.
    voicepacks::Manager::instance().ensure(currentLocale());
    activation::mark(QStringLiteral("boot_done"));
    QTimer::singleShot(600000, Qt::CoarseTimer, window.get(), [] { activation::mark(QStringLiteral("session_10m")); });

    if (const auto panel = firstPanelArgument(arguments))
        requestPanel(window.get(), panel->toUtf8());

    if (!offscreen) {
        // Runs at the first turn of the event loop, so only a start that got a live window clears it.
        QTimer::singleShot(0, &app, [] {
            QSettings settings;
            clearDirtyBootSentinel(settings);
            activation::markBootPhase("live");
            logFormatted(LogLevel::Info, "clean boot: dirty-boot sentinel cleared");
        });
    }
    if (channelOwner) {
        auto* server = new ActivationServer(window.get());
        // In the user's own runtime folder, beside the lock, never in the shared temporary one.
        if (!server->listen(SingleInstance::channelPath()))
            logFormatted(LogLevel::Warn, "App: activation channel could not listen; later launches cannot reach "
                                         "this instance");
    }

    writeSplashSentinel(sentinel);
    if (splash)
        splash->finishInto(window.get());
    // The first-launch welcome of the main window runs here once it has one.
    if (window->metaObject()->indexOfMethod("maybeGreetOnFirstLaunch()") >= 0)
        QMetaObject::invokeMethod(window.get(), "maybeGreetOnFirstLaunch", Qt::DirectConnection);

    armQuitAfterFromEnvironment(&app);
    armQuitDrillFromEnvironment(window.get());
    // A signal that came while the window was being built asked for a quit no loop could run.
    if (terminationRequested())
        QTimer::singleShot(0, &app, &quitThroughWindows);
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
    shutdownLogging();
    return code;
}

} // namespace quorvane
