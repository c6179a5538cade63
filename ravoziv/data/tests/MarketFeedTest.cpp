// The feed's stream client is freed with the feed however far start-up got: built and moved
// to its thread but never started, or started and stopped by the shutdown.
#include <gtest/gtest.h>

#include <QPointer>
#include <QThread>

#include "Sandbox.h"
#include "WsGateway.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using testkit::Sandbox;
using testkit::WsGateway;

TEST(MarketFeed, TheStreamClientIsFreedWhetherOrNotItsThreadEverRan) {
    Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    sandbox.setEnv("QUORVANE_WS_URL", gateway.baseUrl().toUtf8());
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());

    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "never started");
        TickCoalescer coalescer;
        QPointer<WsStreamClient> client;
        {
            MarketFeed feed(&coalescer);
            feed.createStream();
            feed.moveStreamToThread();
            feed.connectStreamLife();
            client = feed.streamClient();
            ASSERT_FALSE(client.isNull());
            if (started) {
                feed.startStream();
                ASSERT_TRUE(gateway.waitForConnections(1));
            }
        }
        EXPECT_TRUE(client.isNull()) << "the client outlived its feed";
        if (started)
            EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 5000));
    }
}
