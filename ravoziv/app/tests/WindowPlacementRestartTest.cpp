// Where the main window and its floating panels come back after a quit and a new start of the
// real window on the same settings: maximised or full screen as the trader left it, a floated
// panel at its place and size, and a window saved where no screen is now wholly on the screen
// the trader sees, its title bar within reach.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShownTerminal.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "shell/ShellHost.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

class WindowPlacementRestart : public testkit::TerminalFixture {};

using Terminal = apptest::ShownTerminal;

ads::CFloatingDockContainer* floatingChart(const Terminal& t) {
    for (const ExtraPanel& r : t.window->panelDocks()->extraPanels().records())
        if (r.dock && r.dock->isFloating())
            return r.dock->floatingDockContainer();
    return nullptr;
}

std::string rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The main window left where part of it stood on a monitor that is not there at the next start
// (a laptop taken off the monitor left of it or below it), or where no screen is at all: it comes
// back wholly on the screen, at its size where the screen holds it. A window left on the screen
// comes back where it was.
TEST_F(WindowPlacementRestart, TheMainWindowComesBackWhollyOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect left;     // where the trader left the window (without its frame)
        bool unchanged; // it comes back exactly there
    };
    const Case cases[] = {
        {QRect(-1100, 300, 1200, 700), false},  // mostly on a monitor left of this one
        {QRect(300, 1000, 1200, 700), false},   // on a monitor below: only its title bar here
        {QRect(-1000, -500, 1200, 700), false}, // its title bar above the screen's top
        {QRect(1500, 200, 1200, 700), false},   // reaching past the right edge
        {QRect(3000, 2000, 1200, 700), false},  // on no screen at all
        {QRect(-200, 100, 2400, 1400), false},  // larger than the screen
        {QRect(150, 120, 1200, 700), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rectText(c.left));
        {
            Terminal first(&engine, &dispatcher);
            testkit::chooseRestoreLastLayout(first.window.get());
            first.window->setGeometry(c.left);
            QApplication::processEvents();
            first.window->close();
        }
        Terminal second(&engine, &dispatcher);
        const QRect frame = second.window->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << rectText(frame);
        if (c.unchanged)
            EXPECT_EQ(second.window->geometry(), c.left);
        else if (c.left.width() <= screen.width() - 4 && c.left.height() <= screen.height() - 40)
            EXPECT_EQ(second.window->size(), c.left.size()) << "the screen holds it at its size";
        second.window->close();
    }
}

// Maximised or full screen, the window comes back so, and goes back to where it stood before
// when the trader restores it.
TEST_F(WindowPlacementRestart, AMaximisedOrFullScreenWindowComesBackSo) {
    const Qt::WindowState states[] = {Qt::WindowMaximized, Qt::WindowFullScreen};
    const QRect normal(150, 120, 1200, 800);
    for (const Qt::WindowState state : states) {
        SCOPED_TRACE(int(state));
        {
            Terminal first(&engine, &dispatcher);
            testkit::chooseRestoreLastLayout(first.window.get());
            first.window->setGeometry(normal);
            QApplication::processEvents();
            state == Qt::WindowMaximized ? first.window->showMaximized() : first.window->showFullScreen();
            QApplication::processEvents();
            first.window->close();
        }
        Terminal second(&engine, &dispatcher);
        EXPECT_EQ(second.window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen), state);
        second.window->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(second.window->geometry(), normal);
        second.window->close();
    }
}

// A chart floated out of the window comes back floating at its place and size; one left with its
// title bar above the screen's top or past its edge comes back wholly on the screen.
TEST_F(WindowPlacementRestart, AFloatedChartComesBackFloatingWhereTheTraderCanReachIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect left;
        bool unchanged;
    };
    const Case cases[] = {
        {QRect(900, 150, 800, 600), true},
        {QRect(1500, -300, 800, 600), false},
        {QRect(-500, 700, 800, 600), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rectText(c.left));
        {
            Terminal first(&engine, &dispatcher);
            testkit::chooseRestoreLastLayout(first.window.get());
            ASSERT_TRUE(first.window->openPanelByOpener("onAddAnotherChartV3"));
            const ExtraPanel chart = first.window->panelDocks()->extraPanels().records().constLast();
            ads::CFloatingDockContainer* f = first.window->dockManager()->addDockWidgetFloating(chart.dock);
            ASSERT_NE(f, nullptr);
            f->setGeometry(c.left);
            f->show();
            QApplication::processEvents();
            first.window->close();
        }
        Terminal second(&engine, &dispatcher);
        ads::CFloatingDockContainer* f = floatingChart(second);
        ASSERT_NE(f, nullptr) << "the chart came back floating";
        EXPECT_TRUE(screen.contains(f->frameGeometry())) << rectText(f->frameGeometry());
        if (c.unchanged)
            EXPECT_EQ(f->geometry(), c.left);
        EXPECT_EQ(f->geometry().size(), c.left.size());
        second.window->close();
    }
}

} // namespace
