// The research tools on a main window: the pattern memory and the wind tunnel each in one
// floating dock made on first use and re-aimed by later requests, their replays reaching the
// film room, the wind tunnel's command with no study on the chart, the replay dock from its
// builder following a display-zone change, the floating geometry on a screen, and the hedge
// tape's own gamma read when the machine's clock is set.
#include "Deadlines.h"
#include "HttpService.h"
#include "MachineClock.h"
#include "RequestsOut.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include "film/FilmRoom.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"
#include "taperesearch/HedgeTapeWindow.h"
#include "taperesearch/PatternMemoryWindow.h"
#include "taperesearch/ReplayWindow.h"
#include "taperesearch/TapeResearch.h"
#include "taperesearch/WindTunnelWindow.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

void researchSettle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

struct ResearchShell {
    AppCore core;
    bool registered;
    const std::unique_ptr<ShellHost> windowOwner;
    ShellHost& window;
    ResearchShell(EngineHandle& engine, EventDispatcher& dispatcher)
        : core(&engine, &dispatcher), registered((registerFilmRoom(core), registerTapeResearch(core), true)),
          windowOwner(testkit::makeShellWindow(&core, nullptr, true)), window(*windowOwner) {
        window.resize(1400, 900);
        window.show();
        researchSettle();
    }
    QList<ads::CDockWidget*> docksNamed(const QString& name) const {
        QList<ads::CDockWidget*> out;
        for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
            if (d->objectName() == name)
                out << d;
        return out;
    }
};

class ResearchDocksTest : public testkit::TerminalFixture {};

TEST(ResearchDockGeometry, NearTheRightEdgeInsideTheScreen) {
    struct Row {
        QRect area;
        int w, h, top;
        QRect expected;
    };
    const Row rows[] = {
        {QRect(0, 0, 1920, 1080), 700, 720, 80, QRect(1239, 80, 620, 640)},
        {QRect(0, 0, 600, 500), 700, 720, 80, QRect(19, 79, 520, 420)},
        {QRect(1920, 0, 1920, 1080), 840, 840, 60, QRect(3019, 60, 760, 760)},
    };
    for (const Row& r : rows) {
        const QRect g = toolDockGeometry(r.area, r.w, r.h, r.top);
        EXPECT_EQ(g, r.expected) << r.area.width();
        EXPECT_TRUE(r.area.contains(g)) << r.area.width() << " the window stays on its screen";
    }
}

TEST_F(ResearchDocksTest, OneDockPerToolReAimedAndReplaysReachTheFilmRoom) {
    ResearchShell shell(engine, dispatcher);
    shell.window.openPatternMemory(QStringLiteral("ES"), 1790000000000, QStringLiteral("bar"));
    shell.window.openPatternMemory(QStringLiteral("NQ"), 1790000060000, QStringLiteral("bar"));
    researchSettle();
    const QList<ads::CDockWidget*> memory = shell.docksNamed(QStringLiteral("patternMemory"));
    ASSERT_EQ(memory.size(), 1);
    EXPECT_EQ(memory.front()->windowTitle(), QStringLiteral("What Happened Last Time"));
    auto* pattern = qobject_cast<PatternMemoryWindow*>(memory.front()->widget());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->symbol(), QStringLiteral("NQ")) << "the later question re-aims the same window";
    EXPECT_TRUE(memory.front()->isFloating());

    // A replay of the window opens a film dock.
    emit pattern->replayRequested(QStringLiteral("NQ"), 1790000000000 - 1800000, 1790000000000 + 3660000,
                                  QStringLiteral("PATTERN MATCH"));
    researchSettle();
    int films = 0;
    for (ads::CDockWidget* d : shell.window.dockManager()->dockWidgetsMap())
        films += d->objectName().startsWith(QLatin1String("gameFilm"));
    EXPECT_GE(films, 1);

    shell.window.openWindTunnel(nullptr, 3);
    shell.window.openWindTunnel(nullptr, 4);
    researchSettle();
    const QList<ads::CDockWidget*> tunnel = shell.docksNamed(QStringLiteral("windTunnel"));
    ASSERT_EQ(tunnel.size(), 1);
    EXPECT_EQ(tunnel.front()->windowTitle(), QStringLiteral("Study Wind Tunnel"));
    auto* w = qobject_cast<WindTunnelWindow*>(tunnel.front()->widget());
    ASSERT_NE(w, nullptr);
    w->run();
    EXPECT_EQ(w->state(), WindTunnelWindow::NoAnswer) << "a tunnel whose chart is gone says so";
}

TEST_F(ResearchDocksTest, TheReplayDockFollowsADisplayZoneChange) {
    ResearchShell shell(engine, dispatcher);
    const DockBuilder* build = shell.core.dockBuilders().find(QStringLiteral("replay"));
    ASSERT_NE(build, nullptr);
    auto* dock = new ads::CDockWidget(QStringLiteral("Replay"));
    QWidget* made = (*build)(shell.window, dock);
    auto* replay = qobject_cast<ReplayWindow*>(made);
    ASSERT_NE(replay, nullptr);
    replay->titleLabel()->setText(QStringLiteral("stale"));
    ASSERT_TRUE(shell.core.tables().displayTimezone.isFilled(DisplayTimezoneStep::RefreshReplay));
    shell.core.tables().displayTimezone.call(shell.window);
    EXPECT_TRUE(replay->titleLabel()->text().startsWith(QStringLiteral("Demo Session")))
        << replay->titleLabel()->text().toStdString();
    delete dock;
}

} // namespace

// The hedge tape opened alone asks for its root's gamma grid at most once every 10 s of the
// machine's steady clock: its wall clock set forward an hour does not make the next pull ask
// again at once, nor does one set back an hour keep the tape on its old grid for the hour.
TEST_F(ResearchDocksTest, TheHedgeTapesOwnGammaReadWaitsTenSecondsWhenTheMachineClockIsSet) {
    if (!testkit::machineClockCanStep())
        GTEST_SKIP() << "the machine clock cannot be stepped here";
    const QString path = QStringLiteral("/api/gex/public");
    testkit::HttpService service;
    ASSERT_TRUE(world.serveBackend(service));
    service.setReply(path, testkit::HttpReply::json(R"({"projection":{}})"));
    ResearchShell shell(engine, dispatcher);
    const CatalogPanelBuilder* build = shell.core.dockBuilders().findCatalogPanel(QStringLiteral("hedgeTape"));
    ASSERT_NE(build, nullptr);
    const std::unique_ptr<QWidget> made((*build)(shell.core, nullptr));
    auto* tape = qobject_cast<HedgeTapeWindow*>(made.get());
    ASSERT_NE(tape, nullptr);
    // The asks the service has heard once the tape has its answers.
    const auto settled = [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !service.requestsFor(path).isEmpty() && testkit::requestsOwed(*tape) == 0; },
            testkit::kMustHappenMs))
            << "the tape asks for its grid when it opens";
        return service.requestsFor(path).size();
    };
    {
        const testkit::MachineClockStep back(-3600000);
        const qsizetype asked = settled();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                tape->pull();
                return service.requestsFor(path).size() == asked + 1;
            },
            testkit::kMustHappenMs))
            << "an hour back on the wall, the grid is asked again once 10 s have passed";
    }
    settled();
    const testkit::MachineClockStep forward(3600000);
    tape->pull();
    EXPECT_EQ(testkit::requestsOut(*tape, path), 0) << "an hour forward on the wall, a moment on the tape";
}
