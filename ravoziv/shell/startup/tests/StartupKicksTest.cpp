// The window's deferred start-up kicks and first launch: the welcome's day phase, the
// workspace notices in their order, cached snapshots read from the application data folder
// (never the working directory), a second run that only logs, the sign-in refetch that runs
// once per pending sign-in, and the first-launch mark written once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>

#include <DockWidget.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "core/MessageLog.h"
#include "data/SnapshotStore.h"
#include "market/SessionClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/menus/MenuBar.h"
#include "shell/startup/FirstVoyageHooks.h"
#include "shell/startup/StartupKicks.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SignInGateWiring.h"
#include "shell/workspace/WorkspaceSession.h"
#include "voice/SquawkEngine.h"

using namespace quorvane;
using namespace quorvane::startup;

namespace {

// Checks the start-up rules as plain tables of input and expected output, then runs the kicks, the
// refetch and the first launch on a real window. The window tests register start-up on the core
// before building the window, so that its restore can queue the kicks, and set the session fields
// before those kicks run. Results are read back from the message log, the snapshot store and a
// refetch counter rather than from the window itself. Log and store are shared by the whole
// process, so the fixture empties them before each test.
int64_t nyAt(int y, int mo, int d, int h, int mi) { return newYorkInstant(std::chrono::year{y} / mo / d, h * 60 + mi); }

TEST(StartupKicksTest, WelcomeDayPhases) {
    struct Case {
        const char* name;
        int64_t at;
        const char* label;
    };
    // Most edges are tested on both sides: Friday 16:59 is still EVENING and 17:00 already
    // WEEKEND. Sunday 18:00 gives GENERIC because the reopen is a phase without a label of its
    // own. The January row repeats 09:30 on standard time, which a fixed offset from UTC taken
    // from the June rows would get wrong.
    const Case cases[] = {
        {"saturday 10:00", nyAt(2024, 6, 29, 10, 0), "WEEKEND"},
        {"sunday 17:59", nyAt(2024, 6, 30, 17, 59), "WEEKEND"},
        {"sunday 18:00", nyAt(2024, 6, 30, 18, 0), "GENERIC"},
        {"friday 16:59", nyAt(2024, 6, 28, 16, 59), "EVENING"},
        {"friday 17:00", nyAt(2024, 6, 28, 17, 0), "WEEKEND"},
        {"weekday 03:59", nyAt(2024, 6, 25, 3, 59), "GENERIC"},
        {"weekday 04:00", nyAt(2024, 6, 25, 4, 0), "PRE"},
        {"weekday 09:29", nyAt(2024, 6, 25, 9, 29), "PRE"},
        {"weekday 09:30", nyAt(2024, 6, 25, 9, 30), "RTH"},
        {"weekday 16:00", nyAt(2024, 6, 25, 16, 0), "EVENING"},
        {"weekday 20:00", nyAt(2024, 6, 25, 20, 0), "GENERIC"},
        {"weekday holiday 10:00", nyAt(2024, 7, 4, 10, 0), "HOLIDAY"},
        {"holiday friday evening is the weekend", nyAt(2024, 3, 29, 18, 0), "WEEKEND"},
        {"winter weekday 09:30", nyAt(2024, 1, 9, 9, 30), "RTH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(welcomePhaseLabel(usDayPartAt(c.at)), c.label);
    }
}

// The heal value picks one branch or none, so reset and recovered can't appear together; the
// backup and fixed-desk notices are added independently after it.
TEST(StartupKicksTest, WorkspaceNoticesComeInOrderAndAtMostOneHealNotice) {
    struct Case {
        int heal;
        int backedUp;
        bool fixedDesk;
        QStringList titles;
        QList<int> severities;
    };
    // In the row 2, 3, true, heal 2 gives the reset notice at severity 2, version 3 passes the
    // "greater than 0" test and the flag adds the third, both at severity 0. The version is only
    // tested for being positive; its value does not reach the text.
    const Case cases[] = {
        {0, 0, false, {}, {}},
        {2, 0, false, {"Workspace reset"}, {2}},
        {1, 0, false, {"Workspace recovered"}, {0}},
        {2,
         3,
         true,
         {"Workspace reset", "Previous workspace backed up", "The terminal now opens on a fixed desk"},
         {2, 0, 0}},
        {0, 2, false, {"Previous workspace backed up"}, {0}},
        {1, 0, true, {"Workspace recovered", "The terminal now opens on a fixed desk"}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Prints the failing row's input, for example 2/3/true, because the rows have no names.
        SCOPED_TRACE(testing::Message() << c.heal << "/" << c.backedUp << "/" << c.fixedDesk);
        const QList<StartupNotice> notices = startupNotices(c.heal, c.backedUp, c.fixedDesk);
        QStringList titles;
        QList<int> severities;
        for (const StartupNotice& n : notices) {
            titles << n.title;
            severities << n.severity;
            EXPECT_FALSE(n.message.isEmpty());
        }
        // Whole lists are compared, so a wrong order fails just as a missing or extra notice does.
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(severities, c.severities);
    }
}

// A chart of one bar whose close is the only part that varies, which lets a test recognise the
// payload it wrote.
QByteArray chartPayload(double close) {
    return QStringLiteral(R"({"ohlc":[{"time":1719705600,"open":1,"high":2,"low":0.5,"close":%1,"volume":10}]})")
        .arg(close)
        .toUtf8();
}

// Owns the core and the window for one test. A test that needs more registered before the window
// exists fills both members itself instead of calling launch.
class StartupKicksWindowTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        MessageLog::instance().clear();
        SnapshotStore::instance().clear();
    }
    void TearDown() override {
        // The window goes first because it was built on a raw pointer to the core and must not
        // outlive it.
        window.reset();
        core.reset();
    }
    // Registration has to come before the window is made: making it runs the restore, which queues
    // the kicks through the step filled here. They wait on a zero timer, so a test can still
    // change the session before it lets the event loop turn.
    ShellHost& launch() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerMainWindowStartup(*core);
        // Counts the refetches that got past the pending flag; a call that returns early does not
        // reach this table.
        core->tables().authRefetch.fill(AuthRefetchStep::LadderFootprints, [this](ShellHost&) { ++refetches; });
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        return *window;
    }
    // Counts log entries, not cards on screen, so a toast that has closed still counts. The dash
    // after the title keeps a longer title with the same beginning from matching.
    int toastsTitled(const QString& title) const {
        int n = 0;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            n += e.text.startsWith(title + QStringLiteral(" — ")) ? 1 : 0;
        return n;
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    int refetches = 0;
};

TEST_F(StartupKicksWindowTest, SnapshotsComeFromTheDataFolderAndASecondRunOnlyLogs) {
    const QString folder = snapshotsFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray es = chartPayload(4500.25);
    {
        // The inner block closes both files, and so flushes them, before the loader reads the
        // folder.
        QFile file(QDir(folder).filePath(QStringLiteral("es.1d.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(es);
        QFile bad(QDir(folder).filePath(QStringLiteral("nq.json")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not json");
    }
    // A folder of the same name in the working directory is not the terminal's.
    const QString cwd = QDir::currentPath();
    // Makes a relative "snapshots" path lead to the decoy cl.json, so that a loader using the
    // working directory would be caught by CL turning up in the store.
    ASSERT_TRUE(QDir::setCurrent(sandbox.root()));
    QDir(sandbox.root()).mkpath(QStringLiteral("snapshots"));
    sandbox.writeFile(QStringLiteral("snapshots/cl.json"), chartPayload(80));

    ShellHost& w = launch();
    // Set after the launch and before the kicks, whose last step reads both values to choose the
    // notices.
    WorkspaceSession::of(w).backedUpWorkspaceVersion = 2;
    WorkspaceSession::of(w).openingHandoverBackedUp = true;
    w.deferStartupKicks();
    // Put back before the checks: a failing ASSERT leaves the test at once and would otherwise
    // keep later tests in the sandbox.
    QDir::setCurrent(cwd);

    // The file es.1d.json is found under ES with its bytes unchanged, while the unreadable nq.json
    // beside it leaves NQ empty and does not stop the load.
    EXPECT_EQ(SnapshotStore::instance().rawChartJson(QStringLiteral("ES"), QStringLiteral("tpo")), es);
    EXPECT_TRUE(SnapshotStore::instance().rawChartJson(QStringLiteral("NQ"), QStringLiteral("tpo")).isEmpty());
    EXPECT_TRUE(SnapshotStore::instance().rawChartJson(QStringLiteral("CL"), QStringLiteral("tpo")).isEmpty());
    // No event loop is needed here: showNoticesOnDesk tries once straight away, and this launch
    // registers no sign-in gate that could hold the notices back.
    EXPECT_EQ(toastsTitled(QStringLiteral("Previous workspace backed up")), 1);
    EXPECT_EQ(toastsTitled(QStringLiteral("The terminal now opens on a fixed desk")), 1);
    const auto entries = MessageLog::instance().entries();
    ASSERT_GE(entries.size(), 2);

    // The second run (a workspace import restores again) changes nothing.
    SnapshotStore::instance().clear();
    // The store was emptied first, so a second load would show as ES coming back.
    w.deferStartupKicks();
    EXPECT_TRUE(SnapshotStore::instance().rawChartJson(QStringLiteral("ES"), QStringLiteral("tpo")).isEmpty());
    EXPECT_EQ(toastsTitled(QStringLiteral("Previous workspace backed up")), 1);
}

TEST_F(StartupKicksWindowTest, TheRestoreQueuesTheKicksAndARestoreAgainOnlyLogs) {
    ShellHost& w = launch();
    // Still in time, because the queued kicks can't run before processEvents below.
    WorkspaceSession::of(w).backedUpWorkspaceVersion = 1;
    EXPECT_EQ(toastsTitled(QStringLiteral("Previous workspace backed up")), 0) << "nothing runs in the constructor";
    QApplication::processEvents();
    EXPECT_EQ(toastsTitled(QStringLiteral("Previous workspace backed up")), 1) << "the restore queued the kicks";
    // Queues the kicks a second time; they return at the done flag, before the notices are built.
    w.restoreWorkspaceSynchronous();
    QApplication::processEvents();
    EXPECT_EQ(toastsTitled(QStringLiteral("Previous workspace backed up")), 1) << "a second run only logs";
}

// A notice that sends the trader to a menu names the menu the entry really sits in: the
// backed-up desk once pointed at a "Workspace" menu the bar never had.
TEST_F(StartupKicksWindowTest, NoticesNameTheMenuThatHoldsRestorePreviousWorkspace) {
    // Built by hand because the menus too must be registered before the window is made.
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    registerMainWindowStartup(*core);
    menus::registerMenus(*core);
    window = testkit::makeShellWindow(core.get(), nullptr, false);
    ShellHost& w = *window;

    // Drops the ampersands that mark keyboard mnemonics, so that menu texts compare as the trader
    // reads them.
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QString holder;
    for (QAction* top : w.menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* entry : top->menu()->actions())
            if (plain(entry->text()) == QLatin1String("Restore Previous Workspace"))
                holder = plain(top->text());
    }
    ASSERT_FALSE(holder.isEmpty()) << "the menu bar has a Restore Previous Workspace entry";

    const QString entry = QStringLiteral(" \u25b8 Restore Previous Workspace");
    const QString path = holder + entry;
    int naming = 0;
    // Heal 0 leaves just the two notices that send the trader to the menu.
    for (const StartupNotice& n : startupNotices(0, 2, true)) {
        SCOPED_TRACE(n.title.toStdString());
        if (!n.message.contains(entry))
            continue;
        ++naming;
        // Each mention of the entry must have the right menu in front of it. With the entry under
        // Window, a text saying "Workspace ▸ Restore Previous Workspace" counts 1 against 0 and
        // fails.
        EXPECT_EQ(n.message.count(entry), n.message.count(path)) << n.message.toStdString();
    }
    // Without this count the loop would also pass if no notice named the entry at all.
    EXPECT_EQ(naming, 2) << "both the backed-up and the fixed-desk notice say how to get the desk back";
}

// A freshly launched window has a refetch pending. The first call clears that flag before it does
// its work, so the second returns without reaching the counter.
TEST_F(StartupKicksWindowTest, ASettledSignInRefetchesOnce) {
    ShellHost& w = launch();
    w.runAuthSettledRefetch();
    w.runAuthSettledRefetch();
    EXPECT_EQ(refetches, 1);
}

TEST_F(StartupKicksWindowTest, FirstLaunchWritesItsMarkOnceAndHooksReachTheWindow) {
    ShellHost& w = launch();
    QSettings settings;
    // Removes a mark left in the settings by earlier runs, so the value read below comes from this
    // call.
    settings.remove(QStringLiteral("prefs/has_launched_before"));
    w.maybeGreetOnFirstLaunch();
    EXPECT_EQ(settings.value(QStringLiteral("prefs/has_launched_before")).toBool(), true);
    // The text "yes" also reads as true but differs from a written boolean, so a second write
    // would show.
    settings.setValue(QStringLiteral("prefs/has_launched_before"), QStringLiteral("yes"));
    w.maybeGreetOnFirstLaunch();
    EXPECT_EQ(settings.value(QStringLiteral("prefs/has_launched_before")).toString(), QStringLiteral("yes"))
        << "a later launch does not write it again";

    FirstVoyageHooks hooks = buildFirstVoyageHooks(w);
    ASSERT_TRUE(hooks.speakLine);
    // Silences the engine first, so the line read back can only be the one spoken here.
    SquawkEngine::instance()->stopTalking();
    hooks.speakLine(QStringLiteral("Welcome aboard."));
    EXPECT_EQ(SquawkEngine::instance()->personaLineForTest(), QStringLiteral("Welcome aboard."))
        << "the tour speaks in the persona's voice";
    SquawkEngine::instance()->stopTalking();
    ASSERT_TRUE(hooks.accountReady);
    EXPECT_FALSE(hooks.accountReady()) << "no sign-in service: not ready";
    bool signedIn = false;
    // The callback holds the local flag by reference; changing the flag changes the service's
    // answer without setting the callback again.
    SignInService::of(*core).isSignedIn = [&signedIn] { return signedIn; };
    EXPECT_FALSE(hooks.accountReady()) << "nobody signed in";
    signedIn = true;
    EXPECT_TRUE(hooks.accountReady()) << "the service says someone is signed in";
    // Emptied because it refers to a local of this test, while the core lives on until TearDown.
    SignInService::of(*core).isSignedIn = {};
    // A hook may be empty when its target is not built, and calling an empty std::function throws,
    // so all are checked before use.
    ASSERT_TRUE(hooks.switchSymbol && hooks.deskSymbol && hooks.anchorFor && hooks.applyDeskPreset &&
                hooks.askForSymbol && hooks.chooseTheme);
    hooks.switchSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(hooks.deskSymbol(), QStringLiteral("NQ"));
    hooks.switchSymbol(QString());
    EXPECT_EQ(hooks.deskSymbol(), QStringLiteral("NQ")) << "an empty symbol changes nothing";
    QWidget* journal = hooks.anchorFor(QStringLiteral("journal"));
    ASSERT_NE(journal, nullptr) << "the key's dock is opened and its content handed over";
    // The anchor is the panel's content and not the dock widget around it.
    EXPECT_EQ(qobject_cast<ads::CDockWidget*>(journal), nullptr);
    EXPECT_EQ(hooks.anchorFor(QStringLiteral("no-such-panel-key")), nullptr);
}

} // namespace

namespace {

// Every launch hands the tour its hooks; the tour reads the first-launch mark before it is set.
TEST_F(StartupKicksWindowTest, EveryLaunchAsksTheTourWhichReadsTheMarkBeforeItIsWritten) {
    ShellHost& w = launch();
    QSettings settings;
    settings.remove(QStringLiteral("prefs/has_launched_before"));
    QList<bool> markSeen;
    QList<QString> symbolSeen;
    // The starter is kept for the whole process and captures this test's locals by reference, so
    // it has to be cleared again before the test ends.
    setFirstVoyageStarter([&](ShellHost& on, const FirstVoyageHooks& hooks) {
        EXPECT_EQ(&on, &w);
        // Read while the tour is being started: false on the first launch because the mark is
        // written after the starter returns, true on the second.
        markSeen << QSettings().value(QStringLiteral("prefs/has_launched_before"), false).toBool();
        symbolSeen << (hooks.deskSymbol ? hooks.deskSymbol() : QStringLiteral("<none>"));
    });
    w.maybeGreetOnFirstLaunch();
    w.maybeGreetOnFirstLaunch();
    setFirstVoyageStarter({});
    EXPECT_EQ(markSeen, (QList<bool>{false, true})) << "the second launch still asks the tour";
    EXPECT_EQ(symbolSeen.size(), 2);
    EXPECT_EQ(symbolSeen.first(), w.symbolBus()->symbol()) << "the hooks read this window's bus";
}

} // namespace

namespace {

// A notice about the trader's desk waits until the trader is on it: shown while the sign-in gate
// still stood over the window, a 4-s toast was gone before anybody could read it. Once the trader
// is signed in it shows, and stays until clicked.
TEST_F(StartupKicksWindowTest, ADeskNoticeWaitsForTheSignInAndStaysUntilRead) {
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    registerMainWindowStartup(*core);
    // Adds the gate that launch leaves out; it must be registered before the window is made.
    registerSignInGate(*core);
    bool signedIn = false;
    SignInService::of(*core).isSignedIn = [&] { return signedIn; };
    window = testkit::makeShellWindow(core.get(), nullptr, false);
    ShellHost& w = *window;
    WorkspaceSession::of(w).openingHandoverBackedUp = true;
    w.show();
    const QString title = QStringLiteral("The terminal now opens on a fixed desk");
    LoginGate* gate = signInGateOf(w);
    ASSERT_NE(gate, nullptr);
    // Waiting turns the event loop, so the queued kicks can run with the gate up and leave their
    // notice with the waiter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->isVisible(); }, 5000)) << "nobody signed in: the gate is up";
    QApplication::processEvents();
    EXPECT_FALSE(traderOnDesk(w));
    EXPECT_EQ(toastsTitled(title), 0) << "no notice behind the gate";
    EXPECT_TRUE(ToastManager::instance().cards().isEmpty());

    // The signal carries no value, so the flag must already be true when listeners ask the
    // service.
    signedIn = true;
    emit SignInService::of(*core).signedInChanged();
    // Needs a wait because the notice is retried a turn after the signal, once the gate has
    // hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toastsTitled(title) == 1; }, 5000)) << "shown once on the desk";
    EXPECT_FALSE(gate->isVisible());
    const QList<ToastWidget*> cards = ToastManager::instance().cards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards.first()->untilRead()) << "no timer takes it away";
    // A wrapping label that needs more height than it has would cut off the end of the notice.
    for (const QLabel* label : cards.first()->findChildren<QLabel*>())
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "its whole text shows";
    QTest::mouseClick(cards.first(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToastManager::instance().cards().isEmpty(); }, 5000)) << "read: gone";
    // The waiter marked itself done and went after showing, so another sign-in signal finds
    // nothing left to show.
    emit SignInService::of(*core).signedInChanged();
    QApplication::processEvents();
    EXPECT_EQ(toastsTitled(title), 1) << "and never again";
}

} // namespace
