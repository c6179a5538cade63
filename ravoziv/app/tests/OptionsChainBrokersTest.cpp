// A symbol relayed to the options chain dock subscribes the chain on every broker session that
// is online (a loopback IBKR gateway and a loopback tastytrade), and a blank one reaches only
// the chain window; with no sessions the relay only moves the window.
#include "app/OptionsChainBrokers.h"

#include "FakeBroker.h"
#include "ShellWindows.h"
#include "TastytradePeer.h"
#include "TerminalWorld.h"
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsWindowsWiring.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/docks/PanelDocks.h"
#include "trading/sessions/BrokerSessions.h"
#include "trading/sessions/IbkrSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QSettings>
#include <memory>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::BrokerReply;
using testkit::BrokerRequest;
using testkit::FakeBroker;
using testkit::TastytradePeer;

namespace {

// Each test calls launch() first, since publish() dereferences the core and the dock it sets up.
// The core and the window belong to the fixture; the engine and dispatcher under them come from
// the base fixture.
class OptionsChainBrokersTest : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        // The window goes first because it was built on a pointer to the core.
        window.reset();
        core.reset();
        // Both hooks are reached through free functions and outlive the fixture, so they are
        // emptied here; otherwise the next test would start with callbacks left by this one.
        optionsChainSubscriber() = {};
        brokerChainSymbolSource() = {};
    }
    // A window with the options windows and their broker wiring, and its chain dock open.
    ShellHost& launch() {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerOptionsWindows(*core);
        registerOptionsChainBrokers(*core);
        window = testkit::makeShellWindow(core.get(), nullptr, true);
        dock = window->panelDocks()->newDock(QStringLiteral("Options Chain"));
        // publish() finds the link group by this object name, so the name is set before the panel
        // is built and before any symbol is sent.
        dock->setObjectName(QStringLiteral("options-chain-panel"));
        window->dockManager()->addDockWidget(ads::RightDockWidgetArea, dock);
        const DockBuilder* builder = core->dockBuilders().find(QStringLiteral("optionsChain"));
        EXPECT_NE(builder, nullptr);
        // EXPECT_NE does not stop the function, so a missing builder is guarded again here. The
        // chain stays null then, or when the built widget is of another type, which is why the
        // tests assert on it right after launch().
        chain = builder ? qobject_cast<OptionsChainWindow*>((*builder)(*window, dock)) : nullptr;
        return *window;
    }
    // Sends the symbol through the dock's link group instead of setting it on the chain window, so
    // the tests go through the relay itself.
    void publish(const QString& symbol) {
        LinkGroupManager* groups = core->linkGroups();
        groups->publish(groups->groupOf(dock->objectName()), symbol);
    }
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
    // Both are set by launch() and not deleted by the fixture; they must not be used once the
    // window is reset.
    ads::CDockWidget* dock = nullptr;
    OptionsChainWindow* chain = nullptr;
};

// How many requests of the peer asked for the text in their target.
int ocbAsked(const std::vector<BrokerRequest>& requests, const std::string& part) {
    int n = 0;
    // Adds one per matching request, however often the text occurs in it. The match is a plain
    // substring, so "symbols=" counts lookups of every symbol while "symbols=NQ" counts those
    // starting with NQ.
    for (const BrokerRequest& r : requests)
        n += r.target.find(part) != std::string::npos;
    return n;
}

TEST_F(OptionsChainBrokersTest, ARelayedSymbolSubscribesTheChainOnEveryOnlineSession) {
    FakeBroker ibkrGateway;
    ibkrGateway.on_http([](const BrokerRequest& r) {
        // Only the session check succeeds. Lookups get a 404, which is enough here because the
        // test counts what was asked, not what was answered.
        if (r.target.ends_with("/tickle"))
            return BrokerReply{200,
                               R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})"};
        return BrokerReply{404, "{}"};
    });
    TastytradePeer tasty(FakeBroker::Options{.tls = false});
    tasty.set_chain("NQ", TastytradePeer::chain_body("NQ", 5));
    // Stored before the session is made, as ensureTastytradeSession takes a login and password but
    // no address; the IBKR session is handed its URL directly.
    QSettings().setValue("brokerHosts/tastytrade", QString::fromStdString(tasty.base_url()));

    ShellHost& w = launch();
    ASSERT_NE(chain, nullptr);
    BrokerSessions& sessions = ensureBrokerSessions(w);
    IbkrSession* ibkr = sessions.ensureIbkrSession(
        {QString::fromStdString(ibkrGateway.url("/v1/api")), QStringLiteral("DU1"), QStringLiteral("NASDAQ")});
    ASSERT_TRUE(ibkr->connectToBroker()) << ibkr->lastError.toStdString();
    ASSERT_TRUE(ibkr->subscribeDepth(QStringLiteral("AAPL"), 265598, QString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ibkr->isOnline(); }, 5000));
    TastytradeSession* tt =
        sessions.ensureTastytradeSession(QString::fromLatin1(TastytradePeer::kLogin), TastytradePeer::kPassword);
    ASSERT_TRUE(tt->connectToBroker()) << tt->lastError.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tt->isOnline(); }, 5000));

    publish(QStringLiteral("NQ"));
    // The window is checked at once, without waiting, while the broker requests below are polled
    // because they arrive over a socket.
    EXPECT_EQ(chain->symbol(), QStringLiteral("NQ"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ocbAsked(ibkrGateway.requests(), "symbols=NQ") > 0; }, 5000))
        << "the IBKR session looks the underlying up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return ocbAsked(tasty.broker().requests(), "/option-chains/NQ") > 0; }, 5000))
        << "the tastytrade session asks for its chain";

    // A blank symbol moves only the chain window; no session asks for anything. The IBKR
    // lookup of NQ may take more than one request (stocks, then futures): wait until it is
    // done before counting.
    int ibkrBefore = -1;
    int tastyBefore = -1;
    // No count equals -1, so the body runs at least once. The loop ends when neither count moved
    // during a 400 ms wait: with counts 1 and 1, a second IBKR lookup makes it 2 and costs one
    // more pass.
    while (ibkrBefore != ocbAsked(ibkrGateway.requests(), "symbols=") ||
           tastyBefore != ocbAsked(tasty.broker().requests(), "/option-chains/")) {
        ibkrBefore = ocbAsked(ibkrGateway.requests(), "symbols=");
        tastyBefore = ocbAsked(tasty.broker().requests(), "/option-chains/");
        QTest::qWait(400);
    }
    // The blank goes in both ways, straight to the subscriber and through the link group. It is
    // three spaces, so a bare isEmpty() test would not catch it.
    optionsChainSubscriber()(w, QStringLiteral("   "));
    publish(QStringLiteral("   "));
    // A request that must not come cannot be polled for, so a stray one gets a fixed time to
    // arrive before the counts are compared.
    QTest::qWait(200);
    EXPECT_EQ(ocbAsked(ibkrGateway.requests(), "symbols="), ibkrBefore);
    EXPECT_EQ(ocbAsked(tasty.broker().requests(), "/option-chains/"), tastyBefore);
}

TEST_F(OptionsChainBrokersTest, ASessionConnectedWithoutAnUnderlyingTakesTheChainWindows) {
    TastytradePeer tasty(FakeBroker::Options{.tls = false});
    tasty.set_chain("SPY", TastytradePeer::chain_body("SPY", 5));
    QSettings().setValue("brokerHosts/tastytrade", QString::fromStdString(tasty.base_url()));
    // Stored before the login is requested, because the request below passes QString() in the
    // password's place.
    world.keychain.entries.insert(QStringLiteral("tastytrade-password"),
                                  QString::fromLatin1(TastytradePeer::kPassword));

    ShellHost& w = launch();
    ASSERT_NE(chain, nullptr);
    // No session exists yet, so this relay cannot cause the request awaited below; that one has to
    // follow from the session connecting.
    publish(QStringLiteral("SPY"));
    ASSERT_EQ(chain->symbol(), QStringLiteral("SPY"));

    ASSERT_TRUE(ensureBrokerSessions(w).requestTastytrade(QString::fromLatin1(TastytradePeer::kLogin), QString()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ocbAsked(tasty.broker().requests(), "/option-chains/SPY") > 0; }, 5000))
        << "the session asked for the chain the window shows";
}

TEST_F(OptionsChainBrokersTest, WithoutSessionsTheRelayOnlyMovesTheWindow) {
    ShellHost& w = launch();
    ASSERT_NE(chain, nullptr);
    publish(QStringLiteral("SPY"));
    EXPECT_EQ(chain->symbol(), QStringLiteral("SPY"));
    // findChild only looks, whereas ensureBrokerSessions below creates the object, so this check
    // has to come before it.
    EXPECT_EQ(w.findChild<BrokerSessions*>(QStringLiteral("brokerSessions")), nullptr)
        << "no session is made on the trader's behalf";

    // An offline session (never connected) is not asked either.
    BrokerSessions& sessions = ensureBrokerSessions(w);
    IbkrSession* ibkr = sessions.ensureIbkrSession(
        {QStringLiteral("https://127.0.0.1:1/v1/api"), QStringLiteral("DU1"), QStringLiteral("NASDAQ")});
    // Cleared so that any text found after the relay was put there by the relay.
    ibkr->lastError.clear();
    // A symbol other than SPY, so the window's change shows that this second relay reached it.
    publish(QStringLiteral("QQQ"));
    EXPECT_EQ(chain->symbol(), QStringLiteral("QQQ"));
    EXPECT_TRUE(ibkr->lastError.isEmpty()) << "an offline session is not asked: " << ibkr->lastError.toStdString();
}

} // namespace
