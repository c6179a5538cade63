// The command registry and its use history against real settings and a real history file in
// a sandbox, with the history's clock pinned.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sys/resource.h>

#include <csignal>

#include "Sandbox.h"
#include "core/Logging.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandRegistry.h"

using namespace quorvane;

namespace {

// 24 * 60 * 60 * 1000 milliseconds, used below to turn an age in days into a clock setting.
constexpr int64_t kDay = 86400000;
constexpr int64_t kNow = 1780000000000;

// The last member, the action, is left empty, so a test that wants to see a command run has to set
// it before registering. The shortcut stands for the default one, which settings may override.
Command cmd(const char* id, const char* title, const char* category, const char* shortcut = "") {
    return Command{
        QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(category), QString::fromUtf8(shortcut), {}};
}

QStringList ids(const QList<Command>& list) {
    QStringList out;
    for (const Command& c : list)
        out << c.id;
    return out;
}

// Registry and history are process-wide instances, so what one test leaves behind would show up in
// the next. The fixture therefore empties both on the way in and on the way out, and points the
// history at a file in the test's own sandbox.
class CommandRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg().clearForTest();
        // clear() drops only what is in memory: tests below call clear() and then load() to prove
        // that a count came back from the file.
        freq().clear();
        freq().setFilePathForTest(sandbox.path(QStringLiteral("data/command_frecency.json")));
        // The lambda reads the member at each call, so a test moves time simply by assigning to
        // now. It holds a pointer to this fixture, which is why TearDown has to take the clock
        // away before the fixture is destroyed.
        freq().setClock([this] { return now; });
    }
    void TearDown() override {
        reg().clearForTest();
        freq().clear();
        freq().setClock({});
        freq().setFilePathForTest({});
    }
    static CommandRegistry& reg() { return CommandRegistry::instance(); }
    static CommandFrecency& freq() { return CommandFrecency::instance(); }

    testkit::Sandbox sandbox;
    int64_t now = kNow;
};

} // namespace

// Registering an id a second time replaces the first entry instead of adding one, and exec()
// finishes the action before it emits commandExecuted. Both the action and the slot append to one
// list, so the list shows their order.
TEST_F(CommandRegistryTest, RegisterReplacesExecRunsThenSignals) {
    int runs = 0;
    QStringList order;
    Command a = cmd("app.one", "App: First", "App");
    reg().registerCommand(a);
    a.title = QStringLiteral("App: Second");
    a.action = [&] {
        ++runs;
        order << QStringLiteral("action");
    };
    reg().registerCommand(a);
    ASSERT_EQ(reg().all().size(), 1);
    EXPECT_EQ(reg().all().first().title, "App: Second");

    QSignalSpy spy(&reg(), &CommandRegistry::commandExecuted);
    // The receiver is the registry itself, which outlives this test, while the lambda refers to a
    // local list. The connection would not end with the test, hence the explicit disconnect at the
    // bottom. The spy is a separate receiver and is not touched by that disconnect.
    QObject::connect(&reg(), &CommandRegistry::commandExecuted, &reg(),
                     [&](const QString&) { order << QStringLiteral("signal"); });
    EXPECT_FALSE(reg().exec(QStringLiteral("app.missing")));
    EXPECT_EQ(spy.count(), 0) << "an unknown id emits nothing";
    EXPECT_TRUE(reg().exec(QStringLiteral("app.one")));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(order, (QStringList{"action", "signal"}));

    reg().registerCommand(cmd("app.empty", "App: Nothing", "App"));
    EXPECT_TRUE(reg().exec(QStringLiteral("app.empty"))) << "an empty action still counts as run";
    // Two emissions by now: one for app.one and one for app.empty. The unknown id added none, so
    // index 1 is the empty command, and its first argument is the id.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), "app.empty");

    // The return value says whether something was removed, so the same call gives true and then
    // false.
    EXPECT_TRUE(reg().unregister(QStringLiteral("app.empty")));
    EXPECT_FALSE(reg().unregister(QStringLiteral("app.empty")));
    QObject::disconnect(&reg(), &CommandRegistry::commandExecuted, &reg(), nullptr);
}

// Commands are registered out of order on purpose. The expected list goes by category, then by
// title: within Panels, "Macro: ..." precedes "Options: ...", "Panels: Other" and "Panels: Upper",
// whatever the ids are. The lower-case category misc comes last, where a case-blind sort would
// have put it right after App.
TEST_F(CommandRegistryTest, DisplayOrderAndPanelScope) {
    reg().registerCommand(cmd("view.b", "View: B", "View"));
    reg().registerCommand(cmd("table.a", "Table: Z", "Table"));
    reg().registerCommand(cmd("app.z", "App: Z", "App"));
    reg().registerCommand(cmd("app.a", "App: A", "App"));
    reg().registerCommand(cmd("misc.x", "misc: x", "misc"));
    reg().registerCommand(cmd("view.panel.gex", "Options: Toggle GEX", "Panels"));
    reg().registerCommand(cmd("view.panel.menu.credit", "Macro: Toggle Credit", "Panels"));
    reg().registerCommand(cmd("View.Panel.upper", "Panels: Upper", "Panels"));
    reg().registerCommand(cmd("panel.other", "Panels: Other", "Panels"));

    EXPECT_EQ(ids(reg().all()), (QStringList{"app.a", "app.z", "view.panel.menu.credit", "view.panel.gex",
                                             "panel.other", "View.Panel.upper", "table.a", "view.b", "misc.x"}));
    // Panel scope goes by the id and not by the category. All four commands here have the category
    // Panels, but only ids that start with exactly "view.panel." count; "View.Panel.upper" fails
    // on case and "panel.other" on the prefix.
    EXPECT_EQ(ids(reg().allInScope(SearchScope::Panels)), (QStringList{"view.panel.menu.credit", "view.panel.gex"}));
}

// An override is stored under "hotkeys/" plus the command id. Three states must stay apart: no key
// means the default, a key with text replaces it, and a key with empty text removes the shortcut.
TEST_F(CommandRegistryTest, ShortcutOverrides) {
    const Command c = cmd("app.commandLine", "App: Command line", "App", "Ctrl+L");
    const Command other = cmd("app.other", "App: Other", "App", "ctrl+k");
    EXPECT_EQ(CommandRegistry::effectiveShortcut(other), "ctrl+k") << "the default is not normalised";
    {
        QSettings s;
        s.setValue(QStringLiteral("hotkeys/app.commandLine"), QStringLiteral("  ctrl+shift+l  "));
    }
    // The stored text is trimmed and put into the usual key spelling, so "  ctrl+shift+l  " reads
    // as "Ctrl+Shift+L". A default is returned just as it was registered.
    EXPECT_EQ(CommandRegistry::effectiveShortcut(c), "Ctrl+Shift+L");
    QHash<QString, QString> overrides = CommandRegistry::shortcutOverrides();
    EXPECT_EQ(overrides.value(QStringLiteral("app.commandLine")), "Ctrl+Shift+L");
    // The two-argument form looks in a map that was read once. An id that is not in the map falls
    // back to its default, as in the form that reads settings itself.
    EXPECT_EQ(CommandRegistry::effectiveShortcut(other, overrides), "ctrl+k");
    {
        QSettings s;
        s.setValue(QStringLiteral("hotkeys/app.commandLine"), QString());
    }
    EXPECT_EQ(CommandRegistry::effectiveShortcut(c), "") << "present and empty means no shortcut";
    overrides = CommandRegistry::shortcutOverrides();
    // QHash::value() gives an empty string for a missing key too, so only contains() can show that
    // the empty override made it into the map. Were it dropped there, the next lookup would fall
    // back to Ctrl+L.
    ASSERT_TRUE(overrides.contains(QStringLiteral("app.commandLine")));
    EXPECT_EQ(CommandRegistry::effectiveShortcut(c, overrides), "");
}

// The rows fit a count that fades by a tenth a day, e = uses * 0.9^days, turned into a boost of e
// / (e + 4). Four uses today give 4 / 8 = 0.5. Four uses a week ago give e = 4 * 0.478 = 1.913 and
// 1.913 / 5.913 = 0.3235. The boost therefore stays below 1 however often a command is used.
TEST_F(CommandRegistryTest, BoostFollowsCountAndAge) {
    struct Row {
        int uses;
        int64_t daysAgo;
        double boost;
    };
    const Row rows[] = {{1, 0, 0.2}, {4, 0, 0.5}, {10, 0, 0.7142857}, {4, 7, 0.3235}, {10, 30, 0.0956}};
    for (const Row& r : rows) {
        // Without this the uses of the row before would add to the same id.
        freq().clear();
        // The uses are recorded with the clock set back, and the boost is then asked for at kNow,
        // so the age comes only from the difference between the two.
        now = kNow - r.daysAgo * kDay;
        for (int i = 0; i < r.uses; ++i)
            freq().recordUse(QStringLiteral("x"));
        EXPECT_NEAR(freq().boost(QStringLiteral("x"), kNow), r.boost, 5e-4) << r.uses << " uses " << r.daysAgo;
    }
    // The last row left ten uses dated 30 days before kNow. Asking at 90 days before kNow puts
    // them 60 days in the future; the age is held at zero, so the result is the undecayed 10 / 14
    // and not something larger.
    EXPECT_NEAR(freq().boost(QStringLiteral("x"), kNow - 90 * kDay), 10.0 / 14.0, 1e-9) << "future use is 0 days";
    EXPECT_EQ(freq().boost(QStringLiteral("never"), kNow), 0.0);
}

// The timeline is b at +0, a and c at +5, b again at +10. The second use moves b to the front, and
// a and c share a time, so their ids decide. The empty id is ignored, which is why it is absent
// from a list that had room for 16.
TEST_F(CommandRegistryTest, UsesPersistAndTopRecentOrders) {
    freq().recordUse(QStringLiteral("b"));
    now += 5;
    freq().recordUse(QStringLiteral("a"));
    freq().recordUse(QStringLiteral("c"));
    now += 5;
    freq().recordUse(QStringLiteral("b"));
    freq().recordUse(QString());
    EXPECT_EQ(freq().topRecent(16), (QStringList{"b", "a", "c"})) << "equal times by id";
    EXPECT_EQ(freq().topRecent(1), (QStringList{"b"}));

    // Nothing calls save() here: recordUse() has already written the file, and emptying memory
    // first makes sure that the values checked next were read from disk.
    freq().clear();
    freq().load();
    EXPECT_EQ(freq().entry(QStringLiteral("b")).count, 2u);
    EXPECT_EQ(freq().entry(QStringLiteral("b")).lastUsedMs, kNow + 10);
    const QByteArray text = testkit::Sandbox::readFile(freq().filePath());
    // These two checks depend on the layout of the file as well as its content: there is a space
    // after each colon.
    EXPECT_TRUE(text.contains("\"version\": 1")) << text.constData();
    EXPECT_TRUE(text.contains("\"count\": 2")) << text.constData();
}

TEST_F(CommandRegistryTest, TornOrForeignFilesLoadEmptyAndNextWriteWins) {
    const char* files[] = {
        "{\"version\":1,\"commands\":{\"a\":{\"count\":3,",
        "[1,2,3]",
        "{\"version\":1,\"commands\":[{\"count\":3}]}",
        "",
    };
    // Unreadable files are set aside in the app's local data folder, which has to be the same
    // folder as the sandbox's data/ for the listing to find them.
    const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    const auto keptAside = [&] {
        QList<QByteArray> kept;
        for (const QString& name : data.entryList({QStringLiteral("command_frecency.unreadable-*")}, QDir::Files))
            kept << testkit::Sandbox::readFile(data.filePath(name));
        return kept;
    };
    for (const char* body : files) {
        // Puts an entry in memory, so that an empty result after load() shows that a failed read
        // discards old content and does not leave it standing. It has to come before writeFile(),
        // because recording a use writes the history file itself.
        freq().recordUse(QStringLiteral("stale"));
        sandbox.writeFile(QStringLiteral("data/command_frecency.json"), QByteArray(body));
        // Copies from earlier rounds stay in the folder, so the empty file is judged by an
        // unchanged number and not by there being none.
        const qsizetype keptBefore = keptAside().size();
        freq().load();
        EXPECT_TRUE(freq().topRecent(10).isEmpty()) << body;
        // The history the next use writes over is the trader's, kept as it was first.
        if (*body)
            EXPECT_TRUE(keptAside().contains(QByteArray(body))) << body;
        else
            EXPECT_EQ(keptAside().size(), keptBefore) << "an empty file holds no history to keep";
        // The first use after a bad load has to leave a good file. Clearing and loading again
        // shows that it holds this one id and nothing of the bad body.
        freq().recordUse(QStringLiteral("fresh"));
        freq().clear();
        freq().load();
        EXPECT_EQ(freq().topRecent(10), (QStringList{"fresh"})) << body;
    }
    sandbox.writeFile(QStringLiteral("data/command_frecency.json"),
                      R"({"commands":{"late":{"count":1,"lastUsedMs":50},"nolast":{"count":2},
                         "neg":{"count":-4,"lastUsedMs":"x"}}})");
    freq().load();
    // A missing version does not stop the load. A missing time reads as 0, so "nolast" sorts after
    // "late" with its 50. An entry with a negative count is dropped, and asking for it gives the
    // same zero count as an unknown id.
    EXPECT_EQ(freq().topRecent(10), (QStringList{"late", "nolast"}));
    EXPECT_EQ(freq().entry(QStringLiteral("nolast")).lastUsedMs, 0);
    EXPECT_EQ(freq().entry(QStringLiteral("neg")).count, 0u);
}

// A store grown without end (ids of commands long gone, a foreign file) is rewritten after every
// use, inside the run of each command: the store keeps the most recent ids up to its limit and
// reads a file only up to its size limit, so a hotkey never waits on megabytes being written.
TEST_F(CommandRegistryTest, AGrownOrOversizedHistoryIsBoundedAndOnlyTheOldestGo) {
    // With 904 ids too many, exactly c00000 to c00903 have to go, and c00904 is the oldest that
    // stays. The times rise with the index and end at kNow - 1, so a use recorded at kNow is newer
    // than the whole file.
    const qsizetype over = kMaxFrecencyEntries + 904;
    const auto idOf = [](qsizetype i) { return QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')); };
    QByteArray body = "{\"version\":1,\"commands\":{";
    for (qsizetype i = 0; i < over; ++i)
        body += (i ? "," : "") + QStringLiteral("\"%1\":{\"count\":3,\"lastUsedMs\":%2}").arg(idOf(i)).arg(kNow - over + i).toUtf8();
    body += "}}";
    // Guards the set-up: the body has to pass the size limit, or the checks below would see an
    // unread file instead of a trimmed one.
    ASSERT_LT(body.size(), kMaxFrecencyFileBytes);
    sandbox.writeFile(QStringLiteral("data/command_frecency.json"), body);
    freq().load();
    // Asks for more ids than may survive, so the size returned is that of the store and not that
    // of the request.
    EXPECT_EQ(freq().topRecent(int(over)).size(), kMaxFrecencyEntries);
    EXPECT_EQ(freq().entry(idOf(903)).count, 0u) << "the oldest went";
    EXPECT_EQ(freq().entry(idOf(904)).count, 3u);
    EXPECT_EQ(freq().topRecent(2), (QStringList{idOf(over - 1), idOf(over - 2)}));

    // A new id takes the place of the one used longest ago; the file holds the limit.
    freq().recordUse(QStringLiteral("fresh"));
    EXPECT_EQ(freq().entry(idOf(904)).count, 0u);
    EXPECT_EQ(freq().entry(QStringLiteral("fresh")).count, 1u);
    freq().clear();
    freq().load();
    EXPECT_EQ(freq().topRecent(int(over)).size(), kMaxFrecencyEntries);
    EXPECT_EQ(freq().topRecent(1), QStringList{QStringLiteral("fresh")});

    // A file beyond the size limit is not read; the next use starts a small history over it.
    QByteArray huge = "{\"version\":1,\"commands\":{\"big\":{\"count\":1,\"lastUsedMs\":1}},\"pad\":\"";
    // The padding sits in an extra string member, so the document is still well formed and "big"
    // would load if it were read. An empty result can then only come from the size limit.
    huge += QByteArray(kMaxFrecencyFileBytes, 'x') + "\"}";
    sandbox.writeFile(QStringLiteral("data/command_frecency.json"), huge);
    freq().load();
    EXPECT_TRUE(freq().topRecent(10).isEmpty());
    freq().recordUse(QStringLiteral("after"));
    EXPECT_LT(QFileInfo(freq().filePath()).size(), 1024);
}

// Changing the path leaves memory alone, so the second use counts up to 2 although no file can
// take it. save() reports the failure, and the file at the first path keeps its bytes.
TEST_F(CommandRegistryTest, FailedWriteKeepsMemoryAndPreviousFile) {
    freq().recordUse(QStringLiteral("kept"));
    const QString good = freq().filePath();
    const QByteArray before = testkit::Sandbox::readFile(good);
    // A path whose folder is a file: the save-file cannot be created.
    sandbox.writeFile(QStringLiteral("blocker"), "x");
    freq().setFilePathForTest(sandbox.path(QStringLiteral("blocker/command_frecency.json")));
    freq().recordUse(QStringLiteral("kept"));
    EXPECT_FALSE(freq().save());
    EXPECT_EQ(freq().entry(QStringLiteral("kept")).count, 2u);
    EXPECT_EQ(testkit::Sandbox::readFile(good), before);
}

// For a limit of 8 only the 16 most recently used ids are looked at, c19 down to c04. Five of
// those are not registered, which leaves eleven, and the first eight run from c18 to c07. The
// scope is applied as well: no id here is a panel, so that list is empty.
TEST_F(CommandRegistryTest, RecentCommandsSkipUnregisteredWithinTwiceTheLimit) {
    // 20 used ids, newest "c19"; c19, c17, c15, c13, c11 are no longer registered.
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
        now = kNow + i;
        freq().recordUse(id);
        if (!(i % 2 == 1 && i >= 11))
            reg().registerCommand(Command{id, id, QStringLiteral("C"), {}, {}});
    }
    const QStringList got = ids(reg().recentCommands(8, SearchScope::All));
    EXPECT_EQ(got, (QStringList{"c18", "c16", "c14", "c12", "c10", "c09", "c08", "c07"}));
    for (const QString& id : got)
        EXPECT_GE(id.mid(1).toInt(), 4) << "only from the 16 newest";
    EXPECT_TRUE(reg().recentCommands(8, SearchScope::Panels).isEmpty());
}

TEST_F(CommandRegistryTest, AShortWriteNeverReplacesTheHistory) {
    for (int i = 0; i < 20; ++i)
        freq().recordUse(QStringLiteral("command.number%1").arg(i));
    const QByteArray before = testkit::Sandbox::readFile(freq().filePath());
    // The file has to be longer than the limit set below, or the write would succeed and prove
    // nothing.
    ASSERT_GT(before.size(), 256);
    // The file-size limit stops the write part-way, even for root.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Once it is ignored, a write past the limit
    // fails with an error that the store can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    tight.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    freq().recordUse(QStringLiteral("command.number0"));
    // The result is kept and checked later, because the limit holds for the whole process,
    // including test output sent to a file. Limit and handler are put back before the first
    // expectation.
    const bool saved_ok = freq().save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // Whatever the log tried to write under the limit failed too; it starts afresh.
    shutdownLogging();
    EXPECT_FALSE(saved_ok);
    // The interrupted write never reached the real file, which still has one use of
    // command.number0, while memory has counted the second.
    EXPECT_EQ(testkit::Sandbox::readFile(freq().filePath()), before);
    EXPECT_EQ(freq().entry(QStringLiteral("command.number0")).count, 2u);
}
