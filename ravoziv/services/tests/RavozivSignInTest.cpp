// Browser sign-in over raw loopback sockets, the browser played by the test: the page address it
// is sent to, the callback lines it may send back, the pages each one gets, and connections that
// never send a line.
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Deadlines.h"
#include "Sandbox.h"
#include "services/RavozivSignIn.h"

using namespace quorvane;
using quorvane::testkit::kMustHappenMs;
using quorvane::testkit::Sandbox;

namespace {

struct Browser {
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;

    bool open(quint16 port) {
        socket->connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    // Sends the bytes and collects the answer until the listener closes the connection.
    QByteArray send(const QByteArray& bytes) {
        socket->write(bytes);
        socket->flush();
        QTest::qWaitFor(
            [&] {
                received += socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            3000);
        received += socket->readAll();
        return received;
    }
};

// Waits until the listener has taken this many connections: each one it takes becomes a socket
// of its own, so a tab that connected is one it holds before any later request comes in.
bool tookConnections(const RavozivSignIn& attempt, int n) {
    return QTest::qWaitFor(
        [&] { return attempt.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size() >= n; }, kMustHappenMs);
}

QByteArray get(quint16 port, const QString& target) {
    Browser b;
    if (!b.open(port))
        return "<no connection>";
    return b.send("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// A process of another account on this computer ("nobody") sends `request` to the listener
// over a plain socket. Its exit code: 0 when the listener gave it no answer, 1 when it answered,
// 2 when it could not connect, 3 when it could not become that account.
pid_t anotherAccountSends(quint16 port, const QByteArray& request) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child of a threaded process: system calls only.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        ::_exit(2);
    if (::write(fd, request.constData(), size_t(request.size())) != request.size())
        ::_exit(2);
    char answer[256];
    const ssize_t n = ::read(fd, answer, sizeof answer);
    ::_exit(n > 0 ? 1 : 0);
}

QString titleOf(const QByteArray& answer) {
    const int a = answer.indexOf("<h1>"), b = answer.indexOf("</h1>");
    return a < 0 || b < a ? QString() : QString::fromUtf8(answer.mid(a + 4, b - a - 4));
}

class RavozivSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.setEnv("QUORVANE_WEB_URL", "https://web.example.test/");
        signIn.setOpener([this](const QUrl& url) {
            opened = url;
            return true;
        });
        signIn.setMachineIdForTesting("machine-1");
    }
    QString callback(const QString& access, const QString& refresh, const QString& state,
                     const QString& extra = {}) const {
        QUrlQuery q;
        q.addQueryItem("access", QString::fromLatin1(QUrl::toPercentEncoding(access)));
        q.addQueryItem("refresh", QString::fromLatin1(QUrl::toPercentEncoding(refresh)));
        q.addQueryItem("state", state);
        return "/?" + q.toString(QUrl::FullyEncoded) + extra;
    }

    Sandbox sandbox;
    RavozivSignIn signIn;
    QUrl opened;
};

TEST_F(RavozivSignInTest, TheBrowserIsSentToTheSignInPageWithThisListenersAddress) {
    signIn.start();
    ASSERT_NE(signIn.port(), 0);
    const QUrlQuery q(opened);
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), "https://web.example.test/ravoziv-auth");
    EXPECT_EQ(q.queryItemValue("redirect", QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1").arg(signIn.port()));
    EXPECT_EQ(q.queryItemValue("state"), signIn.state());
    EXPECT_EQ(signIn.state().size(), 36);
    EXPECT_EQ(q.queryItemValue("device").size(), 64);
    EXPECT_EQ(QUrlQuery(RavozivSignIn::signInPageUrl(1, "s", QByteArray())).hasQueryItem("device"), false)
        << "no machine id, no device item";
    // Only the loopback interface listens.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::AnyIPv6, signIn.port());
    EXPECT_FALSE(probe.waitForConnected(500) && probe.peerAddress() != QHostAddress::LocalHost);
}

TEST_F(RavozivSignInTest, RequestsWithoutTokensWaitAndAWrongStateIsTurnedAwayWhileTheAttemptGoesOn) {
    signIn.setTimeoutMs(400);
    QSignalSpy ok(&signIn, &RavozivSignIn::signedIn);
    QSignalSpy failed(&signIn, &RavozivSignIn::failed);
    signIn.start();
    EXPECT_EQ(titleOf(get(signIn.port(), "/favicon.ico")), "QUORVANE RAVOZIV");
    EXPECT_EQ(titleOf(get(signIn.port(), "POST /?access=a")), "QUORVANE RAVOZIV");

    const QByteArray mismatch = get(signIn.port(), callback("acc", "ref", signIn.state().toUpper()));
    EXPECT_EQ(titleOf(mismatch), "SIGN-IN FAILED");
    EXPECT_TRUE(mismatch.contains("Security check failed."));
    EXPECT_EQ(failed.count(), 0) << "a stranger's request cannot end the trader's attempt";

    // A line of 16 385 bytes without a line feed is dropped unanswered; the attempt goes on.
    Browser flood;
    ASSERT_TRUE(flood.open(signIn.port()));
    EXPECT_TRUE(flood.send(QByteArray(RavozivSignIn::kMaxLineBytes + 1, 'x')).isEmpty());
    EXPECT_FALSE(signIn.isFinished());

    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 3000));
    EXPECT_EQ(failed.first().at(0).toString(), "Sign-in timed out. Try again.");
    EXPECT_EQ(ok.count(), 0);
}

TEST_F(RavozivSignInTest, TheRightCallbackSignsInOnceWithItsLifetime) {
    struct Case {
        const char* name;
        QString extra;
        int ttl;
    };
    const Case cases[] = {{"ttl absent", "", 0},
                          {"ttl 900", "&ttl=900", 900},
                          {"ttl text", "&ttl=soon", 0},
                          {"ttl too big", "&ttl=99999999999", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RavozivSignIn attempt;
        attempt.setOpener([](const QUrl&) { return true; });
        QSignalSpy ok(&attempt, &RavozivSignIn::signedIn);
        attempt.start();
        const quint16 port = attempt.port();
        Browser early;
        ASSERT_TRUE(early.open(port)); // a tab already connected before the callback
        ASSERT_TRUE(tookConnections(attempt, 1));
        const QByteArray answer = get(port, callback("acc.ess+tok", "re fresh", attempt.state(), c.extra));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
        EXPECT_EQ(titleOf(answer), "SIGNED IN");
        ASSERT_EQ(ok.count(), 1);
        EXPECT_EQ(ok.first().at(0).toString(), "acc.ess+tok");
        EXPECT_EQ(ok.first().at(1).toString(), "re fresh");
        EXPECT_EQ(ok.first().at(2).toInt(), c.ttl);
        const QByteArray after = early.send("GET " + callback("x", "y", attempt.state()).toUtf8() + " HTTP/1.1\r\n");
        EXPECT_TRUE(after.contains("You can close this tab.")) << after.toStdString();
        EXPECT_EQ(ok.count(), 1) << "no second sign-in";
    }
}

TEST_F(RavozivSignInTest, AnotherAccountsProcessIsNotHeardEvenWithTheRightState) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a process of a second account needs a run as root";
    QSignalSpy ok(&signIn, &RavozivSignIn::signedIn);
    QSignalSpy failed(&signIn, &RavozivSignIn::failed);
    signIn.start();
    // The state is on the browser's command line, which every account can read.
    const pid_t child = anotherAccountSends(
        signIn.port(), "GET " + callback("their.access", "their-refresh", signIn.state()).toUtf8() + " HTTP/1.1\r\n\r\n");
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, kMustHappenMs));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered; 2: no connection; 3: no second account";
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(signIn.isFinished());

    // The trader's own browser still signs in with the same attempt.
    EXPECT_EQ(titleOf(get(signIn.port(), callback("acc", "ref", signIn.state()))), "SIGNED IN");
    ASSERT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.first().at(0).toString(), "acc");
}

TEST_F(RavozivSignInTest, AnEmptyRefreshFailsAndALaterTabIsNeverToldItSignedIn) {
    QSignalSpy failed(&signIn, &RavozivSignIn::failed);
    signIn.start();
    const quint16 port = signIn.port();
    Browser late;
    ASSERT_TRUE(late.open(port));
    ASSERT_TRUE(tookConnections(signIn, 1));
    const QByteArray answer = get(port, callback("acc", "", signIn.state()));
    EXPECT_TRUE(answer.contains("The sign-in response was incomplete. Try again."));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().at(0).toString(), "missing tokens in callback");
    const QByteArray after = late.send("GET " + callback("acc", "ref", signIn.state()).toUtf8() + " HTTP/1.1\r\n");
    EXPECT_EQ(titleOf(after), "SIGN-IN FAILED");
    EXPECT_FALSE(after.contains("SIGNED IN"));
}

// A connection that never sends its request line (a program holding the port's connections
// open, a request cut off half-way) is closed unanswered at its own limit, not held for as long
// as the terminal runs; the attempt goes on, and the browser's callback still signs in.
TEST_F(RavozivSignInTest, AConnectionThatSendsNoRequestLineIsClosedAtItsLimitAndTheAttemptGoesOn) {
    signIn.setRequestLineLimitMs(300);
    QSignalSpy ok(&signIn, &RavozivSignIn::signedIn);
    signIn.start();
    const quint16 port = signIn.port();
    Browser silent, halfway;
    ASSERT_TRUE(silent.open(port));
    ASSERT_TRUE(halfway.open(port));
    halfway.socket->write("GET /?access=a&ref");
    halfway.socket->flush();
    ASSERT_TRUE(tookConnections(signIn, 2));
    for (Browser* b : {&silent, &halfway}) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return b->socket->state() == QAbstractSocket::UnconnectedState; },
                                    kMustHappenMs))
            << "a connection without a request is held open";
        EXPECT_TRUE(b->socket->readAll().isEmpty());
    }
    EXPECT_FALSE(signIn.isFinished());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return signIn.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).isEmpty(); }, kMustHappenMs));
    EXPECT_EQ(titleOf(get(port, callback("acc", "ref", signIn.state()))), "SIGNED IN");
    EXPECT_EQ(ok.count(), 1);
}

TEST_F(RavozivSignInTest, ABrowserThatCannotOpenFailsWithTheAddressToVisit) {
    signIn.setOpener([](const QUrl&) { return false; });
    QSignalSpy failed(&signIn, &RavozivSignIn::failed);
    signIn.start();
    ASSERT_EQ(failed.count(), 1);
    const QString reason = failed.first().at(0).toString();
    EXPECT_TRUE(reason.startsWith("Couldn't open your browser. Visit https://web.example.test/ravoziv-auth?redirect="));
    EXPECT_TRUE(reason.endsWith(" manually to sign in."));
}

TEST(RavozivSignInLine, CallbackLinesAreReadAsTheListenerReadsThem) {
    struct Case {
        const char* line;
        bool isGet, hasAccess;
        const char* access;
        int ttl;
    };
    const Case cases[] = {
        {"GET /?access=a%2Bb&refresh=r&state=s&ttl=5 HTTP/1.1\r", true, true, "a+b", 5},
        {"GET /?refresh=r HTTP/1.1", true, false, "", 0},
        {"get /?access=a HTTP/1.1", false, false, "", 0},
        {"GET", false, false, "", 0},
        {"", false, false, "", 0},
        {"GET  /?access=a", true, false, "", 0},
        {"GET /?access=&ttl=-3", true, true, "", -3},
    };
    for (const Case& c : cases) {
        const RavozivSignIn::Callback cb = RavozivSignIn::readRequestLine(QString::fromUtf8(c.line));
        EXPECT_EQ(cb.isGet, c.isGet) << c.line;
        EXPECT_EQ(cb.hasAccess, c.hasAccess) << c.line;
        EXPECT_EQ(cb.access, QString::fromUtf8(c.access)) << c.line;
        EXPECT_EQ(cb.ttl, c.ttl) << c.line;
    }
    const QByteArray r = RavozivSignIn::response("T", "x");
    const int body = r.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(r.contains("Content-Length: " + QByteArray::number(r.size() - body) + "\r\n"));
    EXPECT_TRUE(
        r.mid(body).startsWith("<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvane Ravoziv</title>"));
}

} // namespace
