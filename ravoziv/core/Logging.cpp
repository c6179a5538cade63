// The logging core: level filter, one mutex-guarded rotating file of redacted lines, and a
// copy of every accepted line in the crash trace ring.
#include "Logging.h"

#include "CrashTrace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <QDir>
#include <QStandardPaths>

namespace quorvane {
namespace {

constexpr uint64_t kRotateBytes = 10ull * 1024 * 1024;

// Relaxed atomic rather than a plain int: re-initialising after a shutdown may rewrite it
// while other threads read it; the load costs the same as a plain read.
std::atomic<int32_t> g_minLevel{static_cast<int32_t>(LogLevel::Info)};
std::atomic<bool> g_ready{false};

struct LoggerState {
    std::mutex mutex;
    std::ofstream out;
    uint64_t bytes = 0;
    std::string path;
    // Set while the live file could not be reopened; lines are kept in the trace ring only
    // and the reopen is retried with every line.
    bool reopenFailing = false;
    uint64_t linesNotWritten = 0;
};

// Never destroyed: threads the process does not join (pool threads, workers left to finish on
// their own) may still log while static objects are torn down at exit. Every line is flushed
// as it is written, so no destructor is needed to keep the file whole.
LoggerState& state() {
    static auto* s = new LoggerState;
    return *s;
}

std::string timestampNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const long long us = duration_cast<microseconds>(now.time_since_epoch()).count();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tmv{};
    localtime_r(&secs, &tmv);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld", tmv.tm_year + 1900, tmv.tm_mon + 1,
                  tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, (us / 1000) % 1000);
    return buf;
}

void rotateLocked(LoggerState& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (s.out.is_open()) {
        s.out.flush();
        s.out.close();
    }
    fs::remove(s.path + ".5", ec);
    for (int n = 4; n >= 1; --n) {
        const std::string from = s.path + "." + std::to_string(n);
        if (fs::exists(from, ec))
            fs::rename(from, s.path + "." + std::to_string(n + 1), ec);
    }
    fs::rename(s.path, s.path + ".1", ec);
    s.out.open(s.path, std::ios::out | std::ios::trunc | std::ios::binary);
    s.bytes = 0;
}

// A live file that vanished after rotation must not silently swallow the rest of the run:
// say so once, keep retrying, and note the gap once the file is back.
bool ensureOpenLocked(LoggerState& s) {
    if (s.out.is_open())
        return true;
    if (s.path.empty())
        return false;
    s.out.clear();
    s.out.open(s.path, std::ios::out | std::ios::app | std::ios::binary);
    if (s.out.is_open()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(s.path, ec);
        s.bytes = ec ? 0 : static_cast<uint64_t>(size);
        return true;
    }
    if (!s.reopenFailing) {
        s.reopenFailing = true;
        const std::string msg =
            "Logging: cannot reopen " + s.path + " after rotation; lines go to the crash trace only, retrying";
        std::fprintf(stderr, "%s\n", msg.c_str());
        std::fflush(stderr);
        crash::trace(msg);
    }
    return false;
}

// Every line of the file is redacted as the crash ring's records are: the log viewer tails this
// file and a bug report uploads its end, so tokens and the login name must not reach it. The
// redaction also turns line breaks into blanks: one message is one line.
void writeLineLocked(LoggerState& s, LogLevel level, std::string_view text) {
    const std::string clean = crash::redact(text);
    std::string line;
    line.reserve(clean.size() + 32);
    line += timestampNow();
    line += ' ';
    line += logLevelTag(level);
    line += ' ';
    line += clean;
    line += '\n';

    if (s.bytes != 0 && s.bytes + line.size() > kRotateBytes && !s.path.empty())
        rotateLocked(s);
    if (!ensureOpenLocked(s)) {
        ++s.linesNotWritten;
        return;
    }
    if (s.reopenFailing) {
        s.reopenFailing = false;
        const uint64_t missed = s.linesNotWritten;
        s.linesNotWritten = 0;
        writeLineLocked(s, LogLevel::Warn,
                        "Logging: log file reopened; " + std::to_string(missed) +
                            " lines were not written while it was unavailable");
    }
    s.out.write(line.data(), static_cast<std::streamsize>(line.size()));
    s.out.flush();
    s.bytes += line.size();
}

} // namespace

std::string_view logLevelTag(LogLevel level) noexcept {
    switch (level) {
    case LogLevel::Trace:
        return "TRACE";
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO ";
    case LogLevel::Warn:
        return "WARN ";
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Critical:
        return "CRIT ";
    }
    return "?????";
}

LogLevel parseLogLevel(std::string_view value) noexcept {
    std::string v(value);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (v == "trace" || v == "t")
        return LogLevel::Trace;
    if (v == "debug" || v == "d")
        return LogLevel::Debug;
    if (v == "info" || v == "i")
        return LogLevel::Info;
    if (v == "warn" || v == "warning" || v == "w")
        return LogLevel::Warn;
    if (v == "error" || v == "e")
        return LogLevel::Error;
    if (v == "critical" || v == "crit" || v == "c")
        return LogLevel::Critical;
    return LogLevel::Info;
}

bool isLevelEnabled(LogLevel level) noexcept {
    return static_cast<int32_t>(level) >= g_minLevel.load(std::memory_order_relaxed);
}

bool isLoggingReady() noexcept { return g_ready.load(std::memory_order_acquire); }

void logImpl(LogLevel level, std::string_view text) {
    if (!g_ready.load(std::memory_order_acquire) || !isLevelEnabled(level))
        return;
    crash::trace(text);
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!g_ready.load(std::memory_order_relaxed))
        return; // shut down after the check above: the closed file is not reopened for it
    writeLineLocked(s, level, text);
}

void initLogging() {
    if (g_ready.load(std::memory_order_acquire))
        return;
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.out.is_open())
        return;
    g_minLevel.store(static_cast<int32_t>(parseLogLevel(qgetenv("QUORVANE_LOG_LEVEL").toStdString())),
                     std::memory_order_relaxed);
    s.reopenFailing = false;
    s.linesNotWritten = 0;

    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    QDir().mkpath(dir);
    s.path = (dir + QStringLiteral("/ravoziv.log")).toStdString();

    std::error_code ec;
    const auto size = std::filesystem::file_size(s.path, ec);
    s.bytes = ec ? 0 : static_cast<uint64_t>(size);
    s.out.clear();
    s.out.open(s.path, std::ios::out | std::ios::app | std::ios::binary);
    g_ready.store(s.out.is_open(), std::memory_order_release);
    if (s.out.is_open())
        writeLineLocked(s, LogLevel::Info, "logging initialized; file=" + s.path);
}

void shutdownLogging() {
    if (!g_ready.load(std::memory_order_acquire))
        return;
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.out.is_open()) {
        writeLineLocked(s, LogLevel::Info, "logging shutting down");
        s.out.close();
    }
    g_ready.store(false, std::memory_order_release);
}

std::string logFilePath() {
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.path;
}

} // namespace quorvane
