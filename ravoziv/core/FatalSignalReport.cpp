// The handler runs in a process that may have a corrupt heap, so it formats into fixed
// buffers with its own number and date code and touches only descriptors opened at install.
#include "FatalSignalReport.h"

#include "CrashReportImport.h"
#include "ThreadSignalStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/ucontext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {
namespace {

// The position of a signal in this list is also its slot in ReportState::previous, where install
// saves the old action and the handler looks it up. Both arrays take their size from here, so a
// signal added to the list gets its slot, but signalName and exceptionType need a case of their
// own for it.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kMaxImages = 48;
constexpr int kMaxFrames = 32;
// Install appends the process id to this prefix, and removeStalePending reads the id back from
// behind it, so the digits must follow directly.
constexpr char kPendingPrefix[] = ".quorvane-ravoziv-pending-";

struct Image {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    char name[96] = {};
};

// Everything the handler needs, filled in by installFatalSignalReport before any signal is hooked.
// `fired` is claimed by an atomic exchange, so one report at most is written per process, even
// when threads crash together or the report code itself faults. An `fd` of -1 means there is no
// pending file to write, and the handler then only passes the signal on.
struct ReportState {
    std::atomic<bool> installed{false};
    std::atomic<bool> fired{false};
    std::atomic<bool> crashFileWritten{false};
    int dirFd = -1;
    int fd = -1;
    char pendingName[96] = {};
    char appVersion[64] = {};
    char osVersion[128] = {};
    char cpuType[32] = {};
    long gmtOffset = 0;
    int pid = 0;
    Image images[kMaxImages];
    int imageCount = 0;
    struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])] = {};
};

// Install calls this before it hooks the signals, so the object is already built when the handler
// asks for it.
ReportState& reportState() {
    static ReportState s;
    return s;
}

// --- fixed-buffer formatting (no allocation, no locale, no stdio) -------------------------

struct Buf {
    // put() drops whatever does not fit, which would cut the JSON short. The limits keep a report
    // below this size: 48 images at about 107 bytes and 33 frames at about 53 come to under 7000
    // bytes, plus a few hundred for the headers. Recheck this when raising kMaxImages or
    // kMaxFrames.
    char data[12288];
    std::size_t n = 0;
    void put(char c) {
        if (n < sizeof data)
            data[n++] = c;
    }
    void text(const char* s) {
        while (*s)
            put(*s++);
    }
    // Digits are collected lowest first and then emitted backwards; 7 with minDigits 2 is stored
    // as '7', '0' and comes out as "07". The do-while makes zero print one digit. The 24 places
    // hold the 20 digits of the largest 64-bit value, and minDigits must not exceed them.
    void unsignedNumber(unsigned long long v, int minDigits = 1) {
        char tmp[24];
        int k = 0;
        do {
            tmp[k++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (k < minDigits)
            tmp[k++] = '0';
        while (k)
            put(tmp[--k]);
    }
    void hex(unsigned long long v) {
        static const char digits[] = "0123456789abcdef";
        char tmp[20];
        int k = 0;
        do {
            tmp[k++] = digits[v & 15];
            v >>= 4;
        } while (v);
        text("0x");
        while (k)
            put(tmp[--k]);
    }
};

// Days since 1970-01-01 to a civil date. <chrono>'s conversion is arithmetic alone (no locale,
// no allocation, no lock), so it is safe inside the signal handler.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{z}}};
    y = static_cast<int>(date.year());
    m = static_cast<unsigned>(date.month());
    d = static_cast<unsigned>(date.day());
}

struct Stamp {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Splits a UTC time plus offset into date and time of day without localtime, which is not
// async-signal-safe.
Stamp localStamp(long long epochSeconds, long offset) {
    const long long local = epochSeconds + offset;
    long long days = local / 86400;
    long long rest = local % 86400;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest. Epoch 0 with
    // offset -3600 gives days 0 and rest -3600, which becomes day -1 and rest 82800: 1969-12-31
    // 23:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Stamp s{};
    civilFromDays(days, s.year, s.month, s.day);
    s.hour = static_cast<unsigned>(rest / 3600);
    s.minute = static_cast<unsigned>(rest / 60 % 60);
    s.second = static_cast<unsigned>(rest % 60);
    return s;
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGABRT:
        return "SIGABRT";
    }
    return "SIG?";
}

// The exception types the platform's reports use, so the import reads them the same way.
const char* exceptionType(int sig) {
    switch (sig) {
    case SIGSEGV:
    case SIGBUS:
        return "EXC_BAD_ACCESS";
    case SIGILL:
        return "EXC_BAD_INSTRUCTION";
    case SIGFPE:
        return "EXC_ARITHMETIC";
    case SIGTRAP:
        return "EXC_BREAKPOINT";
    }
    // Of the hooked signals, SIGABRT is the one that ends up here.
    return "EXC_CRASH";
}

// A short write continues from where it stopped and an interrupted one is retried. On any other
// error the rest is given up, since the handler has no way to report it.
void writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The faulting instruction, from the context the kernel saved; 0 where this is not known.
std::uintptr_t faultingPc(const void* context) {
    if (!context)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

// Writes two JSON objects, each on its own line: a header with time, version and pid, then the
// crash itself. Strings from ReportState go in without escaping, which works because copyPlain has
// already replaced quotes, backslashes and control characters.
void buildReport(Buf& b, int sig, const siginfo_t* info, const void* context, const Stamp& t) {
    ReportState& s = reportState();
    const long offset = s.gmtOffset;
    const long absOffset = offset < 0 ? -offset : offset;
    b.text("{\"app_name\":\"quorvane-ravoziv\",\"name\":\"quorvane-ravoziv\",\"timestamp\":\"");
    b.unsignedNumber(static_cast<unsigned long long>(t.year), 4);
    b.put('-');
    b.unsignedNumber(t.month, 2);
    b.put('-');
    b.unsignedNumber(t.day, 2);
    b.put(' ');
    b.unsignedNumber(t.hour, 2);
    b.put(':');
    b.unsignedNumber(t.minute, 2);
    b.put(':');
    b.unsignedNumber(t.second, 2);
    b.text(".00 ");
    b.put(offset < 0 ? '-' : '+');
    // The sign is written separately, so hours and minutes come from the absolute value: -12600
    // gives 3 and 210 % 60 = 30, printed as "-0330".
    b.unsignedNumber(static_cast<unsigned long long>(absOffset / 3600), 2);
    b.unsignedNumber(static_cast<unsigned long long>(absOffset / 60 % 60), 2);
    b.text("\",\"app_version\":\"");
    b.text(s.appVersion);
    b.text("\",\"os_version\":\"");
    b.text(s.osVersion);
    b.text("\",\"pid\":");
    b.unsignedNumber(static_cast<unsigned long long>(s.pid));
    b.text("}\n");

    b.text("{\"cpuType\":\"");
    b.text(s.cpuType);
    b.text("\",\"exception\":{\"type\":\"");
    b.text(exceptionType(sig));
    b.text("\",\"signal\":\"");
    b.text(signalName(sig));
    b.text("\",\"subtype\":\"");
    // SIGTRAP and SIGABRT take the other branch and show their number instead of an address, for
    // example "signal 6" for an abort on Linux.
    if (info && (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE)) {
        b.text("at ");
        b.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    } else {
        b.text("signal ");
        b.unsignedNumber(static_cast<unsigned>(sig));
    }
    // Only the thread that runs the handler is captured, so the list holds one thread and its
    // index is 0.
    b.text("\"},\"faultingThread\":0,\"threads\":[{\"frames\":[");

    // Slot 0 is kept free for the faulting instruction; backtrace fills the slots from 1 on, and
    // `count` includes the free one.
    void* frames[kMaxFrames + 1];
    const int count = ::backtrace(frames + 1, kMaxFrames) + 1;
    // The stack starts at the faulting instruction; the frames above it (this handler and the
    // kernel's signal trampoline) are left out. Without a saved context all frames are kept.
    const std::uintptr_t faulting = faultingPc(context);
    int start = 1;
    if (faulting != 0) {
        frames[0] = reinterpret_cast<void*>(faulting);
        start = 0;
        // If the unwinder also reports the faulting address, say in slot 4, output starts there
        // and slots 1 to 3 are skipped. If it does not, slot 0 supplies the address and the whole
        // backtrace follows it.
        for (int i = 1; i < count; ++i) {
            if (reinterpret_cast<std::uintptr_t>(frames[i]) == faulting) {
                start = i;
                break;
            }
        }
    }
    bool first = true;
    for (int i = start; i < count; ++i) {
        const std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(frames[i]);
        int image = -1;
        for (int k = 0; k < s.imageCount; ++k) {
            if (pc >= s.images[k].begin && pc < s.images[k].end) {
                image = k;
                break;
            }
        }
        if (!first)
            b.put(',');
        first = false;
        b.text("{\"imageIndex\":");
        if (image < 0)
            b.text("-1");
        else
            b.unsignedNumber(static_cast<unsigned>(image));
        b.text(",\"imageOffset\":");
        // The offset is decimal and relative to the image: pc 0x7f0000001234 in an image beginning
        // at 0x7f0000000000 gives 4660. Without a matching image, index -1 goes with the absolute
        // address.
        b.unsignedNumber(image < 0 ? pc : pc - s.images[image].begin);
        b.put('}');
    }
    b.text("]}],\"usedImages\":[");
    for (int k = 0; k < s.imageCount; ++k) {
        if (k)
            b.put(',');
        b.text("{\"name\":\"");
        b.text(s.images[k].name);
        b.text("\"}");
    }
    b.text("]}\n");
}

// Writes the report into the file opened at install, renames it to its final name, then passes the
// signal on. A second entry finds `fired` set and goes straight to the passing on.
void handler(int sig, siginfo_t* info, void* context) {
    ReportState& s = reportState();
    const bool skip = sig == SIGABRT && s.crashFileWritten.load(std::memory_order_relaxed);
    if (skip && !s.fired.exchange(true) && s.fd >= 0) {
        // The crash logger has its own file for this one: no report, and no pending file left.
        ::close(s.fd);
        s.fd = -1;
        ::unlinkat(s.dirFd, s.pendingName, 0);
    } else if (!skip && !s.fired.exchange(true) && s.fd >= 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const Stamp t = localStamp(static_cast<long long>(now.tv_sec), s.gmtOffset);
        static Buf report; // static: the signal stack is small
        report.n = 0;
        buildReport(report, sig, info, context, t);
        // The data is written and synced before the rename below, so a file with the final name is
        // one the handler has finished with.
        writeAll(s.fd, report.data, report.n);
        ::fsync(s.fd);
        ::close(s.fd);
        s.fd = -1;

        Buf name;
        name.text("quorvane-ravoziv-");
        name.unsignedNumber(static_cast<unsigned long long>(t.year), 4);
        name.put('-');
        name.unsignedNumber(t.month, 2);
        name.put('-');
        name.unsignedNumber(t.day, 2);
        name.put('-');
        name.unsignedNumber(t.hour, 2);
        name.unsignedNumber(t.minute, 2);
        name.unsignedNumber(t.second, 2);
        name.put('-');
        name.unsignedNumber(static_cast<unsigned long long>(s.pid));
        name.text(".ips");
        // Buf does not terminate its text, and renameat needs a C string.
        name.put('\0');
        ::renameat(s.dirFd, s.pendingName, s.dirFd, name.data);
    }
    // Hand the signal to whoever had it before (a sanitizer prints its report, the default
    // action ends the process with the signal).
    for (std::size_t k = 0; k < sizeof(kSignals) / sizeof(kSignals[0]); ++k) {
        if (kSignals[k] != sig)
            continue;
        const struct sigaction& prev = s.previous[k];
        // SA_SIGINFO tells which of the two handler forms was stored. The old action is reinstated
        // before the call, so if that handler returns and the faulting instruction runs again, the
        // signal goes to it and not back here.
        if ((prev.sa_flags & SA_SIGINFO) && prev.sa_sigaction) {
            ::sigaction(sig, &prev, nullptr);
            prev.sa_sigaction(sig, info, context);
            return;
        }
        // Default and ignored actions both fall through to SIG_DFL and raise. The signal is
        // blocked while this handler runs, so the raised one is delivered on return and ends the
        // process.
        if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler != nullptr) {
            ::sigaction(sig, &prev, nullptr);
            prev.sa_handler(sig);
            return;
        }
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Only printable ASCII without quotes or backslashes reaches the JSON strings.
void copyPlain(char* dest, std::size_t capacity, const QByteArray& source) {
    std::size_t n = 0;
    for (char c : source) {
        // One place stays reserved for the terminator, so capacity must be at least 1.
        if (n + 1 >= capacity)
            break;
        // Non-ASCII bytes fail this test whether char is signed or not; a two-byte UTF-8 letter
        // becomes "__".
        const bool plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        dest[n++] = plain ? c : '_';
    }
    dest[n] = 0;
}

// Runs at install, where the Qt calls may allocate. Libraries loaded later are not in the table,
// and their frames get image index -1.
int collectImage(dl_phdr_info* info, std::size_t, void* data) {
    ReportState& s = *static_cast<ReportState*>(data);
    // A non-zero return stops dl_iterate_phdr, so images past the limit are left out.
    if (s.imageCount >= kMaxImages)
        return 1;
    std::uintptr_t lo = ~std::uintptr_t{0}, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X))
            continue;
        const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        lo = begin < lo ? begin : lo;
        hi = begin + ph.p_memsz > hi ? begin + ph.p_memsz : hi;
    }
    if (hi == 0)
        return 0;
    Image& image = s.images[s.imageCount++];
    // Offsets are taken from the load address, as a symboliser reads them.
    image.begin = info->dlpi_addr;
    image.end = hi;
    // The loader reports the main program with an empty name, so its path is read from /proc.
    const bool mainProgram = !info->dlpi_name || !*info->dlpi_name;
    const QByteArray path = mainProgram ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().toUtf8()
                                        : QByteArray(info->dlpi_name);
    copyPlain(image.name, sizeof image.name, QFileInfo(QString::fromUtf8(path)).fileName().toUtf8());
    return 0;
}

// Pending files of processes that are gone (killed before a clean exit) are removed.
void removeStalePending(int dirFd) {
    // closedir also closes the descriptor given to fdopendir; the duplicate keeps dirFd open for
    // the handler.
    const int dupFd = ::dup(dirFd);
    if (dupFd < 0)
        return;
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return;
    }
    while (dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kPendingPrefix, sizeof kPendingPrefix - 1) != 0)
            continue;
        const long pid = std::strtol(entry->d_name + sizeof kPendingPrefix - 1, nullptr, 10);
        // Signal 0 only tests for existence. Just ESRCH proves the process gone; EPERM means it
        // lives under another user, so its file stays.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Runs at exit and from endFatalSignalReportCleanly. Once `fired` is set the file belongs to the
// handler and is left alone. A second call finds `fd` at -1 and its unlink merely fails.
void removeOwnPending() {
    ReportState& s = reportState();
    if (s.fired.load() || s.dirFd < 0)
        return;
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
    ::unlinkat(s.dirFd, s.pendingName, 0);
}

} // namespace

// From here on a fatal signal is passed on without a report, because the descriptor is closed.
void endFatalSignalReportCleanly() { removeOwnPending(); }

// Affects SIGABRT alone: the handler then discards the pending file, while other signals are still
// reported.
void noteCrashFileWritten() noexcept { reportState().crashFileWritten.store(true, std::memory_order_relaxed); }

void installFatalSignalReport() {
    ReportState& s = reportState();
    // The flag is set before the work, so an install that fails below is not tried again.
    if (s.installed.exchange(true))
        return;
    const QString folder = platformCrashReportDir();
    QDir().mkpath(folder);
    s.dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.dirFd < 0)
        return;
    removeStalePending(s.dirFd);
    s.pid = static_cast<int>(::getpid());
    std::snprintf(s.pendingName, sizeof s.pendingName, "%s%d", kPendingPrefix, s.pid);
    // Opened in advance so that the handler needs no path lookup or folder creation while
    // crashing.
    s.fd = ::openat(s.dirFd, s.pendingName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (s.fd < 0)
        return;
    std::atexit(removeOwnPending);

    QByteArray version = QCoreApplication::applicationVersion().toUtf8();
    if (version.isEmpty())
        version = QUORVANE_APP_VERSION;
    copyPlain(s.appVersion, sizeof s.appVersion, version);
    copyPlain(s.osVersion, sizeof s.osVersion,
              (QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion()).toUtf8());
    copyPlain(s.cpuType, sizeof s.cpuType, QSysInfo::currentCpuArchitecture().toUtf8());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Fixed at install, so report times keep this offset for the life of the process.
    s.gmtOffset = local.tm_gmtoff;
    ::dl_iterate_phdr(collectImage, &s);
    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warm[2];
    ::backtrace(warm, 2);

    // Static because the kernel uses this memory for as long as the thread can receive signals.
    // After a stack overflow the normal stack has no room for the handler, and SA_ONSTACK below
    // moves it here.
    static char altStack[64 * 1024];
    stack_t ss{};
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Hooked after the state, images and alternate stack are ready, since the handler may run from
    // the first sigaction on.
    for (std::size_t k = 0; k < sizeof(kSignals) / sizeof(kSignals[0]); ++k)
        ::sigaction(kSignals[k], &action, &s.previous[k]);
    // The stack above covers this thread only: a worker thread that ran its stack out had
    // nowhere to run the handler, and the process ended without a report.
    giveEveryThreadASignalStack();
}

} // namespace quorvane
