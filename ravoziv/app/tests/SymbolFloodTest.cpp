// A gateway that names ever-new symbols, as a hostile or broken feed can, thousands a second:
// the terminal's per-symbol memories (the feed's last trade table, the alerts' crossing memory)
// hold a bounded number of entries afterwards, and still answer for the symbols that matter:
// the most recent ones, and those the trader shows or watches however long ago they printed.
#include <QString>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "data/TradeBus.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

class SymbolFloodTest : public testkit::TerminalFixture {
protected:
    void print(const QString& symbol, double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:%1","data":{"symbol":"%1","price":%2,"size":1,"side":"buy"}})")
                .arg(symbol)
                .arg(price, 0, 'f', 2));
    }
};

} // namespace

TEST_F(SymbolFloodTest, TwelveThousandNewSymbolsLeaveTheSymbolTablesBounded) {
    AppCore core(&engine, &dispatcher);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    AlertsWiring* wiring = AlertsWiring::of(window);
    AlertsModel* model = wiring->ensureModel();
    ASSERT_NE(model, nullptr);
    AlertEntry rule;
    rule.symbol = QStringLiteral("ES");
    rule.op = AlertEntry::CrossesUp;
    rule.threshold = 5010.0;
    model->addAlert(rule);
    // A symbol only an alert watches, which prints once before the flood and not again.
    AlertEntry quiet;
    quiet.symbol = QStringLiteral("ZQ");
    quiet.op = AlertEntry::CrossesUp;
    quiet.threshold = 96.0;
    model->addAlert(quiet);

    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    ASSERT_TRUE(gateway.waitForConnections(1));
    MarketFeed* feed = core.feed();
    ASSERT_NE(feed, nullptr);
    print(QStringLiteral("ES"), 5000.0);
    print(QStringLiteral("ZQ"), 95.5);
    ASSERT_TRUE(WsGateway::waitFor([&] { return feed->lastTradePrice(QStringLiteral("ES")) == 5000.0; }, 5000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return feed->lastTradePrice(QStringLiteral("ZQ")) == 95.5; }, 5000));

    constexpr int kSymbols = 12000; // about three times what the tables keep
    for (int i = 0; i < kSymbols; ++i) {
        print(QStringLiteral("FLOOD%1").arg(i), 10.0 + i % 100);
        if (i % 500 == 499) // let the feed take what is on the wire, as a live stream would
            WsGateway::waitFor([&] { return feed->lastTradePrice(QStringLiteral("FLOOD%1").arg(i)) > 0; }, 5000);
    }
    const QString lastSymbol = QStringLiteral("FLOOD%1").arg(kSymbols - 1);
    ASSERT_TRUE(WsGateway::waitFor([&] { return feed->lastTradePrice(lastSymbol) > 0; }, 20000));

    EXPECT_LE(feed->lastTradeEntries(), 2 * MarketFeed::kRecentSymbols);
    ASSERT_NE(feed->tradeBus(), nullptr);
    EXPECT_LE(feed->tradeBus()->symbolTexts(), TradeBus::kMaxSymbolTexts);
    // The most recent symbols are all still answered.
    for (int i = kSymbols - MarketFeed::kRecentSymbols; i < kSymbols; i += 97)
        EXPECT_GT(feed->lastTradePrice(QStringLiteral("FLOOD%1").arg(i)), 0) << i;
    // The shown symbol and the one an alert watches kept their last price through the flood.
    EXPECT_EQ(feed->lastTradePrice(QStringLiteral("ES")), 5000.0);
    EXPECT_EQ(feed->lastTradePrice(QStringLiteral("ZQ")), 95.5);
    EXPECT_EQ(feed->lastTradePrice(QStringLiteral("FLOOD0")), 0.0) << "an early flood symbol is gone";
    ASSERT_NE(wiring->alertsWindow(), nullptr);
    EXPECT_EQ(wiring->alertsWindow()->lastPrintEntries(), 2) << "only the watched ES and ZQ are remembered";

    // The watched symbol's crossing still fires after the flood: its last print was kept.
    print(QStringLiteral("ES"), 5011.0);
    const auto esFired = [&] {
        for (const AlertEntry& e : model->entries())
            if (e.symbol == QLatin1String("ES"))
                return e.fired;
        return false;
    };
    EXPECT_TRUE(WsGateway::waitFor(esFired, 5000));
}
