// A desk arranged over two monitors, started again where only one is connected (the second
// monitor unplugged, the laptop taken home): the terminal comes up with its main window and
// every floating panel on a connected screen, and the panels of the lost monitor docked back.
// The desk is arranged in this process, which runs on two screens; the terminal it starts runs
// on one.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include "OffscreenScreens.h"
#include "ShellWindows.h"
#include "TerminalProcess.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;
using namespace quorvane::apptest;

namespace {

QRect storedGeometry(const QByteArray& bytes) {
    QWidget probe;
    probe.restoreGeometry(bytes);
    return probe.geometry();
}

class ScreenLossRestart : public testkit::TerminalFixture {
protected:
    // The trader's desk on two monitors: the main window and a floating chart on the wide one,
    // a floating ladder on the desk screen.
    bool arrangeOnTwoScreens() {
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> owner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& w = *owner;
        w.show();
        QCoreApplication::processEvents();
        ads::CDockManager* manager = w.dockManager();
        testkit::putAwayTheGreetingsAndKeepMyDesk(&w);
        w.setGeometry(QRect(2100, 120, 1500, 950));
        const auto floatAt = [&](const char* kind, const char* symbol, const char* name, QRect where) {
            ads::CDockWidget* dock = workspace::extraInstance(w, QLatin1String(kind), QLatin1String(symbol),
                                                              QLatin1String(name));
            ads::CFloatingDockContainer* floating = dock ? manager->addDockWidgetFloating(dock) : nullptr;
            if (floating) {
                floating->setGeometry(where);
                floating->show();
            }
            return floating != nullptr;
        };
        if (!floatAt("chartV3", "GC", "chartV3extra#2", QRect(2400, 200, 900, 600)) ||
            !floatAt("domV2", "ES", "domV2#3", QRect(200, 150, 420, 700)))
            return false;
        QCoreApplication::processEvents();
        if (!workspace::persistWorkspace(w, true))
            return false;
        QSettings mine;
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        for (const QString& key : mine.allKeys())
            theirs.setValue(key, mine.value(key));
        theirs.sync();
        w.hide();
        return true;
    }
};

TEST_F(ScreenLossRestart, ADeskOfTwoMonitorsComesUpOnTheOneLeft) {
    if (QGuiApplication::screens().size() != 2)
        GTEST_SKIP() << "arranges the desk on two screens (its own CTest case gives them)";
    ASSERT_TRUE(arrangeOnTwoScreens());
    QMap<QString, QVariant> arranged;
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        for (const QString& key : store.allKeys())
            arranged.insert(key, store.value(key));
    }
    struct Case {
        const char* screenFile;
        QRect screen;
        QRect ladder; // where the ladder of the desk screen floats now
    };
    const Case cases[] = {
        // The wide monitor unplugged.
        {"desktop", QRect(0, 0, 1920, 1080), QRect(200, 150, 420, 700)},
        // The desk screen alone, at a larger scale factor: fewer points, the ladder scaled with it.
        {"desk-scaled", QRect(0, 0, 1280, 720), QRect(133, 100, 280, 467)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenFile);
        {
            // The desk as arranged, alone: no second copy of an earlier case's run beside it.
            QFile::remove(terminalSettingsPath() + QStringLiteral(".committed"));
            QFile::remove(terminalSettingsPath());
            QSettings store(terminalSettingsPath(), QSettings::IniFormat);
            for (auto it = arranged.cbegin(); it != arranged.cend(); ++it)
                store.setValue(it.key(), it.value());
        }
        const qsizetype folded = terminalLog().count("1 folded to main (monitor gone)");
        const QProcessEnvironment env = terminalEnvironment(testkit::offscreenPlatform(c.screenFile).toLatin1().constData());
        const ProcessResult run = runTerminalUntilLogged(env, {kRestoreSettledLine}, QuitBy::Channel);
        ASSERT_EQ(run.exitCode, 0) << terminalLog().right(4000).constData();
        EXPECT_EQ(terminalLog().count("1 folded to main (monitor gone)"), folded + 1);

        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        const QRect main = storedGeometry(store.value(QStringLiteral("shell/mainGeometry")).toByteArray());
        EXPECT_TRUE(c.screen.contains(main)) << main.x() << "," << main.y() << " " << main.width() << "x" << main.height();
        const QList<WallFloatRecord> floats =
            workspace::parseFloatScreens(store.value(QStringLiteral("shell/floatScreens")).toString());
        ASSERT_EQ(floats.size(), 1) << "the chart of the lost monitor is docked, the ladder still floats";
        EXPECT_EQ(floats[0].docks, QStringList{QStringLiteral("domV2#3")});
        EXPECT_EQ(floats[0].geometry, c.ladder);
        EXPECT_TRUE(store.value(QStringLiteral("workspace/extra_panels")).toString().contains(
            QStringLiteral("chartV3extra#2")))
            << "the docked chart is still open";
    }
}

} // namespace
