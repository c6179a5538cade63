// Fuzzes everything the tastytrade client reads from outside: DxLink messages with their
// compact feed data (the one-pass reading checked against the parsed document), the three REST answers with the nested chain's reduction, and the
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

bool tt_fuzz_same(const tastytrade_client::dxlink::MarketEvent& a, const tastytrade_client::dxlink::MarketEvent& b) {
    namespace dx = tastytrade_client::dxlink;
    if (a.index() != b.index())
        return false;
    if (const auto* x = std::get_if<dx::Quote>(&a)) {
        const auto& y = std::get<dx::Quote>(b);
        return x->symbol == y.symbol && x->bid_price == y.bid_price && x->ask_price == y.ask_price &&
               x->bid_size == y.bid_size && x->ask_size == y.ask_size;
    }
    if (const auto* x = std::get_if<dx::Trade>(&a)) {
        const auto& y = std::get<dx::Trade>(b);
        return x->symbol == y.symbol && x->price == y.price && x->day_volume == y.day_volume;
    }
    const auto& x = std::get<dx::Greeks>(a);
    const auto& y = std::get<dx::Greeks>(b);
    return x.symbol == y.symbol && x.volatility == y.volatility && x.delta == y.delta && x.gamma == y.gamma &&
           x.theta == y.theta && x.vega == y.vega;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace tastytrade_client;
    quorvane_engine_core::json::Value v;
    quorvane_engine_core::json::Error e;
    const bool parsed = quorvane_engine_core::json::parse_value(text, v, e);
    // The stream's one-pass reading agrees with the parsed document, event for event.
    const auto fast = dxlink::events_of_text(text);
    if (fast.has_value() != parsed)
        std::abort();
    if (parsed) {
        const auto dom = dxlink::events_of_message(v);
        if (dom.size() != fast->size())
            std::abort();
        for (std::size_t i = 0; i < dom.size(); ++i)
            if (!tt_fuzz_same(dom[i], (*fast)[i]))
                std::abort();
        for (const auto& ev : dom)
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
