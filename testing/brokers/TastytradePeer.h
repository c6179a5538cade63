// A loopback tastytrade for the engine's tastytrade client and handle: the REST sign-in,
// quote token and nested chains, and a DxLink peer on the same port that walks the
// handshake and then takes subscriptions, all on a FakeBroker (TLS with a per-run CA).
// Knobs let a test expire the session, refuse sign-ins or misbehave during the handshake.
#pragma once

#include "FakeBroker.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quorvane::testkit {

class TastytradePeer {
public:
    // Recognisable credentials: a test looks for them in every text the engine reports.
    static constexpr const char* kLogin = "trader-login-7731";
    static constexpr const char* kPassword = "pw-Secret-9911";
    static constexpr const char* kQuoteToken = "qtok-Secret-5522";

    // TLS with a per-run CA unless the options say plain (a loopback client that cannot be
    // given the CA).
    explicit TastytradePeer(FakeBroker::Options options = {});

    FakeBroker& broker() { return fb_; }
    std::string base_url() const { return fb_.url(); }
    std::string dxlink_url() const;
    const std::string& ca_pem() const { return fb_.ca_pem(); }

    // The session token the next successful sign-in issues ("sess-Secret-<n>").
    std::string current_session() const;
    // The chain answered for `symbol` ("/option-chains/<encoded>/nested"): `body` as given.
    void set_chain(const std::string& encoded_symbol, const std::string& body);
    // A chain with one expiration of `strikes` strikes from 100 up by 1 whose streamer
    // symbols are ".<sym>C<k>" and ".<sym>P<k>", and the underlying `sym`.
    static std::string chain_body(const std::string& sym, int strikes);

    // Session tokens issued so far stop being accepted (the next chain request gets 401).
    void expire_sessions();
    void refuse_sign_in(bool refuse);
    // Status for the quote-token request (200 answers normally).
    void set_quote_token_status(unsigned status);
    // How many UNAUTHORIZED states the DxLink peer sends before AUTHORIZED; each AUTH moves on.
    void set_unauthorized_rounds(int rounds);
    // Answer CHANNEL_REQUEST with an ERROR message carrying `message` (nullptr: no member).
    void set_channel_error(bool on, const char* message = "no feed");

    int sign_ins() const;
    int auth_messages() const;
    std::vector<std::string> subscriptions() const; // FEED_SUBSCRIPTION texts received
    std::vector<std::string> keepalives() const;

    // One FEED_DATA message to every open DxLink socket.
    void feed(const std::string& data_json);

private:
    BrokerReply http(const BrokerRequest& r);
    std::vector<std::string> dx(const std::string& text);

    mutable std::mutex m_;
    std::map<std::string, std::string> chains_;
    std::vector<std::string> valid_sessions_;
    int issued_ = 0;
    bool refuse_ = false;
    unsigned quote_status_ = 200;
    int unauthorized_rounds_ = 1;
    int unauthorized_left_ = 1;
    bool channel_error_ = false;
    std::string channel_error_message_;
    bool channel_error_has_message_ = true;
    int sign_ins_ = 0;
    int auths_ = 0;
    std::vector<std::string> subscriptions_, keepalives_;
    // Last, so it is gone (its thread ended) before the state its scripts use.
    FakeBroker fb_;
};

} // namespace quorvane::testkit
