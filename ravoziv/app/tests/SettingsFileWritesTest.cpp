// The settings file across real starts of the terminal executable: a start rewrites it once per
// burst of changes, not once per short-lived settings object (each rewrite is a new file renamed
// over the old, with its flushes to disk); what the start wrote is on disk by the time it came to
// rest, so a kill right then loses nothing, and a quit and a new start on the same file keep it.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

#include "ChildSignal.h"
#include "Sandbox.h"
#include "TerminalProcess.h"

using namespace quorvane::apptest;

namespace {

// Counts the times a file is replaced by another renamed over it, as Qt writes a settings file.
class Replacements {
public:
    explicit Replacements(const QString& path) : m_name(QFileInfo(path).fileName().toLocal8Bit()) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The temporary file's move out of its name is watched too: the kernel folds a move
        // into the one before it when nothing else came between, and the moves would be one.
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFileInfo(path).absolutePath().toLocal8Bit().constData(),
                              IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~Replacements() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // The replacements so far.
    int count() {
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if ((event->mask & IN_MOVED_TO) && event->len && m_name == event->name)
                    ++m_count;
                at += sizeof(inotify_event) + event->len;
            }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

constexpr char kFirstFrameLine[] = "Startup: first frame painted";

// What a first start writes for good: marks that tell the next start it is not the first. Lost,
// the next start would greet, seed and count the profile as new again.
const std::pair<const char*, QVariant> kFirstStartMarks[] = {
    {"boot/lastPhase", QStringLiteral("live")}, {"prefs/has_launched_before", true},
    {"voice/ship_defaults_seeded_v1", true},    {"voice/default_on_seeded_v1", true},
    {"squawk/voice_migrated_branded", true},
};

// What the file on disk holds now (read afresh, not from this process's copy of the store).
QVariant onDisk(const char* key) {
    const QSettings conf(terminalSettingsPath(), QSettings::IniFormat);
    return conf.value(QLatin1String(key));
}

void expectFirstStartMarksOnDisk(const char* when) {
    for (const auto& [key, value] : kFirstStartMarks)
        EXPECT_EQ(onDisk(key).toString(), value.toString()) << key << " " << when;
    EXPECT_FALSE(onDisk("activation/installId").toString().isEmpty()) << when;
    EXPECT_FALSE(onDisk("boot/in_progress").isValid()) << "the start's sentinel is still armed " << when;
}

// Starts a terminal and waits until it painted its first frame and its restore came to rest.
bool startAndSettle(QProcess& terminal) {
    const QList<qsizetype> before = logCounts({kFirstFrameLine, kRestoreSettledLine});
    startTerminal(terminal, terminalEnvironment("offscreen", {{"QUORVANE_QUIT_AFTER_MS", QStringLiteral("600000")}}));
    if (!terminal.waitForStarted(kTerminalDeadlineMs))
        return false;
    QDeadlineTimer deadline(kTerminalDeadlineMs);
    while (!deadline.hasExpired() && terminal.state() == QProcess::Running) {
        const QList<qsizetype> now = logCounts({kFirstFrameLine, kRestoreSettledLine});
        if (now[0] > before[0] && now[1] > before[1])
            return true;
        terminal.waitForFinished(50);
    }
    return false;
}

// The first-launch welcome writes its mark just after the first frame: waits for it on disk.
bool waitForMarkOnDisk(const char* key) {
    QDeadlineTimer deadline(kTerminalDeadlineMs);
    while (!deadline.hasExpired()) {
        if (onDisk(key).isValid())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A fresh start here rewrote the file 24 times until it came to rest, its quit 7 more times
// (the desk committed twice) and a second start 10 times; then 10, 4 and 7; now 6 and 4 (the
// settings reads of the construction no longer open a handle of their own, which writes out the
// turn's burst, nor does the keychain's wait). The bounds leave room for a turn of the event loop
// or two that falls between two writes on a loaded machine.
constexpr int kMostRewritesOfAStart = 8;
constexpr int kMostRewritesOfAQuit = 5;
constexpr int kTurnsALoadedMachineSplits = 2;

TEST(SettingsFileWrites, AStartRewritesTheFileOncePerBurstAndAQuitAndRestartKeepEveryMark) {
    quorvane::testkit::Sandbox sandbox;
    Replacements replaced(terminalSettingsPath());
    ASSERT_TRUE(replaced.watching());

    QProcess first;
    ASSERT_TRUE(startAndSettle(first)) << terminalLog().right(3000).constData();
    ASSERT_TRUE(waitForMarkOnDisk("prefs/has_launched_before")) << terminalLog().right(3000).constData();
    const int start = replaced.count();
    EXPECT_LE(start, kMostRewritesOfAStart);
    EXPECT_GE(start, 1) << "nothing of the start reached the disk";
    ASSERT_TRUE(quorvane::testkit::signalChild(first, SIGTERM));
    EXPECT_EQ(finishTerminal(first).exitCode, 0) << terminalLog().right(2000).constData();
    EXPECT_LE(replaced.count() - start, kMostRewritesOfAQuit);
    expectFirstStartMarksOnDisk("after the quit");
    const QString installId = onDisk("activation/installId").toString();

    // The second start finds the marks and has nothing of a first start left to write.
    QProcess second;
    const int beforeSecond = replaced.count();
    ASSERT_TRUE(startAndSettle(second)) << terminalLog().right(3000).constData();
    const int secondStart = replaced.count() - beforeSecond;
    ASSERT_TRUE(quorvane::testkit::signalChild(second, SIGTERM));
    EXPECT_EQ(finishTerminal(second).exitCode, 0) << terminalLog().right(2000).constData();
    // No more bursts than the first start's, give or take the turn or two a loaded machine lets
    // fall between two writes of one burst (either start may be the one split).
    EXPECT_LE(secondStart, start + kTurnsALoadedMachineSplits);
    expectFirstStartMarksOnDisk("after the second start");
    EXPECT_EQ(onDisk("activation/installId").toString(), installId) << "the second start counted a new install";
}

TEST(SettingsFileWrites, AKillOnceTheStartCameToRestLosesNothingItWrote) {
    quorvane::testkit::Sandbox sandbox;
    QProcess first;
    ASSERT_TRUE(startAndSettle(first)) << terminalLog().right(3000).constData();
    // Written after the first frame, so on disk only if the writes after it reach the disk on
    // their own, without a quit.
    ASSERT_TRUE(waitForMarkOnDisk("prefs/has_launched_before")) << terminalLog().right(3000).constData();
    first.kill();
    first.waitForFinished(kTerminalDeadlineMs);
    expectFirstStartMarksOnDisk("after a kill");

    // A start that reached a live window is not taken for one that crashed on the way.
    const qsizetype dirtyBefore = terminalLog().count("DIRTY BOOT detected");
    QProcess second;
    ASSERT_TRUE(startAndSettle(second)) << terminalLog().right(3000).constData();
    ASSERT_TRUE(quorvane::testkit::signalChild(second, SIGTERM));
    EXPECT_EQ(finishTerminal(second).exitCode, 0) << terminalLog().right(2000).constData();
    EXPECT_EQ(terminalLog().count("DIRTY BOOT detected"), dirtyBefore);
}

} // namespace
