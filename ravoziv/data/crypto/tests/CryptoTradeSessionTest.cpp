// The account session over HTTPS against the test kit's TLS service: clock step, nonces, demo
// header, venue error texts, the Live/Reconnecting rule, time-outs, no re-sends, and
// credentials that never leave the session.
#include "CryptoTestTls.h"
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "core/CrashTrace.h"
#include "core/Logging.h"
#include "data/crypto/CryptoTradeSession.h"

#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using namespace quorvane::testkit;

namespace {

// Every clock a test freezes starts from this one reading in Unix milliseconds, and the venue
// times in the replies are written against it: a reply of second 1700000003 is 3000 ms ahead of
// it.
constexpr qint64 kNow = 1700000000000;
// One hour of made-up uptime, which puts the steady clock's reading far from the wall clock's. A
// pause end worked out from the wrong clock would then miss the expected value by decades, not by
// a few milliseconds.
constexpr qint64 kSinceBootMs = 3600000;
// A timeout short enough to keep the test quick would also cut off the TLS handshake of an
// answer that is on its way when the build runs slowly (sanitizers, a loaded machine), so the
// silent server stays silent far longer than the timeout instead.
constexpr int kTimeoutMs = 3000;
// 18 s of silence. It has to stay above kTimeoutWaitMs, or the late answer could arrive while a
// test is still waiting for the time-out.
constexpr int kSilentMs = 6 * kTimeoutMs;
// 12 s, which lies between the 3 s time-out and the 18 s of silence: room for a slow machine to
// report the time-out, yet too short for the silent answer to end the wait.
constexpr int kTimeoutWaitMs = 4 * kTimeoutMs;

// One session wired to its own local service, with what its four signals emit kept in order of
// arrival. The member order counts: hosts is built first and destroyed last, so the settings are
// there for the whole life of the session, and the session goes before the service it talks to.
struct TradeWorld {
    cryptotest::VenueHosts hosts;
    HttpService http;
    CryptoTradeSession session;
    QStringList statuses, errors;
    QList<QJsonObject> wallets, positions;

    // The CA has to be in the default TLS configuration and the service has to be running before
    // its address goes into the settings. A constructor cannot use ASSERT_TRUE, which returns from
    // the function, so a failed start is recorded and the test runs on.
    TradeWorld() {
        const TestPki& pki = cryptotest::trustedPki();
        http.setTls(pki.serverCertPem, pki.serverKeyPem);
        EXPECT_TRUE(http.start());
        // Each venue gets a live address and a test address that differ by the "/test" prefix
        // alone, so the path of a recorded request shows which network the session chose.
        for (const char* slug : {"bybit", "okx", "binance", "kraken", "deribit"}) {
            hosts.set(QStringLiteral("cryptoTrade/%1_rest").arg(QLatin1String(slug)), http.baseUrl());
            hosts.set(QStringLiteral("cryptoTrade/%1_rest_test").arg(QLatin1String(slug)), http.baseUrl() + "/test");
        }
        // Both clocks stand still unless a test replaces them. That is what lets the tests compare
        // nonces, timestamps and pause ends for equality.
        session.setClock([] { return kNow; });
        session.setSteadyClock([] { return kNow; });
        // A minute is longer than the waits in these tests, so the requests seen are those of the
        // connect itself. Tests about polling set a few tens of milliseconds instead.
        session.setPollIntervalMs(60000);
        QObject::connect(&session, &CryptoTradeSession::statusChanged, [this](const QString& s) { statuses << s; });
        QObject::connect(&session, &CryptoTradeSession::errorOccurred, [this](const QString& s) { errors << s; });
        QObject::connect(&session, &CryptoTradeSession::walletUpdate, [this](const QJsonObject& o) { wallets << o; });
        QObject::connect(&session, &CryptoTradeSession::positionUpdate,
                         [this](const QJsonObject& o) { positions << o; });
    }
    // Returns whether the condition came true within ms. Callers put it in ASSERT_TRUE, because
    // the lines after a wait index into lists that are still empty if it failed.
    bool wait(const std::function<bool()>& p, int ms = 5000) { return WsGateway::waitFor(p, ms); }
};

// Takes everything after "nonce=" to the end of the header, so the nonce must be its last field:
// with more text behind it, toLongLong() would give 0. Without the field indexOf() gives -1 and
// the result is meaningless, hence the caller's check that the header is there.
QByteArray nonceOf(const HttpRequestRecord& r) {
    const QByteArray auth = r.header("Authorization");
    return auth.mid(auth.indexOf("nonce=") + 6);
}

} // namespace

// The two time fields of the reply disagree on purpose. timeNano 1700000003250000000 is
// 1700000003250 ms, 3250 ahead of kNow, while timeSecond would give 3000; the offset expected
// below therefore shows that the finer field is the one used.
TEST(CryptoTradeSession, BybitClockStepSetsTheOffset) {
    TradeWorld w;
    w.http.setReply(
        "/test/v5/market/time",
        HttpReply::json(R"({"retCode":0,"result":{"timeSecond":"1700000003","timeNano":"1700000003250000000"}})"));
    w.http.setReply("/test/v5/account/wallet-balance", HttpReply::json(R"({"retCode":0,"result":{"list":[]}})"));
    w.http.setReply("/test/v5/position/list", HttpReply::json(R"({"retCode":0,"result":{"list":[]}})"));
    // The symbols are given untidy: " btcusdt " must come out trimmed and in capitals, and the
    // empty entry must be dropped.
    w.session.connectVenue(CryptoVenue::Bybit, "key", "secret", {}, true, {" btcusdt ", ""});
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() == 1 && w.positions.size() == 1; }));
    EXPECT_EQ(w.session.clockOffsetMs(), 3250);
    EXPECT_EQ(w.session.symbols(), QList<QString>{"BTCUSDT"});
    // The signed request carries the venue's time and not the local one: kNow + 3250 =
    // 1700000003250. This holds only if the time answer was applied before the balance request was
    // signed.
    const auto bal = w.http.requestsFor("/test/v5/account/wallet-balance");
    ASSERT_EQ(bal.size(), 1);
    EXPECT_EQ(bal[0].header("X-BAPI-TIMESTAMP"), QByteArray::number(kNow + 3250));
    EXPECT_EQ(bal[0].target, QStringLiteral("/test/v5/account/wallet-balance?accountType=UNIFIED"));
    // Two good answers came in, but the status is announced on a change: one "Live", not one per
    // answer.
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live"}));
    // The time request is sent unsigned, before the account requests.
    EXPECT_EQ(w.http.requests()[0].path, QStringLiteral("/test/v5/market/time"));
    EXPECT_FALSE(w.http.requests()[0].hasHeader("X-BAPI-SIGN"));
}

// With the clock frozen, a nonce taken straight from the time would repeat. The session must hand
// out the larger of the time and the last nonce plus one, and keep that count across venues.
TEST(CryptoTradeSession, NoncesRiseByOneWithinAMillisecondAndAfterTheClockStepsBack) {
    TradeWorld w;
    w.http.setDefaultReply(HttpReply::json(R"({"result":{}})"));
    w.session.connectVenue(CryptoVenue::Deribit, "key", "secret", {}, true, {});
    ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 2; }));
    // Two connections race, so the service may see them in either order.
    auto nonces = [&](int from) {
        // The index counts requests in the order the service saw them, so a caller can skip those
        // of earlier connects. Requests without an Authorization header, such as Bybit's, are left
        // out.
        QList<qint64> out;
        const auto reqs = w.http.requests();
        for (int i = from; i < reqs.size(); ++i)
            if (reqs[i].hasHeader("Authorization"))
                out << nonceOf(reqs[i]).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    };
    // Balance and positions are signed in the same millisecond: the first takes kNow, the second
    // kNow + 1.
    EXPECT_EQ(nonces(0), (QList<qint64>{kNow, kNow + 1}));
    // A Bybit clock 100 s behind moves the offset back; nonces still rise.
    w.http.setReply("/test/v5/market/time",
                    HttpReply::json(R"({"result":{"timeSecond":"1699999900","timeNano":"0"}})"));
    // timeNano is "0" here, so the seconds are used: 1699999900 * 1000 - kNow = -100000. The wait
    // is for five requests, Deribit's two and then Bybit's time, balance and positions.
    w.session.connectVenue(CryptoVenue::Bybit, "key", "secret", {}, true, {});
    ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 5; }));
    EXPECT_EQ(w.session.clockOffsetMs(), -100000);
    w.session.connectVenue(CryptoVenue::Deribit, "key", "secret", {}, true, {});
    ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 7; }));
    // Bybit's two requests took kNow + 2 and kNow + 3.
    EXPECT_EQ(nonces(5), (QList<qint64>{kNow + 4, kNow + 5}));
    // The timestamp follows the offset back by 100 s while the nonce beside it goes on rising: the
    // two values come from separate rules. Either of the last two requests would do here, since
    // both carry the same time.
    EXPECT_TRUE(w.http.requests()[6].header("Authorization").contains(",ts=" + QByteArray::number(kNow - 100000)));
}

// The same account is connected twice, first to the demo and then live. Since OKX has one address
// for both, the header is what tells the networks apart, and sending it on the live network would
// be as wrong as leaving it out of the demo.
TEST(CryptoTradeSession, OkxDemoHeaderOnlyOnTheTestNetwork) {
    TradeWorld w;
    w.http.setDefaultReply(HttpReply::json(R"({"code":"0","data":[]})"));
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "phrase", true, {});
    ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 2; }));
    // value(0) gives an empty record if the request is missing, so the checks below fail with a
    // message where an index would go out of range.
    const auto demo = w.http.requestsFor("/api/v5/account/balance").value(0);
    EXPECT_EQ(demo.path, QStringLiteral("/api/v5/account/balance")); // one address for both networks
    EXPECT_EQ(demo.header("x-simulated-trading"), QByteArray("1"));
    EXPECT_EQ(demo.header("OK-ACCESS-PASSPHRASE"), QByteArray("phrase"));
    // Emptied so that the wait and the lookup after the second connect cannot be satisfied by the
    // demo's requests.
    w.http.clearRequests();
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "phrase", false, {});
    ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 2; }));
    EXPECT_FALSE(w.http.requestsFor("/api/v5/account/balance").value(0).hasHeader("x-simulated-trading"));
}

TEST(CryptoTradeSession, KrakenOnTheTestNetworkIsRefusedAndNothingIsSent) {
    TradeWorld w;
    w.session.connectVenue(CryptoVenue::Kraken, "key", QByteArray("c2VjcmV0").constData(), {}, true, {});
    // Checked without a wait: the refusal has to be emitted before connectVenue() returns. No
    // status goes with it, because no connection was begun.
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(QLatin1String("Kraken has no test network"))) << w.errors[0].toStdString();
    EXPECT_TRUE(w.statuses.isEmpty());
    // The result is not used. The call gives a request sent by mistake up to 200 ms to arrive,
    // without which the count of zero would prove little.
    w.http.waitForRequests(1, 200);
    EXPECT_EQ(w.http.requestCount(), 0);
    // On the live network it signs the form body with its nonce and posts.
    w.http.setDefaultReply(HttpReply::json(R"({"error":[],"result":{"ZUSD":"1.0"}})"));
    w.session.connectVenue(CryptoVenue::Kraken, "key", "c2VjcmV0", {}, false, {});
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() == 1; }));
    const auto r = w.http.requestsFor("/0/private/Balance");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].method, QByteArray("POST"));
    // The nonce is exactly kNow, so the refused connect before it used none up, and the body holds
    // nothing else.
    EXPECT_EQ(r[0].body, "nonce=" + QByteArray::number(kNow));
    EXPECT_FALSE(r[0].hasHeader("x-simulated-trading"));
}

TEST(CryptoTradeSession, KrakenSecretThatIsNotBase64IsReportedAndNotSent) {
    TradeWorld w;
    w.session.connectVenue(CryptoVenue::Kraken, "key", "not base64!", {}, false, {});
    // One error for each of the two account requests, both reported before connectVenue() returns.
    // The key is decoded when a request is signed, so the failure comes before anything reaches
    // the network.
    EXPECT_EQ(w.errors, (QStringList{"invalid secret", "invalid secret"}));
    w.http.waitForRequests(1, 200);
    EXPECT_EQ(w.http.requestCount(), 0);
}

// How an error text is built: the venue's message with its code in brackets, then advice where the
// code is a known one. Without a message it is "error" and the code, and without a readable body
// the HTTP status. A non-zero retCode is a failure even under HTTP 200.
TEST(CryptoTradeSession, FailureTextsPerStatus) {
    struct Row {
        HttpReply reply;
        QString text;
    };
    const QList<Row> rows = {
        {HttpReply::withStatus(401), "HTTP 401"},
        {HttpReply::json(R"({"retCode":10006,"retMsg":"Too many visits!"})", 429),
         "Too many visits! (10006); Bybit asked for fewer requests, so the next one goes in 30 s"},
        {HttpReply::withStatus(503), "HTTP 503"},
        {HttpReply::json(R"({"retCode":10003,"retMsg":"API key is invalid."})", 200),
         "API key is invalid. (10003); Bybit does not take this API key (mistyped, deleted or expired, or not "
         "from this address): nothing more is sent until the account is connected again"},
        {HttpReply::json(R"({"retCode":10001})", 400), "error (10001)"},
        {HttpReply::json(R"({"retCode":10004,"retMsg":"error sign!"})", 401),
         "error sign! (10004); Bybit refused the request's signature: check that the secret saved for this API key "
         "is the one Bybit gave with it"},
    };
    // A new world for each row, because pauses, refused keys and failure counts would carry over
    // from one row to the next.
    for (const Row& row : rows) {
        TradeWorld w;
        // The time request fails in each row. The account requests must go out regardless, and
        // exactly one error is expected below, so this failure adds none of its own.
        w.http.setReply("/test/v5/market/time", HttpReply::withStatus(500));
        w.http.setReply("/test/v5/account/wallet-balance", row.reply);
        w.http.setReply("/test/v5/position/list", HttpReply::json(R"({"retCode":0})"));
        // A secret that is no word of the texts, which the session would mask.
        w.session.connectVenue(CryptoVenue::Bybit, "key", "s3-k8q", {}, true, {});
        // The positions are answered well in each row, yet the status stays at "Connecting…": a
        // good positions answer does not by itself make the account Live.
        ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty() && w.positions.size() == 1; }));
        EXPECT_EQ(w.errors, QStringList{row.text});
        EXPECT_EQ(w.statuses, QStringList{"Connecting…"}) << "failures while connecting emit no state";
        EXPECT_EQ(w.session.clockOffsetMs(), 0) << "a failed time request leaves the offset";
    }
}

TEST(CryptoTradeSession, ThirdFailureInARowLeavesLive) {
    TradeWorld w;
    w.session.setPollIntervalMs(40);
    const HttpReply good = HttpReply::json(R"({"code":"0","data":[]})");
    const HttpReply bad = HttpReply::json(R"({"code":"50001","msg":"Service temporarily unavailable"})", 503);
    // Two failures leave the status alone and the third changes it, after which one good balance
    // brings Live back. The positions succeed throughout, which must not reset the count of failed
    // balances.
    w.http.queueReplies("/api/v5/account/balance", {good, bad, bad, bad, good});
    w.http.setReply("/api/v5/account/positions", good);
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "pp", false, {});
    // Five signed polls in a row, each a real round trip: a sanitizer build on a busy machine
    // needs more than the usual five seconds for them.
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() >= 2; }, 20000));
    EXPECT_EQ(w.statuses, (QStringList{"Connecting…", "Live", "Reconnecting…", "Live"}));
    EXPECT_EQ(w.errors, (QStringList(3, QStringLiteral("Service temporarily unavailable (50001)"))));
    // A second connect keeps the clock offset and the last nonce and says "Connecting…" again.
    const qint64 nonce = w.session.lastNonce();
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "pp", false, {});
    EXPECT_EQ(w.statuses.last(), QStringLiteral("Connecting…"));
    EXPECT_GT(w.session.lastNonce(), nonce);
}

// Each row refuses the balance twice and then answers it. The test moves a made-up clock to the
// exact end of each pause and counts requests on the way, so no row waits out its 30 s or more in
// real time.
TEST(CryptoTradeSession, ARateLimitPausesThePollsForTheWaitTheVenueNames) {
    struct Row {
        CryptoVenue venue;
        const char* balancePath;
        HttpReply limited;
        HttpReply good;
        qint64 firstWaitMs;  // the pause the first refusal sets
        qint64 secondWaitMs; // and a second one in a row
        const char* text;
    };
    auto withRetryAfter = [](HttpReply r, const QByteArray& secs) {
        r.headers.append({"Retry-After", secs});
        return r;
    };
    const QList<Row> rows = {
        {CryptoVenue::Bybit, "/test/v5/account/wallet-balance",
         withRetryAfter(HttpReply::json(R"({"retCode":10006,"retMsg":"Too many visits!"})", 429), "7"),
         HttpReply::json(R"({"retCode":0,"result":{}})"), 7000, 7000, "Too many visits! (10006); Bybit asked"},
        // A ban names its end; refused again once it has passed, the session waits 30 s.
        {CryptoVenue::Binance, "/test/fapi/v2/balance",
         HttpReply::json(QByteArray(R"({"code":-1003,"msg":"Way too many requests; IP banned until )") +
                             QByteArray::number(kNow + 120000) + R"(. Please use the websocket."})",
                         418),
         HttpReply::json("[]"), 120000, 30000, "IP banned until"},
        // No wait named: 30 s, then twice as long while the venue keeps refusing.
        {CryptoVenue::Okx, "/api/v5/account/balance",
         HttpReply::json(R"({"code":"50011","msg":"Rate limit reached"})", 429), HttpReply::json(R"({"code":"0"})"),
         30000, 60000, "Rate limit reached (50011); OKX asked for fewer requests, so the next one goes in 30 s"},
        // Kraken says it in a good HTTP answer.
        {CryptoVenue::Kraken, "/0/private/Balance", HttpReply::json(R"({"error":["EAPI:Rate limit exceeded"]})"),
         HttpReply::json(R"({"error":[],"result":{}})"), 30000, 60000, "EAPI:Rate limit exceeded; Kraken asked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.balancePath);
        TradeWorld w;
        qint64 now = kNow;
        // The clocks read the local variable by reference: adding to it moves time for the
        // session, and nothing else does.
        w.session.setClock([&now] { return now; });
        // The machine's steady clock counts from its boot, not from 1970.
        w.session.setSteadyClock([&now] { return now - kNow + kSinceBootMs; });
        w.session.setPollIntervalMs(20);
        // This puts Bybit's clock offset at 1000 ms. The pause must not be shifted by it, which
        // the exact end checked below would show.
        w.http.setReply("/test/v5/market/time", HttpReply::json(R"({"result":{"timeNano":"1700000001000000000"}})"));
        w.http.queueReplies(row.balancePath, {row.limited, row.limited, row.good});
        w.http.setDefaultReply(row.good);
        // Kraken's secret must be valid Base64 to get as far as a request, and Kraken is connected
        // live because its test network is refused.
        const QByteArray secret = row.venue == CryptoVenue::Kraken ? "c2VjcmV0" : "secret";
        w.session.connectVenue(row.venue, "key", secret, "pp", row.venue != CryptoVenue::Kraken, {});
        ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty(); }));
        EXPECT_TRUE(w.errors[0].contains(QLatin1String(row.text))) << w.errors[0].toStdString();
        EXPECT_EQ(w.session.pausedUntilMs(), now - kNow + kSinceBootMs + row.firstWaitMs);
        // The poll timer goes on ticking; no tick sends anything until the wait is over.
        QTimer* poll = w.session.findChild<QTimer*>(QStringLiteral("cryptoTradePoll"));
        ASSERT_NE(poll, nullptr);
        // The positions went out with the refused balance and may reach the service after the
        // refusal came back: counted once every answer asked for before the pause is in.
        ASSERT_TRUE(w.wait([&] { return testkit::requestsOwed(w.session) == 0; }));
        const int asked = w.http.requestCount();
        // Counts real ticks of the session's own timer while the made-up clock stands still. Five
        // ticks without a request show that the pause holds requests back, not that the timer has
        // stopped.
        QSignalSpy ticks(poll, &QTimer::timeout);
        ASSERT_TRUE(w.wait([&] { return ticks.size() >= 5; }));
        EXPECT_EQ(w.http.requestCount(), asked) << "a poll went out during the pause";
        EXPECT_EQ(w.http.requestsFor(row.balancePath).size(), 1);

        // The clock lands exactly on the end of the pause and the next poll must go out: the end
        // itself no longer belongs to the pause.
        now += row.firstWaitMs;
        ASSERT_TRUE(w.wait([&] { return w.errors.size() >= 2; }));
        // For OKX this is 3600000 + 30000 + 60000 = 3690000: the second pause is counted from the
        // second refusal, and doubled because no good answer came between them.
        EXPECT_EQ(w.session.pausedUntilMs(), now - kNow + kSinceBootMs + row.secondWaitMs);
        // Counted when the good answer lands: the polls go on at their pace after it, and a slow
        // machine may send the next before this test looks again.
        qsizetype askedAtGoodAnswer = -1;
        QObject::connect(&w.session, &CryptoTradeSession::walletUpdate, [&] {
            if (askedAtGoodAnswer < 0)
                askedAtGoodAnswer = w.http.requestsFor(row.balancePath).size();
        });
        now += row.secondWaitMs;
        ASSERT_TRUE(w.wait([&] { return !w.wallets.isEmpty(); }));
        // The two refused requests and the good one. More would mean that a poll slipped out
        // during one of the pauses.
        EXPECT_EQ(askedAtGoodAnswer, 3);
        EXPECT_EQ(w.errors.size(), 2);
    }
}

// The machine's clock set back an hour during a venue's pause does not hold the account's
// balances an hour longer: the next poll goes out when the thirty seconds are up.
TEST(CryptoTradeSession, AClockSetBackDuringAPauseLeavesItsLength) {
    TradeWorld w;
    qint64 now = kNow;
    // Kept apart from the shared time so that the wall clock can be set back while the steady
    // clock goes forward, as happens when someone changes the computer's clock.
    qint64 wallStep = 0;
    w.session.setClock([&] { return now + wallStep; });
    w.session.setSteadyClock([&now] { return now; });
    w.session.setPollIntervalMs(20);
    const HttpReply good = HttpReply::json(R"({"code":"0"})");
    w.http.queueReplies("/api/v5/account/balance",
                        {HttpReply::json(R"({"code":"50011","msg":"Rate limit reached"})", 429), good});
    w.http.setDefaultReply(good);
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "pp", true, {});
    ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty(); }));
    // The positions request sent along with the refused balance is let finish first, so that its
    // answer is not still on the way when the clocks are moved.
    ASSERT_TRUE(w.wait([&] { return testkit::requestsOwed(w.session) == 0; }));
    // The wall clock ends 3600000 - 30000 = 3570000 ms behind its start, while the steady clock is
    // exactly 30000 ms on. A pause measured by the wall clock would have almost an hour left.
    wallStep = -3600000;
    now += 30000;
    ASSERT_TRUE(w.wait([&] { return !w.wallets.isEmpty(); })) << "the pause outlasted its thirty seconds";
    EXPECT_EQ(w.http.requestsFor("/api/v5/account/balance").size(), 2);
}

TEST(CryptoTradeSession, ARateLimitOfTheVenueLeftSinceDoesNotPauseTheNextOne) {
    TradeWorld w;
    HttpReply limited = HttpReply::json(R"({"retCode":10006,"retMsg":"Too many visits!"})", 429);
    // Long enough for the switch to OKX to happen while Bybit's refusal is still on its way.
    limited.delayMs = 300;
    w.http.setReply("/test/v5/market/time", HttpReply::json("{}"));
    w.http.setReply("/test/v5/account/wallet-balance", limited);
    // One body that reads as success for either venue: OKX looks at code, Bybit at retCode.
    w.http.setDefaultReply(HttpReply::json(R"({"code":"0","retCode":0})"));
    w.session.connectVenue(CryptoVenue::Bybit, "key", "secret", {}, true, {});
    // Two requests at the service mean that the time has been asked for and at least one account
    // request is out, so the switch below really leaves a Bybit request behind.
    ASSERT_TRUE(w.http.waitForRequests(2));
    w.session.connectVenue(CryptoVenue::Okx, "key", "secret", "pp", false, {});
    ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty(); }));
    // Read by the rules of the venue now connected, and no wait taken from it.
    EXPECT_EQ(w.errors[0], QStringLiteral("HTTP 429"));
    EXPECT_EQ(w.session.pausedUntilMs(), 0);
}

TEST(CryptoTradeSession, APollSendsNoRequestWhileItsLastIsStillOut) {
    TradeWorld w;
    w.session.setPollIntervalMs(20);
    HttpReply slow = HttpReply::json(R"({"result":{}})");
    // At a poll every 20 ms, about thirty ticks pass before the first answer. Without the rule
    // each of them would add another request to the queue.
    slow.delayMs = 600;
    w.http.setReply("/test/api/v2/private/get_account_summary", slow);
    w.http.setReply("/test/api/v2/private/get_positions", slow);
    // -1 stands for "no answer yet". The count is taken at the first answer and then left alone,
    // since later polls rightly raise it.
    qsizetype balancesAtReply = -1, positionsAtReply = -1;
    QObject::connect(&w.session, &CryptoTradeSession::walletUpdate, [&] {
        if (balancesAtReply < 0)
            balancesAtReply = w.http.requestsFor("/test/api/v2/private/get_account_summary").size();
    });
    QObject::connect(&w.session, &CryptoTradeSession::positionUpdate, [&] {
        if (positionsAtReply < 0)
            positionsAtReply = w.http.requestsFor("/test/api/v2/private/get_positions").size();
    });
    w.session.connectVenue(CryptoVenue::Deribit, "key", "secret", {}, true, {});
    // Waiting for a second answer of each kind shows that an answer frees the next poll: the
    // session holds requests back but does not stop asking.
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() >= 2 && w.positions.size() >= 2; }));
    EXPECT_EQ(balancesAtReply, 1);
    EXPECT_EQ(positionsAtReply, 1);
}

// A refusal over the timestamp makes the session read the venue's time, and the next signed
// request must carry the corrected one. The offset is the venue's time minus the local time, so it
// is negative when this computer is fast.
TEST(CryptoTradeSession, AClockTheVenueRefusesIsSetFromTheVenuesTime) {
    struct Row {
        CryptoVenue venue;
        const char* balancePath;
        HttpReply refused;
        const char* timePath;
        QByteArray timeReply;
        const char* venueText;
    };
    constexpr qint64 kVenueAhead = -2500; // this computer runs 2.5 s fast
    // 1700000000000 - 2500 = 1699999997500. Bybit's row appends six zeros to turn these
    // milliseconds into the nanoseconds its reply uses.
    const QByteArray venueMs = QByteArray::number(kNow + kVenueAhead);
    const QList<Row> rows = {
        {CryptoVenue::Binance, "/test/fapi/v2/balance",
         HttpReply::json(R"({"code":-1021,"msg":"Timestamp for this request was 1000ms ahead of the server's time."})",
                         400),
         "/test/fapi/v1/time", R"({"serverTime":)" + venueMs + "}",
         "Timestamp for this request was 1000ms ahead of the server's time. (-1021)"},
        {CryptoVenue::Okx, "/api/v5/account/balance",
         HttpReply::json(R"({"code":"50102","msg":"Timestamp request expired"})", 401), "/api/v5/public/time",
         R"({"code":"0","data":[{"ts":")" + venueMs + R"("}]})", "Timestamp request expired (50102)"},
        {CryptoVenue::Bybit, "/test/v5/account/wallet-balance",
         HttpReply::json(R"({"retCode":10002,"retMsg":"invalid request, please check your server timestamp"})"),
         "/test/v5/market/time", R"({"retCode":0,"result":{"timeNano":")" + venueMs + R"(000000"}})",
         "invalid request, please check your server timestamp (10002)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.balancePath);
        TradeWorld w;
        // Bybit's connect reads a time that gives none; only the refusal's read sets it.
        w.http.queueReplies(row.timePath, {HttpReply::json("{}"), HttpReply::json(row.timeReply)});
        // These venues do not read the time on connecting, so the first time answer they get has
        // to be the usable one.
        if (row.venue != CryptoVenue::Bybit)
            w.http.queueReplies(row.timePath, {HttpReply::json(row.timeReply)});
        w.http.queueReplies(row.balancePath, {row.refused, HttpReply::json(R"({"code":"0","retCode":0})")});
        w.http.setDefaultReply(HttpReply::json(R"({"code":"0","retCode":0})"));
        w.session.connectVenue(row.venue, "key", "secret", "pp", true, {});
        // Waits for the offset and not for the error, because the time is asked for after the
        // refusal and its answer comes later still.
        ASSERT_TRUE(w.wait([&] { return w.session.clockOffsetMs() == kVenueAhead; }));
        ASSERT_FALSE(w.errors.isEmpty());
        EXPECT_TRUE(w.errors[0].startsWith(QLatin1String(row.venueText))) << w.errors[0].toStdString();
        EXPECT_TRUE(w.errors[0].contains(QLatin1String("clock"))) << w.errors[0].toStdString();
        for (const HttpRequestRecord& r : w.http.requestsFor(row.timePath))
            EXPECT_TRUE(r.headers.isEmpty() || (!r.hasHeader("X-MBX-APIKEY") && !r.hasHeader("OK-ACCESS-KEY") &&
                                                !r.hasHeader("X-BAPI-API-KEY")))
                << "the time is read unsigned";
        // The poll interval is a minute here, so the test asks for the balance itself. Index 1
        // below is this request, index 0 the refused one.
        w.session.fetchBalance();
        ASSERT_TRUE(w.wait([&] { return !w.wallets.isEmpty(); }));
        const HttpRequestRecord next = w.http.requestsFor(row.balancePath).value(1);
        // Each venue carries the time in its own form: OKX as ISO text in a header, Bybit as
        // milliseconds in a header, Binance as milliseconds in the query. All are brought to
        // milliseconds for one comparison.
        const qint64 carried =
            next.hasHeader("OK-ACCESS-TIMESTAMP")
                ? QDateTime::fromString(QString::fromUtf8(next.header("OK-ACCESS-TIMESTAMP")), Qt::ISODateWithMs)
                      .toMSecsSinceEpoch()
            : next.hasHeader("X-BAPI-TIMESTAMP") ? next.header("X-BAPI-TIMESTAMP").toLongLong()
                                                 : next.queryItem("timestamp").toLongLong();
        EXPECT_EQ(carried, kNow + kVenueAhead);
    }
}

TEST(CryptoTradeSession, AKrakenNonceRisesAcrossARestartAfterTheClockWasSetBack) {
    TradeWorld w;
    w.http.setDefaultReply(HttpReply::json(R"({"error":[],"result":{}})"));
    qint64 lastBefore = 0;
    {
        // Stands for the program's first run: it shares the settings and the service with the
        // world's own session, and its end at the closing brace stands for the exit.
        CryptoTradeSession first;
        first.setClock([] { return kNow; });
        first.setPollIntervalMs(60000);
        first.connectVenue(CryptoVenue::Kraken, "key", "c2VjcmV0", {}, false, {});
        ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= 2; }));
        lastBefore = first.lastNonce();
    }
    // Balance took kNow and positions kNow + 1, so this is the highest nonce the venue has seen
    // for the key.
    ASSERT_EQ(lastBefore, kNow + 1);
    // What is kept is a mark ten minutes of nonces ahead of the first, written once for both
    // requests rather than at each.
    EXPECT_EQ(QSettings().value(QStringLiteral("cryptoTrade/kraken_last_nonce")).toLongLong(), kNow + 600000);
    // The next start: this computer's clock was a minute fast and has been corrected.
    w.session.setClock([] { return kNow - 60000; });
    w.session.connectVenue(CryptoVenue::Kraken, "key", "c2VjcmV0", {}, false, {});
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() == 1 && w.positions.size() == 1; }));
    const auto reqs = w.http.requests();
    // Two requests from each session. The first two belong to the earlier run, so the loop starts
    // at index 2.
    ASSERT_EQ(reqs.size(), 4);
    for (int i = 2; i < 4; ++i)
        EXPECT_GT(reqs[i].body.mid(reqs[i].body.indexOf("nonce=") + 6).toLongLong(), lastBefore) << i;
}

TEST(CryptoTradeSession, ARefusedSignatureOrNonceSaysWhatToCheck) {
    struct Row {
        CryptoVenue venue;
        const char* balancePath;
        HttpReply refused;
        const char* text;
    };
    const QList<Row> rows = {
        {CryptoVenue::Okx, "/api/v5/account/balance", HttpReply::json(R"({"code":"50113","msg":"Invalid Sign"})", 401),
         "Invalid Sign (50113); OKX refused the request's signature: check that the secret saved for this API key is "
         "the one OKX gave with it, and the passphrase"},
        {CryptoVenue::Binance, "/fapi/v2/balance",
         HttpReply::json(R"({"code":-1022,"msg":"Signature for this request is not valid."})", 400),
         "Signature for this request is not valid. (-1022); Binance refused the request's signature"},
        {CryptoVenue::Kraken, "/0/private/Balance", HttpReply::json(R"({"error":["EAPI:Invalid nonce"]})"),
         "EAPI:Invalid nonce; Kraken has seen a higher nonce for this API key, so another program may be using the "
         "same key"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.balancePath);
        TradeWorld w;
        w.http.setReply(row.balancePath, row.refused);
        // The row names one path and the refusal is set both with and without the test prefix, so
        // it is met on whichever network the row connects to.
        w.http.setReply("/test" + QString::fromLatin1(row.balancePath), row.refused);
        w.http.setDefaultReply(HttpReply::json(R"({"code":"0","error":[]})"));
        const bool kraken = row.venue == CryptoVenue::Kraken;
        // The advice itself contains the word "secret". With that word as the secret the session
        // would mask it and the comparison would fail.
        w.session.connectVenue(row.venue, "key", kraken ? "c2VjcmV0" : "s3-k8q", "pp", !kraken, {});
        ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty(); }));
        EXPECT_TRUE(w.errors[0].startsWith(QLatin1String(row.text))) << w.errors[0].toStdString();
        EXPECT_EQ(w.session.pausedUntilMs(), 0) << "a refused signature is no reason to wait";
    }
}

// A key refused before any balance has come in stops the polling altogether; the same refusal
// after a good answer counts as an ordinary failure. Each row goes through both, with a reconnect
// between them.
TEST(CryptoTradeSession, ARefusedKeyStopsThePollsUntilTheNextConnect) {
    struct Row {
        CryptoVenue venue;
        const char* balancePath;
        HttpReply refused;
        HttpReply good;
        const char* text;
    };
    const QList<Row> rows = {
        {CryptoVenue::Bybit, "/test/v5/account/wallet-balance",
         HttpReply::json(R"({"retCode":10003,"retMsg":"API key is invalid."})"),
         HttpReply::json(R"({"retCode":0,"result":{}})"), "API key is invalid. (10003); Bybit does not take this API key"},
        {CryptoVenue::Okx, "/api/v5/account/balance",
         HttpReply::json(R"({"code":"50111","msg":"Invalid OK-ACCESS-KEY"})", 401), HttpReply::json(R"({"code":"0"})"),
         "Invalid OK-ACCESS-KEY (50111); OKX does not take this API key"},
        {CryptoVenue::Binance, "/test/fapi/v2/balance",
         HttpReply::json(R"({"code":-2015,"msg":"Invalid API-key, IP, or permissions for action."})", 401),
         HttpReply::json("[]"), "Invalid API-key, IP, or permissions for action. (-2015); Binance does not take"},
        {CryptoVenue::Kraken, "/0/private/Balance", HttpReply::json(R"({"error":["EAPI:Invalid key"]})"),
         HttpReply::json(R"({"error":[],"result":{}})"), "EAPI:Invalid key; Kraken does not take this API key"},
        {CryptoVenue::Deribit, "/test/api/v2/private/get_account_summary",
         HttpReply::json(R"({"error":{"code":13004,"message":"invalid_credentials"}})", 400),
         HttpReply::json(R"({"result":{}})"), "invalid_credentials; Deribit does not take this API key"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.balancePath);
        TradeWorld w;
        w.session.setPollIntervalMs(20);
        w.http.setReply("/test/v5/market/time", HttpReply::json(R"({"result":{"timeNano":"1700000000000000000"}})"));
        w.http.setReply(row.balancePath, row.refused);
        w.http.setDefaultReply(row.good);
        const bool kraken = row.venue == CryptoVenue::Kraken;
        const QByteArray secret = kraken ? "c2VjcmV0" : "secret";
        w.session.connectVenue(row.venue, "key-1", secret, "pp", !kraken, {});
        ASSERT_TRUE(w.wait([&] { return !w.errors.isEmpty(); }));
        EXPECT_TRUE(w.errors[0].startsWith(QLatin1String(row.text))) << w.errors[0].toStdString();
        EXPECT_TRUE(w.errors[0].endsWith(QLatin1String("nothing more is sent until the account is connected again")))
            << w.errors[0].toStdString();
        ASSERT_TRUE(w.wait([&] { return testkit::requestsOwed(w.session) == 0; }));
        // Left to its timer, the session would ask with the refused key every poll for good.
        const int asked = w.http.requestCount();
        QTimer* poll = w.session.findChild<QTimer*>(QStringLiteral("cryptoTradePoll"));
        ASSERT_NE(poll, nullptr);
        // A timer of the test's own measures the time, since the session's may rightly have
        // stopped. Ten ticks at the poll interval are some 200 ms, in which about ten polls would
        // have gone out.
        QTimer probe;
        int probeTicks = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] { ++probeTicks; });
        probe.start(20);
        ASSERT_TRUE(w.wait([&] { return probeTicks >= 10; }));
        EXPECT_EQ(w.http.requestCount(), asked) << "a poll went out with the refused key";
        EXPECT_EQ(w.http.requestsFor(row.balancePath).size(), 1);
        // The positions were answered well meanwhile, but with the balance refused the account
        // must not be shown as Live.
        EXPECT_TRUE(w.statuses.endsWith(QStringLiteral("Connecting…")));

        // The trader saves the right key and connects again: polling resumes.
        w.http.setReply(row.balancePath, row.good);
        w.session.connectVenue(row.venue, "key-2", secret, "pp", !kraken, {});
        // The connect itself brings one balance. The second has to come from a poll, which is what
        // shows that the polling runs again.
        ASSERT_TRUE(w.wait([&] { return w.wallets.size() >= 2; }));
        EXPECT_EQ(w.statuses.last(), QStringLiteral("Live"));

        // A key taken since the connect and refused later is left to the failure count: the
        // account polls on until it leaves Live.
        const qsizetype saidBefore = w.errors.size();
        w.http.setReply(row.balancePath, row.refused);
        ASSERT_TRUE(w.wait([&] { return w.errors.size() > saidBefore; }));
        const int askedAtRefusal = w.http.requestCount();
        // A poll asks for balance and positions, so four more requests are about two further polls
        // after the refusal.
        ASSERT_TRUE(w.wait([&] { return w.http.requestCount() >= askedAtRefusal + 4; }));
    }
}

TEST(CryptoTradeSession, ReplyThatIsNotAnObjectStillTurnsLive) {
    TradeWorld w;
    w.http.setDefaultReply(HttpReply::json(R"([{"asset":"USDT","balance":"1"}])"));
    w.session.connectVenue(CryptoVenue::Binance, "key", "secret", {}, true, {});
    ASSERT_TRUE(w.wait([&] { return w.wallets.size() == 1 && w.positions.size() == 1; }));
    // The update carries a JSON object, which an array cannot become. It is emitted empty, and the
    // answer still counts as a success for the status.
    EXPECT_TRUE(w.wallets[0].isEmpty());
    EXPECT_EQ(w.statuses.last(), QStringLiteral("Live"));
    const auto r = w.http.requestsFor("/test/fapi/v2/balance");
    ASSERT_EQ(r.size(), 1);
    // An HMAC-SHA256 is 32 bytes, hence 64 hexadecimal digits.
    EXPECT_TRUE(r[0].queryItem("signature").size() == 64);
    EXPECT_TRUE(r[0].hasHeader("X-MBX-APIKEY"));
}

TEST(CryptoTradeSession, SilentServerTimesOutAndNothingIsSentTwice) {
    TradeWorld w;
    w.session.setTransferTimeoutMs(kTimeoutMs);
    HttpReply silent = HttpReply::json("{}");
    silent.delayMs = kSilentMs;
    w.http.setReply("/test/api/v2/private/get_account_summary", silent);
    // The second way to get no answer: the connection is closed without a reply. One request times
    // out and the other is dropped, so both are covered by a single connect.
    HttpReply dropped;
    dropped.dropConnection = true;
    w.http.setReply("/test/api/v2/private/get_positions", dropped);
    w.session.connectVenue(CryptoVenue::Deribit, "key", "secret", {}, true, {});
    ASSERT_TRUE(w.wait([&] { return w.errors.size() >= 2; }, kTimeoutWaitMs));
    EXPECT_TRUE(w.errors.contains(QStringLiteral("no answer within %1 ms").arg(kTimeoutMs)))
        << w.errors.join(" | ").toStdString();
    // A third request is not expected, so this normally waits its full 500 ms. With polls a minute
    // apart, anything arriving in that time would be a repeat of one of the two.
    w.http.waitForRequests(3, 500);
    EXPECT_EQ(w.http.requestsFor("/test/api/v2/private/get_account_summary").size(), 1);
    EXPECT_EQ(w.http.requestsFor("/test/api/v2/private/get_positions").size(), 1);
    EXPECT_EQ(w.errors.size(), 2);
}

TEST(CryptoTradeSession, CredentialsNeverLeaveTheSession) {
    Sandbox sandbox;
    // The ring belongs to the process and may hold lines from earlier tests. Once cleared, what it
    // shows at the end was put there by this test.
    crash::clearRingForTesting();
    initLogging();
    // The three values are long and unusual, so finding one in an output cannot be chance. A short
    // word such as "key" would turn up in ordinary messages.
    const QString key = QStringLiteral("AKEYrecognisable1234");
    const QByteArray secret = "SECRET#recognisable#5678"; // not Base64, so Kraken refuses it
    const QString pass = QStringLiteral("PASSrecognisable90");
    // Collects what all four signals emit. It is declared outside the block so that it can still
    // be searched after the session is gone.
    QStringList seen;
    {
        TradeWorld w;
        w.session.setTransferTimeoutMs(kTimeoutMs);
        QObject::connect(&w.session, &CryptoTradeSession::statusChanged, [&](const QString& s) { seen << s; });
        QObject::connect(&w.session, &CryptoTradeSession::errorOccurred, [&](const QString& s) { seen << s; });
        auto json = [](const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson()); };
        QObject::connect(&w.session, &CryptoTradeSession::walletUpdate, [&](const QJsonObject& o) { seen << json(o); });
        QObject::connect(&w.session, &CryptoTradeSession::positionUpdate,
                         [&](const QJsonObject& o) { seen << json(o); });
        // Venues that echo the request's key, secret or passphrase back in their errors.
        w.http.setReply(
            "/api/v5/account/balance",
            HttpReply::json(QStringLiteral(R"({"code":"50113","msg":"Invalid Sign for key %1 passphrase %2"})")
                                .arg(key, pass)
                                .toUtf8(),
                            401));
        HttpReply silent = HttpReply::withStatus(200);
        silent.delayMs = kSilentMs;
        w.http.setReply("/api/v5/account/positions", silent);
        w.session.connectVenue(CryptoVenue::Okx, key, secret, pass, false, {});
        // Two errors are due here: the refusal that echoes the credentials, and the positions
        // request that runs into the 3 s time-out.
        ASSERT_TRUE(w.wait([&] { return w.errors.size() >= 2; }, kTimeoutWaitMs));
        w.http.setReply("/test/v5/market/time", HttpReply::withStatus(503));
        w.http.setReply("/test/v5/account/wallet-balance",
                        HttpReply::json(QStringLiteral(R"({"retCode":10003,"retMsg":"key %1 secret %2 invalid"})")
                                            .arg(key, QString::fromLatin1(secret))
                                            .toUtf8()));
        w.http.setReply("/test/v5/position/list", HttpReply::withStatus(401));
        w.session.connectVenue(CryptoVenue::Bybit, key, secret, pass, true, {});
        // Bybit adds two more, for balance and positions; its failed time request is not reported.
        // That makes four in all.
        ASSERT_TRUE(w.wait([&] { return w.errors.size() >= 4; }, kTimeoutWaitMs));
        w.session.connectVenue(CryptoVenue::Kraken, key, secret, pass, false, {}); // not Base64
        // No wait is needed: the secret fails to decode while connectVenue() is still running,
        // which gives at least a fifth error.
        ASSERT_GE(w.errors.size(), 5);
        // The stars show that the echoed text was passed on with the credentials masked. Had the
        // message been dropped, the searches below would pass without testing the masking.
        EXPECT_TRUE(w.errors[0].contains(QLatin1String("***"))) << w.errors.join(" | ").toStdString();
    }
    const QString log = QString::fromUtf8(Sandbox::readFile(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs/ravoziv.log"));
    // An empty or unread log would contain no credential either, so the search below means
    // something only if the session's errors are in it.
    EXPECT_TRUE(log.contains(QLatin1String("CryptoTradeSession:"))) << "the errors were logged";
    const QString ring = QString::fromStdString(crash::renderLocalRing());
    QString settingsText;
    // Walks the files below the configuration directory, whatever their names, so a credential
    // stored under an unexpected key or file would be found as well.
    for (QDirIterator it(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            settingsText += QString::fromUtf8(f.readAll());
    }
    shutdownLogging();
    for (const QString& credential : {key, QString::fromLatin1(secret), pass}) {
        for (const QString& s : seen)
            EXPECT_FALSE(s.contains(credential)) << s.toStdString();
        EXPECT_FALSE(log.contains(credential));
        EXPECT_FALSE(ring.contains(credential));
        EXPECT_FALSE(settingsText.contains(credential));
    }
}

// QByteArray and QString share their buffer when copied and detach on writing. A holder that
// merely copied them would, on zeroing, write to a fresh buffer and leave the old bytes in memory,
// so the test compares addresses as well as contents.
TEST(CryptoTradeSession, SecretBufferIsItsOwnAndZeroedInPlace) {
    const QByteArray given = "shared-secret-bytes";
    const QString givenText = QStringLiteral("pass-phrase");
    CryptoSecret s;
    s.set(given);
    s.setText(givenText);
    EXPECT_NE(s.rawBytes(), given.constData()) << "no buffer shared with the caller";
    EXPECT_NE(s.text().constData(), givenText.constData());
    // Address and length are taken before zeroing, so that the same memory can be read again
    // afterwards.
    const char* live = s.rawBytes();
    const qsizetype n = s.bytes().size();
    s.zero();
    EXPECT_EQ(s.rawBytes(), live) << "zeroed in place, not swapped for a fresh buffer";
    // zero() keeps the length: the buffer holds as many zero bytes as the secret had, and is not
    // emptied.
    EXPECT_EQ(QByteArray(live, n), QByteArray(n, '\0'));
    EXPECT_TRUE(std::all_of(s.text().cbegin(), s.text().cend(), [](QChar c) { return c.unicode() == 0; }));
    EXPECT_EQ(given, QByteArray("shared-secret-bytes")) << "the caller's bytes are left alone";
    s.set("other");
    EXPECT_EQ(s.bytes(), QByteArray("other"));
    // A session signing in again hands back the value it holds: it must survive, not turn to zeros.
    s.set(s.bytes());
    s.setText(QStringLiteral("again"));
    s.setText(s.text());
    EXPECT_EQ(s.bytes(), QByteArray("other"));
    EXPECT_EQ(s.text(), QStringLiteral("again"));
    // Unlike zero(), wipe() leaves both values empty, so the length is gone too.
    s.wipe();
    EXPECT_TRUE(s.bytes().isEmpty() && s.text().isEmpty());
}
