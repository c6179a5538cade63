// The scriptable local HTTP service answers as scripted and records what it was sent.
#include "HttpService.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    qint64 elapsedMs = 0;
};

Answer get(QNetworkAccessManager& nam, const QString& url, const QByteArray& auth = {}) {
    QNetworkRequest req{QUrl(url)};
    if (!auth.isEmpty())
        req.setRawHeader("Authorization", auth);
    QElapsedTimer t;
    t.start();
    std::unique_ptr<QNetworkReply> reply(nam.get(req));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    EXPECT_TRUE(done.wait(5000));
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(), reply->readAll(),
            t.elapsed()};
}

} // namespace

TEST(HttpService, ServesScriptedRepliesAndRecordsRequests) {
    HttpService svc;
    ASSERT_TRUE(svc.start());
    svc.setReply("/api/a", HttpReply::json(R"({"a":1})"));
    svc.queueReplies("/api/q", {HttpReply::withStatus(503), HttpReply::json("second")});
    svc.setReply("/api/q?x=2", HttpReply::json("exact"));
    QNetworkAccessManager nam;

    const Answer a = get(nam, svc.baseUrl() + "/api/a?ignored=1", "Bearer t0k");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"({"a":1})");

    EXPECT_EQ(get(nam, svc.baseUrl() + "/api/q").status, 503);
    EXPECT_EQ(get(nam, svc.baseUrl() + "/api/q").body, "second");
    EXPECT_EQ(get(nam, svc.baseUrl() + "/api/q").body, "second"); // the last reply repeats
    EXPECT_EQ(get(nam, svc.baseUrl() + "/api/q?x=2").body, "exact");
    EXPECT_EQ(get(nam, svc.baseUrl() + "/nowhere").status, 404);

    const auto reqs = svc.requests();
    ASSERT_EQ(reqs.size(), 6);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].path, "/api/a");
    EXPECT_EQ(reqs[0].queryItem("ignored"), "1");
    EXPECT_EQ(reqs[0].header("authorization"), "Bearer t0k");
    EXPECT_FALSE(reqs[1].hasHeader("Authorization"));
    EXPECT_EQ(svc.requestsFor("/api/q").size(), 4);
}

TEST(HttpService, DelaysDropsAndRefuses) {
    HttpService svc;
    ASSERT_TRUE(svc.start());
    HttpReply slow = HttpReply::json("late");
    slow.delayMs = 150;
    svc.setReply("/slow", slow);
    HttpReply drop;
    drop.dropConnection = true;
    svc.setReply("/drop", drop);
    svc.setHandler("/echo", [](const auto& r) { return HttpReply::json(r.queryItem("v").toUtf8()); });
    QNetworkAccessManager nam;

    const Answer s = get(nam, svc.baseUrl() + "/slow");
    EXPECT_EQ(s.body, "late");
    EXPECT_GE(s.elapsedMs, 140);
    EXPECT_NE(get(nam, svc.baseUrl() + "/drop").error, QNetworkReply::NoError);
    EXPECT_EQ(get(nam, svc.baseUrl() + "/echo?v=hello").body, "hello");

    const quint16 port = svc.port();
    svc.stop();
    EXPECT_EQ(get(nam, svc.baseUrl() + "/echo").error, QNetworkReply::ConnectionRefusedError);
    ASSERT_TRUE(svc.start(port)); // the same address answers again
    EXPECT_EQ(get(nam, svc.baseUrl() + "/echo?v=back").body, "back");
}

// An answer made on the service's worker holds up neither the answers after it nor the test's
// thread: the plain answer comes while the computed one is still being made, which then comes
// whole once it is.
TEST(HttpService, AComputedAnswerHoldsUpNeitherOtherAnswersNorTheTestsThread) {
    HttpService svc;
    ASSERT_TRUE(svc.start());
    std::atomic<bool> release{false};
    std::atomic<bool> onThisThread{false};
    const Qt::HANDLE testThread = QThread::currentThreadId();
    svc.setHandler("/slow", [&](const quorvane::testkit::HttpRequestRecord&) {
        HttpReply reply;
        reply.computed = [&] {
            onThisThread = QThread::currentThreadId() == testThread;
            while (!release.load())
                QThread::yieldCurrentThread();
            return HttpReply::json("made");
        };
        return reply;
    });
    svc.setReply("/fast", HttpReply::json("plain"));
    QNetworkAccessManager nam;
    std::unique_ptr<QNetworkReply> slow(nam.get(QNetworkRequest(QUrl(svc.baseUrl() + "/slow"))));
    ASSERT_TRUE(svc.waitForRequests(1));
    EXPECT_EQ(get(nam, svc.baseUrl() + "/fast").body, "plain");
    EXPECT_FALSE(slow->isFinished());
    release = true;
    QSignalSpy done(slow.get(), &QNetworkReply::finished);
    ASSERT_TRUE(slow->isFinished() || done.wait(60000));
    EXPECT_EQ(slow->readAll(), "made");
    EXPECT_FALSE(onThisThread.load());
}
