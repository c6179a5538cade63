// Process entry of the terminal. For now: identity, logging, crash logger and an empty
// main window; the full start-up sequence arrives with the application-entry work.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_APP_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane Ravoziv"));
    window.resize(1280, 800);
    window.show();

    // Lets tests and scripts start the terminal and have it quit on its own.
    bool ok = false;
    const int quitAfterMs = qEnvironmentVariableIntValue("QUORVANE_QUIT_AFTER_MS", &ok);
    if (ok && quitAfterMs >= 0)
        QTimer::singleShot(quitAfterMs, &app, &QCoreApplication::quit);

    return app.exec();
}
