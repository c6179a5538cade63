// The tastytrade REST client over TLS against the loopback tastytrade: addresses, answers and
// their error texts, bounded waits, refused plain-text addresses and untrusted peers, and
// credentials kept out of every error text.
#include "quorvane/tastytrade/client.h"

#include "FakeBroker.h"
#include "TastytradePeer.h"
#include "co_run.h"

#include <gtest/gtest.h>

using namespace tastytrade_client;
using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;
using quorvane::testkit::TastytradePeer;

namespace {

// The request timeout of 1.5 s is what ends the call to the silent server below. An empty `ca`
// adds no root, so the peer's certificate is then not trusted.
ClientOptions tt_test_options(const std::string& ca) {
    ClientOptions o;
    o.connect_timeout = std::chrono::milliseconds(1000);
    o.request_timeout = std::chrono::milliseconds(1500);
    o.extra_root_pem = ca;
    return o;
}

template <class T>
std::string tt_failure(const Result<T>& r) {
    return r.index() == 1 ? std::get<1>(r).display() : std::string("(no error)");
}

// `session` is optional because a refused sign-in has produced no token to look for.
void expect_no_credentials(const std::string& text, const std::string& session = {}) {
    for (const std::string s : {TastytradePeer::kLogin, TastytradePeer::kPassword, TastytradePeer::kQuoteToken})
        EXPECT_EQ(text.find(s), std::string::npos) << text;
    // The guard is needed: searching for an empty string finds it at position 0, so the check
    // would fail on any text.
    if (!session.empty()) {
        EXPECT_EQ(text.find(session), std::string::npos) << text;
    }
}

} // namespace

TEST(TastytradeRest, SignInQuoteTokenAndChainAgainstThePeer) {
    TastytradePeer peer;
    // The chain is stored under the encoded symbol, the form in which it appears in the request
    // path.
    peer.set_chain("%2FES", TastytradePeer::chain_body("/ES", 3));
    // The two extra slashes must be trimmed by the client, or the joined address checked on the
    // next line would contain "///sessions".
    Client c(peer.base_url() + "//", tt_test_options(peer.ca_pem()));
    EXPECT_EQ(c.url("/sessions"), peer.base_url() + "/sessions");

    auto session = co_run(c.create_session(TastytradePeer::kLogin, TastytradePeer::kPassword));
    ASSERT_EQ(session.index(), 0u) << tt_failure(session);
    const std::string token = std::get<0>(session);
    EXPECT_EQ(token, peer.current_session());

    auto q = co_run(c.api_quote_token(token));
    ASSERT_EQ(q.index(), 0u) << tt_failure(q);
    EXPECT_EQ(std::get<0>(q).dxlink_url, peer.dxlink_url());

    auto chain = co_run(c.option_chain_nested(token, "/ES"));
    ASSERT_EQ(chain.index(), 0u) << tt_failure(chain);
    EXPECT_EQ(std::get<0>(chain).underlying_symbol, "/ES");
    ASSERT_EQ(std::get<0>(chain).expirations.size(), 1u);
    EXPECT_EQ(std::get<0>(chain).expirations[0].strikes.size(), 3u);

    // The calls ran one after another, so the list is in call order: 0 is the sign-in, 1 the quote
    // token and 2 the chain.
    const auto reqs = peer.broker().requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].headers.at("user-agent"), "quorvane-ravoziv/1.0");
    EXPECT_EQ(reqs[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(reqs[0].body, std::string(R"({"login":")") + TastytradePeer::kLogin + R"(","password":")" +
                                TastytradePeer::kPassword + R"("})");
    // The session token is the whole header value, without a scheme word.
    EXPECT_EQ(reqs[1].headers.at("authorization"), token);
    EXPECT_EQ(reqs[2].target, "/option-chains/%2FES/nested");
}

TEST(TastytradeRest, FailuresCarryStatusAndBodyButNoCredentials) {
    TastytradePeer peer;
    Client c(peer.base_url(), tt_test_options(peer.ca_pem()));

    // The refusal echoes login and password; the error keeps the status and the body's shape.
    peer.refuse_sign_in(true);
    auto refused = co_run(c.create_session(TastytradePeer::kLogin, TastytradePeer::kPassword));
    // The match ends at the opening brace: the body is still passed on as an object, but what it
    // held for login and password must be gone, which the next line checks.
    EXPECT_EQ(tt_failure(refused).rfind("auth error: session create failed (401): {", 0), 0u) << tt_failure(refused);
    expect_no_credentials(tt_failure(refused));
    peer.refuse_sign_in(false);

    // The token is taken without an index check, so a failed sign-in would throw here and fail the
    // test. The peer has to accept sign-ins again before this point.
    const std::string token = std::get<0>(co_run(c.create_session(TastytradePeer::kLogin, TastytradePeer::kPassword)));
    peer.set_quote_token_status(403);
    EXPECT_EQ(tt_failure(co_run(c.api_quote_token(token))), R"(api error (403): {"error":"quote token unavailable"})");

    // An expired session: the peer quotes the token back; the error does not.
    peer.expire_sessions();
    const auto expired = tt_failure(co_run(c.option_chain_nested(token, "SPY")));
    EXPECT_EQ(expired.rfind("api error (401): ", 0), 0u) << expired;
    expect_no_credentials(expired, token);
}

TEST(TastytradeRest, TransportFailuresAreHttpErrors) {
    struct Case {
        const char* name;
        BrokerReply reply;
        const char* expected_start;
    };
    BrokerReply silent;
    silent.silent = true;
    // Announces an error status but breaks off the body. The status is still worth reporting, so
    // the result is an api error with no body text, not a transport error.
    BrokerReply cut{500, std::string(200, 'x')};
    cut.cut_body = true;
    // Here the status is 200 but the answer is incomplete, so it counts as a transport failure and
    // not as a decoded or malformed reply.
    BrokerReply cut_success{200, R"({"data":{"token":")" + std::string(200, 'x') + R"(","dxlink-url":"wss://x"}})"};
    cut_success.cut_body = true;
    const Case cases[] = {
        {"silent server ends at the deadline", silent, "http error: "},
        {"unreadable body is left out", cut, "api error (500): "},
        {"a success that breaks off mid-body is no answer", cut_success, "http error: receive body: "},
    };
    for (const auto& k : cases) {
        FakeBroker fb;
        // The handler holds its own copy of the reply, so it does not depend on the loop variable.
        fb.on_http([r = k.reply](const BrokerRequest&) { return r; });
        Client c(fb.url(), tt_test_options(fb.ca_pem()));
        const auto start = std::chrono::steady_clock::now();
        const auto text = tt_failure(co_run(c.api_quote_token("tok-1234")));
        EXPECT_EQ(text.rfind(k.expected_start, 0), 0u) << k.name << ": " << text;
        // For this case a prefix match is too weak: it would also accept part of the broken body
        // after the colon, so the whole text is compared.
        if (std::string(k.expected_start) == "api error (500): ") {
            EXPECT_EQ(text, "api error (500): ") << k.name;
        }
        // A loose bound, well above the 1.5 s request timeout, so a slow machine passes but a call
        // that hangs does not.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << k.name;
    }

    // A peer whose certificate is signed by a CA the client does not trust.
    TastytradePeer peer;
    Client untrusted(peer.base_url(), tt_test_options(""));
    const auto tls = tt_failure(co_run(untrusted.create_session(TastytradePeer::kLogin, TastytradePeer::kPassword)));
    EXPECT_EQ(tls.rfind("http error: ", 0), 0u) << tls;
    // The handshake failed before any request was sent, so the peer has seen no sign-in and no
    // password.
    EXPECT_EQ(peer.sign_ins(), 0);

    // Credentials never travel in clear to another machine; loopback is allowed.
    Client plain("http://tastytrade.example.com", tt_test_options(""));
    // The refusal names the host but neither the login nor the password it was given.
    EXPECT_EQ(tt_failure(co_run(plain.create_session("someone", "secret-pw"))),
              "http error: refusing to send credentials without TLS to tastytrade.example.com");
    Client bad("not an address", tt_test_options(""));
    // An address that cannot be read does not fail in the constructor; it comes back as an error
    // from the first call.
    EXPECT_EQ(tt_failure(co_run(bad.api_quote_token("t"))).rfind("http error: ", 0), 0u);
}
