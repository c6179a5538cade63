// Process entry of the terminal. For now: identity, logging, crash logger, crash-report
// import and an empty main window; the full start-up sequence arrives with the
// application-entry work.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "core/CrashLogger.h"
#include "core/CrashReportImport.h"
#include "core/Logging.h"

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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane Ravoziv"));
    window.resize(1280, 800);
    window.show();

    // Lets tests and scripts start the terminal and have it quit on its own.
    bool ok = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("QUORVANE_QUIT_AFTER_MS", &ok);
    if (ok && quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, &app, &QCoreApplication::quit);

    const int code = app.exec();
    logFormatted(LogLevel::Info, "App: event loop ended; exit code {}", code);
    // Whatever the window's destructor logs after this point is dropped on purpose.
    shutdownLogging();
    return code;
}
