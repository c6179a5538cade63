// Keeps credentials out of every text a broker client reports: error messages quote reply
// bodies, and a body may echo a login, a password or a token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace broker_net {

// Replaces the values of credential-like keys ("password", "token", "session-token",
// "login", "Authorization", "Cookie", ...) in JSON members, query or form pairs and header
// lines with "***", then every occurrence of each of `secrets` (non-empty ones) anywhere.
std::string mask_credentials(std::string_view text, const std::vector<std::string>& secrets = {});

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
std::string percent_encode(std::string_view value);

} // namespace broker_net
