// The Alpaca session against the kit's HTTP service on 127.0.0.1: key headers, live and
// reconnecting over failed polls, refusal texts, the positions array, redirects refused.
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "trading/sessions/AlpacaSession.h"

#include <QJsonArray>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

// A session wired to a local HTTP server, with its signals collected in lists in the order they
// arrive. Members are built before the constructor body runs, so the sandbox is in place when the
// host setting is written, and being declared first it is also destroyed last.
struct AlpacaWorld {
    AlpacaWorld() {
        http.start();
        // The paper host has to be set before connectAccount, or the session would not ask the
        // local server.
        QSettings().setValue("brokerHosts/alpaca_paper", http.baseUrl());
        // Short polls let several of them fit into the few seconds each test waits.
        session.setPollIntervalMs(80);
        QObject::connect(&session, &AlpacaSession::statusChanged, [this](const QString& s) { states << s; });
        QObject::connect(&session, &AlpacaSession::errorOccurred, [this](const QString& s) { errors << s; });
        QObject::connect(&session, &AlpacaSession::positionUpdate, [this](const QJsonObject& o) { positions << o; });
    }
    testkit::Sandbox box;
    testkit::HttpService http;
    AlpacaSession session;
    QStringList states;
    QStringList errors;
    QList<QJsonObject> positions;
};

} // namespace

TEST(AlpacaSession, KeysLiveAndReconnecting) {
    AlpacaWorld w;
    w.http.setReply("/v2/positions", HttpReply::json("[]"));
    // The replies are used up in order, one per account request: the first makes the session live,
    // the 403, 500 and 502 are three failed polls in a row, and the empty object brings it back.
    w.http.queueReplies("/v2/account", {HttpReply::json(R"({"equity":"1000","currency":"USD"})"),
                                        HttpReply::json(R"({"message":"forbidden."})", 403), HttpReply::withStatus(500),
                                        HttpReply::withStatus(502), HttpReply::json("{}")});
    w.session.connectAccount("KEY1", "s3cret", true, {"AAPL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.count("Live") == 2; }, 4000)) << w.states.join(",").toStdString();
    // Three failures give one Reconnecting entry, so a state is announced when it changes and not
    // again for each failed poll.
    EXPECT_EQ(w.states, (QStringList{"Connecting\u2026", "Live", "Reconnecting\u2026", "Live"}));
    EXPECT_EQ(w.errors.value(0), QStringLiteral("forbidden."));
    ASSERT_FALSE(w.positions.isEmpty());
    // The service answers with a bare array, but the signal carries an object, so the array
    // arrives under "items".
    EXPECT_TRUE(w.positions.first().value("items").isArray());
    const auto reqs = w.http.requests();
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.first().header("APCA-API-KEY-ID"), QByteArray("KEY1"));
    EXPECT_EQ(reqs.first().header("APCA-API-SECRET-KEY"), QByteArray("s3cret"));
    // One good answer clears the failure count that the three bad polls had raised.
    EXPECT_EQ(w.session.failures(), 0);
}

// A refusal that echoes the request puts the broker's words in a toast and the log: the secret
// key among them is masked, as the crypto venues' are.
TEST(AlpacaSession, ARefusalEchoingTheSecretKeyShowsItMasked) {
    AlpacaWorld w;
    w.http.setDefaultReply(
        HttpReply::json(R"({"message":"request is not authorized: key KEY1 secret s3cret-Echoed-41"})", 401));
    w.session.connectAccount("KEY1", "s3cret-Echoed-41", true, {"AAPL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
    // Only the secret is replaced; the key ID and the rest of the broker's sentence stay readable.
    EXPECT_EQ(w.errors.first(), QStringLiteral("request is not authorized: key KEY1 secret ***"));
}

// A proxy's sign-in page answering for the service with a 200 is no account.
TEST(AlpacaSession, AWebPageInPlaceOfItsDataIsNoConnection) {
    AlpacaWorld w;
    HttpReply page = HttpReply::json("<html><body>Please log in to continue</body></html>");
    // The assignment replaces the header list, so the page arrives as text/html and not as JSON.
    page.headers = {{"Content-Type", "text/html"}};
    w.http.setDefaultReply(page);
    w.session.connectAccount("KEY1", "s3cret", true, {"AAPL"});
    // Waiting for a second error lets the session meet the page more than once before the checks
    // that it never went live.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.errors.size() >= 2; }, 3000));
    EXPECT_EQ(w.errors.first(),
              QStringLiteral("127.0.0.1 answered with a web page, not its data (a proxy or a sign-in page in the way?)"));
    EXPECT_FALSE(w.states.contains("Live")) << w.states.join(",").toStdString();
    EXPECT_TRUE(w.positions.isEmpty());
}

// A rate limit without a named wait holds the polls for 30 s, and says so.
TEST(AlpacaSession, ARateLimitHoldsThePolls) {
    AlpacaWorld w;
    // Only the account request is limited; the positions still get a normal answer, so the hold
    // has to come from the 429 alone.
    w.http.setReply("/v2/account", HttpReply::json(R"({"message":"too many requests."})", 429));
    w.http.setReply("/v2/positions", HttpReply::json("[]"));
    w.session.connectAccount("KEY1", "s3cret", true, {"AAPL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
    EXPECT_EQ(w.errors.first(), QStringLiteral("too many requests.; Alpaca asked for fewer requests, so the next one goes in 30 s"));
    // The polls, run now, ask nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOut(w.session) == 0; }, 3000));
    // Each active timer is fired by hand instead of being waited for. The slots run directly in
    // this thread, so a request started by a poll would already be counted when the loop ends.
    for (QTimer* t : w.session.findChildren<QTimer*>())
        if (t->isActive())
            QMetaObject::invokeMethod(t, "timeout");
    EXPECT_EQ(testkit::requestsOut(w.session), 0);
}

// A limit one account was given holds that account only: the live account after the paper one,
// or another key, asks at once; the same account connected again keeps its wait and says so.
TEST(AlpacaSession, ARateLimitHoldsOnlyTheAccountAskedToWait) {
    const struct {
        const char* name;
        const char* keyId;
        bool paper;
        bool asksAtOnce;
    } rows[] = {
        {"the live account", "KEY1", false, true},
        {"another key", "KEY2", true, true},
        {"the same account", "KEY1", true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        AlpacaWorld w;
        // The live account gets a server of its own, so a request sent to the wrong host is not
        // mistaken for one sent to the right host.
        testkit::HttpService live;
        ASSERT_TRUE(live.start());
        QSettings().setValue("brokerHosts/alpaca_live", live.baseUrl());
        w.http.setReply("/v2/account", HttpReply::json(R"({"message":"too many requests."})", 429));
        w.http.setReply("/v2/positions", HttpReply::json("[]"));
        w.session.connectAccount("KEY1", "s1", true, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, testkit::kMustHappenMs));
        // The first connection must have nothing left to finish, or its requests could be counted
        // as those of the second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w.session) == 0; }, testkit::kMustHappenMs));
        // Emptied so that whatever is found below was said by the second connect.
        w.errors.clear();

        w.session.connectAccount(r.keyId, "s2", r.paper, {});
        // Read straight after the call, with no event loop in between: the request must go out
        // from connectAccount itself, not from a later poll.
        EXPECT_EQ(testkit::requestsOut(w.session, "/v2/account"), r.asksAtOnce ? 1 : 0);
        if (r.asksAtOnce) {
            testkit::HttpService& host = r.paper ? w.http : live;
            const auto heard = [&] {
                // The paper server also holds the first connect's requests, so the new one is told
                // apart by both its key and the secret s2.
                for (const auto& q : host.requestsFor("/v2/account"))
                    if (q.header("APCA-API-KEY-ID") == r.keyId && q.header("APCA-API-SECRET-KEY") == "s2")
                        return true;
                return false;
            };
            EXPECT_TRUE(QTest::qWaitFor(heard, testkit::kMustHappenMs));
            EXPECT_TRUE(w.errors.filter("fewer requests").isEmpty()) << w.errors.join(",").toStdString();
        } else {
            // This row changes nothing but the secret, from s1 to s2, and still has to wait: the
            // hold goes by the key ID and the paper or live choice, not by the secret.
            ASSERT_EQ(w.errors.size(), 1);
            EXPECT_TRUE(w.errors.first().startsWith("Alpaca asked for fewer requests; the next one goes in "))
                << w.errors.first().toStdString();
            EXPECT_EQ(testkit::requestsOut(w.session), 0);
        }
    }
}

// Switched from the paper account to the live one while paper's answer is on its way: that
// answer makes the live account neither live nor shows its positions.
TEST(AlpacaSession, AnAnswerToThePaperAccountIsNotTheLiveOnes) {
    AlpacaWorld w;
    // The live host is the same server under a /live prefix, so its requests miss the two slow
    // replies set below and get the default 401.
    QSettings().setValue("brokerHosts/alpaca_live", w.http.baseUrl() + "/live");
    HttpReply slow = HttpReply::json(R"({"equity":"1000","currency":"USD"})");
    slow.delayMs = 300;
    w.http.setReply("/v2/account", slow);
    HttpReply slowPositions = HttpReply::json("[]");
    slowPositions.delayMs = 300;
    w.http.setReply("/v2/positions", slowPositions);
    w.http.setDefaultReply(HttpReply::json(R"({"message":"request is not authorized"})", 401));
    w.session.connectAccount("PAPER1", "s1", true, {});
    // Both paper requests must have reached the server before the switch; otherwise no paper
    // answer would be under way and the test would prove nothing.
    ASSERT_TRUE(w.http.waitForRequests(2));
    w.session.connectAccount("LIVE1", "s2", false, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOut(w.session, "/v2/account") == 0; }, 5000));
    // The checks for absence count only once the requests are settled, and the error shows that
    // the live account's refusal was handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w.session) == 0 && !w.errors.isEmpty(); }, 5000));
    EXPECT_FALSE(w.states.contains("Live")) << w.states.join(",").toStdString();
    EXPECT_TRUE(w.positions.isEmpty());
}

TEST(AlpacaSession, ARedirectIsAFailureAndIsNotFollowed) {
    AlpacaWorld w;
    testkit::HttpService elsewhere;
    elsewhere.start();
    HttpReply moved = HttpReply::withStatus(302);
    // The target is a second server with the same path, so a client that followed the redirect
    // would leave a request there, key headers included.
    moved.headers.append({"Location", (elsewhere.baseUrl() + "/v2/account").toUtf8()});
    w.http.setReply("/v2/account", moved);
    w.http.setReply("/v2/positions", HttpReply::json("[]"));
    w.session.connectAccount("KEY1", "s3cret", true, {});
    // Both answers of the connect have been handed over (the refused account, the positions):
    // whatever they would make the session say, it has said.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty() && !w.positions.isEmpty(); }, 3000));
    EXPECT_FALSE(w.states.contains("Live"));
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the keys never travel to another host";
}

TEST(AlpacaSession, OrderBodies) {
    QString report;
    EXPECT_TRUE(AlpacaSession::runSelfTest(&report)) << report.toStdString();
    // The rows fix how an order is normalised. A quantity of -5 with side buy becomes "5" and
    // stays a buy, so the sign does not choose the side. SELL is lower-cased, and a missing tif
    // becomes day. A price turns into limit_price only when the type is LIMIT, 400 being written
    // as "400.00"; in the last row the same price without a type is left out.
    struct Case {
        QJsonObject in;
        const char* qty;
        const char* side;
        const char* tif;
        bool limit;
    } cases[] = {
        {{{"qty", -5}, {"side", "buy"}}, "5", "buy", "day", false},
        {{{"qty", 0.5}, {"side", "SELL"}, {"tif", "gtc"}}, "0.5", "sell", "gtc", false},
        {{{"qty", 1}, {"side", "buy"}, {"type", "LIMIT"}, {"price", 400}}, "1", "buy", "day", true},
        {{{"qty", 1}, {"side", "buy"}, {"price", 400}}, "1", "buy", "day", false},
    };
    for (const Case& c : cases) {
        const QJsonObject o = AlpacaSession::buildOrderBody(c.in);
        EXPECT_EQ(o["qty"].toString(), QString::fromLatin1(c.qty));
        EXPECT_EQ(o["side"].toString(), QString::fromLatin1(c.side));
        EXPECT_EQ(o["time_in_force"].toString(), QString::fromLatin1(c.tif));
        EXPECT_EQ(o.contains("limit_price"), c.limit);
        if (c.limit) {
            EXPECT_EQ(o["limit_price"].toString(), QStringLiteral("400.00"));
        }
    }
}
