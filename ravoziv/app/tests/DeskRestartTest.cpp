// The trader's desk across real restarts of the terminal executable on one settings store:
// a desk with a ladder, a tab behind it and a floating chart is on the store; a terminal
// starts on it, runs past the sliver sweep and an autosave, and is ended by SIGTERM (a logout
// of the machine); a second terminal starts on what the first left, runs as long and quits.
// After each run the store must hold the same open panels, floating windows (their docks
// and rectangles) and window geometry.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "TerminalProcess.h"
#include "TerminalWorld.h"
#include "core/workspace.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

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

bool waitForLogCount(const char* text, int count, int timeoutMs = 60000) {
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

class DeskRestart : public TerminalFixture {};

TEST_F(DeskRestart, TheDeskSurvivesSigtermAndQuitAcrossTwoStarts) {
    // The desk a trader arranged in an earlier run, as that run saved it.
    Desk want;
    {
        QSettings().setValue(QStringLiteral("shell/opening_preset"), QString());
        AppCore core(&engine, &dispatcher);
        registerWorkspace(core);
        MainShellWindow w(&core, nullptr, false);
        w.setGeometry(40, 40, 1400, 900);
        w.show();
        ads::CDockManager* manager = w.dockManager();
        w.dispatchOpenPanel(QStringLiteral("domV2"));
        w.dispatchOpenPanel(QStringLiteral("sessionStats"));
        w.dispatchOpenPanel(QStringLiteral("journal"));
        ads::CDockWidget* ladder = manager->findDockWidget(QStringLiteral("dom-v2-panel"));
        ads::CDockWidget* journal = manager->findDockWidget(QStringLiteral("journal-board-panel"));
        ASSERT_TRUE(ladder && journal);
        // The journal waits as a tab behind the ladder: a tab never laid out is no sliver.
        manager->addDockWidgetTabToArea(journal, ladder->dockAreaWidget());
        ladder->setAsCurrentTab();
        ads::CDockWidget* chart = workspace::extraInstance(w, QStringLiteral("chartV3"), QStringLiteral("GC"),
                                                           QStringLiteral("chartV3extra#2"));
        ads::CFloatingDockContainer* floating = manager->addDockWidgetFloating(chart);
        floating->setGeometry(QRect(60, 80, 420, 310));
        floating->show();
        QCoreApplication::processEvents();

        ASSERT_TRUE(workspace::persistWorkspace(w, true));
        QSettings mine;
        want = deskOf(mine);
        // The trader's store is the terminal's own settings file.
        QSettings theirs(terminalSettingsPath(), QSettings::IniFormat);
        for (const QString& key : mine.allKeys())
            theirs.setValue(key, mine.value(key));
        theirs.sync();
        w.hide();
    }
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
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForLogCount("Workspace auto-saved", 1)) << terminalLog().constData();
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGTERM), 0);
    const ProcessResult firstEnd = finishTerminal(first, 30000);
    EXPECT_EQ(firstEnd.exitCode, 0) << "SIGTERM ends the terminal through its quit path";
    EXPECT_TRUE(terminalLog().contains("SIGTERM received — quitting through the normal quit path"));
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        const Desk got = deskOf(store);
        expectSameDesk(got, want, "after the first start and SIGTERM");
        EXPECT_GT(got.writeGeneration, want.writeGeneration) << "the quit wrote the desk";
    }

    // Second start on what the first left: the same desk, quit after its deferred steps.
    QProcessEnvironment quitting = env;
    quitting.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QStringLiteral("4000"));
    const ProcessResult second = runTerminal(quitting);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(waitForLogCount("Workspace auto-saved", 2));
    {
        QSettings store(terminalSettingsPath(), QSettings::IniFormat);
        expectSameDesk(deskOf(store), want, "after the second start and quit");
    }
    EXPECT_FALSE(terminalLog().contains("bootRestore: swept")) << terminalLog().constData();
}

} // namespace
