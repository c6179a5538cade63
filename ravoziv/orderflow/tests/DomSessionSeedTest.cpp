// The session seed against a real loopback service: one ladder seeds at a time, nothing is
// asked while signed out, short answers end the seed as partial, empty and failed chunks end
// it as "since open", and a symbol switch drops a seed in flight.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

#include <memory>
#include <mutex>
#include <optional>

#include "HttpService.h"
#include "RequestsOut.h"
#include "Sandbox.h"
#include "core/Theme.h"
#include "orderflow/DomPalette.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/LadderSessionSeed.h"
#include "orderflow/PanelHeader.h"
#include "services/ReplyReader.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"

using namespace quorvane;
using testkit::HttpReply;
using testkit::HttpRequestRecord;
using Seed = DomV2Window::SessSeed;

namespace {

class DomSeedTest : public ::testing::Test {
public:
    void SetUp() override {
        fixedNowMsRef() = 0;
        applyTheme(Theme::Dark);
        applyDomPalette(false);
        hdr::applyHeaderPalette(false);
        ASSERT_TRUE(service.start());
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        setCurrentAuthToken(QStringLiteral("seed-token"));
    }
    void TearDown() override { setCurrentAuthToken({}); }

    // Every chunk answers one print in its middle, priced by symbol.
    void answerOnePrintPerChunk(const QByteArray& flags = {}) {
        service.setHandler(QStringLiteral("/replay/ticks"), [flags](const HttpRequestRecord& r) {
            const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
            const qint64 to = r.queryItem(QStringLiteral("to")).toLongLong();
            const QByteArray price = r.queryItem(QStringLiteral("symbol")) == QLatin1String("ES") ? "100" : "200";
            return HttpReply::json("{\"ticks\":[{\"t\":" + QByteArray::number((from + to) / 2) + ",\"p\":" + price +
                                   ",\"s\":1,\"side\":\"b\"}]" + flags + "}");
        });
    }
    static bool settled(const DomV2Window& d) {
        return QTest::qWaitFor([&] { return d.sessionSeed() != Seed::Seeding; }, 8000);
    }
    // The seed's requests, told from the footprint backfill's 898-second windows.
    QList<HttpRequestRecord> seedRequests() const {
        QList<HttpRequestRecord> out;
        for (const HttpRequestRecord& r : service.requestsFor(QStringLiteral("/replay/ticks")))
            if (r.queryItem(QStringLiteral("to")).toLongLong() - r.queryItem(QStringLiteral("from")).toLongLong() !=
                898000)
                out << r;
        return out;
    }
    // The seed's requests on the wire now; the seed asks before the call that armed it returns,
    // so this read straight after a call shows whether it asked. -1 when the ladder has no seed
    // under it, so that a check of "nothing out" cannot pass for want of one.
    static int seedRequestsOut(const DomV2Window& d) {
        const auto* seed = d.findChild<LadderSessionSeed*>();
        return seed ? testkit::requestsOut(*seed) : -1;
    }
    // The ladder's requests for `symbol` whose answer could still reach it: on the wire, or in
    // and not yet handed over. A request its fetcher dropped is neither.
    static int owedFor(const DomV2Window& d, const QString& symbol) {
        int n = 0;
        for (const QNetworkReply* r : d.findChildren<QNetworkReply*>())
            if ((r->isRunning() || replyreader::pending(r)) &&
                QUrlQuery(r->request().url()).queryItemValue(QStringLiteral("symbol")) == symbol)
                ++n;
        return n;
    }
    QStringList requestedSymbols() const {
        QStringList out;
        for (const HttpRequestRecord& r : seedRequests())
            out << r.queryItem(QStringLiteral("symbol"));
        return out;
    }

    testkit::Sandbox sandbox;
    testkit::HttpService service;
};

TEST_F(DomSeedTest, NothingIsAskedWhileSignedOutOrWithThePinnedClock) {
    answerOnePrintPerChunk();
    setCurrentAuthToken({});
    DomV2Window a(nullptr, nullptr);
    a.setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(a.sessionSeed(), Seed::Idle);
    EXPECT_EQ(seedRequestsOut(a), 0) << "signed out";
    setCurrentAuthToken(QStringLiteral("seed-token"));
    fixedNowMsRef() = QDateTime::currentMSecsSinceEpoch();
    a.setSymbol(QStringLiteral("CL"));
    EXPECT_EQ(a.sessionSeed(), Seed::Idle);
    EXPECT_EQ(seedRequestsOut(a), 0) << "pinned clock";
    fixedNowMsRef() = 0;
    EXPECT_EQ(seedRequests().size(), 0);
}

TEST_F(DomSeedTest, OneLadderSeedsAtATimeAndTheSessionIsCoveredToTheOpen) {
    answerOnePrintPerChunk();
    auto a = std::make_unique<DomV2Window>(nullptr, nullptr);
    auto b = std::make_unique<DomV2Window>(nullptr, nullptr);
    a->setSymbol(QStringLiteral("NQ"));
    b->setSymbol(QStringLiteral("CL"));
    EXPECT_TRUE(a->holdsSeedSlot());
    EXPECT_FALSE(b->holdsSeedSlot());
    EXPECT_EQ(b->sessionSeed(), Seed::Seeding) << "queued, waiting for the slot";
    ASSERT_TRUE(settled(*a));
    ASSERT_TRUE(settled(*b));
    EXPECT_EQ(a->sessionSeed(), Seed::Complete);
    EXPECT_EQ(b->sessionSeed(), Seed::Complete);
    EXPECT_EQ(a->seedCoveredFromMs(), a->sessionStartMs());
    EXPECT_EQ(DomV2Window::seedSlotHolder(), nullptr);

    const QStringList order = requestedSymbols();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.lastIndexOf(QStringLiteral("NQ")), order.indexOf(QStringLiteral("CL")) - 1)
        << "the second ladder began only after the first finished";
    EXPECT_DOUBLE_EQ(a->sessionVolume(), double(order.count(QStringLiteral("NQ"))));
    EXPECT_DOUBLE_EQ(a->sessionVwap(), 200.0);

    // The same symbol again does not restart a finished seed.
    const qsizetype before = order.size();
    a->setSymbol(QStringLiteral("NQ"));
    // Arming sets the seed seeding (and takes the slot) before it asks, so a restart shows at once.
    EXPECT_EQ(a->sessionSeed(), Seed::Complete) << "the finished seed was restarted";
    EXPECT_EQ(requestedSymbols().size(), before);
}

// A service that limits its rate answers 429 with a Retry-After for its first second: the seed
// waits that pause out and asks the refused chunk again, so the session is still covered to
// the open, where the refusal once ended the seed as "since open".
TEST_F(DomSeedTest, ARateLimitedChunkIsAskedAgainAfterTheServicesPause) {
    constexpr qint64 kPauseMs = 1000;
    auto lock = std::make_shared<std::mutex>();
    auto limitedSince = std::make_shared<std::optional<QElapsedTimer>>();
    service.setHandler(QStringLiteral("/replay/ticks"), [lock, limitedSince](const HttpRequestRecord& r) {
        {
            const std::lock_guard<std::mutex> held(*lock);
            if (!*limitedSince) {
                limitedSince->emplace();
                (*limitedSince)->start();
            }
            if ((*limitedSince)->elapsed() < kPauseMs) {
                HttpReply limited = HttpReply::json(R"({"error":"rate limited"})", 429);
                limited.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "1"));
                return limited;
            }
        }
        const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
        const qint64 to = r.queryItem(QStringLiteral("to")).toLongLong();
        return HttpReply::json("{\"ticks\":[{\"t\":" + QByteArray::number((from + to) / 2) +
                               ",\"p\":200,\"s\":1,\"side\":\"b\"}]}");
    });
    DomV2Window d(nullptr, nullptr);
    d.setSymbol(QStringLiteral("NQ"));
    ASSERT_TRUE(settled(d));
    EXPECT_EQ(d.sessionSeed(), Seed::Complete);
    EXPECT_EQ(d.seedCoveredFromMs(), d.sessionStartMs());
    const QList<HttpRequestRecord> asked = seedRequests();
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked[1].target, asked[0].target) << "the refused chunk is asked again";
    EXPECT_GE(asked[1].atMs - asked[0].atMs, kPauseMs) << "not before the pause the service named";
}

TEST_F(DomSeedTest, ShortAnswersEmptyChunksAndFailuresEndTheSeedHonestly) {
    struct Case {
        const char* name;
        std::function<void(DomSeedTest&)> script;
        Seed expect;
        int requests; // -1: not checked
    };
    const Case cases[] = {
        {"truncated", [](DomSeedTest& t) { t.answerOnePrintPerChunk(",\"truncated\":true"); }, Seed::Partial, 1},
        {"clamped", [](DomSeedTest& t) { t.answerOnePrintPerChunk(",\"clamped\":true"); }, Seed::Partial, 1},
        {"eight empty chunks",
         [](DomSeedTest& t) {
             t.service.setHandler(QStringLiteral("/replay/ticks"),
                                  [](const HttpRequestRecord&) { return HttpReply::json("{\"ticks\":[]}"); });
         },
         Seed::SinceOpen, 8},
        {"server error",
         [](DomSeedTest& t) {
             t.service.setHandler(QStringLiteral("/replay/ticks"),
                                  [](const HttpRequestRecord&) { return HttpReply::withStatus(500); });
         },
         Seed::SinceOpen, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        c.script(*this);
        DomV2Window d(nullptr, nullptr);
        d.setSymbol(QStringLiteral("NQ"));
        ASSERT_TRUE(settled(d));
        EXPECT_EQ(d.sessionSeed(), c.expect);
        // The seed ends in its last answer's handler; every request before it was answered, so
        // the service has heard them all, and nothing may be on the wire after the end.
        EXPECT_EQ(seedRequestsOut(d), 0) << "asked again after the seed ended";
        if (c.requests >= 0 && d.sessionStartMs() < d.liveStartMs() - 8 * 900000)
            EXPECT_EQ(seedRequests().size(), c.requests);
    }
}

TEST_F(DomSeedTest, SymbolSwitchDropsTheSeedInFlightAndAClosedHolderHandsTheSlotOn) {
    service.setHandler(QStringLiteral("/replay/ticks"), [](const HttpRequestRecord& r) {
        const qint64 from = r.queryItem(QStringLiteral("from")).toLongLong();
        const bool es = r.queryItem(QStringLiteral("symbol")) == QLatin1String("ES");
        HttpReply reply = HttpReply::json("{\"ticks\":[{\"t\":" + QByteArray::number(from + 1) +
                                          ",\"p\":" + (es ? "100" : "200") + ",\"s\":1,\"side\":\"s\"}]}");
        reply.delayMs = es ? 0 : 150;
        return reply;
    });
    auto a = std::make_unique<DomV2Window>(nullptr, nullptr);
    a->setSymbol(QStringLiteral("NQ"));
    ASSERT_TRUE(service.waitForRequests(1));
    a->setSymbol(QStringLiteral("ES"));
    // The old symbol's answers are dropped with the switch: none is left to land later.
    EXPECT_EQ(owedFor(*a, QStringLiteral("NQ")), 0) << "an NQ request is still out after the switch";
    ASSERT_TRUE(settled(*a));
    EXPECT_DOUBLE_EQ(a->sessionVwap(), 100.0) << "nothing of the old symbol's seed was counted";

    auto b = std::make_unique<DomV2Window>(nullptr, nullptr);
    auto c = std::make_unique<DomV2Window>(nullptr, nullptr);
    b->setSymbol(QStringLiteral("NQ"));
    c->setSymbol(QStringLiteral("ES"));
    ASSERT_TRUE(b->holdsSeedSlot());
    b.reset();
    EXPECT_TRUE(c->holdsSeedSlot());
    ASSERT_TRUE(settled(*c));
    EXPECT_EQ(c->sessionSeed(), Seed::Complete);
}

} // namespace
