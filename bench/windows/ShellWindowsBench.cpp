// GUI-thread costs of the shell's small windows: a filter change in the log viewer over a full
// 10 MiB log beside a plain read and line split of the same file (its floor), and a layout
// sketch of a 150-dock state built cold beside the same picture served from the cache.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include "Sandbox.h"
#include "shell/windows/LogViewerWindow.h"
#include "shell/windows/wireframe.h"

using namespace quorvane;

namespace {

// One sandbox for the whole run, so every benchmark reads the same files.
testkit::Sandbox& benchSandbox() {
    static testkit::Sandbox sandbox;
    return sandbox;
}

// A sandboxed log of about 10 MiB in the logger's line format, written once.
const QString& bigLog() {
    benchSandbox();
    static const QString path = [] {
        const QString p = LogViewerWindow::logFilePath();
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        const char* levels[] = {"INFO ", "DEBUG", "WARN ", "ERROR"};
        qint64 written = 0;
        for (int i = 0; written < 10ll * 1024 * 1024; ++i) {
            const QByteArray line = QByteArray("2026-12-17T02:00:00.000 ") + levels[i % 4] + " Feed: batch " +
                                    QByteArray::number(i) + " symbol ES depth update applied\n";
            written += f.write(line);
        }
        return p;
    }();
    return path;
}

void BM_LogViewerFilterChange(benchmark::State& state) {
    bigLog();
    LogViewerWindow window;
    int flip = 0;
    for (auto _ : state) {
        window.searchField()->setText((flip++ & 1) ? QStringLiteral("symbol") : QStringLiteral("SYMBOL es"));
        benchmark::DoNotOptimize(window.shownLineCount());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(LogViewerWindow::logFilePath()).size());
}

// Peer: only reading the same file and splitting it into lines.
void BM_LogViewerFilterChange_ReadSplitPeer(benchmark::State& state) {
    const QString path = bigLog();
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly | QIODevice::Text);
        qsizetype lines = 0;
        while (!f.atEnd())
            lines += f.readLine().size() > 0;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

QByteArray bigDockState() {
    QByteArray xml = "<?xml version=\"1.0\"?><QtAdvancedDockingSystem Version=\"1\"><Container Floating=\"0\">"
                     "<Splitter Orientation=\"|\">";
    QByteArray sizes;
    for (int column = 0; column < 10; ++column) {
        xml += "<Splitter Orientation=\"-\">";
        for (int row = 0; row < 5; ++row) {
            xml += "<Area>";
            for (int tab = 0; tab < 3; ++tab)
                xml += "<Widget Name=\"d" + QByteArray::number(column * 15 + row * 3 + tab) + "\" Closed=\"0\"/>";
            xml += "</Area>";
        }
        xml += "<Sizes>120 80 100 90 110</Sizes></Splitter>";
        sizes += QByteArray::number(100 + column) + ' ';
    }
    xml += "<Sizes>" + sizes.trimmed() + "</Sizes></Splitter></Container></QtAdvancedDockingSystem>";
    return qCompress(xml, 9);
}

void BM_WireframeCold(benchmark::State& state) {
    const QByteArray blob = bigDockState();
    for (auto _ : state)
        benchmark::DoNotOptimize(wireframe::render(wireframe::parseDockState(blob), QSize(96, 54), 2.0));
}

void BM_WireframeCached(benchmark::State& state) {
    const QByteArray blob = bigDockState();
    wireframe::pixmapForDockState(blob, QSize(96, 54), 2.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(wireframe::pixmapForDockState(blob, QSize(96, 54), 2.0));
}

} // namespace

BENCHMARK(BM_LogViewerFilterChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogViewerFilterChange_ReadSplitPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WireframeCached)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
