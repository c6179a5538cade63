// A desk left up all week looks at hundreds of markets on its main symbol. In the full window
// over a loopback gateway: the gateway holds only what is still shown. The symbol the bus left
// gives its prints back and one the marquee shows keeps them, so a long week never reaches the
// gateway's cap on channels, nor asks for every market it ever showed at each reconnect.
#include "FullWindowStreams.h"
#include "shell/LinkGroupManager.h"

using namespace quorvane;
using testkit::WsGateway;

namespace {

class SymbolWalkStreamsTest : public testkit::FullWindowStreams {
protected:
    std::string open(int connection) const { return gateway.openChannels(connection).join(' ').toStdString(); }
    // The window on `symbol` with its stream up: it asks for the marquee's symbols once it hears
    // the stream is up (VIX is the marquee's alone), so what is posted after that reaches an open
    // stream behind all of them.
    ShellHost& streamingOn(const QString& symbol) {
        ShellHost& window = openOn(symbol);
        EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.channelOpen(0, QStringLiteral("trades:VIX")); },
                                       testkit::kMustHappenMs))
            << open(0);
        EXPECT_TRUE(testkit::ranPostedAfter(&window));
        return window;
    }
};

} // namespace

TEST_F(SymbolWalkStreamsTest, HundredsOfMainSymbolChangesLeaveOnlyTheShownStreamsOpen) {
    ShellHost& window = streamingOn(QStringLiteral("ES"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(probedThrough(QStringLiteral("PROBE1")));
    QStringList expected = gateway.openChannels(0);
    // The marquee shows ES and NQ on its own: their prints stay whatever the bus does.
    ASSERT_TRUE(expected.contains(QStringLiteral("trades:ES")) && expected.contains(QStringLiteral("trades:NQ")))
        << open(0);
    ASSERT_EQ(expected.removeAll(QStringLiteral("depth:ES")), 1) << open(0);

    for (int i = 0; i < 240; ++i)
        window.symbolBus()->setSymbol(QStringLiteral("W%1").arg(i));
    window.symbolBus()->setSymbol(QStringLiteral("NQ"));
    window.symbolBus()->setSymbol(QStringLiteral("HG"));
    ASSERT_TRUE(probedThrough(QStringLiteral("PROBE2")));
    expected << QStringLiteral("depth:HG") << QStringLiteral("trades:HG");
    expected.sort();
    EXPECT_EQ(open(0), expected.join(' ').toStdString());

    // The market shown now still takes its prints.
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:HG","data":{"symbol":"HG","price":4.5125,"size":2,"side":"buy"}})"));
    EXPECT_TRUE(WsGateway::waitFor([&] { return core->feed()->lastTradePrice(QStringLiteral("HG")) == 4.5125; }, 10000));
}

// A panel linked to another group shows that group's market: it keeps its prints while the main
// symbol walks on, and gives them back when its group moves to another market.
TEST_F(SymbolWalkStreamsTest, ALinkGroupsSymbolKeepsItsPrintsWhileTheMainSymbolWalksOn) {
    ShellHost& window = streamingOn(QStringLiteral("ES"));
    ASSERT_FALSE(HasFailure());
    window.symbolBus()->setSymbol(QStringLiteral("XGRPA"));
    window.linkGroups()->publish(2, QStringLiteral("XGRPA"));
    window.symbolBus()->setSymbol(QStringLiteral("XMAIN"));
    ASSERT_TRUE(probedThrough(QStringLiteral("PROBE1")));
    EXPECT_TRUE(gateway.channelOpen(0, QStringLiteral("trades:XGRPA"))) << "the group's market went dark: " << open(0);
    EXPECT_TRUE(gateway.channelOpen(0, QStringLiteral("trades:XMAIN"))) << open(0);

    window.linkGroups()->publish(2, QStringLiteral("XGRPB"));
    ASSERT_TRUE(probedThrough(QStringLiteral("PROBE2")));
    EXPECT_FALSE(gateway.channelOpen(0, QStringLiteral("trades:XGRPA"))) << open(0);
    EXPECT_TRUE(gateway.channelOpen(0, QStringLiteral("trades:XGRPB"))) << open(0);
}
