// Crash logger: everything on the failing paths lives in fixed buffers; only the file
// stream and the rendering of the trace ring allocate.
#include "CrashLogger.h"

#include "CrashTrace.h"
#include "FatalSignalReport.h"
#include "Logging.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QString>

namespace quorvane {
namespace {

// Turns a dying process, or a critical Qt message, into a crash file in the logs folder.
// Installation resolves the folder, the version and the harness flag into static buffers and then
// hooks the terminate handler and Qt's message handler, which read those buffers without a lock.
// Each failing path builds a one-line reason in a stack buffer, opens a file named after the
// current second and writes a redacted header. The terminate and fatal paths add the trace ring
// and abort, while a critical message gets the header alone and the program runs on.
constexpr std::size_t kReasonBytes = 512;

// Set by the first installation and not cleared here, so the buffers below are filled once, before
// a handler can read them.
std::atomic<bool> g_installed{false};
char g_version[64] = {};
bool g_harness = false;
// The logs folder, resolved at installation so that a crash need not ask Qt for it.
char g_logsDir[1024] = {};

// Qt derives this folder from the organisation and application names, so both must be set before
// installation and stay unchanged; otherwise `crashLogDir` and the stored copy would name
// different folders.
QString logsDirQ() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}

// Line breaks, tabs and DEL become blanks, which keeps a reason on one line. The argument is
// unsigned so that UTF-8 bytes from 0x80 up pass through; as negative chars they would fall under
// the 0x20 test.
char sanitize(unsigned char c) { return (c <= 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c); }

// Copies `text` into the 512-byte buffer from `start` on, sanitised, and terminates it.
std::size_t appendAscii(char* buf, std::size_t start, const char* text) {
    // With no room left for a terminator nothing is written and the position comes back unchanged.
    if (start > kReasonBytes - 1)
        return start;
    std::size_t pos = start;
    if (text) {
        for (const char* p = text; *p && pos < kReasonBytes - 1; ++p)
            buf[pos++] = sanitize(static_cast<unsigned char>(*p));
    }
    // Runs for a null `text` too, so the buffer ends up terminated at `start`. The returned
    // position is that of the terminator, which lets the next append overwrite it and continue the
    // text.
    buf[pos] = 0;
    return pos;
}

// Like appendAscii, limited to `limit` bytes of the text.
std::size_t appendLimited(char* buf, std::size_t start, const char* text, std::size_t limit) {
    // Unlike `appendAscii` this has no check on `start`: it must be at most 511, since the
    // terminator is written there even when nothing is copied.
    std::size_t pos = start;
    for (std::size_t k = 0; text && text[k] && k < limit && pos < kReasonBytes - 1; ++k)
        buf[pos++] = sanitize(static_cast<unsigned char>(text[k]));
    buf[pos] = 0;
    return pos;
}

void localNow(std::tm& tmv) {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &tmv);
}

bool openCrashFile(std::ofstream& out) {
    // As large as `g_logsDir`, so the copy below takes the whole buffer with its terminator.
    char dir[sizeof g_logsDir];
    if (g_logsDir[0]) {
        std::memcpy(dir, g_logsDir, sizeof dir);
    } else {
        const QByteArray d = logsDirQ().toUtf8();
        std::snprintf(dir, sizeof dir, "%s", d.constData());
    }
    // The error code overload does not throw on a file system error; a folder that could not be
    // made shows up as a failed open below.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::tm tmv{};
    localNow(tmv);
    char name[64];
    std::snprintf(name, sizeof name, "/crash-%04d-%02d-%02dT%02d-%02d-%02d.log", tmv.tm_year + 1900, tmv.tm_mon + 1,
                  tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    char path[sizeof dir + sizeof name];
    std::snprintf(path, sizeof path, "%s%s", dir, name);
    // Names have a resolution of one second, so two reports within the same second share a file.
    // Append mode keeps the first and puts the second behind it.
    out.open(path, std::ios::out | std::ios::app | std::ios::binary);
    return out.is_open();
}

void writeHeader(std::ofstream& out, const char* reason) {
    std::tm tmv{};
    localNow(tmv);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
                  tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    // Crash files leave the machine with the upload; the reason (an exception or Qt message)
    // may carry credentials or the login name just like a log line, so it is redacted too.
    char redacted[kReasonBytes];
    std::size_t n = 0;
    // `redactInto` does not terminate its output. It is given 511 bytes, so `n` is at most 511 and
    // the terminator still fits. A null or empty reason leaves `n` at 0, which selects the
    // fallback text below.
    if (reason && reason[0])
        n = crash::redactInto(redacted, sizeof redacted - 1, reason);
    redacted[n] = 0;

    out << "Quorvane Ravoziv crash report\n";
    out << "timestamp: " << stamp << '\n';
    out << "app version: " << (g_version[0] ? g_version : "(unknown)") << '\n';
    out << "reason: " << (n ? redacted : "(the handler recorded no reason)") << '\n';
    if (g_harness)
        out << "harness: offscreen/qa (not uploaded)\n";
    out << "----------------------------------------\n";
}

void writeLogRing(std::ofstream& out) {
    std::uint64_t lost = 0, records = 0;
    const std::string text = crash::renderLocalRing(&lost, &records);
    // A slot caught in the middle of a write counts as lost, not as a record. Testing both counts
    // keeps a ring whose slots were all torn from being reported as empty.
    if (records == 0 && lost == 0) {
        out << "log ring: empty - nothing was traced before the crash\n";
        return;
    }
    out << "log ring (" << records << " records, " << lost << " lost to torn writes):\n";
    out << text;
}

[[noreturn]] void terminateHandler() {
    char reason[kReasonBytes];
    // Stands when `std::terminate` was called with no exception in flight; the branches below
    // overwrite it from position 0.
    appendAscii(reason, 0, "std::terminate");
    if (std::exception_ptr ep = std::current_exception()) {
        try {
            // Rethrowing is how the stored exception's type is found. Both catch clauses are
            // needed: something like `throw 42` would otherwise leave this handler as a new
            // exception.
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            const std::size_t p = appendAscii(reason, 0, "uncaught std::exception: ");
            // The prefix takes 25 bytes and 25 + 486 = 511, so the longest text fills the buffer
            // up to its terminator.
            appendLimited(reason, p, e.what(), 486);
        } catch (...) {
            appendAscii(reason, 0, "uncaught non-std exception");
        }
    }
    std::ofstream out;
    if (openCrashFile(out)) {
        writeHeader(out, reason);
        // Pushes the header out before the ring is rendered, which allocates memory; if that step
        // fails, the file still holds the reason.
        out.flush();
        writeLogRing(out);
        out.flush();
    }
    // Logged after the crash file is written, so trouble in the logger cannot cost the file.
    logFormatted(LogLevel::Critical, "crash: {}", static_cast<const char*>(reason));
    noteCrashFileWritten();
    std::abort();
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    // `msg` is filled in last, so a "%1" inside the message stays as it is. Qt may pass no file
    // name, as release builds do by default.
    const QByteArray text = QStringLiteral("[Qt][%1:%2] %3")
                                .arg(ctx.file ? QString::fromUtf8(ctx.file) : QStringLiteral("<unknown>"))
                                .arg(ctx.line)
                                .arg(msg)
                                .toUtf8();
    // Points into `text` and is valid only until this handler returns.
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    switch (type) {
    case QtDebugMsg:
        logFormatted(LogLevel::Debug, "{}", view);
        break;
    case QtInfoMsg:
        logFormatted(LogLevel::Info, "{}", view);
        break;
    case QtWarningMsg:
        logFormatted(LogLevel::Warn, "{}", view);
        // Warnings and worse enter the ring as well as the log, so a later crash file shows what
        // led up to it. Debug and info messages go to the log alone.
        crash::trace(view);
        break;
    case QtCriticalMsg: {
        logFormatted(LogLevel::Critical, "{}", view);
        crash::trace(view);
        char reason[kReasonBytes];
        const std::size_t p = appendAscii(reason, 0, "qCritical: ");
        // The prefix takes 11 bytes and 11 + 500 = 511, again the last position before the
        // terminator.
        appendLimited(reason, p, text.constData(), 500);
        std::ofstream out;
        if (openCrashFile(out)) {
            writeHeader(out, reason);
            out.flush();
            // No ring and no abort here: a critical message does not end the program, so the file
            // is finished and control returns to the code that sent the message.
            out.close();
        }
        break;
    }
    case QtFatalMsg: {
        logFormatted(LogLevel::Critical, "{}", view);
        // Traced before the ring is rendered below, so the fatal message can appear among its
        // records.
        crash::trace(view);
        char reason[kReasonBytes];
        const std::size_t p = appendAscii(reason, 0, "qFatal: ");
        appendAscii(reason, p, text.constData());
        std::ofstream out;
        if (openCrashFile(out)) {
            writeHeader(out, reason);
            out.flush();
            writeLogRing(out);
            out.flush();
        }
        noteCrashFileWritten();
        // `abort` does not return and runs no destructors, so the stream must have been flushed by
        // now.
        std::abort();
    }
    }
}

} // namespace

QString crashLogDir() { return logsDirQ(); }

void installCrashLogger() {
    // The exchange tests and sets in one step, so of two threads calling at once just one goes on.
    if (g_installed.exchange(true))
        return;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString dumpDir = base + QStringLiteral("/crashdumps");
    QDir().mkpath(logsDirQ());
    QDir().mkpath(dumpDir);
    // Must come before the handlers are installed: while this buffer is empty, `openCrashFile` has
    // to ask Qt for the folder during the crash.
    std::snprintf(g_logsDir, sizeof g_logsDir, "%s", logsDirQ().toUtf8().constData());

    // Falls back to the version built into the program when the application has set none. The copy
    // below stops at 63 bytes to leave room for the terminator.
    QByteArray version = QCoreApplication::applicationVersion().toUtf8();
    if (version.isEmpty())
        version = QByteArrayLiteral(QUORVANE_APP_VERSION);
    std::size_t n = 0;
    for (; n < static_cast<std::size_t>(version.size()) && n < sizeof g_version - 1; ++n)
        g_version[n] = sanitize(static_cast<unsigned char>(version[static_cast<qsizetype>(n)]));
    g_version[n] = 0;

    // A harness run says so by its switch; a start without a screen crashes as a trader's does.
    g_harness = qEnvironmentVariableIsSet("QUORVANE_NO_LIVE_REFRESH");

    // Reads the login name into its cache now, so that redaction on a failing path need not query
    // the environment or the user database.
    crash::warmRing();
    std::set_terminate(terminateHandler);
    qInstallMessageHandler(qtMessageHandler);
    // Crashes that never reach the two handlers above: the platform's crash report stand-in.
    installFatalSignalReport();

    crash::trace("crash logger installed");
    logFormatted(LogLevel::Info, "crash logger installed (Qt msg routing; in-process capture, dump store={})",
                 dumpDir.toStdString());
}

} // namespace quorvane
