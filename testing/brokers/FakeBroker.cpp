// The scriptable broker peer (see FakeBroker.h), on Asio coroutines and its own thread.
#include "FakeBroker.h"

#include "TestCertificates.h"

// The broker clients' transport instantiates the very same Asio and Beast operation templates as
// this peer (TLS WebSocket close and teardown, HTTP reads and writes over ssl_stream), and this
// switch changes their inline bodies. The linker keeps one copy of each, so a peer built without
// it ran part of its operations on the clients' variant: its TLS teardown then used a stream
// reference into freed memory, and drop_all aborted under tsan.
#ifndef BOOST_ASIO_NO_DEPRECATED
#error "the broker peer must be built with BOOST_ASIO_NO_DEPRECATED, as the broker clients are"
#endif

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>
#include <future>
#include <thread>

namespace quorvane::testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
// Serves HTTP and WebSocket on a loopback port from coroutines that share one thread, while tests
// steer it from another. A socket goes from fb_accept, through a TLS handshake if asked for, to
// fb_serve, which answers requests by script until an upgrade hands the stream to fb_run_ws.
// Scripts and recordings cross threads under the mutex; sessions and closers belong to the
// broker's thread and are reached through fb_run_on. Scripts run on that thread, so they must not
// call methods that wait for it, such as ws_send. This token makes operations return their error
// as a value instead of throwing.
constexpr auto fb_tuple = asio::as_tuple(asio::use_awaitable);

// A base without template parameters, so one map can hold plain and TLS sessions alike. Both calls
// belong on the broker's thread.
struct FbSession {
    virtual ~FbSession() = default;
    enum class Op { Text, Binary, Ping, Close };
    virtual void send(Op op, std::string data) = 0;
    virtual void drop() = 0;
};

struct FakeBroker::Impl {
    Options options;
    // Held by pointer, like the acceptor, so the destructor can release the two in a chosen order
    // while the rest of Impl is still alive.
    std::unique_ptr<asio::io_context> ioc = std::make_unique<asio::io_context>();
    ssl::context ctx{ssl::context::tls_server};
    std::unique_ptr<tcp::acceptor> acceptor = std::make_unique<tcp::acceptor>(*ioc);
    std::thread thread;
    // Becomes ready when run() returns. The destructor waits on it because a thread's join() has
    // no time limit.
    std::future<void> ran_out;
    std::string ca;
    std::uint16_t port = 0;

    // Guards the scripts and the recorded requests, upgrades and texts; the atomics below are used
    // without it.
    mutable std::mutex mutex;
    std::function<BrokerReply(const BrokerRequest&)> http_script;
    std::function<unsigned(const BrokerRequest&)> upgrade_script;
    std::function<std::vector<std::string>(const std::string&)> text_script;
    std::vector<BrokerRequest> requests, upgrades;
    std::vector<std::string> received;
    std::atomic<int> pongs{0};
    std::atomic<bool> refusing{false};

    // Touched on the broker's thread only.
    std::map<std::uint64_t, FbSession*> sessions;
    // What cuts a connection, by id. An upgraded connection moves to a second id from the same
    // counter, so ids do not clash between the two phases.
    std::map<std::uint64_t, std::function<void()>> closers;
    std::uint64_t next_id = 0;
};

namespace {

// Header names become lower case, so a script finds "authorization" however the client wrote it.
// When a header repeats, the last value stays.
BrokerRequest fb_convert(const http::request<http::string_body>& req) {
    BrokerRequest r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.body = req.body();
    for (const auto& f : req) {
        std::string name(f.name_string());
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r.headers[name] = std::string(f.value());
    }
    return r;
}

// Queues outgoing frames and lets one coroutine write them, since a Beast stream allows one write
// at a time. The flag and queue need no lock, as they are touched on the broker's thread.
template <class WS>
struct FbWsSession final : FbSession, std::enable_shared_from_this<FbWsSession<WS>> {
    FakeBroker::Impl* impl;
    WS ws;
    std::deque<std::pair<Op, std::string>> out;
    bool writing = false;
    std::uint64_t id = 0;

    FbWsSession(FakeBroker::Impl* i, WS&& w) : impl(i), ws(std::move(w)) {}

    void send(Op op, std::string data) override {
        out.emplace_back(op, std::move(data));
        // A loop already running checks the queue again after its current write, so it picks this
        // item up. Otherwise a new loop starts and holds the session alive until it ends.
        if (!writing) {
            writing = true;
            asio::co_spawn(
                ws.get_executor(),
                [self = this->shared_from_this()]() -> awaitable<void> { co_await self->write_loop(); },
                asio::detached);
        }
    }
    // Closes the TCP socket beneath TLS and WebSocket, with no close frame. The pending read then
    // fails, which ends fb_run_ws.
    void drop() override {
        boost::system::error_code ec;
        beast::get_lowest_layer(ws).socket().close(ec);
    }
    awaitable<void> write_loop() {
        while (!out.empty()) {
            // Moved into locals because the buffer must stay valid while the write is suspended,
            // and send() may grow the queue meanwhile.
            auto [op, data] = std::move(out.front());
            out.pop_front();
            boost::system::error_code ec;
            switch (op) {
            case Op::Text:
                ws.text(true);
                std::tie(ec, std::ignore) = co_await ws.async_write(asio::buffer(data), fb_tuple);
                break;
            case Op::Binary:
                ws.binary(true);
                std::tie(ec, std::ignore) = co_await ws.async_write(asio::buffer(data), fb_tuple);
                break;
            case Op::Ping:
                // ping_data holds at most 125 bytes, the limit for a control frame.
                std::tie(ec) = co_await ws.async_ping(websocket::ping_data(data.c_str()), fb_tuple);
                break;
            case Op::Close:
                std::tie(ec) = co_await ws.async_close(websocket::close_code::normal, fb_tuple);
                break;
            }
            // After an error the rest of the queue stays unsent.
            if (ec)
                break;
        }
        writing = false;
    }
};

template <class Stream>
awaitable<void> fb_run_ws(FakeBroker::Impl* impl, Stream stream, http::request<http::string_body> req) {
    auto s =
        std::make_shared<FbWsSession<websocket::stream<Stream>>>(impl, websocket::stream<Stream>(std::move(stream)));
    // Beast calls this from inside a read, so pongs are counted while the loop below is reading.
    s->ws.control_callback([impl](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong)
            ++impl->pongs;
    });
    // The upgrade request was already read from the stream, so it is passed in and not awaited
    // again.
    auto [aec] = co_await s->ws.async_accept(req, fb_tuple);
    if (aec)
        co_return;
    s->id = impl->next_id++;
    // Registered after the handshake, so open_websockets() counts finished upgrades. The raw
    // pointer is valid because s outlives the entry, which is erased before this coroutine ends.
    impl->sessions[s->id] = s.get();
    // Weak, so a copied closer neither prolongs the session nor touches one that has gone.
    impl->closers[s->id] = [w = std::weak_ptr(s)] {
        if (auto p = w.lock())
            p->drop();
    };
    for (;;) {
        beast::flat_buffer buf;
        auto [ec, n] = co_await s->ws.async_read(buf, fb_tuple);
        if (ec)
            break;
        std::string text = beast::buffers_to_string(buf.data());
        std::function<std::vector<std::string>(const std::string&)> script;
        {
            // The script is copied under the lock and run outside it, so it may itself call
            // ws_received() or on_ws_text(), which take the same mutex.
            std::lock_guard lock(impl->mutex);
            impl->received.push_back(text);
            script = impl->text_script;
        }
        if (script)
            for (auto& r : script(text))
                s->send(FbSession::Op::Text, std::move(r));
    }
    impl->sessions.erase(s->id);
    impl->closers.erase(s->id);
}

template <class Stream>
awaitable<void> fb_serve(FakeBroker::Impl* impl, Stream stream) {
    const std::uint64_t id = impl->next_id++;
    // Refers to this coroutine's own stream, so the entry must go before the stream is moved away
    // or the coroutine returns.
    impl->closers[id] = [&stream] {
        boost::system::error_code ec;
        beast::get_lowest_layer(stream).socket().close(ec);
    };
    // Outlives the loop because a read may take in the start of the next request.
    beast::flat_buffer buf;
    for (;;) {
        http::request<http::string_body> req;
        auto [ec, n] = co_await http::async_read(stream, buf, req, fb_tuple);
        if (ec)
            break;
        BrokerRequest r = fb_convert(req);
        if (websocket::is_upgrade(req)) {
            std::function<unsigned(const BrokerRequest&)> script;
            {
                std::lock_guard lock(impl->mutex);
                impl->upgrades.push_back(r);
                script = impl->upgrade_script;
            }
            const unsigned status = script ? script(r) : 101;
            if (status == 101) {
                // The stream is moved on the next line; fb_run_ws registers a closer of its own.
                impl->closers.erase(id);
                co_await fb_run_ws(impl, std::move(stream), std::move(req));
                co_return;
            }
            http::response<http::string_body> res{static_cast<http::status>(status), 11};
            res.body() = "upgrade refused";
            // Sets Content-Length from the body.
            res.prepare_payload();
            co_await http::async_write(stream, res, fb_tuple);
            break;
        }
        std::function<BrokerReply(const BrokerRequest&)> script;
        {
            std::lock_guard lock(impl->mutex);
            impl->requests.push_back(r);
            script = impl->http_script;
        }
        BrokerReply reply = script ? script(r) : BrokerReply{404, "no script"};
        if (reply.silent) {
            // Holds the connection open with no answer. The coroutine sleeps on a timer, so
            // closing the socket alone would not wake it; the replaced closer cancels the timer as
            // well.
            asio::steady_timer t(stream.get_executor());
            t.expires_after(std::chrono::hours(1));
            impl->closers[id] = [&stream, &t] {
                boost::system::error_code ec;
                beast::get_lowest_layer(stream).socket().close(ec);
                t.cancel();
            };
            co_await t.async_wait(fb_tuple);
            break;
        }
        if (reply.cut_body) {
            // Written by hand because Beast would send a whole message. The header announces the
            // full length and half the body follows: 10 bytes announced, 5 sent, and then the
            // connection ends.
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                               " X\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" +
                               reply.body.substr(0, reply.body.size() / 2);
            co_await asio::async_write(stream, asio::buffer(head), fb_tuple);
            break;
        }
        http::response<http::string_body> res{static_cast<http::status>(reply.status), 11};
        // insert adds a field where set would replace it, so two cookies make two Set-Cookie
        // lines.
        for (const auto& c : reply.set_cookies)
            res.insert(http::field::set_cookie, c);
        res.set(http::field::content_type, "application/json");
        res.body() = reply.body;
        res.prepare_payload();
        // Follows the request, so the client decides whether the connection serves another one.
        res.keep_alive(req.keep_alive());
        auto [wec, wn] = co_await http::async_write(stream, res, fb_tuple);
        if (wec || !req.keep_alive())
            break;
    }
    impl->closers.erase(id);
}

// Runs until the acceptor is closed. Until then its pending accept also keeps run() from
// returning.
awaitable<void> fb_accept(FakeBroker::Impl* impl) {
    for (;;) {
        auto [ec, sock] = co_await impl->acceptor->async_accept(fb_tuple);
        if (ec)
            co_return;
        // The client's TCP connect may succeed before this close, so it sees a connection that
        // ends before TLS or HTTP begins.
        if (impl->refusing) {
            boost::system::error_code ignored;
            sock.close(ignored);
            continue;
        }
        if (!impl->options.tls) {
            asio::co_spawn(*impl->ioc, fb_serve(impl, beast::tcp_stream(std::move(sock))), asio::detached);
            continue;
        }
        // The handshake has its own coroutine, so a slow client does not hold up the next accept.
        asio::co_spawn(
            *impl->ioc,
            [impl, s = std::move(sock)]() mutable -> awaitable<void> {
                beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(s)), impl->ctx);
                auto [hec] = co_await stream.async_handshake(ssl::stream_base::server, fb_tuple);
                if (hec)
                    co_return;
                co_await fb_serve(impl, std::move(stream));
            },
            asio::detached);
    }
}

// Runs f on the broker's thread and blocks until it is done, which is why callers may capture
// locals by reference. Called from the broker's thread, it would wait for itself.
template <class F>
void fb_run_on(FakeBroker::Impl& impl, F&& f) {
    std::promise<void> done;
    asio::post(*impl.ioc, [&] {
        f();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace

FakeBroker::FakeBroker() : FakeBroker(Options{}) {}

FakeBroker::FakeBroker(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->options = options;
    if (options.tls) {
        const TestPki pki = makeTestPki();
        // Kept for ca_pem(), so a client can be told to trust this broker; it stays empty without
        // TLS.
        impl_->ca = pki.caCertPem.toStdString();
        const std::string chain = pki.serverCertPem.toStdString();
        const std::string key = pki.serverKeyPem.toStdString();
        impl_->ctx.use_certificate_chain(asio::buffer(chain));
        impl_->ctx.use_private_key(asio::buffer(key), ssl::context::pem);
    }
    // Port 0 lets the system pick a free one. The real number is read back after the bind and
    // stored, so port() needs no trip to the broker's thread.
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor->open(ep.protocol());
    impl_->acceptor->set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor->bind(ep);
    impl_->acceptor->listen();
    impl_->port = impl_->acceptor->local_endpoint().port();
    // Spawned before the thread starts, because run() would return at once with no work.
    asio::co_spawn(*impl_->ioc, fb_accept(impl_.get()), asio::detached);
    auto ran_out = std::make_shared<std::promise<void>>();
    impl_->ran_out = ran_out->get_future();
    impl_->thread = std::thread([io = impl_->ioc.get(), ran_out] {
        io->run();
        ran_out->set_value();
    });
}

FakeBroker::~FakeBroker() {
    // Ends every connection and the accept loop, and lets their coroutines finish on the
    // broker's thread: nothing is destroyed from inside one of its own pending operations.
    fb_run_on(*impl_, [&] {
        boost::system::error_code ec;
        impl_->acceptor->close(ec);
        // A copy, so the loop does not depend on the map staying unchanged while the closers run.
        auto closers = impl_->closers;
        for (auto& [id, c] : closers)
            c();
    });
    // run() returns on the broker's thread once no work is left.
    if (impl_->ran_out.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
        impl_->ioc->stop();
    impl_->thread.join();
    // Everything bound to the io_context goes before it.
    impl_->acceptor.reset();
    // Destroys coroutines that are still suspended if stop() was needed. The thread has been
    // joined, so nothing runs beside this.
    impl_->ioc.reset();
}

std::uint16_t FakeBroker::port() const { return impl_->port; }
std::string FakeBroker::url(const std::string& path) const { return host_url("127.0.0.1", path); }
std::string FakeBroker::host_url(const std::string& host, const std::string& path) const {
    return std::string(impl_->options.tls ? "https://" : "http://") + host + ":" + std::to_string(impl_->port) + path;
}
const std::string& FakeBroker::ca_pem() const { return impl_->ca; }

// Takes effect for the next request that looks up its script; a call already under way finishes
// with its own copy.
void FakeBroker::on_http(std::function<BrokerReply(const BrokerRequest&)> script) {
    std::lock_guard lock(impl_->mutex);
    impl_->http_script = std::move(script);
}
void FakeBroker::on_upgrade(std::function<unsigned(const BrokerRequest&)> script) {
    std::lock_guard lock(impl_->mutex);
    impl_->upgrade_script = std::move(script);
}
void FakeBroker::on_ws_text(std::function<std::vector<std::string>(const std::string&)> script) {
    std::lock_guard lock(impl_->mutex);
    impl_->text_script = std::move(script);
}

// Returns once the text is queued on the open sessions, not once it is written. Queued frames
// leave in the order of the calls.
void FakeBroker::ws_send(const std::string& text) {
    fb_run_on(*impl_, [&] {
        for (auto& [id, s] : impl_->sessions)
            s->send(FbSession::Op::Text, text);
    });
}
void FakeBroker::ws_send_binary(const std::string& bytes) {
    fb_run_on(*impl_, [&] {
        for (auto& [id, s] : impl_->sessions)
            s->send(FbSession::Op::Binary, bytes);
    });
}
void FakeBroker::ws_ping(const std::string& payload) {
    fb_run_on(*impl_, [&] {
        for (auto& [id, s] : impl_->sessions)
            s->send(FbSession::Op::Ping, payload);
    });
}
// The close goes through the same queue, so frames sent earlier go out ahead of it.
void FakeBroker::ws_close() {
    fb_run_on(*impl_, [&] {
        for (auto& [id, s] : impl_->sessions)
            s->send(FbSession::Op::Close, {});
    });
}
// Cuts plain HTTP connections as well as WebSockets. The sockets are closed on return, but a
// session leaves open_websockets() a little later, when its coroutine has seen the error.
void FakeBroker::drop_all() {
    fb_run_on(*impl_, [&] {
        auto closers = impl_->closers;
        for (auto& [id, c] : closers)
            c();
    });
}
// Applies to connections accepted from now on; open ones carry on.
void FakeBroker::set_refusing(bool refusing) { impl_->refusing = refusing; }

// Returns a copy made under the lock, so the caller can read it while the broker goes on
// recording.
std::vector<BrokerRequest> FakeBroker::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}
std::vector<BrokerRequest> FakeBroker::upgrades() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->upgrades;
}
std::vector<std::string> FakeBroker::ws_received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}
int FakeBroker::pongs() const { return impl_->pongs; }
int FakeBroker::open_websockets() const {
    int n = 0;
    // Asks the broker's thread, since the map has no lock.
    fb_run_on(*impl_, [&] { n = static_cast<int>(impl_->sessions.size()); });
    return n;
}
bool FakeBroker::wait_websockets(int n, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    // Checks before looking at the clock, so a limit of zero still gets one look. More than n
    // sessions also satisfy it.
    while (open_websockets() < n) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace quorvane::testkit
