// Entry of the UI foundation benchmarks: a core application with the product's identity,
// settings in test mode and the locale pinned, so nothing touches real user settings.
#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QUORVANE_LOCALE", "es");
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv Bench"));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
