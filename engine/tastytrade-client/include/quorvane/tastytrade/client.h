// The tastytrade REST client: sign-in, the quote token with the DxLink address, and the
// nested option chain. Heavy (Asio): included by the client's and the driver's sources only.
#pragma once

#include "quorvane/tastytrade/replies.h"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tastytrade_client {

inline constexpr std::string_view kUserAgent = "quorvane-ravoziv/1.0";
// tastytrade's public REST address, used when the configuration names none.
inline constexpr std::string_view kProductionBaseUrl = "https://api.tastyworks.com";

// How the client reaches tastytrade. Every request is bounded: a peer that accepts the
// connection and then stays silent must not hold a caller (the handle's creation blocks the
// window) for ever.
struct ClientOptions {
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds request_timeout{25000};
    // PEM roots trusted beside the system's (a private CA; tests).
    std::string extra_root_pem;
};

// Whether credentials may travel to `url`: TLS always, plain text only to this machine.
// Empty when allowed, else the reason.
std::string insecure_address_reason(std::string_view url);

// `text` with credential members masked and every occurrence of the given secrets replaced.
// Secrets shorter than four characters are left to the member masking: replacing every
// blank or single letter would make the text unreadable without hiding anything.
std::string masked(std::string_view text, std::initializer_list<std::string_view> secrets);

class Client {
public:
    explicit Client(std::string_view base_url, ClientOptions options = {});

    // The base address followed directly by `path`.
    std::string url(std::string_view path) const;
    const ClientOptions& options() const { return options_; }

    boost::asio::awaitable<Result<std::string>> create_session(std::string login, std::string password) const;
    boost::asio::awaitable<Result<QuoteTokenData>> api_quote_token(std::string session_token) const;
    boost::asio::awaitable<Result<NestedChain>> option_chain_nested(std::string session_token,
                                                                    std::string symbol) const;

private:
    std::string base_;
    ClientOptions options_;
};

} // namespace tastytrade_client
