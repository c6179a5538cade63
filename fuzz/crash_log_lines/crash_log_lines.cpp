// Fuzzes the reading of a crash log into the report that may leave the machine: any bytes are
// refused or read into a report within its limits (80-character type, 4500-character message,
// at most 14 stack frames), and the report never names the login or the home folder.
#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "services/CrashUploader.h"

using namespace quorvane;

namespace {

// A login the log text can name, so the scrub is exercised.
constexpr char kClLogin[] = "qzfuzzer";

void clFuzzCheck(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "crash_log_lines: %s\n", what);
    std::abort();
}

struct ClWorld {
    ClWorld() {
        setenv("USER", kClLogin, 1);
        setenv("LOGNAME", kClLogin, 1);
        setenv("USERNAME", kClLogin, 1);
        setenv("HOME", "/home/qzfuzzer", 1);
    }
};

bool clNamesTheUser(const QString& text) { return text.contains(QLatin1String(kClLogin), Qt::CaseInsensitive); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ClWorld world;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<CrashUploader::Report> report = CrashUploader::readReportText(bytes);
    if (!report)
        return 0;
    clFuzzCheck(!report->crashType.isEmpty(), "a report without a crash type");
    clFuzzCheck(report->crashType.size() <= CrashUploader::kMaxCrashType, "a crash type over 80 characters");
    clFuzzCheck(report->message.size() <= CrashUploader::kMaxMessage, "a message over 4500 characters");
    clFuzzCheck(report->message.startsWith(QLatin1String("reason: ")), "a message that does not start with the reason");
    // The reason line, the crash time, "stack:" and at most fourteen frames.
    clFuzzCheck(report->message.count(QLatin1Char('\n')) <= 2 + CrashUploader::kMaxFrames,
                "more than fourteen stack frames");
    clFuzzCheck(!clNamesTheUser(report->crashType) && !clNamesTheUser(report->message), "the report names the login");
    return 0;
}
