// The status bar's one-second session tick at its worst next-change search (Friday 17:00 New
// York on the futures clock, the weekend close: about 49 hours of minutes) beside a tick in
// the cash session (six hours to the close); and the main window's application-wide event
// filter per event beside the same events with no filter installed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QTimeZone>

#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "shell/ShellHost.h"
#include "shell/clocks/SessionTick.h"

using namespace quorvane;

namespace {

QApplication& stbApp() {
    static int argc = 1;
    static char name[] = "bench_mainwin";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        // As the terminal's entry does: every core made here knows the window's own panels.
        quorvane::AppCore::setWindowPanelRows(&quorvane::installWindowPanelRows);
    }
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

int64_t stbNewYork(int y, int mo, int d, int h, int mi) {
    // June: New York is four hours behind UTC.
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch() + 4 * 3600;
}

void stbTick(benchmark::State& state, int64_t at, bool futures) {
    clocks::SessionTickMemory memory;
    int64_t t = at;
    for (auto _ : state) {
        const clocks::SessionTickInput now = clocks::sessionTickInput(t, futures);
        benchmark::DoNotOptimize(clocks::nextPhaseChange(t, futures, now.phase));
        benchmark::DoNotOptimize(clocks::decideSessionTick(now, memory));
        // Stay inside the same second so every iteration searches as far.
        t = at;
    }
}

void BM_SessionTick_FridayWeekendCloseSearch(benchmark::State& state) {
    stbTick(state, stbNewYork(2024, 6, 28, 17, 0), true);
}

void BM_SessionTick_CashSession(benchmark::State& state) { stbTick(state, stbNewYork(2024, 6, 25, 10, 0), false); }

// One press and one release on a plain label per iteration, delivered through the
// application as the window system would deliver them.
void stbEvents(benchmark::State& state, bool withWindowFilter) {
    stbApp();
    testkit::TerminalWorld world;
    world.start();
    const std::unique_ptr<ShellHost> windowOwner =
        testkit::makeShellWindow(&world.engine, &world.dispatcher, nullptr, true);
    ShellHost& window = *windowOwner;
    if (!withWindowFilter)
        qApp->removeEventFilter(&window);
    QLabel label(QStringLiteral("plain"));
    label.resize(100, 20);
    label.show();
    const QPointF at(10, 10);
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, label.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&label, &press);
        QApplication::sendEvent(&label, &release);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_EventFilter_WindowInstalled(benchmark::State& state) { stbEvents(state, true); }
void BM_EventFilter_NoneInstalled(benchmark::State& state) { stbEvents(state, false); }

} // namespace

BENCHMARK(BM_SessionTick_FridayWeekendCloseSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionTick_CashSession)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventFilter_WindowInstalled);
BENCHMARK(BM_EventFilter_NoneInstalled);
