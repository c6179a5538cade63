// The scriptable local HTTP service answers as scripted and records what it was sent.
#include "HttpService.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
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

// The answers read off one connection, each as its Connection header and body.
struct OnTheWire {
    QList<QByteArray> connection;
    QList<QByteArray> bodies;
};

// Reads whole answers off the socket until `count` have come, or the server has closed it.
OnTheWire readAnswers(QTcpSocket& socket, int count) {
    OnTheWire out;
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (out.bodies.size() < count && t.elapsed() < 10000) {
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        qsizetype length = -1;
        QByteArray connection;
        if (headEnd >= 0) {
            for (const QByteArray& line : buf.left(headEnd).split('\n')) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("content-length:"))
                    length = lower.mid(15).trimmed().toLongLong();
                if (lower.startsWith("connection:"))
                    connection = lower.mid(11).trimmed();
            }
        }
        if (headEnd >= 0 && length >= 0 && buf.size() >= headEnd + 4 + length) {
            out.connection.append(connection);
            out.bodies.append(buf.mid(headEnd + 4, length));
            buf.remove(0, headEnd + 4 + length);
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        // The service answers from this thread's loop: turn it until bytes come or the server
        // closes.
        (void)QTest::qWaitFor(
            [&] { return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState; }, 100);
        buf += socket.readAll();
    }
    return out;
}

} // namespace

// A connection stays open for the client's next request as a real HTTP/1.1 service keeps it, and
// the requests sent on it at once are answered one after another in the order they came, however
// long each takes to make; it closes after an answer when the client asks it to, or speaks
// HTTP/1.0 without asking to keep it. A client that asks one request after another uses one
// connection for all of them.
TEST(HttpService, RequestsOnOneConnectionAreAnsweredInTheirOrderAndItStaysOpenUnlessAskedToClose) {
    HttpService svc;
    ASSERT_TRUE(svc.start());
    HttpReply slow = HttpReply::json("slow");
    slow.delayMs = 120;
    svc.setReply("/slow", slow);
    svc.setHandler("/made", [](const quorvane::testkit::HttpRequestRecord&) {
        HttpReply reply;
        reply.computed = [] { return HttpReply::json("made"); };
        return reply;
    });
    svc.setHandler("/echo", [](const auto& r) { return HttpReply::json(r.queryItem("v").toUtf8()); });

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, svc.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Two sent at once, and a third once the service has the first in hand.
    socket.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /made HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(svc.waitForRequests(1));
    socket.write("GET /echo?v=fast HTTP/1.1\r\nHost: x\r\n\r\n");
    const OnTheWire first = readAnswers(socket, 3);
    EXPECT_EQ(first.bodies, (QList<QByteArray>{"slow", "made", "fast"}));
    EXPECT_EQ(first.connection, (QList<QByteArray>{"keep-alive", "keep-alive", "keep-alive"}));
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);

    struct Ending {
        const char* name;
        QByteArray request;
        QByteArray connection; // the answer's Connection header
        bool closed;           // the service closed the connection after it
    };
    const Ending endings[] = {
        {"HTTP/1.1", "GET /echo?v=a HTTP/1.1\r\nHost: x\r\n\r\n", "keep-alive", false},
        {"HTTP/1.0 asking to keep", "GET /echo?v=a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "keep-alive",
         false},
        {"HTTP/1.1 asking to close", "GET /echo?v=a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "close",
         true},
        {"HTTP/1.0", "GET /echo?v=a HTTP/1.0\r\n\r\n", "close", true},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, svc.port());
        ASSERT_TRUE(client.waitForConnected(5000));
        // Sent twice at once: a connection that closes answers the first alone.
        client.write(e.request + e.request);
        const OnTheWire answers = readAnswers(client, 2);
        ASSERT_FALSE(answers.bodies.isEmpty());
        EXPECT_EQ(answers.bodies.first(), "a");
        EXPECT_EQ(answers.connection.first(), e.connection);
        EXPECT_EQ(answers.bodies.size(), e.closed ? 1 : 2);
        if (e.closed) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
        } else {
            EXPECT_EQ(client.state(), QAbstractSocket::ConnectedState);
        }
    }

    // The terminal's kind of client: one request after another, on one connection.
    HttpService own;
    ASSERT_TRUE(own.start());
    own.setHandler("/echo", [](const auto& r) { return HttpReply::json(r.queryItem("v").toUtf8()); });
    QNetworkAccessManager nam;
    for (const char* v : {"1", "2", "3", "4", "5"})
        EXPECT_EQ(get(nam, own.baseUrl() + "/echo?v=" + v).body, v);
    EXPECT_EQ(own.connectionsAccepted(), 1);
}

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
