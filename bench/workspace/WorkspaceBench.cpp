// Cost of the workspace save on the GUI thread: building and hashing the saved map of a dock
// manager with 50, 150 and 300 docks (the 30 s autosave pays this every time), a guarded
// commit of 1 and 20 MB of settings, and the dock-state repair beside a bare QDomDocument
// parse and write of the same XML as its peer.
#include <QApplication>
#include <QCryptographicHash>
#ifdef QUORVANE_BENCH_DOM
#include <QDomDocument>
#endif
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <benchmark/benchmark.h>

#include "core/DockStateSanitizer.h"
#include "core/workspace.h"

using namespace quorvane;

namespace {

void wsbApp() {
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "bench_workspace";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    }();
    (void)app;
}

// The map the save builds: window blobs, the sanitised dock state, the ledgers.
void BM_SaveBuildAndHash(benchmark::State& state) {
    wsbApp();
    QMainWindow window;
    auto* manager = new ads::CDockManager(&window);
    const int docks = int(state.range(0));
    QStringList names;
    ads::CDockAreaWidget* area = nullptr;
    for (int i = 0; i < docks; ++i) {
        auto* d = new ads::CDockWidget(QStringLiteral("Panel %1").arg(i));
        d->setObjectName(QStringLiteral("panel-%1").arg(i));
        d->setWidget(new QLabel(QStringLiteral("body")));
        // Five tabs per area, the areas side by side in two rows, as a busy desk holds them.
        if (i % 5 == 0 || !area)
            area = manager->addDockWidget((i / 5) % 2 ? ads::RightDockWidgetArea : ads::BottomDockWidgetArea, d);
        else
            manager->addDockWidgetTabToArea(d, area);
        names << d->objectName();
    }
    for (auto _ : state) {
        QMap<QString, QVariant> map;
        map.insert(QStringLiteral("shell/workspaceVersion"), 3);
        map.insert(QStringLiteral("shell/mainGeometry"), window.saveGeometry());
        map.insert(QStringLiteral("shell/mainState"), window.saveState(0));
        map.insert(QStringLiteral("shell/dockState"), sanitizeDockStateBlob(manager->saveState(0)));
        map.insert(QStringLiteral("workspace/open_panels"), names);
        const QByteArray blob = workspace::serializeMap(map);
        benchmark::DoNotOptimize(QCryptographicHash::hash(blob, QCryptographicHash::Sha1));
    }
}
BENCHMARK(BM_SaveBuildAndHash)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_CommitAtomic(benchmark::State& state) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("bench.ini")), QSettings::IniFormat);
    const qsizetype bytes = qsizetype(state.range(0)) * 1024 * 1024;
    QMap<QString, QVariant> map;
    for (int i = 0; i < 20; ++i)
        map.insert(QStringLiteral("workspace/key%1").arg(i), QByteArray(bytes / 20, char('a' + i)));
    const QByteArray blob = workspace::serializeMap(map);
    for (auto _ : state)
        workspace::commitAtomic(store, map, blob);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CommitAtomic)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

QByteArray wsbDeepChain(int depth) {
    QByteArray x = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Version=\"1\" Containers=\"1\"><Container>";
    for (int i = 0; i < depth; ++i)
        x += "<Splitter Orientation=\"|\" Count=\"1\">";
    x += "<Area Current=\"a\"><Widget Name=\"a\"/></Area>";
    for (int i = 0; i < depth; ++i)
        x += "<Sizes>1 </Sizes></Splitter>";
    return x + "</Container></QtAdvancedDockingSystem>";
}

// About 1 MB of XML: many areas under one wrapper splitter per container.
QByteArray wsbLargeState() {
    QByteArray x = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Version=\"1\" Containers=\"40\">";
    for (int c = 0; c < 40; ++c) {
        x += "<Container><Splitter Orientation=\"|\" Count=\"1\"><Splitter Orientation=\"-\" Count=\"200\">";
        for (int a = 0; a < 200; ++a)
            x += "<Area Tabs=\"1\" Current=\"dock-" + QByteArray::number(c) + "-" + QByteArray::number(a) +
                 "\"><Widget Name=\"dock-" + QByteArray::number(c) + "-" + QByteArray::number(a) +
                 "\" Closed=\"0\"/></Area>";
        x += "<Sizes>10 </Sizes></Splitter><Sizes>10 </Sizes></Splitter></Container>";
    }
    return x + "</QtAdvancedDockingSystem>";
}

void BM_SanitizeDeepChain(benchmark::State& state) {
    const QByteArray xml = wsbDeepChain(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(sanitizeDockStateBlob(xml));
}
BENCHMARK(BM_SanitizeDeepChain);

void BM_SanitizeLarge(benchmark::State& state) {
    const QByteArray xml = wsbLargeState();
    for (auto _ : state)
        benchmark::DoNotOptimize(sanitizeDockStateBlob(xml));
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_SanitizeLarge)->Unit(benchmark::kMillisecond);

#ifdef QUORVANE_BENCH_DOM
// The peer: a bare DOM parse and write of the same bytes.
void BM_DomParseWriteLarge(benchmark::State& state) {
    const QByteArray xml = wsbLargeState();
    for (auto _ : state) {
        QDomDocument doc;
        doc.setContent(xml);
        benchmark::DoNotOptimize(doc.toByteArray(1));
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_DomParseWriteLarge)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
