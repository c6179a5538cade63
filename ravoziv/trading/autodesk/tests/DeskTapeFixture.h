// Shared set-up of the desk's tests on the gateway's tape: a terminal world pinned to 09:41 New
// York on Tuesday 2026-09-08, ES prints sent by the gateway, and the day's gamma (a positive day,
// the call wall at 6540 and the put wall at 6500) as the desk's source of walls.
#pragma once

#include <QString>

#include "TerminalWorld.h"
#include "WsGateway.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "selftest/FixedClock.h"
#include "trading/autodesk/AutoDeskWiring.h"

namespace quorvane::autodesktest {

class DeskTapeFixture : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        fixedNowMsRef() = 1788874860000; // 2026-09-08 09:41 New York
    }
    void TearDown() override {
        autoDeskGammaSource() = nullptr;
        fixedNowMsRef() = 0;
    }
    void print(double price) {
        gateway.sendToAll(
            QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
                .arg(price, 0, 'f', 2));
    }
    // The core follows ES on the gateway's stream, as the window does for the symbol on screen;
    // false when the stream does not connect or ask for the ES tape.
    bool followEs(AppCore& core) {
        core.symbolBus()->setSymbol(QStringLiteral("ES"));
        core.startHeadlessFeed();
        return gateway.waitForConnections(1) &&
               testkit::WsGateway::waitFor([&] { return gateway.channelOpen(0, QStringLiteral("trades:ES")); }, 5000);
    }
    // The day's walls, read by every desk the test makes.
    void seedWalls() {
        GexSummary summary;
        summary.regime = QStringLiteral("positive");
        m_gamma.gexSummaryCache.insert(gexSymbolFor(QStringLiteral("ES")), summary);
        m_gamma.gexLevelCache.insert(gexSymbolFor(QStringLiteral("ES")),
                                     {RavozivGexLevel{6540, QStringLiteral("CALL WALL"), 0},
                                      RavozivGexLevel{6500, QStringLiteral("PUT WALL"), 1}});
        autoDeskGammaSource() = [this](ShellHost&) { return &m_gamma; };
    }

private:
    GexCache m_gamma;
};

} // namespace quorvane::autodesktest
