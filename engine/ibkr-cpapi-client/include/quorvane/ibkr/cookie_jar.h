// A small cookie store in the manner of RFC 6265: domain, path, secure and expiry rules,
// enough for the gateway's session cookies. Internally locked: any thread may use it.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ibkr_cpapi_client {

class CookieJar {
public:
    using Clock = std::chrono::system_clock;

    // Stores the cookie of one Set-Cookie header received from `host` for a request to
    // `request_path`; cookies that are malformed or claim another domain are dropped.
    void store(std::string_view host, std::string_view request_path, std::string_view set_cookie,
               Clock::time_point now = Clock::now());
    // The Cookie header value for a request ("a=1; b=2"), empty when none applies.
    std::string header_for(std::string_view host, std::string_view path, bool secure,
                           Clock::time_point now = Clock::now()) const;
    std::size_t size() const;

private:
    struct Cookie {
        std::string name, value, domain, path;
        bool host_only = true, secure = false, persistent = false;
        Clock::time_point expiry{};
        std::uint64_t order = 0;
    };
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
    std::uint64_t next_order_ = 0;
};

} // namespace ibkr_cpapi_client
