// The one reader of network replies against a loopback service: a body is refused the moment it
// passes its cap (announced, or found while it streams) or its deadline, one of exactly the cap
// is handed over whole, a trickle is put together whole, a parse runs on the reader's pool (an
// error page's too), and a taker that went away or dropped its reply hears nothing.
#include "services/ReplyReader.h"

#include "HttpService.h"
#include "HttpServiceThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpService;

namespace {

constexpr qint64 kCap = 1 << 20;

// What the kernel may hold of a loopback stream the taker does not read: the receiving socket's
// largest buffer and the sending one's (Linux tunes both up to these as the flow runs; elsewhere
// the usual defaults' order).
qint64 kernelBufferedAtMost() {
    const auto largestOf = [](const char* path, qint64 otherwise) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            return otherwise;
        const QList<QByteArray> fields = f.readAll().simplified().split(' ');
        bool ok = false;
        const qint64 largest = fields.isEmpty() ? 0 : fields.last().toLongLong(&ok);
        return ok && largest > 0 ? largest : otherwise;
    };
    return largestOf("/proc/sys/net/ipv4/tcp_rmem", 8 * kCap) + largestOf("/proc/sys/net/ipv4/tcp_wmem", 4 * kCap);
}
const QByteArray kPattern(1024, 'x');

class ReplyReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    QNetworkReply* get(const QString& path) { return manager.get(QNetworkRequest(QUrl(service.baseUrl() + path))); }
    // Reads a path through the reader and waits for its end.
    std::optional<ReplyEnd> readPath(const QString& path, ReplyBounds bounds) {
        std::optional<ReplyEnd> heard;
        replyreader::read(
            get(path), ReplyKind::PanelReply, &context, [&heard](const ReplyEnd& end) { heard = end; }, bounds);
        if (!QTest::qWaitFor([&] { return heard.has_value(); }, 20000))
            return std::nullopt;
        return heard;
    }

    HttpService service;
    QNetworkAccessManager manager;
    QObject context;
};

HttpReply trickle(qint64 bytes, int everyMs) {
    HttpReply r = HttpReply::generated("[", kPattern, bytes, "]");
    r.trickleMs = everyMs;
    r.sliceBytes = kPattern.size();
    return r;
}

} // namespace

// What each shape of body comes to under a 1 MB cap: refused or handed over whole, and for a
// refusal, how little of what the service offered left it.
TEST_F(ReplyReaderTest, EachBodyIsRefusedPastItsBoundsOrHandedOverWhole) {
    HttpReply announced = HttpReply::generated({}, kPattern, 64 * kCap);
    announced.announceLength = true;
    struct Case {
        const char* name;
        HttpReply reply;
        ReplyBounds bounds;
        const char* refusal;   // null: handed over whole
        qint64 deliveredBytes; // when handed over
    };
    const Case cases[] = {
        {"announced past the cap", announced, {kCap}, "reply too large (over 1 MB)", 0},
        {"endless without a length", HttpReply::generated({}, kPattern, -1), {kCap}, "reply too large (over 1 MB)", 0},
        {"exactly the cap", HttpReply::generated({}, kPattern, kCap), {kCap}, nullptr, kCap},
        {"trickling to its end", trickle(24 * kPattern.size(), 5), {kCap}, nullptr, 24 * kPattern.size() + 2},
        {"trickling without end", trickle(-1, 20), {kCap, 1000}, "reply too slow (not complete within 1 s)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QStringLiteral("/body/%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-'));
        service.setReply(path, c.reply);
        const qint64 sentBefore = service.generatedBytesSent();
        const std::optional<ReplyEnd> end = readPath(path, c.bounds);
        ASSERT_TRUE(end.has_value());
        if (!c.refusal) {
            EXPECT_TRUE(end->ok()) << end->errorText.toStdString();
            EXPECT_EQ(end->body.size(), c.deliveredBytes);
            EXPECT_EQ(end->httpStatus, 200);
            continue;
        }
        EXPECT_TRUE(end->refused);
        EXPECT_FALSE(end->ok());
        EXPECT_EQ(end->errorText.toStdString(), c.refusal);
        EXPECT_TRUE(end->body.isEmpty()) << "a refused body is not handed on";
        EXPECT_EQ(end->httpStatus, 200) << "the status the answer came with";
        // The reader hung up near the cap: what left the service is the cap and the socket
        // buffers, not the 64 MB (or the endless stream) on offer.
        QCoreApplication::processEvents();
        EXPECT_LT(service.generatedBytesSent() - sentBefore, 24 * kCap);
    }
    EXPECT_LE(replyreader::stats(ReplyKind::PanelReply).largestBody, kCap) << "never more than the cap was held";
}

// Whatever shape a body arrives in, the taker gets the bytes the service sent in their order:
// announced within the megabyte every reader may hold (read into one piece of that size) or past
// it, or not announced (read in pieces), sent as fast as it is taken or in slices a millisecond
// apart that divide no piece. The pattern's length is a prime, so a piece laid at the wrong
// place shows in the bytes even where the length comes out right.
TEST_F(ReplyReaderTest, EveryShapeOfArrivalHandsOverTheBytesInTheirOrder) {
    QByteArray pattern;
    for (int i = 0; i < 1021; ++i)
        pattern.append(char((i * 37 + i / 7) & 0xff));
    const struct {
        const char* name;
        qint64 bytes;
        bool announced;
        bool sliced;
    } cases[] = {
        {"announced, under a megabyte, at once", 400 * 1024, true, false},
        {"announced, under a megabyte, sliced", 150 * 1024 + 3, true, true},
        {"announced, past a megabyte", 3 * 1024 * 1024 + 17, true, false},
        {"not announced, at once", 400 * 1024 + 5, false, false},
        {"not announced, sliced", 130 * 1024, false, true},
        {"a few bytes", 10, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply reply = HttpReply::generated("{", pattern, c.bytes, "}");
        reply.announceLength = c.announced;
        if (c.sliced) {
            reply.trickleMs = 1;
            reply.sliceBytes = pattern.size();
        }
        const QString path = QStringLiteral("/shape/%1").arg(&c - cases);
        service.setReply(path, reply);
        const QByteArray expected =
            "{" + pattern.repeated(int(c.bytes / pattern.size()) + 1).left(qsizetype(c.bytes)) + "}";
        const std::optional<ReplyEnd> end = readPath(path, {8 * kCap});
        ASSERT_TRUE(end.has_value());
        ASSERT_TRUE(end->ok()) << end->errorText.toStdString();
        ASSERT_EQ(end->body.size(), expected.size());
        qsizetype firstApart = 0;
        while (firstApart < expected.size() && end->body.at(firstApart) == expected.at(firstApart))
            ++firstApart;
        EXPECT_EQ(firstApart, expected.size()) << "the bytes part from what was sent at " << firstApart;
    }
}

// Bodies arriving together share one budget beyond their own caps: four endless bodies, each
// allowed 48 MB, cannot hold 192 MB between them; one is refused as too large together while a
// file its caller allows more than the budget (a model the trader asked for) arrives whole
// beside them. Everything counted is given back when they end.
TEST_F(ReplyReaderTest, BodiesArrivingTogetherHoldOneBudgetBetweenThem) {
    service.setReply("/endless", HttpReply::generated({}, kPattern, -1));
    constexpr qint64 kFileBytes = 100 * kCap;
    service.setReply("/file", HttpReply::generated({}, kPattern, kFileBytes));
    std::vector<std::optional<ReplyEnd>> endless(4);
    for (auto& heard : endless)
        replyreader::read(
            get("/endless"), ReplyKind::PanelReply, &context, [&heard](const ReplyEnd& end) { heard = end; },
            {48 * kCap, 0});
    std::optional<ReplyEnd> file;
    replyreader::read(
        get("/file"), ReplyKind::Download, &context, [&file](const ReplyEnd& end) { file = end; },
        {2 * replyreader::kSharedBudgetBytes, 0});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return file.has_value() &&
                   std::all_of(endless.begin(), endless.end(), [](const auto& e) { return e.has_value(); });
        },
        120000));
    int together = 0;
    for (const auto& end : endless) {
        EXPECT_TRUE(end->refused);
        EXPECT_TRUE(isReplyTooLargeText(end->errorText)) << end->errorText.toStdString();
        together += end->errorText == replyTooLargeTogetherText(replyreader::kSharedBudgetBytes);
    }
    EXPECT_GE(together, 1) << "four 48 MB bodies reach the 96 MB they share before their own caps";
    EXPECT_TRUE(file->ok()) << file->errorText.toStdString();
    EXPECT_EQ(file->body.size(), kFileBytes);
    EXPECT_EQ(replyreader::sharedHeldBytes(), 0);
}

// The answer to an upload is read ahead no further than a fetch's: while the window is busy the
// network layer stops reading a flood, whatever the verb. (The network layer forgets the bound
// of a POST or PUT told before its upload went out.)
TEST_F(ReplyReaderTest, AnUploadsAnswerIsReadNoFurtherAheadThanAFetchs) {
    quorvane::testkit::HttpServiceThread flood;
    ASSERT_TRUE(flood.started());
    flood.answerAll(HttpReply::generated({}, kPattern, -1));
    struct Verb {
        const char* name;
        std::function<QNetworkReply*(const QNetworkRequest&)> send;
    };
    const Verb verbs[] = {
        {"GET", [this](const QNetworkRequest& r) { return manager.get(r); }},
        {"POST", [this](const QNetworkRequest& r) { return manager.post(r, QByteArray(R"({"event":"launch"})")); }},
        {"empty POST", [this](const QNetworkRequest& r) { return manager.post(r, QByteArray()); }},
        {"PUT", [this](const QNetworkRequest& r) { return manager.put(r, QByteArray("{}")); }},
    };
    for (const Verb& verb : verbs) {
        SCOPED_TRACE(verb.name);
        QNetworkRequest request(QUrl(flood.baseUrl() + QStringLiteral("/ack")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::optional<ReplyEnd> heard;
        replyreader::read(
            verb.send(request), ReplyKind::ServiceDocument, &context, [&heard](const ReplyEnd& end) { heard = end; },
            {24 * kCap, 0});
        // The answer's first bytes are in; then the window is busy for a while and takes nothing.
        const qint64 before = flood.generatedBytesSent();
        ASSERT_TRUE(QTest::qWaitFor([&] { return flood.generatedBytesSent() > before; }, 20000));
        // Counted from here: what the reader took while the window still turned (a loaded
        // machine may turn it for long before the wait sees the first bytes) is not the busy
        // window's.
        const qint64 busyFrom = flood.generatedBytesSent();
        QThread::msleep(600);
        const qint64 sentWhileBusy = flood.generatedBytesSent() - busyFrom;
        // Past the reader's read-ahead only the kernel's socket buffers may fill; a reply read
        // without bound takes the flood as fast as the loopback carries it.
        const qint64 bound = replyreader::kReadAheadBytes + kernelBufferedAtMost() + 4 * kCap;
        EXPECT_LT(sentWhileBusy, bound) << sentWhileBusy / kCap << " MB left the service for a busy taker (at most "
                                        << bound / kCap << " MB)";
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 60000));
        EXPECT_TRUE(heard->refused);
    }
}

// An answer only its status is read of (a crash upload's, a bug report's, an alert webhook's)
// ends as its status comes in, with that status and the success or failure it means, however
// long the service then holds its body open: with no deadline of its own it would never end.
TEST_F(ReplyReaderTest, AnAnswerReadForItsStatusEndsAsTheStatusIsIn) {
    struct Case {
        ReplyKind kind;
        int status;
        bool ok;
    };
    const Case cases[] = {
        {ReplyKind::Acknowledgement, 200, true},
        {ReplyKind::Acknowledgement, 500, false},
        {ReplyKind::Acknowledgement, 404, false},
        {ReplyKind::WebhookAnswer, 202, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The head, a first slice of the body, and then nothing for as long as the connection lasts.
        HttpReply held = HttpReply::generated("ok", kPattern, -1);
        held.status = c.status;
        held.trickleMs = 24 * 3600 * 1000;
        held.sliceBytes = kPattern.size();
        service.setReply("/held", held);
        QNetworkRequest request(QUrl(service.baseUrl() + "/held"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::optional<ReplyEnd> heard;
        replyreader::read(
            manager.post(request, QByteArray(R"({"kind":"crash"})")), c.kind, &context, [&heard](const ReplyEnd& end) { heard = end; }, {0, 0});
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 20000)) << "the answer waited for its body";
        EXPECT_EQ(heard->httpStatus, c.status);
        EXPECT_EQ(heard->ok(), c.ok) << heard->errorText.toStdString();
        EXPECT_FALSE(heard->refused);
        EXPECT_TRUE(heard->body.isEmpty());
    }
}

// A body is parsed on the reader's pool, never on the window's thread; an error page is parsed
// too (a broker says in it why it refused), and the handler still learns that the reply failed.
TEST_F(ReplyReaderTest, ABodyIsParsedOffTheWindowsThreadAndAnErrorPageToo) {
    service.setReply("/doc", HttpReply::json(R"({"marker":"body"})"));
    service.setReply("/refused", HttpReply::json(R"({"marker":"why not"})", 404));
    const replyreader::Stats statsBefore = replyreader::stats(ReplyKind::BrokerRest);
    struct Heard {
        QString marker;
        QThread* parsedOn = nullptr;
        int status = 0;
        bool ok = false;
    };
    QList<Heard> heard;
    for (const char* path : {"/doc", "/refused"}) {
        const qsizetype before = heard.size();
        replyreader::readParsed(
            get(QLatin1String(path)), ReplyKind::BrokerRest, &context,
            [](const QByteArray& body) {
                Heard h;
                h.parsedOn = QThread::currentThread();
                h.marker = QString::fromUtf8(body).section(u'"', 3, 3);
                return h;
            },
            [&heard](const ReplyEnd& end, Heard h) {
                h.status = end.httpStatus;
                h.ok = end.ok();
                heard.append(h);
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() > before; }, 10000));
    }
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0].marker, "body");
    EXPECT_TRUE(heard[0].ok);
    EXPECT_EQ(heard[1].marker, "why not");
    EXPECT_FALSE(heard[1].ok);
    EXPECT_EQ(heard[1].status, 404);
    for (const Heard& h : heard) {
        ASSERT_NE(h.parsedOn, nullptr);
        EXPECT_NE(h.parsedOn, QCoreApplication::instance()->thread());
    }
    const replyreader::Stats after = replyreader::stats(ReplyKind::BrokerRest);
    EXPECT_EQ(after.parsed - statsBefore.parsed, 2);
    EXPECT_EQ(after.parsedOnAppThread, statsBefore.parsedOnAppThread);
}

// A stream hands its body on in pieces as they come and holds none of it; past its cap it is
// refused like a body read whole.
TEST_F(ReplyReaderTest, AStreamHandsOnPiecesAndIsHeldToItsCap) {
    service.setReply("/file", HttpReply::generated({}, kPattern, 3 * kCap));
    service.setReply("/huge", HttpReply::generated({}, kPattern, -1));
    struct Case {
        const char* path;
        qint64 cap;
        bool refused;
    };
    for (const Case c : {Case{"/file", 4 * kCap, false}, Case{"/huge", 2 * kCap, true}}) {
        SCOPED_TRACE(c.path);
        qint64 pieces = 0;
        qint64 bytes = 0;
        std::optional<ReplyEnd> heard;
        replyreader::stream(
            get(QLatin1String(c.path)), ReplyKind::Download, &context,
            [&](const QByteArray& chunk) {
                ++pieces;
                bytes += chunk.size();
                EXPECT_LE(chunk.size(), replyreader::kReadAheadBytes);
            },
            [&heard](const ReplyEnd& end) { heard = end; }, ReplyBounds{c.cap});
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 20000));
        EXPECT_EQ(heard->refused, c.refused);
        EXPECT_TRUE(heard->body.isEmpty());
        EXPECT_GT(pieces, 1);
        EXPECT_LE(bytes, c.cap);
        if (!c.refused)
            EXPECT_EQ(bytes, 3 * kCap);
    }
}

// A download whose peer sends the headers and half the body, then goes silent with the
// connection open, ends with its own failure after a quiet spell, the bytes before it handed on;
// one that goes on trickling for far longer than that spell completes.
TEST_F(ReplyReaderTest, AStalledDownloadEndsAndASlowOneCompletes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("body.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(2 * kCap, 'd')), 2 * kCap);
    file.close();
    HttpReply stalled;
    stalled.bodyFile = path;
    stalled.stallAfterBytes = kCap;
    service.setReply("/stalled", stalled);
    service.setReply("/slow", trickle(40 * kPattern.size(), 100));
    constexpr int kIdleMs = 1500;
    struct Case {
        const char* path;
        bool ends; // ended by the quiet spell, not complete
        qint64 bytes;
    };
    for (const Case c : {Case{"/stalled", true, kCap}, Case{"/slow", false, 40 * kPattern.size() + 2}}) {
        SCOPED_TRACE(c.path);
        qint64 bytes = 0;
        std::optional<ReplyEnd> heard;
        // No transfer time-out on the request: the reader's own bound is what ends a stall.
        replyreader::stream(
            get(QLatin1String(c.path)), ReplyKind::Download, &context,
            [&bytes](const QByteArray& chunk) { bytes += chunk.size(); },
            [&heard](const ReplyEnd& end) { heard = end; }, ReplyBounds{0, -1, kIdleMs});
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 20000)) << "the download never ended";
        EXPECT_FALSE(heard->refused);
        EXPECT_EQ(bytes, c.bytes);
        if (c.ends) {
            EXPECT_EQ(heard->error, QNetworkReply::TimeoutError);
            EXPECT_EQ(heard->errorText, replyStalledText(kIdleMs));
        } else {
            EXPECT_TRUE(heard->ok()) << heard->errorText.toStdString();
        }
    }
}

// A taker that went away, or dropped its reply, hears nothing of it; the reply is gone all the
// same, so nothing is left running for nobody.
TEST_F(ReplyReaderTest, AGoneTakerOrADroppedReplyHearsNothing) {
    service.setReply("/slow", trickle(-1, 20));
    for (const bool dropIt : {false, true}) {
        SCOPED_TRACE(dropIt ? "dropped" : "taker gone");
        auto taker = std::make_unique<QObject>();
        bool heard = false;
        const int asked = service.requestCount();
        QNetworkReply* reply = get(QStringLiteral("/slow"));
        QSignalSpy gone(reply, &QObject::destroyed);
        replyreader::read(reply, ReplyKind::PanelReply, taker.get(), [&heard](const ReplyEnd&) { heard = true; });
        ASSERT_TRUE(service.waitForRequests(asked + 1, 5000));
        EXPECT_TRUE(replyreader::pending(reply));
        if (dropIt) {
            replyreader::drop(reply);
            EXPECT_FALSE(replyreader::pending(reply)) << "a dropped reply's end is owed to nobody";
        } else {
            taker.reset();
            reply->abort();
        }
        ASSERT_TRUE(gone.wait(10000) || gone.size() == 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(heard);
    }
}

// A feed or vendor address may carry its key in the query, or a name and password: Qt's own
// error text quotes the whole address ("Error transferring http://…?apikey=… - server replied:
// …"), and every taker logs that text or shows it in a toast.
TEST_F(ReplyReaderTest, AFailedRequestsTextNamesItsAddressWithoutTheKeyInIt) {
    const struct {
        const char* what;
        HttpReply reply;
        bool named; // Qt names no address for a 401
    } cases[] = {{"refused 401", HttpReply::withStatus(401), false},
                 {"forbidden", HttpReply::withStatus(403), true},
                 {"server error", HttpReply::json(R"({"error":"boom"})", 500), true},
                 {"not found", HttpReply::withStatus(404), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.setReply("/bars", c.reply);
        std::optional<ReplyEnd> heard;
        QUrl url(service.baseUrl() + QStringLiteral("/bars?symbol=ES&apikey=k3y-in-query-77&token=t0k-in-query-88"));
        url.setUserInfo(QStringLiteral("trader:pw-in-userinfo-99"));
        replyreader::read(manager.get(QNetworkRequest(url)), ReplyKind::PanelReply, &context,
                          [&heard](const ReplyEnd& end) { heard = end; }, {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return heard.has_value(); }, 20000));
        EXPECT_FALSE(heard->ok());
        EXPECT_FALSE(heard->errorText.isEmpty());
        for (const char* secret : {"k3y-in-query-77", "t0k-in-query-88", "pw-in-userinfo-99"})
            EXPECT_FALSE(heard->errorText.contains(QLatin1String(secret))) << heard->errorText.toStdString();
        if (c.named)
            EXPECT_TRUE(heard->errorText.contains(service.baseUrl() + QLatin1String("/bars")))
                << "the address is still named: " << heard->errorText.toStdString();
    }
}
