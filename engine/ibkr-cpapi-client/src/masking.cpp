// Credential masking and query escaping shared by the broker clients.
#include "quorvane/broker_net/masking.h"

#include <array>
#include <cctype>

namespace broker_net {

namespace {

constexpr std::array<std::string_view, 16> kSecretKeys = {
    "password", "passwd",  "token",  "session-token", "sessiontoken",  "session_token", "quote-token", "remember-token",
    "secret",   "api-key", "apikey", "api_key",       "authorization", "cookie",        "login",       "username"};

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool is_secret_key(std::string_view key) {
    std::string k;
    k.reserve(key.size());
    for (char c : key)
        k.push_back(lower(c));
    for (auto s : kSecretKeys)
        if (k == s)
            return true;
    // "x-session-token", "dxlink_token", "set-cookie" and the like.
    return k.ends_with("token") || k.ends_with("password") || k.ends_with("cookie") || k.ends_with("secret");
}

bool key_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'; }

// Masks `"key" : "value"` (and non-string values up to the next delimiter).
std::string mask_json_members(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] != '"') {
            out.push_back(t[i++]);
            continue;
        }
        // A quoted text: copy it, then look whether a ':' follows (a key).
        std::size_t j = i + 1;
        while (j < t.size() && t[j] != '"') {
            if (t[j] == '\\' && j + 1 < t.size())
                ++j;
            ++j;
        }
        if (j >= t.size()) {
            out.append(t.substr(i));
            break;
        }
        const std::string_view key = t.substr(i + 1, j - i - 1);
        out.append(t.substr(i, j - i + 1));
        i = j + 1;
        std::size_t k = i;
        while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k])))
            ++k;
        if (k >= t.size() || t[k] != ':' || !is_secret_key(key))
            continue;
        ++k;
        while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k])))
            ++k;
        out.append(t.substr(i, k - i));
        if (k < t.size() && t[k] == '"') {
            std::size_t e = k + 1;
            while (e < t.size() && t[e] != '"') {
                if (t[e] == '\\' && e + 1 < t.size())
                    ++e;
                ++e;
            }
            out += "\"***\"";
            i = e < t.size() ? e + 1 : t.size();
        } else {
            std::size_t e = k;
            while (e < t.size() && t[e] != ',' && t[e] != '}' && t[e] != ']')
                ++e;
            out += "\"***\"";
            i = e;
        }
    }
    return out;
}

// Masks `key=value` pairs (queries, forms, cookies) and `Key: value` header lines.
std::string mask_pairs(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        if (!key_char(t[i])) {
            out.push_back(t[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < t.size() && key_char(t[j]))
            ++j;
        const std::string_view key = t.substr(i, j - i);
        out.append(key);
        i = j;
        if (i >= t.size() || !is_secret_key(key))
            continue;
        if (t[i] == '=') {
            out.push_back('=');
            std::size_t e = i + 1;
            while (e < t.size() && t[e] != '&' && t[e] != ';' && t[e] != ',' &&
                   !std::isspace(static_cast<unsigned char>(t[e])) && t[e] != '"')
                ++e;
            out += "***";
            i = e;
        } else if (t[i] == ':' && (i + 1 >= t.size() || t[i + 1] == ' ')) {
            out.push_back(':');
            std::size_t e = i + 1;
            while (e < t.size() && t[e] != '\n' && t[e] != '\r' && t[e] != '"')
                ++e;
            out += " ***";
            i = e;
        }
    }
    return out;
}

} // namespace

std::string mask_credentials(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out = mask_pairs(mask_json_members(text));
    for (const auto& s : secrets) {
        if (s.empty())
            continue;
        std::size_t at = 0;
        while ((at = out.find(s, at)) != std::string::npos) {
            out.replace(at, s.size(), "***");
            at += 3;
        }
    }
    return out;
}

std::string percent_encode(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

} // namespace broker_net
