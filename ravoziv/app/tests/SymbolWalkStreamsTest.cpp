// A desk left up all week looks at hundreds of markets on its main symbol. In the full window
// over a loopback gateway: the gateway holds only what is still shown. The symbol the bus left
// gives its prints back and one the marquee shows keeps them, so a long week never reaches the
// gateway's cap on channels, nor asks for every market it ever showed at each reconnect.
#include "app/Subsystems.h"

#include "HttpService.h"
#include "ShellWindows.h"
#include "PostedAfter.h"
#include "TerminalWorld.h"
#include "data/MarketFeed.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::WsGateway;

namespace {

class SymbolWalkStreamsTest : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(world.serveBackend(service));
    }
    // The client runs its queued calls in order on its one socket: once a probe's unsubscribe is
    // in, every frame asked for before it is in too.
    bool probedThrough(int connection) {
        const QString probe = QStringLiteral("PROBE%1").arg(++probes);
        core->feed()->invokeOnStream("subscribeSymbol", probe);
        core->feed()->invokeOnStream("unsubscribeSymbol", probe);
        const QString frame = QStringLiteral(R"({"type":"unsubscribe","channel":"trades:%1"})").arg(probe);
        return WsGateway::waitFor([&] { return gateway.frameTexts(connection).contains(frame); },
                                  testkit::kMustHappenMs);
    }
    std::string open(int connection) const { return gateway.openChannels(connection).join(' ').toStdString(); }

    testkit::HttpService service;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> shell;
    int probes = 0;
};

} // namespace

TEST_F(SymbolWalkStreamsTest, HundredsOfMainSymbolChangesLeaveOnlyTheShownStreamsOpen) {
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    installSubsystems(*core);
    shell = testkit::makeShellWindow(core.get(), nullptr, false);
    ShellHost& window = *shell;
    window.resize(1400, 900);
    window.show();
    window.symbolBus()->setSymbol(QStringLiteral("ES"));
    ASSERT_TRUE(gateway.waitForConnections(1));
    ASSERT_TRUE(testkit::ranPostedAfter(&window));
    ASSERT_TRUE(probedThrough(0));
    QStringList expected = gateway.openChannels(0);
    // The marquee shows ES and NQ on its own: their prints stay whatever the bus does.
    ASSERT_TRUE(expected.contains(QStringLiteral("trades:ES")) && expected.contains(QStringLiteral("trades:NQ")))
        << open(0);
    ASSERT_EQ(expected.removeAll(QStringLiteral("depth:ES")), 1) << open(0);

    for (int i = 0; i < 240; ++i)
        window.symbolBus()->setSymbol(QStringLiteral("W%1").arg(i));
    window.symbolBus()->setSymbol(QStringLiteral("NQ"));
    window.symbolBus()->setSymbol(QStringLiteral("HG"));
    ASSERT_TRUE(probedThrough(0));
    expected << QStringLiteral("depth:HG") << QStringLiteral("trades:HG");
    expected.sort();
    EXPECT_EQ(open(0), expected.join(' ').toStdString());

    // The market shown now still takes its prints.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:HG","data":{"symbol":"HG","price":4.5125,"size":2,"side":"buy"}})"));
    EXPECT_TRUE(WsGateway::waitFor([&] { return core->feed()->lastTradePrice(QStringLiteral("HG")) == 4.5125; }, 10000));
}
