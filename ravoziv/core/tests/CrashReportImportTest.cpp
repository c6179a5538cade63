// Conversion of platform crash reports into crash files, and the once-only scan.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include "Sandbox.h"
#include "core/CrashLogger.h"
#include "core/CrashReportImport.h"
#include "core/CrashTrace.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

QJsonObject header(const QString& app, const QString& ts) {
    return QJsonObject{
        {"app_name", app}, {"timestamp", ts}, {"app_version", "1.4.2"}, {"os_version", "macOS 15.1 (24B83)"}};
}

QJsonObject segvBody() {
    QJsonArray frames{
        QJsonObject{{"imageIndex", 0}, {"symbol", "quorvane::monoTypeface()"}, {"symbolLocation", 20}},
        QJsonObject{{"imageIndex", 1}, {"imageOffset", 8192}},
        QJsonObject{{"imageIndex", 7}, {"imageOffset", 255}},
    };
    for (int i = 0; i < 20; ++i)
        frames.append(QJsonObject{{"imageIndex", -1}, {"imageOffset", i}});
    return QJsonObject{
        {"cpuType", "ARM-64"},
        {"exception", QJsonObject{{"type", "EXC_BAD_ACCESS"},
                                  {"signal", "SIGSEGV"},
                                  {"subtype", "KERN_PROTECTION_FAILURE at 0x0000000000000010"}}},
        {"faultingThread", 1},
        {"threads", QJsonArray{QJsonObject{{"frames", QJsonArray{}}}, QJsonObject{{"frames", frames}}}},
        {"usedImages", QJsonArray{QJsonObject{{"name", "quorvane-desktop"}}, QJsonObject{{"name", "libskia.dylib"}}}},
    };
}

QByteArray report(const QJsonObject& h, const QJsonObject& body) {
    return QJsonDocument(h).toJson(QJsonDocument::Compact) + '\n' + QJsonDocument(body).toJson();
}

QList<QByteArray> lines(const QString& path) { return Sandbox::readFile(path).split('\n'); }

} // namespace

TEST(CrashReportImport, ConvertsAReportIntoACrashFile) {
    Sandbox sandbox;
    const QString ips =
        sandbox.writeFile(QStringLiteral("in/quorvane-desktop-2026-09-10-065926.ips"),
                          report(header("quorvane-desktop", "2026-09-10 06:59:26.00 +0200"), segvBody()));
    const QString out = sandbox.path(QStringLiteral("out/nested"));
    const QString path = importIpsFileForTesting(ips, out);
    ASSERT_EQ(path, out + QStringLiteral("/crash-2026-09-10T06-59-26.log"));
    const QList<QByteArray> l = lines(path);
    ASSERT_EQ(l.size(), 7 + 14 + 1);
    EXPECT_EQ(l[0], "Quorvane Ravoziv crash report");
    EXPECT_EQ(l[1], "timestamp: 2026-09-10T06:59:26");
    EXPECT_EQ(l[2], "reason: EXC_BAD_ACCESS (SIGSEGV) KERN_PROTECTION_FAILURE at 0x0000000000000010");
    EXPECT_EQ(l[3], "version: 1.4.2");
    EXPECT_EQ(l[4], "os: macOS 15.1 (24B83) ARM-64");
    EXPECT_EQ(l[5], "source: macOS crash report quorvane-desktop-2026-09-10-065926.ips");
    EXPECT_EQ(l[6], "stack (faulting thread):");
    EXPECT_EQ(l[7], "  #00 quorvane-desktop quorvane::monoTypeface() + 20");
    EXPECT_EQ(l[8], "  #01 libskia.dylib +0x2000");
    EXPECT_EQ(l[9], "  #02 ? +0xff");
    EXPECT_EQ(l[20], "  #13 ? +0xa");
    EXPECT_TRUE(l[21].isEmpty());

    // The same report again: the crash file of that second exists, nothing is written.
    EXPECT_TRUE(importIpsFileForTesting(ips, out).isEmpty());
}

TEST(CrashReportImport, ReasonsAndRefusals) {
    Sandbox sandbox;
    sandbox.setEnv("USER", "qlmuser");
    crash::resetUserCacheForTesting(); // the login name is read once per process
    const QString out = sandbox.path(QStringLiteral("out"));
    const QJsonObject dyld{
        {"termination", QJsonObject{{"namespace", "DYLD"},
                                    {"indicator", "Library missing"},
                                    {"reasons", QJsonArray{"Library not loaded: @rpath/libfoo.dylib",
                                                           "tried: '/Users/qlmuser/lib/libfoo.dylib'"}}}}};
    const QJsonObject signal{{"termination", QJsonObject{{"namespace", "SIGNAL"}, {"indicator", "Abort   trap: 6"}}}};
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason; // nullptr: nothing is written
    };
    const Case cases[] = {
        {"dyld", report(header("quorvane-desktop", "2026-09-10 07:00:01"), dyld),
         "reason: DYLD: Library missing: Library not loaded: @rpath/libfoo.dylib; tried: "
         "'/Users/<user>/lib/libfoo.dylib'"},
        {"own-executable", report(header("quorvane-ravoziv", "2026-09-10 07:00:02 +0000"), signal),
         "reason: SIGNAL: Abort trap: 6"},
        {"name-fallback",
         report(QJsonObject{{"name", "quorvane-desktop"}, {"timestamp", "2026-09-10 07:00:03"}}, signal),
         "reason: SIGNAL: Abort trap: 6"},
        {"other-app", report(header("SomethingElse", "2026-09-10 07:00:04"), signal), nullptr},
        {"short-timestamp", report(header("quorvane-desktop", "2026-09-10 07:00"), signal), nullptr},
        {"no-line-break",
         QJsonDocument(header("quorvane-desktop", "2026-09-10 07:00:05")).toJson(QJsonDocument::Compact), nullptr},
        {"leading-line-break", "\n{}", nullptr},
        {"array-body",
         QJsonDocument(header("quorvane-desktop", "2026-09-10 07:00:06")).toJson(QJsonDocument::Compact) + "\n[1]",
         nullptr},
    };
    for (const Case& c : cases) {
        const QString ips = sandbox.writeFile(QStringLiteral("in/%1.ips").arg(QLatin1String(c.name)), c.bytes);
        const QString path = importIpsFileForTesting(ips, out);
        if (!c.reason) {
            EXPECT_TRUE(path.isEmpty()) << c.name;
            continue;
        }
        ASSERT_FALSE(path.isEmpty()) << c.name;
        EXPECT_EQ(lines(path).value(2), c.reason) << c.name;
        EXPECT_FALSE(Sandbox::readFile(path).contains("qlmuser")) << c.name;
    }
    EXPECT_TRUE(importIpsFileForTesting(sandbox.path(QStringLiteral("in/missing.ips")), out).isEmpty());
    crash::resetUserCacheForTesting();
}

TEST(CrashReportImport, ScanImportsEachNewReportOnce) {
    Sandbox sandbox;
    const QString reports = QStringLiteral("Library/Logs/DiagnosticReports/");
    EXPECT_EQ(importPlatformCrashReports(), 0); // no report folder at all

    // 62 names from earlier launches already remembered.
    QStringList remembered;
    for (int i = 0; i < 62; ++i)
        remembered << QStringLiteral("old-%1.ips").arg(i);
    QSettings().setValue(QStringLiteral("telemetry/importedIps"), remembered);

    const QDateTime now = QDateTime::currentDateTime();
    struct Fixture {
        const char* file;
        const char* app;
        const char* ts;
        int ageDays;
    };
    const Fixture fixtures[] = {
        {"quorvane-desktop-a.ips", "quorvane-desktop", "2026-09-10 06:00:01", 1},
        {"quorvane-ravoziv-b.ips", "quorvane-ravoziv", "2026-09-10 06:00:02", 2},
        {"quorvane-desktop-broken.ips", "quorvane-desktop", "short", 3},
        {"quorvane-desktop-old.ips", "quorvane-desktop", "2026-09-10 06:00:03", 31},
        {"quorvane-desktop-older.ips", "quorvane-desktop", "2026-09-10 06:00:04", 40},
        {"OtherApp-c.ips", "quorvane-desktop", "2026-09-10 06:00:05", 1},
    };
    for (const Fixture& f : fixtures) {
        const QString path =
            sandbox.writeFile(reports + QLatin1String(f.file), report(header(f.app, f.ts), segvBody()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addDays(-f.ageDays), QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(importPlatformCrashReports(), 2);
    const QStringList crashes = QDir(crashLogDir()).entryList({QStringLiteral("crash-*.log")}, QDir::Files);
    EXPECT_EQ(crashes, (QStringList{"crash-2026-09-10T06-00-01.log", "crash-2026-09-10T06-00-02.log"}));

    const QStringList memory = QSettings().value(QStringLiteral("telemetry/importedIps")).toStringList();
    ASSERT_EQ(memory.size(), 64); // 62 + 3 handled, the oldest dropped
    EXPECT_EQ(memory.first(), QStringLiteral("old-1.ips"));
    EXPECT_EQ(memory.mid(61),
              (QStringList{"quorvane-desktop-a.ips", "quorvane-ravoziv-b.ips", "quorvane-desktop-broken.ips"}));
    EXPECT_FALSE(memory.contains(QStringLiteral("quorvane-desktop-old.ips")));

    // A second launch finds nothing new, even after the crash files are removed.
    for (const QString& c : crashes)
        QFile::remove(crashLogDir() + QLatin1Char('/') + c);
    EXPECT_EQ(importPlatformCrashReports(), 0);
    EXPECT_TRUE(QDir(crashLogDir()).entryList({QStringLiteral("crash-*.log")}, QDir::Files).isEmpty());
}

TEST(CrashReportImport, AReportStillBeingWrittenIsTriedAgainAtTheNextStart) {
    Sandbox sandbox;
    const QString reports = QStringLiteral("Library/Logs/DiagnosticReports/");
    const QByteArray whole = report(header("quorvane-desktop", "2026-09-10 06:00:01"), segvBody());
    const QByteArray half = whole.left(whole.indexOf('\n') + whole.size() / 3);
    const QString fresh = sandbox.writeFile(reports + "quorvane-desktop-fresh.ips", half);
    // Cut short long ago: the system will not finish it.
    const QString stale = sandbox.writeFile(reports + "quorvane-desktop-stale.ips", half);
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const auto memory = [] { return QSettings().value(QStringLiteral("telemetry/importedIps")).toStringList(); };

    // A start seconds after the crash meets both half written.
    EXPECT_EQ(importPlatformCrashReports(), 0);
    EXPECT_EQ(memory(), QStringList{"quorvane-desktop-stale.ips"});

    // The system finishes its report; the next start brings the crash in, once.
    sandbox.writeFile(reports + "quorvane-desktop-fresh.ips", whole);
    EXPECT_EQ(importPlatformCrashReports(), 1);
    EXPECT_TRUE(QFileInfo::exists(crashLogDir() + QStringLiteral("/crash-2026-09-10T06-00-01.log")));
    EXPECT_EQ(memory(), (QStringList{"quorvane-desktop-stale.ips", "quorvane-desktop-fresh.ips"}));
    EXPECT_EQ(importPlatformCrashReports(), 0);
}

// A disk that is full when the terminal starts: no half crash file stands for the crash, and
// the report is kept for a start that can write it, rather than remembered as handled.
TEST(CrashReportImport, AReportTheDiskHadNoRoomForIsImportedWholeAtTheNextStart) {
    Sandbox sandbox;
    const QString report1 = sandbox.writeFile(QStringLiteral("Library/Logs/DiagnosticReports/quorvane-desktop-a.ips"),
                                              report(header("quorvane-desktop", "2026-09-10 06:00:01"), segvBody()));
    {
        QFile file(report1);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QDir().mkpath(crashLogDir());
    const QString crash = crashLogDir() + QStringLiteral("/crash-2026-09-10T06-00-01.log");
    const auto memory = [] { return QSettings().value(QStringLiteral("telemetry/importedIps")).toStringList(); };
    {
        testkit::FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        EXPECT_EQ(importPlatformCrashReports(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(crash)) << Sandbox::readFile(crash).constData();
    EXPECT_TRUE(memory().isEmpty());

    EXPECT_EQ(importPlatformCrashReports(), 1);
    const QList<QByteArray> written = lines(crash);
    ASSERT_GE(written.size(), 8);
    EXPECT_EQ(written[2], "reason: EXC_BAD_ACCESS (SIGSEGV) KERN_PROTECTION_FAILURE at 0x0000000000000010");
    EXPECT_EQ(written[7], "  #00 quorvane-desktop quorvane::monoTypeface() + 20");
    EXPECT_EQ(memory(), QStringList{"quorvane-desktop-a.ips"});
    EXPECT_EQ(importPlatformCrashReports(), 0);
}

TEST(CrashReportImport, SelfTestPassesOnAWorkingStore) {
    Sandbox sandbox;
    testing::internal::CaptureStderr();
    const int failures = crashReportSelfTest(sandbox.path(QStringLiteral("tmp/quorvane-crashreport-selftest")));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failures, 0) << out;
    EXPECT_EQ(out.rfind("crashreport: ", 0), 0u) << out;
    EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
    EXPECT_FALSE(QDir(sandbox.path(QStringLiteral("tmp/quorvane-crashreport-selftest"))).exists());
}
