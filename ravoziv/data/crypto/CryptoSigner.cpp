// Venue request signing and its self-check; see CryptoSigner.h.
#include "data/crypto/CryptoSigner.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QSettings>

namespace quorvane {
namespace {

// Turns a venue, credentials and request parts into the headers, query and body to send. The rows
// of kTradeVenues hold addresses and traits and are reached through tradeRow; info lays the
// settings over them and restHost picks the network. signRest builds each venue's text to sign,
// hashes it through the HMAC helpers or krakenSignature, and returns the parts as they must go
// out. No state is kept between calls, so the caller supplies timestamp and nonce. runSelfTest
// runs signRest for each venue with fixed inputs.
struct TradeVenueRow {
    CryptoVenue venue;
    const char* slug;
    const char* displayName;
    const char* live;
    const char* test;
    bool hasTestnet;
    bool needsPassphrase;
};

// Row order must follow the CryptoVenue numbering, since tradeRow uses the enum value as the
// index: Kraken is 3 and sits fourth. A row out of place would pair one venue's signing scheme
// with another's address.
constexpr TradeVenueRow kTradeVenues[] = {
    {CryptoVenue::Bybit, "bybit", "Bybit", "https://api.bybit.com", "https://api-testnet.bybit.com", true, false},
    {CryptoVenue::Okx, "okx", "OKX", "https://www.okx.com", "https://www.okx.com", true, true},
    {CryptoVenue::Binance, "binance", "Binance", "https://fapi.binance.com", "https://testnet.binancefuture.com", true,
     false},
    {CryptoVenue::Kraken, "kraken", "Kraken", "https://api.kraken.com", "https://api.kraken.com", false, false},
    {CryptoVenue::Deribit, "deribit", "Deribit", "https://www.deribit.com", "https://test.deribit.com", true, false},
};

// A number outside the table, such as 5 or -1, gives null; isVenue and info rely on that.
const TradeVenueRow* tradeRow(CryptoVenue v) {
    const int i = int(v);
    return (i >= 0 && i < int(std::size(kTradeVenues))) ? &kTradeVenues[i] : nullptr;
}

// Reads a key such as cryptoTrade/bybit_rest on each call, so a changed setting counts from the
// next one. A blank value falls back to the built-in address. Trailing slashes are cut so that a
// path beginning with a slash can be appended without doubling it.
QString csBase(const char* slug, const char* suffix, const char* fallback) {
    const QString v = QSettings()
                          .value(QStringLiteral("cryptoTrade/%1_%2").arg(QLatin1String(slug), QLatin1String(suffix)))
                          .toString()
                          .trimmed();
    QString base = v.isEmpty() ? QString::fromLatin1(fallback) : v;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QByteArray csDec(qint64 v) { return QByteArray::number(v); }

} // namespace

bool CryptoSigner::isVenue(CryptoVenue venue) { return tradeRow(venue) != nullptr; }

// 1658385579423 becomes 2022-07-21T06:39:39.423Z. The Z is appended by hand and holds only because
// the time is built in UTC.
QString CryptoSigner::isoMs(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

CryptoVenueInfo CryptoSigner::info(CryptoVenue venue) {
    const TradeVenueRow* r = tradeRow(venue);
    if (!r)
        return {};
    CryptoVenueInfo i;
    // Must be set before restTestBase, which copies it, override included, when there is no
    // separate test address.
    i.restBase = csBase(r->slug, "rest", r->live);
    // One address for both networks where the venue has no separate test host.
    i.restTestBase =
        r->hasTestnet && qstrcmp(r->live, r->test) != 0 ? csBase(r->slug, "rest_test", r->test) : i.restBase;
    i.hasTestnet = r->hasTestnet;
    i.needsPassphrase = r->needsPassphrase;
    i.displayName = QString::fromLatin1(r->displayName);
    i.slug = QString::fromLatin1(r->slug);
    return i;
}

// The flag matters for Bybit, Binance and Deribit; Okx and Kraken get restBase either way. This
// list stands apart from the table, so a new venue with its own test host needs an entry here as
// well.
QString CryptoSigner::restHost(CryptoVenue venue, bool testnet) {
    const CryptoVenueInfo i = info(venue);
    const bool separate = venue == CryptoVenue::Bybit || venue == CryptoVenue::Binance || venue == CryptoVenue::Deribit;
    return testnet && separate ? i.restTestBase : i.restBase;
}

QByteArray CryptoSigner::hmacSha256Hex(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toHex();
}

QByteArray CryptoSigner::hmacSha256Base64(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

// The key is the decoded secret, not its Base64 text; a secret that fails to decode or decodes to
// nothing gives an empty result. The inner SHA-256 is appended to the path as raw bytes, not hex,
// and nonceText must be the same digits that postData carries.
QByteArray CryptoSigner::krakenSignature(const QByteArray& path, const QByteArray& nonceText,
                                         const QByteArray& postData, const QByteArray& base64Secret) {
    const auto decoded = QByteArray::fromBase64Encoding(base64Secret, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    const QByteArray inner = QCryptographicHash::hash(nonceText + postData, QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(path + inner, decoded.decoded, QCryptographicHash::Sha512).toBase64();
}

// `method` is compared exactly, so it must be upper case. The returned query and body have to be
// sent byte for byte: encoding or ordering them anew would no longer match the signature.
SignedRequest CryptoSigner::signRest(CryptoVenue venue, const QString& apiKey, const QByteArray& secret,
                                     const QString& passphrase, const QByteArray& method, const QByteArray& path,
                                     const QByteArray& query, const QByteArray& body, qint64 timestampMs,
                                     qint64 nonce) {
    SignedRequest out;
    const QByteArray key = apiKey.toUtf8();
    const bool isGet = method == "GET";
    switch (venue) {
    case CryptoVenue::Bybit: {
        const QByteArray ts = csDec(timestampMs);
        // The window is part of the signed text, so "5000" here and in the header must change
        // together. A GET signs its query, other methods their body.
        const QByteArray sig = hmacSha256Hex(secret, ts + key + "5000" + (isGet ? query : body));
        out.headers = {
            {"X-BAPI-API-KEY", key}, {"X-BAPI-TIMESTAMP", ts}, {"X-BAPI-RECV-WINDOW", "5000"}, {"X-BAPI-SIGN", sig}};
        out.query = query;
        out.body = body;
        out.contentType = isGet ? QByteArray() : QByteArray("application/json");
        break;
    }
    case CryptoVenue::Okx: {
        // The header carries the very text that was signed, so both use this one string. A GET's
        // query is signed as part of the path, question mark included.
        const QByteArray ts = isoMs(timestampMs).toUtf8();
        const QByteArray requestPath = (isGet && !query.isEmpty()) ? path + '?' + query : path;
        const QByteArray sig = hmacSha256Base64(secret, ts + method + requestPath + body);
        out.headers = {{"OK-ACCESS-KEY", key},
                       {"OK-ACCESS-SIGN", sig},
                       {"OK-ACCESS-TIMESTAMP", ts},
                       {"OK-ACCESS-PASSPHRASE", passphrase.toUtf8()}};
        out.query = query;
        out.body = body;
        out.contentType = "application/json";
        break;
    }
    case CryptoVenue::Binance: {
        // Everything signed sits in the query: "symbol=BTCUSDT" at timestamp 5 becomes
        // "symbol=BTCUSDT&timestamp=5", that text is hashed, and the signature follows it, outside
        // its own hash. `body` is not used here, so order parameters have to arrive in `query`.
        QByteArray q = query;
        if (!q.isEmpty())
            q += '&';
        q += "timestamp=" + csDec(timestampMs);
        out.headers = {{"X-MBX-APIKEY", key}};
        out.query = q + "&signature=" + hmacSha256Hex(secret, q);
        break;
    }
    case CryptoVenue::Kraken: {
        const QByteArray n = csDec(nonce);
        // The nonce joins the form before signing because the hash covers the complete body:
        // "pair=XBTUSD" with nonce 42 is signed and sent as "pair=XBTUSD&nonce=42".
        QByteArray post = body;
        if (!post.isEmpty())
            post += '&';
        post += "nonce=" + n;
        const QByteArray sig = krakenSignature(path, n, post, secret);
        if (sig.isEmpty()) {
            // A secret that is not Base64 would be signed with whatever a lenient decoder made
            // of it, and the venue would only ever answer "invalid key".
            out.error = QStringLiteral("invalid secret");
            return out;
        }
        out.headers = {{"API-Key", key}, {"API-Sign", sig}};
        out.body = post;
        out.contentType = "application/x-www-form-urlencoded";
        break;
    }
    case CryptoVenue::Deribit: {
        const QByteArray ts = csDec(timestampMs), n = csDec(nonce);
        const QByteArray uri = (isGet && !query.isEmpty()) ? path + '?' + query : path;
        // Each of the five fields ends with a newline, the last included, so an empty body still
        // adds one.
        const QByteArray sig = hmacSha256Hex(secret, ts + '\n' + n + '\n' + method + '\n' + uri + '\n' + body + '\n');
        out.headers = {{"Authorization", "deri-hmac-sha256 id=" + key + ",ts=" + ts + ",sig=" + sig + ",nonce=" + n}};
        out.query = query;
        out.body = body;
        out.contentType = "application/json";
        break;
    }
    }
    return out;
}

namespace {

QByteArray csHeader(const SignedRequest& r, const QByteArray& name) {
    for (const auto& h : r.headers)
        if (h.first == name)
            return h.second;
    return {};
}

} // namespace

// The first check compares with a fixed digest; the venue checks rebuild the expected text by hand
// and so test how signRest assembles it. `out` may be null when only the verdict is wanted.
bool CryptoSigner::runSelfTest(QString* out) {
    const qint64 ts = 1658385579423;
    const QString key = QStringLiteral("abc");
    const QByteArray secret = "secretky";
    const QByteArray tsText = QByteArray::number(ts);
    QString text;
    bool all = true;
    // Goes on after a failure, so the report lists every check.
    auto record = [&](const char* name, bool ok) {
        all = all && ok;
        text +=
            QStringLiteral("[%1] %2\n").arg(ok ? QStringLiteral("PASS") : QStringLiteral("FAIL"), QLatin1String(name));
    };
    record("hmac256 vector", hmacSha256Hex("key", "The quick brown fox jumps over the lazy dog") ==
                                 "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    {
        const QByteArray body = R"({"category":"linear"})";
        const SignedRequest r =
            signRest(CryptoVenue::Bybit, key, secret, {}, "POST", "/v5/order/create", {}, body, ts, 0);
        record("bybit POST sign", csHeader(r, "X-BAPI-SIGN") == hmacSha256Hex(secret, tsText + "abc5000" + body));
    }
    {
        const QByteArray body = R"({"instId":"BTC-USDT-SWAP"})";
        const SignedRequest r = signRest(CryptoVenue::Okx, key, secret, QStringLiteral("pass"), "POST",
                                         "/api/v5/trade/order", {}, body, ts, 0);
        const QByteArray want = hmacSha256Base64(secret, isoMs(ts).toUtf8() + "POST/api/v5/trade/order" + body);
        record("okx POST sign + passphrase",
               csHeader(r, "OK-ACCESS-SIGN") == want && csHeader(r, "OK-ACCESS-PASSPHRASE") == "pass");
    }
    {
        const SignedRequest r = signRest(CryptoVenue::Binance, key, secret, {}, "POST", "/fapi/v1/order",
                                         "symbol=BTCUSDT&side=BUY", {}, ts, 0);
        const QByteArray signedPart = "symbol=BTCUSDT&side=BUY&timestamp=" + tsText;
        record("binance query sign", r.query == signedPart + "&signature=" + hmacSha256Hex(secret, signedPart));
    }
    {
        // signRest expects this venue's secret in Base64, so the raw bytes are encoded for the
        // call and used as they are for the expected value.
        const SignedRequest r = signRest(CryptoVenue::Kraken, key, secret.toBase64(), {}, "POST", "/0/private/AddOrder",
                                         {}, "pair=XBTUSD", ts, 42);
        const QByteArray inner = QCryptographicHash::hash("42pair=XBTUSD&nonce=42", QCryptographicHash::Sha256);
        const QByteArray want = QMessageAuthenticationCode::hash(QByteArray("/0/private/AddOrder") + inner, secret,
                                                                 QCryptographicHash::Sha512)
                                    .toBase64();
        record("kraken sign + nonce-in-body", r.body == "pair=XBTUSD&nonce=42" && csHeader(r, "API-Sign") == want);
    }
    {
        const QByteArray body = R"({"jsonrpc":"2.0"})";
        const SignedRequest r =
            signRest(CryptoVenue::Deribit, key, secret, {}, "POST", "/api/v2/private/buy", {}, body, ts, 7);
        const QByteArray want = hmacSha256Hex(secret, tsText + "\n7\nPOST\n/api/v2/private/buy\n" + body + '\n');
        record("deribit sign", csHeader(r, "Authorization").contains("sig=" + want));
    }
    text += QStringLiteral("RESULT: %1\n").arg(all ? QStringLiteral("ALL PASS") : QStringLiteral("FAILURES"));
    if (out)
        *out = text;
    return all;
}

} // namespace quorvane
