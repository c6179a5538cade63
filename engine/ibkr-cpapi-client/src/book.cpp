// The book ladder (see book.h).
#include "quorvane/ibkr/book.h"

#include "quorvane/engine/json_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ibkr_cpapi_client {

namespace json = quorvane_engine_core::json;

namespace {

std::string_view book_trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A whole decimal floating-point text (sign, point, exponent; "inf", "nan" words too).
std::optional<double> book_parse_double(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::string_view body = s;
    if (body.front() == '+')
        body.remove_prefix(1);
    if (body.empty() || body.front() == '+')
        return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range reads as the infinity or zero the text is nearest to.
        const std::string t(body);
        return std::strtod(t.c_str(), nullptr);
    }
    if (ec != std::errc() || p != body.data() + body.size())
        return std::nullopt;
    return v;
}

std::string book_strip_commas(std::string_view s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s)
        if (c != ',')
            o.push_back(c);
    return o;
}

std::optional<std::int64_t> book_row_number(const json::Value* v) {
    if (!v)
        return std::nullopt;
    if (v->is_i64())
        return v->as_i64();
    if (!v->is_string())
        return std::nullopt;
    std::string_view s = v->as_string();
    std::string t;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (s.front() == '-')
            t.push_back('-');
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    t.append(s);
    std::int64_t n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size())
        return std::nullopt;
    return n;
}

// Non-finite prices go last on both sides, so the order is a strict weak one.
bool book_bid_before(const PriceLevel& a, const PriceLevel& b) {
    if (!std::isfinite(a.price))
        return false;
    if (!std::isfinite(b.price))
        return true;
    return a.price > b.price;
}
bool book_ask_before(const PriceLevel& a, const PriceLevel& b) {
    if (!std::isfinite(a.price))
        return false;
    if (!std::isfinite(b.price))
        return true;
    return a.price < b.price;
}

} // namespace

std::optional<double> price_from_value(const json::Value& v) {
    if (v.is_number())
        return v.as_double();
    if (!v.is_string())
        return std::nullopt;
    std::string_view s = v.as_string();
    if (const auto at = s.rfind('@'); at != std::string_view::npos)
        s = s.substr(at + 1);
    return book_parse_double(book_strip_commas(book_trim(s)));
}

std::optional<double> size_from_value(const json::Value& v) {
    if (v.is_number())
        return v.as_double();
    if (!v.is_string())
        return std::nullopt;
    std::string_view s = book_trim(v.as_string());
    if (const auto at = s.rfind(':'); at != std::string_view::npos)
        s = s.substr(at + 1);
    std::string t = book_strip_commas(book_trim(s));
    double mult = 1;
    if (!t.empty()) {
        switch (t.back()) {
        case 'K':
        case 'k':
            mult = 1e3;
            break;
        case 'M':
        case 'm':
            mult = 1e6;
            break;
        case 'B':
        case 'b':
            mult = 1e9;
            break;
        default:
            break;
        }
        if (mult != 1)
            t.pop_back();
    }
    const auto d = book_parse_double(book_trim(t));
    if (!d)
        return std::nullopt;
    return *d * mult;
}

std::size_t BookLadder::apply_raw(const json::Value& frame) {
    const json::Value* data = frame.find("data");
    if (!data || !data->is_array())
        return 0;
    return apply_rows(data->items());
}

std::size_t BookLadder::apply_rows(const std::vector<json::Value>& rows) {
    std::size_t applied = 0;
    for (const auto& el : rows) {
        if (!el.is_object())
            continue;
        const auto row = book_row_number(el.find("row"));
        if (!row)
            continue;
        std::optional<double> price;
        if (const auto* p = el.find("price"))
            price = price_from_value(*p);
        const json::Value* bid = el.find("bid");
        const json::Value* ask = el.find("ask");
        Slot& slot = rows_[*row];
        if (price)
            slot.price = price;
        if (bid)
            slot.bid = size_from_value(*bid);
        if (ask)
            slot.ask = size_from_value(*ask);
        ++applied;
    }
    return applied;
}

NormalizedBook BookLadder::emit() const {
    NormalizedBook b;
    b.symbol = symbol_;
    for (const auto& [n, s] : rows_) {
        if (!s.price)
            continue;
        if (s.bid && *s.bid > 0)
            b.bids.push_back({*s.price, *s.bid});
        if (s.ask && *s.ask > 0)
            b.asks.push_back({*s.price, *s.ask});
    }
    std::stable_sort(b.bids.begin(), b.bids.end(), book_bid_before);
    std::stable_sort(b.asks.begin(), b.asks.end(), book_ask_before);
    if (b.bids.size() > kMaxLevels)
        b.bids.resize(kMaxLevels);
    if (b.asks.size() > kMaxLevels)
        b.asks.resize(kMaxLevels);
    return b;
}

void write_number(std::string& out, double v) { quorvane_engine_core::json::write_decimal(out, v); }

namespace {
void book_write_string(std::string& out, std::string_view s);
void book_levels(std::string& out, const std::vector<PriceLevel>& levels) {
    out.push_back('[');
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i)
            out.push_back(',');
        out += "{\"price\":";
        write_number(out, levels[i].price);
        out += ",\"size\":";
        write_number(out, levels[i].size);
        out += ",\"orders\":0}";
    }
    out.push_back(']');
}
void book_write_string(std::string& out, std::string_view s) { out += json::Value::string(std::string(s)).dump(); }
} // namespace

std::string NormalizedBook::to_snapshot(std::string_view exchange) const {
    std::string out;
    out.reserve(64 + 48 * (bids.size() + asks.size()));
    out += "{\"symbol\":";
    book_write_string(out, symbol);
    out += ",\"exchange\":";
    book_write_string(out, exchange);
    out += ",\"bids\":";
    book_levels(out, bids);
    out += ",\"asks\":";
    book_levels(out, asks);
    out += ",\"cleared\":";
    out += bids.empty() && asks.empty() ? "true" : "false";
    out += '}';
    return out;
}

} // namespace ibkr_cpapi_client
