// What a fresh terminal window stands up with, built over every subsystem: the first trading
// panels where a trader expects them (with their real content, not placeholders), the
// interface style the trader stored, and the command history that counts every command run.
#include <QApplication>
#include <QDir>
#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "core/GlobalStyleSheet.h"
#include "shell/AppCore.h"
#include "shell/LazyDock.h"
#include "shell/ShellHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellTables.h"
#include "shell/commands/CommandFrecency.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/WorkspaceSession.h"
#include "shell/docks/KeyedDocks.h"
#include "KeptPictures.h"
#include "TraderLook.h"
#include "trading/panels/OrderEntryWindow.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

// The desk as the trader meets it: restored, and its preset's proportions laid.
bool deskLaid(ShellHost& window) {
    return QTest::qWaitFor(
        [&] {
            const WorkspaceSession& session = WorkspaceSession::of(window);
            return session.restoreSettledSaid && session.proportionPassesArmed == 0;
        },
        30000);
}

class StartupPositionsTest : public TerminalFixture {};

ads::CDockWidget* startupDockOf(ShellHost& window, const char* key) {
    const PanelRow* row = window.core()->panels().find(QLatin1String(key));
    return row && window.keyedDocks() ? window.keyedDocks()->dock(*row) : nullptr;
}

} // namespace

TEST_F(StartupPositionsTest, TheFirstTradingPanelsStandWhereATraderLooksForThem) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    // The panels as the window places them, before any stored desk or opening preset is laid
    // over them (that restore rearranges and hides them as the desk says).
    for (int stage = 0; stage < int(RestoreStep::Count); ++stage)
        core.tables().restore.clear(static_cast<RestoreStep>(stage));
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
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
        EXPECT_FALSE(dock->isFloating());
    }
    // The ticket shares the clock's area, the account the positions'.
    EXPECT_EQ(startupDockOf(window, "orderEntry")->dockAreaWidget(),
              startupDockOf(window, "marketClock")->dockAreaWidget());
    EXPECT_EQ(startupDockOf(window, "account")->dockAreaWidget(), startupDockOf(window, "positions")->dockAreaWidget());
    EXPECT_NE(startupDockOf(window, "watchlist")->dockAreaWidget(),
              startupDockOf(window, "marketClock")->dockAreaWidget());
    // The watchlist on the left edge, the clock and ticket on the right, the positions and
    // account along the bottom; the chart in the middle, in front of its tabs.
    const auto areaRect = [&](ads::CDockWidget* dock) {
        QWidget* area = dock->dockAreaWidget();
        return QRect(area->mapTo(&window, QPoint(0, 0)), area->size());
    };
    const QRect watchlist = areaRect(startupDockOf(window, "watchlist"));
    const QRect clock = areaRect(startupDockOf(window, "marketClock"));
    const QRect positions = areaRect(startupDockOf(window, "positions"));
    ads::CDockWidget* chart = window.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isCurrentTab()) << "the chart stays in front of its area";
    const QRect centre = areaRect(chart);
    EXPECT_LE(watchlist.right(), centre.left());
    EXPECT_GE(clock.left(), centre.right());
    EXPECT_GE(positions.top(), centre.bottom());
    EXPECT_TRUE(startupDockOf(window, "marketClock")->isCurrentTab() ||
                startupDockOf(window, "orderEntry")->isCurrentTab());

    testkit::keepPicture(window.grab().toImage(), QStringLiteral("fresh-window.png"));
}

// A start as the entry makes it builds what its desk shows: on a fresh profile the opening
// desk shows the chart, so the chart gets its body; the trading panels it does not show (the
// positions) stand placed but hidden, their bodies waiting, and a panel is built the first time
// it is opened.
TEST_F(StartupPositionsTest, AStartBuildsWhatItsDeskShowsAndTheRestWhenFirstOpened) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    core.setDeferUnshownPanels(true);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ads::CDockWidget* chart = window.keyedDocks()->dockByStem("ChartCanvasV3");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return chart->widget() && chart->widget()->inherits("quorvane::ChartCanvasV3"); }, 20000))
        << "the chart the desk shows is built";
    ads::CDockWidget* positions = startupDockOf(window, "positions");
    ASSERT_NE(positions, nullptr) << "the dock stands, so layouts can place and save it";
    EXPECT_TRUE(positions->isClosed());
    EXPECT_TRUE(dockBodyDeferred(positions));
    EXPECT_FALSE(positions->widget() && positions->widget()->inherits("quorvane::PositionsWindow"))
        << "a panel the desk does not show is not built at start";

    window.keyedDocks()->openByStem("Positions");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return positions->widget() && positions->widget()->inherits("quorvane::PositionsWindow"); }, 20000))
        << "opened, it gets its body";
    EXPECT_FALSE(dockBodyDeferred(positions));
    EXPECT_EQ(window.keyedDocks()->dockByStem("Positions"), positions) << "in the dock that stood, not a second one";
}

TEST_F(StartupPositionsTest, TheStoredInterfaceStyleIsAppliedAtTheNextStart) {
    // The larger text the dialog applies to the whole process goes with this test: the windows of
    // the tests after it open at their own sizes.
    const QFont processFont = QApplication::font();
    const auto restore = qScopeGuard([&] {
        QSettings().remove(QStringLiteral("ui/text_scale"));
        qApp->setStyleSheet(QString());
        QApplication::setFont(processFont);
    });
    {
        // An earlier run on the same settings: the trader picks the larger text in the preferences.
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        ASSERT_TRUE(testkit::choosePreference(&window, QStringLiteral("Appearance"), "appearanceTextSize", 1.3));
    }
    qApp->setStyleSheet(QString());
    {
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        EXPECT_EQ(qApp->styleSheet(), scaledGlobalStyleSheet());
        EXPECT_NE(qApp->styleSheet(), scaleStyleSheetFonts(scaledGlobalStyleSheet(), 1.0 / 1.3))
            << "the scaled sheet, not the default one";
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
    }
}

TEST_F(StartupPositionsTest, EveryCommandRunCountsOnceInTheRecentList) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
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

// A centre panel opened onto the opening desk, from the Add Panel menu or the command palette,
// docked at the bottom of the window as a 42 px strip, its title bar and nothing under it: the
// World Map, Monte Carlo and Overview from the menu, Sector Rotation and the Market Regime
// Classifier from the palette. Each opens large enough to read, floating on the window's screen
// as an on-demand panel does, and the desk keeps its arrangement (the chart's area its size).
// A side panel (Risk of Ruin on the right, the Journal Board at the bottom) was placed at its
// side and then, its new area not yet shown, taken for a hidden panel and moved under the whole
// desk as the same strip; it docks at its side, as tall or as wide as the desk.
TEST_F(StartupPositionsTest, APanelOpenedOntoTheDeskOpensTallEnoughToRead) {
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(deskLaid(window));
    const QSize opened = window.size();
    ads::CDockWidget* chart = window.dockManager()->findDockWidget(QStringLiteral("chartCanvasV3"));
    ASSERT_NE(chart, nullptr) << "the opening desk has its chart";

    enum class Lands { Floating, Right, Bottom };
    struct Opening {
        const char* menuEntry; // the Add Panel menu's entry, or
        const char* command;   // the palette's command
        Lands lands = Lands::Floating;
    } openings[] = {
        {"&World Map", nullptr},
        {"&Monte Carlo (forecast fan)", nullptr},
        {nullptr, "view.panel.sectorTreemap"},
        {"Over&view (Multi-symbol grid)", nullptr},
        {nullptr, "view.panel.regimeClassifier"},
        {nullptr, "view.panel.riskOfRuin", Lands::Right},
        {nullptr, "view.panel.journal", Lands::Bottom},
    };
    for (const Opening& o : openings) {
        const std::string name = o.menuEntry ? o.menuEntry : o.command;
        SCOPED_TRACE(name);
        QSet<ads::CDockWidget*> before;
        for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
            before.insert(d);
        if (o.menuEntry) {
            QAction* entry = menus::findEntry(window.menuBar(), QString::fromUtf8(o.menuEntry));
            ASSERT_NE(entry, nullptr);
            entry->trigger();
        } else {
            ASSERT_TRUE(CommandRegistry::instance().exec(QLatin1String(o.command)));
        }
        ASSERT_NE(chart->dockAreaWidget(), nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the desk as it is laid out
        const QSize chartArea = chart->dockAreaWidget()->size();
        ads::CDockWidget* opened = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap())
                    if (!before.contains(d) && !d->isClosed() && d->isVisible())
                        opened = d;
                return opened != nullptr;
            },
            10000));
        QApplication::processEvents();
        EXPECT_GE(opened->height(), 200) << opened->objectName().toStdString() << " opened " << opened->width()
                                         << " x " << opened->height();
        EXPECT_GE(opened->width(), 200) << opened->objectName().toStdString();
        const QRect desk(window.dockManager()->mapToGlobal(QPoint(0, 0)), window.dockManager()->size());
        const QRect at(opened->mapToGlobal(QPoint(0, 0)), opened->size());
        switch (o.lands) {
        case Lands::Floating:
            EXPECT_TRUE(opened->isFloating());
            EXPECT_EQ(chart->dockAreaWidget()->size(), chartArea) << "the chart's area keeps its room";
            break;
        case Lands::Right:
            // A column at the desk's right edge over the desk's whole height.
            EXPECT_FALSE(opened->isFloating());
            EXPECT_NEAR(at.right(), desk.right(), 4);
            EXPECT_GE(at.height(), desk.height() * 3 / 4);
            EXPECT_EQ(chart->dockAreaWidget()->height(), chartArea.height()) << "the chart keeps its height";
            break;
        case Lands::Bottom:
            EXPECT_FALSE(opened->isFloating());
            EXPECT_NEAR(at.bottom(), desk.bottom(), 4);
            break;
        }
    }
    EXPECT_EQ(window.size(), opened) << "the window keeps its size";
}

// Opened on the opening desk, the order ticket lands as a tab of the chart's area, smaller than
// its form: the trader must still reach every control of it, down to the place button, from the
// dock the desk gave it, and pick Buy or Sell with the mouse. No panel the desk shows may hide
// what lies past its minimum either.
TEST_F(StartupPositionsTest, TheTicketTheOpeningDeskPlacesLetsTheTraderReachEveryButton) {
    const testkit::TraderLook look; // drawn as the trader's screen shows it
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    core.setDeferUnshownPanels(true); // as the entry starts the window
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_TRUE(deskLaid(window));
    ads::CDockWidget* dock = startupDockOf(window, "orderEntry");
    ASSERT_NE(dock, nullptr);
    if (dock->isClosed())
        ASSERT_TRUE(CommandRegistry::instance().exec(QStringLiteral("view.panel.orderEntry")));
    dock->setAsCurrentTab();
    OrderEntryWindow* ticket = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            ticket = dock->findChild<OrderEntryWindow*>();
            return ticket && ticket->isVisible();
        },
        10000));
    QApplication::processEvents();
    testkit::keepPicture(window.grab().toImage(), QStringLiteral("ticket-on-opening-desk.png"));
    // The scroll area the dock wraps a body in, if any (not one the panel holds inside itself).
    const auto scrollerOf = [](ads::CDockWidget* d) -> QScrollArea* {
        for (QScrollArea* s : d->findChildren<QScrollArea*>())
            if (s->widget() == d->widget())
                return s;
        return nullptr;
    };
    // Every panel the desk shows: one given less than its minimum scrolls inside its dock.
    for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap()) {
        if (!d || d->isClosed() || !d->isVisible() || !d->widget() || d->isFloating())
            continue;
        const QSize least = d->widget()->minimumSize();
        if (least.width() <= d->width() && least.height() <= d->height())
            continue;
        EXPECT_NE(scrollerOf(d), nullptr)
            << d->objectName().toStdString() << " is " << d->width() << " x " << d->height() << ", its panel needs "
            << least.width() << " x " << least.height();
    }
    const QSize given = dock->size();
    SCOPED_TRACE(testing::Message() << "the dock " << given.width() << " x " << given.height() << ", the ticket's minimum "
                                    << ticket->minimumWidth() << " x " << ticket->minimumHeight());
    QScrollArea* scroller = scrollerOf(dock);
    const auto reachable = [&](QWidget* w) {
        if (scroller && scroller->isAncestorOf(w))
            scroller->ensureWidgetVisible(w, 0, 0);
        QApplication::processEvents();
        const QRect at(w->mapTo(dock, QPoint(0, 0)), w->size());
        const QRect seen = scroller ? QRect(scroller->viewport()->mapTo(dock, QPoint(0, 0)), scroller->viewport()->size())
                                    : dock->rect();
        return seen.contains(at) && w->isVisible();
    };
    for (QAbstractButton* b : ticket->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(ticket))
            continue;
        EXPECT_TRUE(reachable(b)) << b->text().toStdString() << " out of the trader's reach";
    }
    for (QRadioButton* side : {ticket->sellRadio(), ticket->buyRadio()}) {
        ASSERT_TRUE(reachable(side));
        QTest::mouseClick(side, Qt::LeftButton, {}, side->rect().center());
        EXPECT_TRUE(side->isChecked()) << side->text().toStdString();
    }
    ASSERT_TRUE(reachable(ticket->placeButton()));
    EXPECT_TRUE(ticket->placeButton()->isEnabled());
}
