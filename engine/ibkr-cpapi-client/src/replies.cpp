// Decoders and query texts of the gateway's REST replies (see replies.h).
#include "quorvane/ibkr/replies.h"

#include "quorvane/broker_net/masking.h"
#include "quorvane/engine/json_reader.h"
#include "quorvane/engine/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ibkr_cpapi_client {

namespace json = quorvane_engine_core::json;

// The pointer parameter only selects the overload for its type and is never read. The field table
// and the record are static because the returned reference, and the record made from the table,
// must outlast the call. The other overloads follow the same pattern.
const json::RecordDesc& json_record(AuthStatus*) {
    static const json::FieldDesc f[] = {
        json::field<&AuthStatus::authenticated>("authenticated", json::required),
        json::field<&AuthStatus::established>("established"),
        json::field<&AuthStatus::connected>("connected", json::required),
        json::field<&AuthStatus::competing>("competing"),
        json::field<&AuthStatus::MAC>("MAC"),
        json::field<&AuthStatus::message>("message"),
        json::field<&AuthStatus::fail>("fail"),
    };
    static const json::RecordDesc d("AuthStatus", f);
    return d;
}
const json::RecordDesc& json_record(IserverWrapper*) {
    static const json::FieldDesc f[] = {json::field<&IserverWrapper::authStatus>("authStatus", json::required)};
    static const json::RecordDesc d("IserverWrapper", f);
    return d;
}
// The quoted names are the keys looked for in the reply, so changing the spelling of one,
// "collission" included, changes what is read. None of the fields is marked required.
const json::RecordDesc& json_record(TickleResponse*) {
    static const json::FieldDesc f[] = {
        json::field<&TickleResponse::session>("session"),
        json::field<&TickleResponse::ssoExpires>("ssoExpires"),
        json::field<&TickleResponse::collission>("collission"),
        json::field<&TickleResponse::userId>("userId"),
        json::field<&TickleResponse::iserver>("iserver"),
        json::FieldDesc{"hmds", false,
                        [](json::Reader& r, void* obj) {
                            // Only the presence of this member is recorded, not its content. Both
                            // branches must also consume the value, null or not, so that the
                            // reader stands at the next member afterwards.
                            auto* t = static_cast<TickleResponse*>(obj);
                            if (r.peek() == json::Kind::Null)
                                return t->has_hmds = false, r.read_null();
                            t->has_hmds = true;
                            return r.skip_value();
                        }},
    };
    static const json::RecordDesc d("TickleResponse", f);
    return d;
}
// resolve_chain uses two of these fields: conid for the leg and maturityDate for the expiry of the
// chain. Only conid is marked required, so the date can be empty.
const json::RecordDesc& json_record(SecDefInfoEntry*) {
    static const json::FieldDesc f[] = {
        json::field<&SecDefInfoEntry::conid>("conid", json::required),
        json::field<&SecDefInfoEntry::symbol>("symbol"),
        json::field<&SecDefInfoEntry::right>("right"),
        json::field<&SecDefInfoEntry::strike>("strike"),
        json::field<&SecDefInfoEntry::maturityDate>("maturityDate"),
        json::field<&SecDefInfoEntry::tradingClass>("tradingClass"),
        json::field<&SecDefInfoEntry::exchange>("exchange"),
    };
    static const json::RecordDesc d("SecDefInfoEntry", f);
    return d;
}
// Neither side is marked required. resolve_chain therefore tests for two empty lists itself and
// reports them as a failure.
const json::RecordDesc& json_record(StrikesResponse*) {
    static const json::FieldDesc f[] = {json::field<&StrikesResponse::call>("call"),
                                        json::field<&StrikesResponse::put>("put")};
    static const json::RecordDesc d("StrikesResponse", f);
    return d;
}
const json::RecordDesc& json_record(StockExchangeListing*) {
    static const json::FieldDesc f[] = {
        json::field<&StockExchangeListing::conid>("conid", json::required),
        json::field<&StockExchangeListing::exchange>("exchange", json::required),
        json::field<&StockExchangeListing::isUS>("isUS"),
    };
    static const json::RecordDesc d("StockExchangeListing", f);
    return d;
}
// The contract list is not marked required, which is why resolve_underlying_conid checks that it
// is not empty before taking the first contract.
const json::RecordDesc& json_record(StockAsset*) {
    static const json::FieldDesc f[] = {
        json::field<&StockAsset::name>("name", json::required),
        json::field<&StockAsset::assetClass>("assetClass"),
        json::field<&StockAsset::contracts>("contracts"),
    };
    static const json::RecordDesc d("StockAsset", f);
    return d;
}
// When no stock matches, resolve_underlying_conid takes the conid of the first of these listed
// under the symbol, not underlyingConid.
const json::RecordDesc& json_record(FutureContract*) {
    static const json::FieldDesc f[] = {
        json::field<&FutureContract::symbol>("symbol", json::required),
        json::field<&FutureContract::conid>("conid", json::required),
        json::field<&FutureContract::underlyingConid>("underlyingConid"),
        json::field<&FutureContract::expirationDate>("expirationDate"),
        json::field<&FutureContract::ltd>("ltd"),
    };
    static const json::RecordDesc d("FutureContract", f);
    return d;
}

namespace {

template <class T>
Result<T> replies_decode(std::string_view body) {
    // Value-initialised, so plain members the reply does not mention start from zero or their
    // declared default instead of an indeterminate value.
    T v{};
    json::Error e;
    if (json::read_document(body, v, e))
        return v;
    // A body that cannot be decoded is reported as a transport error, so callers handle it in the
    // same way as other failed results.
    return Error::transport("error decoding response body: " + e.description);
}

// A JSON object from symbol to a list of T; a key given twice keeps its last list.
template <class T>
Result<std::map<std::string, std::vector<T>>> replies_decode_map(std::string_view body) {
    json::Reader r(body);
    std::map<std::string, std::vector<T>> out;
    // Takes the error out of the reader, so it is called only right after a reader step has failed
    // or invalid_type has recorded one.
    const auto fail = [&]() -> Result<std::map<std::string, std::vector<T>>> {
        return Error::transport("error decoding response body: " + r.take_error().description);
    };
    // A body that is not an object, such as a list, is turned into a type error here, before any
    // member is read.
    if (r.peek() != json::Kind::Object) {
        r.invalid_type("a map");
        return fail();
    }
    if (!r.begin_object())
        return fail();
    for (;;) {
        std::string_view key;
        bool done = false;
        // Two outcomes are kept apart: a false return is an error, while done marks the normal end
        // of the object.
        if (!r.next_member(key, done))
            return fail();
        if (done)
            break;
        // The key is only a view, so it is copied before the reader moves on to the list.
        std::string k(key);
        std::vector<T> list;
        if (!json::read_into(r, list))
            return fail();
        out[std::move(k)] = std::move(list);
    }
    // The map is returned only if the reader also accepts the end of the document.
    if (!r.finish())
        return fail();
    return out;
}

// Puts commas between the ids and none at the ends, so 1, 2, 3 becomes "1,2,3". An empty list
// leaves out unchanged. It serves both the 64-bit conids and the 16-bit field codes.
void replies_join_ids(std::string& out, const auto& ids) {
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i)
            out += ',';
        out += std::to_string(ids[i]);
    }
}

} // namespace

Result<TickleResponse> decode_tickle(std::string_view body) { return replies_decode<TickleResponse>(body); }
Result<std::vector<SecDefInfoEntry>> decode_secdef_info(std::string_view body) {
    return replies_decode<std::vector<SecDefInfoEntry>>(body);
}
Result<StrikesResponse> decode_strikes(std::string_view body) { return replies_decode<StrikesResponse>(body); }
Result<StocksReply> decode_stocks(std::string_view body) { return replies_decode_map<StockAsset>(body); }
Result<FuturesReply> decode_futures(std::string_view body) { return replies_decode_map<FutureContract>(body); }
// Keeps the reply as a generic value tree instead of filling a record, for callers that look
// members up by key at run time.
Result<json::Value> decode_any(std::string_view body) {
    json::Value v;
    json::Error e;
    if (json::parse_value(body, v, e))
        return v;
    return Error::transport("error decoding response body: " + e.description);
}

// Writes a strike without exponent or padding zeros: 150.0 becomes "150" and 2.5 stays "2.5".
// Values that are not finite get a fixed word instead of digits.
std::string format_strike(double v) {
    if (!std::isfinite(v))
        return std::isnan(v) ? "NaN" : (v > 0 ? "inf" : "-inf");
    // Fixed notation of a double can need more than 300 characters, for huge and for tiny values
    // alike. 400 holds the longest shortest-form text, so the conversion cannot run out of room.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    // Shortest round-trip in fixed notation: to_chars without precision gives the shortest.
    return std::string(buf, r.ptr);
}

// The text parameters are percent-encoded, while the numbers are written as they are. A call at
// strike 150 ends in "&strike=150&right=C".
std::string secdef_info_query(std::int64_t conid, std::string_view sectype, std::string_view month, double strike,
                              char right, const std::optional<std::string>& exchange) {
    using broker_net::percent_encode;
    // right is a single char without a terminator, so it is passed as a view of length one.
    std::string q = "/iserver/secdef/info?conid=" + std::to_string(conid) + "&sectype=" + percent_encode(sectype) +
                    "&month=" + percent_encode(month) + "&strike=" + format_strike(strike) +
                    "&right=" + percent_encode(std::string_view(&right, 1));
    // Without an exchange the parameter is left out altogether; an empty but present string would
    // still write "&exchange=".
    if (exchange)
        q += "&exchange=" + percent_encode(*exchange);
    return q;
}

// Builds the same leading parameters as secdef_info_query but has no strike or right, since its
// reply is what supplies the strikes.
std::string secdef_strikes_query(std::int64_t conid, std::string_view sectype, std::string_view month,
                                 const std::optional<std::string>& exchange) {
    using broker_net::percent_encode;
    std::string q = "/iserver/secdef/strikes?conid=" + std::to_string(conid) + "&sectype=" + percent_encode(sectype) +
                    "&month=" + percent_encode(month);
    if (exchange)
        q += "&exchange=" + percent_encode(*exchange);
    return q;
}

// q arrives as the path with its open parameter and is extended in place. Symbols are encoded one
// at a time, so the commas between them stay plain separators. An empty list returns the path
// unchanged.
static std::string replies_symbols(std::string q, const std::vector<std::string>& symbols) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (i)
            q += ',';
        q += broker_net::percent_encode(symbols[i]);
    }
    return q;
}

std::string stocks_query(const std::vector<std::string>& symbols) {
    return replies_symbols("/trsrv/stocks?symbols=", symbols);
}
std::string futures_query(const std::vector<std::string>& symbols) {
    return replies_symbols("/trsrv/futures?symbols=", symbols);
}

// Ids and codes keep the order given, and duplicates are not removed.
std::string snapshot_query(const std::vector<std::int64_t>& conids, const std::vector<std::uint16_t>& fields) {
    std::string q = "/iserver/marketdata/snapshot?conids=";
    replies_join_ids(q, conids);
    q += "&fields=";
    replies_join_ids(q, fields);
    return q;
}

// Returns a new map by value on each call, so a caller may change its copy without affecting
// others.
std::map<std::string, std::int64_t> equity_conid_hints() {
    return {{"AAPL", 265598},     {"MSFT", 272093},    {"NVDA", 4815747},  {"AMZN", 3691937},  {"META", 107113386},
            {"GOOGL", 208813720}, {"GOOG", 208813719}, {"TSLA", 76792991}, {"AVGO", 11996949}, {"SPY", 756733},
            {"QQQ", 320227571},   {"IWM", 9579970},    {"JPM", 9599491},   {"V", 81774538},    {"MA", 28413837},
            {"JNJ", 256099},      {"WMT", 10885096},   {"PG", 9590},       {"HD", 45556400},   {"KO", 14094},
            {"PEP", 15016059},    {"UNH", 31784},      {"XOM", 13977},     {"DIA", 1637665}};
}

// The match is exact, including case, so "aapl" finds nothing. An unknown symbol gives nullopt,
// and the number is copied out before the local map goes away.
std::optional<std::int64_t> equity_conid_hint(std::string_view symbol) {
    const auto hints = equity_conid_hints();
    const auto it = hints.find(std::string(symbol));
    if (it == hints.end())
        return std::nullopt;
    return it->second;
}

} // namespace ibkr_cpapi_client
