// QUORVANE_LAZYDOCK: the real window at launch keeps the footprint and TPO bodies unbuilt while
// their docks wait behind the chart's tab, and builds and wires the footprint when it is
// revealed. Every line also goes to "lazydock_diag.txt" as it is added, so a crash during the
// reveal leaves its trail on disk.
#include "app/switches/OrderflowLazyDockSwitch.h"

#include "app/Subsystems.h"
#include "app/switches/SelfTestSwitch.h"
#include "core/Theme.h"
#include "engine_bridge/EngineHandle.h"
#include "engine_bridge/EventDispatcher.h"
#include "orderflow/flowkit/OrderflowDocks.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "shell/AppCore.h"
#include "shell/MainWindowMaker.h"
#include "shell/ShellHost.h"
#include "shell/docks/KeyedDocks.h"

#include <DockWidget.h>

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace quorvane::switches {
namespace {

// Keeps the lines of the run in memory and mirrors them to disk, and counts the failed checks for
// the exit code.
class LazyDockTrail {
public:
    // The file is written anew with all lines each time and closed on return, so it is complete up
    // to the last step reached. The name is relative, so it lands in the current directory. If it
    // cannot be opened, the line stays in the list and goes out with the next successful write.
    void add(const QString& line) {
        m_lines << line;
        QFile f(QStringLiteral("lazydock_diag.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(m_lines.join(QLatin1Char('\n')).toUtf8());
    }
    void check(bool ok, const QString& label) {
        // The line reaches the file before stderr, so a passing or failing check is on disk first.
        const QString line =
            QStringLiteral("lazydock: %1 %2").arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), label);
        add(line);
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        m_failures += ok ? 0 : 1;
    }
    int failures() const { return m_failures; }

private:
    QStringList m_lines;
    int m_failures = 0;
};

void lazyDockPump(int n) {
    for (int i = 0; i < n; ++i)
        QApplication::processEvents();
}

} // namespace

// Launches the window, checks that both bodies are absent, reveals the footprint dock and checks
// the body that appeared. The phase lines are written before or after each large step, so the last
// one in the file tells how far a crashed run came.
int runLazyDock(const SelfTestRun& run) {
    const auto store =
        enterHarnessRun(run.app, QStringLiteral("lazydock"), HarnessIsolation::SandboxAndTemporarySettings);
    LazyDockTrail trail;
    applyTheme(Theme::Dark);
    trail.add(QStringLiteral("lazydock: phase=construct"));
    EngineHandle engine;
    EventDispatcher dispatcher(qApp);
    // The core is given pointers to the engine and the dispatcher, so both are declared before it
    // and are destroyed after it. The subsystems are installed before the window is made.
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    ShellHost* window = makeMainWindow(&core, nullptr, false);
    window->resize(1400, 900);
    window->show();
    // The passes give work put off during launch the chance to run. Checked too early, an empty
    // list would say nothing about whether the bodies are really held back.
    lazyDockPump(30);
    trail.add(QStringLiteral("lazydock: phase=launched"));

    OrderflowWindowList* list = orderflowWindows(core);
    // A null list fails the check and does not crash; the later checks guard their pointers in the
    // same way.
    trail.check(list && list->footprintWindows().isEmpty(),
                QStringLiteral("Footprint body DEFERRED after launch (tabbed behind chart)"));
    trail.check(list && list->tpoWindows().isEmpty(), QStringLiteral("TPO body DEFERRED after launch"));

    trail.add(QStringLiteral("lazydock: phase=reveal"));
    ads::CDockWidget* dock = window->keyedDocks() ? window->keyedDocks()->dockByStem("FootprintV2") : nullptr;
    if (dock) {
        // Opening the dock is not enough, as it may share its tab area with the chart. It also has
        // to become the current tab to be the one in view.
        dock->toggleView(true);
        dock->raise();
        dock->setAsCurrentTab();
    }
    lazyDockPump(20);
    // Tells apart the reasons for a failed reveal: present=0 means that no dock was found, while
    // present=1 closed=0 current=0 means that it is open behind another tab.
    trail.add(QStringLiteral("lazydock: footprint dock present=%1 closed=%2 current=%3 visible=%4")
                  .arg(dock ? 1 : 0)
                  .arg(dock && dock->isClosed() ? 1 : 0)
                  .arg(dock && dock->isCurrentTab() ? 1 : 0)
                  .arg(dock && dock->isVisible() ? 1 : 0));
    auto* footprint = dock ? qobject_cast<FootprintV2Window*>(dock->widget()) : nullptr;
    // Exactly one window is wanted: a reveal that built the body twice would fail here too.
    trail.check(footprint && list && list->footprintWindows().size() == 1,
                QStringLiteral("Footprint body BUILT on reveal (visibilityChanged fired)"));
    // A body can exist and still be unconnected; a symbol that is not empty shows that the wiring
    // step reached it.
    trail.check(footprint && !footprint->symbol().isEmpty(),
                QStringLiteral("Footprint body WIRED (symbol seeded via relaySymbolToPanel)"));

    const int failures = trail.failures();
    // The result line goes to the file alone; stderr has the single checks.
    trail.add(QStringLiteral("lazydock: RESULT %1 (%2 failure(s))")
                  .arg(failures == 0 ? QStringLiteral("ALL PASS") : QStringLiteral("FAILED"))
                  .arg(failures));
    std::fflush(stderr);
    // The window is left standing: its teardown is not what this run checks.
    return failures;
}

} // namespace quorvane::switches
