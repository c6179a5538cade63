// The gateway's REST replies the engine reads (keep-alive, contract and market-data lookups),
// their strict decoders, the query texts of the lookups and the equity contract-id hints.
#pragma once

#include "quorvane/ibkr/error.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane_engine_core::json {
class Value;
}

namespace ibkr_cpapi_client {

struct AuthStatus {
    bool authenticated = false;
    bool established = false;
    bool connected = false;
    bool competing = false;
    std::string MAC;
    std::string message;
    std::string fail;
};
struct IserverWrapper {
    AuthStatus authStatus;
};
struct TickleResponse {
    std::string session;
    std::int64_t ssoExpires = 0;
    bool collission = false;
    std::int64_t userId = 0;
    std::optional<IserverWrapper> iserver;
    bool has_hmds = false; // "hmds" is passed on by the gateway as any value; nothing reads it
};

struct SecDefInfoEntry {
    std::int64_t conid = 0;
    std::string symbol, right;
    double strike = 0;
    std::string maturityDate, tradingClass, exchange;
};
struct StrikesResponse {
    std::vector<double> call, put;
};
struct StockExchangeListing {
    std::int64_t conid = 0;
    std::string exchange;
    bool isUS = false;
};
struct StockAsset {
    std::string name, assetClass;
    std::vector<StockExchangeListing> contracts;
};
struct FutureContract {
    std::string symbol;
    std::int64_t conid = 0;
    std::int64_t underlyingConid = 0, expirationDate = 0, ltd = 0;
};
using StocksReply = std::map<std::string, std::vector<StockAsset>>;
using FuturesReply = std::map<std::string, std::vector<FutureContract>>;

// Strict decoders: a failure text (the reader's) on a body of the wrong shape.
Result<TickleResponse> decode_tickle(std::string_view body);
Result<std::vector<SecDefInfoEntry>> decode_secdef_info(std::string_view body);
Result<StrikesResponse> decode_strikes(std::string_view body);
Result<StocksReply> decode_stocks(std::string_view body);
Result<FuturesReply> decode_futures(std::string_view body);
Result<quorvane_engine_core::json::Value> decode_any(std::string_view body);

// Paths with their queries. Values are percent-encoded, so "A,B" stays one symbol and
// "/ES" one value; the commas that join a list stay as they are.
std::string secdef_info_query(std::int64_t conid, std::string_view sectype, std::string_view month, double strike,
                              char right, const std::optional<std::string>& exchange);
std::string secdef_strikes_query(std::int64_t conid, std::string_view sectype, std::string_view month,
                                 const std::optional<std::string>& exchange);
std::string stocks_query(const std::vector<std::string>& symbols);
std::string futures_query(const std::vector<std::string>& symbols);
std::string snapshot_query(const std::vector<std::int64_t>& conids, const std::vector<std::uint16_t>& fields);
// Shortest text that reads back as `v`, plain decimal, no fraction when whole.
std::string format_strike(double v);

std::map<std::string, std::int64_t> equity_conid_hints();
std::optional<std::int64_t> equity_conid_hint(std::string_view symbol);

} // namespace ibkr_cpapi_client
