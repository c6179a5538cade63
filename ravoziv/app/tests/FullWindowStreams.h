// The full window, with every subsystem, over a loopback gateway and service: what the tests of
// the trade streams a desk holds at the gateway start from.
#pragma once

#include "HttpService.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "data/MarketFeed.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"

#include <gtest/gtest.h>

namespace quorvane::testkit {

class FullWindowStreams : public TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        ASSERT_TRUE(world.serveBackend(service));
    }
    // The window at the size it opens, shown, on `symbol`, once the gateway has its connection.
    ShellHost& openOn(const QString& symbol) {
        core = std::make_unique<AppCore>(&engine, &dispatcher);
        installSubsystems(*core);
        shell = makeShellWindow(core.get(), nullptr, false);
        shell->resize(1400, 900);
        shell->show();
        shell->symbolBus()->setSymbol(symbol);
        EXPECT_TRUE(gateway.waitForConnections(1));
        return *shell;
    }
    // Takes a trade channel nothing else uses and gives it back: the client runs its queued calls
    // in order on its one socket, so once the probe's unsubscribe is in, every frame asked for
    // before it is in too.
    bool probedThrough(const QString& probe) {
        core->feed()->invokeOnStream("subscribeSymbol", probe);
        core->feed()->invokeOnStream("unsubscribeSymbol", probe);
        const QString frame = QStringLiteral(R"({"type":"unsubscribe","channel":"trades:%1"})").arg(probe);
        return WsGateway::waitFor([&] { return gateway.frameTexts().contains(frame); }, kMustHappenMs);
    }

    HttpService service;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> shell;
};

} // namespace quorvane::testkit
