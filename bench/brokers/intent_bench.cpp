// A depth command's way to the wire: from quorvane_ibkr_subscribe_depth on the caller's
// thread through the handle's channel and driver to the "sbd" text held by a loopback
// gateway, against the same text written by a bare Beast WebSocket to the same gateway.
#include "FakeBroker.h"
#include "quorvane_engine.h"

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;

// A plain loopback gateway that counts the "sbd" texts it receives.
struct BiGateway {
    FakeBroker fb{FakeBroker::Options{false}};
    // The text handler holds its own share of the counter. This member is destroyed before the
    // broker declared above it, so a text that arrives during shutdown still has a live counter to
    // add to.
    std::shared_ptr<std::atomic<long>> sbd = std::make_shared<std::atomic<long>>(0);
    BiGateway() {
        fb.on_http([](const BrokerRequest& r) {
            if (r.target.ends_with("/tickle"))
                return BrokerReply{
                    200, R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})"};
            return BrokerReply{404, "{}"};
        });
        fb.on_ws_text([n = sbd](const std::string& t) {
            // A prefix test: rfind from position 0 can match only at the start of the text.
            if (t.rfind("sbd+", 0) == 0)
                n->fetch_add(1, std::memory_order_release);
            return std::vector<std::string>{};
        });
    }
    // Spins until the count has gone past the given value. The acquire load pairs with the release
    // in the handler above.
    void wait_past(long seen) const {
        while (sbd->load(std::memory_order_acquire) <= seen)
            std::this_thread::yield();
    }
};

void BM_IbkrSubscribeDepthToWire(benchmark::State& state) {
    BiGateway gw;
    QuorvaneIbkrClient* h = nullptr;
    const std::string config = R"({"gateway_url":")" + gw.fb.url("/v1/api") + R"(","account_id":"DU1"})";
    if (quorvane_ibkr_client_new(config.c_str(), &h) != QUORVANE_OK) {
        state.SkipWithError(quorvane_last_error_message());
        return;
    }
    for (auto _ : state) {
        // Read before the command is sent. If the count is 4 here, the text makes it 5 and the
        // wait ends; read afterwards, it could already be 5 and the wait would need another text.
        const long seen = gw.sbd->load(std::memory_order_acquire);
        quorvane_ibkr_subscribe_depth(h, R"({"symbol":"AAPL","conid":265598})");
        gw.wait_past(seen);
    }
    // The client goes first, while the gateway it talks to still exists.
    quorvane_ibkr_client_destroy(h);
}
// Other threads carry the text to the gateway, so wall time is measured rather than the calling
// thread's CPU time.
BENCHMARK(BM_IbkrSubscribeDepthToWire)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareBeastWriteToWire(benchmark::State& state) {
    namespace beast = boost::beast;
    BiGateway gw;
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::resolver resolver(ioc);
    beast::websocket::stream<beast::tcp_stream> ws(ioc);
    const std::string port = std::to_string(gw.fb.port());
    beast::get_lowest_layer(ws).connect(resolver.resolve("127.0.0.1", port));
    ws.handshake("127.0.0.1:" + port, "/v1/api/ws");
    ws.text(true);
    // Starts with the prefix the gateway counts, and names the same account and conid as the
    // client's case.
    const std::string text = "sbd+DU1+265598";
    for (auto _ : state) {
        const long seen = gw.sbd->load(std::memory_order_acquire);
        ws.write(boost::asio::buffer(text));
        gw.wait_past(seen);
    }
    beast::error_code ec;
    // The overload with an error code keeps a failed close from throwing once the measurement is
    // done.
    ws.close(beast::websocket::close_code::normal, ec);
}
BENCHMARK(BM_BareBeastWriteToWire)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
