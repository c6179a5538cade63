// The transport's connect step against a loopback listener whose accept queue is full, so a
// connect hangs until its deadline: an address literal and a name both end at the deadline
// with a connect failure, an abort ends the wait at once, and a context torn down with a
// lookup or a connect still pending takes its coroutines down without touching a socket
// that is already gone.
#include "co_run.h"

#include "quorvane/broker_net/net.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace asio = boost::asio;
using broker_net::HttpReply;
using broker_net::HttpRequest;
using broker_net::NetError;
using broker_net::NetResult;
using broker_net::Timeouts;

namespace {

// Listens with a backlog of zero and fills the queue with connections nobody accepts: the
// kernel then drops every further handshake, so a new connect waits for its deadline.
struct StalledListener {
    int fd = -1;
    std::vector<int> fillers;
    unsigned short port = 0;
    StalledListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers.push_back(c);
        }
        ::usleep(50 * 1000);
    }
    ~StalledListener() {
        for (int c : fillers)
            ::close(c);
        ::close(fd);
    }
    std::string url(const char* host) const {
        return std::string("http://") + host + ":" + std::to_string(port) + "/x";
    }
};

std::string nc_error_text(const NetResult<HttpReply>& r) {
    const auto* e = std::get_if<NetError>(&r);
    return e ? e->text : std::string("no error");
}

HttpRequest nc_get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    return r;
}

} // namespace

TEST(BrokerNetConnect, DeadlineEndsAHangingConnectForLiteralsAndNames) {
    StalledListener stalled;
    Timeouts t{std::chrono::milliseconds(300), std::chrono::seconds(5)};
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const auto r = co_run(broker_net::http_request(nc_get(stalled.url(host)), {}, t));
        EXPECT_EQ(nc_error_text(r), "connect: operation timed out") << host;
    }
    const auto bad = co_run(broker_net::http_request(nc_get("http://127.0.0.1:0/x"), {}, t));
    EXPECT_EQ(nc_error_text(bad), "invalid port 0");
}

TEST(BrokerNetConnect, AnAbortEndsTheWaitAndATornDownContextStaysSound) {
    StalledListener stalled;
    Timeouts t{std::chrono::seconds(30), std::chrono::seconds(30)};
    for (const char* host : {"127.0.0.1", "localhost"}) {
        // Aborted while waiting: the request ends long before its 30 s deadline.
        CoLoop loop;
        asio::cancellation_signal signal;
        bool ended = false;
        asio::co_spawn(loop.io, broker_net::http_request(nc_get(stalled.url(host)), {}, t),
                       asio::bind_cancellation_slot(signal.slot(),
                                                    [&](std::exception_ptr, NetResult<HttpReply>) { ended = true; }));
        loop.io.run_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(ended) << host;
        signal.emit(asio::cancellation_type::terminal);
        for (int i = 0; i < 100 && !ended; ++i)
            loop.io.run_one_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(ended) << host;
    }
    for (const char* host : {"127.0.0.1", "localhost"}) {
        // Never finished: the context goes with the request (and perhaps its lookup) pending.
        auto io = std::make_unique<asio::io_context>();
        asio::co_spawn(*io, broker_net::http_request(nc_get(stalled.url(host)), {}, t), asio::detached);
        io->run_for(std::chrono::milliseconds(2));
        io.reset();
    }
}
