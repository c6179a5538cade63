// One VIX on one screen: the real window of a new trader on the stand-in's service and gateway,
// with the morning packet and the correlated markets panel open beside the ticker. The ticker
// reads the gateway's prints, the packet the service's bars and the correlated markets the
// service's quote and the prints; a desk showed 17.6 (-17 %) in the ticker while the other two
// read 20.96 (-1.2 %).
#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "ShellWindows.h"
#include "StandinService.h"
#include "TerminalWorld.h"
#include "WsGateway.h"
#include "app/Subsystems.h"
#include "briefing/MorningPacketWindow.h"
#include "desk/IndexMarqueeWidget.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"

using namespace quorvane;

namespace {

struct Shown {
    double level = 0;
    double changePct = 0;
};

class OneVolatilityIndex : public testkit::TerminalFixture {
protected:
    void TearDown() override {
        window.reset();
        core.reset();
        server.reset();
    }
    std::unique_ptr<standin::StandinServer> server;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<ShellHost> window;
};

std::optional<Shown> tickerVix(ShellHost& window) {
    auto* marquee = window.findChild<IndexMarqueeWidget*>();
    if (!marquee || marquee->livePriceEntries() == 0)
        return std::nullopt;
    const std::optional<MarqueeQuote> q = marquee->quoteOf(QStringLiteral("VIX"));
    if (!q || q->last <= 0)
        return std::nullopt;
    return Shown{q->last, q->percent};
}

std::optional<Shown> packetVix(ShellHost& window) {
    auto* packet = window.findChild<MorningPacketWindow*>();
    if (!packet)
        return std::nullopt;
    packet->recompute();
    const MorningPacketWindow::RecapRow* row = packet->recapRow(QStringLiteral("VIX"));
    if (!row || !row->hasData || std::isnan(row->last) || !(row->pdc > 0))
        return std::nullopt;
    return Shown{row->last, (row->last / row->pdc - 1) * 100};
}

std::optional<Shown> correlatedVix(ShellHost& window) {
    auto* panel = window.findChild<CorrelatedMarketsWindow*>();
    if (!panel)
        return std::nullopt;
    for (const CorrelatedMarketsWindow::Row& row : panel->complexRows())
        if (row.symbol == QLatin1String("VIX") && row.last > 0 && row.hasChange && row.live)
            return Shown{row.last, row.changePct};
    return std::nullopt;
}

TEST_F(OneVolatilityIndex, TheTickerThePacketAndTheCorrelatedMarketsShowOneLevel) {
    server = standin::startStandinService(sandbox);
    ASSERT_NE(server, nullptr);
    sandbox.setEnv("QUORVANE_WS_URL", server->gatewayUrl().toUtf8());
    core = std::make_unique<AppCore>(&engine, &dispatcher);
    installSubsystems(*core);
    window = testkit::makeShellWindow(core.get(), nullptr, false);
    window->show();
    QApplication::processEvents();
    window->dispatchOpenPanel(QStringLiteral("morningPacket"));
    window->dispatchOpenPanel(QStringLiteral("correlatedMarkets"));

    std::optional<Shown> ticker, packet, correlated;
    ASSERT_TRUE(testkit::WsGateway::waitFor(
        [&] {
            QApplication::processEvents();
            ticker = tickerVix(*window);
            packet = packetVix(*window);
            correlated = correlatedVix(*window);
            return ticker && packet && correlated;
        },
        60000))
        << "ticker " << bool(ticker) << ", packet " << bool(packet) << ", correlated " << bool(correlated);

    // The ticker shows a tenth, the packet a cent, and each is read at its own moment of a level
    // that moves by cents a minute: a dime apart is one level, a point apart is two.
    const struct {
        const char* name;
        Shown shown;
    } others[] = {{"morning packet", *packet}, {"correlated markets", *correlated}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_NEAR(other.shown.level, ticker->level, 0.25) << "the ticker's level";
        EXPECT_NEAR(other.shown.changePct, ticker->changePct, 1.5) << "the ticker's change";
    }
}

} // namespace
