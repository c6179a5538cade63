// The window's feeds in a real main window over a core with their registrations: the bar
// feed's universe and what it follows, the volatility fetcher's start, and the two baskets'
// subscriptions, trade routing and trade-day reset.
#include "shell/feeds/WindowFeeds.h"

#include "HttpService.h"
#include "RequestsOut.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "data/HistoricalTickFetcher.h"
#include "data/TradeBus.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/VixFetcher.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <memory>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::HttpService;
using quorvane::testkit::TerminalFixture;
using quorvane::testkit::WsGateway;

namespace {

QStringList windowFeedSubscriptions(const WsGateway& gateway) {
    QStringList out;
    for (const QString& f : gateway.frameTexts())
        if (f.contains(QLatin1String("\"subscribe\"")))
            out.append(f.section(QLatin1String("\"channel\":\""), 1).section(QLatin1Char('"'), 0, 0));
    return out;
}

class WindowFeedsTest : public TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        QSettings().setValue(QLatin1String(VixFetcher::kPrimaryHostKey), service.baseUrl());
        QSettings().setValue(QLatin1String(VixFetcher::kFallbackHostKey), service.baseUrl());
        service.setDefaultReply(HttpReply::withStatus(404));
    }
    void TearDown() override {
        window.reset();
        core.reset();
        QSettings().remove(QLatin1String(VixFetcher::kPrimaryHostKey));
        QSettings().remove(QLatin1String(VixFetcher::kFallbackHostKey));
    }
    // A whole window over a core with the feeds' registrations; its feeds.
    WindowFeeds* openWindowFeeds() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerWindowFeeds(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, false);
        return WindowFeeds::of(window.get());
    }
    HttpService service;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

} // namespace

TEST_F(WindowFeedsTest, BarFeedUniverseFollowsTheBusAndTheLinkGroups) {
    AppCore core(&engine, &dispatcher);
    registerWindowFeeds(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    WindowFeeds* feeds = WindowFeeds::of(&window);
    ASSERT_NE(feeds, nullptr);
    ASSERT_NE(feeds->barFeed(), nullptr);
    const QStringList universe = WindowFeeds::barFeedUniverse();
    ASSERT_EQ(universe.size(), 37);
    EXPECT_EQ(universe.first(), QStringLiteral("ES"));
    EXPECT_EQ(universe.last(), QStringLiteral("ZC"));

    // Started once the event loop runs: one batch of quotes for the whole universe.
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return !service.requestsFor(QStringLiteral("/api/panels/batch-quote")).isEmpty(); }, 5000));
    const QStringList symbols = service.requestsFor(QStringLiteral("/api/panels/batch-quote"))
                                    .first()
                                    .queryItem(QStringLiteral("symbols"))
                                    .split(QLatin1Char(','));
    EXPECT_EQ(symbols.mid(0, 37), universe);
    EXPECT_TRUE(feeds->barFeed()->refreshTimer()->isActive());

    window.symbolBus()->setSymbol(QStringLiteral("PLTR"));
    EXPECT_TRUE(feeds->barFeed()->universe().contains(QStringLiteral("PLTR")));
    window.linkGroups()->publish(3, QStringLiteral("COIN"));
    EXPECT_TRUE(feeds->barFeed()->universe().contains(QStringLiteral("COIN")));
    window.linkGroups()->publish(1, QStringLiteral("HOOD"));
    // Group 1 is the global bus: it reaches the feed through the bus, not twice.
    EXPECT_LE(feeds->barFeed()->universe().count(QStringLiteral("HOOD")), 1);
}

TEST_F(WindowFeedsTest, VolatilityFetcherStartsWithTheMarquee) {
    AppCore core(&engine, &dispatcher);
    registerWindowFeeds(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    WindowFeeds* feeds = WindowFeeds::of(&window);
    ASSERT_NE(feeds, nullptr);
    ASSERT_NE(feeds->vixFetcher(), nullptr);
    EXPECT_EQ(feeds->vixFetcher()->parent(), &window);
    EXPECT_TRUE(feeds->vixFetcher()->pollTimer()->isActive());
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return !service.requestsFor(QStringLiteral("/v8/finance/chart/%5EVIX")).isEmpty(); }, 5000));
}

TEST_F(WindowFeedsTest, BasketsSubscribeTheirLegsAndTakeTradesFromTheBus) {
    AppCore core(&engine, &dispatcher);
    registerWindowFeeds(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    WindowFeeds* feeds = WindowFeeds::of(&window);
    ASSERT_NE(feeds, nullptr);
    Mag7Aggregator* stock = feeds->stockBasket();
    Mag7Aggregator* eurex = feeds->eurexBasket();
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(eurex, nullptr);
    EXPECT_EQ(eurex->footprintDriver(), QStringLiteral("FDAX"));
    EXPECT_DOUBLE_EQ(eurex->candleVolume(), 1000.0);
    EXPECT_EQ(eurex->legs().size(), 5);

    const QStringList legs = {"AAPL", "MSFT", "NVDA", "AMZN", "META", "GOOGL",
                              "TSLA", "FDAX", "FESX", "FSMI", "FTDX", "FGBL"};
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            const QStringList subs = windowFeedSubscriptions(gateway);
            return std::all_of(legs.cbegin(), legs.cend(),
                               [&](const QString& s) { return subs.contains(QStringLiteral("trades:") + s); });
        },
        5000));
    QStringList order;
    for (const QString& s : windowFeedSubscriptions(gateway))
        if (legs.contains(s.mid(7)) && !order.contains(s.mid(7)))
            order << s.mid(7);
    EXPECT_EQ(order, legs);

    TradeBus* bus = window.tradeBus();
    bus->injectMainThread(QStringLiteral("AAPL"), 200, 10, true);
    bus->injectMainThread(QStringLiteral("FDAX"), 18000, 600, false);
    bus->injectMainThread(QStringLiteral("FDAX"), 18000, 500, true);
    bus->injectMainThread(QStringLiteral("aapl"), 200, 10, true);
    ASSERT_TRUE(WsGateway::waitFor([&] { return eurex->hasLiveData(); }, 3000));
    EXPECT_EQ(stock->lastPrices().keys(), QList<QString>{QStringLiteral("AAPL")});
    EXPECT_EQ(eurex->lastPrices().keys(), QList<QString>{QStringLiteral("FDAX")});
    EXPECT_EQ(eurex->candles().size(), 1); // 1100 traded closes a candle at the 1000 threshold
    EXPECT_DOUBLE_EQ(stock->totalVolume(QStringLiteral("AAPL")), 10.0);

    core.tables().tradeDayRoll.call(window, QDate(2026, 6, 11));
    EXPECT_TRUE(stock->candles().isEmpty());
    EXPECT_TRUE(eurex->candles().isEmpty());
    EXPECT_EQ(stock->totalVolume(QStringLiteral("AAPL")), 0.0);
    EXPECT_TRUE(stock->hasLiveData());
}

namespace {

// Three recorded prints of a symbol, heavy enough to close footprint candles of either basket.
QByteArray windowFeedsTicks(double price, double size) {
    return QStringLiteral(R"({"ticks":[{"t":1781000000000,"p":%1,"s":%2,"side":"b"},)"
                          R"({"t":1781000001000,"p":%1,"s":%2,"side":"s"},)"
                          R"({"t":1781000002000,"p":%1,"s":%2,"side":"b"}]})")
        .arg(price)
        .arg(size)
        .toUtf8();
}

} // namespace

TEST_F(WindowFeedsTest, ASignInSeedsTheEurexFootprintFromRecordedFdaxTicks) {
    WindowFeeds* feeds = openWindowFeeds();
    ASSERT_NE(feeds, nullptr);
    service.setReply(QStringLiteral("/replay/ticks"), HttpReply::json(windowFeedsTicks(18000, 500)));

    // Nobody signed in: the service would answer an anonymous request with nothing.
    setCurrentAuthToken(QString());
    core->tables().authRefetch.call(*window);
    window->symbolBus()->setSymbol(QStringLiteral("FESX"));
    EXPECT_EQ(testkit::requestsOut(*window, QStringLiteral("/replay/ticks")), 0) << "not asked without a sign-in";
    EXPECT_TRUE(service.requestsFor(QStringLiteral("/replay/ticks")).isEmpty());

    setCurrentAuthToken(QStringLiteral("token-1"));
    core->tables().authRefetch.call(*window);
    ASSERT_TRUE(WsGateway::waitFor([&] { return !feeds->eurexBasket()->candles().isEmpty(); }, 5000));
    // The sign-in refetch asks for the stock legs too; the FDAX window is the Eurex one.
    QList<HttpRequestRecord> fdaxAsked;
    for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
        if (r.queryItem(QStringLiteral("symbol")) == QLatin1String("FDAX"))
            fdaxAsked << r;
    ASSERT_EQ(fdaxAsked.size(), 1);
    const HttpRequestRecord& fdax = fdaxAsked.first();
    EXPECT_EQ(fdax.queryItem(QStringLiteral("to")).toLongLong() - fdax.queryItem(QStringLiteral("from")).toLongLong(),
              WindowFeeds::kFootprintBackfillMs);
    // 1500 recorded contracts close one 1000-contract candle and leave the rest forming.
    EXPECT_EQ(feeds->eurexBasket()->candles().size(), 2);
    EXPECT_DOUBLE_EQ(feeds->eurexBasket()->runningVolume(), 500.0);

    // A Eurex symbol on the bus asks again; an answer with no ticks keeps what was seeded.
    service.clearRequests();
    service.setReply(QStringLiteral("/replay/ticks"), HttpReply::json(R"({"ticks":[]})"));
    window->symbolBus()->setSymbol(QStringLiteral("FDAX"));
    // The empty answer has been read once the Eurex fetcher is free again.
    ASSERT_TRUE(WsGateway::waitFor(
        [&] { return !service.requestsFor(QStringLiteral("/replay/ticks")).isEmpty() && !feeds->eurexFetcher()->busy(); },
        10000));
    EXPECT_EQ(feeds->eurexBasket()->candles().size(), 2);
    setCurrentAuthToken(QString());
}

TEST_F(WindowFeedsTest, TheStockFootprintIsBlendedOnlyWhenFourLegsBroughtTicks) {
    WindowFeeds* feeds = openWindowFeeds();
    ASSERT_NE(feeds, nullptr);
    Mag7Aggregator* stock = feeds->stockBasket();
    ASSERT_NE(stock, nullptr);
    setCurrentAuthToken(QStringLiteral("token-1"));

    struct Case {
        const char* name;
        int failing; // legs answered with a server error, counted from the first
        bool blended;
        int limited = 0; // legs refused with a 429 for the service's first second, from the last
    };
    // A rate limit is waited out and the legs asked again: a blend without them would be the
    // footprint of three stocks named the basket's.
    const Case cases[] = {{"one leg fails, six bring ticks", 1, true},
                          {"four legs fail, three bring ticks", 4, false},
                          {"four legs rate-limited for a second", 0, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stock->clearFootprint();
        service.clearRequests();
        QStringList failing, limited;
        for (int i = 0; i < c.failing; ++i)
            failing << stock->legs().at(i).symbol;
        for (int i = 0; i < c.limited; ++i)
            limited << stock->legs().at(stock->legs().size() - 1 - i).symbol;
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        service.setHandler(QStringLiteral("/replay/ticks"), [failing, limited, since](const HttpRequestRecord& r) {
            const QString symbol = r.queryItem(QStringLiteral("symbol"));
            if (failing.contains(symbol))
                return HttpReply::withStatus(500);
            if (limited.contains(symbol) && since->elapsed() < 1000) {
                HttpReply refused = HttpReply::json(R"({"error":"rate limited"})", 429);
                refused.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "1"));
                return refused;
            }
            return HttpReply::json(windowFeedsTicks(400, 40000));
        });
        feeds->backfillMag7Footprint();
        // Every leg has its answer once no fetcher is busy, and the answer is read (and the
        // footprint blended or not) in the same step that frees the fetcher. The window's own
        // quote and volatility polls reach the same service, so a count of all its requests
        // says nothing about the legs.
        ASSERT_TRUE(WsGateway::waitFor(
            [&] {
                return std::none_of(feeds->legFetchers().cbegin(), feeds->legFetchers().cend(),
                                    [](const HistoricalTickFetcher* f) { return f->busy(); });
            },
            10000));
        QStringList asked;
        for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
            asked << r.queryItem(QStringLiteral("symbol"));
        asked.removeDuplicates();
        asked.sort();
        QStringList legs;
        for (const Mag7Leg& leg : stock->legs())
            legs << leg.symbol;
        legs.sort();
        EXPECT_EQ(asked, legs);
        EXPECT_EQ(!stock->candles().isEmpty(), c.blended);
    }
    setCurrentAuthToken(QString());
}
