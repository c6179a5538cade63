// The log file: line format, level filter, rotation and the reopen failure after rotation.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "Sandbox.h"
#include "core/CrashTrace.h"
#include "core/Logging.h"

using namespace quorvane;
using quorvane::testkit::Sandbox;

namespace {

constexpr qint64 kLimit = 10ll * 1024 * 1024;

QString logsDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
}
QString logPath(const char* suffix = "") {
    return logsDir() + QStringLiteral("/ravoziv.log") + QString::fromLatin1(suffix);
}
QByteArray readLog(const char* suffix = "") { return Sandbox::readFile(logPath(suffix)); }
void writeSized(const QString& path, qint64 size, char fill) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(size, fill));
}

// Every test gets its own sandboxed log and leaves logging shut down.
class LoggingTest : public ::testing::Test {
protected:
    void TearDown() override { shutdownLogging(); }
    Sandbox sandbox;
};

} // namespace

TEST(LogLevelTable, EnvironmentValuesMapExactly) {
    const std::pair<const char*, LogLevel> cases[] = {
        {"trace", LogLevel::Trace},   {"T", LogLevel::Trace},    {"debug", LogLevel::Debug},
        {"d", LogLevel::Debug},       {"INFO", LogLevel::Info},  {"i", LogLevel::Info},
        {"WARNING", LogLevel::Warn},  {"Warn", LogLevel::Warn},  {"w", LogLevel::Warn},
        {"error", LogLevel::Error},   {"E", LogLevel::Error},    {"critical", LogLevel::Critical},
        {"CRIT", LogLevel::Critical}, {"c", LogLevel::Critical}, {"warn ", LogLevel::Info},
        {"off", LogLevel::Info},      {"5", LogLevel::Info},     {"", LogLevel::Info},
        {" debug", LogLevel::Info},
    };
    for (const auto& [value, level] : cases)
        EXPECT_EQ(parseLogLevel(value), level) << '"' << value << '"';
}

TEST_F(LoggingTest, LineFormatAndLevelFilter) {
    sandbox.setEnv("QUORVANE_LOG_LEVEL", "WARNING");
    initLogging();
    ASSERT_TRUE(isLoggingReady());
    logFormatted(LogLevel::Info, "Test: info {}", 1);
    logFormatted(LogLevel::Debug, "Test: debug {}", 2);
    logFormatted(LogLevel::Warn, "Test: warn {} {:.2f} {}", std::string("x"), 1.5, true);
    logFormatted(LogLevel::Error, "");
    logImpl(static_cast<LogLevel>(7), "odd level");
    const QList<QByteArray> lines = readLog().split('\n');
    ASSERT_EQ(lines.size(), 5) << readLog().constData(); // 4 lines and the final line feed
    EXPECT_TRUE(lines[0].endsWith(" INFO  logging initialized; file=" +
                                  QByteArray::fromStdString(crash::redact(logPath().toStdString()))));
    // "YYYY-MM-DDTHH:MM:SS.mmm " then the five-character tag.
    EXPECT_EQ(lines[1].size(), 24 + 6 + int(strlen("Test: warn x 1.50 true")));
    EXPECT_EQ(lines[1].at(10), 'T');
    EXPECT_EQ(lines[1].at(19), '.');
    EXPECT_EQ(lines[1].mid(23), " WARN  Test: warn x 1.50 true");
    EXPECT_TRUE(lines[2].endsWith(" ERROR ")) << lines[2].constData();
    EXPECT_TRUE(lines[3].endsWith(" ????? odd level"));
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST_F(LoggingTest, FixedLinesBypassACriticalMinimumAndNothingIsLoggedAfterShutdown) {
    sandbox.setEnv("QUORVANE_LOG_LEVEL", "c");
    initLogging();
    logFormatted(LogLevel::Error, "Test: dropped");
    shutdownLogging();
    logFormatted(LogLevel::Critical, "Test: after shutdown marker");
    const QByteArray log = readLog();
    EXPECT_TRUE(log.contains("logging initialized; file="));
    EXPECT_TRUE(log.contains(" INFO  logging shutting down\n"));
    EXPECT_FALSE(log.contains("dropped"));
    EXPECT_FALSE(log.contains("after shutdown"));
    EXPECT_EQ(crash::renderLocalRing().find("after shutdown marker"), std::string::npos);
}

TEST_F(LoggingTest, ReinitAppendsToTheSameFile) {
    initLogging();
    logFormatted(LogLevel::Info, "Test: first run");
    shutdownLogging();
    initLogging();
    logFormatted(LogLevel::Info, "Test: second run");
    const QByteArray log = readLog();
    EXPECT_EQ(log.count("logging initialized"), 2);
    EXPECT_LT(log.indexOf("first run"), log.indexOf("second run"));
}

TEST_F(LoggingTest, FullFileFromAnEarlierRunRotatesOnTheFirstLineAndShiftsGenerations) {
    writeSized(logPath(), kLimit, 'L');
    for (int n = 1; n <= 5; ++n)
        writeSized(logPath(qPrintable(QStringLiteral(".%1").arg(n))), 10, char('0' + n));
    initLogging();
    logFormatted(LogLevel::Info, "Test: after rotation");
    EXPECT_EQ(QFileInfo(logPath(".1")).size(), kLimit);
    EXPECT_EQ(readLog(".2"), QByteArray(10, '1'));
    EXPECT_EQ(readLog(".3"), QByteArray(10, '2'));
    EXPECT_EQ(readLog(".4"), QByteArray(10, '3'));
    EXPECT_EQ(readLog(".5"), QByteArray(10, '4')); // the old ".5" is gone
    EXPECT_FALSE(QFileInfo::exists(logPath(".6")));
    const QByteArray live = readLog();
    EXPECT_TRUE(live.contains("logging initialized"));
    EXPECT_TRUE(live.contains("after rotation"));
}

// A launch the running terminal sends away appends its lines to the same log: after a rotation
// the running one goes on appending too, rather than writing over them from its own offset.
TEST_F(LoggingTest, LinesAnotherLaunchAppendsAfterARotationStay) {
    writeSized(logPath(), kLimit, 'L');
    initLogging();
    logFormatted(LogLevel::Info, "Test: after rotation");
    {
        QFile other(logPath());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Append));
        other.write("another launch: already running, sent the request on\n");
    }
    logFormatted(LogLevel::Info, "Test: the running one goes on");
    const QByteArray live = readLog();
    EXPECT_TRUE(live.contains("another launch: already running")) << live.toStdString();
    EXPECT_LT(live.indexOf("already running"), live.indexOf("goes on"));
}

TEST_F(LoggingTest, AFileExactlyAtTheLimitIsNotRotatedAndGapsShiftAsTheyStand) {
    writeSized(logPath(".2"), 3, 'g');
    initLogging(); // fresh file: the init line alone
    const qint64 used = QFileInfo(logPath()).size();
    const qint64 lineOverhead = 24 + 6 + 1;
    logFormatted(LogLevel::Info, "{}", std::string(kLimit - used - lineOverhead, 'x'));
    EXPECT_EQ(QFileInfo(logPath()).size(), kLimit);
    EXPECT_FALSE(QFileInfo::exists(logPath(".1")));
    logFormatted(LogLevel::Info, "Test: next");
    EXPECT_EQ(QFileInfo(logPath(".1")).size(), kLimit);
    EXPECT_EQ(readLog(".3"), "ggg");
    EXPECT_FALSE(QFileInfo::exists(logPath(".2")));
    EXPECT_TRUE(readLog().endsWith(" INFO  Test: next\n"));
}

TEST_F(LoggingTest, ALineLargerThanTheLimitGetsAFileOfItsOwn) {
    initLogging();
    const std::string big(kLimit + 100, 'y');
    logFormatted(LogLevel::Info, "{}", big);
    // The init line was rotated away; the big line went into the emptied file unrotated.
    EXPECT_TRUE(readLog(".1").contains("logging initialized"));
    EXPECT_GT(QFileInfo(logPath()).size(), kLimit);
    logFormatted(LogLevel::Info, "Test: after big");
    EXPECT_GT(QFileInfo(logPath(".1")).size(), kLimit);
    EXPECT_TRUE(readLog(".2").contains("logging initialized"));
    EXPECT_TRUE(readLog().endsWith("Test: after big\n"));
}

TEST_F(LoggingTest, AFailedReopenAfterRotationIsReportedOnceAndRetried) {
    initLogging();
    crash::clearRingForTesting();
    // Make rotation impossible: the live path and every generation become non-empty
    // folders, which neither rename, delete nor open as a file can get past (even as root).
    QFile::remove(logPath());
    for (const char* s : {"", ".1", ".2", ".3", ".4", ".5"})
        writeSized(logPath(s) + QStringLiteral("/keep"), 1, 'k');

    testing::internal::CaptureStderr();
    logFormatted(LogLevel::Info, "{}", std::string(kLimit, 'z'));
    logFormatted(LogLevel::Info, "Test: while unavailable");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logging: cannot reopen"), std::string::npos) << err;
    EXPECT_EQ(err.find("Logging: cannot reopen"), err.rfind("Logging: cannot reopen"));
    const std::string ring = crash::renderLocalRing();
    EXPECT_NE(ring.find("Logging: cannot reopen"), std::string::npos);
    EXPECT_NE(ring.find("Test: while unavailable"), std::string::npos);

    ASSERT_TRUE(QDir(logPath()).removeRecursively());
    logFormatted(LogLevel::Info, "Test: back again");
    const QByteArray live = readLog();
    EXPECT_TRUE(live.contains("Logging: log file reopened; 2 lines were not written")) << live.constData();
    EXPECT_TRUE(live.endsWith(" INFO  Test: back again\n"));
}

// A disk that fills mid-session: the lines it refuses are counted, a line it cut short is ended,
// and the file takes lines again as soon as the disk has room, for the rest of the run.
TEST_F(LoggingTest, ADiskThatFillsLosesOnlyTheLinesItRefusedAndLoggingGoesOnOnceItHasRoom) {
    initLogging();
    logFormatted(LogLevel::Info, "Test: before the disk filled");
    const qint64 before = QFileInfo(logPath()).size();
    testing::internal::CaptureStderr();
    {
        // Room for half a line, then nothing.
        testkit::FileSizeLimit full(static_cast<rlim_t>(before + 20));
        ASSERT_TRUE(full.set());
        logFormatted(LogLevel::Info, "Test: refused one {}", std::string(60, 'q'));
        logFormatted(LogLevel::Info, "Test: refused two");
        logFormatted(LogLevel::Info, "Test: refused three");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Logging: cannot write"), std::string::npos) << err;
    EXPECT_EQ(err.find("Logging: cannot write"), err.rfind("Logging: cannot write")) << "said once";
    EXPECT_NE(crash::renderLocalRing().find("Test: refused three"), std::string::npos);

    logFormatted(LogLevel::Info, "Test: room again");
    logFormatted(LogLevel::Warn, "Test: and later");
    shutdownLogging();
    const QByteArray log = readLog();
    const QList<QByteArray> lines = log.split('\n');
    ASSERT_TRUE(log.contains("Logging: the disk takes log lines again; 3 lines were not written")) << log.constData();
    // The half line the disk took ends where it was cut; the notice starts a line of its own,
    // its text after the timestamp and the tag.
    for (const QByteArray& line : lines)
        if (line.contains("the disk takes log lines again"))
            EXPECT_EQ(line.indexOf("Logging: the disk takes"), 30) << line.constData();
    EXPECT_TRUE(log.contains(" INFO  Test: room again\n"));
    EXPECT_TRUE(log.contains(" WARN  Test: and later\n"));
    EXPECT_TRUE(log.endsWith(" INFO  logging shutting down\n"));
    EXPECT_FALSE(log.contains("refused two"));
    for (const QByteArray& line : lines)
        if (!line.isEmpty())
            EXPECT_EQ(line.at(10), 'T') << "every line begins with its timestamp: " << line.constData();
}

TEST_F(LoggingTest, LinesFromManyThreadsStayWhole) {
    initLogging();
    constexpr int kThreads = 8, kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                // Letters past "f": a run of hexadecimal digits this long is redacted as a secret.
                logFormatted(LogLevel::Info, "Test: thread {} line {} {}", t, i, std::string(40, char('g' + t)));
        });
    for (auto& th : threads)
        th.join();
    const QList<QByteArray> lines = readLog().split('\n');
    int counted = 0;
    for (const QByteArray& line : lines) {
        const int at = line.indexOf("Test: thread ");
        if (at < 0)
            continue;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.constData() + at, "Test: thread %d line %d", &t, &i), 2) << line.constData();
        EXPECT_TRUE(line.endsWith(" " + QByteArray(40, char('g' + t)))) << line.constData();
        ++counted;
    }
    EXPECT_EQ(counted, kThreads * kLines);
}

TEST_F(LoggingTest, EveryLineIsRedactedLikeTheCrashRing) {
    sandbox.setEnv("USER", "traderjoe");
    crash::resetUserCacheForTesting();
    initLogging();
    const std::string jwt =
        "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
    const std::string hex(40, 'a');
    const std::string lines[] = {
        "Gateway: connect with token=abc123secret ok",
        "Auth: Authorization: Bearer s3cr3tValue done",
        "Stream: bearer " + jwt,
        "Broker: session " + hex + " opened",
        "Shell: hello traderjoe, settings in /home/traderjoe/.config",
        "Json: {\"api_key\":\"K3yK3yK3y\",\"n\":1}",
        "Two\nlines",
    };
    for (const std::string& line : lines)
        logFormatted(LogLevel::Info, "{}", line);
    shutdownLogging();
    const QByteArray log = readLog();
    for (const char* secret : {"abc123secret", "s3cr3tValue", "eyJhbGciOiJIUzI1NiJ9", "traderjoe", "K3yK3yK3y"})
        EXPECT_FALSE(log.contains(secret)) << secret << "\n" << log.constData();
    EXPECT_FALSE(log.contains(QByteArray::fromStdString(hex)));
    for (const std::string& line : lines) {
        const std::string redacted = crash::redact(line);
        EXPECT_TRUE(log.contains(" INFO  " + QByteArray::fromStdString(redacted) + "\n")) << redacted;
    }
    EXPECT_TRUE(log.contains("token=<redacted:"));
    EXPECT_TRUE(log.contains("<user>"));
    EXPECT_TRUE(log.contains(" INFO  Two lines\n")) << "a message stays on one line";
    crash::resetUserCacheForTesting();
}
