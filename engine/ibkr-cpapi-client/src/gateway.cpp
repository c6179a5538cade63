// Gateway addresses, the certificate switch and the module's error texts.
#include "quorvane/ibkr/gateway.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/ibkr/error.h"

#include <cstdlib>

namespace broker_net {
struct UrlParts;
}

namespace ibkr_cpapi_client {

Error Error::api(std::uint16_t status, std::string body) {
    return {Kind::Api, status, broker_net::mask_credentials(body)};
}

std::string Error::display() const {
    switch (kind) {
    case Kind::Transport:
        return "transport: " + text;
    case Kind::WebSocket:
        return "websocket: " + text;
    case Kind::Url:
        return "url: " + text;
    case Kind::TlsConfig:
        return "tls config: " + text;
    case Kind::Api:
        return "api error: " + std::to_string(status) + " \u2014 " + text;
    case Kind::Internal:
        return "internal: " + text;
    }
    return text;
}

std::string GatewayConfig::endpoint(std::string_view path) const { return base_url + std::string(path); }

std::string GatewayConfig::ws_url() const {
    std::string u = base_url;
    if (const auto at = u.find("https://"); at != std::string::npos)
        u.replace(at, 8, "wss://");
    return u + "/ws";
}

bool tls_bypass_enabled() {
    const char* v = std::getenv("IBKR_ACCEPT_INVALID_CERTS");
    return v && std::string_view(v) == "1";
}

} // namespace ibkr_cpapi_client
