// Font faces are registered in a fixed order; the first one is the primary face whose family
// decides the application font.
#include "app/StartupServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QResource>
#include <QFontDatabase>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "app/AppEntry.h"
#include "core/CompiledInFace.h"
#include "core/CrashLogger.h"
#include "core/CrashReportImport.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/NoScreen.h"
#include "services/EulaDialog.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/activation.h"
#include "shell/terminal_polish.h"

namespace quorvane {

namespace {

constexpr const char* kResourceFaces[] = {
    ":/fonts/B612Mono-Regular.ttf",   ":/fonts/B612Mono-Bold.ttf",    ":/fonts/IBMPlexMono-Regular.ttf",
    ":/fonts/IBMPlexMono-Medium.ttf", ":/fonts/IBMPlexMono-Bold.ttf", ":/fonts/IBMPlexMono-Italic.ttf",
};
constexpr const char* kWesternSystemFaces[] = {"tahoma.ttf",   "tahomabd.ttf", "verdana.ttf",
                                               "verdanab.ttf", "segoeui.ttf",  "arial.ttf"};
constexpr const char* kEastAsianSystemFaces[] = {"msyh.ttc", "simsun.ttc", "malgun.ttf", "YuGothM.ttc", "msgothic.ttc"};
constexpr const char* kEastAsianResourceFaces[] = {
    ":/fonts/QuorvaneCJK-SC-Regular.ttf", ":/fonts/QuorvaneCJK-SC-Bold.ttf", ":/fonts/QuorvaneCJK-KR-Regular.ttf",
    ":/fonts/QuorvaneCJK-KR-Bold.ttf"};

QString systemFontFolder() {
    QString root = qEnvironmentVariable("SystemRoot");
    if (root.isEmpty())
        root = QStringLiteral("C:/Windows");
    return root + QStringLiteral("/Fonts/");
}

void registerSystemFaces(std::initializer_list<const char*> names) {
    const QString folder = systemFontFolder();
    for (const char* name : names) {
        const QString path = folder + QLatin1String(name);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace

bool shouldImportCrashReports(bool harnessRun, bool gpuProbe) { return !harnessRun && !gpuProbe; }

FontRegistration registerApplicationFonts() {
    FontRegistration result;
    int primaryId = -1;
    int present = 0;
    for (const char* face : kResourceFaces) {
        // The build leaves out a face whose font package the machine lacks; its family falls
        // back to the next, so only a face that is there and refused is worth a warning.
        if (!QResource(QLatin1String(face)).isValid())
            continue;
        ++present;
        const int id = addCompiledInFace(QLatin1String(face));
        if (id < 0) {
            logFormatted(LogLevel::Warn, "font register failed: {}", face);
            continue;
        }
        ++result.registered;
        if (face == kResourceFaces[0])
            primaryId = id;
    }
    registerSystemFaces({kWesternSystemFaces[0], kWesternSystemFaces[1], kWesternSystemFaces[2], kWesternSystemFaces[3],
                         kWesternSystemFaces[4], kWesternSystemFaces[5]});

    const QString locale = currentLocale();
    if (locale == QLatin1String("zh") || locale == QLatin1String("ja") || locale == QLatin1String("ko")) {
        registerSystemFaces({kEastAsianSystemFaces[0], kEastAsianSystemFaces[1], kEastAsianSystemFaces[2],
                             kEastAsianSystemFaces[3], kEastAsianSystemFaces[4]});
        for (const char* face : kEastAsianResourceFaces) {
            if (addCompiledInFace(QLatin1String(face)) < 0)
                logFormatted(LogLevel::Warn, "bundled CJK face {} failed to register", face);
        }
        logFormatted(LogLevel::Info, "CJK desk ({}): Qt font fallback registered", locale.toStdString());
    }
    if (addCompiledInFace(QStringLiteral(":/fonts/Cinzel.ttf")) < 0)
        logFormatted(LogLevel::Warn, "Cinzel font register failed");

    result.b612Available =
        primaryId >= 0 && QFontDatabase::applicationFontFamilies(primaryId).contains(QStringLiteral("B612 Mono"));
    logFormatted(LogLevel::Info, "fonts registered: {}/{} faces built in, B612 Mono available={}", result.registered,
                 present, result.b612Available);
    return result;
}

QFont buildApplicationFont(bool b612Available, double textScale, const QString& locale) {
    const double scale = std::clamp(textScale, 0.85, 1.6);
    const int points = std::max(8, static_cast<int>(std::lround(10.0 * scale)));
    QFont font(b612Available ? QStringLiteral("B612 Mono") : QStringLiteral("IBM Plex Mono"), points);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!localeNeedsShaping(locale))
        font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void runStartupServices(QApplication* app, bool selfTestRun) {
    Q_UNUSED(app);
    initLogging();
    logFormatted(LogLevel::Info, "Quorvane Ravoziv starting up");
    // The process id tells this start's lines apart from a running instance's in the one log
    // file a launch sent away by the single-instance lock also writes to.
    logFormatted(LogLevel::Info, "App: quorvane-ravoziv {} (Qt {}, pid {})", QUORVANE_APP_VERSION, qVersion(),
                 QCoreApplication::applicationPid());
    installCrashLogger();
    if (shouldImportCrashReports(selfTestRun || qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH"),
                                 qEnvironmentVariableIsSet("QUORVANE_GPU_PROBE")))
        importPlatformCrashReports();
    applyApplicationFonts();
}

void applyApplicationFonts() {
    const FontRegistration fonts = registerApplicationFonts();
    QApplication::setFont(buildApplicationFont(fonts.b612Available, uiTextScale(), currentLocale()));
    applyLocaleShaping(); // the stored language's reading direction
}

QObject* applyStartupLook(QApplication* app) {
    applyDarkTheme(app);
    return installTerminalPolish(app);
}

FirstRunOutcome runFirstRunServices(QApplication* app) {
    Q_UNUSED(app);
    // A harness run says so by its switch; a start without a screen is a trader's first start too.
    const bool quiet = qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH");
    if (!quiet) {
        activation::launchPing();
        const QString seeded = seedLocaleOnFirstRun();
        if (!seeded.isEmpty())
            logFormatted(LogLevel::Info, "First launch: opening in the OS language ({}).", seeded.toStdString());
    }
    if (EulaDialog::isAccepted(livesettings::store()))
        return FirstRunOutcome::Continue;
    if (qEnvironmentVariable("QUORVANE_ACCEPT_EULA") == QLatin1String("1")) {
        // The person who starts the terminal this way accepts the agreement for this profile;
        // the crash upload stays off, as the dialog leaves it unless its box is ticked.
        EulaDialog::recordAcceptance(false);
        logFormatted(LogLevel::Info, "EULA: the agreement (version {}) accepted by QUORVANE_ACCEPT_EULA=1",
                     EulaDialog::kCurrentVersion);
        return FirstRunOutcome::Continue;
    }
    // The screenshot run renders the dialog off screen; any other start without a screen has no
    // one to show it to. The one place a start asks the platform: there is no screen to put the
    // dialog on.
    if (runsWithoutScreen() && qEnvironmentVariableIsEmpty("QUORVANE_EULASHOT")) {
        const std::string message = fmt::format(
            "EULA: the agreement (version {}) has not been accepted on this profile, and its dialog cannot be "
            "answered on the offscreen platform — exiting with code {}. Accept it once in a start on a screen, "
            "or start with QUORVANE_ACCEPT_EULA=1 to accept it for this profile.",
            EulaDialog::kCurrentVersion, kExitAgreementNotShown);
        logFormatted(LogLevel::Error, "{}", message);
        std::fprintf(stderr, "%s\n", message.c_str());
        return FirstRunOutcome::AgreementNotShown;
    }
    return EulaDialog::ensureAccepted() ? FirstRunOutcome::Continue : FirstRunOutcome::Declined;
}

} // namespace quorvane
