// The gateway stream's texts and frames: book-depth subscribe texts, the frame classifier,
// the Origin host helper and the reconnect back-off.
#pragma once

#include "quorvane/engine/json_value.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ibkr_cpapi_client {

struct StreamMessage {
    enum class Kind : std::uint8_t { MarketData, BookDepth, Orders, GatewayMessage, Other };
    Kind kind = Kind::Other;
    std::int64_t conid = 0;                    // MarketData, BookDepth
    std::int64_t updated = 0;                  // MarketData
    std::map<std::string, std::string> fields; // MarketData
    quorvane_engine_core::json::Value frame;   // BookDepth, Orders
    std::string text;                          // GatewayMessage, Other
    // An "sts" frame's args.authenticated, when it has one: false says the brokerage session
    // behind the gateway has ended (a login elsewhere, the nightly reset), and no data comes
    // until it is back.
    std::optional<bool> authenticated;
};

// Total: never fails; unreadable frames are Other.
StreamMessage parse_frame(std::string_view text);
// "binary N bytes [hex...]" for a binary frame that is not UTF-8.
std::string describe_binary(std::string_view bytes);

namespace stream {
std::string subscribe_book_depth(std::string_view account, std::int64_t conid,
                                 const std::optional<std::string>& exchange);
std::string unsubscribe_book_depth(std::string_view account);
} // namespace stream

std::string host_from_url(std::string_view url);

struct Backoff {
    std::uint64_t base_ms = 1000;
    std::uint64_t max_ms = 30000;
    double factor = 2.0;
    // With a random factor drawn uniformly from [-0.2, 0.2) from this thread's source.
    std::chrono::milliseconds delay_for(std::uint32_t attempt) const;
    // The same with the factor given.
    std::chrono::milliseconds delay_with(std::uint32_t attempt, double jitter) const;
};
// Seeds the calling thread's back-off source (tests).
void seed_backoff(std::uint64_t seed);

} // namespace ibkr_cpapi_client
