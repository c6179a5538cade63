// A scriptable broker peer on 127.0.0.1 for the engine's broker clients: HTTP/1.1 requests
// answered by a script, and WebSocket upgrades whose frames the test pushes, pings, closes or
// answers by script; plain or TLS with a per-run CA. It runs on its own thread, since the
// clients' creation calls block the test thread. Qt-free apart from the certificate maker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvane::testkit {

struct BrokerRequest {
    std::string method;
    std::string target;
    std::string body;
    std::map<std::string, std::string> headers; // lower-case names
};

struct BrokerReply {
    unsigned status = 200;
    std::string body;
    std::vector<std::string> set_cookies;
    bool silent = false;   // accept the request and never answer
    bool cut_body = false; // announce the body's length, send half of it, close
};

class FakeBroker {
public:
    struct Options {
        bool tls = true;
    };
    FakeBroker();
    explicit FakeBroker(Options options);
    ~FakeBroker();
    FakeBroker(const FakeBroker&) = delete;
    FakeBroker& operator=(const FakeBroker&) = delete;

    std::uint16_t port() const;
    // "https://127.0.0.1:<port>" (or http), followed by `path`.
    std::string url(const std::string& path = "") const;
    std::string host_url(const std::string& host, const std::string& path = "") const;
    // The CA that signed the server certificate (PEM).
    const std::string& ca_pem() const;

    // Scripts; they run on the broker's thread.
    void on_http(std::function<BrokerReply(const BrokerRequest&)> script);
    // Status for an upgrade request: 101 accepts.
    void on_upgrade(std::function<unsigned(const BrokerRequest&)> script);
    // Frames to send back for each text frame received.
    void on_ws_text(std::function<std::vector<std::string>(const std::string&)> script);

    void ws_send(const std::string& text); // to every open WebSocket
    void ws_send_binary(const std::string& bytes);
    void ws_ping(const std::string& payload);
    void ws_close(); // close frame on every open WebSocket
    void drop_all(); // abrupt end of every connection
    // While refusing, new TCP connections are closed at once.
    void set_refusing(bool refusing);

    std::vector<BrokerRequest> requests() const;
    std::vector<BrokerRequest> upgrades() const;
    std::vector<std::string> ws_received() const;
    int pongs() const;
    int open_websockets() const;
    // Waits up to `limit` until `n` streams are on the peer's list. A stream is listed a moment
    // after the client has read its 101, and a frame sent before that (ws_send, ws_ping,
    // ws_close) or a drop reaches no stream. True when they are listed.
    bool wait_websockets(int n, std::chrono::milliseconds limit) const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace quorvane::testkit
