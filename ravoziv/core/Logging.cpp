// The logging core: level filter, one mutex-guarded rotating file of redacted lines, and a
// copy of every accepted line in the crash trace ring.
#include "Logging.h"

#include "CrashTrace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A plain descriptor rather than a file stream: a stream that once failed a write (a full
    // disk) refuses every later one, so the log would stay silent for the rest of the run after
    // the disk has room again. Each write here is tried on its own.
    int fd = -1;
    uint64_t bytes = 0;
    std::string path;
    // Set while the live file could not be reopened; lines are kept in the trace ring only
    // and the reopen is retried with every line.
    bool reopenFailing = false;
    // Set while the disk refuses lines (full, over quota); every line tries again.
    bool writeFailing = false;
    // The last write stopped inside its line; the next one first ends it.
    bool lineCut = false;
    uint64_t linesNotWritten = 0;
};

// Never destroyed: threads the process does not join (pool threads, workers left to finish on
// their own) may still log while static objects are torn down at exit. Every line is written
// straight to the file, so no destructor is needed to keep the file whole.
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

// Not inherited by the helper programs the terminal starts.
int openLog(const std::string& path, int mode) {
    int fd;
    do
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void closeLocked(LoggerState& s) {
    if (s.fd >= 0)
        ::close(s.fd);
    s.fd = -1;
}

uint64_t sizeOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Writes what the disk takes; returns the number of bytes written and leaves errno set when
// that is short.
std::size_t writeWhatFits(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return done;
}

// Said on standard error and in the trace ring: the file itself cannot carry it.
void sayOutsideTheFile(const std::string& msg) {
    std::fprintf(stderr, "%s\n", msg.c_str());
    std::fflush(stderr);
    crash::trace(msg);
}

void rotateLocked(LoggerState& s) {
    namespace fs = std::filesystem;
    std::error_code ec;
    closeLocked(s);
    fs::remove(s.path + ".5", ec);
    for (int n = 4; n >= 1; --n) {
        const std::string from = s.path + "." + std::to_string(n);
        if (fs::exists(from, ec))
            fs::rename(from, s.path + "." + std::to_string(n + 1), ec);
    }
    fs::rename(s.path, s.path + ".1", ec);
    // Appending, as every other open of the log does: a launch sent away by the running one
    // appends its lines to the same file, which writes at our own offset would overwrite.
    s.fd = openLog(s.path, O_TRUNC | O_APPEND);
    s.bytes = 0;
    s.lineCut = false;
}

// A live file that vanished after rotation must not silently swallow the rest of the run:
// say so once, keep retrying, and note the gap once the file is back.
bool ensureOpenLocked(LoggerState& s) {
    if (s.fd >= 0)
        return true;
    if (s.path.empty())
        return false;
    s.fd = openLog(s.path, O_APPEND);
    if (s.fd >= 0) {
        s.bytes = sizeOf(s.fd);
        return true;
    }
    if (!s.reopenFailing) {
        s.reopenFailing = true;
        sayOutsideTheFile("Logging: cannot reopen " + s.path +
                          " after rotation; lines go to the crash trace only, retrying");
    }
    return false;
}

// Every line of the file is redacted as the crash ring's records are: the log viewer tails this
// file and a bug report uploads its end, so tokens and the login name must not reach it. The
// redaction also turns line breaks into blanks: one message is one line.
std::string formatLine(LogLevel level, std::string_view text) {
    const std::string clean = crash::redact(text);
    std::string line;
    line.reserve(clean.size() + 32);
    line += timestampNow();
    line += ' ';
    line += logLevelTag(level);
    line += ' ';
    line += clean;
    line += '\n';
    return line;
}

// The first line the file takes after a gap says how many lines the gap cost.
std::string gapNotice(const LoggerState& s) {
    const std::string missed = std::to_string(s.linesNotWritten);
    if (s.reopenFailing)
        return "Logging: log file reopened; " + missed + " lines were not written while it was unavailable";
    return "Logging: the disk takes log lines again; " + missed + " lines were not written while it refused them";
}

void writeLineLocked(LoggerState& s, LogLevel level, std::string_view text) {
    const std::string line = formatLine(level, text);
    if (s.bytes != 0 && s.bytes + line.size() > kRotateBytes && !s.path.empty())
        rotateLocked(s);
    if (!ensureOpenLocked(s)) {
        ++s.linesNotWritten;
        return;
    }
    // One write carries the end of a line the disk cut short, the notice of a gap and the line,
    // so a disk that still refuses costs one attempt and no notice is written twice.
    std::string out;
    if (s.lineCut)
        out += '\n';
    if (s.reopenFailing || s.writeFailing)
        out += formatLine(LogLevel::Warn, gapNotice(s));
    out += line;
    const std::size_t written = writeWhatFits(s.fd, out.data(), out.size());
    s.bytes += written;
    if (written == out.size()) {
        s.lineCut = false;
        s.reopenFailing = false;
        s.writeFailing = false;
        s.linesNotWritten = 0;
        return;
    }
    const int err = errno;
    // Nothing written leaves the file as it was; otherwise it now ends where the write stopped.
    if (written > 0)
        s.lineCut = out[written - 1] != '\n';
    ++s.linesNotWritten;
    if (!s.writeFailing) {
        s.writeFailing = true;
        sayOutsideTheFile("Logging: cannot write to " + s.path + " (" + std::strerror(err) +
                          "); lines go to the crash trace only until the disk takes them again");
    }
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
    if (s.fd >= 0)
        return;
    g_minLevel.store(static_cast<int32_t>(parseLogLevel(qgetenv("QUORVANE_LOG_LEVEL").toStdString())),
                     std::memory_order_relaxed);
    s.reopenFailing = false;
    s.writeFailing = false;
    s.lineCut = false;
    s.linesNotWritten = 0;

    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    QDir().mkpath(dir);
    s.path = (dir + QStringLiteral("/ravoziv.log")).toStdString();

    s.fd = openLog(s.path, O_APPEND);
    s.bytes = s.fd >= 0 ? sizeOf(s.fd) : 0;
    g_ready.store(s.fd >= 0, std::memory_order_release);
    if (s.fd >= 0)
        writeLineLocked(s, LogLevel::Info, "logging initialized; file=" + s.path);
}

void shutdownLogging() {
    if (!g_ready.load(std::memory_order_acquire))
        return;
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd >= 0) {
        writeLineLocked(s, LogLevel::Info, "logging shutting down");
        closeLocked(s);
    }
    g_ready.store(false, std::memory_order_release);
}

std::string logFilePath() {
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.path;
}

} // namespace quorvane
