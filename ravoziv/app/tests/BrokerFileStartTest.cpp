// broker.json replaced by a pipe, or grown to gigabytes, at a real start of the terminal
// executable in a sandboxed home: the start neither stalls on the pipe nor reads the file into
// memory. Either is set aside unread, the start says so and goes on without broker settings, and
// the quit comes when asked.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "Sandbox.h"
#include "TerminalProcess.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;

namespace {

QString brokerFilePath() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/broker.json");
}

// The largest resident size any finished child of this process reached, in bytes.
qint64 largestChildResidentBytes() {
    struct rusage usage {};
    return getrusage(RUSAGE_CHILDREN, &usage) == 0 ? qint64(usage.ru_maxrss) * 1024 : -1;
}

} // namespace

TEST(BrokerFileStart, APipeOrAHugeFileAsBrokerJsonIsSetAsideUnreadAndTheStartGoesOn) {
    constexpr qint64 kThreeGigabytes = qint64(3) << 30;
    const struct {
        const char* name;
        bool (*make)(const QString& path);
    } cases[] = {
        {"a pipe nobody writes to", [](const QString& path) { return Sandbox::linkToEndlessFile(path); }},
        {"a sparse file of 3 GB",
         [](const QString& path) {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.resize(kThreeGigabytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        const QString path = brokerFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(c.make(path));
        // A start that opened the pipe would wait on it for ever and be ended at the deadline; one
        // that read the big file would hold gigabytes (checked below). How long either takes on
        // this machine is not the question.
        const ProcessResult run = runTerminalUntilLogged(
            terminalEnvironment("offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}}));
        const QByteArray log = terminalLog();
        ASSERT_EQ(run.exitCode, 0) << "the start or the quit hung: " << log.right(2000).constData();
        EXPECT_TRUE(log.contains("broker.json: ")) << log.right(2000).constData();
        EXPECT_EQ(log.count("so it was not read. set aside as " + QFile::encodeName(path) + ".rejected"), 1)
            << log.right(2000).constData();
        EXPECT_TRUE(log.contains("FixSession: constructed without auto-connect")) << "started without the file";
        EXPECT_TRUE(log.contains("Quorvane Ravoziv exiting rc=0"));
        // Set aside, never replaced: what the trader had is still there to look at.
        EXPECT_FALSE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
        const QFileInfo aside(path + QStringLiteral(".rejected"));
        EXPECT_TRUE(aside.isSymLink() || aside.size() == kThreeGigabytes) << aside.filePath().toStdString();
        // Nothing near the file's size was ever held in memory.
        EXPECT_LT(largestChildResidentBytes(), qint64(1) << 30);
    }
}
