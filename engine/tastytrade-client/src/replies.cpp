// tastytrade answers and DxLink feed data (see replies.h).
#include "quorvane/tastytrade/replies.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tastytrade_client {

namespace json = quorvane_engine_core::json;

// Only an Api error shows its status number. The return after the switch serves a kind outside the
// listed values.
std::string Error::display() const {
    switch (kind) {
    case Kind::Http:
        return "http error: " + text;
    case Kind::WebSocket:
        return "websocket error: " + text;
    case Kind::Json:
        return "json error: " + text;
    case Kind::Api:
        return "api error (" + std::to_string(status) + "): " + text;
    case Kind::Auth:
        return "auth error: " + text;
    case Kind::Protocol:
        return "protocol error: " + text;
    }
    return text;
}

// The pointer parameter only selects the overload for a type and is never read. The descriptor is
// built once, on the first call.
const json::RecordDesc& json_record(QuoteTokenData*) {
    static const json::FieldDesc f[] = {json::field<&QuoteTokenData::token>("token", json::required),
                                        json::field<&QuoteTokenData::dxlink_url>("dxlink-url", json::required)};
    static const json::RecordDesc d("QuoteTokenData", f);
    return d;
}

namespace {

struct SessionData {
    std::string session_token;
};
// The strike price stays text here and is turned into a number by tt_strike, so one bad price
// costs a single strike and not the whole reply.
struct RawStrike {
    std::string strike_price, call, put;
};
struct RawExpiration {
    std::string date;
    std::int64_t days = 0;
    std::vector<RawStrike> strikes;
};
// The fields of an item, and those of the expirations and strikes below it, are not marked
// required. A missing strike price thus stays empty, reads as 0 and is dropped in
// decode_nested_chain.
struct NestedChainItem {
    std::string underlying;
    std::vector<RawExpiration> expirations;
};
struct NestedChainData {
    std::vector<NestedChainItem> items;
};
// The replies decoded here wrap their payload in a "data" member; this template lets one function
// unwrap them all.
template <class T>
struct Envelope {
    T data;
};

const json::RecordDesc& json_record(SessionData*) {
    static const json::FieldDesc f[] = {json::field<&SessionData::session_token>("session-token", json::required)};
    static const json::RecordDesc d("SessionData", f);
    return d;
}
const json::RecordDesc& json_record(RawStrike*) {
    static const json::FieldDesc f[] = {json::field<&RawStrike::strike_price>("strike-price"),
                                        json::field<&RawStrike::call>("call-streamer-symbol"),
                                        json::field<&RawStrike::put>("put-streamer-symbol")};
    static const json::RecordDesc d("RawStrike", f);
    return d;
}
const json::RecordDesc& json_record(RawExpiration*) {
    static const json::FieldDesc f[] = {json::field<&RawExpiration::date>("expiration-date"),
                                        json::field<&RawExpiration::days>("days-to-expiration"),
                                        json::field<&RawExpiration::strikes>("strikes")};
    static const json::RecordDesc d("RawExpiration", f);
    return d;
}
const json::RecordDesc& json_record(NestedChainItem*) {
    static const json::FieldDesc f[] = {json::field<&NestedChainItem::underlying>("underlying-symbol"),
                                        json::field<&NestedChainItem::expirations>("expirations")};
    static const json::RecordDesc d("NestedChainItem", f);
    return d;
}
const json::RecordDesc& json_record(NestedChainData*) {
    static const json::FieldDesc f[] = {json::field<&NestedChainData::items>("items", json::required)};
    static const json::RecordDesc d("NestedChainData", f);
    return d;
}
template <class T>
const json::RecordDesc& json_record(Envelope<T>*) {
    static const json::FieldDesc f[] = {json::field<&Envelope<T>::data>("data", json::required)};
    static const json::RecordDesc d("Envelope", f);
    return d;
}

template <class T>
Result<T> tt_envelope(std::string_view body) {
    Envelope<T> env;
    json::Error e;
    // The parser's description is masked before it becomes an error text, because these bodies can
    // carry tokens.
    if (!json::read_document(body, env, e))
        return Error{Error::Kind::Json, 0, broker_net::mask_credentials(e.description)};
    // The move is spelled out because a member of a local object is not moved on return by itself.
    return std::move(env.data);
}

// A whole decimal number, else 0.
double tt_strike(const std::string& t) {
    double v = 0;
    // from_chars takes neither leading spaces nor a plus sign, and the end check refuses trailing
    // text: "185.5" gives 185.5, while "185x" and " 185" give 0. It does accept "inf", which the
    // caller has to filter.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && p == t.data() + t.size() && !t.empty() ? v : 0;
}

// A feed value written as text: a whole decimal number, else not a number.
double tt_text_number(std::string_view t) {
    // from_chars does not accept a plus sign, so it is removed first: "+1.5" reads as 1.5.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    double x = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
    if (ec == std::errc() && p == t.data() + t.size() && !t.empty())
        return x;
    return std::numeric_limits<double>::quiet_NaN();
}

// Does for a parsed value what tt_read_value does for streamed text; the two must agree on what
// counts as a number and what becomes 0.
double tt_value(const json::Value& v) {
    double d = std::numeric_limits<double>::quiet_NaN();
    if (v.is_number())
        d = v.as_double();
    else if (v.is_string())
        d = tt_text_number(v.as_string());
    return std::isfinite(d) ? d : 0.0;
}

// Length of one record in the flat list: two leading places, the second being the symbol, then the
// numbers. A Quote has four numbers, so 6; a Trade two, so 4; Greeks five, so 7. The result 0
// marks an event type that is not read.
std::size_t tt_width(std::string_view name) {
    return name == "Quote" ? 6 : name == "Trade" ? 4 : name == "Greeks" ? 7 : 0;
}

// The width alone tells the event type, so the widths in tt_width must stay distinct, and w must
// be one of them. The numbers start at v[2]; v[0] and v[1] are not used.
void tt_push(std::vector<dxlink::MarketEvent>& out, std::size_t w, std::string sym, const double* v) {
    if (w == 6)
        out.emplace_back(dxlink::Quote{std::move(sym), v[2], v[3], v[4], v[5]});
    else if (w == 4)
        out.emplace_back(dxlink::Trade{std::move(sym), v[2], v[3]});
    else
        out.emplace_back(dxlink::Greeks{std::move(sym), v[2], v[3], v[4], v[5], v[6]});
}

bool tt_number(json::Reader& r, std::string_view text, double& d) {
    // Read as the document parser reads a number, so both ways accept the same texts.
    const std::size_t begin = r.offset();
    // Skipping moves the reader past the number, and the two offsets then cut the token out of the
    // text. So text must be the very buffer the reader works on, and begin must be at the number's
    // first character.
    if (!r.skip_value())
        return false;
    const std::string_view tok = text.substr(begin, r.offset() - begin);
    const auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), d);
    // A bare number too large for a double, such as 1e999, fails the whole text instead of
    // becoming 0.
    if (ec == std::errc::result_out_of_range)
        return r.fail_at(begin, "number out of range");
    if (ec != std::errc() || p != tok.data() + tok.size())
        return r.fail_at(begin, "invalid number");
    return true;
}

// Passes over a value the way the document parser would read it.
bool tt_skip(json::Reader& r, std::string_view text) {
    // Numbers are checked at any depth, so a bad one inside an ignored member still rejects the
    // text, just as parsing the whole document would.
    bool done = false;
    switch (r.peek()) {
    case json::Kind::Number: {
        double d = 0;
        return tt_number(r, text, d);
    }
    case json::Kind::Array:
        if (!r.begin_array())
            return false;
        for (;;) {
            if (!r.next_element(done))
                return false;
            if (done)
                return true;
            if (!tt_skip(r, text))
                return false;
        }
    case json::Kind::Object: {
        if (!r.begin_object())
            return false;
        std::string_view key;
        for (;;) {
            if (!r.next_member(key, done))
                return false;
            if (done)
                return true;
            if (!tt_skip(r, text))
                return false;
        }
    }
    default:
        // Strings, booleans and null contain no number to check, so the reader's own skip is
        // enough.
        return r.skip_value();
    }
}

// One record value, consumed: numbers as they are, decimal texts read, anything else (and
// whatever is not finite) 0.
bool tt_read_value(json::Reader& r, std::string_view text, double& out) {
    // Starts as not a number, so a value that is neither a number nor readable text ends as 0 in
    // the check at the end.
    double d = std::numeric_limits<double>::quiet_NaN();
    switch (r.peek()) {
    case json::Kind::Number:
        if (!tt_number(r, text, d))
            return false;
        break;
    case json::Kind::String: {
        std::string_view s;
        if (!r.read_string_view(s))
            return false;
        // Text is treated more leniently than a bare number: "NaN" or "1e999" in quotes gives 0
        // and reading goes on, where a bare 1e999 stops it.
        d = tt_text_number(s);
        break;
    }
    default:
        if (!tt_skip(r, text))
            return false;
    }
    out = std::isfinite(d) ? d : 0.0;
    return true;
}

// The records of one pair, laid end to end; a short remainder is dropped.
bool tt_read_records(json::Reader& r, std::string_view text, std::size_t w, std::vector<dxlink::MarketEvent>& out) {
    if (!r.begin_array())
        return false;
    // Seven places fit the widest record, Greeks. The array needs no clearing between records,
    // because each place from 2 up to w - 1 is written again before the record is pushed.
    double v[7] = {};
    std::string sym;
    bool has_symbol = false;
    std::size_t i = 0;
    for (bool done = false;;) {
        if (!r.next_element(done))
            return false;
        if (done)
            return true;
        // Place 1 must be a string to count as the symbol. It is copied into sym because the
        // following reads move on through the text.
        if (i == 1 && r.peek() == json::Kind::String) {
            std::string_view s;
            if (!r.read_string_view(s))
                return false;
            sym.assign(s);
            has_symbol = true;
        } else if (i <= 1) {
            // Passes over place 0, and over a symbol that is not a string. The rest of such a
            // record is still read, so the next one starts at the right place.
            if (!tt_skip(r, text))
                return false;
        } else if (!tt_read_value(r, text, v[i])) {
            return false;
        }
        // A record is complete after w values. For Trade, the list "Trade", "A", 5.1, 100,
        // "Trade", "B" gives one event for A; the last two values never reach 4 and give nothing.
        if (++i == w) {
            if (has_symbol)
                tt_push(out, w, std::move(sym), v);
            // The symbol may have been moved from, so it is cleared to a known state before the
            // next record.
            sym.clear();
            has_symbol = false;
            i = 0;
        }
    }
}

// The "data" value: pairs of an event type name and its records.
bool tt_read_feed_data(json::Reader& r, std::string_view text, std::vector<dxlink::MarketEvent>& out) {
    // Data that is not a list is consumed and gives no events, but it is not an error as long as
    // it is well formed.
    if (r.peek() != json::Kind::Array)
        return tt_skip(r, text);
    if (!r.begin_array())
        return false;
    // The width lives outside the loop because the name at an even position sets it for the list
    // at the odd position after it.
    std::size_t index = 0, w = 0;
    for (bool done = false;; ++index) {
        if (!r.next_element(done))
            return false;
        if (done)
            return true;
        if (index % 2 == 0) {
            // Reset for each pair, so a name that is not a string cannot leave the previous width
            // in force. With 0 the list that follows is passed over.
            w = 0;
            if (r.peek() == json::Kind::String) {
                std::string_view name;
                if (!r.read_string_view(name))
                    return false;
                w = tt_width(name);
            } else if (!tt_skip(r, text)) {
                return false;
            }
        } else if (w && r.peek() == json::Kind::Array) {
            if (!tt_read_records(r, text, w, out))
                return false;
        } else if (!tt_skip(r, text)) {
            return false;
        }
    }
}

} // namespace

Result<std::string> decode_session(std::string_view body) {
    auto r = tt_envelope<SessionData>(body);
    if (r.index() == 1)
        return std::get<1>(r);
    return std::move(std::get<0>(r).session_token);
}

Result<QuoteTokenData> decode_quote_token(std::string_view body) { return tt_envelope<QuoteTokenData>(body); }

// Only the first item of the reply is used. An empty item list is a protocol error, while an item
// without expirations gives an empty chain.
Result<NestedChain> decode_nested_chain(std::string_view body) {
    auto r = tt_envelope<NestedChainData>(body);
    if (r.index() == 1)
        return std::get<1>(r);
    auto& data = std::get<0>(r);
    if (data.items.empty())
        return Error{Error::Kind::Protocol, 0, "nested chain has no items"};
    auto& item = data.items.front();
    NestedChain out;
    out.underlying_symbol = std::move(item.underlying);
    for (auto& raw : item.expirations) {
        NestedExpiration ex;
        ex.expiration_date = std::move(raw.date);
        ex.days_to_expiration = raw.days;
        for (auto& s : raw.strikes) {
            const double k = tt_strike(s.strike_price);
            // Also drops a strike that is not a number or is infinite ("inf" reads as one):
            // it could not be placed in a window and would poison the strike sort.
            if (!(k > 0) || !std::isfinite(k))
                continue;
            ex.strikes.push_back({std::move(s.call), std::move(s.put), k});
        }
        // setup_chain takes the middle strike by position, which is the middle by value only in a
        // sorted list. Equal strikes keep the order of the reply.
        std::stable_sort(ex.strikes.begin(), ex.strikes.end(),
                         [](const NestedStrike& a, const NestedStrike& b) { return a.strike < b.strike; });
        // Kept even when all its strikes were dropped; setup_chain passes over empty ones.
        out.expirations.push_back(std::move(ex));
    }
    // Negative day counts are treated as 0, so expirations with -1 and 0 days tie and keep the
    // order of the reply.
    std::stable_sort(out.expirations.begin(), out.expirations.end(), [](const auto& a, const auto& b) {
        return std::max<std::int64_t>(a.days_to_expiration, 0) < std::max<std::int64_t>(b.days_to_expiration, 0);
    });
    return out;
}

// Both values pass through the JSON writer, so a quote or backslash in a password is escaped and
// cannot end the string early.
std::string session_body(std::string_view login, std::string_view password) {
    std::string out = "{\"login\":";
    out += json::Value::string(std::string(login)).dump();
    out += ",\"password\":";
    out += json::Value::string(std::string(password)).dump();
    out += '}';
    return out;
}

// The symbol fills one segment of the path, hence the encoding. The result starts with a slash,
// which is why trim_base takes trailing ones off the base.
std::string nested_chain_path(std::string_view symbol) {
    return "/option-chains/" + broker_net::percent_encode(symbol) + "/nested";
}

std::string trim_base(std::string_view base) {
    // Removes every trailing slash: "host//" becomes "host", and a lone "/" becomes empty.
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    return std::string(base);
}

namespace dxlink {

// Reads the events straight from the text without building a document. No value means the text
// could not be read, while an empty list means a well-formed message with no events to report.
std::optional<std::vector<MarketEvent>> events_of_text(std::string_view text, std::string* error) {
    json::Reader r(text);
    std::vector<MarketEvent> events;
    bool feed = false;
    if (r.peek() == json::Kind::Object && r.begin_object()) {
        std::string_view key;
        for (bool done = false;;) {
            // The loop ends the same way at the end of the object and on a failed read; the check
            // after it tells the two apart.
            if (!r.next_member(key, done) || done)
                break;
            // A member given twice counts with its last value, as in a parsed document.
            if (key == "type") {
                feed = false;
                if (r.peek() == json::Kind::String) {
                    std::string_view t;
                    if (!r.read_string_view(t))
                        break;
                    feed = t == "FEED_DATA";
                } else if (!tt_skip(r, text)) {
                    break;
                }
            } else if (key == "data") {
                // The data is read even while the type is unknown, because "type" may come after
                // "data". The events of a message of another type are thrown away at the end.
                events.clear();
                if (!tt_read_feed_data(r, text, events))
                    break;
            } else if (!tt_skip(r, text)) {
                break;
            }
        }
    } else {
        tt_skip(r, text);
    }
    // Events gathered before a failure are discarded with the rest, so a broken text never yields
    // part of a batch.
    if (r.failed() || !r.finish()) {
        if (error)
            *error = r.error().description;
        return std::nullopt;
    }
    if (!feed)
        events.clear();
    return events;
}

// Takes the already parsed "data" value and follows the same rules as tt_read_feed_data and
// tt_read_records. A change to the record layout has to be made in both ways of reading.
std::vector<MarketEvent> parse_feed_data(const json::Value& d) {
    std::vector<MarketEvent> out;
    if (!d.is_array() || d.items().size() < 2)
        return out;
    const auto& items = d.items();
    // Steps by pairs of name and list; a last name without a list is ignored.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        const auto& name = items[i];
        const auto& values = items[i + 1];
        if (!name.is_string() || !values.is_array())
            continue;
        const std::size_t w = tt_width(name.as_string());
        if (!w)
            continue;
        const auto& v = values.items();
        // Only whole records are read: 14 values of Quote give records at 0 and 6, and the last
        // two values are left out.
        for (std::size_t r = 0; r + w <= v.size(); r += w) {
            // A record without a text symbol is passed over, and the step of w still lands on the
            // next record.
            if (!v[r + 1].is_string())
                continue;
            const std::string& sym = v[r + 1].as_string();
            if (w == 6)
                out.emplace_back(
                    Quote{sym, tt_value(v[r + 2]), tt_value(v[r + 3]), tt_value(v[r + 4]), tt_value(v[r + 5])});
            else if (w == 4)
                out.emplace_back(Trade{sym, tt_value(v[r + 2]), tt_value(v[r + 3])});
            else
                out.emplace_back(Greeks{sym, tt_value(v[r + 2]), tt_value(v[r + 3]), tt_value(v[r + 4]),
                                        tt_value(v[r + 5]), tt_value(v[r + 6])});
        }
    }
    return out;
}

} // namespace dxlink

} // namespace tastytrade_client
