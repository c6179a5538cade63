// Panel data fetcher against the local HTTP service: latest-only delivery, retry timing,
// the one authentication retry, fixtures, shutdown, where the bearer token may go, and large
// bodies read on the build pool (dropped like a reply when superseded).
#include "data/PanelDataFetcher.h"
#include "data/ServiceRequest.h"
#include "data/WorkspaceBuildService.h"
#include "services/AuthToken.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "PostedAfter.h"
#include "Sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;
using quorvane::testkit::Sandbox;

namespace {

class PanelDataFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET",
                                 "QUORVANE_DIALOGSHOT"})
            sandbox.setEnv(name, {});
        setCurrentAuthToken({});
        PanelDataFetcher::RetryPolicy fast;
        fast.transientBaseMs = 60;
        fast.transientStepMs = 40;
        fast.authDelayMs = 80;
        fetcher.setRetryPolicy(fast);
    }
    void TearDown() override { setCurrentAuthToken({}); }

    Sandbox sandbox;
    HttpService service;
    PanelDataFetcher fetcher;
    QSignalSpy fetched{&fetcher, &PanelDataFetcher::fetched};
    QSignalSpy failed{&fetcher, &PanelDataFetcher::failed};
};

} // namespace

TEST(PanelDataFetcherDefaults, RetryScheduleAndFixtureNames) {
    const PanelDataFetcher::RetryPolicy policy;
    EXPECT_EQ(policy.transientDelayMs(0), 900);
    EXPECT_EQ(policy.transientDelayMs(1), 1350);
    EXPECT_EQ(policy.transientDelayMs(2), 1800);
    EXPECT_EQ(policy.maxTransientRetries, 3);
    EXPECT_EQ(policy.authDelayMs, 3200);

    EXPECT_EQ(fixtureNameFor("/api/panels/cot?range=1y"), "panels_cot_range_1y.json");
    EXPECT_EQ(fixtureNameFor("/other/a.b"), "_other_a_b.json");
    EXPECT_EQ(fixtureNameFor(QString::fromUtf8("/api/panels/ß")), QString::fromUtf8("panels_ß.json"));
    const QString eighty = "/api/" + QString(80, u'a');
    EXPECT_EQ(fixtureNameFor(eighty), QString(80, u'a') + ".json");
    const QString eightyOne = "/api/" + QString(81, u'a');
    const QString name = fixtureNameFor(eightyOne);
    EXPECT_EQ(name.size(), 70 + 1 + 10 + 5);
    EXPECT_TRUE(name.startsWith(QString(70, u'a') + "_"));
    EXPECT_NE(name, fixtureNameFor("/api/" + QString(82, u'a')));
}

TEST(ServiceRequest, BearerOnlyOverHttpsOrLoopback) {
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"https://api.example.com/x", true}, {"http://127.0.0.1:8080/x", true}, {"http://127.9.9.9/x", true},
        {"http://localhost:1/x", true},      {"http://[::1]:5/x", true},        {"http://api.example.com/x", false},
        {"http://10.0.0.1/x", false},        {"ws://example.com", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(bearerAllowedFor(QUrl(r.url)), r.allowed) << r.url;

    setCurrentAuthToken("secret");
    QNetworkRequest plain(QUrl("http://api.example.com/api/panels/x"));
    EXPECT_FALSE(attachBearer(plain));
    EXPECT_FALSE(plain.hasRawHeader("Authorization"));
    QNetworkRequest secure(QUrl("https://api.example.com/api/panels/x"));
    EXPECT_TRUE(attachBearer(secure));
    EXPECT_EQ(secure.rawHeader("Authorization"), "Bearer secret");
    setCurrentAuthToken({});
    QNetworkRequest none(QUrl("https://api.example.com/api/panels/x"));
    EXPECT_FALSE(attachBearer(none));
}

TEST_F(PanelDataFetcherTest, DeliversBodyWithHeaders) {
    service.setReply("/api/panels/cot", HttpReply::json(R"({"ok":1})"));
    setCurrentAuthToken("tok-1");
    fetcher.fetch("/api/panels/cot?range=1y");
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(fetched.first().at(0).toByteArray(), R"({"ok":1})");
    const auto req = service.requests().value(0);
    EXPECT_EQ(req.target, "/api/panels/cot?range=1y");
    EXPECT_EQ(req.header("authorization"), "Bearer tok-1");
    EXPECT_EQ(req.header("accept"), "application/json");
    EXPECT_EQ(req.header("user-agent"), "quorvane-desktop");
    EXPECT_EQ(fetcher.lastHttpStatus(), 200);

    setCurrentAuthToken({});
    fetcher.fetch("/api/panels/cot");
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_FALSE(service.requests().value(1).hasHeader("authorization"));
}

TEST_F(PanelDataFetcherTest, OnlyTheLatestRequestIsDelivered) {
    HttpReply slow = HttpReply::json("old");
    slow.delayMs = 300;
    service.setReply("/api/panels/a", slow);
    service.setReply("/api/panels/b", HttpReply::json("new"));
    HttpReply slowFail = HttpReply::withStatus(503);
    slowFail.delayMs = 300;
    service.setReply("/api/panels/c", slowFail);

    fetcher.fetch("/api/panels/a");
    fetcher.fetch("/api/panels/c"); // superseded too, and fails late: never retried
    ASSERT_TRUE(service.waitForRequests(2));
    fetcher.fetch("/api/panels/b");
    ASSERT_TRUE(fetched.wait(5000));
    QTest::qWait(600); // the late answers arrive and are dropped; retry time passes
    ASSERT_EQ(fetched.count(), 1);
    EXPECT_EQ(fetched.first().at(0).toByteArray(), "new");
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(service.requestsFor("/api/panels/c").size(), 1);
    EXPECT_EQ(service.requestsFor("/api/panels/b").size(), 1);
}

TEST_F(PanelDataFetcherTest, ServerErrorsRetriedAtGrowingDelaysThenReported) {
    service.setReply("/api/panels/x", HttpReply::withStatus(503));
    fetcher.fetch("/api/panels/x");
    ASSERT_TRUE(failed.wait(5000));
    QTest::qWait(300);
    const auto reqs = service.requests();
    ASSERT_EQ(reqs.size(), 4); // the first send and three retries
    const auto& policy = fetcher.retryPolicy();
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(reqs[i].atMs - reqs[i - 1].atMs, policy.transientDelayMs(i - 1) - 5) << i;
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_EQ(fetcher.lastHttpStatus(), 503);
}

TEST_F(PanelDataFetcherTest, RecoveryAfterThreeServerErrors) {
    service.queueReplies("/api/panels/x", {HttpReply::withStatus(500), HttpReply::withStatus(502),
                                           HttpReply::withStatus(503), HttpReply::json("fine")});
    fetcher.fetch("/api/panels/x");
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(fetched.first().at(0).toByteArray(), "fine");
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(service.requestCount(), 4);
}

TEST_F(PanelDataFetcherTest, RefusedConnectionsRetriedUntilTheServiceAnswers) {
    // Retries every 150 ms for six seconds: the service comes back after the first refusals,
    // and a loaded machine that runs the restart late still finds the fetcher trying.
    PanelDataFetcher::RetryPolicy policy;
    policy.transientBaseMs = 150;
    policy.transientStepMs = 0;
    policy.maxTransientRetries = 40;
    fetcher.setRetryPolicy(policy);
    service.setReply("/api/panels/x", HttpReply::json("up"));
    const quint16 port = service.port();
    service.stop();
    fetcher.fetch("/api/panels/x");
    QTimer::singleShot(450, &service, [&] { service.start(port); });
    ASSERT_TRUE(fetched.wait(10000));
    EXPECT_EQ(fetched.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(service.requestCount(), 1);
}

TEST_F(PanelDataFetcherTest, AuthFailureRetriedOnceWithAFreshToken) {
    service.setReply("/api/panels/x", HttpReply::withStatus(401));
    setCurrentAuthToken("old");
    fetcher.fetch("/api/panels/x");
    ASSERT_TRUE(service.waitForRequests(1));
    setCurrentAuthToken("renewed");
    ASSERT_TRUE(failed.wait(5000));
    QTest::qWait(200);
    const auto reqs = service.requests();
    ASSERT_EQ(reqs.size(), 2);
    EXPECT_EQ(reqs[0].header("authorization"), "Bearer old");
    EXPECT_EQ(reqs[1].header("authorization"), "Bearer renewed");
    EXPECT_GE(reqs[1].atMs - reqs[0].atMs, fetcher.retryPolicy().authDelayMs - 5);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(fetcher.lastHttpStatus(), 401);

    service.queueReplies("/api/panels/y", {HttpReply::withStatus(403), HttpReply::json("ok")});
    fetcher.fetch("/api/panels/y");
    ASSERT_TRUE(fetched.wait(5000));
}

// A token that lapsed mid-session (the machine slept through its refresh) is refused for every
// panel at once: the refusals ask the account service for a fresh token once, not once a panel,
// and each panel's one retry carries the fresh token and gets its answer. Refusals within the
// next 30 s ask nothing more; one after that asks again.
TEST_F(PanelDataFetcherTest, AnExpiredTokenIsRefreshedOnceForADeskOfPanels) {
    service.setHandler("/api/panels/flow", [](const testkit::HttpRequestRecord& r) {
        return r.header("authorization") == "Bearer fresh" ? HttpReply::json(R"({"rows":[]})")
                                                           : HttpReply::withStatus(401);
    });
    int64_t now = 1'700'000'000'000;
    int asked = 0;
    setTokenRefusedHandler(
        [&] {
            ++asked;
            setCurrentAuthToken("fresh"); // what the account service's refresh leaves behind
        },
        [&] { return now; });
    const auto noHandler = qScopeGuard([] { setTokenRefusedHandler({}); });
    setCurrentAuthToken("lapsed");
    constexpr int kPanels = 12;
    std::vector<std::unique_ptr<PanelDataFetcher>> panels;
    std::vector<std::unique_ptr<QSignalSpy>> got;
    for (int i = 0; i < kPanels; ++i) {
        panels.push_back(std::make_unique<PanelDataFetcher>());
        panels.back()->setRetryPolicy(fetcher.retryPolicy());
        got.push_back(std::make_unique<QSignalSpy>(panels.back().get(), &PanelDataFetcher::fetched));
        panels.back()->fetch("/api/panels/flow");
    }
    const auto allAnswered = [&] {
        return std::all_of(got.begin(), got.end(), [](const auto& spy) { return spy->count() == 1; });
    };
    ASSERT_TRUE(QTest::qWaitFor(allAnswered, testkit::kMustHappenMs));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(service.requestsFor("/api/panels/flow").size(), 2 * kPanels);

    setCurrentAuthToken("revoked");
    now += 10'000;
    QSignalSpy refused(panels[0].get(), &PanelDataFetcher::failed);
    panels[0]->fetch("/api/panels/flow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() == 1; }, testkit::kMustHappenMs));
    EXPECT_EQ(asked, 1) << "within 30 s of the last ask";
    setCurrentAuthToken("revoked");
    now += 21'000;
    panels[1]->fetch("/api/panels/flow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return got[1]->count() == 2; }, testkit::kMustHappenMs));
    EXPECT_EQ(asked, 2);
}

// The sign-in goes only to the service: a redirect within the service is followed with it, one
// to another host is not followed (Qt sent the token along to whatever host the redirect
// named) and fails once with the reason; a request without a token follows it as before.
TEST_F(PanelDataFetcherTest, ARedirectToAnotherHostIsNotFollowedWithTheSignIn) {
    HttpService other;
    ASSERT_TRUE(other.start());
    other.setReply("/elsewhere", HttpReply::json(R"({"from":"elsewhere"})"));
    const auto movedTo = [](int status, const QString& where) {
        HttpReply r = HttpReply::withStatus(status);
        r.headers.append({"Location", where.toUtf8()});
        return r;
    };
    service.setReply("/api/panels/away", movedTo(302, other.baseUrl() + "/elsewhere"));
    service.setReply("/api/panels/old", movedTo(301, service.baseUrl() + "/api/panels/new"));
    service.setReply("/api/panels/new", HttpReply::json(R"({"from":"new"})"));

    setCurrentAuthToken("secret");
    fetcher.fetch("/api/panels/old");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.count() == 1; }, testkit::kMustHappenMs));
    EXPECT_EQ(fetched.first().at(0).toByteArray(), R"({"from":"new"})");
    ASSERT_EQ(service.requestsFor("/api/panels/new").size(), 1);
    EXPECT_EQ(service.requestsFor("/api/panels/new").first().header("authorization"), "Bearer secret");

    fetcher.fetch("/api/panels/away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, testkit::kMustHappenMs));
    EXPECT_TRUE(failed.first().at(0).toString().contains(other.baseUrl()))
        << failed.first().at(0).toString().toStdString();
    EXPECT_EQ(other.requestCount(), 0) << "the other host heard nothing, the token least of all";

    setCurrentAuthToken({});
    fetcher.fetch("/api/panels/away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.count() == 2; }, testkit::kMustHappenMs));
    EXPECT_EQ(fetched.last().at(0).toByteArray(), R"({"from":"elsewhere"})");
    ASSERT_EQ(other.requestCount(), 1);
    EXPECT_FALSE(other.requests().first().hasHeader("authorization"));
}

TEST_F(PanelDataFetcherTest, EmptyBodyFailsWithoutRetryAndErrorBodyIsKept) {
    service.setReply("/api/panels/e", HttpReply::json({}));
    fetcher.fetch("/api/panels/e");
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.first().at(0).toString(), "empty body");
    QTest::qWait(150);
    EXPECT_EQ(service.requestCount(), 1);

    service.setReply("/api/panels/bad", HttpReply::json(QByteArray(20000, 'x'), 400));
    fetcher.fetch("/api/panels/bad");
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(fetcher.lastErrorBody().size(), 16384);
    EXPECT_EQ(fetcher.lastHttpStatus(), 400);
}

namespace {

// Answers 200 and streams a body without a Content-Length (the end is the close), as fast as
// the fetcher reads it, up to `total` bytes: only a read-side cap can stop it.
struct UnannouncedBody {
    QTcpServer server;
    qint64 total = 0;
    qint64 sent = 0;
    explicit UnannouncedBody(qint64 bytes) : total(bytes) {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            const QByteArray chunk(64 * 1024, ' ');
            const auto more = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024 &&
                       sent < total) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
                if (sent >= total && socket->bytesToWrite() == 0)
                    socket->disconnectFromHost();
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
                if (socket->property("answered").toBool() || !socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n[");
                more();
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
};

} // namespace

// A body over the cap is refused once, with the text the panel shows, whether its length was
// announced or only found while it streamed; a body of exactly the cap is delivered whole.
TEST_F(PanelDataFetcherTest, ABodyOverTheCapIsRefusedWhileItStreamsAndNotRetried) {
    constexpr qint64 cap = 1 << 20;
    EXPECT_EQ(PanelDataFetcher::kDefaultMaxBodyBytes, qint64(8) << 20);
    EXPECT_EQ(PanelDataFetcher::tooLargeText(PanelDataFetcher::kDefaultMaxBodyBytes), "reply too large (over 8 MB)");
    fetcher.setMaxBodyBytes(cap);

    service.setReply("/api/panels/exact", HttpReply::json(QByteArray(cap, ' ')));
    fetcher.fetch("/api/panels/exact");
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(fetched.first().at(0).toByteArray().size(), cap);
    EXPECT_TRUE(failed.isEmpty());

    service.setReply("/api/panels/announced", HttpReply::json(QByteArray(cap + 1, ' ')));
    fetcher.fetch("/api/panels/announced");
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.takeFirst().at(0).toString(), "reply too large (over 1 MB)");
    EXPECT_EQ(fetcher.lastHttpStatus(), 200);

    UnannouncedBody stream(qint64(50) << 20);
    ASSERT_TRUE(stream.server.listen(QHostAddress::LocalHost));
    sandbox.setEnv("QUORVANE_BACKEND_URL",
                   QStringLiteral("http://127.0.0.1:%1").arg(stream.server.serverPort()).toUtf8());
    fetcher.fetch("/api/panels/stream");
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.takeFirst().at(0).toString(), "reply too large (over 1 MB)");
    // The fetcher hung up near the cap: what left the server is the cap and the socket buffers.
    EXPECT_LT(stream.sent, qint64(16) << 20) << stream.sent;
    EXPECT_EQ(fetched.size(), 1);

    // A retry would be armed on one of the policy's timers as the refusal was handled. Timers of
    // one thread fire in the order they fall due, so a timer armed now past the longest of them
    // (and past a coarse one's 5% slack) fires after any retry has sent, and its request would
    // still be out.
    const PanelDataFetcher::RetryPolicy& policy = fetcher.retryPolicy();
    int longest = policy.authDelayMs * 21 / 20 + 1;
    for (int n = 0; n < policy.maxTransientRetries; ++n)
        longest = std::max(longest, policy.transientDelayMs(n) + 1);
    bool after = false;
    QTimer::singleShot(longest, Qt::PreciseTimer, &fetcher, [&after] { after = true; });
    ASSERT_TRUE(QTest::qWaitFor([&after] { return after; }, testkit::kMustHappenMs));
    EXPECT_TRUE(fetcher.runningReplies().isEmpty()) << "the refused body was asked for again";
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(service.requestsFor("/api/panels/announced").size(), 1);
}

TEST_F(PanelDataFetcherTest, FixturesReplayedFromFolderAndRecorded) {
    const QString dir = sandbox.path("fixtures");
    sandbox.writeFile("fixtures/panels_cot_range_1y.json", R"({"fixture":true})");
    sandbox.setEnv("QUORVANE_PANEL_FIXTURES", dir.toUtf8());
    fetcher.fetch("/api/panels/cot?range=1y");
    EXPECT_EQ(fetched.count(), 0); // delivered from the event loop, never inside fetch
    ASSERT_TRUE(fetched.wait(2000));
    EXPECT_EQ(fetched.first().at(0).toByteArray(), R"({"fixture":true})");
    fetcher.fetch("/api/panels/missing");
    // A fixture is delivered on a call posted to the fetcher; one posted after it runs after it.
    ASSERT_TRUE(testkit::ranPostedAfter(&fetcher));
    EXPECT_EQ(fetched.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_EQ(fetcher.generation(), 0u);

    sandbox.setEnv("QUORVANE_PANEL_FIXTURES", sandbox.path("recorded/deep").toUtf8());
    sandbox.setEnv("QUORVANE_PANEL_FIXTURES_RECORD", "1");
    service.setReply("/api/panels/live", HttpReply::json("recorded-bytes"));
    fetcher.fetch("/api/panels/live?x=1");
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(Sandbox::readFile(sandbox.path("recorded/deep/panels_live_x_1.json")), "recorded-bytes");
}

TEST_F(PanelDataFetcherTest, ShotSwitchesMakeFetchANoOp) {
    sandbox.setEnv("QUORVANE_SHOT_NO_NET", "1");
    fetcher.fetch("/api/panels/x");
    EXPECT_TRUE(fetcher.runningReplies().isEmpty());
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_EQ(fetcher.generation(), 0u);
}

TEST_F(PanelDataFetcherTest, ShutdownAbortsWithoutResendOrSignal) {
    HttpReply slow = HttpReply::json("late");
    slow.delayMs = 2000;
    service.setReply("/api/panels/slow", slow);
    fetcher.fetch("/api/panels/slow");
    ASSERT_TRUE(service.waitForRequests(1));
    fetcher.shutdown();
    QTest::qWait(400); // longer than every retry delay of the test policy
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_EQ(fetched.count(), 0);
    EXPECT_EQ(failed.count(), 0);
}

TEST_F(PanelDataFetcherTest, RetryPendingAtShutdownIsNotSent) {
    service.setReply("/api/panels/x", HttpReply::withStatus(503));
    PanelDataFetcher::RetryPolicy policy = fetcher.retryPolicy();
    policy.transientBaseMs = 300;
    fetcher.setRetryPolicy(policy);
    fetcher.fetch("/api/panels/x");
    ASSERT_TRUE(service.waitForRequests(1));
    // The 503 has arrived and its retry waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetcher.runningReplies().isEmpty(); }, testkit::kMustHappenMs));
    fetcher.shutdown();
    QTest::qWait(500);
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_EQ(failed.count(), 0);
}

namespace {

int networkThreads() {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccess"))
            ++count;
    }
    return count;
}

} // namespace

// Panels share the thread's network manager, so a desk of panels runs one network thread, not
// one per panel; and a panel that goes while its request runs takes the request with it, while
// the others' requests on the same manager go on.
TEST_F(PanelDataFetcherTest, FetchersShareOneNetworkThreadAndAGoneFetcherTakesItsRequest) {
    const int before = networkThreads();
    service.setReply("/api/panels/a", HttpReply::json("{\"a\":1}"));
    HttpReply slow = HttpReply::json("late");
    slow.delayMs = 3000;
    service.setReply("/api/panels/slow", slow);
    std::vector<std::unique_ptr<PanelDataFetcher>> panels;
    std::vector<std::unique_ptr<QSignalSpy>> answers;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(std::make_unique<PanelDataFetcher>());
        answers.push_back(std::make_unique<QSignalSpy>(panels.back().get(), &PanelDataFetcher::fetched));
        panels.back()->fetch(QStringLiteral("/api/panels/a"));
    }
    for (const auto& answered : answers)
        ASSERT_TRUE(answered->count() > 0 || answered->wait(5000));
    EXPECT_LE(networkThreads() - before, 1) << "one thread for every fetcher of this thread";

    auto* gone = new PanelDataFetcher;
    gone->fetch(QStringLiteral("/api/panels/slow"));
    fetcher.fetch(QStringLiteral("/api/panels/a"));
    ASSERT_EQ(gone->runningReplies().size(), 1);
    QPointer<QNetworkReply> request = gone->runningReplies().first();
    ASSERT_TRUE(service.waitForRequests(5));
    delete gone;
    ASSERT_TRUE(fetched.count() > 0 || fetched.wait(5000)) << "the other fetcher's request went on";
    EXPECT_EQ(fetched.first().first().toByteArray(), QByteArray("{\"a\":1}"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return request.isNull();
        },
        5000))
        << "the gone fetcher's request is still there";
}

namespace {

// Holds every thread of the pool until released, so a job submitted meanwhile waits its turn:
// the test decides what happens while a body is being read, and no clock does.
struct PoolGate {
    QSemaphore open;
    std::atomic<int> waiting{0};
    PoolGate() {
        for (int i = 0; i < WorkspaceBuildService::instance().poolSize(); ++i)
            WorkspaceBuildService::instance().submit([this]() -> std::shared_ptr<void> {
                ++waiting;
                open.acquire();
                return {};
            });
    }
    bool holding() {
        return QTest::qWaitFor([this] { return waiting == WorkspaceBuildService::instance().poolSize(); }, 10000);
    }
    void release() {
        if (!released)
            open.release(WorkspaceBuildService::instance().poolSize());
        released = true;
    }
    // A test that stops early still lets the pool go.
    ~PoolGate() { release(); }
    bool released = false;
};

// A JSON document of about the given size: rows of a list under "rows".
QByteArray documentOf(qsizetype bytes, const char* marker) {
    QByteArray doc = QByteArray("{\"marker\":\"") + marker + "\",\"rows\":[";
    for (int i = 0; doc.size() < bytes; ++i)
        doc +=
            (i ? "," : "") + QByteArray("{\"i\":") + QByteArray::number(i) + ",\"v\":\"" + QByteArray(40, 'x') + "\"}";
    return doc + "]}";
}

QString markerOf(const QJsonDocument& doc) { return doc.object().value(QStringLiteral("marker")).toString(); }

} // namespace

// A body past the threshold reaches the slot with the document read on the pool beside it; a
// smaller one is parsed where the panel asks, as before. Either way replyDocument reads it.
TEST_F(PanelDataFetcherTest, ALargeBodyIsReadOnThePoolAndDeliveredWithItsDocument) {
    const QByteArray large = documentOf(PanelDataFetcher::kPoolParseBytes + 1024, "large");
    const QByteArray small = documentOf(4096, "small");
    service.setReply("/api/panels/large", HttpReply::json(large));
    service.setReply("/api/panels/small", HttpReply::json(small));
    struct Heard {
        QByteArray body;
        bool readOnThePool = false;
        QString marker;
    };
    QList<Heard> heard;
    QObject::connect(&fetcher, &PanelDataFetcher::fetched, [&heard](const QByteArray& body) {
        QJsonParseError error{};
        const QJsonDocument doc = PanelDataFetcher::replyDocument(body, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        heard.append({body, PanelDataFetcher::deliveredDocument(body).has_value(), markerOf(doc)});
    });

    fetcher.fetch("/api/panels/large");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 10000));
    fetcher.fetch("/api/panels/small");
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 10000));

    EXPECT_EQ(heard[0].body, large);
    EXPECT_TRUE(heard[0].readOnThePool);
    EXPECT_EQ(heard[0].marker, "large");
    EXPECT_EQ(heard[1].body, small);
    EXPECT_FALSE(heard[1].readOnThePool);
    EXPECT_EQ(heard[1].marker, "small");
    // Outside a delivery no body has a document read for it, not even the one just delivered.
    EXPECT_FALSE(PanelDataFetcher::deliveredDocument(heard[0].body).has_value());
    EXPECT_FALSE(fetcher.readingReply());
}

// A body still being read when the panel asks again, gives up its request or goes away is
// dropped: the panel hears only the newer answer, or nothing, and never a stale one late.
TEST_F(PanelDataFetcherTest, ABodyStillBeingReadIsDroppedByANewerRequestAbandonAndClose) {
    service.setReply("/api/panels/large", HttpReply::json(documentOf(PanelDataFetcher::kPoolParseBytes * 2, "old")));
    service.setReply("/api/panels/small", HttpReply::json(documentOf(1024, "new")));
    QSignalSpy built(&WorkspaceBuildService::instance(), &WorkspaceBuildService::built);

    struct Case {
        const char* name;
        std::function<void(PanelDataFetcher&)> meanwhile;
        const char* heard; // the marker the panel hears after the read, none when null
    };
    const Case cases[] = {
        {"a newer request", [](PanelDataFetcher& f) { f.fetch("/api/panels/small"); }, "new"},
        {"abandon", [](PanelDataFetcher& f) { f.abandon(); }, nullptr},
        {"shutdown", [](PanelDataFetcher& f) { f.shutdown(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelDataFetcher own;
        QStringList heard;
        QObject::connect(&own, &PanelDataFetcher::fetched, [&heard](const QByteArray& body) {
            heard << markerOf(PanelDataFetcher::replyDocument(body));
        });
        PoolGate gate;
        ASSERT_TRUE(gate.holding());
        own.fetch("/api/panels/large");
        ASSERT_TRUE(QTest::qWaitFor([&] { return own.readingReply(); }, 10000));
        c.meanwhile(own);
        EXPECT_FALSE(own.readingReply());
        const qsizetype jobsBefore = built.size();
        gate.release();
        // Every held job and the read itself come back; only then is nothing more to come.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return built.size() >= jobsBefore + WorkspaceBuildService::instance().poolSize() + 1; }, 10000));
        if (c.heard)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, c.heard ? QStringList{QString::fromLatin1(c.heard)} : QStringList{});
    }

    // A panel closed while its body is read: the read comes back to nobody.
    auto* closing = new PanelDataFetcher;
    bool heardAfterClose = false;
    QObject::connect(closing, &PanelDataFetcher::fetched,
                     [&heardAfterClose](const QByteArray&) { heardAfterClose = true; });
    PoolGate gate;
    ASSERT_TRUE(gate.holding());
    closing->fetch("/api/panels/large");
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing->readingReply(); }, 10000));
    delete closing;
    const qsizetype jobsBefore = built.size();
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return built.size() >= jobsBefore + WorkspaceBuildService::instance().poolSize() + 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(heardAfterClose);
}
