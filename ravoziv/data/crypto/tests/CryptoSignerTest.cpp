// Signing recipes against literals this code never produced: RFC 4231 vectors, the venues'
// published examples, and signatures made once with the openssl command (shown beside each).
#include "CryptoTestTls.h"
#include "data/crypto/CryptoSigner.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Returns the value of the first header with exactly this name, letter case included. A missing
// header gives an empty array, so comparing it with a non-empty literal fails the test without a
// separate check.
QByteArray header(const SignedRequest& r, const QByteArray& name) {
    for (const auto& h : r.headers)
        if (h.first == name)
            return h.second;
    return {};
}

// Milliseconds since 1970, equal to 2022-07-21T06:39:39.423Z. The signature literals below were
// made over this moment, so changing it invalidates them.
constexpr qint64 kTs = 1658385579423;

} // namespace

// This checks the hash primitives on their own, before any venue recipe. EdgeCases later builds
// its expected signatures with the same helpers, so it relies on them being right here.
TEST(CryptoSigner, Rfc4231AndPublishedDigests) {
    // RFC 4231 test case 2.
    EXPECT_EQ(CryptoSigner::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    // Qt's function takes the message first and the key second, the reverse of hmacSha256Hex. This
    // line checks Qt's SHA-512 directly, without going through CryptoSigner.
    EXPECT_EQ(
        QMessageAuthenticationCode::hash("what do ya want for nothing?", "Jefe", QCryptographicHash::Sha512).toHex(),
        QByteArray("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcae"
                   "ab1a34d4a6b4b636e070a38bce737"));
    EXPECT_EQ(CryptoSigner::hmacSha256Hex("key", "The quick brown fox jumps over the lazy dog"),
              QByteArray("f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"));
    QString report;
    EXPECT_TRUE(CryptoSigner::runSelfTest(&report)) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("RESULT: ALL PASS\n")));
    // Counting the marks catches a case that was dropped, which the closing result line alone
    // would not show.
    EXPECT_EQ(report.count(QStringLiteral("[PASS]")), 6);
}

TEST(CryptoSigner, BinancePublishedExample) {
    // The futures interface's documented example: secret, parameters and signature.
    const QByteArray secret = "NhqMdurVZNhDcYAxH3XZu3Mcz5G0HFvS2l1XCnSvHtJF41MWplbaD0D1H7pFTf7v";
    // The body "x=1" is passed in on purpose: the published signature covers the query alone, so
    // it can match only if the body stays out of the signed text.
    const SignedRequest r = CryptoSigner::signRest(
        CryptoVenue::Binance, "vmPLEP7gr2FT1KVMc9BdGHoEl7iYO1ncxt0AvVooNUSi1anPtm13s5Jv54oqMd1P", secret, {}, "POST",
        "/fapi/v1/order", "symbol=LTCBTC&side=BUY&type=LIMIT&timeInForce=GTC&quantity=1&price=0.1&recvWindow=5000",
        "x=1", 1499827319559, 0);
    // The order matters: the timestamp is appended first because it is signed too, and the
    // signature goes last because it covers everything before it.
    EXPECT_TRUE(r.query.endsWith(
        "&timestamp=1499827319559&signature=c8db56825ae71d6d79447849e617115f4a920fa2acdcab2b053c4b2838bd6b71"));
    // The body given above is dropped from the request, and with no body there is no content type
    // either.
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.contentType.isEmpty());
    EXPECT_EQ(header(r, "X-MBX-APIKEY"),
              QByteArray("vmPLEP7gr2FT1KVMc9BdGHoEl7iYO1ncxt0AvVooNUSi1anPtm13s5Jv54oqMd1P"));
    // With no parameters the query must start at "timestamp", without a leading "&".
    const SignedRequest empty =
        CryptoSigner::signRest(CryptoVenue::Binance, "k", "s", {}, "GET", "/fapi/v2/balance", {}, {}, 5, 0);
    EXPECT_TRUE(empty.query.startsWith("timestamp=5&signature="));
}

TEST(CryptoSigner, KrakenPublishedExample) {
    // The spot interface's documented example (its nonce leads the form body there).
    const QByteArray secret =
        "kQH5HW/8p1uGOVjbgWA7FunAmGO8lsSUXNsu3eow76sz84Q18fWxnyRzBHCd3pd5nE9qa99HAZtuZuj6F1huXg==";
    // The nonce appears twice, once as its own argument and once inside the form body, and both
    // must be the same number. The secret is base64 text that is decoded to raw bytes before it
    // serves as the key.
    EXPECT_EQ(CryptoSigner::krakenSignature(
                  "/0/private/AddOrder", "1616492376594",
                  "nonce=1616492376594&ordertype=limit&pair=XBTUSD&price=37500&type=buy&volume=1.25", secret),
              QByteArray("4/dpxb3iT4tp/ZCVEwSnEsLxx0bqyhLpdfOpc6fn7OR8+UClSV5n9E6aSS8MPtnRfp32bAb0nmbRn6H8ndwLUQ=="));
    // The last argument supplies the nonce; kTs leaves no trace in the body. With no parameters
    // the form body is the nonce alone, without a trailing "&".
    const SignedRequest r = CryptoSigner::signRest(CryptoVenue::Kraken, "key", secret, {}, "POST", "/0/private/Balance",
                                                   {}, {}, kTs, 1616492376594);
    EXPECT_EQ(r.body, QByteArray("nonce=1616492376594"));
    EXPECT_EQ(r.contentType, QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(r.query.isEmpty());
}

TEST(CryptoSigner, KrakenSecretThatIsNotBase64SignsNothing) {
    // A lenient base64 decoder would skip characters such as "$" and sign with a wrong key, so
    // stray characters have to be refused, and so does an empty secret.
    for (const QByteArray& bad : {QByteArray("not base64!!"), QByteArray("abc$def"), QByteArray()}) {
        const SignedRequest r =
            CryptoSigner::signRest(CryptoVenue::Kraken, "key", bad, {}, "POST", "/0/private/Balance", {}, {}, kTs, 1);
        // The error text is set and nothing else is filled in, so a caller cannot mistake the
        // result for a signed request.
        EXPECT_EQ(r.error, QStringLiteral("invalid secret")) << bad.constData();
        EXPECT_TRUE(r.headers.isEmpty());
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST(CryptoSigner, OpensslMadeLiteralsPerVenue) {
    // printf '%s' '1658385579423abc5000{"category":"linear","symbol":"BTCUSDT"}' | openssl dgst -sha256 -hmac secretky
    const SignedRequest bybit =
        CryptoSigner::signRest(CryptoVenue::Bybit, "abc", "secretky", {}, "POST", "/v5/order/create", "ignored=1",
                               R"({"category":"linear","symbol":"BTCUSDT"})", kTs, 0);
    // Bybit signs timestamp, key, receive window and body joined without separators. For a POST
    // the query "ignored=1" is not part of that text, as the command above shows.
    EXPECT_EQ(header(bybit, "X-BAPI-SIGN"),
              QByteArray("8052d3157f3f25d0f3003b8b14af57ecde67965bd8c618ef7a3c3e3c721f991e"));
    // Both the number of headers and the place of the key header are fixed, so an added or
    // reordered header fails here.
    EXPECT_EQ(bybit.headers.size(), 4);
    EXPECT_EQ(bybit.headers[0].first, QByteArray("X-BAPI-API-KEY"));
    EXPECT_EQ(header(bybit, "X-BAPI-RECV-WINDOW"), QByteArray("5000"));
    EXPECT_EQ(bybit.contentType, QByteArray("application/json"));
    // printf '%s' '1658385579423abc5000accountType=UNIFIED' | openssl dgst -sha256 -hmac secretky
    const SignedRequest bybitGet =
        CryptoSigner::signRest(CryptoVenue::Bybit, "abc", "secretky", {}, "GET", "/v5/account/wallet-balance",
                               "accountType=UNIFIED", "body", kTs, 0);
    // For a GET the query takes the place of the body in the signed text, and the "body" argument
    // has no effect.
    EXPECT_EQ(header(bybitGet, "X-BAPI-SIGN"),
              QByteArray("15dee7ccfe8a7383f7e68b22b22971c6c6014427f76f0efd8cc3fbc306dab09d"));
    EXPECT_TRUE(bybitGet.contentType.isEmpty());
    // printf '%s' '2022-07-21T06:39:39.423ZPOST/api/v5/trade/order{"instId":"BTC-USDT-SWAP"}' | openssl dgst -sha256 -hmac secretky -binary | base64
    const SignedRequest okx =
        CryptoSigner::signRest(CryptoVenue::Okx, "abc", "secretky", "pass", "POST", "/api/v5/trade/order", {},
                               R"({"instId":"BTC-USDT-SWAP"})", kTs, 0);
    // OKX differs from Bybit in three ways: the time is ISO text, method and path are signed as
    // well, and the signature is base64 instead of hex. The timestamp header must repeat the
    // signed time exactly.
    EXPECT_EQ(header(okx, "OK-ACCESS-SIGN"), QByteArray("6jOti1qVIkgA/MoI1X9LARy1NaYb88FToroPjmdXgzU="));
    EXPECT_EQ(header(okx, "OK-ACCESS-TIMESTAMP"), QByteArray("2022-07-21T06:39:39.423Z"));
    EXPECT_EQ(header(okx, "OK-ACCESS-PASSPHRASE"), QByteArray("pass"));
    // printf '%s' '2022-07-21T06:39:39.423ZGET/api/v5/account/balance?ccy=BTC' | openssl dgst -sha256 -hmac secretky -binary | base64
    const SignedRequest okxGet = CryptoSigner::signRest(CryptoVenue::Okx, "abc", "secretky", "pass", "GET",
                                                        "/api/v5/account/balance", "ccy=BTC", {}, kTs, 0);
    // The "?" between path and query belongs to the signed text, although the returned query does
    // not include it.
    EXPECT_EQ(header(okxGet, "OK-ACCESS-SIGN"), QByteArray("bKpmwvQSBDfftH+UVF5ZB0b4vPqOYJMuYIq8fBWtouM="));
    EXPECT_EQ(okxGet.query, QByteArray("ccy=BTC"));
    // OKX keeps the JSON content type on a GET, whereas the Bybit GET above has none.
    EXPECT_EQ(okxGet.contentType, QByteArray("application/json"));
    // printf '1658385579423\n7\nPOST\n/api/v2/private/buy\n{"jsonrpc":"2.0"}\n' | openssl dgst -sha256 -hmac secretky
    const SignedRequest der = CryptoSigner::signRest(CryptoVenue::Deribit, "abc", "secretky", {}, "POST",
                                                     "/api/v2/private/buy", {}, R"({"jsonrpc":"2.0"})", kTs, 7);
    // The nonce 7 is used twice: as the second line of the signed text and at the end of this
    // header. Both come from the last argument, so they cannot differ.
    EXPECT_EQ(
        header(der, "Authorization"),
        QByteArray(
            "deri-hmac-sha256 "
            "id=abc,ts=1658385579423,sig=adb18cde1d86a7f70a27d5910c9d2415c340063f8335ee71293d1466a3cd904e,nonce=7"));
    // printf '1658385579423\n8\nGET\n/api/v2/private/get_positions?currency=BTC\n\n' | openssl dgst -sha256 -hmac secretky
    const SignedRequest derGet = CryptoSigner::signRest(CryptoVenue::Deribit, "abc", "secretky", {}, "GET",
                                                        "/api/v2/private/get_positions", "currency=BTC", {}, kTs, 8);
    // An empty body still ends with its own newline, which is why the signed text closes with two
    // of them.
    EXPECT_TRUE(header(derGet, "Authorization")
                    .contains("sig=f7230a23a4827c7fcdbc70e219b304084d3256db7a7dbfcf2147355db1b29024"));
}

TEST(CryptoSigner, EdgeCases) {
    // "get" in lower case is not GET: Bybit signs the body, OKX and Deribit sign no query.
    const SignedRequest bybit =
        CryptoSigner::signRest(CryptoVenue::Bybit, "abc", "s", {}, "get", "/p", "q=1", "B", kTs, 0);
    // The expected signature is computed here rather than written out, so the line shows directly
    // which text is signed: the body "B" and not the query "q=1".
    EXPECT_EQ(header(bybit, "X-BAPI-SIGN"), CryptoSigner::hmacSha256Hex("s", "1658385579423abc5000B"));
    const SignedRequest okx = CryptoSigner::signRest(CryptoVenue::Okx, "abc", "s", {}, "get", "/p", "q=1", {}, kTs, 0);
    // The method goes into the signed text as given, so "get" is not turned into upper case.
    EXPECT_EQ(header(okx, "OK-ACCESS-SIGN"), CryptoSigner::hmacSha256Base64("s", "2022-07-21T06:39:39.423Zget/p"));
    const SignedRequest der =
        CryptoSigner::signRest(CryptoVenue::Deribit, "abc", "s", {}, "POST", "/p", {}, {}, kTs, 3);
    // With neither query nor body the last line stays empty but keeps its newline.
    EXPECT_TRUE(header(der, "Authorization")
                    .contains("sig=" + CryptoSigner::hmacSha256Hex("s", "1658385579423\n3\nPOST\n/p\n\n")));
    // The milliseconds are written with three digits even when they are zero, since this text is
    // signed as it stands.
    EXPECT_EQ(CryptoSigner::isoMs(0), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(CryptoSigner::isoMs(kTs), QStringLiteral("2022-07-21T06:39:39.423Z"));
    // For an unknown venue the query "q" and body "b" are not handed back either, so nothing
    // unsigned is passed along.
    const SignedRequest none = CryptoSigner::signRest(CryptoVenue(9), "abc", "s", {}, "GET", "/p", "q", "b", kTs, 1);
    EXPECT_TRUE(none.headers.isEmpty() && none.query.isEmpty() && none.body.isEmpty() && none.contentType.isEmpty());
    EXPECT_TRUE(CryptoSigner::restHost(CryptoVenue(9), false).isEmpty());
    // A negative value is out of range too and must give an empty entry instead of reading before
    // the table.
    EXPECT_TRUE(CryptoSigner::info(CryptoVenue(-1)).displayName.isEmpty());
}

TEST(CryptoSigner, VenueTableAndHostsFromSettings) {
    cryptotest::VenueHosts hosts;
    const CryptoVenueInfo okx = CryptoSigner::info(CryptoVenue::Okx);
    EXPECT_TRUE(okx.needsPassphrase && okx.hasTestnet);
    // OKX has a testnet but uses one host for both modes, so the host alone does not tell which
    // mode is active. Bybit, checked below, has two different hosts.
    EXPECT_EQ(okx.restBase, okx.restTestBase);
    EXPECT_FALSE(CryptoSigner::info(CryptoVenue::Kraken).hasTestnet);
    EXPECT_NE(CryptoSigner::restHost(CryptoVenue::Bybit, true), CryptoSigner::restHost(CryptoVenue::Bybit, false));
    EXPECT_EQ(CryptoSigner::restHost(CryptoVenue::Okx, true), CryptoSigner::restHost(CryptoVenue::Okx, false));
    // The cast walks the venue values 0 to 4; a venue added after them needs a higher bound here.
    for (int v = 0; v < 5; ++v)
        EXPECT_TRUE(CryptoSigner::restHost(CryptoVenue(v), false).startsWith(QLatin1String("https://"))) << v;
    // A setting replaces the built-in host. Its closing slash is removed, because the request
    // paths begin with one and joining them would otherwise double it.
    hosts.set("cryptoTrade/deribit_rest_test", "https://127.0.0.1:5/");
    EXPECT_EQ(CryptoSigner::restHost(CryptoVenue::Deribit, true), QStringLiteral("https://127.0.0.1:5"));
}
