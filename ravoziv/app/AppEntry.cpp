// Entry sequence: locale forcing, probe stage line, surface format, application object, style,
// identity and icon, then the child modes, the self-test chain and the normal start. Every mode
// but the probe child leaves through the same path: icon, then application object.
#include "app/AppEntry.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <QSurfaceFormat>

#include <cstdio>
#include <cstdlib>

#include "app/FirstFrameLog.h"
#include "app/NormalStart.h"
#include "app/SelfTestChainListing.h"
#include "app/SelfTestDispatch.h"
#include "app/StartupServices.h"
#include "app/Subsystems.h"
#include "app/TimedApplication.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/ChromeStyle.h"
#include "core/FatalSignalReport.h"
#include "core/FirstStart.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/SettingsFileGuard.h"
#include "core/workspace.h"
#include "ui/SplashVideoWindow.h"
#include "render/gpu/GpuProbe.h"
#include "services/UpdateChecker.h"
#include "shell/AppCore.h"
#include "trading/sessions/BrokerConnectAttempt.h"

namespace quorvane {

namespace {

constexpr char kProbeStageFile[] = "quorvane_gpu_probe_stage.txt";

bool isGpuProbeValue(const QByteArray& value) {
    bool ok = false;
    return value.trimmed().toInt(&ok, 10) == 1 && ok;
}

// The probe parent reads the stages from TEMP; without TEMP nothing is written.
void appendProbeStage(const char* line) {
    const QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        return;
    QFile file(QDir(temp).filePath(QLatin1String(kProbeStageFile)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

QIcon loadWindowIcon() {
    QIcon icon(QStringLiteral(":/quorvane.ico"));
    if (icon.isNull() || icon.availableSizes().isEmpty())
        icon = QIcon(QStringLiteral(":/quorvane_logo.png"));
    return icon;
}

// The probe child: one clipped GPU frame in a throw-away process; ends with 0 or 2.
[[noreturn]] void runGpuProbeChild() {
    appendProbeStage("child-qapp-ok\n");
    GpuProbe::runProbeProcess();
}

int runSplashChild(const QStringList& arguments) {
    for (const char* face : {":/fonts/B612Mono-Regular.ttf", ":/fonts/B612Mono-Bold.ttf",
                             ":/fonts/IBMPlexMono-Regular.ttf", ":/fonts/IBMPlexMono-Bold.ttf", ":/fonts/Cinzel.ttf"})
        QFontDatabase::addApplicationFont(QLatin1String(face));
    const SplashChildArgs args = splashChildArgs(arguments);
    return runSplashProcess(QString::fromLatin1(kAppVersion), args.sentinelPath, args.parentPid);
}

// Everything after the application object exists, up to the mode's exit code.
int runMode(TimedApplication& app, const QStringList& arguments) {
    const QByteArray gpuProbe = qgetenv("QUORVANE_GPU_PROBE");
    const ProcessMode mode = selectProcessMode(arguments, gpuProbe, false);
    if (mode == ProcessMode::GpuProbe)
        runGpuProbeChild();
    if (mode == ProcessMode::Splash)
        return runSplashChild(arguments);

    const QStringList environmentNames = processEnvironmentNames();
    if (const auto refused = refuseSwitches(fullSelfTestChain(), selfTestChain(), environmentNames))
        return *refused;
    // A self-test or shot run is a harness run by its own switch: it leaves the trader's pending
    // crash reports alone.
    const bool selfTestRun = firstSetChainSwitch(fullSelfTestChain(), [&environmentNames](const char* name) {
                                 return environmentNames.contains(QLatin1String(name));
                             }) != nullptr;
    // Before anything makes a QSettings: Qt reads the whole file at that moment, unbounded.
    const QStringList setAside = setAsideUnreadableSettingsFiles(
        {nativeSettingsFilePath(QCoreApplication::organizationName(), QCoreApplication::applicationName()),
         nativeSettingsFilePath(QStringLiteral("Quorvane"), QStringLiteral("Terminal"))});
    for (const QString& line : setAside)
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Before the agreement, the risk gate or a broker session reads them: a store that lost its
    // safety keys (set aside just now, cut short, removed) gets them back from the second copy.
    QStringList safetyRestored;
    {
        QSettings store;
        safetyRestored = workspace::restoreSafetyKeys(store);
    }
    // Whether this is the machine's first start, before the agreement or anything else writes.
    firststart::noteProcessStart();
    if (const auto code = runSwitchStage(SwitchStage::BeforeServices, &app))
        return *code;
    runStartupServices(&app, selfTestRun);
    for (const QString& line : setAside)
        logFormatted(LogLevel::Error, "settings: {}", line.toStdString());
    if (!safetyRestored.isEmpty())
        logFormatted(LogLevel::Warn, "settings: the store had lost {} safety key(s); restored from the second copy: {}",
                     safetyRestored.size(), safetyRestored.join(QStringLiteral(", ")).toStdString());
    if (const auto code = runSwitchStage(SwitchStage::AfterServices, &app))
        return *code;

    // The start-up look, so the last switches render as the real start looks.
    applyStartupLook(&app);
    if (const auto code = runSwitchStage(SwitchStage::AfterLook, &app))
        return *code;

    // Once per normal start, before the single-instance lock (a launch that hands over to a
    // running instance tidies up too): the replaced build becomes the one kept for rollback.
    UpdateChecker::cleanupAfterUpdate();
    return runNormalStart(app, arguments);
}

} // namespace

ProcessMode selectProcessMode(const QStringList& arguments, const QByteArray& gpuProbe, bool switchSet) {
    if (isGpuProbeValue(gpuProbe))
        return ProcessMode::GpuProbe;
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("--splash"))
        return ProcessMode::Splash;
    return switchSet ? ProcessMode::SelfTest : ProcessMode::Normal;
}

bool localeForcingApplies(const QStringList& environmentNames) {
    for (const QString& name : environmentNames) {
        if (!name.startsWith(QLatin1String("QUORVANE_")))
            continue;
        if (name.endsWith(QLatin1String("SHOT")) || name.endsWith(QLatin1String("TEST")) ||
            name == QLatin1String("QUORVANE_VOICECONCAT"))
            return true;
    }
    return false;
}

int swapIntervalFrom(const QByteArray& value) {
    bool ok = false;
    const int interval = value.trimmed().toInt(&ok, 10);
    return ok ? interval : 0;
}

SplashChildArgs splashChildArgs(const QStringList& arguments) {
    SplashChildArgs args;
    if (arguments.size() > 2)
        args.sentinelPath = arguments.at(2);
    if (arguments.size() > 3) {
        bool ok = false;
        const qint64 pid = arguments.at(3).toLongLong(&ok, 10);
        args.parentPid = ok ? pid : 0;
    }
    return args;
}

std::optional<QString> firstPanelArgument(const QStringList& arguments) {
    static const QString kPanel = QStringLiteral("--panel=");
    for (const QString& argument : arguments) {
        if (argument.startsWith(kPanel))
            return argument.mid(kPanel.size());
    }
    return std::nullopt;
}

int runApplication(int argc, char** argv) {
    msSinceLaunch(); // the anchor of the start-up timing where the kernel's start record is missing
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Tools ask for the chain without starting anything: no application object, no window.
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String(kListSelfTestChainArgument)) {
        const QByteArray listing = selfTestChainListing(fullSelfTestChain(), selfTestChain());
        std::fwrite(listing.constData(), 1, static_cast<size_t>(listing.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    if (!qEnvironmentVariableIsSet("QUORVANE_LOCALE") && localeForcingApplies(processEnvironmentNames()))
        qputenv("QUORVANE_LOCALE", "en");
    if (qgetenv("QUORVANE_GPU_PROBE").startsWith('1'))
        appendProbeStage("child-alive-pre-qapp\n");

    // Before any core exists: every core, a switch's or the normal start's, knows the window's panels.
    AppCore::setWindowPanelRows(&installWindowPanelRows);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setStencilBufferSize(8);
    format.setDepthBufferSize(0);
    format.setSamples(0);
    format.setSwapInterval(swapIntervalFrom(qgetenv("QUORVANE_SWAP_INTERVAL")));
    QSurfaceFormat::setDefaultFormat(format);

    int code = 0;
    {
        TimedApplication app(argc, argv);
        TimedApplication::setEventTimingEnabled(qEnvironmentVariableIsSet("QUORVANE_EVENT_TIMING"));
        QApplication::setStyle(new ChromeStyle());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setOrganizationDomain(QLatin1String(kOrganizationDomain));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_APP_VERSION));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvane Ravoziv"));
        {
            const QIcon icon = loadWindowIcon();
            QApplication::setWindowIcon(icon);
            code = runMode(app, arguments);
        }
    }
    return code;
}

void endProcess(int code) {
    if (BrokerConnectAttempt::creationsOut() > 0) {
        // What the exit handlers would still have written: the settings the long-lived writer
        // holds, and the crash folder's pending file, which says a crash when it is left.
        livesettings::flushNow();
        endFatalSignalReportCleanly();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    std::exit(code);
}

} // namespace quorvane
