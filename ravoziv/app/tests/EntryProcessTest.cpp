// The executable's modes as real processes in a sandbox: a second launch handing its request
// to the first, the crash-loop guard across starts, the splash child and its sentinel, the
// graphics-probe child, and switch selection (unknown switches, option variables, first wins).
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSysInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <utility>

#include <unistd.h>

#include "ChildSignal.h"
#include "Sandbox.h"
#include "app/SingleInstance.h"
#include "core/workspace.h"
#include "TerminalProcess.h"

using quorvane::testkit::Sandbox;
using namespace quorvane::apptest;

namespace {

// Polls the terminal's log (bounded) until it holds `text`.
bool waitForLog(const char* text, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (terminalLog().contains(text))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The start before this one died during start-up: its flag still stands, a streak of one.
void markOneStartDied(QSettings& settings) {
    settings.setValue(QStringLiteral("boot/in_progress"), true);
    settings.setValue(QStringLiteral("boot/dirty_streak"), 1);
    settings.sync();
}

// Another writer of the settings file (this test) holds its lock: a start waits at its first
// write after taking the instance lock, before any window. The lock names this process as Qt's
// lock files do, so the terminal sees a live owner and waits. Returns the lock's path, for the
// test to remove; empty when it could not be taken.
QString holdTerminalSettings() {
    const QString settingsLock = terminalSettingsPath() + QStringLiteral(".lock");
    QFile held(settingsLock);
    if (!held.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    held.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1).toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n');
    return settingsLock;
}

// Waits until the started terminal listens on its activation channel; well within the 30 s after
// which a held settings lock counts as stale and the start would go on.
bool waitForChannel(const QProcess& terminal) {
    const QString channel = QDir::tempPath() + QStringLiteral("/quorvane-desktop-activate");
    QDeadlineTimer deadline(15000);
    while (!QFileInfo::exists(channel) && !deadline.hasExpired() && terminal.state() == QProcess::Running)
        QThread::msleep(20);
    return QFileInfo::exists(channel);
}

// A start that stays up for the test's run (a minute at most) once its window is up.
QProcessEnvironment runningTerminalEnvironment() {
    return terminalEnvironment("offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")},
                                           {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("60000")}});
}

// A start that gets its window up and quits at once.
ProcessResult startAndQuitAtOnce() {
    return runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")},
                                                       {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("0")}}));
}

} // namespace

TEST(EntryProcess, SecondLaunchHandsItsRequestToTheRunningInstance) {
    Sandbox sandbox;
    const QProcessEnvironment env = runningTerminalEnvironment();
    QProcess first;
    startTerminal(first, env);
    ASSERT_TRUE(first.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForLog("clean boot: dirty-boot sentinel cleared")) << terminalLog().constData();
    EXPECT_TRUE(QFile::exists(QDir::tempPath() + QStringLiteral("/quorvane-ravoziv.instance.lock")));

    const ProcessResult plain = runTerminal(env);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(waitForLog("App: activation request: raise"));

    // Only the first --panel= argument travels.
    const ProcessResult panel = runTerminal(env, {QStringLiteral("--panel=journal"), QStringLiteral("--panel=dom")});
    EXPECT_EQ(panel.exitCode, 0);
    EXPECT_TRUE(waitForLog("App: activation request: panel journal"));

    const QByteArray log = terminalLog();
    EXPECT_EQ(log.count("another Quorvane Ravoziv instance is already running (pid="), 2) << log.constData();
    EXPECT_FALSE(log.contains("panel dom"));
    // The launches sent away write into the running instance's log: each start line names its
    // process, so the support desk reads two refused launches and not two restarts of the
    // terminal.
    const QRegularExpression startLine(QStringLiteral("App: quorvane-ravoziv \\S+ \\(Qt [^,]+, pid (\\d+)\\)"));
    QStringList started;
    for (auto m = startLine.globalMatch(QString::fromUtf8(log)); m.hasNext();)
        started << m.next().captured(1);
    ASSERT_EQ(started.size(), 3) << log.constData();
    EXPECT_EQ(QSet<QString>(started.begin(), started.end()).size(), 3);
    EXPECT_EQ(log.count("another Quorvane Ravoziv instance is already running (pid=" + started[0].toUtf8() + ")"), 2)
        << "the refused launches name the running one";
    // The second launches never got as far as an engine or a window of their own.
    EXPECT_EQ(log.count("engine attached:"), 1);

    // A deployment tool's quit ends the first instance cleanly; the lock goes with it.
    ASSERT_TRUE(quorvane::SingleInstance::sendToRunningInstance("quit\n"));
    const ProcessResult firstResult = finishTerminal(first);
    EXPECT_EQ(firstResult.exitCode, 0);
    EXPECT_TRUE(terminalLog().contains("activation channel: graceful quit requested (deploy/update)"));
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/quorvane-ravoziv.instance.lock")));
}

// A launch from another session of the same user (su, a remote desktop, a shell without a login
// session: another runtime folder, so the runtime lock and channel do not meet) on the files a
// running terminal writes. Two terminals on one profile would each write their own paper book,
// desk and settings over the other's; the launch leaves them to the running one.
TEST(EntryProcess, ALaunchOfAnotherSessionLeavesTheRunningTerminalsFilesAlone) {
    Sandbox sandbox;
    const QProcessEnvironment env = runningTerminalEnvironment();
    QProcess first;
    startTerminal(first, env);
    ASSERT_TRUE(first.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForLog(kRestoreSettledLine)) << terminalLog().constData();

    const QString otherSession = sandbox.path(QStringLiteral("other-session"));
    ASSERT_TRUE(QDir().mkpath(otherSession));
    QFile::setPermissions(otherSession, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment otherEnv = env;
    otherEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherSession);
    const ProcessResult other = runTerminal(otherEnv);
    EXPECT_EQ(other.exitCode, 0) << other.standardError.constData();
    // Nothing opens on the screen of the one who started it: it says why where it was started.
    EXPECT_TRUE(other.standardError.contains("from another session is running on these files"))
        << other.standardError.constData();
    const QByteArray log = terminalLog();
    EXPECT_EQ(log.count("from another session is running on these files"), 1) << log.constData();
    EXPECT_EQ(log.count("engine attached:"), 1) << "the other session's launch built a terminal of its own";
    EXPECT_FALSE(QFile::exists(otherSession + QStringLiteral("/quorvane-ravoziv.instance.lock")));
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_TRUE(askTerminalToQuit());
    EXPECT_EQ(finishTerminal(first).exitCode, 0);
    // With the running one gone, a launch of that session is the terminal again.
    const ProcessResult after = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}, {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("0")},
                      {"XDG_RUNTIME_DIR", otherSession}}));
    EXPECT_EQ(after.exitCode, 0);
    EXPECT_EQ(terminalLog().count("engine attached:"), 2);
}

// A second launch with "--panel=journal" while the first is still starting (here: held before
// its window, waiting for the settings file that another writer has locked). The first listens
// from the moment it holds the instance lock, so the request waits for its window instead of
// being lost, and the journal is open on the desk the first one saves at its quit.
TEST(EntryProcess, ASecondLaunchWhileTheFirstStartsOpensItsPanelOnceTheWindowIsUp) {
    Sandbox sandbox;
    // A trader's first start ever, which accepts the agreement and quits.
    ASSERT_EQ(startAndQuitAtOnce().exitCode, 0);
    const QProcessEnvironment env = runningTerminalEnvironment();
    const QString channel = QDir::tempPath() + QStringLiteral("/quorvane-desktop-activate");
    ASSERT_FALSE(QFileInfo::exists(channel));

    const QString settingsLock = holdTerminalSettings();
    ASSERT_FALSE(settingsLock.isEmpty());
    QProcess first;
    startTerminal(first, env);
    ASSERT_TRUE(first.waitForStarted(kTerminalDeadlineMs));
    EXPECT_TRUE(waitForChannel(first)) << "the first start does not listen before its window";
    EXPECT_EQ(terminalLog().count("Startup: first event-loop turn"), 1) << "the first start is held before its window";

    const ProcessResult second = runTerminal(env, {QStringLiteral("--panel=journal")});
    EXPECT_EQ(second.exitCode, 0);
    ASSERT_TRUE(QFile::remove(settingsLock));

    EXPECT_TRUE(waitForLog("App: activation request: panel journal")) << terminalLog().constData();
    EXPECT_TRUE(waitForLog(kRestoreSettledLine));
    ASSERT_TRUE(askTerminalToQuit());
    EXPECT_EQ(finishTerminal(first).exitCode, 0);
    const QByteArray log = terminalLog();
    EXPECT_EQ(log.count("another Quorvane Ravoziv instance is already running (pid="), 1) << log.constData();
    EXPECT_EQ(log.count("engine attached:"), 2) << "the second launch built nothing of its own";
    QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_TRUE(settings.value(QStringLiteral("workspace/open_panels")).toStringList().contains(QStringLiteral("journal")))
        << settings.value(QStringLiteral("workspace/open_panels")).toStringList().join(u',').toStdString();
}

TEST(EntryProcess, CrashLoopBacksUpThenDropsTheDockLayoutFromTheSecondStrike) {
    Sandbox sandbox;
    {
        QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
        // The previous start died during start-up once already: this start is strike two. The
        // trader has their own desk restored at each start, so the saved layout is what it builds.
        settings.setValue(QStringLiteral("shell/opening_preset"), QString());
        settings.setValue(QStringLiteral("shell/workspaceVersion"), 3);
        settings.setValue(QStringLiteral("shell/dockState"), QByteArray("<dock layout that crashes>"));
        markOneStartDied(settings);
    }
    const ProcessResult result = startAndQuitAtOnce();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();

    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("DIRTY BOOT detected (consecutive streak 2): the previous launch did not reach a live "
                             "window (crash/kill during startup)."))
        << log.constData();
    EXPECT_TRUE(log.contains("DIRTY BOOT self-heal: crash loop confirmed")) << log.constData();

    QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
    // The crashing layout is gone; what may stand there now is the layout this healthy start
    // saved when it quit.
    EXPECT_FALSE(
        settings.value(QStringLiteral("shell/dockState")).toByteArray().contains("<dock layout that crashes>"));
    EXPECT_EQ(settings.value(QStringLiteral("workspacebak/fromVersion")).toInt(), 3);
    EXPECT_EQ(settings.value(QStringLiteral("workspacebak/toVersion")).toInt(), 3);
    // No committed snapshot existed: the dropped layout itself is what was kept.
    EXPECT_TRUE(
        settings.value(QStringLiteral("workspacebak/blob")).toByteArray().contains("<dock layout that crashes>"));
    // It reached a live window, so the sentinel was cleared.
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/in_progress")));
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/dirty_streak")));
}

// A trader on the fixed opening desk (the default) whose desk of their own was kept aside when
// the opening desk took over: two starts in a row die. The start builds the opening desk, not
// the saved layout, so the heal keeps both, and Restore Previous Workspace still holds their desk.
TEST(EntryProcess, TwoFailedStartsOnTheOpeningDeskKeepTheDeskKeptAside) {
    Sandbox sandbox;
    const QByteArray ownDesk = quorvane::workspace::serializeMap(
        {{QStringLiteral("shell/dockState"), QByteArray("<the trader's own desk>")},
         {QStringLiteral("shell/workspaceVersion"), 3}});
    {
        QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("workspacebak/blob"), ownDesk);
        settings.setValue(QStringLiteral("workspacebak/fromVersion"), 3);
        settings.setValue(QStringLiteral("workspacebak/toVersion"), 3);
        settings.setValue(QStringLiteral("shell/opening_handover_done"), true);
        const QMap<QString, QVariant> opening{{QStringLiteral("shell/dockState"), QByteArray("<the opening desk>")},
                                              {QStringLiteral("shell/workspaceVersion"), 3}};
        quorvane::workspace::commitAtomic(settings, opening, quorvane::workspace::serializeMap(opening));
        markOneStartDied(settings);
    }
    const ProcessResult result = startAndQuitAtOnce();
    ASSERT_EQ(result.exitCode, 0) << result.standardError.constData();

    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("DIRTY BOOT detected (consecutive streak 2)")) << log.constData();
    EXPECT_FALSE(log.contains("DIRTY BOOT self-heal: crash loop confirmed")) << log.constData();
    QSettings settings(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("workspacebak/blob")).toByteArray(), ownDesk)
        << "the desk kept aside is still the trader's own";
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/in_progress")));
    EXPECT_FALSE(settings.contains(QStringLiteral("boot/dirty_streak")));
}

TEST(EntryProcess, SplashChildEndsOnItsSentinel) {
    Sandbox sandbox;
    const QString sentinel = sandbox.path(QStringLiteral("tmp/quorvane-splash-1.ready"));
    const QProcessEnvironment env = terminalEnvironment("offscreen");

    // Already there: the child fades out at once.
    sandbox.writeFile(QStringLiteral("tmp/quorvane-splash-1.ready"), "1");
    EXPECT_EQ(runTerminal(env, {QStringLiteral("--splash"), sentinel, QStringLiteral("0")}).exitCode, 0);

    // Written later by the parent: the child notices and ends well before its 30 s limit.
    QFile::remove(sentinel);
    QProcess child;
    startTerminal(child, env, {QStringLiteral("--splash"), sentinel, QStringLiteral("not-a-pid")});
    ASSERT_TRUE(child.waitForStarted(kTerminalDeadlineMs));
    EXPECT_FALSE(child.waitForFinished(700)) << "splash child ended without its sentinel";
    sandbox.writeFile(QStringLiteral("tmp/quorvane-splash-1.ready"), "1");
    EXPECT_EQ(finishTerminal(child).exitCode, 0);
    // The child logs nothing of its own.
    EXPECT_FALSE(QFile::exists(terminalLogPath()));
}

TEST(EntryProcess, GraphicsProbeChildReportsTheGpuPathNotUsable) {
    Sandbox sandbox;
    // Headless there is no GL to prove: the child fails its self-test and says how far it got.
    const ProcessResult probe = runTerminal(terminalEnvironment(
        "offscreen", {{"QUORVANE_GPU_PROBE", QStringLiteral("1")}, {"TEMP", sandbox.path(QStringLiteral("tmp"))}}));
    EXPECT_EQ(probe.exitCode, 2);
    EXPECT_FALSE(QFile::exists(terminalLogPath()));
    EXPECT_TRUE(Sandbox::readFile(sandbox.path(QStringLiteral("tmp/quorvane_gpu_probe_stage.txt")))
                    .startsWith("child-alive-pre-qapp\nchild-qapp-ok\nprobe-enter\n"));

    // Any other value starts normally.
    const ProcessResult normal =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_GPU_PROBE", QStringLiteral("12")},
                                                      {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("100")}}));
    EXPECT_EQ(normal.exitCode, 0);
}

TEST(EntryProcess, SwitchSelection) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const char*, QString>> env;
        int exitCode;
        const char* stderrHas;
        const char* stderrLacks;
    };
    const Case cases[] = {
        {"an unknown switch is an error, not a pass",
         {{"QUORVANE_NOSUCHPANELSHOT", QStringLiteral("1")}},
         3,
         "selftest: FAIL unknown switch QUORVANE_NOSUCHPANELSHOT",
         nullptr},
        {"a listed switch this version does not build never starts the terminal",
         {{"QUORVANE_JOURNALVOICETEST", QStringLiteral("1")}},
         3,
         "selftest: FAIL QUORVANE_JOURNALVOICETEST is not built in this version",
         nullptr},
        {"the first set switch is not built: no later switch runs in its place",
         {{"QUORVANE_JOURNALVOICETEST", QStringLiteral("1")}, {"QUORVANE_SESSIONLOGTEST", QStringLiteral("1")}},
         3,
         "selftest: FAIL QUORVANE_JOURNALVOICETEST is not built",
         "sessionlogtest: "},
        {"an empty value still selects the switch",
         {{"QUORVANE_CRASHSTORE_SELFTEST", QString()}},
         0,
         "crashreport: ",
         "unknown switch"},
        {"an unknown switch beside a built one is refused before anything runs",
         {{"QUORVANE_CRASHSTORE_SELFTEST", QStringLiteral("1")}, {"QUORVANE_BOGUSTEST", QStringLiteral("1")}},
         3,
         "selftest: FAIL unknown switch QUORVANE_BOGUSTEST",
         "crashreport: "},
        {"the earlier switch in the chain runs alone",
         {{"QUORVANE_SPLASHSHOT", QStringLiteral("/nonexistent/x")},
          {"QUORVANE_CRASHSTORE_SELFTEST", QStringLiteral("1")}},
         0,
         "crashreport: ",
         "splash["},
        {"an option without its switch starts normally",
         {{"QUORVANE_PANELSHOT_SIZE", QStringLiteral("800x600")}, {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("100")}},
         0,
         nullptr,
         "selftest:"},
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        const ProcessResult result = runTerminal(terminalEnvironment("offscreen", c.env));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.standardError.constData();
        if (c.stderrHas) {
            EXPECT_TRUE(result.standardError.contains(c.stderrHas)) << c.what << "\n"
                                                                    << result.standardError.constData();
        }
        if (c.stderrLacks) {
            EXPECT_FALSE(result.standardError.contains(c.stderrLacks)) << c.what;
        }
    }
}

TEST(EntryProcess, SwitchesBeforeTheServicesWriteNoLog) {
    Sandbox sandbox;
    const ProcessResult result =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_CRASHSTORE_SELFTEST", QStringLiteral("1")}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    EXPECT_FALSE(QFile::exists(terminalLogPath()));
}

TEST(EntryProcess, CrashStoreRowRefusesAnUnusableTemporaryFolder) {
    Sandbox sandbox;
    // Qt reads a missing TMPDIR as an empty temporary path: the scratch folder would land in "/".
    const ProcessResult result =
        runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_CRASHSTORE_SELFTEST", QStringLiteral("1")},
                                                      {"TMPDIR", sandbox.path(QStringLiteral("no-such-tmp"))}}));
    EXPECT_EQ(result.exitCode, 4) << result.standardError.constData();
    EXPECT_TRUE(result.standardError.contains("harness: temporary settings store for run \"crashstore\" could not be "
                                              "made"))
        << result.standardError.constData();
    EXPECT_FALSE(result.standardError.contains("PASS")) << result.standardError.constData();
}

namespace {

// The trader's own settings as a switch run finds them: risk limits, a ladder layout and the
// renderer flags that self-tests set and clear on their way.
constexpr char kTradersOwnSettings[] =
    "[feeds]\nvixPrimaryHost=http://127.0.0.1:9\nvixFallbackHost=http://127.0.0.1:9\n\n"
    "[dom]\ncolumns=trader-own\n\n"
    "[render]\ndom_gpu_init_crashed=true\ngpu_init_crashed=true\n\n"
    "[risk]\ndaily_loss_limit=750\nmax_order_qty=2\n";

struct SettingsSnapshot {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const SettingsSnapshot&) const = default;
};

SettingsSnapshot snapshotOf(const QString& path) {
    return {Sandbox::readFile(path), QFileInfo(path).fileTime(QFileDevice::FileModificationTime)};
}

// The files of the trader's own data folder, one a line, but the log the start-up writes before
// any switch.
std::string userDataFiles(const Sandbox& sandbox) {
    QStringList files;
    QDirIterator it(sandbox.path(QStringLiteral("data")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.contains(QLatin1String("/logs/")))
            files << file;
    }
    files.sort();
    return files.join(QLatin1Char('\n')).toStdString();
}

// How a temporary folder can be unusable: missing, a plain file, below a plain file.
QString unusableTemporaryFolder(const Sandbox& sandbox, int kind) {
    switch (kind % 3) {
    case 0:
        return sandbox.path(QStringLiteral("no-such-tmp"));
    case 1:
        return sandbox.writeFile(QStringLiteral("tmp-is-a-file"), "x");
    default:
        return sandbox.writeFile(QStringLiteral("plain"), "x") + QStringLiteral("/tmp");
    }
}

} // namespace

// Every switch that writes settings or scratch files refuses to run when its temporary store
// cannot be made, and a run that can make it leaves the trader's own settings file alone.
TEST(EntryProcess, SwitchesThatWriteRunIsolatedOrEndWithExit4) {
    struct Case {
        const char* variable;
        const char* value; // "@" is replaced by a path inside the sandbox
        const char* runName;
        bool runsFast; // also run it with a usable temporary folder
    };
    const Case cases[] = {
        {"QUORVANE_CRASHSTORE_SELFTEST", "1", "crashstore", true},
        {"QUORVANE_RISKLOCKTEST", "1", "risklocktest", true},
        {"QUORVANE_BROKERGATETEST", "1", "brokergatetest", true},
        {"QUORVANE_WORKSPACETEST", "1", "workspacetest", true},
        {"QUORVANE_MIDIDECKTEST", "1", "mideck", true},
        {"QUORVANE_GEXPROJTEST", "1", "gexproj", true},
        {"QUORVANE_DOMFOLLOWTEST", "1", "domfollowtest", true},
        {"QUORVANE_TOMBSTONETEST", "1", "tombstonetest", true},
        {"QUORVANE_LAZYDOCK", "1", "lazydock", false},
        {"QUORVANE_PRESETWS", "launch", "presetws", false},
        {"QUORVANE_KEYGLASSTEST", "1", "keyglass", false},
        {"QUORVANE_TICKGLASSTEST", "1", "tickglass", false},
        {"QUORVANE_GEXSHOT", "@/gex.png", "gexshot", false},
        {"QUORVANE_GEXPROFILESHOT", "@/profile.png", "gexprofileshot", false},
        {"QUORVANE_CHARTV3SHOT", "@/chart.png", "chartv3shot", false},
        {"QUORVANE_DOMSHOT", "@/dom.png", "domshot", false},
        {"QUORVANE_TPOSHOT", "@/tpo.png", "tposhot", false},
        {"QUORVANE_FPSHOT", "@/fp.png", "fpshot", false},
        {"QUORVANE_KBTRADETEST", "1", "kbtrade", false},
        {"QUORVANE_DOMLOADTEST", "off", "domloadtest", false},
    };
    int kind = 0;
    for (const Case& c : cases) {
        Sandbox sandbox;
        const QString settingsFile =
            sandbox.writeFile(QStringLiteral("config/Quorvane Trading/Quorvane Ravoziv.conf"), kTradersOwnSettings);
        const SettingsSnapshot before = snapshotOf(settingsFile);
        const std::string dataBefore = userDataFiles(sandbox);
        QString value = QString::fromLatin1(c.value);
        value.replace(QLatin1Char('@'), sandbox.root());
        const QString tmp = unusableTemporaryFolder(sandbox, kind++);

        const ProcessResult refused = runTerminal(terminalEnvironment(
            "offscreen", {{c.variable, value}, {"TMPDIR", tmp}, {"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}}));
        const QByteArray refusal =
            QByteArray("harness: temporary settings store for run \"") + c.runName + "\" could not be made";
        EXPECT_EQ(refused.exitCode, 4) << c.variable << " TMPDIR=" << tmp.toStdString() << "\n"
                                       << refused.standardError.constData();
        EXPECT_TRUE(refused.standardError.contains(refusal)) << c.variable << "\n" << refused.standardError.constData();
        EXPECT_FALSE(refused.standardError.contains("PASS")) << c.variable << ": the run went on";
        EXPECT_TRUE(snapshotOf(settingsFile) == before) << c.variable << ": refused run touched the real settings\n"
                                                        << Sandbox::readFile(settingsFile).constData();
        if (value.startsWith(sandbox.root())) {
            EXPECT_FALSE(QFile::exists(value)) << c.variable << ": a refused shot saved its picture";
        }

        if (!c.runsFast)
            continue;
        const ProcessResult ran = runTerminal(
            terminalEnvironment("offscreen", {{c.variable, value}, {"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}}));
        EXPECT_EQ(ran.exitCode, 0) << c.variable << "\n" << ran.standardError.constData();
        EXPECT_TRUE(snapshotOf(settingsFile) == before) << c.variable << ": the run wrote the real settings\n"
                                                        << Sandbox::readFile(settingsFile).constData();
        EXPECT_EQ(userDataFiles(sandbox), dataBefore) << c.variable << ": the run wrote the real data folder";
        // The store's folder goes with the run.
        EXPECT_TRUE(QDir(sandbox.path(QStringLiteral("tmp")))
                        .entryList({QStringLiteral("quorvane-settings-*")}, QDir::Dirs)
                        .isEmpty())
            << c.variable;
    }
}

TEST(EntryProcess, SplashShotWritesFiveStylesInOrder) {
    Sandbox sandbox;
    const QString prefix = sandbox.path(QStringLiteral("shots/splash"));
    QDir().mkpath(sandbox.path(QStringLiteral("shots")));
    const ProcessResult result = runTerminal(terminalEnvironment("offscreen", {{"QUORVANE_SPLASHSHOT", prefix}}));
    EXPECT_EQ(result.exitCode, 0);
    qsizetype at = 0;
    for (const char* style : {"refined", "tradingfloor", "banner", "minimal", "skyline"}) {
        const QString path = QStringLiteral("%1-%2.png").arg(prefix, QLatin1String(style));
        const QByteArray line = QStringLiteral("splash[%1] saved: %2\n").arg(QLatin1String(style), path).toUtf8();
        const qsizetype found = result.standardError.indexOf(line, at);
        EXPECT_GE(found, at) << line.constData() << result.standardError.constData();
        at = std::max(at, found);
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
    }

    EXPECT_TRUE(result.standardError.contains("splashshot: PASS 5 styles saved\n")) << result.standardError.constData();

    // A folder that does not exist: five FAILED lines, and the run fails with the count of them.
    const ProcessResult missing = runTerminal(
        terminalEnvironment("offscreen", {{"QUORVANE_SPLASHSHOT", sandbox.path(QStringLiteral("none/splash"))}}));
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_EQ(missing.standardError.count("] FAILED: "), 5);
    EXPECT_TRUE(missing.standardError.contains("splashshot: FAIL 5 of 5 styles not saved\n"))
        << missing.standardError.constData();
}

TEST(EntryProcess, LockThatCannotBeCreatedDoesNotStopTheStart) {
    Sandbox sandbox;
    // A runtime folder whose path leaves no room for the lock's name: no lock file can be made
    // there, whoever runs the test (a read-only folder would not stop root).
    QString runtime = sandbox.path(QStringLiteral("run"));
    while (runtime.size() < 4080)
        runtime += QLatin1Char('/') + QString(std::min<qsizetype>(200, 4079 - runtime.size()), QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const ProcessResult result =
        runTerminal(terminalEnvironment("offscreen", {{"XDG_RUNTIME_DIR", runtime},
                                                    {"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")},
                                                    {"QUORVANE_QUIT_AFTER_MS", QStringLiteral("300")}}));
    EXPECT_EQ(result.exitCode, 0) << result.standardError.constData();
    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("starting without single-instance protection")) << log.constData();
    EXPECT_TRUE(log.contains("clean boot: dirty-boot sentinel cleared")) << log.constData();
    EXPECT_FALSE(log.contains("another Quorvane Ravoziv instance is already running"));
}

namespace {

// One user of a machine: a home, settings and data of their own and their own runtime folder;
// the temporary folder is the machine's, shared by everyone.
struct MachineUser {
    MachineUser(const Sandbox& machine, const char* name) : home(machine.path(QString::fromLatin1(name))) {
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Accepted agreement and closed market sources, as the sandbox gives its own user.
        QDir().mkpath(home + QStringLiteral("/config/Quorvane Trading"));
        QFile::copy(terminalSettingsPath(), home + QStringLiteral("/config/Quorvane Trading/Quorvane Ravoziv.conf"));
        env = runningTerminalEnvironment();
        for (const auto& [variable, folder] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", "/config"},
                                               std::pair{"XDG_DATA_HOME", "/data"}, std::pair{"XDG_CACHE_HOME", "/cache"},
                                               std::pair{"XDG_STATE_HOME", "/state"}, std::pair{"XDG_RUNTIME_DIR", "/run"}})
            env.insert(QLatin1String(variable), home + QLatin1String(folder));
        env.insert(QStringLiteral("TMPDIR"), machine.path(QStringLiteral("tmp")));
    }
    QByteArray log() const {
        return Sandbox::readFile(home + QStringLiteral("/data/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"));
    }
    QString channel() const { return home + QStringLiteral("/run/quorvane-desktop-activate"); }

    QString home;
    QProcessEnvironment env;
    QProcess terminal;
};

} // namespace

TEST(EntryProcess, TwoUsersOnOneMachineEachRunTheirOwnTerminal) {
    Sandbox machine;
    MachineUser ann(machine, "ann");
    MachineUser ben(machine, "ben");
    startTerminal(ann.terminal, ann.env);
    ASSERT_TRUE(ann.terminal.waitForStarted(kTerminalDeadlineMs));
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && !done())
            QThread::msleep(50);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return ann.log().contains("clean boot: dirty-boot sentinel cleared"); }))
        << ann.log().constData();
    // Ann's terminal is up; Ben starts his own on the same machine.
    startTerminal(ben.terminal, ben.env);
    ASSERT_TRUE(ben.terminal.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitFor([&] {
        // A start sent away ends at once; waiting on the process notices that.
        return ben.log().contains("clean boot: dirty-boot sentinel cleared") || ben.terminal.waitForFinished(50);
    }));
    EXPECT_FALSE(ben.log().contains("another Quorvane Ravoziv instance is already running")) << ben.log().constData();
    EXPECT_TRUE(ben.log().contains("clean boot: dirty-boot sentinel cleared")) << "Ben's start was sent away";
    EXPECT_FALSE(ann.log().contains("App: activation request")) << "Ben's start reached Ann's window";
    // Each lock and each activation socket is its user's, none in the machine's temporary folder.
    for (const MachineUser* u : {&ann, &ben})
        EXPECT_TRUE(QFile::exists(u->home + QStringLiteral("/run/quorvane-ravoziv.instance.lock"))) << u->home.toStdString();
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("tmp/quorvane-ravoziv.instance.lock"))));
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("tmp/quorvane-desktop-activate"))));

    // Each terminal answers its own user's channel.
    for (MachineUser* u : {&ann, &ben}) {
        EXPECT_TRUE(quorvane::SingleInstance::sendToRunningInstance("quit\n", u->channel())) << u->home.toStdString();
        EXPECT_EQ(finishTerminal(u->terminal).exitCode, 0) << u->home.toStdString();
    }
}

namespace {

// The splash children started for the terminal of `pid`: processes whose arguments are
// "--splash", a sentinel path and that process id.
int splashChildrenOf(qint64 pid) {
    int found = 0;
    const QByteArray parent = QByteArray::number(pid);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        // The arguments end in a NUL, so the last piece is empty.
        if (args.size() == 5 && args[1] == "--splash" && args[3] == parent)
            ++found;
    }
    return found;
}

// A start whose private temporary folder cannot be made: missing, or its name taken by a plain file.
using TemporaryFolder = std::function<QString(const Sandbox&)>;

QString missingTemporaryFolder(const Sandbox& sandbox) { return sandbox.path(QStringLiteral("tmp/gone")); }

QString temporaryFolderWithItsNameTaken(const Sandbox& sandbox) {
    const QString folder = sandbox.path(QStringLiteral("tmp/shared"));
    QDir().mkpath(folder);
    sandbox.writeFile(QStringLiteral("tmp/shared/quorvane-ravoziv-%1").arg(::getuid()), "not a folder");
    return folder;
}

QProcessEnvironment environmentWithTemporaryFolder(const QString& folder) {
    QProcessEnvironment env = terminalEnvironment("offscreen", {{"QUORVANE_NO_LIVE_REFRESH", QStringLiteral("1")}});
    env.insert(QStringLiteral("TMPDIR"), folder);
    return env;
}

} // namespace

// The splash child leaves when its sentinel appears; with no private temporary folder to put
// one in, a child would stay on top of the trader's desk for its full 30 s after the window is
// up. The in-process splash stands in and leaves with the window's first show.
TEST(EntryProcess, NoPlaceForTheSplashSentinelMeansNoSplashChildOverTheDesk) {
    for (const TemporaryFolder& folder :
         {TemporaryFolder(missingTemporaryFolder), TemporaryFolder(temporaryFolderWithItsNameTaken)}) {
        Sandbox sandbox;
        QProcess terminal;
        startTerminal(terminal, environmentWithTemporaryFolder(folder(sandbox)));
        ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
        ASSERT_TRUE(waitForLog("clean boot: dirty-boot sentinel cleared")) << terminalLog().constData();
        EXPECT_TRUE(terminalLog().contains("video splash process started: false")) << terminalLog().constData();
        EXPECT_EQ(splashChildrenOf(terminal.processId()), 0) << "a splash that nothing can tell to leave";
        ASSERT_TRUE(quorvane::testkit::signalChild(terminal, SIGTERM));
        EXPECT_EQ(finishTerminal(terminal).exitCode, 0) << terminalLog().constData();
    }
}

// A deployment tool asks for a quit while the terminal still starts: the request waits for the
// window and is served as the start finishes, here while the in-process splash (no private
// temporary folder for the splash child's sentinel) waits for the window to show. That wait
// turns events before the event loop runs, so the quit closed the window and ended no loop:
// the terminal stayed running with no window, holding the instance lock.
TEST(EntryProcess, AQuitWhileTheStartFinishesEndsTheTerminal) {
    Sandbox sandbox;
    // A trader's first start ever, which accepts the agreement and quits.
    ASSERT_EQ(startAndQuitAtOnce().exitCode, 0);
    const QString settingsLock = holdTerminalSettings();
    ASSERT_FALSE(settingsLock.isEmpty());
    QProcess terminal;
    startTerminal(terminal, environmentWithTemporaryFolder(missingTemporaryFolder(sandbox)));
    ASSERT_TRUE(terminal.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForChannel(terminal)) << terminalLog().constData();
    ASSERT_TRUE(askTerminalToQuit());
    ASSERT_TRUE(QFile::remove(settingsLock));

    EXPECT_EQ(finishTerminal(terminal).exitCode, 0) << terminalLog().constData();
    const QByteArray log = terminalLog();
    EXPECT_TRUE(log.contains("activation channel: graceful quit requested (deploy/update)")) << log.constData();
    EXPECT_TRUE(log.contains("video splash process started: false")) << "the start used the in-process splash";
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + QStringLiteral("/quorvane-ravoziv.instance.lock")));
}
