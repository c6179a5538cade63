// The alert webhook against a real loopback receiver (the kit's HTTP service): the address
// rule, a redirect not followed, a receiver that hangs, the bounded queue, one post open at a
// time in firing order, the address read when a post leaves, no cookie or credential ever sent, and the
// "alert.fired" payloads of a price alert, a book alert, a threshold of 0, a book at and past
// its 5 s age, a future book, an empty cache and a measured delta.
#include "Deadlines.h"
#include "EndlessHttpReceiver.h"
#include "HttpService.h"
#include "LocaleScope.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "localfeed/AlertWebhook.h"
#include "localfeed/LocalFeedRails.h"
#include "localfeed/LocalMarketCache.h"
#include "localfeed/WebhookDeliveryNotice.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpService;
using testkit::WsGateway;

namespace {

AlertEntry priceAlert(const char* id, double threshold) {
    AlertEntry e;
    e.id = QString::fromLatin1(id);
    e.symbol = QStringLiteral("ES");
    e.threshold = threshold;
    return e;
}

class AlertWebhookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(receiver.start());
        receiver.setReply(QStringLiteral("/hook"), HttpReply::withStatus(204));
        AlertWebhook::setPrefEnabled(true);
        AlertWebhook::setPrefUrl(receiver.baseUrl() + QStringLiteral("/hook"));
        hook.applyPreferences();
    }
    void TearDown() override {
        hook.shutdown();
        AlertWebhook::setPrefEnabled(false);
        hook.applyPreferences();
    }
    // Waits until nothing is queued or open.
    bool settle(int timeoutMs = testkit::kMustHappenMs) {
        return WsGateway::waitFor([&] { return hook.queuedCount() == 0 && hook.inFlightCount() == 0; }, timeoutMs);
    }

    testkit::Sandbox box;
    HttpService receiver;
    AlertWebhook& hook = AlertWebhook::instance();
};

} // namespace

TEST_F(AlertWebhookTest, OnlyPlainHttpToALiteralLoopbackAddressWithAPortIsUsed) {
    struct Case {
        const char* url;
        const char* sentence; // null: accepted
    };
    const Case cases[] = {
        {"http://127.0.0.1:9000/quorvane", nullptr},
        {"http://[::1]:9000/x", nullptr},
        {"HTTP://127.0.0.1:9000/x?y=1", nullptr},
        {"  http://127.0.0.2:9000/x  ", nullptr},
        {"", "Give me a url first, e.g. http://127.0.0.1:9000/quorvane."},
        {"http://127.0.0.1:9000/%zz", "That isn't a url I can parse."},
        {"https://127.0.0.1:9000/x",
         "Plain http only. A receiver on your own machine has no certificate I could verify, so https here would be "
         "theatre."},
        {"ftp://127.0.0.1:9000/x",
         "Plain http only. A receiver on your own machine has no certificate I could verify, so https here would be "
         "theatre."},
        {"http://user:pass@127.0.0.1:9000/x",
         "Take the username and password out of the url — I never send credentials anywhere, including to you."},
        {"http://user@127.0.0.1:9000/x",
         "Take the username and password out of the url — I never send credentials anywhere, including to you."},
        {"http:///x", "The url has no host. Point it at 127.0.0.1."},
        {"http://localhost:9000/x",
         "Use the literal address 127.0.0.1 (or ::1) rather than a hostname — a name can be re-pointed off this "
         "machine later, and your alerts would follow it."},
        {"http://198.51.100.7:9000/x", "198.51.100.7 isn't on this machine. Alert webhooks go to loopback only."},
        {"http://127.0.0.1/x", "Add the port your receiver listens on, e.g. http://127.0.0.1:9000/quorvane."},
        {"http://127.0.0.1:0/x", "Add the port your receiver listens on, e.g. http://127.0.0.1:9000/quorvane."},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("untouched");
        const bool ok = AlertWebhook::validateWebhookUrl(QString::fromUtf8(c.url), &error);
        EXPECT_EQ(ok, c.sentence == nullptr) << c.url;
        EXPECT_EQ(error, c.sentence ? QString::fromUtf8(c.sentence) : QStringLiteral("untouched")) << c.url;
    }
    // The settings store the address trimmed; an empty one refuses every fire.
    AlertWebhook::setPrefUrl(QStringLiteral("  http://127.0.0.1:9000/x \t"));
    EXPECT_EQ(AlertWebhook::prefUrl(), QStringLiteral("http://127.0.0.1:9000/x"));
    AlertWebhook::setPrefUrl(QString());
    hook.applyPreferences();
    EXPECT_EQ(hook.lastError(), QStringLiteral("Give me a url first, e.g. http://127.0.0.1:9000/quorvane."));
    hook.postAlertFired(priceAlert("a", 5000), 5000);
    EXPECT_EQ(hook.queuedCount(), 0);
}

TEST_F(AlertWebhookTest, AFiredAlertArrivesAsJsonWithNoCredentialNorCookie) {
    HttpReply first = HttpReply::withStatus(200);
    first.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "sid=abc; Path=/"));
    receiver.queueReplies(QStringLiteral("/hook"), {first, HttpReply::withStatus(200)});
    const uint64_t sent = hook.sentCount();
    hook.postAlertFired(priceAlert("one", 5000), 5000.25);
    ASSERT_TRUE(receiver.waitForRequests(1));
    ASSERT_TRUE(settle());
    hook.postAlertFired(priceAlert("two", 5000), 5000.25);
    ASSERT_TRUE(receiver.waitForRequests(2));
    ASSERT_TRUE(settle());
    EXPECT_EQ(hook.sentCount(), sent + 2);
    EXPECT_TRUE(hook.lastError().isEmpty());
    for (const auto& request : receiver.requests()) {
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("Cookie")) << "a receiver's cookie is never sent back";
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(body.value("event").toString(), QStringLiteral("alert.fired"));
        EXPECT_EQ(body.value("source").toString(), QStringLiteral("quorvane-desktop"));
        EXPECT_FALSE(request.body.contains('\n')) << "compact JSON";
    }
    // Switched off: a fire does nothing at all.
    AlertWebhook::setPrefEnabled(false);
    hook.applyPreferences();
    hook.postAlertFired(priceAlert("off", 5000), 5000.25);
    EXPECT_EQ(hook.queuedCount(), 0);
}

TEST_F(AlertWebhookTest, ARedirectIsNotFollowedAndAHangIsCutAt2s) {
    HttpReply moved = HttpReply::withStatus(302);
    moved.headers.append(std::pair<QByteArray, QByteArray>("Location", "/elsewhere"));
    receiver.setReply(QStringLiteral("/hook"), moved);
    const uint64_t failed = hook.failedCount();
    hook.postAlertFired(priceAlert("moved", 5000), 5000);
    ASSERT_TRUE(receiver.waitForRequests(1));
    ASSERT_TRUE(settle());
    EXPECT_EQ(hook.failedCount(), failed + 1);
    EXPECT_EQ(hook.lastError(), QStringLiteral("Your receiver answered 302."));
    EXPECT_TRUE(receiver.requestsFor(QStringLiteral("/elsewhere")).isEmpty());

    // A receiver that never answers: the post is cut by its own time-out, whenever that lands.
    HttpReply hang = HttpReply::withStatus(200);
    hang.delayMs = 24 * 3600 * 1000;
    receiver.setReply(QStringLiteral("/hook"), hang);
    hook.postAlertFired(priceAlert("hang", 5000), 5000);
    ASSERT_TRUE(settle()) << "the post waits for a receiver that never answers";
    EXPECT_EQ(hook.failedCount(), failed + 2);
    EXPECT_EQ(hook.lastError(), QStringLiteral("Couldn't reach your receiver — no answer within 2 s."));

    receiver.stop();
    hook.postAlertFired(priceAlert("gone", 5000), 5000);
    ASSERT_TRUE(settle());
    EXPECT_EQ(hook.failedCount(), failed + 3);
    EXPECT_TRUE(hook.lastError().startsWith(QStringLiteral("Couldn't reach your receiver — ")));
}

namespace {

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

} // namespace

// A receiver that answers 200 and then streams without end: the answer counts, the post ends
// as its status is in, so the terminal's memory does not pay for what the receiver sends. What
// its GUI thread pays is bench_localfeed's figure (BM_WebhookToAReceiver_LongestGuiGap).
TEST_F(AlertWebhookTest, AReceiverStreamingAnEndlessBodyIsCutOffAndCostsNoMemory) {
    testkit::EndlessHttpReceiver endless;
    ASSERT_TRUE(endless.listen());
    AlertWebhook::setPrefUrl(endless.url(QStringLiteral("/hook")));
    hook.applyPreferences();
    const uint64_t sent = hook.sentCount();
    const qint64 before = residentBytes();

    for (int i = 0; i < 3; ++i)
        hook.postAlertFired(priceAlert("endless", 5000), 5000);
    ASSERT_TRUE(settle());

    EXPECT_EQ(hook.sentCount(), sent + 3) << hook.lastError().toStdString();
    EXPECT_TRUE(WsGateway::waitFor([&] { return endless.closedByPeer; }, testkit::kMustHappenMs))
        << "the post hung up on the body";
    // What the receiver got out before the terminal hung up: the socket buffers, not gigabytes.
    EXPECT_LT(endless.sent, qint64(48) << 20) << endless.sent;
    EXPECT_LT(residentBytes() - before, qint64(64) << 20);
}

namespace {

// A receiver that sends its answer's status line and headers at once and then holds the rest of
// the body back for as long as the connection lasts, as a script that answers before it has
// finished writing does.
struct HeldBodyReceiver {
    QTcpServer server;
    QByteArray statusLine;
    // Called as each request's head is in, before it is answered.
    std::function<void()> onRequest;
    // Connections the terminal hung up on.
    int closedByPeer = 0;

    HeldBodyReceiver() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->setProperty("got", socket->property("got").toByteArray() + socket->readAll());
                if (socket->property("answered").toBool() || !socket->property("got").toByteArray().contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                if (onRequest)
                    onRequest();
                socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain\r\nContent-Length: 64\r\n\r\nok");
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++closedByPeer;
                socket->deleteLater();
            });
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
};

} // namespace

// The receiver's status is its answer. One that said 2xx and then kept the rest of its body back
// past the 2 s has taken the alert: it counts as delivered, not as a failure that reads "Your
// receiver answered 200."; one that said 500 the same way is still a refusal.
TEST_F(AlertWebhookTest, AnAnswerWhoseBodyIsHeldBackCountsByItsStatus) {
    struct Case {
        QByteArray statusLine;
        bool delivered;
        const char* lastError;
    };
    const Case cases[] = {
        {"200 OK", true, ""},
        {"202 Accepted", true, ""},
        {"500 Internal Server Error", false, "Your receiver answered 500."},
    };
    for (const Case& c : cases) {
        HeldBodyReceiver held;
        held.statusLine = c.statusLine;
        ASSERT_TRUE(held.listen());
        AlertWebhook::setPrefUrl(held.url(QStringLiteral("/hook")));
        hook.applyPreferences();
        const uint64_t sent = hook.sentCount(), failed = hook.failedCount();
        hook.postAlertFired(priceAlert("held", 5000), 5000);
        ASSERT_TRUE(settle()) << c.statusLine.constData();
        EXPECT_EQ(hook.sentCount(), sent + (c.delivered ? 1 : 0)) << c.statusLine.constData();
        EXPECT_EQ(hook.failedCount(), failed + (c.delivered ? 0 : 1)) << c.statusLine.constData();
        EXPECT_EQ(hook.lastError().toStdString(), c.lastError) << c.statusLine.constData();
    }
}

// Two alerts fired together at a receiver that says 200 and never finishes its body: the first
// post ends as its status comes in, and the second reaches the receiver before the first post's
// own 2 s time-out has fired, never queued behind it. The terminal hangs up on the held body
// rather than keeping the connection.
TEST_F(AlertWebhookTest, ABodyHeldOpenAfterA2xxHoldsNoLaterAlertBack) {
    HeldBodyReceiver held;
    held.statusLine = "200 OK";
    ASSERT_TRUE(held.listen());
    AlertWebhook::setPrefUrl(held.url(QStringLiteral("/hook")));
    hook.applyPreferences();
    int requests = 0;
    bool firstTimerSeen = false, firstTimedOut = false, secondBeforeFirstTimedOut = false;
    held.onRequest = [&] {
        if (++requests == 1) {
            // The first post's own time-out, running while its request is in.
            for (QTimer* timer : hook.findChildren<QTimer*>()) {
                if (!timer->isActive() || timer->interval() != AlertWebhook::kPostTimeoutMs)
                    continue;
                firstTimerSeen = true;
                QObject::connect(timer, &QTimer::timeout, &held.server, [&] { firstTimedOut = true; });
            }
        } else if (requests == 2) {
            secondBeforeFirstTimedOut = !firstTimedOut;
        }
    };
    const uint64_t sent = hook.sentCount();
    hook.postAlertFired(priceAlert("first", 5000), 5000);
    hook.postAlertFired(priceAlert("second", 5000), 5000);
    ASSERT_TRUE(WsGateway::waitFor([&] { return requests == 2; }, testkit::kMustHappenMs));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(firstTimerSeen);
    EXPECT_TRUE(secondBeforeFirstTimedOut) << "the second alert waited out the first post's time-out";
    EXPECT_EQ(hook.sentCount(), sent + 2) << hook.lastError().toStdString();
    EXPECT_TRUE(WsGateway::waitFor([&] { return held.closedByPeer == 2; }, testkit::kMustHappenMs))
        << "the terminal kept a held connection open";
}

TEST_F(AlertWebhookTest, ThirtyThreeFiresInOneTurnDropTheOldestAndLeaveOneAtATimeInOrder) {
    HttpReply slow = HttpReply::withStatus(200);
    slow.delayMs = 40;
    receiver.setReply(QStringLiteral("/hook"), slow);
    const uint64_t dropped = hook.droppedCount(), sent = hook.sentCount();
    for (int i = 0; i < 33; ++i)
        hook.postAlertFired(priceAlert(QByteArray::number(i).constData(), 5000), 5000);
    EXPECT_EQ(hook.queuedCount(), 32);
    EXPECT_EQ(hook.droppedCount(), dropped + 1);
    int most = 0;
    QObject::connect(&hook, &AlertWebhook::statusChanged, &receiver,
                     [&] { most = std::max(most, hook.inFlightCount()); });
    ASSERT_TRUE(WsGateway::waitFor(
        [&] {
            most = std::max(most, hook.inFlightCount());
            return hook.queuedCount() == 0 && hook.inFlightCount() == 0;
        },
        testkit::kMustHappenMs));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(hook.sentCount(), sent + 32);
    // In the order they were queued, the first one pushed out.
    const QList<testkit::HttpRequestRecord> got = receiver.requests();
    ASSERT_EQ(got.size(), 32);
    QStringList ids, fired;
    for (const auto& r : got)
        ids << QJsonDocument::fromJson(r.body).object().value("alert").toObject().value("id").toString();
    for (int i = 1; i <= 32; ++i)
        fired << QString::number(i);
    EXPECT_EQ(ids, fired);
}

// A receiver that takes its posts on threads of its own acts on them in the order they come in.
// Each alert of a burst reaches it only once the one fired before it has been answered: the
// first answer is slow and the second post still comes after it, not beside it.
TEST_F(AlertWebhookTest, EachPostOfABurstLeavesOnlyOnceTheOneBeforeIsAnswered) {
    HttpReply slow = HttpReply::withStatus(200);
    slow.delayMs = 300;
    receiver.queueReplies(QStringLiteral("/hook"), {slow, HttpReply::withStatus(200), HttpReply::withStatus(200)});
    for (const char* id : {"first", "second", "third"})
        hook.postAlertFired(priceAlert(id, 5000), 5000);
    ASSERT_TRUE(receiver.waitForRequests(3));
    ASSERT_TRUE(settle());
    const QList<testkit::HttpRequestRecord> got = receiver.requests();
    ASSERT_EQ(got.size(), 3);
    QStringList ids;
    for (const auto& r : got)
        ids << QJsonDocument::fromJson(r.body).object().value("alert").toObject().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"first", "second", "third"}));
    EXPECT_GE(got[1].atMs - got[0].atMs, slow.delayMs) << "the second alert reached the receiver beside the first";
}

// A receiver may take a key in its address, in the path or the query. Whatever it answers (an
// error page, a refusal, a hang), the key is in no log line and in no sentence the webhook shows.
TEST_F(AlertWebhookTest, AKeyInTheReceiversAddressIsNeverLoggedNorShown) {
    initLogging();
    const auto logged = [] {
        QFile f(QString::fromStdString(logFilePath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const qsizetype before = logged().size();
    const QString path = QStringLiteral("/hooks/pathkey7"), url = receiver.baseUrl() + path + "?key=querykey7";
    AlertWebhook::setPrefUrl(url);
    hook.applyPreferences();
    HttpReply page = HttpReply::withStatus(500);
    page.body = QByteArray(16 * 1024, 'x');
    HttpReply bigOk = HttpReply::withStatus(200);
    bigOk.body = QByteArray(16 * 1024, 'y');
    HttpReply hang = HttpReply::withStatus(200);
    hang.delayMs = 24 * 3600 * 1000;
    receiver.queueReplies(path, {page, bigOk, HttpReply::withStatus(401), hang});
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        hook.postAlertFired(priceAlert("keyed", 5000), 5000);
        ASSERT_TRUE(settle());
        shown << hook.lastError();
    }
    ASSERT_EQ(receiver.requestCount(), 4);
    const QByteArray log = logged().mid(before);
    // Each answer is told by its status alone.
    EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("Your receiver answered 500."), QString(),
                                            QStringLiteral("Your receiver answered 401.")}));
    for (const char* key : {"pathkey7", "querykey7"}) {
        EXPECT_FALSE(log.contains(key)) << key << " in the log:\n" << log.constData();
        EXPECT_FALSE(shown.join('\n').contains(QLatin1String(key))) << shown.join('\n').toStdString();
    }
}

namespace {

// The texts of the live notices titled "Alert webhook", oldest first.
QStringList webhookCards() {
    QStringList out;
    for (ToastWidget* card : ToastManager::instance().cards()) {
        QStringList texts;
        bool ours = false;
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            ours = ours || label->text() == tr_("Alert webhook");
            texts << label->text();
        }
        if (ours)
            out << texts.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

// The trader armed alerts for a receiver and left the desk. The receiver fails: one card that
// stays says why, however many alerts fire into the failure; the first post that arrives again
// says how many did not. A burst larger than the queue is told the same way.
TEST_F(AlertWebhookTest, FiredAlertsThatStopReachingTheReceiverAreToldOnceAndCountedWhenTheyArriveAgain) {
    QWidget desk;
    desk.resize(1200, 800);
    ToastManager::instance().setAnchor(&desk);
    WebhookDeliveryNotice notice(hook);
    const QStringList before = webhookCards();
    receiver.setReply(QStringLiteral("/hook"), HttpReply::withStatus(500));
    for (const char* id : {"a", "b", "c"}) {
        hook.postAlertFired(priceAlert(id, 5000), 5000);
        ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(notice.failing());
    QStringList cards = webhookCards();
    ASSERT_EQ(cards.size(), before.size() + 1) << cards.join('\n').toStdString();
    EXPECT_TRUE(cards.last().contains(QStringLiteral(
        "Fired alerts are not reaching your receiver: Your receiver answered 500. They still fire here as usual.")))
        << cards.last().toStdString();

    receiver.setReply(QStringLiteral("/hook"), HttpReply::withStatus(204));
    hook.postAlertFired(priceAlert("d", 5000), 5000);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(notice.failing());
    cards = webhookCards();
    ASSERT_EQ(cards.size(), before.size() + 2);
    EXPECT_TRUE(cards.last().contains(QStringLiteral("Fired alerts reach your receiver again. Not delivered in the meantime: 3.")))
        << cards.last().toStdString();
    // The failure's card is still up: it waits to be read.
    EXPECT_TRUE(cards.at(cards.size() - 2).contains(QStringLiteral("Your receiver answered 500.")));

    // Thirty-four at once against a healthy receiver: two are pushed out of the queue.
    for (int i = 0; i < 34; ++i)
        hook.postAlertFired(priceAlert(QByteArray::number(i).constData(), 5000), 5000);
    ASSERT_TRUE(settle());
    cards = webhookCards();
    ASSERT_EQ(cards.size(), before.size() + 4) << cards.join('\n').toStdString();
    EXPECT_TRUE(cards.at(cards.size() - 2).contains(QStringLiteral("more alerts fired at once than the 32 posts")))
        << cards.at(cards.size() - 2).toStdString();
    EXPECT_TRUE(cards.last().contains(QStringLiteral("Fired alerts reach your receiver again. Not delivered in the meantime: 2.")))
        << cards.last().toStdString();
    ToastManager::instance().setAnchor(nullptr);
}

// A receiver that stops taking the alerts is told in the desk's language, the receiver's answer
// with it; the local data server's readers keep the English sentence ("Your receiver answered
// 500." read in English inside a German card before).
TEST_F(AlertWebhookTest, TheFailureCardSaysTheReceiversAnswerInTheDesksLanguage) {
    const i18n_testing::EnglishAfterScope backToEnglish;
    QWidget desk;
    desk.resize(1200, 800);
    ToastManager::instance().setAnchor(&desk);
    receiver.setReply(QStringLiteral("/hook"), HttpReply::withStatus(500));
    for (const char* locale : {"de", "ja", "ar"}) {
        SCOPED_TRACE(locale);
        setCurrentLocale(QLatin1String(locale));
        WebhookDeliveryNotice notice(hook);
        const QStringList before = webhookCards();
        hook.postAlertFired(priceAlert(locale, 5000), 5000);
        ASSERT_TRUE(settle());
        const QStringList cards = webhookCards();
        ASSERT_EQ(cards.size(), before.size() + 1) << cards.join('\n').toStdString();
        const QString answered = tr_("Your receiver answered %1.").arg(500);
        ASSERT_NE(answered, QStringLiteral("Your receiver answered 500."));
        EXPECT_TRUE(cards.last().contains(answered)) << cards.last().toStdString();
        EXPECT_FALSE(cards.last().contains(QStringLiteral("receiver answered"))) << cards.last().toStdString();
        EXPECT_EQ(hook.lastError(), QStringLiteral("Your receiver answered 500."));
    }
    ToastManager::instance().setAnchor(nullptr);
}

TEST_F(AlertWebhookTest, TheAddressIsReadWhenThePostLeaves) {
    HttpService other;
    ASSERT_TRUE(other.start());
    other.setReply(QStringLiteral("/moved"), HttpReply::withStatus(200));
    hook.postAlertFired(priceAlert("a", 5000), 5000);
    hook.postAlertFired(priceAlert("b", 5000), 5000);
    // Changed in the same turn, before the send pass runs.
    AlertWebhook::setPrefUrl(other.baseUrl() + QStringLiteral("/moved"));
    ASSERT_TRUE(other.waitForRequests(2));
    ASSERT_TRUE(settle());
    EXPECT_EQ(receiver.requestCount(), 0);
    // A send-time address that is refused drops the body as a failure.
    const uint64_t failed = hook.failedCount();
    hook.postAlertFired(priceAlert("c", 5000), 5000);
    AlertWebhook::setPrefUrl(QStringLiteral("http://localhost:1/x"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(hook.failedCount(), failed + 1);
    EXPECT_TRUE(hook.lastError().startsWith(QStringLiteral("Use the literal address")));
    EXPECT_EQ(other.requestCount(), 2);
}

TEST(AlertWebhookPayloadTest, ThePayloadCarriesTheRuleTheTriggerAndOnlyTheTerminalsOwnOrderFlow) {
    LocalMarketCache& cache = LocalMarketCache::instance();
    cache.setEnabled(false);
    const int64_t fired = 1000000;

    // An empty cache, and no cache at all.
    cache.setEnabled(true);
    QJsonObject p = AlertWebhook::buildPayload(priceAlert("e", 5000), 5000, fired, &cache);
    QJsonObject flow = p.value("orderFlow").toObject();
    EXPECT_EQ(flow.keys(), (QStringList{"available", "reason", "symbol"}));
    EXPECT_EQ(
        flow.value("reason").toString(),
        QStringLiteral("I have no tape and no depth book for ES this session, so there is no order flow to attach."));
    EXPECT_FALSE(jsonHasKeyAnywhere(p, QStringLiteral("bidSize"), 0));
    EXPECT_FALSE(jsonHasKeyAnywhere(p, QStringLiteral("delta"), 0));
    EXPECT_EQ(AlertWebhook::buildPayload(priceAlert("e", 5000), 5000, fired, nullptr)
                  .value("orderFlow")
                  .toObject()
                  .value("reason")
                  .toString(),
              QStringLiteral("No market data was available to read when this fired."));

    // Two prints, 4 lots bought and 1 sold, and a book.
    cache.noteTrade(QStringLiteral("ES"), 5000.25, 4, true, fired - 800);
    cache.noteTrade(QStringLiteral("ES"), 5000, 1, false, fired - 300);
    cache.noteDepth(QStringLiteral("ES"), makeTestBook(5000, 0.25, 10), fired - 5000);
    AlertEntry level = priceAlert("lvl", 4999.75);
    level.note = QStringLiteral("desk note");
    p = AlertWebhook::buildPayload(level, 5001, fired, &cache);
    EXPECT_EQ(p.value("alert").toObject().value("kind").toString(), QStringLiteral("price"));
    EXPECT_EQ(p.value("alert").toObject().value("note").toString(), QStringLiteral("desk note"));
    EXPECT_EQ(p.value("alert").toObject().value("basis").toString(), QStringLiteral("last price"));
    EXPECT_EQ(p.value("trigger").toObject().value("price").toDouble(), 5001);
    EXPECT_EQ(p.value("trigger").toObject().value("threshold").toDouble(), 4999.75);
    flow = p.value("orderFlow").toObject();
    const QJsonObject tape = flow.value("tape").toObject();
    EXPECT_EQ(tape.value("delta").toDouble(), 3);
    EXPECT_EQ(tape.value("prints").toInt(), 2);
    EXPECT_EQ(tape.value("windowMs").toInteger(), 800);
    EXPECT_EQ(tape.value("lastPrintAgeMs").toInteger(), 300);
    EXPECT_EQ(tape.value("last").toDouble(), 5000);
    const QJsonObject book = flow.value("book").toObject();
    EXPECT_EQ(book.value("ageMs").toInteger(), 5000);
    EXPECT_FALSE(book.value("stale").toBool(true)) << "5000 ms is not stale";
    EXPECT_EQ(book.value("bestBid").toDouble(), 4999.75);
    EXPECT_EQ(book.value("atLevel").toObject().value("bidSize").toDouble(), 100);
    EXPECT_EQ(book.value("topOfBook").toObject().value("levelsPerSide").toInt(), 10);
    EXPECT_EQ(book.value("topOfBook").toObject().value("bidSize").toDouble(), 1045); // 100..109

    struct Age {
        int64_t bookAt;
        bool stale;
        bool disagreement;
    };
    for (const Age& a :
         {Age{fired - 5000, false, false}, Age{fired - 5001, true, false}, Age{fired + 10, true, true}}) {
        cache.noteDepth(QStringLiteral("ES"), makeTestBook(5000, 0.25, 10), a.bookAt);
        const QJsonObject b = AlertWebhook::buildPayload(level, 5001, fired, &cache)
                                  .value("orderFlow")
                                  .toObject()
                                  .value("book")
                                  .toObject();
        EXPECT_EQ(b.value("stale").toBool(), a.stale) << a.bookAt;
        EXPECT_EQ(b.value("clockDisagreement").toBool(), a.disagreement) << a.bookAt;
        EXPECT_EQ(b.value("ageMs").toInteger(), fired - a.bookAt);
    }

    // A threshold of 0 reads the ladder at the fired price; a price of 0 gives the evaluator's reason.
    p = AlertWebhook::buildPayload(priceAlert("zero", 0), 4999.75, fired, &cache);
    EXPECT_EQ(
        p.value("orderFlow").toObject().value("book").toObject().value("atLevel").toObject().value("price").toDouble(),
        4999.75);
    EXPECT_FALSE(p.value("trigger").toObject().contains("threshold"));
    p = AlertWebhook::buildPayload(priceAlert("noprice", 5000.25), 0, fired, &cache);
    EXPECT_TRUE(p.value("trigger").toObject().value("price").isNull());
    EXPECT_EQ(p.value("trigger").toObject().value("reason").toString(),
              QStringLiteral("The evaluator didn't hand me the price that tripped this one."));
    EXPECT_EQ(p.value("orderFlow")
                  .toObject()
                  .value("book")
                  .toObject()
                  .value("atLevel")
                  .toObject()
                  .value("askSize")
                  .toDouble(),
              120);

    // A multi-condition rule names no level and no threshold.
    AlertEntry multi = priceAlert("multi", 5000);
    multi.conditions.append(AlertEntry::Condition{});
    p = AlertWebhook::buildPayload(multi, 5000, fired, &cache);
    EXPECT_FALSE(p.value("trigger").toObject().contains("threshold"));
    EXPECT_TRUE(p.value("orderFlow")
                    .toObject()
                    .value("book")
                    .toObject()
                    .value("atLevel")
                    .toObject()
                    .value("reason")
                    .toString()
                    .startsWith("This is a multi-condition rule"));

    // A book alert: no price whatever was passed, its detail or the reason it has none.
    AlertEntry wall;
    wall.id = QStringLiteral("wall");
    wall.symbol = QStringLiteral("ES");
    wall.bookMetric = AlertEntry::CallWallMove;
    wall.threshold = 25;
    p = AlertWebhook::buildPayload(wall, 6400, fired, &cache);
    EXPECT_EQ(p.value("alert").toObject().value("kind").toString(), QStringLiteral("book"));
    EXPECT_TRUE(p.value("trigger").toObject().value("price").isNull());
    EXPECT_TRUE(p.value("trigger").toObject().value("detail").isNull());
    EXPECT_EQ(p.value("trigger").toObject().value("reason").toString(),
              QStringLiteral("This book alert reached me without its before/after values."));
    EXPECT_FALSE(p.value("orderFlow")
                     .toObject()
                     .value("book")
                     .toObject()
                     .value("atLevel")
                     .toObject()
                     .value("available")
                     .toBool(true));
    for (const char* key : {"account", "token", "pnl", "balance"})
        EXPECT_FALSE(jsonHasKeyAnywhere(p, QString::fromLatin1(key), 0)) << key;
    cache.setEnabled(false);
}

// Crude below zero (CL printed -37.63 in April 2020): the alert fired there goes out with the print
// that tripped it and its own line, not with "price": null and the reason that the evaluator
// handed no price, nor without its threshold. A share's 0 still means no price.
TEST(AlertWebhookPayloadTest, AnAlertFiredBelowZeroCarriesItsPriceAndItsLine) {
    const struct {
        const char* symbol;
        double threshold;
        double fired;
        bool priced;
        bool hasThreshold;
    } cases[] = {
        {"CL", -20.0, -20.5, true, true},
        {"CLM6-CLN6", -0.25, -0.3, true, true},
        {"CL", 12.5, 0.0, false, true},
        {"AAPL", 150.0, -1.0, false, true},
        {"AAPL", -5.0, 150.0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.fired));
        AlertEntry e = priceAlert("crude", c.threshold);
        e.symbol = QString::fromLatin1(c.symbol);
        e.op = AlertEntry::Below;
        const QJsonObject trigger = AlertWebhook::buildPayload(e, c.fired, 1000000, nullptr).value("trigger").toObject();
        if (c.priced) {
            EXPECT_EQ(trigger.value("price").toDouble(), c.fired);
            EXPECT_FALSE(trigger.contains("reason"));
        } else {
            EXPECT_TRUE(trigger.value("price").isNull());
            EXPECT_EQ(trigger.value("reason").toString(),
                      QStringLiteral("The evaluator didn't hand me the price that tripped this one."));
        }
        EXPECT_EQ(trigger.contains("threshold"), c.hasThreshold);
        if (c.hasThreshold)
            EXPECT_EQ(trigger.value("threshold").toDouble(), c.threshold);
    }
}
