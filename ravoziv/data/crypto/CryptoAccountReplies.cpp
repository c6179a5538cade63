// Rate-limit and clock codes of the trading venues and their time replies; see CryptoAccountReplies.h.
#include "data/crypto/CryptoAccountReplies.h"

#include "services/RetryAfter.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane::cryptoaccount {
namespace {

struct TroubleCode {
    CryptoVenue venue;
    const char* code;
    Trouble trouble;
};

// The codes each venue answers a request with when it comes too often or carries a time the
// venue will not take. Kraken names its errors in text.
constexpr TroubleCode kTroubleCodes[] = {
    {CryptoVenue::Bybit, "10006", Trouble::RateLimit},   // too many visits
    {CryptoVenue::Bybit, "10018", Trouble::RateLimit},   // address over its limit
    {CryptoVenue::Bybit, "10002", Trouble::Clock},       // timestamp outside the receive window
    {CryptoVenue::Okx, "50011", Trouble::RateLimit},     // rate limit reached
    {CryptoVenue::Okx, "50061", Trouble::RateLimit},     // sub-account rate limit reached
    {CryptoVenue::Okx, "50102", Trouble::Clock},         // timestamp request expired
    {CryptoVenue::Binance, "-1003", Trouble::RateLimit}, // too many requests, or banned
    {CryptoVenue::Binance, "-1021", Trouble::Clock},     // timestamp outside the receive window
    {CryptoVenue::Kraken, "EAPI:Rate limit exceeded", Trouble::RateLimit},
    {CryptoVenue::Kraken, "EGeneral:Too many requests", Trouble::RateLimit},
    {CryptoVenue::Kraken, "EService:Throttled", Trouble::RateLimit},
    {CryptoVenue::Deribit, "10028", Trouble::RateLimit}, // too_many_requests
    {CryptoVenue::Bybit, "10004", Trouble::Signature},   // error sign
    {CryptoVenue::Okx, "50113", Trouble::Signature},     // invalid sign
    {CryptoVenue::Binance, "-1022", Trouble::Signature}, // signature not valid
    {CryptoVenue::Kraken, "EAPI:Invalid signature", Trouble::Signature},
    {CryptoVenue::Kraken, "EAPI:Invalid nonce", Trouble::Nonce},
    {CryptoVenue::Bybit, "10003", Trouble::Key},          // API key is invalid
    {CryptoVenue::Bybit, "10010", Trouble::Key},          // address not bound to the key
    {CryptoVenue::Okx, "50105", Trouble::Key},            // passphrase not the key's
    {CryptoVenue::Okx, "50110", Trouble::Key},            // address not among the key's trusted ones
    {CryptoVenue::Okx, "50111", Trouble::Key},            // invalid OK-ACCESS-KEY
    {CryptoVenue::Okx, "50119", Trouble::Key},            // API key does not exist
    {CryptoVenue::Binance, "-2014", Trouble::Key},        // API-key format invalid
    {CryptoVenue::Binance, "-2015", Trouble::Key},        // invalid API-key, IP, or permissions
    {CryptoVenue::Kraken, "EAPI:Invalid key", Trouble::Key},
    {CryptoVenue::Deribit, "13004", Trouble::Key},        // invalid_credentials
};

QString carCode(CryptoVenue venue, const QJsonObject& reply) {
    const auto number = [](const QJsonValue& v) {
        return v.isDouble() ? QString::number(v.toInteger()) : v.toString();
    };
    switch (venue) {
    case CryptoVenue::Bybit:
        return number(reply.value(QLatin1String("retCode")));
    case CryptoVenue::Okx:
    case CryptoVenue::Binance:
        return number(reply.value(QLatin1String("code")));
    case CryptoVenue::Kraken:
        return reply.value(QLatin1String("error")).toArray().at(0).toString();
    case CryptoVenue::Deribit:
        return number(reply.value(QLatin1String("error")).toObject().value(QLatin1String("code")));
    }
    return {};
}

// A wait longer than a day is taken as a day: the session tries again then and is told again.
constexpr qint64 kLongestWaitMs = 24LL * 3600 * 1000;

} // namespace

Trouble troubleOf(CryptoVenue venue, int httpStatus, const QJsonObject& reply) {
    const QString code = carCode(venue, reply);
    if (!code.isEmpty())
        for (const TroubleCode& row : kTroubleCodes)
            if (row.venue == venue && code == QLatin1String(row.code))
                return row.trouble;
    if (httpStatus == 429 || httpStatus == 418)
        return Trouble::RateLimit;
    return Trouble::None;
}

qint64 askedWaitMs(CryptoVenue venue, const QByteArray& retryAfter, const QJsonObject& reply, qint64 localNowMs,
                   qint64 offsetMs) {
    const std::optional<qint64> secs = retryAfterSeconds(retryAfter);
    if (secs && *secs > 0)
        return std::min(*secs * 1000, kLongestWaitMs);
    if (venue == CryptoVenue::Binance) {
        static const QRegularExpression until(QStringLiteral("banned until (\\d{10,16})"));
        const QRegularExpressionMatch m = until.match(reply.value(QLatin1String("msg")).toString());
        if (m.hasMatch()) {
            const qint64 wait = m.captured(1).toLongLong() - (localNowMs + offsetMs);
            if (wait > 0)
                return std::min(wait, kLongestWaitMs);
        }
    }
    return 0;
}

const char* clockPath(CryptoVenue venue) {
    switch (venue) {
    case CryptoVenue::Bybit:
        return "/v5/market/time";
    case CryptoVenue::Okx:
        return "/api/v5/public/time";
    case CryptoVenue::Binance:
        return "/fapi/v1/time";
    case CryptoVenue::Kraken:
    case CryptoVenue::Deribit:
        break;
    }
    return nullptr;
}

qint64 venueTimeMs(CryptoVenue venue, const QJsonObject& reply) {
    switch (venue) {
    case CryptoVenue::Bybit: {
        const QJsonObject result = reply.value(QLatin1String("result")).toObject();
        const qint64 nano = result.value(QLatin1String("timeNano")).toString().toLongLong();
        const qint64 second = result.value(QLatin1String("timeSecond")).toString().toLongLong();
        if (nano >= 1)
            return nano / 1000000;
        return second * 1000 > 0 ? second * 1000 : 0;
    }
    case CryptoVenue::Okx: {
        const qint64 ms = reply.value(QLatin1String("data"))
                              .toArray()
                              .at(0)
                              .toObject()
                              .value(QLatin1String("ts"))
                              .toString()
                              .toLongLong();
        return ms > 0 ? ms : 0;
    }
    case CryptoVenue::Binance: {
        const qint64 ms = reply.value(QLatin1String("serverTime")).toInteger();
        return ms > 0 ? ms : 0;
    }
    case CryptoVenue::Kraken:
    case CryptoVenue::Deribit:
        break;
    }
    return 0;
}

} // namespace quorvane::cryptoaccount
