// The ring is driven from the GUI thread alone: the producer the stream thread plays in the
// running terminal is played here by the same thread, so the checks see ordering and
// accounting without timing.
#include "app/switches/StreamSwitches.h"

#include <QJsonObject>

#include <cmath>

#include "app/switches/SelfTestSwitch.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "selftest/HarnessCheckPrinter.h"

namespace quorvane::switches {

namespace {

// Checks that TradeBus delivers trades in order with matching counters, and that WsStreamClient
// sorts server frames and decides on recovery as expected. In the bus test a Collector is attached
// before the first trade, pushed trades reach it through drain(), and the bus's counters are then
// compared with what it gathered. Injected trades take a shorter path and arrive with no drain.
// The client test opens no connection: it runs tables of inputs through two static functions.
// Prices and sizes are compared with a tolerance of 1e-9.
bool near(double a, double b) { return std::fabs(a - b) <= 1e-9; }

// Gathers every batch into one list in arrival order. The connected lambda keeps a pointer to this
// object, so a Collector must not be copied, moved or destroyed while its bus can still emit.
struct Collector {
    TradeTickList ticks;
    void attach(TradeBus& bus) {
        // The bus is also the context object, so the connection ends with it. As bus and caller
        // share a thread, the slot runs inside the emit and ticks is complete once drain()
        // returns.
        QObject::connect(&bus, &TradeBus::tradesReceived, &bus,
                         [this](const TradeTickList& batch) { ticks.append(batch); });
    }
};

} // namespace

int runTradeBusTest(const SelfTestRun&) {
    HarnessCheckPrinter print(QStringLiteral("tradebus"), QString());
    {
        TradeBus bus(60, 1024);
        Collector got;
        got.attach(bus);
        for (int i = 0; i < 500; ++i) {
            // Each trade encodes its own index, so its position in the output can be verified
            // later: i = 9 gives price 4509, size 3 and a buy.
            bus.pushTrade(QStringLiteral("ES"), 4500 + i, (i % 7) + 1, i % 2 == 1, 0);
            // Drains at 0, 50 and so on up to 450 split the flow into several batches; the drain
            // after the loop collects the last 49 trades, 451 to 499.
            if (i % 50 == 0)
                bus.drain();
        }
        bus.drain();
        print.check(got.ticks.size() == 500, QStringLiteral("delivered==pushed"));
        print.check(bus.dropped() == 0, QStringLiteral("no-drops-normal-flow"));
        print.check(bus.pushed() == bus.delivered(), QStringLiteral("push==deliver-invariant"));
        // Both flags start true and one mismatch turns them false for good. They would also stay
        // true for an empty list, which is why the count is checked separately above.
        bool order = true;
        bool payload = true;
        for (int k = 0; k < got.ticks.size(); ++k) {
            const TradeTick& t = got.ticks.at(k);
            order = order && near(t.price, 4500 + k);
            payload = payload && t.symbol == QLatin1String("ES") && t.buy == (k % 2 == 1) && near(t.size, (k % 7) + 1);
        }
        print.check(order, QStringLiteral("fifo-order-preserved"));
        print.check(payload, QStringLiteral("payload-byte-exact"));
    }
    {
        TradeBus bus(60, 256);
        Collector got;
        got.attach(bus);
        int accepted = 0;
        // Nothing is drained inside this loop, so 2000 trades meet a bus built with 256 and some
        // must be refused. The return value of pushTrade() tells which were accepted.
        for (int i = 0; i < 2000; ++i)
            accepted += bus.pushTrade(QStringLiteral("NQ"), i, 1, true, 0) ? 1 : 0;
        bus.drain();
        print.check(bus.dropped() != 0, QStringLiteral("overflow-drops-counted"));
        print.check(got.ticks.size() == accepted, QStringLiteral("overflow-delivers-accepted-exactly"));
        // Since trades were dropped, this equality holds only if pushed() leaves the refused ones
        // out.
        print.check(bus.pushed() == bus.delivered(), QStringLiteral("overflow-push==deliver"));
    }
    {
        TradeBus bus(60, 1024);
        Collector got;
        got.attach(bus);
        // No drain() follows the injections, so each trade has to be delivered within the call
        // itself.
        bus.injectMainThread(QStringLiteral("CL"), 78.25, 3, false);
        bus.injectMainThread(QStringLiteral("CL"), 78.5, 5, true);
        print.check(got.ticks.size() == 2, QStringLiteral("inject-delivers-each"));
        // The size test comes first so that the indexing after it is reached only when both trades
        // exist.
        const bool exact = got.ticks.size() == 2 && near(got.ticks[0].price, 78.25) && !got.ticks[0].buy &&
                           got.ticks[0].symbol == QLatin1String("CL") && near(got.ticks[1].price, 78.5) &&
                           got.ticks[1].buy && got.ticks[1].symbol == QLatin1String("CL");
        print.check(exact, QStringLiteral("inject-payload-exact"));
        print.check(bus.dropped() == 0, QStringLiteral("inject-no-ring-drops"));
    }
    print.line(print.prefixSummary());
    return print.exitCode();
}

int runWsAuthTest(const SelfTestRun&) {
    using Class = WsStreamClient::FrameClass;
    HarnessCheckPrinter print(QStringLiteral("wsauth"), QString());
    struct FrameCase {
        QJsonObject frame;
        Class expected;
        const char* label;
    };
    // Several rows differ only in detail, to pin down what decides. Two error frames share a type,
    // yet the token message means AuthRejected and the channel limit means Other; two _system
    // events split the same way. An empty object must fall through to Other.
    const FrameCase frames[] = {
        {{{"channel", "depth:ES"}}, Class::Depth, "depth-frame->Depth"},
        {{{"channel", "trades:NQ"}}, Class::Trades, "trades-frame->Trades"},
        {{{"type", "authenticated"}}, Class::AuthOk, "authenticated->AuthOk"},
        {{{"type", "error"}, {"message", "Invalid or expired token"}},
         Class::AuthRejected,
         "expired-token->AuthRejected"},
        {{{"channel", "_system"}, {"event", "session_expired"}},
         Class::AuthRejected,
         "structured-session_expired->AuthRejected"},
        {{{"channel", "_system"}, {"event", "server_shutdown"}},
         Class::Other,
         "other-_system-event->Other (no false recovery)"},
        {{{"channel", "depth:_system"}}, Class::Depth, "depth-named-_system->Depth (channel prefix wins)"},
        {{{"type", "error"},
          {"message", "Subscription limit reached (200 channels per connection). Unsubscribe an existing channel."}},
         Class::Other,
         "channel-cap->Other (not recovered)"},
        {{{"type", "pong"}}, Class::Other, "pong->Other"},
        {QJsonObject(), Class::Other, "empty->Other"},
    };
    for (const FrameCase& c : frames)
        print.check(WsStreamClient::classifyServerFrame(c.frame) == c.expected, QString::fromUtf8(c.label));

    struct RecoverCase {
        int64_t now, last, cooldown;
        int attempts, cap;
        bool expected;
        const char* label;
    };
    // Recovery needs both the cooldown to have passed and attempts below the cap. In the third row
    // 100000 - 60000 = 40000 exceeds 30000 and 3 is below 4, so it recovers; the second row has
    // waited only 10000. The last two are long past the cooldown but are refused at 4 and 9
    // attempts.
    const RecoverCase recover[] = {
        {40000, 0, 30000, 0, 4, true, "fresh-past-cooldown->recover"},
        {10000, 0, 30000, 0, 4, false, "within-cooldown->no-recover"},
        {100000, 60000, 30000, 3, 4, true, "below-cap-past-cooldown->recover"},
        {100000, 0, 30000, 4, 4, false, "at-cap->no-recover (dead-token storm guard)"},
        {100000, 0, 30000, 9, 4, false, "over-cap->no-recover"},
    };
    for (const RecoverCase& c : recover)
        print.check(WsStreamClient::shouldRecover(c.now, c.last, c.cooldown, c.attempts, c.cap) == c.expected,
                    QString::fromUtf8(c.label));
    print.line(print.prefixSummary());
    return print.exitCode();
}

} // namespace quorvane::switches
