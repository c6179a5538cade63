// The strategy builder's legs in the trader's main window, priced from the local stand-in's
// chain: Submit rests every leg on the options paper book, each fills at its chain mid, is
// booked on the "PAPER" journal account and said on the status bar; a quit and a new start on the
// same files books nothing twice.
#include "app/OptionsChainBrokers.h"

#include "core/MessageLog.h"

#include "options/windows/OptionsWindowsWiring.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "journal/TradeStore.h"
#include "services/AuthToken.h"
#include "data/SnapshotStore.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/KeyedDocks.h"
#include "trading/TradingDesk.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/paper/OptionsPaperBook.h"
#include "trading/paper/PaperTradingEngine.h"

#include "ProcessJournal.h"
#include "ShellWindows.h"
#include "StandinServer.h"
#include "TerminalWorld.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace quorvane;

namespace {

class OptionsLegRouteTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        options.verbose = false;
        server = std::make_unique<standin::StandinServer>(options);
        ASSERT_TRUE(server->start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", server->backendUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        SnapshotStore::instance().clear();
        testkit::emptyProcessJournal();
    }
    void TearDown() override {
        quit();
        optionsChainSubscriber() = {};
        brokerChainSymbolSource() = {};
        optionsLegRoute() = {};
        SnapshotStore::instance().clear();
        testkit::emptyProcessJournal();
    }
    // The terminal started: its window, and the strategy builder on SPY priced from the live chain.
    StrategyBuilderWindow* start() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerOptionsWindows(*core);
        registerOptionsChainBrokers(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        core->symbolBus()->setSymbol(QStringLiteral("SPY"));
        // The trader opens the builder beside the charts: the window owns its dock.
        ads::CDockWidget* dock = window->keyedDocks()->createDockByStem("StrategyBuilder");
        if (!dock)
            return nullptr;
        window->dockManager()->addDockWidget(ads::RightDockWidgetArea, dock);
        window->show();
        auto* builder = dock->findChild<StrategyBuilderWindow*>();
        if (!builder || !QTest::qWaitFor([&] { return builder->chainRows().size() > 10; }, 8000))
            return nullptr;
        // The trader centres the strategy on the chain's middle strike, five points wide.
        const auto& rows = builder->chainRows();
        builder->findChild<QDoubleSpinBox*>(QStringLiteral("centerStrike"))->setValue(rows[rows.size() / 2].strike);
        builder->findChild<QDoubleSpinBox*>(QStringLiteral("width"))->setValue(5);
        if (!QTest::qWaitFor([&] { return builder->livePricing(); }, 8000))
            return nullptr;
        return builder;
    }
    void quit() {
        window.reset();
        core.reset();
    }
    OptionsPaperBook* book() const {
        return window->findChild<OptionsPaperBook*>(QStringLiteral("optionsPaperBook"), Qt::FindDirectChildrenOnly);
    }
    // The journal's open paper position in each leg symbol.
    static QHash<QString, int> journalPositions() {
        QHash<QString, int> out;
        for (const TradeStore::OpenTrade& trip : TradeStore::instance().openTrips())
            if (trip.trade.account == QLatin1String("PAPER") && trip.trade.symbol.contains(QLatin1String("_")))
                out[trip.trade.symbol] += trip.posQty;
        return out;
    }

    standin::StandinOptions options;
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

} // namespace

TEST_F(OptionsLegRouteTest, SubmittedLegsFillAtTheChainMidAndARestartBooksNothingTwice) {
    StrategyBuilderWindow* builder = start();
    ASSERT_NE(builder, nullptr) << "the builder prices from the stand-in's chain";
    auto* submit = builder->findChild<QPushButton*>(QStringLiteral("submit"));
    ASSERT_TRUE(submit && submit->isEnabled());
    QSignalSpy legs(builder, &StrategyBuilderWindow::legSubmitted);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_GE(legs.count(), 2);

    // Each leg rested at its chain mid and filled at once on the options book.
    ASSERT_NE(book(), nullptr) << "the legs reached a paper book";
    PaperTradingEngine* engineBook = book()->engine();
    ASSERT_NE(engineBook, nullptr);
    QHash<QString, int> expected;
    for (const QList<QVariant>& leg : legs) {
        const QString symbol = leg.at(0).toString();
        const int qty = leg.at(2).toInt() * (leg.at(1).toString() == QLatin1String("BUY") ? 1 : -1);
        expected[symbol] += qty;
        EXPECT_EQ(engineBook->positionFor(symbol).quantity, expected[symbol]) << symbol.toStdString();
        EXPECT_TRUE(engineBook->ordersFor(symbol).isEmpty()) << symbol.toStdString();
    }
    EXPECT_EQ(journalPositions(), expected) << "every fill booked on the PAPER account";
    const QString shown = window->findChild<QStatusBar*>()->currentMessage();
    EXPECT_TRUE(shown.startsWith(QLatin1String("PAPER FILL  ")) && shown.endsWith(QLatin1String("(chain mid)")))
        << shown.toStdString();

    // Quit and start again on the same files: the book comes back with its positions, and the
    // restored fills are not booked a second time when the next legs go in.
    quit();
    builder = start();
    ASSERT_NE(builder, nullptr);
    submit = builder->findChild<QPushButton*>(QStringLiteral("submit"));
    ASSERT_TRUE(submit && submit->isEnabled());
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_NE(book(), nullptr);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        it.value() *= 2;
        EXPECT_EQ(book()->engine()->positionFor(it.key()).quantity, it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(journalPositions(), expected) << "nothing booked twice, nothing lost";
}

// The risk gate of the paper roads stands before the options book as well: a locked desk, or an
// order over the trader's max order size, sends no leg and says why.
TEST_F(OptionsLegRouteTest, TheRiskGateStopsEveryLeg) {
    struct Case {
        const char* name;
        const char* toastTitle;
        std::function<void(ShellHost&)> arm;
    };
    const Case cases[] = {
        {"daily loss lock", "RISK LOCKED",
         [](ShellHost& w) { TradingDesk::ensure(w).lockout().enter(-2000.0, 1000.0, false); }},
        {"max order size", "RISK CAP", [](ShellHost&) { QSettings().setValue("risk/max_order_qty", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrategyBuilderWindow* builder = start();
        ASSERT_NE(builder, nullptr);
        c.arm(*window);
        builder->findChild<QSpinBox*>(QStringLiteral("contracts"))->setValue(2);
        MessageLog::instance().clear();
        QSignalSpy legs(builder, &StrategyBuilderWindow::legSubmitted);
        QTest::mouseClick(builder->findChild<QPushButton*>(QStringLiteral("submit")), Qt::LeftButton);
        ASSERT_GE(legs.count(), 2);
        const OptionsPaperBook* optionsBook = book();
        for (const QList<QVariant>& leg : legs) {
            const QString symbol = leg.at(0).toString();
            EXPECT_FALSE(optionsBook && optionsBook->engine() &&
                         (optionsBook->engine()->positionFor(symbol).quantity != 0 ||
                          !optionsBook->engine()->ordersFor(symbol).isEmpty()))
                << symbol.toStdString() << " reached the book";
        }
        EXPECT_TRUE(journalPositions().isEmpty());
        bool said = false;
        for (const MessageLog::Entry& e : MessageLog::instance().entries())
            said = said || e.text.startsWith(QLatin1String(c.toastTitle));
        EXPECT_TRUE(said) << "the trader is told why";
        TradingDesk::ensure(*window).lockout().exit();
        QSettings().remove("risk/max_order_qty");
        quit();
    }
}
