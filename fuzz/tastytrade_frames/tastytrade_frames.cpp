// Fuzzes everything the tastytrade client reads from outside: DxLink messages with their
// compact feed data, the three REST answers with the nested chain's reduction, and the
// credential masking that every quoted body goes through. Nothing may crash; every event
// value is finite, every kept strike finite, above 0 and in order, and a masked text never holds
// the secret it was given.
#include "quorvane/broker_net/masking.h"
#include "quorvane/engine/json_value.h"
#include "quorvane/tastytrade/dxlink.h"
#include "quorvane/tastytrade/replies.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
void tt_fuzz_check(double v) {
    if (!std::isfinite(v))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace tastytrade_client;
    quorvane_engine_core::json::Value v;
    quorvane_engine_core::json::Error e;
    if (quorvane_engine_core::json::parse_value(text, v, e)) {
        for (const auto& ev : dxlink::events_of_message(v))
            std::visit(
                [](const auto& x) {
                    using X = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<X, dxlink::Quote>) {
                        for (double d : {x.bid_price, x.ask_price, x.bid_size, x.ask_size})
                            tt_fuzz_check(d);
                    } else if constexpr (std::is_same_v<X, dxlink::Trade>) {
                        tt_fuzz_check(x.price);
                        tt_fuzz_check(x.day_volume);
                    } else {
                        for (double d : {x.volatility, x.delta, x.gamma, x.theta, x.vega})
                            tt_fuzz_check(d);
                    }
                },
                ev);
        (void)dxlink::parse_feed_data(v);
    }
    (void)decode_session(text);
    (void)decode_quote_token(text);
    auto chain = decode_nested_chain(text);
    if (chain.index() == 0)
        for (const auto& ex : std::get<0>(chain).expirations)
            for (std::size_t i = 0; i < ex.strikes.size(); ++i)
                if (!(ex.strikes[i].strike > 0) || !std::isfinite(ex.strikes[i].strike) ||
                    (i > 0 && ex.strikes[i].strike < ex.strikes[i - 1].strike))
                    std::abort();
    const std::string secret = "qtok-Secret-5522";
    if (broker_net::mask_credentials(text, {secret}).find(secret) != std::string::npos)
        std::abort();
    return 0;
}
