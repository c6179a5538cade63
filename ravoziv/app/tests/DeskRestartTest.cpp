// The trader's desk across real restarts of the terminal executable on one settings store:
// a desk with a ladder, a tab behind it and a floating chart is on the store; a terminal
// starts on it, runs past the sliver sweep and an autosave, and is ended by SIGTERM (a logout
// of the machine); a second terminal starts on what the first left, runs as long and quits.
// After each run the store must hold the same open panels, floating windows (their docks
// and rectangles) and window geometry.
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ChildSignal.h"
#include "ShellWindows.h"
#include "TerminalProcess.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"
#include "trading/risk/RiskLockout.h"

using namespace quorvane;
using namespace quorvane::apptest;
using quorvane::testkit::TerminalFixture;

namespace {

// What a restart must give back.
struct Desk {
    std::string openPanels;                  // sorted, comma-separated
    QList<QPair<QStringList, QRect>> floats; // docks and rectangle of each visible floating window
    QRect mainGeometry;
    int writeGeneration = 0;
};

QRect decodedGeometry(const QByteArray& bytes) {
    QWidget probe;
    probe.restoreGeometry(bytes);
    return probe.geometry();
}

Desk deskOf(QSettings& store) {
    Desk d;
    QStringList open = store.value(QStringLiteral("workspace/open_panels_visible")).toStringList();
    open.sort();
    d.openPanels = open.join(QLatin1Char(',')).toStdString();
    for (const WallFloatRecord& r :
         workspace::parseFloatScreens(store.value(QStringLiteral("shell/floatScreens")).toString()))
        if (r.visible)
            d.floats.append({r.docks, r.geometry});
    d.mainGeometry = decodedGeometry(store.value(QStringLiteral("shell/mainGeometry")).toByteArray());
    d.writeGeneration = store.value(QStringLiteral("shell/wsWriteGen")).toInt();
    return d;
}

bool waitForLogCount(const char* text, int count, int timeoutMs = kTerminalDeadlineMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (terminalLog().count(text) >= count)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void expectSameDesk(const Desk& got, const Desk& want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(got.openPanels, want.openPanels);
    ASSERT_EQ(got.floats.size(), want.floats.size()) << "a floating window did not come back";
    for (qsizetype i = 0; i < want.floats.size(); ++i) {
        EXPECT_EQ(got.floats[i].first, want.floats[i].first);
        EXPECT_EQ(got.floats[i].second, want.floats[i].second);
    }
    EXPECT_EQ(got.mainGeometry, want.mainGeometry);
}

class DeskRestart : public TerminalFixture {
protected:
    // The desk a trader arranged in an earlier run, as that run saved it, put on the
    // terminal's own settings file; returns what a restart must give back. The run is a new
    // trader's first start: they put away what it greeted them with, choose in the preferences
    // to have their own desk back at each start, and arrange it.
    // The arrangement is the same in every case, so it is made once and put on each case's
    // own store.
    Desk seedDesk() {
        static std::optional<std::pair<Desk, QMap<QString, QVariant>>> made;
        if (!made) {
            const Desk want = arrangeDesk();
            made.emplace(want, seeded);
        }
        seeded = made->second;
        putSeededDesk();
        return made->first;
    }
    Desk arrangeDesk() {
        Desk want;
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> wOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& w = *wOwner;
        w.show();
        QCoreApplication::processEvents();
        ads::CDockManager* manager = w.dockManager();
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        w.dispatchOpenPanel(QStringLiteral("domV2"));
        w.dispatchOpenPanel(QStringLiteral("sessionStats"));
        w.dispatchOpenPanel(QStringLiteral("journal"));
        ads::CDockWidget* ladder = manager->findDockWidget(QStringLiteral("dom-v2-panel"));
        ads::CDockWidget* journal = manager->findDockWidget(QStringLiteral("journal-board-panel"));
        if (!ladder || !journal)
            return want;
        // The journal waits as a tab behind the ladder: a tab never laid out is no sliver.
        manager->addDockWidgetTabToArea(journal, ladder->dockAreaWidget());
        ladder->setAsCurrentTab();
        ads::CDockWidget* chart = workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("GC"),
                                                           QStringLiteral("chartV3extra#2"));
        ads::CFloatingDockContainer* floating = manager->addDockWidgetFloating(chart);
        floating->setGeometry(QRect(60, 80, 420, 310));
        floating->show();
        QCoreApplication::processEvents();
        if (!workspace::persistWorkspace(w, true))
            return want;
        QSettings mine;
        want = deskOf(mine);
        for (const QString& key : mine.allKeys())
            seeded.insert(key, mine.value(key));
        w.hide();
        return want;
    }
    // The seeded desk back on the terminal's store, as the trader left it.
    void putSeededDesk() {
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        for (auto it = seeded.cbegin(); it != seeded.cend(); ++it)
            theirs.setValue(it.key(), it.value());
        theirs.sync();
    }
    QMap<QString, QVariant> seeded;
};

TEST_F(DeskRestart, TheDeskSurvivesSigtermAndQuitAcrossTwoStarts) {
    const Desk want = seedDesk();
    ASSERT_NE(want.openPanels.find("journal"), std::string::npos);
    ASSERT_NE(want.openPanels.find("domV2"), std::string::npos);
    ASSERT_EQ(want.floats.size(), 1) << QSettings(terminalSettingsPath(), QSettings::IniFormat)
                                            .value(QStringLiteral("shell/floatScreens"))
                                            .toString()
                                            .toStdString();

    const QProcessEnvironment env =
        terminalEnvironment("offscreen", {{"QUORVANE_AUTOSAVE_MS", QStringLiteral("1500")}});

    // First start: past the sweep and an autosave, then the machine logs the trader out.
    QProcess first;
    startTerminal(first, env);
    ASSERT_TRUE(first.waitForStarted(kTerminalDeadlineMs));
    ASSERT_TRUE(waitForLogCount(kRestoreSettledLine, 1) && waitForLogCount("Workspace auto-saved", 1))
        << terminalLog().constData();
    ASSERT_TRUE(testkit::signalChild(first, SIGTERM));
    const ProcessResult firstEnd = finishTerminal(first);
    EXPECT_EQ(firstEnd.exitCode, 0) << "SIGTERM ends the terminal through its quit path";
    EXPECT_TRUE(terminalLog().contains("SIGTERM received — quitting through the normal quit path"));
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        const Desk got = deskOf(store);
        expectSameDesk(got, want, "after the first start and SIGTERM");
        EXPECT_GT(got.writeGeneration, want.writeGeneration) << "the quit wrote the desk";
    }

    // Second start on what the first left: the same desk, quit once it came to rest and
    // saved once more.
    const ProcessResult second =
        runTerminalUntilLogged(env, {kRestoreSettledLine, "Workspace auto-saved"}, QuitBy::Channel);
    EXPECT_EQ(second.exitCode, 0) << terminalLog().constData();
    EXPECT_TRUE(terminalLog().contains("activation channel: graceful quit requested"));
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        expectSameDesk(deskOf(store), want, "after the second start and quit");
    }
    EXPECT_FALSE(terminalLog().contains("bootRestore: swept")) << terminalLog().constData();
}

} // namespace

namespace {

// Rewrites every "Sizes" list of the stored dock state with `sizes` (or the whole state with
// `replacement` when given), as a hand-edited or damaged settings file would hold it. With
// `perChild` the lists get that many entries for each child of their splitter instead of one;
// `rewrite`, when given, edits the state's text after that.
void damageStoredDockState(const std::function<QString(int)>& sizes, const QByteArray& replacement = {},
                           double perChild = 1.0, const std::function<QString(QString)>& rewrite = {}) {
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    // Written behind the guard, as an import writes it: no second copy holds another state.
    workspace::forgetSecondCopy(store);
    if (!replacement.isEmpty()) {
        store.setValue(QStringLiteral("shell/dockState"), replacement);
        return;
    }
    const QByteArray blob = store.value(QStringLiteral("shell/dockState")).toByteArray();
    QString xml = QString::fromUtf8(blob.startsWith("<?xml") ? blob : qUncompress(blob));
    int at = 0;
    for (int n = 0; sizes; ++n) {
        at = xml.indexOf(QLatin1String("<Sizes>"), at);
        if (at < 0)
            break;
        const int end = xml.indexOf(QLatin1String("</Sizes>"), at);
        const int children = int(xml.mid(at + 7, end - at - 7).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        const int count = std::max(1, int(children * perChild));
        QString text;
        for (int k = 0; k < count; ++k)
            text += (k == 0 ? sizes(n) : QStringLiteral("300")) + QLatin1Char(' ');
        xml.replace(at + 7, end - at - 7, text);
        at = end;
    }
    if (rewrite)
        xml = rewrite(xml);
    store.setValue(QStringLiteral("shell/dockState"), qCompress(xml.toUtf8(), 9));
}

} // namespace

// A stored dock state the docking library would crash on (negative or huge sizes), read for
// ever ("nan", "inf") or stall on (50 MB): the terminal starts, says what it did, and runs.
TEST_F(DeskRestart, AHostileStoredDockStateIsRepairedOrRefusedAtARealStart) {
    struct Case {
        const char* name;
        std::function<QString(int)> sizes;
        QByteArray replacement;
        const char* logLine;
        double perChild = 1.0;
        std::function<QString(QString)> rewrite;
    };
    const char* const hostile[] = {"-1", "-2147483648", "2000000000", "nan", "inf"};
    const auto whole = [](int) { return QStringLiteral("500"); };
    const char* const miscounted = "splitter(s) listed a count or a number of sizes other than the panels they hold";
    const Case cases[] = {
        {"out of range", [&](int n) { return QString::fromLatin1(hostile[n % 3]); }, {}, "dock state repaired"},
        {"no number", [&](int n) { return QString::fromLatin1(hostile[3 + n % 2]); }, {}, "dock state repaired"},
        {"50 MB",
         {},
         QByteArray("<?xml version=\"1.0\"?>") + QByteArray(50 * 1024 * 1024, ' '),
         "bytes refused (more than"},
        // Lists of sound numbers, but not one per child: three for two, six for two, one for two.
        {"3 for 2", whole, {}, miscounted, 1.5},
        {"6 for 2", whole, {}, miscounted, 3.0},
        {"1 for 2", whole, {}, miscounted, 0.5},
        // No splitter says which way it splits: the library fails them after making their areas.
        {"no orientation",
         {},
         {},
         "the panels they hold, or no orientation",
         1.0,
         [](QString xml) { return xml.remove(QRegularExpression(QStringLiteral(" Orientation=\"[^\"]*\""))); }},
        // Every area holds one more element after its docks: the library steps into it and reads
        // the rest of the state a level off.
        {"an element in each area",
         {},
         {},
         "inside a panel area that name no panel dropped",
         1.0,
         [](QString xml) { return xml.replace(QLatin1String("</Area>"), QLatin1String("<Note/></Area>")); }},
    };
    const Desk want = seedDesk();
    ASSERT_NE(want.openPanels.find("domV2"), std::string::npos);
    const QProcessEnvironment env = terminalEnvironment("offscreen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        damageStoredDockState(c.sizes, c.replacement, c.perChild, c.rewrite);
        const qsizetype before = terminalLog().count(c.logLine);
        const ProcessResult run = runTerminalUntilLogged(env);
        EXPECT_EQ(run.exitCode, 0) << "the start neither crashed nor hung";
        EXPECT_EQ(terminalLog().count(c.logLine), before + 1) << terminalLog().right(3000).constData();
        // The panels of the desk are there, whatever became of their arrangement (a refused
        // layout opens the default one, which shows the order-flow tabs as well).
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        const QString got = QString::fromStdString(deskOf(store).openPanels);
        for (const QString& panel : QString::fromStdString(want.openPanels).split(QLatin1Char(',')))
            EXPECT_TRUE(got.split(QLatin1Char(',')).contains(panel))
                << panel.toStdString() << " in " << got.toStdString();
        // The next case starts from the desk as the trader had it.
        putSeededDesk();
    }
}

// The settings file cut short after a run (the machine lost power while it was written):
// the next start takes the desk from the second copy that every commit leaves beside it.
TEST_F(DeskRestart, ASettingsFileCutShortIsHealedFromTheSecondCopyAtTheNextStart) {
    const Desk want = seedDesk();
    ASSERT_EQ(want.floats.size(), 1);
    const QProcessEnvironment env = terminalEnvironment("offscreen");
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0);
    ASSERT_TRUE(QFile::exists(terminalSettingsPath() + QStringLiteral(".committed")));
    {
        QFile conf(terminalSettingsPath());
        ASSERT_TRUE(conf.open(QIODevice::ReadWrite));
        ASSERT_TRUE(conf.resize(conf.size() / 3));
    }
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0);
    EXPECT_EQ(terminalLog().count("restored it from the second copy"), 1) << terminalLog().constData();
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    expectSameDesk(deskOf(store), want, "after the start on the cut file");
}

// The settings file overwritten with another program's bytes (or a block of zeros after a power
// cut): the desk comes back from the second copy, and the damaged file is kept unchanged beside
// it, since Qt keeps only what it can parse and writes that back at the first save.
TEST_F(DeskRestart, ADamagedSettingsFileIsKeptAsideUnchangedWhileTheDeskComesFromTheSecondCopy) {
    const Desk want = seedDesk();
    const QProcessEnvironment env = terminalEnvironment("offscreen");
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0);
    QByteArray garbage;
    quint32 x = 2463534242u; // a fixed xorshift run: the same bytes every time
    for (int i = 0; i < 4096; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        garbage.append(static_cast<char>(x & 0xff));
    }
    {
        QFile conf(terminalSettingsPath());
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(conf.write(garbage), garbage.size());
    }
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0);
    const QByteArray log = terminalLog();
    EXPECT_EQ(log.count("restored it from the second copy"), 1) << log.right(3000).constData();
    EXPECT_EQ(log.count("holds bytes no settings file holds (damaged?), so it was kept unchanged as"), 1)
        << log.right(3000).constData();
    EXPECT_EQ(testkit::Sandbox::readFile(terminalSettingsPath() + QStringLiteral(".rejected")), garbage);
    // The morning packet's mark of today went with the file (it is no part of the desk): on a
    // weekday the packet opens itself once more, on top of the desk.
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    const Desk got = deskOf(store);
    QStringList open = QString::fromStdString(got.openPanels).split(QLatin1Char(','));
    open.removeAll(QStringLiteral("morningPacket"));
    EXPECT_EQ(open.join(QLatin1Char(',')).toStdString(), want.openPanels);
    EXPECT_EQ(got.floats, want.floats) << "the floating window came back";
    // The next start reads the file the terminal wrote: nothing more is set aside.
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0);
    EXPECT_EQ(terminalLog().count("holds bytes no settings file holds"), 1) << terminalLog().right(3000).constData();
}

// The settings file replaced by a link to something that never ends (or grown past any desk): Qt would read it
// without end at the first QSettings. The start sets it aside unread and says so; the desk
// comes back from the second copy, and so do the safety decisions that went with the file:
// the agreement is not asked again (offscreen its dialog would wait for ever), the risk limits
// hold and a lock-out in force today is in force again.
TEST_F(DeskRestart, ASettingsFileThatIsADeviceIsSetAsideAndKeepsTheDeskLicenceAndLockOutAtARealStart) {
    const Desk want = seedDesk();
    ASSERT_EQ(want.floats.size(), 1);
    const QString tradeDay =
        RiskLockout::futuresTradeDayFor(QDateTime::currentMSecsSinceEpoch()).toString(Qt::ISODate);
    const QMap<QString, QVariant> safety{{QStringLiteral("risk/daily_loss_limit"), 750.0},
                                         {QStringLiteral("risk/max_order_qty"), 3},
                                         {QStringLiteral("risk/max_position_qty"), 6},
                                         {QStringLiteral("risk/lockout_trade_day"), tradeDay},
                                         {QStringLiteral("brokerHosts/tastytrade"), QStringLiteral("127.0.0.1:9")}};
    {
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        for (auto it = safety.cbegin(); it != safety.cend(); ++it)
            theirs.setValue(it.key(), it.value());
    }
    const QProcessEnvironment env = terminalEnvironment("offscreen");
    const char* const agreementShown = "EULA: the agreement (version";
    const char* const lockedAtBoot = "fromBoot=true";
    ASSERT_EQ(runTerminalUntilLogged(env).exitCode, 0) << terminalLog().right(3000).constData();
    ASSERT_EQ(terminalLog().count(lockedAtBoot), 1) << "the lock-out in force was taken up at the start";
    ASSERT_TRUE(QFile::exists(terminalSettingsPath() + QStringLiteral(".committed")));
    ASSERT_TRUE(QFile::remove(terminalSettingsPath()));
    ASSERT_TRUE(testkit::Sandbox::linkToEndlessFile(terminalSettingsPath()));

    // The start ends on its own: no agreement waits for a click.
    const ProcessResult run = runTerminalUntilLogged(env);
    ASSERT_EQ(run.exitCode, 0) << "the start stopped (at the agreement?)" << terminalLog().right(3000).constData();
    const QByteArray log = terminalLog();
    EXPECT_EQ(log.count("is not a regular file, so it was set aside"), 1) << log.right(3000).constData();
    EXPECT_TRUE(QFileInfo(terminalSettingsPath() + QStringLiteral(".rejected")).isSymLink());
    EXPECT_EQ(log.count(agreementShown), 0) << "the agreement was asked for again";
    EXPECT_EQ(log.count("restored from the second copy: "), 1) << log.right(3000).constData();
    EXPECT_EQ(log.count(lockedAtBoot), 2) << "the lock-out is in force again" << log.right(3000).constData();
    QSettings store(terminalSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("eula/acceptedVersion")).toInt(), 5);
    for (auto it = safety.cbegin(); it != safety.cend(); ++it)
        EXPECT_EQ(store.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    // The morning packet's mark of today went with the file (it is no safety decision): on a
    // weekday the packet opens itself once more, on top of the desk, and the window makes room.
    const Desk got = deskOf(store);
    QStringList open = QString::fromStdString(got.openPanels).split(QLatin1Char(','));
    open.removeAll(QStringLiteral("morningPacket"));
    EXPECT_EQ(open.join(QLatin1Char(',')).toStdString(), want.openPanels);
    EXPECT_EQ(got.floats, want.floats) << "the floating window came back";
}
