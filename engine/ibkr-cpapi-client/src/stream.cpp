// The gateway stream's frame classifier, subscribe texts, Origin host and back-off.
#include "quorvane/ibkr/stream.h"

#include <charconv>
#include <cmath>
#include <random>

namespace ibkr_cpapi_client {

namespace json = quorvane_engine_core::json;

namespace {

// "+" or "-" optional, then digits only, within the signed 64-bit range.
std::optional<std::int64_t> stream_strict_i64(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    // from_chars does not accept a leading plus, so the sign is taken off here and a minus is put
    // back before parsing.
    bool neg = false;
    if (s.front() == '+' || s.front() == '-') {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    // A sign with nothing after it is not a number.
    if (s.empty())
        return std::nullopt;
    // Also rejects a second sign: "+-5" would otherwise reach from_chars as "-5" and be accepted.
    for (char c : s)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Parse the magnitude with the sign so that the minimum fits.
    std::string t = neg ? "-" + std::string(s) : std::string(s);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Digits beyond the 64-bit range end here, so an overflowing id gives nullopt and not a
    // clipped value.
    if (ec != std::errc() || p != t.data() + t.size())
        return std::nullopt;
    return v;
}

} // namespace

// Never fails: a frame that no rule matches comes back as Other with its raw text. The tests run
// in order and the first match returns, so their order decides what a frame with several marks
// becomes.
StreamMessage parse_frame(std::string_view text) {
    StreamMessage m;
    json::Value v;
    json::Error e;
    if (!json::parse_value(text, v, e) || !v.is_object()) {
        m.kind = StreamMessage::Kind::Other;
        m.text = std::string(text);
        return m;
    }
    const json::Value* t = v.find("topic");
    const std::string topic = t && t->is_string() ? t->as_string() : std::string();
    const json::Value* err = v.find("error");
    const json::Value* msg = v.find("message");
    // Tested before the topic, so a frame with an error text is reported as an error even if it
    // names a data topic.
    if (err && err->is_string()) {
        m.kind = StreamMessage::Kind::GatewayMessage;
        m.text = "error: " + err->as_string();
        return m;
    }
    // Requires an empty topic; otherwise a notification carrying a message would stop here and
    // never reach the "ntf" case.
    if (msg && msg->is_string() && topic.empty()) {
        m.kind = StreamMessage::Kind::GatewayMessage;
        m.text = msg->as_string();
        return m;
    }
    if (topic == "sts" || topic == "system") {
        m.kind = StreamMessage::Kind::GatewayMessage;
        m.text = topic + ": " + v.dump(true);
        if (topic == "sts") {
            const json::Value* args = v.find("args");
            const json::Value* a = args && args->is_object() ? args->find("authenticated") : nullptr;
            // Set only when an "sts" frame really carries a boolean; in other cases the member
            // keeps its initial value.
            if (a && a->is_bool())
                m.authenticated = a->as_bool();
        }
        return m;
    }
    if (topic == "ntf") {
        m.kind = StreamMessage::Kind::GatewayMessage;
        m.text = "notification: " + (msg && msg->is_string() ? msg->as_string() : std::string());
        return m;
    }
    const std::string_view tv(topic);
    if (tv.starts_with("smd+")) {
        // "smd+265598" gives conid 265598. If the rest is not a whole number, the frame falls
        // through to Other.
        if (const auto id = stream_strict_i64(tv.substr(4))) {
            m.kind = StreamMessage::Kind::MarketData;
            m.conid = *id;
            const json::Value* u = v.find("_updated");
            m.updated = u && u->is_i64() ? u->as_i64() : 0;
            for (const auto& [k, val] : v.members()) {
                if (k == "topic" || k == "conid" || k == "conidEx" || k == "_updated")
                    continue;
                // Strings are stored without quotes and other values as their JSON text, so the
                // map holds text throughout.
                m.fields[k] = val.is_string() ? val.as_string() : val.dump();
            }
            return m;
        }
    }
    if (tv.starts_with("sbd+")) {
        if (const auto id = stream_strict_i64(tv.substr(4))) {
            m.kind = StreamMessage::Kind::BookDepth;
            m.conid = *id;
            // Moving v leaves the pointers t, err and msg unusable, so nothing may read them after
            // this. tv is unaffected, as topic is a separate string.
            m.frame = std::move(v);
            return m;
        }
    }
    if (tv.starts_with("sor")) {
        m.kind = StreamMessage::Kind::Orders;
        m.frame = std::move(v);
        return m;
    }
    m.kind = StreamMessage::Kind::Other;
    m.text = std::string(text);
    return m;
}

// The count covers the whole input, but at most 32 bytes are shown. The closing dots are always
// written: bytes 01 and ff give "binary 2 bytes [01ff...]".
std::string describe_binary(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "binary " + std::to_string(bytes.size()) + " bytes [";
    for (std::size_t i = 0; i < bytes.size() && i < 32; ++i) {
        // Without the unsigned type, a byte above 127 could be negative and index outside the
        // digit table.
        const auto u = static_cast<unsigned char>(bytes[i]);
        out.push_back(hex[u >> 4]);
        out.push_back(hex[u & 15]);
    }
    return out + "...]";
}

namespace stream {
// The parts are joined by plus signs in a fixed order: account, conid, then the exchange if there
// is one.
std::string subscribe_book_depth(std::string_view account, std::int64_t conid,
                                 const std::optional<std::string>& exchange) {
    std::string s = "sbd+" + std::string(account) + "+" + std::to_string(conid);
    if (exchange)
        s += "+" + *exchange;
    return s;
}
std::string unsubscribe_book_depth(std::string_view account) { return "ubd+" + std::string(account); }
} // namespace stream

// Removes a ws or wss scheme and cuts at the first slash, so a port stays: "host:5000/path" gives
// "host:5000". Without a slash the whole rest is returned.
std::string host_from_url(std::string_view url) {
    if (url.starts_with("wss://"))
        url.remove_prefix(6);
    else if (url.starts_with("ws://"))
        url.remove_prefix(5);
    return std::string(url.substr(0, url.find('/')));
}

namespace {
std::mt19937_64& backoff_source() {
    // One generator per thread needs no lock, but seed_backoff therefore affects only the thread
    // that calls it.
    thread_local std::mt19937_64 source{std::random_device{}()};
    return source;
}
} // namespace

void seed_backoff(std::uint64_t seed) { backoff_source().seed(seed); }

// With base 1000, factor 2 and maximum 30000, attempt 3 gives 8000, and jitter 0.125 makes it
// 9000. Jitter is applied after the cap, so attempt 5 is capped to 30000 and then becomes 33750.
std::chrono::milliseconds Backoff::delay_with(std::uint32_t attempt, double jitter) const {
    double raw = std::pow(factor, static_cast<double>(attempt)) * static_cast<double>(base_ms);
    // Written as a negation so that NaN is replaced by the maximum too, as is an infinite power
    // from a large attempt.
    if (!(raw <= static_cast<double>(max_ms)))
        raw = static_cast<double>(max_ms);
    raw = std::trunc(raw);
    const double d = std::trunc((1.0 + jitter) * raw);
    return std::chrono::milliseconds(d > 0 ? static_cast<std::int64_t>(d) : 0);
}

std::chrono::milliseconds Backoff::delay_for(std::uint32_t attempt) const {
    std::uniform_real_distribution<double> dist(-0.2, 0.2);
    double j = dist(backoff_source());
    // The range excludes 0.2, but rounding can still produce it, so such a draw is repeated.
    while (j >= 0.2)
        j = dist(backoff_source());
    return delay_with(attempt, j);
}

} // namespace ibkr_cpapi_client
