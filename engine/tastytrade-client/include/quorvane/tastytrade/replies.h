// The tastytrade REST answers the engine reads, their strict decoding, the module's error
// value, the nested option chain reduced to sorted expirations and strikes, and the DxLink
// compact feed data turned into market events. No network here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane_engine_core::json {
class Value;
}

namespace tastytrade_client {

struct Error {
    enum class Kind : std::uint8_t { Http, WebSocket, Json, Api, Auth, Protocol };
    Kind kind = Kind::Protocol;
    std::uint16_t status = 0; // Api
    std::string text;
    // "http error: ...", "api error (403): body", "auth error: ...", ...
    std::string display() const;
};

struct QuoteTokenData {
    std::string token;
    std::string dxlink_url;
};

struct NestedStrike {
    std::string call_streamer_symbol;
    std::string put_streamer_symbol;
    double strike = 0;
};
struct NestedExpiration {
    std::string expiration_date;
    std::vector<NestedStrike> strikes;
    std::int64_t days_to_expiration = 0;
};
struct NestedChain {
    std::string underlying_symbol;
    std::vector<NestedExpiration> expirations;
};

template <class T>
using Result = std::variant<T, Error>;

// Answer bodies of the three calls ("data" envelope); a Json error on a wrong shape.
Result<std::string> decode_session(std::string_view body);
Result<QuoteTokenData> decode_quote_token(std::string_view body);
// Reads the envelope and reduces the first item: Json or Protocol errors.
Result<NestedChain> decode_nested_chain(std::string_view body);

// The session request body {"login":..,"password":..}.
std::string session_body(std::string_view login, std::string_view password);
// "/option-chains/<symbol>/nested" with the symbol percent-encoded ("/ES" stays one segment).
std::string nested_chain_path(std::string_view symbol);
// Base address without trailing "/".
std::string trim_base(std::string_view base);

namespace dxlink {
struct Quote {
    std::string symbol;
    double bid_price = 0, ask_price = 0, bid_size = 0, ask_size = 0;
};
struct Trade {
    std::string symbol;
    double price = 0, day_volume = 0;
};
struct Greeks {
    std::string symbol;
    double volatility = 0, delta = 0, gamma = 0, theta = 0, vega = 0;
};
using MarketEvent = std::variant<Quote, Trade, Greeks>;

// Never fails: malformed pairs and records are skipped; every double is finite.
std::vector<MarketEvent> parse_feed_data(const quorvane_engine_core::json::Value& data);
// The events of one whole message text (those of its "data" when its "type" is FEED_DATA,
// else none), read in one pass without building a document: the stream's hot path. The same
// events as parse_feed_data over the parsed message; nullopt, with the reader's message in
// `error`, when the text is not one JSON value.
std::optional<std::vector<MarketEvent>> events_of_text(std::string_view text, std::string* error = nullptr);
} // namespace dxlink

} // namespace tastytrade_client
