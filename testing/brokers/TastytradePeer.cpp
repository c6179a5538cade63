// The loopback tastytrade (see TastytradePeer.h).
#include "TastytradePeer.h"

namespace quorvane::testkit {

namespace {
// Plays the server side of a brokerage login and quote feed on top of FakeBroker: REST requests go
// through http(), WebSocket text through dx(), and both return what the broker is to send back. A
// client signs in for a session token, uses it to fetch a quote token and the WebSocket address,
// then walks setup, authorisation, channel and feed configuration before it subscribes. The
// scripts run on the broker's thread while a test calls the knobs and counters, so the state they
// share is guarded by m_. That mutex is not recursive, so code holding it must not call a method
// that locks it.
bool tp_contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
} // namespace

TastytradePeer::TastytradePeer(FakeBroker::Options options) : fb_(options) {
    fb_.on_http([this](const BrokerRequest& r) { return http(r); });
    fb_.on_ws_text([this](const std::string& t) { return dx(t); });
}

// Called by http() with m_ already held, so it must not take the lock itself. The scheme follows
// the broker's own URL: an https prefix gives wss, otherwise ws.
std::string TastytradePeer::dxlink_url() const {
    const bool tls = fb_.url().rfind("https", 0) == 0;
    return (tls ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(fb_.port()) + "/realtime";
}

// Builds the token from the count of successful sign-ins: after two of them it is sess-Secret-2.
// Before the first it gives sess-Secret-0, which http() never issues.
std::string TastytradePeer::current_session() const {
    std::lock_guard lock(m_);
    return "sess-Secret-" + std::to_string(issued_);
}

// The key is compared with the raw path segment, with no decoding, so it must be spelled exactly
// as the client encodes it. A second call for the same symbol replaces the body.
void TastytradePeer::set_chain(const std::string& encoded_symbol, const std::string& body) {
    std::lock_guard lock(m_);
    chains_[encoded_symbol] = body;
}

// For sym SPY and 2 strikes the list holds 100 and 101, the first with .SPYC100 and .SPYP100. Zero
// strikes gives an empty list. The symbol is spliced in unescaped.
std::string TastytradePeer::chain_body(const std::string& sym, int strikes) {
    std::string s;
    for (int i = 0; i < strikes; ++i) {
        const std::string k = std::to_string(100 + i);
        if (i)
            s += ',';
        s += R"({"strike-price":")" + k + R"(","call-streamer-symbol":".)" + sym + "C" + k +
             R"(","put-streamer-symbol":".)" + sym + "P" + k + R"("})";
    }
    return R"({"data":{"items":[{"underlying-symbol":")" + sym +
           R"(","expirations":[{"expiration-date":"2026-12-18","days-to-expiration":1,"strikes":[)" + s + "]}]}]}}";
}

// issued_ keeps counting, so a token issued after this differs from those that were dropped.
void TastytradePeer::expire_sessions() {
    std::lock_guard lock(m_);
    valid_sessions_.clear();
}
void TastytradePeer::refuse_sign_in(bool refuse) {
    std::lock_guard lock(m_);
    refuse_ = refuse;
}
// Takes effect only for an authorised request; a stale session still gets its 401 first.
void TastytradePeer::set_quote_token_status(unsigned status) {
    std::lock_guard lock(m_);
    quote_status_ = status;
}
void TastytradePeer::set_unauthorized_rounds(int rounds) {
    std::lock_guard lock(m_);
    // Both are set so that a change also reaches a handshake already under way; each SETUP copies
    // the first into the second again.
    unauthorized_rounds_ = unauthorized_left_ = rounds;
}
void TastytradePeer::set_channel_error(bool on, const char* message) {
    std::lock_guard lock(m_);
    channel_error_ = on;
    // Kept apart from the text, because an empty message still yields a message member while a
    // null one leaves it out.
    channel_error_has_message_ = message != nullptr;
    channel_error_message_ = message ? message : "";
}
int TastytradePeer::sign_ins() const {
    std::lock_guard lock(m_);
    return sign_ins_;
}
int TastytradePeer::auth_messages() const {
    std::lock_guard lock(m_);
    return auths_;
}
std::vector<std::string> TastytradePeer::subscriptions() const {
    std::lock_guard lock(m_);
    return subscriptions_;
}
std::vector<std::string> TastytradePeer::keepalives() const {
    std::lock_guard lock(m_);
    return keepalives_;
}

// The argument must be a complete JSON value, as it is spliced in as it stands. Channel 1 is the
// one dx() opens.
void TastytradePeer::feed(const std::string& data_json) {
    fb_.ws_send(R"({"type":"FEED_DATA","channel":1,"data":)" + data_json + "}");
}

BrokerReply TastytradePeer::http(const BrokerRequest& r) {
    std::lock_guard lock(m_);
    if (r.method == "POST" && r.target == "/sessions") {
        // Counted before the check, so refused attempts are included in sign_ins().
        ++sign_ins_;
        // The password is echoed back in the refusal, as a careless server might.
        if (refuse_ || !tp_contains(r.body, kPassword) || !tp_contains(r.body, kLogin))
            return BrokerReply{401, R"({"error":{"message":"bad login )" + std::string(kLogin) + " / " + kPassword +
                                        R"("},"password":")" + kPassword + R"("})"};
        const std::string token = "sess-Secret-" + std::to_string(++issued_);
        valid_sessions_.push_back(token);
        return BrokerReply{201, R"({"data":{"session-token":")" + token + R"(","user":{}},"context":"/sessions"})"};
    }
    // The header value must equal an issued token as a whole; a scheme word in front of it would
    // fail the match.
    const auto auth = r.headers.find("authorization");
    const bool authorised = auth != r.headers.end() && std::find(valid_sessions_.begin(), valid_sessions_.end(),
                                                                 auth->second) != valid_sessions_.end();
    if (!authorised)
        return BrokerReply{401, R"({"error":{"code":"token_invalid","message":"session )" +
                                    (auth == r.headers.end() ? std::string() : auth->second) + R"( expired"}})"};
    if (r.method == "GET" && r.target == "/api-quote-tokens") {
        if (quote_status_ != 200)
            return BrokerReply{quote_status_, R"({"error":"quote token unavailable"})"};
        return BrokerReply{200, R"({"data":{"token":")" + std::string(kQuoteToken) + R"(","dxlink-url":")" +
                                    dxlink_url() + R"(","level":"api"}})"};
    }
    const std::string prefix = "/option-chains/";
    if (r.method == "GET" && r.target.starts_with(prefix) && r.target.ends_with("/nested")) {
        // The 7 is the length of "/nested". For "/option-chains/SPY/nested", 25 characters less 15
        // and 7 leaves 3: SPY.
        const std::string sym = r.target.substr(prefix.size(), r.target.size() - prefix.size() - 7);
        const auto it = chains_.find(sym);
        if (it == chains_.end())
            return BrokerReply{404, R"({"error":"unknown symbol"})"};
        return BrokerReply{200, it->second};
    }
    return BrokerReply{404, "{}"};
}

std::vector<std::string> TastytradePeer::dx(const std::string& t) {
    std::lock_guard lock(m_);
    // Messages are recognised by compact JSON text, so a space after the colon would defeat the
    // match. The quotes around the type keep FEED_SETUP from passing as SETUP.
    if (tp_contains(t, R"("type":"SETUP")")) {
        unauthorized_left_ = unauthorized_rounds_;
        std::vector<std::string> out{R"({"type":"SETUP","channel":0,"version":"peer","keepaliveTimeout":60})"};
        out.push_back(unauthorized_left_ > 0 ? R"({"type":"AUTH_STATE","channel":0,"state":"UNAUTHORIZED"})"
                                             : R"({"type":"AUTH_STATE","channel":0,"state":"AUTHORIZED"})");
        return out;
    }
    if (tp_contains(t, R"("type":"AUTH")")) {
        ++auths_;
        // A wrong token returns before the countdown, so it uses up no round.
        if (!tp_contains(t, kQuoteToken))
            return {R"({"type":"ERROR","channel":0,"error":"UNAUTHORIZED","message":"bad token"})",
                    R"({"type":"AUTH_STATE","channel":0,"state":"UNAUTHORIZED"})"};
        // With 2 rounds, SETUP answers UNAUTHORIZED, the first AUTH leaves 1 and answers the same,
        // and the second reaches 0 and is authorised. With 0 rounds SETUP itself reports
        // AUTHORIZED.
        if (--unauthorized_left_ > 0)
            return {R"({"type":"AUTH_STATE","channel":0,"state":"UNAUTHORIZED"})"};
        return {R"({"type":"AUTH_STATE","channel":0,"state":"AUTHORIZED","userId":"u"})"};
    }
    if (tp_contains(t, R"("type":"CHANNEL_REQUEST")")) {
        if (channel_error_)
            return {channel_error_has_message_
                        ? R"({"type":"ERROR","channel":0,"error":"INVALID_MESSAGE","message":")" +
                              channel_error_message_ + R"("})"
                        : std::string(R"({"type":"ERROR","channel":0,"error":"INVALID_MESSAGE"})")};
        // The keepalive comes first, so the client has to cope with an unrelated message while it
        // waits for the channel to open.
        return {R"({"type":"KEEPALIVE","channel":0})", R"({"type":"CHANNEL_OPENED","channel":1,"service":"FEED"})"};
    }
    if (tp_contains(t, R"("type":"FEED_SETUP")"))
        return {R"({"type":"FEED_CONFIG","channel":1,"dataFormat":"COMPACT"})"};
    if (tp_contains(t, R"("type":"FEED_SUBSCRIPTION")"))
        subscriptions_.push_back(t);
    else if (tp_contains(t, R"("type":"KEEPALIVE")"))
        keepalives_.push_back(t);
    return {};
}

} // namespace quorvane::testkit
