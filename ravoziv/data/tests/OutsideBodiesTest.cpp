// The terminal's own fetchers against a loopback service that answers with a body without end,
// a 50 MB body and a body that trickles in: the bar feed's daily bars and quotes, the quote
// poll, the volatility index, historical ticks and chart history. Each runs in a real event
// loop. An endless or oversized body is refused near its cap, whichever fetcher asked, and the
// process's peak memory stays near that cap; a trickle is put together whole; what is parsed is
// parsed off the window's thread.
#include "data/LiveChartFetcher.h"
#include "data/HistoricalTickFetcher.h"
#include "data/PanelDataFetcher.h"
#include "data/SnapshotStore.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/VixFetcher.h"
#include "engine_bridge/EngineHandle.h"
#include "services/AuthToken.h"
#include "services/ReplyReader.h"

#include "HttpServiceThread.h"
#include "Sandbox.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QSettings>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::testkit::HttpReply;
using quorvane::testkit::HttpRequestRecord;
using quorvane::testkit::Sandbox;

namespace {

// The process's peak resident memory since the last reset, in bytes.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// One fetcher as the terminal drives it: started against the service, and told done when it
// has said how its answer went (or, for a fetcher that says nothing of a failure, when the
// reader has ended its replies).
struct FetchRun {
    std::function<bool()> done;
    std::function<QString()> outcome; // "ok", or the failure as the fetcher reported it
    std::shared_ptr<QObject> keep;
};

struct Fetcher {
    const char* name;
    ReplyKind kind;
    bool parsedByReader; // the reader's pool parses this kind's bodies (the chart's go to "chart-ingest")
    // The document that ends a body: after a long "pad" string, what makes it an answer.
    QByteArray tail;
    std::function<FetchRun(EngineHandle&)> start;
};

// The reader's count of ended replies of a kind has grown by n.
std::function<bool()> repliesEnded(ReplyKind kind, qint64 n) {
    const qint64 before = replyreader::stats(kind).replies;
    return [kind, before, n] { return replyreader::stats(kind).replies >= before + n; };
}

const Fetcher kFetchers[] = {
    {"bar feed daily bars", ReplyKind::DailyBars, true,
     R"("ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10}])",
     [](EngineHandle& engine) {
         auto feed = std::make_shared<BarFeed>(&engine);
         BarFeed::Timing fast;
         fast.retryBaseMs = 20;
         feed->setTiming(fast);
         auto ingested = std::make_shared<QSignalSpy>(feed.get(), &BarFeed::barsIngested);
         auto failed = std::make_shared<QSignalSpy>(feed.get(), &BarFeed::fetchFailed);
         feed->ensureSymbol(QStringLiteral("ESZ9"));
         return FetchRun{[ingested, failed] { return !ingested->isEmpty() || !failed->isEmpty(); },
                         [ingested, failed] {
                             return !ingested->isEmpty() ? QStringLiteral("ok") : failed->first().at(1).toString();
                         },
                         feed};
     }},
    {"bar feed batch quote", ReplyKind::BatchQuote, true, R"("quotes":[{"symbol":"DXY","last":104.25}])",
     [](EngineHandle& engine) {
         auto feed = std::make_shared<BarFeed>(&engine);
         auto ingested = std::make_shared<QSignalSpy>(feed.get(), &BarFeed::barsIngested);
         // A quote-only symbol: the batch is the only request.
         feed->setUniverse({QStringLiteral("DXY")});
         // A refused batch is said nowhere but in the log and the notices: its refusal ends the wait.
         const qint64 refusedBefore = replyreader::stats(ReplyKind::BatchQuote).refused;
         feed->start();
         return FetchRun{
             [ingested, refusedBefore] {
                 return !ingested->isEmpty() || replyreader::stats(ReplyKind::BatchQuote).refused > refusedBefore;
             },
             [ingested] { return ingested->isEmpty() ? QStringLiteral("nothing seeded") : QStringLiteral("ok"); },
             feed};
     }},
    {"quote poll", ReplyKind::PanelReply, false, R"("quotes":[{"symbol":"ES","last":5000.25}])",
     [](EngineHandle&) {
         auto fetcher = std::make_shared<PanelDataFetcher>();
         auto fetched = std::make_shared<QSignalSpy>(fetcher.get(), &PanelDataFetcher::fetched);
         auto failed = std::make_shared<QSignalSpy>(fetcher.get(), &PanelDataFetcher::failed);
         fetcher->fetch(QStringLiteral("/api/panels/batch-quote?symbols=ES,NQ"), 9000);
         return FetchRun{[fetched, failed] { return !fetched->isEmpty() || !failed->isEmpty(); },
                         [fetched, failed] {
                             return !fetched->isEmpty() ? QStringLiteral("ok") : failed->first().at(0).toString();
                         },
                         fetcher};
     }},
    {"volatility index", ReplyKind::VixQuote, true,
     R"("chart":{"result":[{"meta":{"regularMarketPrice":18.5,"previousClose":17.9}}]})",
     [](EngineHandle& engine) {
         auto vix = std::make_shared<VixFetcher>(&engine);
         auto updated = std::make_shared<QSignalSpy>(vix.get(), &VixFetcher::updated);
         // The primary source, then the fallback when it fails: both answered by the service.
         const auto bothEnded = repliesEnded(ReplyKind::VixQuote, 2);
         vix->fetchYahoo();
         return FetchRun{[updated, bothEnded] { return !updated->isEmpty() || bothEnded(); },
                         [updated] { return updated->isEmpty() ? QStringLiteral("no reading") : QStringLiteral("ok"); },
                         vix};
     }},
    {"historical ticks", ReplyKind::HistoricalTicks, true,
     R"("ticks":[{"t":1700000000000,"p":5000.25,"s":1,"side":"b"}])",
     [](EngineHandle&) {
         auto ticks = std::make_shared<HistoricalTickFetcher>(nullptr);
         auto ready = std::make_shared<QSignalSpy>(ticks.get(), &HistoricalTickFetcher::windowReady);
         auto failed = std::make_shared<QSignalSpy>(ticks.get(), &HistoricalTickFetcher::windowFailed);
         ticks->fetchWindow(QStringLiteral("ES"), 1700000000000, 1700000900000);
         return FetchRun{[ready, failed] { return !ready->isEmpty() || !failed->isEmpty(); },
                         [ready, failed] {
                             if (!ready->isEmpty())
                                 return ready->first().at(3).value<QList<HistoricalTick>>().size() == 1
                                            ? QStringLiteral("ok")
                                            : QStringLiteral("wrong ticks");
                             return failed->first().at(4).toString();
                         },
                         ticks};
     }},
    {"chart history", ReplyKind::ChartHistory, false,
     R"("symbol":"ES","ohlc":[{"time":1700000000,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10},)"
     R"({"time":1700000060,"open":1,"high":2,"low":0.5,"close":1.5,"volume":10}])",
     [](EngineHandle&) {
         auto chart = std::make_shared<LiveChartFetcher>();
         auto arrived = std::make_shared<QSignalSpy>(chart.get(), &LiveChartFetcher::historyArrived);
         auto failed = std::make_shared<QSignalSpy>(chart.get(), &LiveChartFetcher::historyFailed);
         chart->fetchHistory(QStringLiteral("ES"), QStringLiteral("1m"));
         return FetchRun{[arrived, failed] { return !arrived->isEmpty() || !failed->isEmpty(); },
                         [arrived, failed] {
                             return !arrived->isEmpty() ? QStringLiteral("ok") : failed->first().at(1).toString();
                         },
                         chart};
     }},
};

const QByteArray kPad(1024, 'x');

// The bodies: without end, 50 MB, and a small answer trickling in a kilobyte at a time.
struct Body {
    const char* name;
    std::function<HttpReply(const Fetcher&)> reply;
    bool refused;
};

const Body kBodies[] = {
    {"endless", [](const Fetcher&) { return HttpReply::generated(R"({"pad":")", kPad, -1); }, true},
    {"50 MB",
     [](const Fetcher& f) { return HttpReply::generated(R"({"pad":")", kPad, 50 << 20, "\"," + f.tail + "}"); }, true},
    {"trickling",
     [](const Fetcher& f) {
         HttpReply r = HttpReply::generated(R"({"pad":")", kPad, 24 * kPad.size(), "\"," + f.tail + "}");
         r.trickleMs = 5;
         r.sliceBytes = kPad.size();
         return r;
     },
     false},
};

class OutsideBodiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.started());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        QSettings().setValue(QLatin1String(VixFetcher::kPrimaryHostKey), service.baseUrl());
        QSettings().setValue(QLatin1String(VixFetcher::kFallbackHostKey), service.baseUrl());
        setCurrentAuthToken({});
        SnapshotStore::instance().clear();
    }
    void TearDown() override { SnapshotStore::instance().clear(); }

    Sandbox sandbox;
    // On a thread of its own: the fetchers' loop carries only the fetchers.
    quorvane::testkit::HttpServiceThread service;
    EngineHandle engine;
};

} // namespace

TEST_F(OutsideBodiesTest, EveryFetcherRefusesAnEndlessOrHugeBodyAndPutsATrickleTogether) {
    for (const Body& body : kBodies) {
        for (const Fetcher& fetcher : kFetchers) {
            SCOPED_TRACE(std::string(fetcher.name) + ", " + body.name);
            const HttpReply reply = body.reply(fetcher);
            service.answerAll(reply);
            const replyreader::Stats before = replyreader::stats(fetcher.kind);
            const bool measured = resetPeakResident();
            const qint64 startPeak = peakResidentBytes();

            const FetchRun run = fetcher.start(engine);
            ASSERT_TRUE(QTest::qWaitFor(run.done, 60000)) << "the fetcher never heard the end of its answer";
            const QString outcome = run.outcome();
            const replyreader::Stats after = replyreader::stats(fetcher.kind);
            const qint64 cap = replyLimits(fetcher.kind).maxBytes;
            if (body.refused) {
                EXPECT_GE(after.refused - before.refused, 1);
                EXPECT_NE(outcome, "ok");
                if (outcome.startsWith(QLatin1String("reply")))
                    EXPECT_EQ(outcome, replyTooLargeText(cap));
                // What the process held at its peak: the cap, a parse's worth at most, and the
                // socket buffers, not the body on offer.
                if (measured)
                    EXPECT_LT(peakResidentBytes() - startPeak, cap + (qint64(48) << 20))
                        << (peakResidentBytes() - startPeak) / 1048576 << " MB";
            } else {
                EXPECT_EQ(outcome, "ok");
                EXPECT_EQ(after.refused, before.refused);
                if (fetcher.parsedByReader)
                    EXPECT_GE(after.parsed - before.parsed, 1);
            }
            EXPECT_LE(after.largestBody, cap);
            EXPECT_EQ(after.parsedOnAppThread, before.parsedOnAppThread) << "a body was parsed on the window's thread";
        }
    }
}

// What a busy window costs while an outside service floods: the window's thread does not turn
// (held here until the service has pushed far past what the network layer may read ahead, or
// two seconds have gone), right as the fetch leaves, once the first bytes are in, and once the
// first bytes are in of the flood a redirect sent the fetch on to (a new request of the same
// reply), for a trader signed in too (whose fetches ask before they follow a redirect). Whatever the window does, the network layer reads no more than the reader's
// read-ahead, so only the kernel's socket buffers fill and the process's peak stays near the cap.
struct HeldWindow {
    const char* when;
    bool redirected;
    bool afterFirstBytes;
    bool signedIn;
};

const HeldWindow kHeldWindows[] = {
    {"as it leaves", false, false, false},
    {"after its first bytes", false, true, false},
    {"after the first bytes of where a redirect sent it", true, true, false},
    {"signed in, after the first bytes of where a redirect sent it", true, true, true},
};

TEST_F(OutsideBodiesTest, AWindowThatDoesNotTurnLetsNoFetcherReadAFloodAhead) {
    // The flood comes a round trip after it was asked for, as from a service across the
    // network. The reader says the bound a few microseconds after the request leaves for the
    // network thread (the soonest Qt lets it be said); only a loopback peer answering within
    // those microseconds, while the window's thread was preempted between the two, could be
    // read ahead of it.
    HttpReply flood = kBodies[0].reply(kFetchers[0]);
    flood.delayMs = 100;
    HttpReply redirect = HttpReply::withStatus(302);
    redirect.headers.append({"Location", (service.baseUrl() + QStringLiteral("/flood")).toUtf8()});
    constexpr qint64 kMiB = 1 << 20;
    // Far past the read-ahead and any kernel buffers: a flood read without bound gets here.
    constexpr qint64 kFlood = 160 * kMiB;
    for (const HeldWindow& window : kHeldWindows) {
        service.answerWith([flood, redirect, redirected = window.redirected](const HttpRequestRecord& request) {
            return !redirected || request.path == QLatin1String("/flood") ? flood : redirect;
        });
        setCurrentAuthToken(window.signedIn ? QStringLiteral("held-window-token") : QString());
        for (const Fetcher& fetcher : kFetchers) {
            SCOPED_TRACE(std::string(fetcher.name) + ", " + window.when);
            const bool measured = resetPeakResident();
            const qint64 startPeak = peakResidentBytes();
            const qint64 before = service.generatedBytesSent();
            const FetchRun run = fetcher.start(engine);
            if (window.afterFirstBytes)
                ASSERT_TRUE(QTest::qWaitFor([&] { return service.generatedBytesSent() > before; }, 60000));
            const qint64 stallFrom = service.generatedBytesSent();
            const int connectionsBefore = service.connectionsAccepted();
            QElapsedTimer held;
            held.start();
            while (service.generatedBytesSent() - stallFrom < kFlood && held.elapsed() < 2000)
                QThread::msleep(5);
            const qint64 sentWhileHeld = service.generatedBytesSent() - stallFrom;
            // The connections opened meanwhile tell one reply read without bound from clients
            // that came while the window was held.
            EXPECT_LT(sentWhileHeld, kFlood / 2)
                << sentWhileHeld / kMiB << " MB left the service for a held window, "
                << service.connectionsAccepted() - connectionsBefore << " connections opened meanwhile";
            ASSERT_TRUE(QTest::qWaitFor(run.done, 60000)) << "the fetcher never heard the end of its answer";
            if (measured)
                EXPECT_LT(peakResidentBytes() - startPeak, replyLimits(fetcher.kind).maxBytes + (qint64(48) << 20))
                    << (peakResidentBytes() - startPeak) / kMiB << " MB";
        }
    }
}

// A service that speaks HTTP/2 (over TLS, as a public host negotiates it) floods each answer
// while the window is held once its first bytes are in. The terminal's requests go out as
// HTTP/1.1, whose network thread stops at the reader's read-ahead; over HTTP/2 Qt takes in all
// the peer sends. The peer is Node.js's own HTTP/2 server, which counts what it has sent into a
// file the held test reads.
namespace {

constexpr char kFloodingH2Peer[] = R"JS(
const http2 = require('http2'), fs = require('fs'), dir = process.argv[2];
let sent = 0, versions = '';
const pad = Buffer.alloc(64 * 1024, 'x');
const server = http2.createSecureServer(
    {key: fs.readFileSync(dir + '/key.pem'), cert: fs.readFileSync(dir + '/cert.pem'), allowHTTP1: true});
server.on('request', (request, response) => {
  versions += request.httpVersion + '\n';
  fs.writeFileSync(dir + '/versions', versions);
  response.writeHead(200, {'content-type': 'application/json'});
  response.write('{"pad":"');
  const pump = () => { while (response.write(pad)) sent += pad.length; sent += pad.length; };
  response.on('drain', pump);
  response.on('error', () => {});
  request.on('close', () => response.off('drain', pump));
  pump();
});
setInterval(() => fs.writeFileSync(dir + '/sent.tmp', String(sent)) || fs.renameSync(dir + '/sent.tmp', dir + '/sent'), 5);
server.listen(0, '127.0.0.1', () => process.stdout.write(server.address().port + '\n'));
)JS";

qint64 sentByPeer(const Sandbox& sandbox) {
    QFile sent(sandbox.path(QStringLiteral("sent")));
    return sent.open(QIODevice::ReadOnly) ? sent.readAll().trimmed().toLongLong() : 0;
}

} // namespace

TEST_F(OutsideBodiesTest, AWindowThatDoesNotTurnLetsNoFetcherReadAnHttp2FloodAhead) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    ASSERT_FALSE(node.isEmpty() || openssl.isEmpty()) << "the HTTP/2 peer needs node and openssl on the PATH";
    QProcess makeCert;
    makeCert.setWorkingDirectory(sandbox.root());
    makeCert.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                             QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
                             QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(makeCert.waitForFinished(60000) && makeCert.exitCode() == 0) << makeCert.readAllStandardError().data();
    // The peer's certificate is trusted as a trader's system would trust a service's.
    const QSslConfiguration systemTrust = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = systemTrust;
    trusting.addCaCertificates(QSslCertificate::fromPath(sandbox.path(QStringLiteral("cert.pem"))));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const std::shared_ptr<void> restoreTrust(
        nullptr, [systemTrust](void*) { QSslConfiguration::setDefaultConfiguration(systemTrust); });

    QProcess peer;
    peer.start(node, {sandbox.writeFile(QStringLiteral("peer.js"), kFloodingH2Peer), sandbox.root()});
    ASSERT_TRUE(peer.waitForReadyRead(60000)) << peer.readAllStandardError().data();
    const QByteArray port = peer.readLine().trimmed();
    const QString base = QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(port);
    sandbox.setEnv("QUORVANE_BACKEND_URL", base.toUtf8());
    QSettings().setValue(QLatin1String(VixFetcher::kPrimaryHostKey), base);
    QSettings().setValue(QLatin1String(VixFetcher::kFallbackHostKey), base);

    constexpr qint64 kMiB = 1 << 20;
    constexpr qint64 kFlood = 160 * kMiB;
    for (const Fetcher& fetcher : kFetchers) {
        SCOPED_TRACE(fetcher.name);
        const qint64 before = sentByPeer(sandbox);
        const FetchRun run = fetcher.start(engine);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sentByPeer(sandbox) > before; }, 60000))
            << "the peer never began its answer";
        const qint64 stallFrom = sentByPeer(sandbox);
        QElapsedTimer held;
        held.start();
        while (sentByPeer(sandbox) - stallFrom < kFlood && held.elapsed() < 2000)
            QThread::msleep(5);
        const qint64 sentWhileHeld = sentByPeer(sandbox) - stallFrom;
        EXPECT_LT(sentWhileHeld, kFlood / 2) << sentWhileHeld / kMiB << " MB left the peer for a held window";
        ASSERT_TRUE(QTest::qWaitFor(run.done, 60000)) << "the fetcher never heard the end of its answer";
    }
    QFile versions(sandbox.path(QStringLiteral("versions")));
    ASSERT_TRUE(versions.open(QIODevice::ReadOnly));
    EXPECT_FALSE(versions.readAll().contains("2.0")) << "a request went out as HTTP/2";
    peer.kill();
    peer.waitForFinished(10000);
}
