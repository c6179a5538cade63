// The read-only loopback feed over raw sockets, as another program on the machine meets it: the
// Host rule, the read-only verbs, the request-line rules, the routes and their 404, HEAD, the
// rate cap, the head's size and line caps, the connection cap, the head deadline for silent and
// trickling clients, the status line for refused and taken ports, and curl with jq.
#include "LocalFeedClient.h"
#include "Sandbox.h"
#include "localfeed/LocalDataServer.h"
#include "localfeed/LocalMarketCache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <list>

using namespace quorvane;
using namespace quorvane::feedtest;

namespace {

// Drives the process-wide LocalDataServer over real loopback sockets, with the server and the test
// sharing one event loop. The fixture stores the preferences, applies them so that the server
// listens on a free port, and hands it a clock that only the test moves. Most tests build request
// bytes, pass them to ask() and check the parsed Answer; those that control timing or hold
// connections open use exchange() or RawClient directly. The server and the market cache are
// singletons, so TearDown switches both off to keep one test's state out of the next.
class LocalDataServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each request moves the server's clock a whole second on, so no test but the rate
        // test meets the rate cap.
        server.setClock([this] { return clockMs; });
        LocalDataServer::setPrefEnabled(true);
        LocalDataServer::setPrefPort(freePort());
        // The setters only store the values; the server reads them here, so both have to be stored
        // first.
        server.applyPreferences();
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so no
        // test goes on with port 0.
        ASSERT_TRUE(server.isListening()) << server.statusLine().toStdString();
        port = server.port();
    }
    void TearDown() override {
        LocalDataServer::setPrefEnabled(false);
        server.applyPreferences();
        // The clock lambda captures this fixture and the server outlives it, so the lambda has to
        // go before the fixture is destroyed.
        server.setClock(nullptr);
        LocalMarketCache::instance().setEnabled(false);
    }
    // Moves the clock before sending, so the request opens a new rate window. Tests of the rate
    // cap call exchange() and move clockMs themselves.
    Answer ask(const QByteArray& bytes) {
        clockMs += 1000;
        return exchange(port, bytes);
    }
    // Puts the host in as given, port and all, so a test can send a wrong or empty one; get()
    // always writes the right one.
    QByteArray getWithHost(const QByteArray& host, const QByteArray& target = "/") {
        return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    }
    // A body that is not a JSON object gives an empty object, so a bad reply fails the value
    // comparison that follows.
    static QJsonObject json(const Answer& a) { return QJsonDocument::fromJson(a.body).object(); }

    // Members are initialised in declaration order, so the sandbox exists before this fixture asks
    // for the server instance.
    testkit::Sandbox box;
    LocalDataServer& server = LocalDataServer::instance();
    // In milliseconds. The server reads it through the lambda from SetUp, so its time stands still
    // until a test changes this.
    int64_t clockMs = 1765900800000;
    quint16 port = 0;
};

} // namespace

TEST_F(LocalDataServerTest, TheHostMustBeLoopbackOnTheBoundPortAndSaidOnce) {
    const QByteArray p = QByteArray::number(port);
    struct Case {
        QByteArray host;
        int status;
    };
    // One Host header that names the wrong place gives 421; no Host header, or two of them, gives
    // 400 further down. The port is part of the rule: a missing port, the next port up, a
    // bracketed address with no colon before the port, and a port with a plus sign, which a
    // lenient number parser would take, are all refused.
    const Case cases[] = {
        {"127.0.0.1:" + p, 200},      {"localhost:" + p, 200},       {"LocalHost:" + p, 200},
        {"[::1]:" + p, 200},          {"127.0.0.1", 421},            {"127.0.0.1:" + QByteArray::number(port + 1), 421},
        {"10.0.0.5:" + p, 421},       {"rebind.example.com:" + p, 421}, {"", 421},
        {"[::1]" + p, 421},           {"127.0.0.1:+" + p, 421},
    };
    for (const Case& c : cases) {
        const Answer a = ask(getWithHost(c.host));
        EXPECT_EQ(a.status, c.status) << c.host.constData();
        if (c.status == 421)
            EXPECT_EQ(json(a).value("error").toString(),
                      QStringLiteral("This feed only answers requests addressed to 127.0.0.1 on its own port."));
        else
            EXPECT_EQ(json(a).value("server").toString(), QStringLiteral("quorvane-desktop-local-feed"));
    }
    const Answer none = ask("GET / HTTP/1.1\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(none.status, 400);
    EXPECT_EQ(json(none).value("error").toString(), QStringLiteral("No Host header."));
    // Both values are valid and only the case of the name differs, so it is the repetition that is
    // refused, and header names are matched without regard to case.
    const Answer twice = ask("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nhost: 127.0.0.1:" + p + "\r\n\r\n");
    EXPECT_EQ(twice.status, 400);
    EXPECT_EQ(json(twice).value("error").toString(), QStringLiteral("More than one Host header."));
}

TEST_F(LocalDataServerTest, OnlyGetAndHeadAreAnsweredAndRequestLinesFollowTheirRules) {
    const Answer post = ask(get("/quotes", port, "POST"));
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.header("Allow"), QByteArray("GET, HEAD"));
    EXPECT_EQ(json(post).value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(json(post).value("error").toString(),
              QStringLiteral("This feed is read-only. It answers GET and HEAD and nothing else."));
    // A verb made of letters is well formed and gets 405, with its name in upper case in the
    // reply. A verb with a digit or a hyphen, like G3T below, is a malformed line and gets 400.
    const Answer lower = ask(get("/", port, "delete"));
    EXPECT_EQ(lower.status, 405);
    EXPECT_EQ(json(lower).value("method").toString(), QStringLiteral("DELETE"));

    // Starts with the line break that ends the request line, so each case below holds the bare
    // line only.
    const QByteArray host = "\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
    struct Case {
        QByteArray line;
        int status;
    };
    // The target has to be a path: a full URL and a lone * are refused, and so are parent steps,
    // whether plain or percent-encoded with hex digits in either case. The last two cases show
    // what is tolerated: a line without a version, and extra spaces between the parts.
    const Case cases[] = {
        {"G3T / HTTP/1.1", 400},
        {"GET-X / HTTP/1.1", 400},
        {"GET http://example.com/quotes HTTP/1.1", 400},
        {"GET * HTTP/1.1", 400},
        {"GET /../etc/passwd HTTP/1.1", 400},
        {"GET /%2e%2e/secrets HTTP/1.1", 400},
        {"GET /%2E%2E HTTP/1.1", 400},
        {"GET /quotes GOPHER/1.0", 400},
        {"GET", 400},
        {"GET /", 200},
        {"GET  /   HTTP/1.0", 200},
    };
    for (const Case& c : cases) {
        const Answer a = ask(c.line + host);
        EXPECT_EQ(a.status, c.status) << c.line.constData();
        if (c.status == 400)
            EXPECT_EQ(json(a).value("error").toString(), QStringLiteral("malformed request line"));
    }
    EXPECT_EQ(ask("\r\n\r\n").status, 400) << "an empty head";
}

TEST_F(LocalDataServerTest, RoutesReachTheirFeedOrListTheFeedsThereAre) {
    LocalMarketCache::instance().setEnabled(true);
    LocalMarketCache::instance().noteTrade(QStringLiteral("ES"), 5000, 2, true, clockMs);
    // Doubled slashes, a trailing slash and a query string do not change which feed is meant. The
    // case of the name does, and /health does not accept a trailing slash, as the requests after
    // the loop show.
    for (const QByteArray target : {"/quotes", "//quotes", "/quotes/?x=1", "/quotes/"}) {
        const Answer a = ask(get(target, port));
        EXPECT_EQ(a.status, 200) << target.constData();
        EXPECT_EQ(json(a).value("feed").toString(), QStringLiteral("quotes")) << target.constData();
        EXPECT_EQ(json(a).value("data").toArray().at(0).toObject().value("symbol").toString(), QStringLiteral("ES"));
    }
    const Answer upper = ask(get("/Quotes", port));
    EXPECT_EQ(upper.status, 404);
    EXPECT_EQ(json(upper).value("error").toString(), QStringLiteral("There is no feed called \"Quotes\"."));
    EXPECT_TRUE(json(upper).value("feeds").toArray().contains(QStringLiteral("quotes")));
    EXPECT_EQ(ask(get("/health/", port)).status, 404);
    const Answer health = ask(get("/health", port));
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(json(health).value("port").toInt(), port);
    EXPECT_TRUE(json(health).value("alertWebhook").toObject().contains("queued"));
    const Answer index = ask(get("/", port));
    // The key "feeds" has two shapes: the 404 document lists bare names, while the index lists
    // objects with a path and a stale time.
    const QJsonArray feeds = json(index).value("feeds").toArray();
    bool listed = false;
    for (const QJsonValue& f : feeds)
        listed = listed || (f.toObject().value("path") == QStringLiteral("/quotes") &&
                            f.toObject().value("staleAfterMs").toInt() == 15000);
    EXPECT_TRUE(listed);
    EXPECT_EQ(index.header("Cache-Control"), QByteArray("no-store"));
    EXPECT_EQ(index.header("Connection"), QByteArray("close"));
    EXPECT_EQ(index.header("X-Content-Type-Options"), QByteArray("nosniff"));
    // The client reads until the server closes, so the body's size is what really arrived;
    // equality rules out both a cut body and extra bytes.
    EXPECT_EQ(index.header("Content-Length").toInt(), index.body.size());
}

TEST_F(LocalDataServerTest, HeadSaysWhatGetWouldSendWithoutTheBody) {
    LocalMarketCache::instance().setEnabled(true);
    LocalMarketCache::instance().noteTrade(QStringLiteral("ES"), 5000, 2, true, clockMs);
    for (const QByteArray target : {"/", "/quotes", "/nothing"}) {
        const Answer g = ask(get(target, port));
        const Answer h = ask(get(target, port, "HEAD"));
        EXPECT_EQ(h.status, g.status) << target.constData();
        EXPECT_TRUE(h.body.isEmpty()) << target.constData();
        // The documents hold the request's time; the length of the same document is the same.
        EXPECT_EQ(h.header("Content-Length"), g.header("Content-Length")) << target.constData();
    }
    // A request refused before any route is chosen follows the HEAD rule too: the error's length
    // is announced but its text is not sent.
    const Answer noHost = ask("HEAD / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(noHost.status, 400);
    EXPECT_TRUE(noHost.body.isEmpty());
    EXPECT_GT(noHost.header("Content-Length").toInt(), 0);
}

TEST_F(LocalDataServerTest, TheTwentyFirstRequestOfASecondIsToldToWait) {
    // Taken as a baseline, so the check below counts only the refusals made in this test.
    const uint64_t refusedBefore = server.refused();
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(exchange(port, get("/", port)).status, 200) << i;
    // exchange() leaves the clock alone, so this request falls in the same window as the 20 before
    // it.
    const Answer slow = exchange(port, get("/", port));
    EXPECT_EQ(slow.status, 429);
    EXPECT_EQ(slow.header("Retry-After"), QByteArray("1"));
    EXPECT_EQ(json(slow).value("limitPerSecond").toInt(), 20);
    EXPECT_TRUE(slow.body.startsWith("{\"error\":\"Slow down"));
    const Answer slowHead = exchange(port, get("/", port, "HEAD"));
    EXPECT_EQ(slowHead.status, 429);
    EXPECT_TRUE(slowHead.body.isEmpty());
    // The refused GET and the refused HEAD count one each.
    EXPECT_EQ(server.refused(), refusedBefore + 2);
    // Refused requests do not extend the window: 999 ms on it is still closed, 1000 ms opens it.
    clockMs += 999;
    EXPECT_EQ(exchange(port, get("/", port)).status, 429);
    clockMs += 1;
    EXPECT_EQ(exchange(port, get("/", port)).status, 200);
    // A clock that went back opens a new window too.
    for (int i = 0; i < 19; ++i)
        ASSERT_EQ(exchange(port, get("/", port)).status, 200);
    // The request that reopened the window and the 19 after it make 20, so with the clock left
    // alone the next one would get 429.
    clockMs -= 5000;
    EXPECT_EQ(exchange(port, get("/", port)).status, 200);
}

TEST_F(LocalDataServerTest, OversizedHeadsAreRefusedOrCut) {
    QByteArray forty = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (int i = 0; i < 38; ++i)
        forty += "X-Pad-" + QByteArray::number(i) + ": 1\r\n";
    // The request line counts towards the cap: 1 request line, 1 Host line and 38 padding lines
    // make exactly 40. The X-Last line below is the 41st.
    EXPECT_EQ(ask(forty + "\r\n").status, 200) << "40 lines";
    const Answer many = ask(forty + "X-Last: 1\r\n\r\n");
    EXPECT_EQ(many.status, 431);
    EXPECT_EQ(json(many).value("error").toString(), QStringLiteral("too many header lines"));

    const uint64_t refused = server.refused();
    const QByteArray start = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nX-Long: ";
    // One byte over the cap of 8192 and no blank line yet, so the head has outgrown its limit
    // before it ended. The server closes without writing a status.
    const QByteArray cut = start + QByteArray(8193 - start.size(), 'a');
    ASSERT_EQ(cut.size(), 8193);
    const Answer over = ask(cut);
    EXPECT_TRUE(over.closed);
    EXPECT_FALSE(over.answered);
    // A blank line inside does not save a head that grew past the cap in one read.
    const Answer withBlank = ask(start + "x\r\n\r\n" + QByteArray(9000, 'b'));
    EXPECT_FALSE(withBlank.answered);
    // Heads that are cut off count as refused even though no reply was written.
    EXPECT_EQ(server.refused(), refused + 2);
    // The 4 taken off leave room for the closing blank line, so the whole request is 8192 bytes.
    // The cap therefore includes those four bytes and is itself still allowed.
    const QByteArray fits = start + QByteArray(8192 - start.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(fits.size(), 8192);
    EXPECT_EQ(ask(fits).status, 200);
}

TEST_F(LocalDataServerTest, ANinthConnectionIsClosedAtOnce) {
    // RawClient's readyRead handler captures its own address, so the clients must not move once
    // started; a list leaves its elements in place as it grows.
    std::list<RawClient> open;
    for (int i = 0; i < 8; ++i) {
        open.emplace_back();
        ASSERT_TRUE(open.back().connectTo(port));
    }
    // A client can see itself connected before the server has accepted it, so the test waits for
    // the server's own count before it tries a ninth.
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return server.openConnections() == 8; }, 5000));
    const uint64_t refused = server.refused();
    // The server may close it before this side has seen it connected.
    RawClient ninth;
    ninth.start(port);
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return server.refused() == refused + 1; }, 3000));
    ASSERT_TRUE(ninth.waitClosed(3000));
    EXPECT_FALSE(ninth.answer().answered);
    EXPECT_EQ(server.openConnections(), 8);
    // The eight are still served.
    open.front().send(get("/", port));
    ASSERT_TRUE(open.front().waitClosed());
    EXPECT_EQ(open.front().answer().status, 200);
}

TEST_F(LocalDataServerTest, SilentAndTricklingClientsLoseTheirSlotWhenTheHeadIsNotDoneIn5s) {
    RawClient silent, trickling;
    ASSERT_TRUE(silent.connectTo(port));
    ASSERT_TRUE(trickling.connectTo(port));
    // One byte every 250 ms: forty bytes would take ten seconds, and no byte may buy more time.
    const QByteArray head = get("/", port);
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        // The modulo repeats the first eight bytes, "GET / HT", so no line break is ever sent and
        // the head cannot complete.
        if (!trickling.closed() && sent < 40)
            trickling.send(head.mid(sent++ % 8, 1));
    });
    drip.start(250);
    ASSERT_TRUE(silent.waitClosed(9000));
    ASSERT_TRUE(trickling.waitClosed(9000));
    drip.stop();
    // At 250 ms a byte, a deadline of 5 s cuts the trickle after about 20 bytes. If each byte
    // renewed the deadline, all forty would go out. clockMs does not move in this test, so the
    // deadline runs on real time.
    EXPECT_LT(sent, 40) << "the trickle was cut before it ran out";
    EXPECT_FALSE(silent.answer().answered);
    EXPECT_FALSE(trickling.answer().answered);
    EXPECT_TRUE(testkit::WsGateway::waitFor([&] { return server.openConnections() == 0; }, 3000));
}

TEST_F(LocalDataServerTest, TheStatusLineSaysWhatHoldsForEachPort) {
    // Each count in its own number: "1 feed", "0 requests".
    const qsizetype feeds = server.feedNames().size();
    EXPECT_EQ(server.statusLine().toStdString(),
              QStringLiteral("Serving read-only JSON on http://127.0.0.1:%1 — %2, 0 requests answered. Any "
                             "program of any account on this machine can read it.")
                  .arg(port)
                  .arg(feeds == 1 ? QStringLiteral("1 feed") : QStringLiteral("%1 feeds").arg(feeds))
                  .toStdString());
    QSignalSpy changed(&server, &LocalDataServer::statusChanged);
    server.applyPreferences(); // the same settings again
    // Applying unchanged settings neither signals a change nor moves the server to another port.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(server.port(), port);

    // The preference keeps the number as it was entered. Squeezed into 16 bits, 65536 would become
    // 0 and 70000 would become 4464, and the message would name the wrong port.
    for (const int bad : {80, 70000, 0, 1023, 65536}) {
        LocalDataServer::setPrefPort(bad);
        server.applyPreferences();
        EXPECT_FALSE(server.isListening()) << bad;
        EXPECT_EQ(server.statusLine(),
                  QStringLiteral("Port %1 isn't one I'll bind. Pick something between 1024 and 65535.").arg(bad));
    }
    // Port 0 lets the system pick a port, and this socket holds it until the test ends, so the
    // server's own attempt to bind it has to fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    LocalDataServer::setPrefPort(taken.serverPort());
    server.applyPreferences();
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(server.statusLine().startsWith(QStringLiteral("I couldn't open 127.0.0.1:%1 — ").arg(taken.serverPort())))
        << server.statusLine().toStdString();
    EXPECT_TRUE(server.statusLine().endsWith(QStringLiteral(". Something else is probably on that port; pick another one.")));
    LocalDataServer::setPrefEnabled(false);
    server.applyPreferences();
    EXPECT_EQ(server.statusLine(), QStringLiteral("Off. Nothing is listening."));
    EXPECT_TRUE(server.baseUrl().isEmpty());
}

TEST_F(LocalDataServerTest, CountersStartAgainWithEachListen) {
    ask(get("/", port));
    ask(get("/", port, "POST"));
    EXPECT_EQ(server.served(), 1u);
    EXPECT_EQ(server.refused(), 1u);
    const QJsonObject health = json(ask(get("/health", port)));
    // The health document counts the request that fetched it: the index request and this one make
    // 2.
    EXPECT_EQ(health.value("served").toInt(), 2);
    EXPECT_EQ(health.value("refused").toInt(), 1);
    // A different port forces a new listen; applying the same settings again would leave the
    // counters running.
    LocalDataServer::setPrefPort(freePort());
    server.applyPreferences();
    ASSERT_TRUE(server.isListening());
    EXPECT_EQ(server.served(), 0u);
    EXPECT_EQ(server.refused(), 0u);
}

TEST_F(LocalDataServerTest, CurlAndJqReadTheIndexHealthAndQuotes) {
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    if (curl.isEmpty() || jq.isEmpty())
        GTEST_SKIP() << "curl or jq is not installed";
    LocalMarketCache::instance().setEnabled(true);
    LocalMarketCache::instance().noteTrade(QStringLiteral("ES"), 5000.25, 3, true, clockMs);
    // The server answers on this thread: the programs run while the event loop turns.
    const auto run = [](const QString& program, const QStringList& args, const QByteArray& input) {
        QProcess p;
        p.start(program, args);
        p.write(input);
        // Gives the program the end of its input, which jq waits for before it can finish.
        p.closeWriteChannel();
        // A blocking wait on the process would stop the event loop, and the server could not
        // answer curl. A program that fails to start also ends up as NotRunning, and its empty
        // output then fails the comparison.
        testkit::WsGateway::waitFor([&] { return p.state() == QProcess::NotRunning; }, 15000);
        return p.readAllStandardOutput().trimmed();
    };
    const QString base = server.baseUrl();
    const auto fetch = [&](const char* path) {
        // curl does not go through ask(), so the clock is moved here to stay clear of the rate
        // cap.
        clockMs += 1000;
        // The * turns off any proxy set in the environment, which would otherwise be asked for the
        // loopback address.
        return run(curl, {QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"), base + path}, {});
    };
    EXPECT_EQ(run(jq, {QStringLiteral("-r"), QStringLiteral(".server")}, fetch("/")),
              QByteArray("quorvane-desktop-local-feed"));
    EXPECT_EQ(run(jq, {QStringLiteral("-r"), QStringLiteral(".readOnly")}, fetch("/health")), QByteArray("true"));
    // jq does not join a string and a number with +, hence tostring on the price.
    EXPECT_EQ(run(jq, {QStringLiteral("-r"), QStringLiteral(".data[0].symbol + \" \" + (.data[0].last|tostring)")},
                  fetch("/quotes")),
              QByteArray("ES 5000.25"));
}
