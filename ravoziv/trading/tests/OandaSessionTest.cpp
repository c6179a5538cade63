// The OANDA session against the kit's HTTP service on 127.0.0.1: account discovery, the live
// and reconnecting states over failed polls, refusals with and without a reason, slow replies
// that overlap the next poll, and a token that never lands in the settings.
#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "trading/sessions/OandaSession.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

struct OandaWorld {
    OandaWorld() {
        http.start();
        QSettings().setValue("brokerHosts/oanda_practice", http.baseUrl());
        session.setPollIntervalMs(80);
        QObject::connect(&session, &OandaSession::statusChanged, [this](const QString& s) { states << s; });
        QObject::connect(&session, &OandaSession::errorOccurred, [this](const QString& s) { errors << s; });
        QObject::connect(&session, &OandaSession::accountUpdate, [this](const QJsonObject& o) { accounts << o; });
    }
    testkit::Sandbox box;
    testkit::HttpService http;
    OandaSession session;
    QStringList states;
    QStringList errors;
    QList<QJsonObject> accounts;
};

const QByteArray kSummary = R"({"account":{"NAV":"100012.5","currency":"USD"}})";

} // namespace

TEST(OandaSession, FindsTheAccountAndGoesLive) {
    OandaWorld w;
    w.http.setReply("/v3/accounts", HttpReply::json(R"({"accounts":[{"id":"101-A"},{"id":"101-B"}]})"));
    w.http.setReply("/v3/accounts/101-A/summary", HttpReply::json(kSummary));
    w.http.setReply("/v3/accounts/101-A/openPositions", HttpReply::json(R"({"positions":[]})"));
    w.session.connectAccount("tok-123", "   ", true, {"EUR_USD"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, 3000));
    EXPECT_EQ(w.states.first(), QStringLiteral("Connecting\u2026"));
    EXPECT_EQ(w.session.accountId(), QStringLiteral("101-A"));
    ASSERT_FALSE(w.accounts.isEmpty());
    EXPECT_EQ(w.accounts.first().value("NAV").toString(), QStringLiteral("100012.5"));
    const auto reqs = w.http.requests();
    ASSERT_FALSE(reqs.isEmpty());
    EXPECT_EQ(reqs.first().header("Authorization"), QByteArray("Bearer tok-123"));
    EXPECT_EQ(reqs.first().header("Accept-Datetime-Format"), QByteArray("RFC3339"));
    for (const QString& key : QSettings().allKeys())
        EXPECT_FALSE(QSettings().value(key).toString().contains("tok-123")) << key.toStdString();
}

TEST(OandaSession, RefusalsAndReconnecting) {
    OandaWorld w;
    w.http.setReply("/v3/accounts", HttpReply::json(R"({"errorMessage":"Insufficient authorization"})", 401));
    w.session.connectAccount("bad", {}, true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
    EXPECT_EQ(w.errors.first(), QStringLiteral("Insufficient authorization"));
    // Its polls, run now, ask nothing without an account.
    for (QTimer* t : w.session.findChildren<QTimer*>())
        if (t->isActive())
            QMetaObject::invokeMethod(t, "timeout");
    EXPECT_EQ(testkit::requestsOut(w.session), 0);
    EXPECT_FALSE(w.states.contains("Live"));
    EXPECT_EQ(w.http.requests().size(), 1) << "without an account the polls read nothing";

    OandaWorld v;
    v.http.setReply("/v3/accounts/7/openPositions", HttpReply::json("{}"));
    v.http.queueReplies("/v3/accounts/7/summary",
                        {HttpReply::json(kSummary), HttpReply::withStatus(503), HttpReply::withStatus(503),
                         HttpReply::withStatus(503), HttpReply::withStatus(503), HttpReply::json(kSummary)});
    v.session.connectAccount("tok", "7", true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.states.count("Live") == 2; }, 4000)) << v.states.join(",").toStdString();
    EXPECT_EQ(v.states, (QStringList{"Connecting\u2026", "Live", "Reconnecting\u2026", "Live"}))
        << "the third failure in a row turns it reconnecting, once";
    EXPECT_GE(v.errors.size(), 4);
    EXPECT_EQ(v.session.failures(), 0);
}

// A refusal that echoes the token (on a failed call, inside a 200, as an order's reject reason)
// is shown with it masked.
TEST(OandaSession, ARefusalEchoingTheTokenShowsItMasked) {
    const struct {
        const char* what;
        HttpReply reply;
    } cases[] = {
        {"refused", HttpReply::json(R"({"errorMessage":"Invalid token tok-Echoed-5521 given"})", 401)},
        {"inside a 200", HttpReply::json(R"({"errorMessage":"Invalid token tok-Echoed-5521 given"})")},
        {"a reject reason",
         HttpReply::json(R"({"orderRejectTransaction":{"rejectReason":"Invalid token tok-Echoed-5521 given"}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OandaWorld w;
        w.http.setReply("/v3/accounts", c.reply);
        w.session.connectAccount("tok-Echoed-5521", {}, true, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
        EXPECT_EQ(w.errors.first(), QStringLiteral("Invalid token *** given"));
    }
}

// A 200 that is not OANDA's data (a proxy's or a hotel's sign-in page, an empty body, a body cut
// short) is no account: the session stays off "Live" and says what came instead.
TEST(OandaSession, AnAnswerThatIsNotItsDataIsNoConnection) {
    HttpReply page = HttpReply::json("<!DOCTYPE html><html><body>Sign in to the Wi-Fi</body></html>");
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    const struct {
        const char* name;
        HttpReply summary;
        const char* said;
    } cases[] = {
        {"a web page", page, "127.0.0.1 answered with a web page, not its data (a proxy or a sign-in page in the way?)"},
        {"an empty body", HttpReply::json(""), "127.0.0.1 answered with nothing where its data should be"},
        {"a body cut short", HttpReply::json(R"({"account":{"NAV":"1000)"), "127.0.0.1 answered with 23 bytes that are not its data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OandaWorld w;
        w.http.setReply("/v3/accounts/7/summary", c.summary);
        w.http.setReply("/v3/accounts/7/openPositions", HttpReply::json(R"({"positions":[]})"));
        w.session.connectAccount("tok", "7", true, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.errors.size() >= 3; }, 3000));
        EXPECT_EQ(w.errors.first(), QString::fromUtf8(c.said));
        EXPECT_FALSE(w.states.contains("Live")) << w.states.join(",").toStdString();
        EXPECT_TRUE(w.accounts.isEmpty());
        EXPECT_FALSE(w.session.online());
    }
}

// "429 Too Many Requests": nothing more is asked for the wait it names (polling on every 5 s
// would keep the limit on, or turn it into a ban), the trader reads how long, and then the
// session goes on by itself.
TEST(OandaSession, ARateLimitHoldsThePollsForTheWaitItNames) {
    OandaWorld w;
    HttpReply limit = HttpReply::json(R"({"errorMessage":"Requests exceeded"})", 429);
    limit.headers = {{"Retry-After", "1"}};
    w.http.queueReplies("/v3/accounts/7/summary", {limit, HttpReply::json(kSummary)});
    w.http.setReply("/v3/accounts/7/openPositions", HttpReply::json(R"({"positions":[]})"));
    w.session.connectAccount("tok", "7", true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.states.contains("Live"); }, 5000)) << w.errors.join(",").toStdString();
    EXPECT_EQ(w.errors, (QStringList{"Requests exceeded; OANDA asked for fewer requests, so the next one goes in 1 s"}));
    const auto asks = w.http.requestsFor(QStringLiteral("/v3/accounts/7/summary"));
    ASSERT_GE(asks.size(), 2);
    EXPECT_GE(asks[1].atMs - asks[0].atMs, 950) << "a poll went out during the wait";
    for (const auto& positions : w.http.requestsFor(QStringLiteral("/v3/accounts/7/openPositions")))
        EXPECT_FALSE(positions.atMs > asks[0].atMs + 100 && positions.atMs < asks[0].atMs + 950);
}

// A limit one account was given holds that account only: the live account after the practice
// one, or another token, asks at once; the same account connected again keeps its wait and
// says so.
TEST(OandaSession, ARateLimitHoldsOnlyTheAccountAskedToWait) {
    const struct {
        const char* name;
        const char* token;
        bool practice;
        bool asksAtOnce;
    } rows[] = {
        {"the live account", "tok-a", false, true},
        {"another token", "tok-b", true, true},
        {"the same account", "tok-a", true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        OandaWorld w;
        testkit::HttpService live;
        ASSERT_TRUE(live.start());
        QSettings().setValue("brokerHosts/oanda_live", live.baseUrl());
        w.http.setReply("/v3/accounts/7/summary", HttpReply::json(R"({"errorMessage":"Requests exceeded"})", 429));
        w.http.setReply("/v3/accounts/7/openPositions", HttpReply::json(R"({"positions":[]})"));
        w.session.connectAccount("tok-a", "7", true, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, testkit::kMustHappenMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w.session) == 0; }, testkit::kMustHappenMs));
        w.errors.clear();

        w.session.connectAccount(r.token, "7", r.practice, {});
        EXPECT_EQ(testkit::requestsOut(w.session, "/v3/accounts/7/summary"), r.asksAtOnce ? 1 : 0);
        if (r.asksAtOnce) {
            testkit::HttpService& host = r.practice ? w.http : live;
            const QByteArray bearer = "Bearer " + QByteArray(r.token);
            const auto heard = [&] {
                for (const auto& q : host.requestsFor("/v3/accounts/7/summary"))
                    if (q.header("Authorization") == bearer)
                        return true;
                return false;
            };
            EXPECT_TRUE(QTest::qWaitFor(heard, testkit::kMustHappenMs));
            EXPECT_TRUE(w.errors.filter("fewer requests").isEmpty()) << w.errors.join(",").toStdString();
        } else {
            ASSERT_EQ(w.errors.size(), 1);
            EXPECT_TRUE(w.errors.first().startsWith("OANDA asked for fewer requests; the next one goes in "))
                << w.errors.first().toStdString();
            EXPECT_EQ(testkit::requestsOut(w.session), 0);
        }
    }
}

// Connected again to another account (the practice one after a wrong id, another token) while
// the first one's answer is on its way: that answer is not this account's, and makes it neither
// live nor shows its figures.
TEST(OandaSession, AnAnswerToTheConnectBeforeIsNotThisAccounts) {
    OandaWorld w;
    HttpReply slow = HttpReply::json(kSummary);
    slow.delayMs = 300;
    w.http.setReply("/v3/accounts/7/summary", slow);
    w.http.setReply("/v3/accounts/7/openPositions", HttpReply::json(R"({"positions":[]})"));
    w.http.setDefaultReply(HttpReply::json(R"({"errorMessage":"Insufficient authorization"})", 401));
    w.session.connectAccount("tok-a", "7", true, {});
    ASSERT_TRUE(w.http.waitForRequests(2));
    w.session.connectAccount("tok-b", "8", true, {});
    // Once account 7's slow answer is in and every answer has been handed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOut(w.session, "/v3/accounts/7/summary") == 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return testkit::requestsOwed(w.session) == 0 && !w.errors.isEmpty(); }, 5000));
    EXPECT_EQ(w.http.requestsFor("/v3/accounts/7/summary").size(), 1);
    EXPECT_FALSE(w.states.contains("Live")) << w.states.join(",").toStdString();
    EXPECT_TRUE(w.accounts.isEmpty());
    EXPECT_EQ(w.session.accountId(), QStringLiteral("8"));
}

TEST(OandaSession, SlowRepliesOverlapTheNextPoll) {
    OandaWorld w;
    HttpReply slow = HttpReply::json(kSummary);
    slow.delayMs = 250;
    w.http.setReply("/v3/accounts/9/summary", slow);
    w.http.setReply("/v3/accounts/9/openPositions", HttpReply::json("{}"));
    w.session.connectAccount("tok", "9", true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.accounts.size() >= 3; }, 4000));
    EXPECT_EQ(w.states.count("Live"), 1);
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST(OandaSession, ClearTextOffThisMachineIsRefused) {
    OandaWorld w;
    QSettings().setValue("brokerHosts/oanda_practice", "http://198.51.100.7:8080");
    w.session.connectAccount("tok", "9", true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 1000));
    EXPECT_TRUE(w.errors.first().contains("not encrypted"));
    EXPECT_TRUE(w.http.requests().isEmpty());
}

TEST(OandaSession, OrderBodies) {
    QString report;
    EXPECT_TRUE(OandaSession::runSelfTest(&report)) << report.toStdString();
    EXPECT_TRUE(report.endsWith("RESULT: ALL PASS\n"));
    struct Case {
        QJsonObject in;
        const char* units;
        const char* type;
    } cases[] = {
        {{{"side", "SELL"}, {"units", 3}}, "-3", "MARKET"},
        {{{"side", "buy"}, {"units", -5}, {"type", "LIMIT"}, {"price", 1.1}}, "5", "LIMIT"},
        {{{"side", "buy"}, {"units", 2.6}, {"price", 9}}, "3", "MARKET"},
    };
    for (const Case& c : cases) {
        const QJsonObject o = OandaSession::buildOrderBody(c.in)["order"].toObject();
        EXPECT_EQ(o["units"].toString(), QString::fromLatin1(c.units));
        EXPECT_EQ(o["type"].toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(o.contains("price"), QString::fromLatin1(c.type) == "LIMIT");
    }
}

TEST(OandaSession, ARedirectIsAFailureAndTheTokenNeverTravelsToAnotherHost) {
    OandaWorld w;
    testkit::HttpService elsewhere;
    elsewhere.start();
    HttpReply moved = HttpReply::withStatus(302);
    moved.headers.append({"Location", (elsewhere.baseUrl() + "/v3/accounts").toUtf8()});
    w.http.setReply("/v3/accounts", moved);
    w.session.connectAccount("tok-123", "   ", true, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.errors.isEmpty(); }, 3000));
    // The refusal ended the only request: a redirect it had followed would have been heard
    // elsewhere before the answer that ended it.
    EXPECT_EQ(testkit::requestsOut(w.session), 0);
    EXPECT_FALSE(w.states.contains("Live"));
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the bearer token stays with the broker's host";
}
