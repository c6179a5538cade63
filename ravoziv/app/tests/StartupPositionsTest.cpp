// What a fresh terminal window stands up with, built over every subsystem: the first trading
// panels where a trader expects them (with their real content, not placeholders), the
// interface style the trader stored, and the command history that counts every command run.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSettings>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "core/GlobalStyleSheet.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/KeyedDocks.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class StartupPositionsTest : public TerminalFixture {};

ads::CDockWidget* startupDockOf(MainShellWindow& window, const char* key) {
    const PanelRow* row = window.core()->panels().find(QLatin1String(key));
    return row && window.keyedDocks() ? window.keyedDocks()->dock(*row) : nullptr;
}

} // namespace

TEST_F(StartupPositionsTest, TheFirstTradingPanelsStandWhereATraderLooksForThem) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    MainShellWindow window(&core, nullptr, false);
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();

    struct Expected {
        const char* key;
        const char* title;
        const char* content;
    };
    const Expected panels[] = {
        {"marketClock", "Market Clock", "quorvane::MarketClockWindow"},
        {"watchlist", "Watchlist", "quorvane::WatchlistWindow"},
        {"orderEntry", "Order Entry", "quorvane::OrderEntryWindow"},
        {"positions", "Positions", "quorvane::PositionsWindow"},
        {"account", "Account", "quorvane::AccountWindow"},
    };
    for (const Expected& p : panels) {
        SCOPED_TRACE(p.key);
        ads::CDockWidget* dock = startupDockOf(window, p.key);
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->windowTitle(), QLatin1String(p.title));
        ASSERT_NE(dock->widget(), nullptr);
        EXPECT_STREQ(dock->widget()->metaObject()->className(), p.content);
        EXPECT_NE(dock->dockAreaWidget(), nullptr) << "docked, not floating on its own";
    }
    // The ticket shares the clock's area, the account the positions'.
    EXPECT_EQ(startupDockOf(window, "orderEntry")->dockAreaWidget(),
              startupDockOf(window, "marketClock")->dockAreaWidget());
    EXPECT_EQ(startupDockOf(window, "account")->dockAreaWidget(), startupDockOf(window, "positions")->dockAreaWidget());
    EXPECT_NE(startupDockOf(window, "watchlist")->dockAreaWidget(),
              startupDockOf(window, "marketClock")->dockAreaWidget());
    // The watchlist sits left of the chart, the clock right of it, the positions below.
    const auto centreX = [&](const char* key) {
        QWidget* area = startupDockOf(window, key)->dockAreaWidget();
        return area->mapTo(&window, area->rect().center());
    };
    EXPECT_LT(centreX("watchlist").x(), centreX("marketClock").x());
    EXPECT_GT(centreX("positions").y(), centreX("watchlist").y() - 1);
    if (ads::CDockWidget* chart = window.keyedDocks()->dockByStem("ChartCanvasV3"))
        EXPECT_TRUE(chart->isCurrentTab()) << "the chart stays in front of its area";

    const QImage shot = window.grab().toImage();
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("startup_shots"));
    QDir().mkpath(dir);
    shot.save(dir + QStringLiteral("/fresh-window.png"));
}

TEST_F(StartupPositionsTest, TheStoredInterfaceStyleIsAppliedAtTheNextStart) {
    // The trader's larger text, chosen in an earlier run and kept on the same settings.
    QSettings().setValue(QStringLiteral("ui/text_scale"), 1.3);
    qApp->setStyleSheet(QString());
    {
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        MainShellWindow window(&core, nullptr, false);
        EXPECT_EQ(qApp->styleSheet(), scaledGlobalStyleSheet());
        EXPECT_NE(qApp->styleSheet(), scaleStyleSheetFonts(scaledGlobalStyleSheet(), 1.0 / 1.3))
            << "the scaled sheet, not the default one";
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
    }
    QSettings().remove(QStringLiteral("ui/text_scale"));
    qApp->setStyleSheet(QString());
}

TEST_F(StartupPositionsTest, EveryCommandRunCountsOnceInTheRecentList) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    MainShellWindow window(&core, nullptr, false);
    Command command;
    command.id = QStringLiteral("test.startupPositions.count");
    command.title = QStringLiteral("Count me");
    command.category = QStringLiteral("Test");
    int ran = 0;
    command.action = [&ran] { ++ran; };
    CommandRegistry::instance().registerCommand(command);
    const uint64_t before = CommandFrecency::instance().entry(command.id).count;
    ASSERT_TRUE(CommandRegistry::instance().exec(command.id));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(CommandFrecency::instance().entry(command.id).count, before + 1);
    CommandRegistry::instance().unregister(command.id);
}
