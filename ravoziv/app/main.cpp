// Process entry of the terminal. For now: identity, logging, crash logger, crash-report
// import, the engine handle and event dispatcher, the theme and the main window; the full
// start-up sequence arrives with the application-entry work.
#include <QApplication>
#include <QTimer>

#include "core/CrashLogger.h"
#include "core/CrashReportImport.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "shell/MainShellWindow.h"

using namespace quorvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_APP_VERSION));

    initLogging();
    logFormatted(LogLevel::Info, "App: quorvane-ravoziv {} starting (Qt {})", QUORVANE_APP_VERSION,
                 qVersion());
    installCrashLogger();
    importPlatformCrashReports();

    int code = 0;
    {
        // Destroyed in reverse order: the window, then the dispatcher (which clears the engine
        // callback), then the engine handle; logging stays up for all three.
        EngineHandle engine;
        EventDispatcher dispatcher;
        applyDarkTheme(&app);
        MainShellWindow window(&engine, &dispatcher, nullptr, false);
        window.show();

        // Lets tests and scripts start the terminal and have it quit on its own.
        bool ok = false;
        const int quitAfterMs = qEnvironmentVariableIntValue("QUORVANE_QUIT_AFTER_MS", &ok);
        if (ok && quitAfterMs >= 0)
            QTimer::singleShot(quitAfterMs, &app, &QCoreApplication::quit);

        code = app.exec();
        logFormatted(LogLevel::Info, "App: event loop ended; exit code {}", code);
    }
    shutdownLogging();
    return code;
}
