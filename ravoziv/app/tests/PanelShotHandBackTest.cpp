// A panel the panel shot takes out of its dock is pictured as a window of its own and handed back
// to the dock for the next shot. Handed back it is a child again, without the native window it had
// as a window: one kept joins the docks' own native windows, and the docking library's later moves
// of areas knot them into a window that is its own ancestor, where the next opening of the chart
// never returns (its screen is looked up round the knot).
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/docks/PanelShots.h"

using namespace quorvane;

namespace {

class PanelShotHandBack : public testkit::TerminalFixture {};

// The windows whose chain of parents does not end within a hundred steps.
QStringList knottedWindows() {
    QStringList out;
    for (QWindow* w : QGuiApplication::allWindows()) {
        int steps = 0;
        for (QWindow* p = w->parent(); p && steps < 100; p = p->parent())
            ++steps;
        if (steps >= 100)
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
    }
    return out;
}

} // namespace

TEST_F(PanelShotHandBack, APanelGoesBackToItsDockWithoutTheWindowItWasPicturedIn) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.resize(1600, 900);
    window.show();
    QApplication::processEvents();

    // The chart twice (a batch's "chartCanvas" and "chartV3" are its one dock), a window panel between.
    for (const char* key : {"chartCanvas", "timeSales", "chartCanvas"}) {
        SCOPED_TRACE(key);
        QWidget* panel = shots::addPanel(window, QLatin1String(key));
        ASSERT_NE(panel, nullptr);
        // Pictured as the shot pictures it: a window of its own at the shot's size.
        panel->setParent(nullptr);
        panel->setWindowFlags(Qt::Window);
        panel->resize(900, 520);
        panel->show();
        QApplication::processEvents();
        ASSERT_NE(panel->windowHandle(), nullptr);

        ASSERT_TRUE(shots::returnPanel(panel));
        QApplication::processEvents();
        EXPECT_EQ(panel->windowHandle(), nullptr) << "the panel keeps the native window of its picture";
        EXPECT_FALSE(panel->isWindow());
        EXPECT_TRUE(knottedWindows().isEmpty()) << knottedWindows().join(QLatin1Char(' ')).toStdString();
    }
}
