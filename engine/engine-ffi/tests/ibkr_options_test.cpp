// The IBKR option-chain driver's rules: the month on New York dates, strike windows, field
// reading, the document written byte for byte, and the chain driver against a loopback gateway.
#include "broker_events.h"
#include "events.h"
#include "quorvane/ibkr/drivers.h"

#include "FakeBroker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace ibo = ibkr_cpapi_client::options_driver;
namespace ib = ibkr_cpapi_client::driver;
namespace chain = quorvane_engine_core::chain;
namespace ibc = ibkr_cpapi_client::options;
namespace json = quorvane_engine_core::json;
using quorvane::testkit::BrokerReply;
using quorvane::testkit::BrokerRequest;
using quorvane::testkit::FakeBroker;

namespace {
// Noon UTC is 07:00 or 08:00 in New York, so with the default hour both places share the calendar
// date. Only the tests that pass an hour probe the gap between them.
std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int h = 12) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{h};
}
// Uses EXPECT_TRUE because the ASSERT macros return void and cannot stand in a function that
// returns a value. On bad text the test is marked failed but still runs on with whatever value the
// parser left.
json::Value parse(const std::string& t) {
    json::Value v;
    json::Error e;
    EXPECT_TRUE(json::parse_value(t, v, e)) << t;
    return v;
}
} // namespace

// Days 1 to 14 give the current month and day 15 onwards the next one, so December 20 rolls over
// into JAN27. The year is cut to two digits and keeps its leading zero, as in MAY09.
TEST(IbkrOptions, MonthLabelOnNewYorkDates) {
    EXPECT_EQ(ibc::next_month_label(utc(2026, 3, 14)), "MAR26");
    EXPECT_EQ(ibc::next_month_label(utc(2026, 3, 15)), "APR26");
    EXPECT_EQ(ibc::next_month_label(utc(2026, 12, 20)), "JAN27");
    EXPECT_EQ(ibc::next_month_label(utc(2009, 5, 1)), "MAY09");
    // 02:00 UTC on the 15th is still the 14th in New York.
    EXPECT_EQ(ibc::next_month_label(utc(2026, 7, 15, 2)), "JUL26");
    // Winter time is UTC-5: 03:00 UTC on the 15th is 22:00 on the 14th in New York, and 06:00 UTC
    // is 01:00 on the 15th. The label changes between the two.
    EXPECT_EQ(ibc::next_month_label(utc(2026, 12, 15, 3)), "DEC26");
    EXPECT_EQ(ibc::next_month_label(utc(2026, 12, 15, 6)), "JAN27");
}

TEST(IbkrOptions, WindowsAndFieldReading) {
    std::vector<double> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.push_back(100 + i);
    // Eight strikes on each side of 120 plus 120 itself make 17, from 112 to 128.
    auto w = ibc::slice_around(thirty, 8, 120);
    ASSERT_EQ(w.size(), 17u);
    EXPECT_EQ(w.front(), 112);
    EXPECT_EQ(w.back(), 128);
    // Only 100, 101 and 102 lie below 103, so the window is 3 + 1 + 8 = 12. A side that runs short
    // is not made up from the other.
    w = ibc::slice_around(thirty, 8, 103);
    EXPECT_EQ(w.size(), 12u);
    // 102.5 is equally far from both strikes, and the tie goes to the lower one.
    EXPECT_EQ(ibc::slice_around({100, 105}, 0, 102.5), std::vector<double>{100});
    // Zero, negative, NaN and infinite strikes are dropped before the window is cut.
    EXPECT_EQ(ibc::slice_around({0, -5, NAN, INFINITY, 7}, 8, 1), std::vector<double>{7});
    // Unsorted strikes come back ascending, and a NaN centre still gives a window instead of an
    // empty result.
    EXPECT_EQ(ibc::slice_around({3, 1, 2}, 8, NAN).front(), 1);
    EXPECT_EQ(ibc::fmt_iso_date("20260116"), "2026-01-16");
    // Text that is not eight characters long is returned unchanged.
    EXPECT_EQ(ibc::fmt_iso_date("2026011"), "2026011");
    EXPECT_EQ(ibc::fmt_iso_date(""), "");
    const auto row =
        parse(R"({"31":"C450.25","84":"12.5%","86":"1,234","87":"N/A","88":"1.5E-3","7289":0.25,"7291":true})");
    // A leading letter, a percent sign and thousands commas are stripped before the number is
    // read. Text that still is no plain number reads as 0, and so do a boolean and a missing
    // field.
    EXPECT_EQ(ibc::snap_f(row, 31), 450.25);
    EXPECT_EQ(ibc::snap_f(row, 84), 12.5);
    EXPECT_EQ(ibc::snap_f(row, 86), 1234);
    EXPECT_EQ(ibc::snap_f(row, 87), 0);
    // Exponent notation is not accepted: the result is 0, neither 0.0015 nor a partial 1.5.
    EXPECT_EQ(ibc::snap_f(row, 88), 0);
    EXPECT_EQ(ibc::snap_f(row, 7289), 0.25);
    EXPECT_EQ(ibc::snap_f(row, 7291), 0);
    EXPECT_EQ(ibc::snap_f(row, 7292), 0);
    // A fraction becomes a percentage. The accepted range is 0 to 2.0 inclusive, and a value
    // outside it becomes 0 and is not clamped to the nearest bound.
    EXPECT_EQ(chain::iv_percent(0.25), 25.0);
    EXPECT_EQ(chain::iv_percent(2.0), 200.0);
    EXPECT_EQ(chain::iv_percent(2.01), 0.0);
    EXPECT_EQ(chain::iv_percent(-0.1), 0.0);
    // Counts are truncated, not rounded, and a negative one becomes 0 before it can wrap around as
    // an unsigned number.
    EXPECT_EQ(chain::count_of(1234.9), 1234u);
    EXPECT_EQ(chain::count_of(-5), 0u);
}

TEST(IbkrOptions, DocumentByteExact) {
    ibc::ResolvedChain c;
    c.symbol = "SPY";
    c.expiry = "2026-01-16";
    c.underlying_conid = 9;
    // This leg has a call contract but no put. Its row is still written, with all put columns at
    // zero.
    c.legs.push_back({1, std::nullopt, 450});
    // The row for conid 9 supplies the underlying price. The last row gives its conid as a string,
    // and its 99 does not replace the call bid of 1.
    const auto reply = parse(R"([{"conid":9,"31":"451.5"},{"conid":1,"84":1,"86":"1.5","31":2,"87":1200,"7311":"30",)"
                             R"("7289":0.25,"7291":"NaN-"},{"conid":"1","84":99}])");
    const auto doc = chain::write_chain(ibc::build_document(c, reply, 1700000000000));
    EXPECT_EQ(doc, R"({"underlying":"SPY","underlying_price":451.5,"expiries":["2026-01-16"],"selected_expiry":0,)"
                   R"("last_updated_ms":1700000000000,"data_state":"live","entries":[{"strike":450.0,"call_bid":1.0,)"
                   R"("call_ask":1.5,"call_last":2.0,"call_volume":1200,"call_oi":30,"call_iv":25.0,"call_delta":0.0,)"
                   R"("call_gamma":0.0,"call_theta":0.0,"call_vega":0.0,"put_bid":0.0,"put_ask":0.0,"put_last":0.0,)"
                   R"("put_volume":0,"put_oi":0,"put_iv":0.0,"put_delta":0.0,"put_gamma":0.0,"put_theta":0.0,)"
                   R"("put_vega":0.0}]})");
    // With no expiries the selected index is still written as 0. A NaN becomes null, because JSON
    // has no spelling for it.
    chain::ChainOut empty;
    empty.underlying = "X";
    chain::ChainEntryOut e;
    e.call_delta = NAN;
    empty.entries.push_back(e);
    const auto t = chain::write_chain(empty);
    EXPECT_NE(t.find(R"("expiries":[],"selected_expiry":0)"), std::string::npos);
    EXPECT_NE(t.find(R"("call_delta":null)"), std::string::npos);
    // An object instead of an array: a document of zeros.
    EXPECT_EQ(ibc::build_document(c, parse("{}"), 0).underlying_price, 0);
    EXPECT_EQ(chain::error_payload("a\"b"), R"({"kind":"options","error":"a\"b"})");
}

TEST(IbkrOptions, ChainDriverResolvesPollsAndKeepsPollingAfterASnapshotFailure) {
    // The timing settings are shared by reference, so the test keeps a copy and puts it back on
    // its last line.
    auto saved = ib::timing();
    // The pinned date yields the month MAR26, which the strikes reply below insists on. With
    // another month the request would get a 404.
    ib::timing().now = [] { return utc(2026, 3, 14); };
    ib::timing().poll_period = std::chrono::milliseconds(150);
    FakeBroker fb;
    std::atomic<int> snapshots{0};
    std::atomic<bool> fail_snapshots{false};
    // Targets are matched by substring and in this order. Whatever matches no branch gets a 404,
    // which is how the lower-case symbol later fails to resolve.
    fb.on_http([&](const BrokerRequest& r) {
        const std::string& t = r.target;
        if (t.ends_with("/tickle"))
            return BrokerReply{200, "{}"};
        if (t.find("/trsrv/stocks?symbols=SPY") != std::string::npos)
            return BrokerReply{200, R"({"SPY":[{"name":"SPDR","contracts":[{"conid":756733,"exchange":"ARCA"}]}]})"};
        if (t.find("/iserver/secdef/strikes?conid=756733&sectype=OPT&month=MAR26") != std::string::npos)
            return BrokerReply{200, R"({"call":[100,105,110],"put":[100,105,110]})"};
        if (t.find("/iserver/secdef/info?") != std::string::npos) {
            const bool call = t.find("right=C") != std::string::npos;
            // Skips the seven characters of "strike=" and takes three digits. The contract id is 1
            // for a call or 2 for a put followed by the strike, so the 105 call is 1105 and the
            // 105 put 2105.
            const auto k = t.substr(t.find("strike=") + 7, 3);
            return BrokerReply{200,
                               R"([{"conid":)" + std::string(call ? "1" : "2") + k + R"(,"maturityDate":"20260320"}])"};
        }
        // Answers the price request for the underlying alone with an empty row, which leaves the
        // driver without a price to centre on. The comma test keeps requests for several fields
        // out of this branch.
        if (t.find("/iserver/marketdata/snapshot?conids=756733&fields=31") != std::string::npos &&
            t.find(',') == std::string::npos)
            return BrokerReply{200, "[{}]"};
        if (t.find("/iserver/marketdata/snapshot") != std::string::npos) {
            ++snapshots;
            if (fail_snapshots)
                return BrokerReply{503, "busy"};
            return BrokerReply{200, R"([{"conid":756733,"31":104}])"};
        }
        return BrokerReply{404, "{}"};
    });
    BrokerEvents events;
    auto client = ibkr_cpapi_client::Client::make([&] {
        ibkr_cpapi_client::GatewayConfig g;
        g.base_url = fb.url("/v1/api");
        g.extra_root_pem = fb.ca_pem();
        return g;
    }());
    ASSERT_TRUE(client.ok());
    auto commands = std::make_shared<broker_net::Channel<ibo::OptionsCommand>>();
    {
        // The runtime lives in an inner scope, so it is destroyed before the timing is restored
        // and before the event recorder and the fake broker go away.
        broker_net::Runtime rt("ibkr-ffi");
        rt.spawn(rt.make_strand(), [c = *client, commands] {
            return ibo::options_driver_task(c, commands, &quorvane_engine_ffi::events::emit);
        });
        commands->send(ibo::Subscribe{"SPY"});
        ASSERT_TRUE(events.wait_for("ibkr.option_chain", "SPY"));
        const auto first = events.with_prefix("ibkr.option_chain").front().payload;
        // rfind with position 0 can only match at the start, so this is a prefix check.
        EXPECT_EQ(first.rfind(R"({"underlying":"SPY","underlying_price":104.0,"expiries":["2026-03-20"],)", 0), 0u)
            << first;
        EXPECT_NE(first.find(R"({"strike":100.0,)"), std::string::npos);
        EXPECT_NE(first.find(R"({"strike":110.0,)"), std::string::npos);
        // The median strike (105, index 3 of six) centres the windows; every strike has a call
        // and a put contract.
        const auto reqs = fb.requests();
        // Three strikes with two rights each make six contract lookups.
        int infos = 0;
        for (const auto& r : reqs)
            infos += r.target.find("/iserver/secdef/info?") != std::string::npos;
        EXPECT_EQ(infos, 6);
        fail_snapshots = true;
        ASSERT_TRUE(events.wait_for("ibkr.error", "snapshot failed: api error: 503"));
        fail_snapshots = false;
        // Clearing drops the earlier document, so the next wait needs a fresh one. No second
        // Subscribe is sent, which shows that the polling itself survived the 503.
        events.clear();
        ASSERT_TRUE(events.wait_for("ibkr.option_chain", "SPY"));
        EXPECT_TRUE(events.with_prefix("ibkr.error").empty());
        commands->send(ibo::Unsubscribe{});
        // The symbol is passed on as typed, and the gateway above only knows it in capitals.
        commands->send(ibo::Subscribe{"spy"});
        ASSERT_TRUE(events.wait_for("ibkr.error", "could not resolve an underlying for spy"));
        commands->send(ibo::Shutdown{});
        commands->close_senders();
    }
    ib::timing() = saved;
}
