// Cost of the logging core and the crash trace ring: a suppressed call (must not allocate),
// written lines per second from 1 and 8 threads, and one trace record.
#include <QCoreApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "Sandbox.h"
#include "core/CrashTrace.h"
#include "core/Logging.h"

// Counts every allocation in the process so the suppressed-call benchmark can prove it
// allocates nothing.
namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace quorvane;

namespace {

// Logging into a sandboxed app-data folder, at the default minimum level (info).
struct LoggingEnv {
    LoggingEnv() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane Trading"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv"));
        sandbox = std::make_unique<testkit::Sandbox>();
        sandbox->setEnv("QUORVANE_LOG_LEVEL", "info");
        initLogging();
    }
    std::unique_ptr<testkit::Sandbox> sandbox;
};

void ensureLogging() {
    static LoggingEnv env;
    (void)env;
}

void BM_LogBelowThreshold(benchmark::State& state) {
    ensureLogging();
    const std::string symbol = "ESZ6";
    const long long before = g_allocations.load();
    for (auto _ : state)
        logFormatted(LogLevel::Debug, "Bench: quote {} bid {:.2f} ask {:.2f} size {}", symbol, 5000.25, 5000.5, 12);
    const long long allocations = g_allocations.load() - before;
    state.counters["allocs"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("a suppressed log call allocated");
}
BENCHMARK(BM_LogBelowThreshold);

// Peer: the same call when formatting does happen but into a string only.
void BM_FormatOnly(benchmark::State& state) {
    const std::string symbol = "ESZ6";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fmt::format("Bench: quote {} bid {:.2f} ask {:.2f} size {}", symbol, 5000.25, 5000.5, 12));
}
BENCHMARK(BM_FormatOnly);

void BM_LogLine(benchmark::State& state) {
    ensureLogging();
    const std::string symbol = "ESZ6";
    long long n = 0;
    for (auto _ : state)
        logFormatted(LogLevel::Info, "Bench: quote {} bid {:.2f} ask {:.2f} seq {}", symbol, 5000.25, 5000.5, ++n);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLine)->Threads(1)->Threads(8)->UseRealTime();

void BM_TraceRecord(benchmark::State& state) {
    const std::string msg = "Stream: trades:ESZ6 reconnect in 4000 ms (attempt 3, code 1006) token=abc123";
    for (auto _ : state)
        crash::trace(msg);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceRecord)->Threads(1)->Threads(8)->UseRealTime();

// Peer: the redaction alone, which dominates a record.
void BM_RedactOnly(benchmark::State& state) {
    const std::string msg = "Stream: trades:ESZ6 reconnect in 4000 ms (attempt 3, code 1006) token=abc123";
    char buf[crash::kRecordBytes];
    for (auto _ : state)
        benchmark::DoNotOptimize(crash::redactInto(buf, sizeof buf, msg));
}
BENCHMARK(BM_RedactOnly);

} // namespace

BENCHMARK_MAIN();
