// Recognisable credentials through the IBKR handle's failure paths: a gateway that quotes the
// session cookie back in its refusals (as a JSON member, as a header line and as a bare
// pair) must not get it into a last error, an event or a diagnostic record.
#include "broker_events.h"
#include "quorvane/ibkr/drivers.h"

#include "FakeBroker.h"
#include "quorvane_engine.h"

#include <gtest/gtest.h>

#include <mutex>

using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;
namespace ib = ibkr_cpapi_client::driver;

namespace {

constexpr const char* kCookieValue = "ibkr-Secret-cookie-4411";

std::string bc_echo() {
    const std::string v = kCookieValue;
    return R"({"error":"refused","cookie":"SBID=)" + v + R"("} Cookie: SBID=)" + v + "\nseen SBID=" + v + " in request";
}

struct BcRecords {
    std::mutex m;
    std::vector<std::string> lines;
    BcRecords() {
        ibkr_cpapi_client::set_log_sink([this](ibkr_cpapi_client::LogLevel, std::string_view t) {
            std::lock_guard lock(m);
            lines.emplace_back(t);
        });
    }
    ~BcRecords() { ibkr_cpapi_client::set_log_sink(nullptr); }
    std::vector<std::string> all() {
        std::lock_guard lock(m);
        return lines;
    }
};

void bc_expect_clean(const std::string& where, const std::string& text) {
    EXPECT_EQ(text.find(kCookieValue), std::string::npos) << where << ": " << text;
}

} // namespace

TEST(BrokerCredentials, IbkrFailuresNeverCarryTheSessionCookie) {
    struct BcTimingScope {
        ib::Timing saved = ib::timing();
        ~BcTimingScope() { ib::timing() = saved; }
    } scope;
    ib::timing().create_deadline = std::chrono::milliseconds(3000);
    ib::timing().connect_timeout = std::chrono::milliseconds(1000);
    ib::timing().request_timeout = std::chrono::milliseconds(1500);
    ib::timing().backoff_base_ms = 20;
    ib::timing().backoff_max_ms = 80;
    BcRecords records;
    BrokerEvents events;
    const std::string cookie = std::string("SBID=") + kCookieValue + "; Path=/";
    bool refuse_tickle = true;
    std::mutex m;
    FakeBroker fb; // after what its script uses, so it stops first
    fb.on_http([&](const BrokerRequest& r) {
        std::lock_guard lock(m);
        if (r.target.ends_with("/tickle")) {
            if (refuse_tickle)
                return BrokerReply{401, bc_echo(), {cookie}};
            return BrokerReply{
                200, R"({"session":"s","iserver":{"authStatus":{"authenticated":true,"connected":true}}})", {cookie}};
        }
        if (r.target.find("/trsrv/stocks?symbols=SPY") != std::string::npos)
            return BrokerReply{200, R"({"SPY":[{"name":"SPDR","contracts":[{"conid":756733,"exchange":"ARCA"}]}]})"};
        return BrokerReply{503, bc_echo()};
    });
    const std::string config =
        R"({"gateway_url":")" + fb.url("/v1/api") + R"(","account_id":"DU1","accept_invalid_certs":true})";

    // Creation refused: the refusal quotes the cookie it has just set.
    QuorvaneIbkrClient* h = nullptr;
    EXPECT_EQ(quorvane_ibkr_client_new(config.c_str(), &h), 8);
    bc_expect_clean("last error", quorvane_last_error_message());

    // Options: the strikes lookup is refused the same way, and so is the upgrade.
    {
        std::lock_guard lock(m);
        refuse_tickle = false;
    }
    ASSERT_EQ(quorvane_ibkr_client_new(config.c_str(), &h), 0) << quorvane_last_error_message();
    ASSERT_EQ(quorvane_ibkr_subscribe_options(h, R"({"symbol":"SPY"})"), 0);
    ASSERT_TRUE(events.wait_for("ibkr.error", "secdef/strikes failed"));
    fb.on_upgrade([](const BrokerRequest&) { return 401u; });
    fb.drop_all();
    ASSERT_TRUE(events.wait_for("ibkr.error", "reconnect_failed"));
    quorvane_ibkr_client_destroy(h);

    for (const auto& e : events.all())
        bc_expect_clean(e.topic, e.payload);
    for (const auto& line : records.all())
        bc_expect_clean("record", line);
}
