// Everything goes through the window's own entries (the panel catalog, the File menu), so the
// drill ends the process the way a trader's click does and nothing else.
#include "app/QuitDrill.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <DockWidget.h>

#include "core/Logging.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"

namespace quorvane {

namespace {

constexpr const char* kFloatedPanels[] = {"watchlist", "positions"};

// Chooses File › Quit once a modal dialog is up (its loop is running by then), looking every
// 20 ms for at most 10 s.
void quitOnceAModalRuns(QPointer<QAction> quit, int looksLeft = 500) {
    QTimer::singleShot(20, qApp, [quit, looksLeft] {
        if (!quit)
            return;
        if (!QApplication::activeModalWidget()) {
            if (looksLeft > 0)
                quitOnceAModalRuns(quit, looksLeft - 1);
            else
                logFormatted(LogLevel::Warn, "App: quit drill: no modal dialog came up; Quit not chosen");
            return;
        }
        logFormatted(LogLevel::Info, "App: quit drill: File > Quit with the {} dialog open",
                     QApplication::activeModalWidget()->windowTitle().toStdString());
        quit->trigger();
    });
}

void runQuitDrill(ShellHost& window, bool modal) {
    int floating = 0;
    for (const char* key : kFloatedPanels)
        if (ads::CDockWidget* dock = window.openPanel(QLatin1String(key))) {
            dock->setFloating();
            ++floating;
        }
    logFormatted(LogLevel::Info, "App: quit drill: {} panel(s) floating", floating);
    QAction* quit = menus::findEntry(window.menuBar(), QStringLiteral("&Quit"));
    QAction* preferences = menus::findEntry(window.menuBar(), QStringLiteral("&Preferences..."));
    if (!quit || (modal && !preferences)) {
        logFormatted(LogLevel::Warn, "App: quit drill: the menu bar has no {} entry",
                     quit ? "Preferences..." : "Quit");
        return;
    }
    if (!modal) {
        logFormatted(LogLevel::Info, "App: quit drill: File > Quit");
        quit->trigger();
        return;
    }
    quitOnceAModalRuns(quit);
    preferences->trigger(); // returns once the dialog's loop has ended
}

} // namespace

void armQuitDrillFromEnvironment(QMainWindow* window) {
    const QString mode = qEnvironmentVariable("QUORVANE_QUIT_DRILL");
    if (mode.isEmpty())
        return;
    auto* shell = qobject_cast<ShellHost*>(window);
    if (!shell || (mode != QLatin1String("floats") && mode != QLatin1String("modal"))) {
        logFormatted(LogLevel::Warn, "App: quit drill: \"floats\" or \"modal\" expected; nothing drilled");
        return;
    }
    const bool modal = mode == QLatin1String("modal");
    QTimer::singleShot(0, shell, [shell, modal] { runQuitDrill(*shell, modal); });
}

} // namespace quorvane
