// Where the Client Portal gateway is and how it is reached: the REST base address, the
// WebSocket address derived from it, the time limits and the certificate bypass.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace ibkr_cpapi_client {

inline constexpr std::string_view kDefaultGatewayUrl = "https://localhost:5000/v1/api";
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/130.0.0.0 Safari/537.36";

struct GatewayConfig {
    std::string base_url;
    // The local gateway's certificate is self-signed: the caller may accept it without the
    // process environment (honoured for loopback hosts only, as the environment switch is).
    bool accept_invalid_certs = false;
    // PEM roots trusted beside the system's (a private CA in front of a gateway; tests).
    std::string extra_root_pem;
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds request_timeout{25000};

    // base_url followed by `path`, nothing inserted or trimmed.
    std::string endpoint(std::string_view path) const;
    // "https://" (first occurrence) turned into "wss://", "/ws" appended.
    std::string ws_url() const;
};

// True when IBKR_ACCEPT_INVALID_CERTS is exactly "1"; read anew at every call.
bool tls_bypass_enabled();

// Whether certificate checks are skipped for `url`: the environment switch or the
// configuration flag, and a loopback host.
bool bypass_applies(const GatewayConfig& config, std::string_view url);

} // namespace ibkr_cpapi_client
